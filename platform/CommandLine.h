// One reading of a command line for every program of the project. A program lists its options as rows
// ("--tall" a switch, "--png FILE" an option with a value, also written "--png=FILE") and the number of
// operands (the words that are not options) it takes. Anything else is refused the same way everywhere:
// an unknown option, an option without its value, a switch given a value, a value its row refuses or too
// few or too many operands print "program: reason" and the program's usage on standard error, and the
// program exits with status 2. "--help" and "-h" print the usage on standard output (status 0). "--" ends
// the options: every later word is an operand, so an operand may start with "-". A value is always the
// next word, whatever it looks like ("--pan -0.5").
//
//   std::string png;  bool tall = false;  long frames = 60;
//   platform::CommandLine cl("pathdump", "usage: pathdump [--tall] --png OUT.png\n");
//   cl.flag("--tall", &tall).text("--png", "OUT.png", &png).integer("--frames", "N", &frames, 1, 1000);
//   if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;   // help or a refusal
//   // ... run; checks across options may still call cl.refuse("--png is required")
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CommandLine {
public:
    // Stores an option's value ("" for a switch); false refuses the command line, with the reason in `error`
    // (left empty: "bad value 'V' for --name").
    using Apply = std::function<bool(const std::string& value, std::string* error)>;

    struct Option {
        std::string name;       // "--out"
        std::string valueName;  // "FILE"; empty for a switch
        Apply apply;
    };

    enum class Outcome { Run, Help, Error };

    // `usage` is printed whole (it ends with a line feed); the function form writes it to the stream given.
    CommandLine(std::string program, std::string usage);
    CommandLine(std::string program, std::function<void(FILE*)> usage);

    // A switch that sets `*target` (or runs `action`).
    CommandLine& flag(const std::string& name, bool* target);
    CommandLine& flag(const std::string& name, std::function<void()> action);
    // An option with a value, stored as it is (the last one given wins).
    CommandLine& text(const std::string& name, const std::string& valueName, std::string* target);
    // A number written whole ("12", "0.5"; not "12x", "nan" or "") within [min, max].
    CommandLine& number(const std::string& name, const std::string& valueName, double* target, double min, double max);
    CommandLine& integer(const std::string& name, const std::string& valueName, long* target, long min, long max);
    // Any row: an empty `valueName` makes a switch (its apply gets "").
    CommandLine& option(const std::string& name, const std::string& valueName, Apply apply);
    // The operands, in order; between `min` and `max` of them (0 and 0 unless set).
    CommandLine& operands(std::vector<std::string>* target, std::size_t min, std::size_t max);

    // Reads argv[1…] without printing anything: Error with its reason in `error`.
    Outcome read(int argc, const char* const* argv, std::string* error);
    // Reads argv[1…]: nothing when the program is to run; else the exit status after printing (0 for help,
    // 2 for a refusal).
    std::optional<int> parse(int argc, const char* const* argv);
    std::optional<int> parse(int argc, char** argv) { return parse(argc, const_cast<const char* const*>(argv)); }

    // Prints "program: reason" and the usage on standard error and answers 2: for checks across options
    // that the rows cannot make.
    int refuse(const std::string& reason) const;
    void printUsage(FILE* out) const;
    const std::string& program() const { return _program; }

private:
    const Option* find(const std::string& name) const;

    std::string _program;
    std::function<void(FILE*)> _usage;
    std::vector<Option> _options;
    std::vector<std::string>* _operands = nullptr;
    std::size_t _minOperands = 0, _maxOperands = 0;
};

}  // namespace platform

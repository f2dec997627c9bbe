/*
 * Turns argv into values stored through the pointers and callbacks the program registered. `flag`,
 * `text`, `number` and `integer` all end in `option`, which keeps a row with its apply function;
 * `read` then walks the words once, runs the row of each option it meets, and checks and hands
 * over the operands last. `parse` adds the printing and the exit status. Targets are raw pointers,
 * so they must outlive the reading, and options ahead of a refused word have already stored their
 * values.
 */
#include "platform/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// The whole word as a finite number; nothing for "", "12x", "nan", "inf" or an overflow.
std::optional<double> commandLineNumber(const std::string& text) {
    // On "" strtod leaves `end` at the terminator, which would pass the check below as the number
    // 0.
    if (text.empty()) return std::nullopt;
    // strtod sets errno on a range error but never clears it, so an older error would refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno || !end || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Base 10 throughout: "010" is 10, and "0x10" is refused because reading stops at the x.
std::optional<long> commandLineInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || !end || *end) return std::nullopt;
    return v;
}

// Six significant digits, for messages only: 0.5 reads "0.5" and 1000000 reads "1e+06".
std::string commandLineNumberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

CommandLine::CommandLine(std::string program, std::string usage)
    : _program(std::move(program)), _usage([text = std::move(usage)](FILE* out) { std::fputs(text.c_str(), out); }) {}

CommandLine::CommandLine(std::string program, std::function<void(FILE*)> usage)
    : _program(std::move(program)), _usage(std::move(usage)) {}

CommandLine& CommandLine::flag(const std::string& name, bool* target) {
    return option(name, "", [target](const std::string&, std::string*) { return *target = true; });
}

CommandLine& CommandLine::flag(const std::string& name, std::function<void()> action) {
    return option(name, "", [action = std::move(action)](const std::string&, std::string*) {
        action();
        return true;
    });
}

CommandLine& CommandLine::text(const std::string& name, const std::string& valueName, std::string* target) {
    return option(name, valueName, [target](const std::string& v, std::string*) {
        *target = v;
        return true;
    });
}

CommandLine& CommandLine::number(const std::string& name, const std::string& valueName, double* target, double min,
                                 double max) {
    // Captured by copy, since the row runs in `read`, after this call's references may be gone.
    // Both limits are allowed, and a refusal leaves the target as it was.
    return option(name, valueName, [=](const std::string& v, std::string* error) {
        const std::optional<double> n = commandLineNumber(v);
        if (!n || *n < min || *n > max) {
            *error = name + " needs a number from " + commandLineNumberText(min) + " to " + commandLineNumberText(max) +
                     ", not '" + v + "'";
            return false;
        }
        *target = *n;
        return true;
    });
}

CommandLine& CommandLine::integer(const std::string& name, const std::string& valueName, long* target, long min,
                                  long max) {
    return option(name, valueName, [=](const std::string& v, std::string* error) {
        const std::optional<long> n = commandLineInteger(v);
        if (!n || *n < min || *n > max) {
            // The limits of `long` itself go unsaid.
            const std::string range = min == LONG_MIN && max == LONG_MAX ? ""
                                      : max == LONG_MAX ? " from " + std::to_string(min)
                                                        : " from " + std::to_string(min) + " to " + std::to_string(max);
            *error = name + " needs a whole number" + range + ", not '" + v + "'";
            return false;
        }
        *target = *n;
        return true;
    });
}

CommandLine& CommandLine::option(const std::string& name, const std::string& valueName, Apply apply) {
    _options.push_back({name, valueName, std::move(apply)});
    return *this;
}

CommandLine& CommandLine::operands(std::vector<std::string>* target, std::size_t min, std::size_t max) {
    _operands = target;
    _minOperands = min;
    _maxOperands = max;
    return *this;
}

// With two rows of one name the first wins; the later one is never reached.
const CommandLine::Option* CommandLine::find(const std::string& name) const {
    for (const Option& o : _options)
        if (o.name == name) return &o;
    return nullptr;
}

CommandLine::Outcome CommandLine::read(int argc, const char* const* argv, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    error->clear();
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i] ? argv[i] : "";
        // A lone "-" is an operand, while "-5" counts as an option unless "--" came earlier.
        const bool looksLikeOption = !optionsEnded && word.size() > 1 && word[0] == '-';
        if (!looksLikeOption) {
            words.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Help ends the reading at once, so mistakes further along go unreported; an earlier one
        // has already been answered with Error.
        if (word == "--help" || word == "-h") return Outcome::Help;
        std::string inlineValue;
        bool hasInline = false;
        // Splits at the first '=' only: "--png=a=b.png" gives "a=b.png". A single-dash word is
        // looked up whole.
        if (const std::size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = word.substr(eq + 1);
            word.resize(eq);
            hasInline = true;
        }
        const Option* option = find(word);
        if (!option) {
            *error = "unknown option " + word;
            return Outcome::Error;
        }
        std::string value;
        if (!option->valueName.empty()) {
            if (hasInline) {
                value = inlineValue;
            } else if (i + 1 < argc && argv[i + 1]) {
                // Stepping `i` keeps the value from being read again as a word; even "--" is taken
                // here.
                value = argv[++i];
            } else {
                *error = word + " needs " + option->valueName;
                return Outcome::Error;
            }
        } else if (hasInline) {
            *error = word + " takes no value";
            return Outcome::Error;
        }
        if (!option->apply(value, error)) {
            if (error->empty()) *error = "bad value '" + value + "' for " + word;
            return Outcome::Error;
        }
    }
    // The first surplus word is named: with a maximum of 2 and three words, that is words[2].
    if (words.size() > _maxOperands) {
        *error = _maxOperands == 0 ? "unexpected argument '" + words[_maxOperands] + "'"
                                   : "too many arguments (from '" + words[_maxOperands] + "')";
        return Outcome::Error;
    }
    if (words.size() < _minOperands) {
        *error = "too few arguments";
        return Outcome::Error;
    }
    // Reached only once the counts fit, so a refusal leaves the caller's list untouched; success
    // replaces its contents.
    if (_operands) *_operands = std::move(words);
    return Outcome::Run;
}

std::optional<int> CommandLine::parse(int argc, const char* const* argv) {
    std::string error;
    switch (read(argc, argv, &error)) {
        case Outcome::Run: return std::nullopt;
        case Outcome::Help: printUsage(stdout); return 0;
        case Outcome::Error: break;
    }
    return refuse(error);
}

// Only answers the status; the caller must return it to end the program.
int CommandLine::refuse(const std::string& reason) const {
    std::fprintf(stderr, "%s: %s\n", _program.c_str(), reason.c_str());
    printUsage(stderr);
    return 2;
}

void CommandLine::printUsage(FILE* out) const {
    if (_usage) _usage(out);
    std::fflush(out);
}

}  // namespace platform

/*
 * Turns the command line into a LaunchOptions from one table of rows. The table is built on first
 * use from the program's own rows followed by the play harness's rows, and the parser, the usage
 * text and the Markdown reference all walk it in that order. Parsing registers each row with
 * platform::CommandLine, whose callbacks check a value and store it in the caller's struct.
 * Afterwards the options the harness shares are copied into its own struct, and only then are the
 * checks across options made. A value that is refused leaves its reason in the error string.
 */
#include "harness/LaunchOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/CommandLine.h"
#include "platform/DeviceProfile.h"
#include "platform/WindowLayout.h"

namespace {

// Accepts a whole decimal number from min to max, both included, and leaves *out untouched when it
// refuses. Text after the number counts as a failure, so "12x" is refused because end stops at the
// x.
bool parseCount(const char* text, long min, long max, long* out) {
    if (!text || !*text) return false;
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno || *end || v < min || v > max) return false;
    *out = v;
    return true;
}

// Accepts 0 to 86400 seconds (one day), fractions included. strtod also reads "nan" and "inf"; NaN
// would pass both range comparisons, so isfinite has to refuse it.
bool parseSeconds(const char* text, double* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (*end || !std::isfinite(v) || v < 0 || v > 24 * 3600) return false;
    *out = v;
    return true;
}

// One to three whole numbers of at most four digits joined by dots ("7", "6.1", "7.0.4").
bool isSystemVersion(const std::string& text) {
    // parts counts the dots seen and digits the length of the current number. In "7.0.4" the
    // second dot brings parts to 2, so a third dot would be refused.
    int parts = 0, digits = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (++digits > 4) return false;
        } else if (c == '.' && digits > 0 && parts < 2) {
            ++parts;
            digits = 0;
        } else {
            return false;
        }
    }
    // A text that is empty or ends in a dot, such as "7.", arrives here with digits at 0 and is
    // refused.
    return digits > 0;
}

// The order of the rows is the order of the usage text and of the Markdown table. A row with a
// nullptr value name is a switch: its function gets no value and must not read one. The
// assignments returned by the switches store true and report success at once.
std::vector<LaunchOption> makeTable() {
    std::vector<LaunchOption> t;
    t.push_back({"--headless", nullptr, "draw offscreen even when a display exists (frames of exactly 1/60 s)",
                 [](LaunchOptions& o, const char*, std::string*) { return o.headless = true; }});
    t.push_back({"--profile", "NAME", "device profile (default $OBEL_DEVICE, else phone@2x)",
                 [](LaunchOptions& o, const char* v, std::string* error) {
                     // The name is checked while parsing, so an unknown profile is reported as a
                     // command line error.
                     if (!platform::profileNamed(v)) {
                         *error = std::string("unknown profile '") + v + "'";
                         return false;
                     }
                     o.profile = v;
                     return true;
                 }});
    t.push_back({"--system-version", "X[.Y[.Z]]",
                 "the system version the device reports (default the profile's); the game treats some systems apart",
                 [](LaunchOptions& o, const char* v, std::string* error) {
                     if (!isSystemVersion(v)) {
                         *error = "--system-version wants whole numbers joined by dots, at most three (7.0.4)";
                         return false;
                     }
                     o.systemVersion = v;
                     return true;
                 }});
    t.push_back({"--frames", "N", "quit after N frames (headless default 90; 0: no limit)",
                 [](LaunchOptions& o, const char* v, std::string* error) {
                     // The lower bound of 0 keeps -1 out of reach of the command line, so -1 in
                     // frames still means that the option was not given.
                     if (parseCount(v, 0, 100000000, &o.frames)) return true;
                     *error = "--frames needs a whole number from 0";
                     return false;
                 }});
    t.push_back({"--screenshot", "FILE", "write the last frame as a PNG when quitting",
                 [](LaunchOptions& o, const char* v, std::string*) {
                     o.screenshot = v;
                     return true;
                 }});
    t.push_back({"--shot", "SECONDS:FILE", "write the frame at that time as a PNG (repeatable)",
                 [](LaunchOptions& o, const char* v, std::string* error) {
                     // The first colon splits the value, so "2.5:out.png" gives 2.5 seconds and
                     // the file out.png, and further colons stay in the file name. A missing
                     // colon, an empty file or an empty time is refused.
                     const char* colon = std::strchr(v, ':');
                     LaunchOptions::TimedShot shot;
                     if (!colon || !colon[1] || !parseSeconds(std::string(v, colon).c_str(), &shot.seconds)) {
                         *error = "--shot wants SECONDS:FILE";
                         return false;
                     }
                     shot.file = colon + 1;
                     // Each use adds a shot instead of replacing the one before, which makes the
                     // option repeatable.
                     o.shots.push_back(shot);
                     return true;
                 }});
    t.push_back({"--home", "DIR", "the home folder of saves and settings (default $OBEL_HOME_DIR, else ~/.local/share/obel)",
                 [](LaunchOptions& o, const char* v, std::string*) {
                     o.home = v;
                     return true;
                 }});
    t.push_back({"--data", "DIR", "the documents folder and user defaults under DIR (the same as --home)",
                 [](LaunchOptions& o, const char* v, std::string*) {
                     // Stores into the same field as --home, so of the two the one stored last
                     // stands.
                     o.home = v;
                     return true;
                 }});
    t.push_back({"--bundle", "DIR", "the bundle folder with map.ar and image.ar (default $OBEL_BUNDLE_DIR, else the installed one)",
                 [](LaunchOptions& o, const char* v, std::string*) {
                     o.bundle = v;
                     return true;
                 }});
    t.push_back({"--fullscreen", nullptr, "fill the screen with the game's picture (F11 switches in a window)",
                 [](LaunchOptions& o, const char*, std::string*) { return o.fullscreen = true; }});
    t.push_back({"--window-scale", "S",
                 "screen pixels per point of the window, from 0.25 to 8 (default: the largest whole or half scale "
                 "that fits the screen)",
                 [](LaunchOptions& o, const char* v, std::string* error) {
                     char* end = nullptr;
                     const double s = std::strtod(v, &end);
                     // The end == v test catches an empty value, where strtod reads nothing and
                     // *end is already the terminator. The bounds come from
                     // platform::kMinWindowScale and kMaxWindowScale, while the help and the error
                     // text spell them out, so a change to the constants needs both texts changed
                     // too.
                     if (end == v || *end || !std::isfinite(s) || s < platform::kMinWindowScale || s > platform::kMaxWindowScale) {
                         *error = "--window-scale needs a number from 0.25 to 8";
                         return false;
                     }
                     o.windowScale = static_cast<float>(s);
                     return true;
                 }});
    t.push_back({"--timing", nullptr, "print the seconds from process start to the main menu's first frame",
                 [](LaunchOptions& o, const char*, std::string*) { return o.timing = true; }});
    t.push_back({"--help-markdown", nullptr, "print this option table as Markdown (docs/HARNESS.md holds it) and quit",
                 [](LaunchOptions& o, const char*, std::string*) { return o.helpMarkdown = true; }});
    // The play harness's options.
    for (const harness::HarnessOptionRow& row : harness::harnessOptionRows())
        t.push_back({row.name, row.valueName, row.help, [apply = row.apply](LaunchOptions& o, const char* v, std::string* error) {
                         // Harness rows store into the nested HarnessOptions, so this wrapper
                         // gives them the same signature as the program's own rows. It holds its
                         // own copy of apply and does not depend on the loop's row.
                         return apply(o.harness, v, error);
                     }});
    return t;
}

}  // namespace

const std::vector<LaunchOption>& launchOptionTable() {
    // Built once and kept until the program ends, so references to its rows stay valid; the
    // parser's callbacks capture such references.
    static const std::vector<LaunchOption> table = makeTable();
    return table;
}

LaunchParse parseLaunchOptions(int argc, char** argv, LaunchOptions& options, std::string* error) {
    std::string ignored;
    // Lets the code below pass on a valid pointer even when the caller wants no reason.
    if (!error) error = &ignored;
    // The words are read the way every program of the project reads them; the table's rows store the values.
    platform::CommandLine commandLine("obel", printLaunchUsage);
    for (const LaunchOption& row : launchOptionTable())
        commandLine.option(row.name, row.valueName ? row.valueName : "",
                           [&options, &row](const std::string& value, std::string* why) {
                               // A switch's row gets nullptr, not the reader's string, as
                               // LaunchOption::apply promises.
                               return row.apply(options, row.valueName ? value.c_str() : nullptr, why);
                           });
    switch (commandLine.read(argc, argv, error)) {
        case platform::CommandLine::Outcome::Help: return LaunchParse::Help;
        case platform::CommandLine::Outcome::Error: return LaunchParse::Error;
        case platform::CommandLine::Outcome::Run: break;
    }
    // What the harness needs of the program's own options, then the checks across options.
    harness::HarnessOptions& h = options.harness;
    // Copied after all words are read, so the place of --headless, --home or --frames on the line
    // does not matter, and before the check, which gets only the harness's struct.
    h.headless = options.headless;
    h.data = options.home;
    h.frames = options.frames;
    if (!harness::checkHarnessOptions(h, error)) return LaunchParse::Error;
    return LaunchParse::Run;
}

void printLaunchUsage(FILE* out) {
    std::fprintf(out, "usage: obel [options]\n");
    for (const LaunchOption& o : launchOptionTable()) {
        std::string left = o.name;
        if (o.valueName) left += std::string(" ") + o.valueName;
        // The left column is padded to 24 characters. A longer entry is not cut: "--system-version
        // X[.Y[.Z]]" has 26, so its help starts two columns further right.
        std::fprintf(out, "  %-24s %s\n", left.c_str(), o.help);
    }
    // --help has no row in the table because the command line reader answers it itself, so it is
    // added by hand here and in the Markdown table.
    std::fprintf(out, "  %-24s %s\n", "--help", "this text");
    std::fprintf(out,
                 "\nIn a window: the picture keeps its shape at any window size (bars fill the rest), F11 switches\n"
                 "full screen; focus lost pauses and saves, minimising goes to the background, closing quits.\n"
                 "Signals: SIGTERM and SIGINT save and quit; SIGUSR1 is a memory warning (unused cached pictures\n"
                 "are dropped).\n");
}

namespace {

// A table cell: a '|' would end the cell early, so it is escaped.
std::string markdownCell(const std::string& text) {
    std::string cell;
    for (char c : text) {
        if (c == '|') cell += '\\';
        cell += c;
    }
    return cell;
}

}  // namespace

std::string launchOptionsMarkdown() {
    std::string out = "| option | what |\n|---|---|\n";
    // Both cells go through markdownCell, so a '|' in a value name or a help line cannot split the
    // row.
    auto row = [&out](const std::string& option, const std::string& help) {
        out += "| `" + markdownCell(option) + "` | " + markdownCell(help) + " |\n";
    };
    for (const LaunchOption& o : launchOptionTable())
        row(o.valueName ? std::string(o.name) + " " + o.valueName : std::string(o.name), o.help);
    row("--help", "the usage text");
    return out;
}

bool runTakesSilentAudio(const LaunchOptions& options, const char* audioSetting) {
    // An audio setting that is present but empty counts as unset, so a driven run still takes the
    // silent output.
    return options.harness.drivesRun() && (!audioSetting || !*audioSetting);
}

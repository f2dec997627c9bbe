// The game program's command-line options, in one table: each row names an option, its value and its help
// line and stores what it reads into LaunchOptions. A new option is one new field and one new row.
//
//   LaunchOptions o;  std::string error;
//   switch (parseLaunchOptions(argc, argv, o, &error)) {
//       case LaunchParse::Help:  printLaunchUsage(stdout); return 0;
//       case LaunchParse::Error: std::fprintf(stderr, "obel: %s\n", error.c_str()); return 2;
//       case LaunchParse::Run:   break;
//   }
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "harness/HarnessOptions.h"

struct LaunchOptions {
    // A picture of the frame drawn at a moment of the run (seconds of frame time since launch).
    struct TimedShot {
        double seconds = 0;
        std::string file;
        bool taken = false;
    };

    bool headless = false;        // offscreen even when a display exists
    std::string profile;          // device profile name (empty: OBEL_DEVICE, else the default)
    std::string systemVersion;    // the system version the device reports (empty: the profile's own)
    long frames = -1;             // frames to draw before quitting (-1: window until closed, headless 90; 0: no limit)
    std::string screenshot;       // the last frame as a PNG
    std::vector<TimedShot> shots; // --shot SECONDS:FILE
    std::string home;             // the application's home folder (saves, settings)
    std::string bundle;           // the bundle folder (archives and plain files)
    bool timing = false;          // print the time from process start to the menu's first frame
    bool helpMarkdown = false;    // print the option table as Markdown and quit
    bool fullscreen = false;      // a window that fills the screen (the picture fitted, bars beside it)
    float windowScale = 0;        // screen pixels per point of the window (0: the largest whole or half that fits)
    harness::HarnessOptions harness;  // the play harness's options (its rows are part of the table)
};

enum class LaunchParse { Run, Help, Error };

struct LaunchOption {
    const char* name;       // "--frames"
    const char* valueName;  // "N", or nullptr for a switch
    const char* help;
    // Stores the value (nullptr for a switch); answers false with a reason in `error`.
    std::function<bool(LaunchOptions&, const char* value, std::string* error)> apply;
};

// Every option, in the order the usage text lists them.
const std::vector<LaunchOption>& launchOptionTable();
// Reads argv[1…]; "--name value" and "--name=value" both work. "--help" / "-h" answer Help.
LaunchParse parseLaunchOptions(int argc, char** argv, LaunchOptions& options, std::string* error);
void printLaunchUsage(FILE* out);
// The option table as a Markdown table (a header row, then one row an option in the usage's order, `--help`
// last; a '|' inside a cell is written \|). `obel --help-markdown` prints it, and docs/HARNESS.md holds it
// between its two "generated" marker lines, so the reference and the program cannot drift apart.
std::string launchOptionsMarkdown();

// A run the harness drives records its sounds and plays them where nobody hears them: it takes the silent
// sound output (no sound card is opened, so none of a missing card's driver complaints shows and every
// machine runs the same device, held to the frames under the fixed clock), unless `audioSetting` (the
// OBEL_AUDIO setting, nullptr when unset) names an output.
bool runTakesSilentAudio(const LaunchOptions& options, const char* audioSetting);

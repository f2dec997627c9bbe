// The game program: options, the folders it reads and writes, the window or headless view, and the
// application's run loop with the AppDelegate, composed with the play harness that may drive it (its
// options, its start targets, its hooks around each frame). It stands on top of every floor of the game, so
// the program's start-up below it knows nothing of the harness. `main` is one call to `obelMain`.
//
//   obel                              # in a window when a display is present
//   obel --headless --screenshot s.png  # 90 frames of 1/60 s offscreen, then the last frame as a PNG
#pragma once

#include <string>

// Runs the game; answers the process's exit code.
int obelMain(int argc, char** argv);

// The bundle folder the program reads: `requested` when given, else OBEL_BUNDLE_DIR, else the installed
// one ("../share/obel/bundle" from the program's folder), else the build tree's content bundle. Empty when
// none of them holds "map.ar".
std::string findBundleFolder(const std::string& requested, const std::string& programPath);

// Seconds since this process started (the kernel's start time; 10 ms steps).
double secondsSinceProcessStart();

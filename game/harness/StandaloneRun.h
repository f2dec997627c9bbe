// A harness run with a start-up of its own: the view, the director, the archives, the saved state and the
// sound manager, then the --start scene on the fixed clock. For programs and tests that run a level
// without the application's life cycle.
//
//   harness::HarnessOptions o; ...parse...
//   return harness::runStandalone(o, argv[0]);
#pragma once

#include <string>

#include "harness/HarnessOptions.h"

namespace harness {

// The bundle folder beside the program ("../content/bundle" from its folder) when none is given.
std::string defaultBundleFolder(const char* argv0);
// Answers the exit status (0 done, 1 failure, 2 bad usage).
int runStandalone(HarnessOptions options, const char* argv0);

}  // namespace harness

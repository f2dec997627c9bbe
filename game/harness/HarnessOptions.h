// The game program's command-line options for headless, repeatable runs: where the bundle and the player's
// data live, the device profile, the seed of the one random source, the clock, what to start, how long to
// run, the scripted or recorded touches, the simple player, and what to write (screenshots, node-tree
// dumps, JSON-line logs of what was heard, posted, shown and opened). Parsed in one place for the one
// start-up path.
//
//   harness::HarnessOptions o; std::string error;
//   if (!harness::parseHarnessOptions(argc, argv, o, &error)) { report error; exit 2; }
//   o.start.kind == harness::StartKind::Classic;   // --start classic:0-1
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace harness {

enum class StartKind { Default, Classic, World, Survival, SurvivalResume, Menu, Map, Street };

struct StartTarget {
    StartKind kind = StartKind::Default;  // Default: the program's own first scene
    int32_t pack = 0, level = 0;          // classic and world
    int32_t street = 0;                   // street:N
};

// A condition that ends a run (--until) or names when to act (--shot-on).
struct Condition {
    enum class Kind { None, State, Scene, Time } kind = Kind::None;
    int32_t state = 0;
    std::string scene;
    double time = 0;
};

// Something to do at a fixed-clock time: a screenshot or a node-tree dump.
struct TimedOutput {
    double time = 0;
    std::string file;
};
struct StateOutput {
    int32_t state = 0;
    std::string file;
};

// The kinds of --log: sounds, notifications, analytics, alerts, urls (opened addresses), store.
const std::vector<std::string>& logKinds();

struct HarnessOptions {
    bool help = false;
    bool headless = false;
    std::string profile;          // a device profile name; empty: the program's default
    std::string bundle;           // empty: the program's default bundle
    std::string data;             // empty: the player's usual folders
    uint64_t seed = 1;
    bool seedGiven = false;
    bool fixedClock = false;      // --clock fixed[:DT] (headless runs are always on the fixed clock)
    double clockStep = 1.0 / 60.0;
    std::string touches;
    StartTarget start;
    long frames = -1;             // -1: not given
    Condition until;
    std::vector<TimedOutput> shots;
    std::vector<StateOutput> stateShots;
    std::vector<TimedOutput> dumps;
    std::map<std::string, std::string> logs;  // kind → file
    std::string record;
    bool bot = false;
    double soakMinutes = 0;
    bool states = false;          // print the game-state timeline and each chain's front every second
    bool hash = false;            // print the chains' determinism hash at the end
    bool draw = true;             // --no-draw: advance play without drawing after the first frame

    // Any harness behaviour asked for (a run the program drives itself rather than a player's session).
    bool drivesRun() const;
};

// Parses the whole command line (argv[0] is skipped). Answers false with a message for an unknown option,
// a missing or malformed value, or options that cannot go together.
bool parseHarnessOptions(int argc, const char* const* argv, HarnessOptions& out, std::string* error);
bool parseHarnessOptions(const std::vector<std::string>& args, HarnessOptions& out, std::string* error);

// The options' help text.
std::string harnessUsage(const std::string& program);

// Pieces of the parser, for tests and for the runner.
bool parseStartTarget(const std::string& text, StartTarget& out);
bool parseCondition(const std::string& text, Condition& out);

}  // namespace harness

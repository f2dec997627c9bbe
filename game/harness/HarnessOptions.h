// The game program's options for headless, repeatable runs: the seed of the one random source, the clock,
// what to start, when to stop, the scripted or recorded touches, the simple player, and what to write
// (screenshots at a game state, node-tree dumps, JSON-line logs of what was heard, posted, shown and
// opened). Each option is one row of `harnessOptionRows()`; the program's option table takes the rows in,
// so the whole command line is read in one place. The options the program reads itself (headless,
// profile, bundle, data folder, frames, timed screenshots) are copied in before the run.
//
//   for (const harness::HarnessOptionRow& row : harness::harnessOptionRows()) ...   // the program's table
//   harness::checkHarnessOptions(options.harness, &error);                          // after the last option
//   o.start.kind == harness::StartKind::Classic;                                    // --start classic:0-1
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/DrawCalls.h"

namespace harness {

// A finite decimal number of seconds in [0, hi] (no hex, no exponent games: digits and one point); the
// options' times and the draw-call windows read seconds through it.
bool parseSeconds(const std::string& s, double hi, double* out);

enum class StartKind { Default, Classic, World, Survival, SurvivalResume, Menu, Map, Street, StreetReturn, Lives,
                       Shop, Stage, Daily, NameInput, HousePopup, Bulletin, SurvivalOptions, Worlds, Levels, SurvivalAt };

struct StartTarget {
    StartKind kind = StartKind::Default;  // Default: the program's own first scene
    int32_t pack = 0, level = 0;          // classic, world and stage; levels:W, the world in `pack`
    int32_t street = 0;                   // street:N
    std::string file{};                   // street-return:FILE, the street hand-over bytes
    int32_t day = 0;                      // daily:N, the login day 1 … 8
    std::string popup{};                  // house-popup:KIND ("open", "lock" or "ready")
    int32_t method = 0;                   // bulletin:M, the bulletin exchange's method (1-5)
    bool pass = false;                    // map:pass:GOLD, the map after a passed stage
    int32_t gold = 0;                     // map:pass:GOLD, the gold won
    int32_t gate = -1;                    // street:2:ITEM, the dress-up shop's gate item (-1 none)
};

// A condition that ends a run (--until) or names when to act (--shot-on).
struct Condition {
    enum class Kind { None, State, Scene, Time, LevelFrames, End, Node, Notification, Alert } kind = Kind::None;
    int32_t state = 0;
    std::string scene;
    double time = 0;
    long levelFrames = 0;  // frames that stepped the level scene's controller
    bool won = false;      // End: the level scene was handed a win (else a fail)
    bool anyEnd = false;   // End: a win or a fail
    // Node: a node of this class (its runtime name, as `scene` is) on the stage, the overlay included, with
    // this tag when `anyTag` is false.
    std::string nodeClass;
    bool anyTag = true;
    int32_t tag = 0;
    // Notification: posted in this frame or before.
    std::string notification;
};

// Something to do at a fixed-clock time: a screenshot or a node-tree dump.
struct TimedOutput {
    double time = 0;
    std::string file;
};
// A screenshot of the first frame in a game state, or (when `scene` is set) the first frame drawn with that
// scene running.
struct StateOutput {
    int32_t state = 0;
    std::string file;
    std::string scene;
    Condition on;  // the whole condition (state and scene above repeat its fields)
};

// A civil date and time as written on the command line (YYYY-MM-DDTHH:MM:SS), not yet placed in a zone.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// A life-cycle event at a fixed-clock time, delivered the way a window's focus and the signals reach the
// application: background (minimised), foreground (restored, then focus), memory-warning (SIGUSR1),
// terminate (SIGTERM).
struct LifeCycleEvent {
    enum class Kind { Background, Foreground, MemoryWarning, Terminate } kind = Kind::Background;
    double time = 0;
};
const char* lifeCycleEventName(LifeCycleEvent::Kind kind);
// A first-time help bubble opened over the running level scene at a time of the run: the customer hint
// (with its veil), the swap hint or the clearing hint. No screen opens them on its own.
struct HelpBubbleOpening {
    enum class Kind { Customer, Swap, Clear } kind = Kind::Customer;
    double time = 0;
};
const char* helpBubbleName(HelpBubbleOpening::Kind kind);

// The kinds of --log: sounds, notifications, analytics, alerts, urls (opened addresses), store.
const std::vector<std::string>& logKinds();

struct HarnessOptions {
    // Copied from the program's own options.
    bool headless = false;
    std::string data;             // the data folder asked for; empty: a temporary one for a driven run
    uint64_t seed = 1;
    bool seedGiven = false;
    bool fixedClock = false;      // --clock fixed[:DT] (headless runs are always on the fixed clock)
    double clockStep = 1.0 / 60.0;
    std::string touches;
    StartTarget start;
    long frames = -1;             // -1: not given; 0: no limit
    Condition until;
    std::vector<StateOutput> stateShots;
    std::vector<TimedOutput> dumps;
    std::map<std::string, std::string> logs;  // kind → file
    std::string record;
    bool bot = false;
    double soakMinutes = 0;
    bool states = false;          // print the game-state timeline and each chain's front every second
    bool hash = false;            // print the chains' determinism hash at the end
    // Fixed-clock runs fail (the soak goes on with the next level) when the game state, the scene, the
    // overlay and the node count stay the same for this many seconds of run time; 0: never.
    double stallSeconds = 20;
    // The player's state the run starts from (harness/StatePresets.h): a record as `savetool dump` prints
    // it, and a user-defaults property list.
    std::string saveFile;
    std::string defaultsFile;
    bool presetsState() const { return !saveFile.empty() || !defaultsFile.empty(); }

    // The world around the run: the calendar, the server, the life cycle.
    std::optional<LocalDateTime> date;  // --date: the fixed clock's calendar starts there
    std::string timeZone;               // --tz: a zone of the system's tz database ("" : UTC with --date, else the local one)
    bool serverStandin = false;         // --server standin[:FIXTURE]
    std::string serverFixture;          // the fixture file ("" : the stand-in's plain answers)
    std::vector<LifeCycleEvent> events; // --event T:KIND, in the order of their times
    struct TimedStart {
        double time = 0;
        StartTarget target;
        std::string text;
    };
    std::vector<TimedStart> nextStarts; // --next-start T:WHAT, in the order of their times
    std::vector<HelpBubbleOpening> helpBubbles;  // --help-bubble T:KIND, in the order of their times
    // --draw-calls NAME:FROM-TO: stretches of the run whose draw calls a frame are summed up at the end (with
    // the whole run's).
    std::vector<DrawCallWindow> drawCallWindows;

    // Any harness behaviour asked for (a run the program drives itself rather than a player's session).
    bool drivesRun() const;
};

// One option: its name, the name of its value (nullptr for a switch), its help line, and what it stores.
struct HarnessOptionRow {
    const char* name;
    const char* valueName;
    const char* help;
    std::function<bool(HarnessOptions&, const char* value, std::string* error)> apply;
};
const std::vector<HarnessOptionRow>& harnessOptionRows();
// The checks across options, after the last one is read; false with a message.
bool checkHarnessOptions(HarnessOptions& options, std::string* error);

// Pieces of the parser, for tests and for the runner.
bool parseStartTarget(const std::string& text, StartTarget& out);
bool parseCondition(const std::string& text, Condition& out);
// "T:FILE" of --shot-on: a condition other than time, level-frames or end, and the file.
bool parseShotOn(const std::string& text, StateOutput& out);
// "YYYY-MM-DDTHH:MM:SS" with a real calendar day (leap years), years 1970 to 2100.
bool parseLocalDateTime(const std::string& text, LocalDateTime& out);
// "T:KIND" with T in seconds (like --shot) and KIND background, foreground, memory-warning or terminate.
bool parseLifeCycleEvent(const std::string& text, LifeCycleEvent& out);
// "T:KIND" with T in seconds (like --shot) and KIND customer, swap or clear.
bool parseHelpBubble(const std::string& text, HelpBubbleOpening& out);

}  // namespace harness

// The play harness: drives the game program through a headless, repeatable run. Before the program's
// start-up it chooses the player's data folder (the one asked for, else a fresh temporary one) and seeds
// the one random source; after it, it puts the recording sinks in place and replaces the first scene with
// the loading scene of the --start choice. Each frame it plays the scripted touches or the simple
// player's taps (recording them when asked); after the frame it writes screenshots at game states and
// node-tree dumps at their times, prints the state timeline, and stops at the --until condition. At the
// end it prints a summary, writes the logs and the recorded script, and answers the exit status (0: ran
// to the end or reached the condition; 1: a failure; 2: bad usage).
//
// Times count frame time: frame n (from 1) is drawn at (n − 1) × the clock's step.
//
// Conditions look at the stage after each frame (see StageWatch): what happened before afterFrame(n) —
// a node added, a notification posted, an alert shown, in the director's frame or before it — is met at
// frame n. Finished levels are counted from the level scene's hand-over hook, wherever the scene routes
// next. A fixed-clock run whose stage stays the same for the stall time fails (a soak goes on with the
// next level).
//
//   harness::Harness h(options, sceneForStartTarget);
//   if (!h.prepare(&error)) ...;                       // before the program's start-up
//   platform::setApplicationHomePath(h.dataFolder());  // when not empty
//   ... start-up: director, view, archives, saved state ...
//   h.afterLaunch(&error);                             // sinks, the --start scene
//   each frame: h.beforeFrame(input); frame; if (!h.afterFrame(view)) stop;
//   return h.finish(view);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "play/WinFailLayerInfos.h"
#include "harness/EventLogs.h"
#include "harness/HarnessOptions.h"
#include "harness/PlayBot.h"
#include "harness/ServerStandin.h"
#include "harness/StageWatch.h"
#include "platform/GLContext.h"
#include "platform/HTTP.h"

class CCGLView;
class CCScene;
class SoundSink;
class CCTouchInput;
class CCTouchScript;
class ccScopedRandomSource;

namespace harness {

class Harness {
public:
    // The loading scene that leads to a start target: the program's own routing, handed in by the entry
    // point (`obelMain`), so a run drives the scenes the game's own buttons reach.
    using SceneMaker = std::function<CCScene*(const StartTarget&)>;

    Harness(HarnessOptions options, SceneMaker scenes);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    const HarnessOptions& options() const { return _o; }

    // The data folder, the touch script and the seed; false with a message (exit status 2).
    bool prepare(std::string* error);
    // The player's data folder for the run ("" : the program's usual one).
    const std::string& dataFolder() const { return _dataFolder; }
    // After the program's start-up: the recording sinks and the --start scene; false with a message.
    bool afterLaunch(std::string* error);
    // Where the recorded sounds go on to be played (the program hands in the engine's sink, so that a run
    // mixes its sounds on its silent output and hears its music end); none by default. Before installSinks.
    void setSoundForward(SoundSink* forward);
    // The recording sinks alone (afterLaunch installs them), with the level-end hook and the watch of the
    // notifications that conditions name.
    void installSinks();
    // Puts the program's own sinks back (inside the program's autorelease pool).
    void uninstallSinks();
    // The loading scene of --start (nil for the program's own first scene, or with `error` set for a
    // choice this build cannot make).
    CCScene* startScene(std::string* error);
    // Seconds per frame of the fixed clock.
    double frameInterval() const { return _o.clockStep; }
    // Frames to run at most (-1: no limit).
    long frameLimit() const;

    // Before the director's frame: touches of the script or the player go through `input`.
    void beforeFrame(CCTouchInput& input);
    // After the frame: outputs, timeline, condition; false to stop the run.
    bool afterFrame(CCGLView* view);
    // Summary, logs and the recorded script; the exit status.
    int finish(CCGLView* view);

    long frame() const { return _frame; }
    double time() const { return _frame > 0 ? static_cast<double>(_frame - 1) * _o.clockStep : 0.0; }
    // Frames that stepped the level scene's controller (those after the frame it first showed in).
    long levelFrames() const { return _levelFrames; }
    bool conditionMet() const { return _conditionMet; }
    const EventLogs& logs() const { return *_logs; }
    // Finished levels handed over by a level scene during the run (through its level-end hook), and the
    // last one's record.
    int32_t winEndings() const { return _winEndings; }
    int32_t failEndings() const { return _failEndings; }
    const WinFailLayerInfos& lastRecord() const { return _lastRecord; }
    // Whether the run stopped for a stall, and the soak's levels and stalls.
    bool stalled() const { return _stalled; }
    long soakLevels() const { return _soakLevels; }
    long soakStalls() const { return _soakStalls; }
    // The touches delivered so far, as a script (frame numbers).
    std::string recordedScript() const;

    // ---- The world around the run (HarnessWorld.cpp) ------------------------------------------------
    // The zone, the calendar's start and the server settings (the stand-in started); false with a
    // message (exit status 2). Part of prepare.
    bool prepareWorld(std::string* error);
    // Where the calendar starts (seconds since 1970 UTC) when --date gives it.
    std::optional<double> dateStart() const { return _dateStart; }
    // The server stand-in's address ("" without --server).
    std::string serverBase() const;
    // After the application ended (its will-terminate included): the logs written again when the last
    // moments added to them; false with a message when that write fails.
    bool rewriteLogsAfterRun(std::string* error);
    // Before each frame (beforeFrame calls it): the life-cycle events due, then the server's answers
    // handed back and its requests stamped with the frame.
    void worldBeforeFrame();

private:
    void deliver(CCTouchInput& input, const platform::WindowEvent& event);
    // The script's event at `index`: a touch, a key or text for the focused field, or an alert press (a
    // press with no alert or no such button fails the run, naming the script's line).
    void playScripted(CCTouchInput& input, std::size_t index);
    bool checkCondition(const Condition& c);
    void soakStep(bool stalled);
    // Hook and notification watch (once).
    void watchStage();
    // Whether the stage stayed the same for the stall time by this frame (fixed-clock runs only).
    bool checkStall(int32_t gameState);
    void reportStall(bool toStderr);
    bool alertShowing() const;
    void deliverEvent(const LifeCycleEvent& event);
    // The help bubble opened over the running level scene's score bar; false (the run stops, exit 1)
    // when no level scene runs.
    bool openHelpBubble(const HelpBubbleOpening& bubble);
    void collectServerRequests();
    // At the end: the recorded requests into the logs.
    void worldFinish();
    bool writeShot(CCGLView* view, const std::string& file);
    // The --draw-calls lines at the end (a stretch no frame fell in fails the run).
    void reportDrawCalls();

    HarnessOptions _o;
    SceneMaker _scenes;
    std::string _tempHome, _dataFolder;
    long _levelFrames = 0;
    std::unique_ptr<CCTouchScript> _script;
    std::size_t _nextScripted = 0;
    bool _scriptFailed = false;  // a line of the script could not be played: the run stops
    std::size_t _nextBubble = 0;  // the next --help-bubble to open
    bool _bubbleFailed = false;   // a help bubble found no level scene: the run stops
    std::unique_ptr<ccScopedRandomSource> _random;
    std::unique_ptr<EventLogs> _logs;
    Ref<SoundSink> _soundForward;
    PlayBot _bot;
    bool _stallCycling = false;  // the last stall found: the bot going round in a cycle
    std::vector<std::string> _recorded;
    long _frame = 0;
    int32_t _lastState = -1;
    std::string _lastScene;
    std::vector<bool> _stateShotDone, _dumpDone;
    bool _conditionMet = false;
    int _status = 0;
    // Conditions on the stage: nodes by class, notifications posted, the level scene's hand-overs.
    StageWatch _stage;
    std::unique_ptr<NotificationWatch> _posted;
    bool _hookInstalled = false;
    int32_t _winEndings = 0, _failEndings = 0;
    WinFailLayerInfos _lastRecord;
    bool _levelSceneSeen = false;
    // The last level controller of the running level scene: kept after the scene routed its end and took
    // the controller away, for the level frames and the hash (cleared when another scene runs).
    Ref<NSObject> _lastLevel;
    WeakRef<NSObject> _lastLevelScene;
    // The stall check: the stage as it was since frame `_stallSince`.
    StageWatch::Signature _stallSignature;
    long _stallSince = -1;
    bool _stalled = false;
    long _soakStalls = 0;
    bool _ownsWallClock = false;  // the wall clock follows the fixed clock (put back when the run goes)
    bool _ownsOrderUUIDs = false;  // order serials follow the run's seed (put back when the run goes)
    // Soak: wall-clock start, the next report, levels played.
    double _soakStart = 0, _soakNextReport = 0;
    long _soakLevels = 0, _soakWins = 0, _soakFails = 0;
    int32_t _soakLevel = 1;
    long _soakEndFrame = -1;
    long _soakHandOvers = 0, _soakHandOverWins = 0;  // hand-overs the soak has counted
    // Live objects on the first frame of each level's play, the first time and the latest time it
    // started: a level that starts with more objects on a later visit left something behind (or a
    // cache took more), and their sum over the levels grows with every round when something leaks.
    // The heap in use at those moments is measured the same way.
    struct LevelStart {
        long objects = 0, heapKB = 0;
    };
    bool _soakLevelStarted = false;
    // A level by pack and level: a survival game runs across packs.
    using SoakLevelKey = std::pair<int32_t, int32_t>;
    SoakLevelKey _soakStartedLevel{0, 0};
    std::map<SoakLevelKey, LevelStart> _soakFirstStarts, _soakLastStarts;
    // What the soak plays: classic levels (the default), world stages, or survival games.
    StartKind soakMode() const;
    bool soakGoesOnFromTheStart() const;
    int32_t soakPack() const;
    int32_t soakLastLevel() const;
    long soakObjectsGained() const;

    // The world around the run.
    std::optional<double> _dateStart;
    bool _zoneChanged = false;
    std::unique_ptr<ServerStandin> _server;
    std::optional<platform::HttpSettings> _savedHttp;
    std::size_t _serverSeen = 0;
    std::vector<std::string> _serverLines;
    std::size_t _nextEvent = 0;
    std::size_t _nextStart = 0;
    long _lastTurnFrame = -1;
    std::map<std::string, std::string> _writtenLogs;  // kind → the lines written at the end
    // Draw calls of each frame (with --draw-calls), and the engine's count after the last frame.
    DrawCallTally _drawCalls;
    unsigned long _drawCallsSeen = 0;
};

// Resident and peak memory of the process in kilobytes (0 when unknown), and the allocator's view:
// bytes in use by the program, bytes it holds free for reuse, and bytes in its own mappings.
struct MemoryFigures {
    long residentKB = 0, peakKB = 0;
    long heapInUseKB = 0, heapFreeKB = 0, heapMappedKB = 0;
};
MemoryFigures memoryFigures();

// What the shared caches hold: textures (and their pixel bytes), sprite frames, animations, file-lookup
// entries, sound buffers.
struct CacheFigures {
    unsigned int textures = 0;
    unsigned long textureKB = 0;
    std::size_t spriteFrames = 0, animations = 0, fileLookups = 0, soundBuffers = 0;
};
CacheFigures cacheFigures();

}  // namespace harness

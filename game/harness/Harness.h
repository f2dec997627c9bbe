// The play harness: drives the game program through a headless, repeatable run. Around the program's
// start-up it puts the player's data under a chosen (or temporary) folder, the device profile, the seed of
// the one random source and the recording sinks in place; each frame it plays the scripted touches or the
// simple player's taps (recording them when asked), and after the frame it writes screenshots and
// node-tree dumps when their time or game state comes, prints the state timeline, and stops at the
// --until condition. At the end it prints a summary, writes the logs and the recorded script, and
// answers the exit status (0: ran to the end or reached the condition; 1: a failure; 2: bad usage).
//
//   harness::Harness h(options);
//   if (!h.prepare(&error)) ...;                       // before the program's start-up
//   ... start-up: director, view, archives, saved state ...
//   CCScene* first = h.startScene(&error);             // nil: the program's own first scene
//   timer.run([&](double t) { h.beforeFrame(input); director frame; return h.afterFrame(view); }, h.frameLimit());
//   return h.finish(view);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness/EventLogs.h"
#include "harness/HarnessOptions.h"
#include "harness/PlayBot.h"
#include "platform/GLContext.h"

class CCGLView;
class CCScene;
class CCTouchInput;
class CCTouchScript;
class ccScopedRandomSource;

namespace platform {
class ScopedApplicationHome;
}

namespace harness {

class Harness {
public:
    explicit Harness(HarnessOptions options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    const HarnessOptions& options() const { return _o; }

    // Profile, folders, bundle, the touch script and the seed; false with a message (exit status 2).
    bool prepare(std::string* error);
    // After the director and the saved state exist: the recording sinks.
    void installSinks();
    // Puts the program's own sinks back (inside the program's autorelease pool).
    void uninstallSinks();
    // The scene of --start (nil for the program's own first scene); an unplayable choice answers nil and
    // sets `error`.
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
    double time() const { return static_cast<double>(_frame) * _o.clockStep; }
    bool conditionMet() const { return _conditionMet; }
    const EventLogs& logs() const { return *_logs; }
    // The touches delivered so far, as a script (frame numbers).
    std::string recordedScript() const;

private:
    void deliver(CCTouchInput& input, const platform::WindowEvent& event);
    bool checkCondition(const Condition& c) const;
    void soakStep();
    bool writeShot(CCGLView* view, const std::string& file);

    HarnessOptions _o;
    std::string _tempHome;
    std::unique_ptr<platform::ScopedApplicationHome> _home;
    std::unique_ptr<CCTouchScript> _script;
    std::size_t _nextScripted = 0;
    std::unique_ptr<ccScopedRandomSource> _random;
    std::unique_ptr<EventLogs> _logs;
    PlayBot _bot;
    std::vector<std::string> _recorded;
    long _frame = 0;
    int32_t _lastState = -1;
    std::string _lastScene;
    std::vector<bool> _shotDone, _stateShotDone, _dumpDone;
    bool _conditionMet = false;
    int _status = 0;
    // Soak: wall-clock start, the next report, levels played.
    double _soakStart = 0, _soakNextReport = 0;
    long _soakLevels = 0, _soakWins = 0, _soakFails = 0;
    int32_t _soakLevel = 1;
    long _soakEndFrame = -1;
};

// Resident and peak memory of the process in kilobytes (0 when unknown).
struct MemoryFigures {
    long residentKB = 0, peakKB = 0;
};
MemoryFigures memoryFigures();

}  // namespace harness

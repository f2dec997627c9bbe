// A developer's registry of named timing records. Nothing in the engine creates timers; a developer
// asks the shared profiler for one by name and prints every active timer with `displayTimers`.
//
// Usage:
//   CCProfilingTimer* t = CCProfiler::sharedProfiler()->createAndAddTimerWithName("draw");  // not owned
//   CCProfiler::sharedProfiler()->displayTimers();   // one line per timer on standard output
//   CCProfiler::sharedProfiler()->releaseTimer("draw");
//
// Main thread only.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <string>
#include "support/NSObject.h"

class NSMutableDictionary;

class CCProfilingTimer : public NSObject {
public:
    // The name is copied; the statistics start as after `reset`.
    bool initWithName(const std::string& name);

    // "<name> ::\tavg: %fms,\tmin: %fms,\tmax: %fms,\ttotal: %.2fs,\tnr calls: %ld" (total in seconds).
    std::string description() const override;
    // Statistics back to their start values (minimum 10000 ms) and the start time to now.
    void reset();

    const std::string& name() const { return _name; }
    const timeval& startTime() const { return _startTime; }
    double averageTime() const { return _averageTime; }  // milliseconds
    double minTime() const { return _minTime; }
    double maxTime() const { return _maxTime; }
    double totalTime() const { return _totalTime; }
    uint32_t numberOfCalls() const { return _numberOfCalls; }

private:
    std::string _name;
    timeval _startTime{};
    double _averageTime = 0;
    double _minTime = 10000.0;
    double _maxTime = 0;
    double _totalTime = 0;
    uint32_t _numberOfCalls = 0;
};

class CCProfiler : public NSObject {
public:
    // Created on first use; torn down by `SharedInstances::resetAll`.
    static CCProfiler* sharedProfiler();

    bool init() override;

    // A new timer stored under `name`, replacing any timer of that name. The profiler owns it.
    CCProfilingTimer* createAndAddTimerWithName(const std::string& name);
    // Nothing happens when no timer has that name.
    void releaseTimer(const std::string& name);
    void releaseAllTimers();
    // Writes each active timer's description and a line end to standard output, in registry order.
    void displayTimers() const;

    // Name -> CCProfilingTimer, in the order the names were first added.
    NSMutableDictionary* activeTimers() const { return _activeTimers; }
    // nullptr when absent.
    CCProfilingTimer* timerWithName(const std::string& name) const;

private:
    Ref<NSMutableDictionary> _activeTimers;
};

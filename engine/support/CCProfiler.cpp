/*
 * Keeps a shared table of named timers and prints each one's call count with its average,
 * shortest, longest and total durations. Timers are created, found and removed by name through the
 * profiler, whose dictionary owns them, and each formats its own line when the table is displayed.
 */
#include "support/CCProfiler.h"

#include <cstdio>

#include "support/NSDictionary.h"
#include "support/SharedInstances.h"

namespace {
CCProfiler* g_sharedProfiler = nullptr;
}

bool CCProfilingTimer::initWithName(const std::string& name) {
    if (!NSObject::init()) return false;
    _name = name;
    reset();
    return true;
}

std::string CCProfilingTimer::description() const {
    char buf[256];
    // The total is kept in milliseconds and shown in seconds, so 1500 prints as 1.50s.
    std::snprintf(buf, sizeof buf, " ::\tavg: %fms,\tmin: %fms,\tmax: %fms,\ttotal: %.2fs,\tnr calls: %ld", _averageTime,
                  _minTime, _maxTime, _totalTime / 1000.0, static_cast<long>(_numberOfCalls));
    // Joined outside the fixed buffer, so a long name is not cut off.
    return _name + buf;
}

void CCProfilingTimer::reset() {
    _numberOfCalls = 0;
    _averageTime = 0;
    _totalTime = 0;
    _maxTime = 0;
    // Starts high so that a shorter sample can replace it; a timer just reset therefore prints a
    // minimum of 10000 ms.
    _minTime = 10000.0;
    gettimeofday(&_startTime, nullptr);
}

CCProfiler* CCProfiler::sharedProfiler() {
    if (!g_sharedProfiler) {
        auto* p = new CCProfiler();
        p->init();
        g_sharedProfiler = p;
        SharedInstances::registerReset("CCProfiler", 0, [] {
            if (g_sharedProfiler) g_sharedProfiler->release();
            // Cleared so that the next sharedProfiler() call builds a new profiler instead of
            // returning a released one.
            g_sharedProfiler = nullptr;
        });
    }
    return g_sharedProfiler;
}

bool CCProfiler::init() {
    if (!NSObject::init()) return false;
    // Owned outright rather than autoreleased, so a teardown frees the timers at once.
    _activeTimers = Ref<NSMutableDictionary>::adopt(new NSMutableDictionary());
    return _activeTimers->init();
}

CCProfilingTimer* CCProfiler::createAndAddTimerWithName(const std::string& name) {
    auto timer = Ref<CCProfilingTimer>::adopt(new CCProfilingTimer());
    timer->initWithName(name);
    _activeTimers->setObject(timer.get(), name);
    // The pointer is borrowed: the local reference ends here and the dictionary's keeps the timer
    // alive, so retain it to use it past releaseTimer.
    return timer.get();
}

void CCProfiler::releaseTimer(const std::string& name) { _activeTimers->removeObjectForKey(name); }

void CCProfiler::releaseAllTimers() { _activeTimers->removeAllObjects(); }

void CCProfiler::displayTimers() const {
    for (const auto& entry : *_activeTimers)
        if (auto* timer = dynamic_cast<CCProfilingTimer*>(entry.second.get())) std::puts(timer->description().c_str());
}

CCProfilingTimer* CCProfiler::timerWithName(const std::string& name) const {
    return dynamic_cast<CCProfilingTimer*>(_activeTimers->objectForKey(name));
}

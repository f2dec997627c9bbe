/*
 * Drives the shared profiler and its timers through their public calls and checks the text, counts
 * and reference counts that come back. Tests get the profiler from `sharedProfiler()`, create
 * timers by name and work with raw pointers that the registry owns, so a pointer is good only
 * until its name is replaced or released. The registry lives in a singleton that outlasts a test
 * body. Checks on its whole content therefore need it empty beforehand, and the table test empties
 * it before each case.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/CCProfiler.h"
#include "support/NSDictionary.h"
#include "support/SharedInstances.h"

namespace {
// Copies the keys in the dictionary's own iteration order without sorting. Callers compare the
// result with an ordered list, so a change in that order fails them even when the same timers are
// registered.
std::vector<std::string> activeNames() {
    std::vector<std::string> names;
    for (const auto& entry : *CCProfiler::sharedProfiler()->activeTimers()) names.push_back(entry.first);
    return names;
}
}  // namespace

TEST(CCProfilingTimer, FreshTimerDescribesItsStartValues) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"draw", "draw ::\tavg: 0.000000ms,\tmin: 10000.000000ms,\tmax: 0.000000ms,\ttotal: 0.00s,\tnr calls: 0"},
        {"", " ::\tavg: 0.000000ms,\tmin: 10000.000000ms,\tmax: 0.000000ms,\ttotal: 0.00s,\tnr calls: 0"},
        // The name is text, never a format.
        {"100% %s", "100% %s ::\tavg: 0.000000ms,\tmin: 10000.000000ms,\tmax: 0.000000ms,\ttotal: 0.00s,\tnr calls: 0"},
    };
    for (const Case& c : cases) {
        // The registry keeps the timer alive, so `t` needs no release. The three names differ, so
        // no pass replaces the timer of an earlier one.
        CCProfilingTimer* t = CCProfiler::sharedProfiler()->createAndAddTimerWithName(c.name);
        EXPECT_EQ(t->description(), c.expected);
        EXPECT_EQ(t->name(), c.name);
        EXPECT_EQ(t->numberOfCalls(), 0u);
        EXPECT_EQ(t->minTime(), 10000.0);
    }
}

TEST(CCProfilingTimer, ResetRestartsTheClock) {
    timeval before{};
    gettimeofday(&before, nullptr);
    CCProfilingTimer* t = CCProfiler::sharedProfiler()->createAndAddTimerWithName("physics");
    // Folds both fields into one number so that times compare across a second boundary: 2 s and 5
    // us give 2000005. The cast comes before the multiplication, which keeps the product out of a
    // narrower `time_t`.
    auto micros = [](const timeval& v) { return static_cast<long long>(v.tv_sec) * 1000000 + v.tv_usec; };
    EXPECT_GE(micros(t->startTime()), micros(before));
    // Taken as a copy because `reset()` sets a new start time. The check below allows equality,
    // since both readings may fall in the same microsecond.
    timeval started = t->startTime();
    t->reset();
    EXPECT_GE(micros(t->startTime()), micros(started));
    EXPECT_EQ(t->name(), "physics");
    EXPECT_EQ(t->averageTime(), 0.0);
    EXPECT_EQ(t->maxTime(), 0.0);
    EXPECT_EQ(t->totalTime(), 0.0);
}

TEST(CCProfiler, IsSharedAndStartsEmpty) {
    CCProfiler* p = CCProfiler::sharedProfiler();
    EXPECT_EQ(p, CCProfiler::sharedProfiler());
    // Holds only if no timer from another test is still registered when this one starts.
    EXPECT_EQ(p->activeTimers()->count(), 0u);
}

TEST(CCProfiler, RegistryEditsByName) {
    struct Step {
        enum Kind { Create, Release, ReleaseAll } kind;
        const char* name;
    };
    struct Case {
        const char* title;
        std::vector<Step> steps;
        std::vector<std::string> names;
    };
    // Each case lists its steps and the names left afterwards. In "same name replaces", a, b, a
    // must give two entries rather than three, with "a" still in front of "b".
    const Case cases[] = {
        {"create two", {{Step::Create, "a"}, {Step::Create, "b"}}, {"a", "b"}},
        {"same name replaces", {{Step::Create, "a"}, {Step::Create, "b"}, {Step::Create, "a"}}, {"a", "b"}},
        {"release one", {{Step::Create, "a"}, {Step::Create, "b"}, {Step::Release, "a"}}, {"b"}},
        {"release absent", {{Step::Create, "a"}, {Step::Release, "zzz"}}, {"a"}},
        {"release all", {{Step::Create, "a"}, {Step::Create, "b"}, {Step::ReleaseAll, ""}}, {}},
        {"release then create", {{Step::Create, "a"}, {Step::Release, "a"}, {Step::Create, "a"}}, {"a"}},
    };
    for (const Case& c : cases) {
        CCProfiler* p = CCProfiler::sharedProfiler();
        // The cases share one profiler, so without this the names left by one case would show up
        // in the next.
        p->releaseAllTimers();
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Create: p->createAndAddTimerWithName(s.name); break;
                case Step::Release: p->releaseTimer(s.name); break;
                case Step::ReleaseAll: p->releaseAllTimers(); break;
            }
        }
        EXPECT_EQ(activeNames(), c.names) << c.title;
    }
}

TEST(CCProfiler, SecondTimerOfANameReplacesAndFreesTheFirst) {
    CCProfiler* p = CCProfiler::sharedProfiler();
    CCProfilingTimer* first = p->createAndAddTimerWithName("frame");
    EXPECT_EQ(first->retainCount(), 1u);  // the registry is its only owner
    // Raises the count from 1 to 2, so the replacement below brings it back to 1 instead of
    // destroying the timer. Without it, the later `first->retainCount()` would read freed memory,
    // and the second timer could even be given the same address.
    Ref<CCProfilingTimer> keep(first);
    CCProfilingTimer* second = p->createAndAddTimerWithName("frame");
    EXPECT_NE(first, second);
    EXPECT_EQ(p->timerWithName("frame"), second);
    EXPECT_EQ(first->retainCount(), 1u);  // released by the registry, kept alive only by `keep`
    p->releaseTimer("frame");
    EXPECT_EQ(p->timerWithName("frame"), nullptr);
}

TEST(CCProfiler, DisplayTimersPrintsOneLinePerTimer) {
    CCProfiler* p = CCProfiler::sharedProfiler();
    CCProfilingTimer* a = p->createAndAddTimerWithName("a");
    CCProfilingTimer* b = p->createAndAddTimerWithName("b");
    // Capture starts once both timers exist, so the compared text covers just the
    // `displayTimers()` call. The exact match also needs "a" and "b" to be the only timers
    // registered.
    testing::internal::CaptureStdout();
    p->displayTimers();
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, a->description() + "\n" + b->description() + "\n");
}

TEST(CCProfiler, ResetOfSharedInstancesGivesAFreshProfiler) {
    CCProfiler::sharedProfiler()->createAndAddTimerWithName("leftover");
    // Counted after the timer is created, so that the timer is part of the total. The expected
    // drop of 3 holds only with one timer registered and no other shared instance alive.
    const long before = NSObject::liveObjectCount();
    SharedInstances::resetAll();
    EXPECT_EQ(NSObject::liveObjectCount(), before - 3);  // the profiler, its dictionary and its timer
    // This call builds a new profiler, so it has to come after the object count is compared.
    EXPECT_EQ(CCProfiler::sharedProfiler()->activeTimers()->count(), 0u);
}

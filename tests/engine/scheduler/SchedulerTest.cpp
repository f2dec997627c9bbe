/*
 * Drives a CCScheduler by hand, one frame per update call, and checks which update and timer
 * callbacks run, in what order and with what elapsed time. Probe targets append each call to a
 * shared log and then run an optional hook, through which a test changes the scheduler in the
 * middle of a pass. Within a frame the updates come before the timers, and a timer's first step
 * only starts it, so many tests spend one frame on starting and clear the log before the part they
 * check. Retain counts and the count of live objects show when registrations have let go of their
 * targets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/CCScheduler.h"

namespace {
struct Event {
    std::string what;
    float dt;
};

// A target that records its update and timer calls into a shared log and can run hooks from them.
class Probe : public NSObject {
public:
    Probe(std::string name, std::vector<Event>* log) : _name(std::move(name)), _log(log) {}
    void update(float dt) override {
        // Logged before the hook runs, so a call whose hook unschedules or releases its target
        // still appears in the log.
        _log->push_back({_name + ".update", dt});
        if (onUpdate) onUpdate(dt);
    }
    void tick(float dt) {
        _log->push_back({_name + ".tick", dt});
        if (onTick) onTick(dt);
    }
    void tock(float dt) {
        _log->push_back({_name + ".tock", dt});
        if (onTock) onTock(dt);
    }
    void tack(float dt) { _log->push_back({_name + ".tack", dt}); }

    std::function<void(float)> onUpdate, onTick, onTock;

private:
    std::string _name;
    // Borrowed: the log has to outlive the probe's last call.
    std::vector<Event>* _log;
};

const SEL_SCHEDULE kTick = schedule_selector(Probe::tick);
const SEL_SCHEDULE kTock = schedule_selector(Probe::tock);
const SEL_SCHEDULE kTack = schedule_selector(Probe::tack);

class SchedulerTest : public ::testing::Test {
protected:
    // The Ref takes over the count the new object starts with, so a retainCount() of 1 in these
    // tests means that the scheduler holds nothing.
    Ref<Probe> probe(const std::string& name) { return Ref<Probe>::adopt(new Probe(name, &log)); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Event& e : log) out.push_back(e.what);
        return out;
    }
    // Declared before the scheduler and therefore destroyed after it, since the probes registered
    // there keep a plain pointer to this log.
    std::vector<Event> log;
    Ref<CCScheduler> s = Ref<CCScheduler>::adopt(new CCScheduler());
};
}  // namespace

// ---- per-frame updates ---------------------------------------------------------------------------

TEST_F(SchedulerTest, UpdatesRunByPriorityWithTheSystemTargetFirstAndTiesInRegistrationOrder) {
    struct Reg {
        const char* name;
        int priority;
    };
    // Registered out of order on purpose. The expected order is ascending priority from INT_MIN to
    // INT_MAX, and equal priorities such as m1 and m1b keep the order in which they were
    // registered.
    const Reg regs[] = {{"p1a", 1}, {"z0a", 0}, {"m1", -1}, {"sys", INT_MIN}, {"z0b", 0},
                        {"p5", 5},  {"m5", -5}, {"p1b", 1}, {"max", INT_MAX}, {"m1b", -1}};
    std::vector<Ref<Probe>> keep;
    for (const Reg& r : regs) {
        keep.push_back(probe(r.name));
        s->scheduleUpdateForTarget(keep.back(), r.priority, false);
    }
    s->update(0.25f);
    EXPECT_EQ(names(), (std::vector<std::string>{"sys.update", "m5.update", "m1.update", "m1b.update", "z0a.update",
                                                 "z0b.update", "p1a.update", "p1b.update", "p5.update",
                                                 "max.update"}));
    for (const Event& e : log) EXPECT_FLOAT_EQ(e.dt, 0.25f);
}

TEST_F(SchedulerTest, ReRegisteringAnUpdateKeepsItsPriorityAndPausedFlag) {
    auto zero = probe("zero"), five = probe("five");
    s->scheduleUpdateForTarget(five, 5, true);
    s->scheduleUpdateForTarget(zero, 0, false);
    s->scheduleUpdateForTarget(five, -5, false);  // ignored: priority and paused stay
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"zero.update"}));
    log.clear();
    s->resumeTarget(five);
    s->update(0.1f);
    // With the −5 of the second registration five would run before zero. It runs after it, so the
    // priority is still 5, and the first frame showed that the paused flag had stayed too.
    EXPECT_EQ(names(), (std::vector<std::string>{"zero.update", "five.update"}));
}

TEST_F(SchedulerTest, RegistrationsRetainTheirTargetsUntilRemoved) {
    auto t = probe("t");
    EXPECT_EQ(t->retainCount(), 1u);
    s->scheduleUpdateForTarget(t, 0, false);
    s->scheduleSelector(kTick, t, 1.f, false);
    EXPECT_EQ(t->retainCount(), 3u);  // one per registration kind
    s->unscheduleUpdateForTarget(t);
    EXPECT_EQ(t->retainCount(), 2u);
    s->unscheduleSelector(kTick, t);
    EXPECT_EQ(t->retainCount(), 1u);
    EXPECT_EQ(s->timerCountForTarget(t), 0u);
}

TEST_F(SchedulerTest, UnschedulingTheNextUpdateTargetDuringThePassSkipsItThisFrame) {
    auto a = probe("a"), b = probe("b"), c = probe("c");
    s->scheduleUpdateForTarget(a, 0, false);
    s->scheduleUpdateForTarget(b, 0, false);
    s->scheduleUpdateForTarget(c, 0, false);
    // b is the direct successor of a when it is removed. The pass must step over it and still
    // reach c.
    a->onUpdate = [&](float) { s->unscheduleUpdateForTarget(b); };
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.update", "c.update"}));
    EXPECT_FALSE(s->hasUpdateForTarget(b));  // purged at the end of the pass
    EXPECT_EQ(b->retainCount(), 1u);
}

TEST_F(SchedulerTest, UnscheduleAndRescheduleInOnePassOnlyClearsTheMark) {
    auto a = probe("a"), b = probe("b");
    s->scheduleUpdateForTarget(a, 0, false);
    s->scheduleUpdateForTarget(b, 0, false);
    a->onUpdate = [&](float) {
        s->unscheduleUpdateForTarget(b);
        s->scheduleUpdateForTarget(b, 7, false);  // clears the mark; stays at 0 and runs this frame
    };
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.update", "b.update"}));
    EXPECT_TRUE(s->hasUpdateForTarget(b));
}

TEST_F(SchedulerTest, UnschedulingItselfDuringItsUpdateEndsAfterThePass) {
    auto a = probe("a");
    s->scheduleUpdateForTarget(a, 0, false);
    a->onUpdate = [&](float) { s->unscheduleUpdateForTarget(a); };
    s->update(0.1f);
    // A second frame is needed: the first has already called a when the hook runs, so only here
    // can the removal show.
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.update"}));
    EXPECT_EQ(a->retainCount(), 1u);
}

TEST_F(SchedulerTest, TargetsScheduledDuringThePassRunOnlyWhenTheyLieAfterTheTakenSuccessor) {
    auto a = probe("a"), b = probe("b"), later = probe("later"), right = probe("right"), before = probe("before");
    s->scheduleUpdateForTarget(a, 0, false);
    s->scheduleUpdateForTarget(b, 0, false);
    a->onUpdate = [&](float) {
        s->scheduleUpdateForTarget(later, 3, false);    // positive list, not walked yet: runs now
        s->scheduleUpdateForTarget(before, -3, false);  // negative list, already walked: next frame
    };
    // The successor of b is taken before b is called. As b is the last of its list at that moment,
    // the pass finds no next entry and right has to wait, although it now stands directly behind
    // b.
    b->onUpdate = [&](float) {
        s->scheduleUpdateForTarget(right, 0, false);  // appended right after b, the last: next frame
    };
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.update", "b.update", "later.update"}));
    log.clear();
    // The hooks have done their work; the second frame shows the settled order, with the negative
    // priority first, then the three zeros in order of registration, then the positive one.
    a->onUpdate = nullptr;
    b->onUpdate = nullptr;
    s->update(0.1f);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"before.update", "a.update", "b.update", "right.update", "later.update"}));
}

// ---- timers --------------------------------------------------------------------------------------

TEST_F(SchedulerTest, TimerFiringFollowsIntervalRepeatAndDelay) {
    struct Case {
        const char* name;
        float interval;
        // Counts the firings after the first one, so 2 gives three firings and 0 gives one.
        unsigned repeat;
        float delay;
        float dt;
        int steps;
        std::vector<int> fireSteps;   // 1-based frame numbers
        std::vector<float> fireArgs;  // the elapsed time passed to the callback
        bool removedAtEnd;
    };
    const unsigned F = ccTimerRepeatForever;
    // For interval 1.0 at 0.4-s frames, frame 1 starts the timer and frames 2 to 4 bring it to
    // 1.2, which fires and resets it to 0, so the next firing is frame 7. A delay differs: with
    // delay 0.5, frame 3 fires at 0.8 and keeps 0.8 − 0.5 = 0.3, so frame 5 reaches 0.3 + 0.4 +
    // 0.4 = 1.1 and fires. After that it resets to 0 and frame 8 fires at 1.2.
    const Case cases[] = {
        {"interval 0: the first frame only starts it", 0.f, F, 0.f, 0.1f, 4, {2, 3, 4}, {0.1f, 0.1f, 0.1f}, false},
        {"interval 1.0 at 0.4-s frames", 1.f, F, 0.f, 0.4f, 7, {4, 7}, {1.2f, 1.2f}, false},
        {"repeat 2 fires three times", 0.5f, 2, 0.f, 0.5f, 8, {2, 3, 4}, {0.5f, 0.5f, 0.5f}, true},
        {"repeat 2 with a delay: the delay firing plus two", 0.5f, 2, 1.f, 0.5f, 9, {3, 4, 5}, {1.f, 0.5f, 0.5f},
         true},
        {"once after a delay (repeat 0)", 0.f, 0, 0.5f, 0.2f, 8, {4}, {0.6f}, true},
        {"forever with a delay keeps the surplus after the delay", 1.f, F, 0.5f, 0.4f, 8, {3, 5, 8},
         {0.8f, 1.1f, 1.2f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto t = probe("t");
        s->scheduleSelector(kTick, t, c.interval, c.repeat, c.delay, false);
        std::vector<int> steps;
        for (int i = 1; i <= c.steps; ++i) {
            std::size_t before = log.size();
            s->update(c.dt);
            // A frame is listed once however often the timer fires in it. The comparison of the
            // log size with fireArgs below would reveal a second firing in the same frame.
            if (log.size() > before) steps.push_back(i);
        }
        EXPECT_EQ(steps, c.fireSteps);
        ASSERT_EQ(log.size(), c.fireArgs.size());
        for (std::size_t i = 0; i < log.size(); ++i) EXPECT_NEAR(log[i].dt, c.fireArgs[i], 1e-5f) << "firing " << i;
        EXPECT_EQ(s->timerCountForTarget(t) == 0, c.removedAtEnd);
        EXPECT_EQ(t->retainCount() == 1, c.removedAtEnd);  // a finished timer lets its target go
        // The scheduler is shared by all cases. A timer that repeats forever would otherwise go on
        // writing into the log of the next case.
        s->unscheduleAllForTarget(t);
    }
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorTwiceKeepsOneTimerWithTheNewInterval) {
    auto t = probe("t");
    s->scheduleSelector(kTick, t, 1.0f, false);
    s->scheduleSelector(kTick, t, 0.5f, false);
    EXPECT_EQ(s->timerCountForTarget(t), 1u);
    for (int i = 0; i < 5; ++i) s->update(0.25f);  // start, .25, .5 fire, .25, .5 fire
    // With the interval still at 1.0 the five frames would give a single firing, at elapsed 1.0.
    // Two firings show that 0.5 has replaced it.
    EXPECT_EQ(log.size(), 2u);
    s->scheduleSelector(kTock, t, 0.5f, false);
    EXPECT_EQ(s->timerCountForTarget(t), 2u);
}

TEST_F(SchedulerTest, ReschedulingOnlyChangesTheIntervalNotRepeatOrElapsed) {
    auto t = probe("t");
    s->scheduleSelector(kTick, t, 1.0f, 0, 0.f, false);  // fires once
    s->update(0.1f);                                     // start
    s->update(0.6f);                                     // elapsed 0.6
    s->scheduleSelector(kTick, t, 0.5f, ccTimerRepeatForever, 0.f, false);
    s->update(0.f);  // 0.6 >= 0.5: fires; repeat 0 still holds, so it is removed
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(s->timerCountForTarget(t), 0u);
}

TEST_F(SchedulerTest, AnExistingTimerEntryKeepsItsPausedFlag) {
    auto t = probe("t");
    s->scheduleSelector(kTick, t, 0.f, true);
    s->scheduleSelector(kTock, t, 0.f, false);  // the entry stays paused
    EXPECT_TRUE(s->isTargetPaused(t));
    // More than one frame is needed, because even an unpaused timer only starts in the first and
    // would fire from the second on.
    for (int i = 0; i < 3; ++i) s->update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, APausedTargetKeepsItsElapsedTimeAndResumesFromIt) {
    auto t = probe("t");
    s->scheduleSelector(kTick, t, 1.0f, false);
    s->update(0.1f);  // start
    s->update(0.6f);
    s->pauseTarget(t);
    for (int i = 0; i < 10; ++i) s->update(1.f);
    EXPECT_TRUE(log.empty());
    s->resumeTarget(t);
    s->update(0.4f);
    ASSERT_EQ(log.size(), 1u);
    // 0.6 from before the pause plus 0.4 after it. The ten seconds that passed while paused do not
    // count.
    EXPECT_NEAR(log[0].dt, 1.0f, 1e-6f);
}

TEST_F(SchedulerTest, IsTargetPausedPrefersTheTimerEntry) {
    auto t = probe("t"), u = probe("u");
    EXPECT_FALSE(s->isTargetPaused(t));
    s->scheduleUpdateForTarget(t, 0, true);
    EXPECT_TRUE(s->isTargetPaused(t));
    s->scheduleSelector(kTick, t, 0.f, false);  // new timer entry, not paused
    // The update was registered as paused, yet the answer is now false: once a timer entry exists,
    // its flag decides.
    EXPECT_FALSE(s->isTargetPaused(t));
    s->pauseTarget(u);  // creates nothing
    // Pausing u while it had no registration left nothing behind, so this one starts with its own
    // flag, not paused.
    s->scheduleUpdateForTarget(u, 0, false);
    EXPECT_FALSE(s->isTargetPaused(u));
}

TEST_F(SchedulerTest, BlockTimersAreFoundByKey) {
    auto t = probe("t");
    std::vector<float> fired;
    s->scheduleBlockForKey("k", t, 0.f, ccTimerRepeatForever, 0.f, false, [&](float dt) { fired.push_back(dt); });
    // The key matches by its text, here given as a std::string instead of a literal. Only the
    // interval is taken over: the block stays the first one, and this one would fail the test if
    // it were called.
    s->scheduleBlockForKey(std::string("k"), t, 1.f, ccTimerRepeatForever, 0.f, false, [&](float) { FAIL(); });
    s->scheduleBlockForKey("other", t, 0.f, 1, 0.f, false, [&](float) {});
    EXPECT_EQ(s->timerCountForTarget(t), 2u);
    s->update(0.5f);
    s->update(0.5f);
    s->update(0.5f);  // the first block now has interval 1: fires once at 1.0
    // The three frames are start, 0.5 and 1.0, so there is one firing. With the original interval
    // of 0 the block would have fired in the second and the third frame.
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_FLOAT_EQ(fired[0], 1.0f);
    s->unscheduleBlockForKey("missing", t);
    EXPECT_EQ(s->timerCountForTarget(t), 1u);  // "other" (repeat 1) fired twice and went
    s->unscheduleBlockForKey("k", t);
    EXPECT_EQ(s->timerCountForTarget(t), 0u);
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(SchedulerTest, UnknownTargetsSelectorsAndNilAreIgnored) {
    auto t = probe("t");
    s->unscheduleSelector(kTick, t);
    s->unscheduleSelector(nullptr, nullptr);
    s->unscheduleUpdateForTarget(nullptr);
    s->unscheduleAllForTarget(nullptr);
    s->scheduleSelector(kTick, t, 0.f, false);
    s->unscheduleSelector(kTock, t);
    // The key resembles the method's name, but a selector timer is not found through a block key,
    // so the kTick timer stays.
    s->unscheduleBlockForKey("tick", t);
    EXPECT_EQ(s->timerCountForTarget(t), 1u);
}

TEST_F(SchedulerTest, TimersOfATargetRunInInsertionOrderAndTargetsInOrderOfRegistration) {
    auto a = probe("a"), b = probe("b");
    s->scheduleSelector(kTock, b, 0.f, false);
    s->scheduleSelector(kTock, a, 0.f, false);
    s->scheduleSelector(kTick, b, 0.f, false);
    s->scheduleUpdateForTarget(a, 10, false);
    s->update(0.1f);
    s->update(0.1f);
    // The first a.update comes from the frame that only starts the timers. In the second frame b's
    // timers run together and before a's, because b got its first timer earlier, even though
    // a.tock was scheduled before b.tick.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.update", "a.update", "b.tock", "b.tick", "a.tock"}));
}

// ---- changes during the timer pass ---------------------------------------------------------------

TEST_F(SchedulerTest, ATimerThatUnschedulesItselfStaysAliveUntilItReturns) {
    auto t = probe("t");
    // Taken after the probe exists, so a difference from here on comes from what the scheduler
    // creates. The timer is the one object more that the hook sees.
    long baseline = NSObject::liveObjectCount();
    s->scheduleSelector(kTick, t, 0.f, false);
    t->onTick = [&](float) {
        s->unscheduleSelector(kTick, t);
        s->unscheduleSelector(kTick, t);  // a second removal finds nothing
        EXPECT_EQ(NSObject::liveObjectCount(), baseline + 1);  // the timer is still there
    };
    s->update(0.1f);
    s->update(0.1f);
    s->update(0.1f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(SchedulerTest, UnscheduleAllForTheRunningTargetStopsItsOtherTimersThisFrame) {
    auto t = probe("t");
    long baseline = NSObject::liveObjectCount();
    s->scheduleSelector(kTick, t, 0.f, false);
    s->scheduleSelector(kTock, t, 0.f, false);
    s->scheduleUpdateForTarget(t, 0, false);
    s->update(0.1f);  // starts the timers
    log.clear();
    // The hook runs in the timer pass, when this frame's update of t has already been called; that
    // is why t.update is still expected. The timer tock comes after tick in the same entry and
    // must not run any more.
    t->onTick = [&](float) { s->unscheduleAllForTarget(t); };
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"t.update", "t.tick"}));
    EXPECT_EQ(s->timerCountForTarget(t), 0u);
    EXPECT_FALSE(s->hasUpdateForTarget(t));
    EXPECT_EQ(t->retainCount(), 1u);
    // Back at the baseline: the timers are freed by the end of the frame, including the one that
    // was running when everything was unscheduled.
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

TEST_F(SchedulerTest, RemovingAnEarlierTimerKeepsThePassOnTheFollowingOne) {
    auto t = probe("t");
    s->scheduleSelector(kTick, t, 0.f, false);
    s->scheduleSelector(kTock, t, 0.f, false);
    s->scheduleSelector(kTack, t, 0.f, false);
    s->update(0.1f);
    // Removing tick at index 0 while tock runs at index 1 moves tack from index 2 to 1. If the
    // pass simply went on to index 2, it would miss tack.
    t->onTock = [&](float) { s->unscheduleSelector(kTick, t); };
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"t.tick", "t.tock", "t.tack"}));
    EXPECT_EQ(s->timerCountForTarget(t), 2u);
}

// The running timer removing itself (the removed index is the pass's own): the timer after it, which takes
// its place in the list, still runs in this pass, and only once.
TEST_F(SchedulerTest, ATimerRemovingItselfKeepsThePassOnTheFollowingOne) {
    auto t = probe("t");
    s->scheduleSelector(kTick, t, 0.f, false);
    s->scheduleSelector(kTock, t, 0.f, false);
    s->scheduleSelector(kTack, t, 0.f, false);
    s->update(0.1f);
    t->onTick = [&](float) { s->unscheduleSelector(kTick, t); };
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"t.tick", "t.tock", "t.tack"}));
    log.clear();
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"t.tock", "t.tack"}));
    EXPECT_EQ(s->timerCountForTarget(t), 2u);
}

TEST_F(SchedulerTest, TimersAddedDuringThePassAreStartedInThatPass) {
    auto a = probe("a"), b = probe("b");
    s->scheduleSelector(kTick, a, 0.f, false);
    s->update(0.1f);
    bool added = false;
    a->onTick = [&](float) {
        // tick fires again in the next frame; the flag limits the additions to its first call.
        if (added) return;
        added = true;
        s->scheduleSelector(kTock, a, 0.f, false);  // current target
        s->scheduleSelector(kTick, b, 0.f, false);  // new target, at the end of the order
    };
    s->update(0.1f);  // both new timers only start
    EXPECT_EQ(names(), (std::vector<std::string>{"a.tick"}));
    log.clear();
    s->update(0.1f);
    // Both new timers fire here because the pass that added them also started them. Had that pass
    // missed them, this frame would only start them and the log would hold a.tick alone.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.tick", "a.tock", "b.tick"}));
}

TEST_F(SchedulerTest, UnschedulingALaterTargetsTimersDuringThePassSkipsThem) {
    auto a = probe("a"), b = probe("b");
    s->scheduleSelector(kTick, a, 0.f, false);
    s->scheduleSelector(kTick, b, 0.f, false);
    s->update(0.1f);
    // b's entry comes after a's in the order and has not been reached yet, so its timer must stay
    // silent in this same frame, and b's reference must be given back.
    a->onTick = [&](float) { s->unscheduleAllForTarget(b); };
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.tick"}));
    EXPECT_EQ(b->retainCount(), 1u);
}

TEST_F(SchedulerTest, UnscheduleAllFromATimerEmptiesEverythingSafely) {
    auto a = probe("a"), b = probe("b"), c = probe("c");
    s->scheduleSelector(kTick, a, 0.f, false);
    s->scheduleSelector(kTick, b, 0.f, false);
    s->scheduleUpdateForTarget(c, INT_MIN, false);
    s->update(0.1f);
    log.clear();
    a->onTick = [&](float) { s->unscheduleAll(); };
    s->update(0.1f);
    s->update(0.1f);
    // c.update had already run when the hook of a emptied the scheduler, and b.tick had not been
    // reached. The last frame adds nothing, so the INT_MIN update went as well.
    EXPECT_EQ(names(), (std::vector<std::string>{"c.update", "a.tick"}));
    for (auto* p : {a.get(), b.get(), c.get()}) EXPECT_EQ(p->retainCount(), 1u);
}

// ---- removal and pausing by priority -------------------------------------------------------------

namespace {
struct Population {
    Ref<Probe> sys, neg, zero, pos, timerOnly;
};
// Registers one update in each priority range, and timers for sys and timerOnly. That makes sys
// the target with both kinds and timerOnly the one without a priority. The returned Refs hold one
// count on each target, so a count of 1 later means the scheduler has let go.
Population populate(CCScheduler* s, std::vector<Event>* log) {
    Population p{Ref<Probe>::adopt(new Probe("sys", log)), Ref<Probe>::adopt(new Probe("neg", log)),
                 Ref<Probe>::adopt(new Probe("zero", log)), Ref<Probe>::adopt(new Probe("pos", log)),
                 Ref<Probe>::adopt(new Probe("timerOnly", log))};
    s->scheduleUpdateForTarget(p.sys, INT_MIN, false);
    s->scheduleUpdateForTarget(p.neg, -5, false);
    s->scheduleUpdateForTarget(p.zero, 0, false);
    s->scheduleUpdateForTarget(p.pos, 3, false);
    s->scheduleSelector(kTick, p.sys, 0.f, false);
    s->scheduleSelector(kTick, p.timerOnly, 0.f, false);
    return p;
}
}  // namespace

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityRemovesEveryTimerAndTheChosenUpdates) {
    struct Case {
        int minPriority;
        std::vector<std::string> updatesLeft;
    };
    // The bound is inclusive: −5 removes neg, whose priority is −5, and −4 leaves it. Timers have
    // no priority and go with any bound, even with 4, which spares all the updates.
    const Case cases[] = {
        {INT_MIN, {}},
        {-5, {"sys.update"}},
        {-4, {"sys.update", "neg.update"}},
        {0, {"sys.update", "neg.update"}},
        {1, {"sys.update", "neg.update", "zero.update"}},
        {4, {"sys.update", "neg.update", "zero.update", "pos.update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minPriority);
        Ref<CCScheduler> sched = Ref<CCScheduler>::adopt(new CCScheduler());
        Population p = populate(sched, &log);
        sched->unscheduleAllWithMinPriority(c.minPriority);
        // All cases write into the same log, so this drops the events of the case before.
        log.clear();
        sched->update(0.1f);
        // A timer that had survived would only start in the first frame and show itself in this
        // one.
        sched->update(0.1f);
        std::vector<std::string> expected;
        // Each remaining update is called once per frame, so its name is expected twice.
        for (const auto& n : c.updatesLeft) expected.push_back(n), expected.push_back(n);
        // Two frames of the remaining updates, no timers at all.
        std::vector<std::string> got = names();
        // The log runs frame by frame while the expected names stand in pairs; sorting both
        // compares how often each was called and leaves the order aside.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(sched->timerCountForTarget(p.sys), 0u);
        EXPECT_EQ(p.timerOnly->retainCount(), 1u);
    }
}

TEST_F(SchedulerTest, UnscheduleAllAlsoRemovesTheSystemUpdate) {
    Population p = populate(s, &log);
    s->unscheduleAll();
    s->update(0.1f);
    EXPECT_TRUE(log.empty());
    for (auto* t : {p.sys.get(), p.neg.get(), p.zero.get(), p.pos.get(), p.timerOnly.get()})
        EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(SchedulerTest, PauseAllTargetsWithMinPriorityAnswersWhatItPaused) {
    struct Case {
        int minPriority;
        std::vector<std::string> paused;  // of sys, neg, zero, pos, timerOnly
    };
    // Updates are chosen by the inclusive bound, but targets with timers are paused with any
    // bound. That is why sys and timerOnly appear in every row, while pos is missing at 4.
    const Case cases[] = {
        {INT_MIN, {"sys", "neg", "zero", "pos", "timerOnly"}},
        {-5, {"sys", "neg", "zero", "pos", "timerOnly"}},  // sys is paused through its timer entry
        {1, {"sys", "pos", "timerOnly"}},
        {4, {"sys", "timerOnly"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minPriority);
        Ref<CCScheduler> sched = Ref<CCScheduler>::adopt(new CCScheduler());
        Population p = populate(sched, &log);
        CCTargetSet set = sched->pauseAllTargetsWithMinPriority(c.minPriority);
        std::vector<std::string> got;
        const std::pair<const char*, Probe*> all[] = {{"sys", p.sys},   {"neg", p.neg},         {"zero", p.zero},
                                                      {"pos", p.pos},   {"timerOnly", p.timerOnly}};
        for (auto& [name, probe] : all)
            if (set.containsObject(probe)) got.push_back(name);
        EXPECT_EQ(got, c.paused);
        // For INT_MIN sys is paused through its update and through its timer, yet it counts once:
        // five targets in all.
        EXPECT_EQ(set.count(), c.paused.size());
        // The returned set has to be enough to undo the pause, whichever way each target was
        // paused.
        sched->resumeTargets(set);
        for (auto& [name, probe] : all) EXPECT_FALSE(sched->isTargetPaused(probe)) << name;
    }
}

TEST_F(SchedulerTest, PauseAllTargetsStopsUpdatesAndTimersUntilResumed) {
    Population p = populate(s, &log);
    // Starts the two timers, so that a single frame after the resume is enough to make them fire.
    s->update(0.1f);
    log.clear();
    CCTargetSet set = s->pauseAllTargets();
    s->update(0.1f);
    EXPECT_TRUE(log.empty());
    s->resumeTargets(set);
    s->update(0.1f);
    EXPECT_EQ(log.size(), 6u);  // four updates and two timers
}

// ---- time scale and text -------------------------------------------------------------------------

TEST_F(SchedulerTest, TimeScaleScalesWhatUpdatesAndTimersSee) {
    auto t = probe("t");
    s->setTimeScale(0.5f);
    EXPECT_FLOAT_EQ(s->timeScale(), 0.5f);
    s->scheduleUpdateForTarget(t, 0, false);
    s->scheduleSelector(kTick, t, 0.5f, false);
    // Each frame of 0.5 counts as 0.25. Unscaled, the timer would fire in the second and the third
    // frame; scaled, it reaches 0.5 only in the third.
    for (int i = 0; i < 3; ++i) s->update(0.5f);  // timer: start, .25, .5 fire
    EXPECT_EQ(names(), (std::vector<std::string>{"t.update", "t.update", "t.update", "t.tick"}));
    // The update receives the scaled step, 0.5 × 0.5 = 0.25, and the timer the scaled time it has
    // gathered, 0.25 + 0.25 = 0.5.
    for (const Event& e : log) EXPECT_FLOAT_EQ(e.dt, e.what == "t.tick" ? 0.5f : 0.25f);
}

TEST_F(SchedulerTest, DescriptionsFollowTheUsualFormat) {
    s->setTimeScale(0.5f);
    const std::string d = s->description();
    // rfind with position 0 can match only at the very start, so this tests the prefix. The
    // address after it changes from run to run and is left out.
    EXPECT_EQ(d.rfind("<CCScheduler = 0x", 0), 0u) << d;
    EXPECT_NE(d.find(" | timeScale = 0.50 >"), std::string::npos) << d;
    auto t = probe("t");
    CCTimerBlock* b = CCTimerBlock::timerWithTarget(t, 1.f, "k", [](float) {});
    EXPECT_NE(b->description().find(" | block>"), std::string::npos);
    CCTimerTargetSelector* ts = CCTimerTargetSelector::timerWithTarget(t, kTick, 2.f);
    EXPECT_NE(ts->description().find(" | target:Probe selector:("), std::string::npos) << ts->description();
    EXPECT_FLOAT_EQ(ts->interval(), 2.f);
    EXPECT_EQ(ts->repeat(), ccTimerRepeatForever);
}

TEST_F(SchedulerTest, AStandaloneTimerCancelsThroughTheSharedScheduler) {
    // Static, so that the lambda below can use it without a capture.
    static CCScheduler* shared = nullptr;
    shared = s;
    CCScheduler::setSharedSchedulerSource([] { return shared; });
    auto t = probe("t");
    s->scheduleSelector(kTick, t, 0.f, false);
    Ref<CCTimerTargetSelector> timer = Ref<CCTimerTargetSelector>::adopt(new CCTimerTargetSelector());
    timer->initWithTarget(t, kTick, 0.f, 0, 0.f);  // fires once, then cancels
    timer->update(0.1f);
    // The first call starts the timer and the second fires it. With repeat 0 it is then finished
    // and cancels itself.
    timer->update(0.1f);
    // The scheduler's own kTick timer has not been stepped, so this one event comes from the
    // standalone timer.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(s->timerCountForTarget(t), 0u);  // it asked the shared scheduler to remove kTick
    // The source answers with a pointer to this test's scheduler, which is destroyed with the
    // fixture, so it must not stay installed.
    CCScheduler::setSharedSchedulerSource(nullptr);
    EXPECT_EQ(CCScheduler::sharedScheduler(), nullptr);
}

// ---- targets owned by their tree (nodes) ------------------------------------------------------------

namespace {
// A target owned through a tree, as a node is: the scheduler does not retain it, and it gives its
// registrations up when it is freed. It notes its own destruction.
class TreeProbe : public Probe {
public:
    TreeProbe(std::string name, std::vector<Event>* log, CCScheduler* s, bool* freed)
        : Probe(std::move(name), log), _s(s), _freed(freed) {}
    ~TreeProbe() override {
        // Reached through a plain pointer, so the scheduler must still exist when the probe is
        // freed.
        _s->forgetTarget(this);
        if (_freed) *_freed = true;
    }
    bool isOwnedByItsTree() const override { return true; }
    // Counts uses after the release in the self-release test, where it also keeps the hook from
    // releasing twice.
    int touched = 0;

private:
    CCScheduler* _s;
    bool* _freed;
};
}  // namespace

TEST_F(SchedulerTest, TreeOwnedTargetsAreNotRetainedAndTheirRegistrationsGoWithThem) {
    bool freed = false;
    // Held by a raw pointer, as the test plays the owner and gives up the only count itself with
    // release().
    auto* t = new TreeProbe("t", &log, s, &freed);
    s->scheduleUpdateForTarget(t, 0, false);
    s->scheduleSelector(kTick, t, 0.f, false);
    s->scheduleBlockForKey("k", t, 0.f, ccTimerRepeatForever, 0.f, false, [](float) {});
    EXPECT_EQ(t->retainCount(), 1u);  // nothing but its owner
    s->update(0.1f);
    ASSERT_EQ(names(), (std::vector<std::string>{"t.update"}));  // timers start on their first step

    // Used after the object is freed, and then only as a key to look up; the object behind it can
    // no longer be read.
    NSObject* key = t;
    t->release();
    EXPECT_TRUE(freed);
    EXPECT_FALSE(s->hasUpdateForTarget(key));
    EXPECT_EQ(s->timerCountForTarget(key), 0u);
    log.clear();
    s->update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, ATreeOwnedTargetFreedDuringThePassIsNotCalledAndItsSlotIsFreeAtOnce) {
    bool freed = false;
    auto a = probe("a");
    auto* victim = new TreeProbe("victim", &log, s, &freed);
    s->scheduleUpdateForTarget(a, 0, false);
    s->scheduleUpdateForTarget(victim, 0, false);
    s->scheduleSelector(kTick, victim, 0.f, false);
    s->update(0.1f);  // starts the timer
    log.clear();

    // Declared outside the hook, because the scheduler does not retain this target: it would be
    // freed as soon as the hook returned.
    Ref<Probe> late;
    a->onUpdate = [&](float) {
        NSObject* key = victim;
        victim->release();  // its last owner lets it go in the middle of the pass
        EXPECT_TRUE(freed);
        // Even before the pass ends the slot is free: a new target (perhaps at the same address) starts
        // with nothing and registers with its own priority.
        EXPECT_FALSE(s->hasUpdateForTarget(key));
        late = Ref<Probe>::adopt(new TreeProbe("late", &log, s, nullptr));
        EXPECT_FALSE(s->hasUpdateForTarget(late));
        s->scheduleUpdateForTarget(late, 5, false);
        a->onUpdate = nullptr;
    };
    s->update(0.1f);
    // victim stood directly behind a and had a started timer, yet neither call appears. late runs
    // in the same frame because the priorities above zero had not been walked when it was added at
    // 5.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.update", "late.update"}));
    log.clear();
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.update", "late.update"}));
    // Drops the only reference, so late is freed and its registration goes with it, this time
    // between two frames.
    late.reset();
    log.clear();
    s->update(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.update"}));
}

TEST_F(SchedulerTest, ATreeOwnedTargetThatLosesItsLastOwnerInItsOwnCallLivesUntilTheCallReturns) {
    struct Case {
        const char* what;
        bool timer;
    };
    for (const Case c : {Case{"update", false}, Case{"timer", true}}) {
        SCOPED_TRACE(c.what);
        bool freed = false;
        auto* t = new TreeProbe("t", &log, s, &freed);
        bool aliveAfterRelease = false;
        auto selfRelease = [&](float) {
            // One release uses up the test's only count. If the hook were called again, it would
            // release a count that is not its own.
            if (t->touched) return;
            t->release();  // the owner drops it from inside its own call
            // Noted inside the call: the flag must still be false here, although the owner's count
            // is gone.
            aliveAfterRelease = !freed;
            ++t->touched;  // the object is used after the release: it must still be alive
        };
        if (c.timer) {
            t->onTick = selfRelease;
            s->scheduleSelector(kTick, t, 0.f, false);
            s->update(0.1f);  // starts the timer
        } else {
            t->onUpdate = selfRelease;
            s->scheduleUpdateForTarget(t, 0, false);
        }
        s->update(0.1f);
        EXPECT_TRUE(aliveAfterRelease);
        // Read after the frame: whatever kept t alive during its call has let go by now, and the
        // object went with it.
        EXPECT_TRUE(freed);
        log.clear();
        // One more frame must not call the freed target, whether it was registered for updates or
        // for a timer.
        s->update(0.1f);
        EXPECT_TRUE(log.empty());
    }
}

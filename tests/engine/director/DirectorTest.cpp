// The director without a view, driven by injected timestamps: delta time, pause, the frame sequence,
// the scene stack and scene lifetimes.
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "SceneLog.h"
#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCFrameClock.h"
#include "nodes/CCScene.h"
#include "nodes/CCTouchDispatcher.h"
#include "support/CCScheduler.h"
#include "support/MainQueue.h"
#include "support/SharedInstances.h"

namespace {

// A node that keeps itself alive through a repeating timer on itself, as game objects do.
class SelfTicker : public CCNode {
public:
    void onEnter() override {
        // Runs before the timer is added, so the node has already been through the normal enter
        // steps when it registers itself.
        CCNode::onEnter();
        // An interval of 0 fires on each scheduler update, so one frame with time running is
        // enough to raise ticks.
        schedule(schedule_selector(SelfTicker::tick), 0);
    }
    void tick(float) { ++ticks; }
    int ticks = 0;
};

// The same with a repeating call action on itself.
class SelfCaller : public SelfTicker {
public:
    // Calls CCNode::onEnter directly and skips SelfTicker's, so no tick timer is scheduled here.
    // The repeating action is then the only thing that raises ticks, and the two node classes
    // exercise separate ways of being held.
    void onEnter() override {
        CCNode::onEnter();
        // The 0.05 s delay is shorter than the 0.1 s step between frames in
        // expectReplacedSceneFreed, so the call comes round within the few frames that test draws.
        runAction(CCRepeatForever::actionWithAction(CCSequence::actionOne(
            CCDelayTime::actionWithDuration(0.05f), CCCallFunc::actionWithTarget(this, callfunc_selector(SelfCaller::call)))));
    }
    void call() { ++ticks; }
};

// Most tests pass timestamps straight to mainLoop through frame(), which makes each delta an exact
// subtraction. The manual clock matters to tests that call runFrame, where the director asks its
// clock for the next time. The director and the log of scene messages are inherited from
// SceneLogTest.
class DirectorTest : public SceneLogTest {
protected:
    void SetUp() override {
        // Installing the clock needs the inherited director, so the base set-up goes first.
        SceneLogTest::SetUp();
        clock = CCManualFrameClock::clock();
        director->setFrameClock(clock);
    }
    // One frame at time t (seconds).
    void frame(double t) { director->mainLoop(t); }
    template <class NodeClass>
    void expectReplacedSceneFreed();
    // Keeps only the entries that start with one of the prefixes.
    std::vector<std::string> only(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        // rfind with start position 0 can match only at the beginning of the entry. The prefix
        // "enter" therefore takes both "enter A" and "enterDone A", while "enter A" takes just the
        // first. Entries keep their order in the log.
        for (const auto& e : log)
            for (const char* p : prefixes)
                if (e.rfind(p, 0) == 0) {
                    out.push_back(e);
                    // Stops at the first matching prefix, so an entry that fits two of them is
                    // copied once.
                    break;
                }
        return out;
    }

    CCManualFrameClock* clock = nullptr;
};

}  // namespace

TEST_F(DirectorTest, SharedDirectorIsADisplayLinkDirectorWithDefaults) {
    EXPECT_NE(dynamic_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector()), nullptr);
    EXPECT_EQ(director->animationInterval(), 1.0 / 60);
    EXPECT_EQ(director->projection(), kCCDirectorProjection3D);
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(director->runningScene(), nullptr);
    EXPECT_EQ(director->winSize(), CGSizeZero);
    EXPECT_NE(director->scheduler(), nullptr);
    EXPECT_NE(director->actionManager(), nullptr);
    const std::string d = director->description();
    EXPECT_NE(d.find(" | Size: 0 x 0, view = (null)>"), std::string::npos) << d;
}

// Compares the live object count before and after the reset. The inner pool closes before the
// second count, so objects that were merely autoreleased do not hide the drop.
TEST_F(DirectorTest, ResetCreatesANewDirectorOnTheNextAccess) {
    const long live = NSObject::liveObjectCount();
    {
        AutoreleasePool pool;
        SharedInstances::resetAll();
    }
    EXPECT_FALSE(CCDirector::hasSharedDirector());
    EXPECT_LT(NSObject::liveObjectCount(), live);  // the director, its scheduler and manager are gone
    CCDirector* again = CCDirector::sharedDirector();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(CCDirector::hasSharedDirector());
    // The inherited pointer still names the director that the reset destroyed. It has to be
    // pointed at the new one before anything uses it again.
    director = static_cast<CCDirectorDisplayLink*>(again);
}

// Walks one director through starts, a stall, a backward step, an interval change and a pause.
// Each frame's delta depends on the timestamp of the frame before it, so inserting or reordering
// frames changes the later expectations.
TEST_F(DirectorTest, DeltaTimeIsZeroAfterEveryStartAndFollowsTheTimestampsOtherwise) {
    director->runWithScene(LogScene::make("A"));
    EXPECT_EQ(director->deltaTime(), 0);
    director->startAnimation();
    EXPECT_EQ(director->frameInterval(), 1u);
    frame(10.0);
    EXPECT_EQ(director->deltaTime(), 0);  // first frame after a start
    frame(10.25);
    EXPECT_FLOAT_EQ(director->deltaTime(), 0.25f);
    frame(15.25);
    EXPECT_FLOAT_EQ(director->deltaTime(), 5.0f);  // a stall passes its whole gap, uncapped
    // Time steps back by 0.25 s: the delta is clamped to 0, but 15.0 still becomes the new
    // reference. That is why the next frame at 15.5 measures 0.5 and not the 0.25 it would measure
    // from 15.25.
    frame(15.0);
    EXPECT_EQ(director->deltaTime(), 0);  // never negative
    frame(15.5);
    EXPECT_FLOAT_EQ(director->deltaTime(), 0.5f);

    director->setAnimationInterval(1 / 30.0);  // a restart
    // The frame interval counts refreshes at 60 per second: 1/30 s is 2 of them.
    EXPECT_EQ(director->frameInterval(), 2u);
    // The gap since 15.5 is 0.5 s, yet the delta is 0 because changing the interval restarted the
    // animation.
    frame(16.0);
    EXPECT_EQ(director->deltaTime(), 0);
    frame(16.1);
    EXPECT_NEAR(director->deltaTime(), 0.1f, 1e-6);

    // Forces a zero delta without a restart: 0.9 s have passed since 16.1, and none of it reaches
    // the frame.
    director->setNextDeltaTimeZero(true);
    frame(17.0);
    EXPECT_EQ(director->deltaTime(), 0);

    director->pause();
    frame(18.0);
    EXPECT_EQ(director->deltaTime(), 0);
    director->resume();
    // Resuming restarts the animation too, so the second since the paused frame is not handed to
    // the scene as one large step.
    frame(19.0);
    EXPECT_EQ(director->deltaTime(), 0);
    frame(19.5);
    EXPECT_FLOAT_EQ(director->deltaTime(), 0.5f);
}

TEST_F(DirectorTest, PauseSlowsToFourFramesASecondAndResumeRestoresTheFirstInterval) {
    director->startAnimation();
    director->setAnimationInterval(1 / 30.0);
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_EQ(director->animationInterval(), 0.25);
    // 0.25 s at 60 refreshes a second makes 15 refreshes per frame.
    EXPECT_EQ(director->frameInterval(), 15u);
    // If a second pause saved the current interval again, it would store 0.25 over 1/30 and the
    // resume below would leave the director at the slow rate.
    director->pause();  // the second pause does nothing
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(director->animationInterval(), 1 / 30.0);
    EXPECT_EQ(director->frameInterval(), 2u);
    director->resume();  // not paused: nothing
    EXPECT_EQ(director->animationInterval(), 1 / 30.0);
}

TEST_F(DirectorTest, WhilePausedTimeStandsStillButFramesAreDrawn) {
    director->runWithScene(LogScene::make("A"));
    // Without this the scene would log no updates at all, and their absence during the pause would
    // prove nothing.
    director->runningScene()->scheduleUpdate();
    director->startAnimation();
    frame(1.0);
    frame(1.1);
    director->pause();
    log.clear();
    frame(1.35);
    frame(1.6);
    EXPECT_EQ(only({"update", "draw"}), (std::vector<std::string>{"draw A", "draw A"}));
    director->resume();
    log.clear();
    // This first frame after the resume has a zero delta, but the update is still called, so
    // "update A" appears.
    frame(2.0);
    EXPECT_EQ(only({"update", "draw"}), (std::vector<std::string>{"update A", "draw A"}));
}

// Uses runFrame, which takes its time from the manual clock and returns false when the director is
// not animating. The first frame after each start has a zero delta, so the step is checked on the
// second: 1/60 s when running normally, 15/60 = 0.25 s when paused.
TEST_F(DirectorTest, StopAnimationEndsTheFramesOfTheClock) {
    director->runWithScene(LogScene::make("A"));
    EXPECT_FALSE(director->runFrame());  // not animating yet
    director->startAnimation();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_TRUE(director->runFrame());
    EXPECT_TRUE(director->runFrame());
    EXPECT_NEAR(director->deltaTime(), 1 / 60.0f, 1e-6);  // the fixed step
    director->pause();
    EXPECT_TRUE(director->runFrame());  // the restart's zero frame
    EXPECT_TRUE(director->runFrame());
    EXPECT_NEAR(director->deltaTime(), 0.25f, 1e-6);  // 15 refreshes
    director->stopAnimation();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(director->frameInterval(), 0u);
    EXPECT_FALSE(director->runFrame());
}

// Enter messages and the first draw happen inside runWithScene, before any call to frame(). That
// one draw counts towards totalFrames although no animation was started.
TEST_F(DirectorTest, RunWithSceneEntersAndDrawsAtOnce) {
    auto* a = LogScene::make("A");
    director->runWithScene(a);
    EXPECT_EQ(director->runningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enterDone A", "draw A"}));
    EXPECT_EQ(director->totalFrames(), 1u);
    EXPECT_FALSE(director->isAnimating());
}

TEST_F(DirectorTest, OnASwitchFrameTheOldSceneUpdatesAndTheNewOneEntersBeforeItsFirstDraw) {
    auto* a = LogScene::make("A");
    director->runWithScene(a);
    a->scheduleUpdate();
    auto* b = LogScene::make("B");
    b->scheduleUpdate();  // registered paused until B enters
    log.clear();
    director->replaceScene(b);
    frame(1.0);
    // The whole log is compared to pin the order within one frame: updates, then the scene switch,
    // then the draw. B's own update is missing because B enters after the updates of this frame
    // have run.
    EXPECT_EQ(log, (std::vector<std::string>{"update A", "exitStart A", "exit A", "cleanup A", "enter B",
                                             "enterDone B", "draw B"}));
    log.clear();
    frame(1.1);
    EXPECT_EQ(only({"update", "draw"}), (std::vector<std::string>{"update B", "draw B"}));
}

TEST_F(DirectorTest, NotificationNodeIsDrawnAfterTheScene) {
    director->runWithScene(LogScene::make("A"));
    auto* overlay = LogScene::make("overlay");
    director->setNotificationNode(overlay);
    log.clear();
    frame(1.0);
    EXPECT_EQ(only({"draw"}), (std::vector<std::string>{"draw A", "draw overlay"}));
    EXPECT_FALSE(overlay->isRunning());  // outside the scene stack: never entered
}

// The scenes are made inside pools, so once a pool closes the director is their only owner and a
// "free" entry shows when it lets go. B was replaced before any frame could enter it, so it is
// freed with no enter, exit or cleanup.
TEST_F(DirectorTest, TwoReplacesInOneFrameFreeTheFirstWithoutEnteringIt) {
    pooled([&] { director->runWithScene(LogScene::make("A")); });
    {
        AutoreleasePool pool;
        director->replaceScene(LogScene::make("B"));
        director->replaceScene(LogScene::make("C"));
    }
    EXPECT_EQ(only({"free"}), (std::vector<std::string>{"free B"}));
    log.clear();
    {
        AutoreleasePool pool;
        frame(1.0);
    }
    // A stays the running scene until this frame and is freed before C enters, so the two are not
    // both held while C's enter code runs.
    EXPECT_EQ(only({"enter", "free", "exit", "cleanup"}),
              (std::vector<std::string>{"exitStart A", "exit A", "cleanup A", "free A", "enter C", "enterDone C"}));
    EXPECT_EQ(director->sceneStackCount(), 1u);
}

TEST_F(DirectorTest, ReplaceOnAnEmptyStackPushes) {
    auto* a = LogScene::make("A");
    director->replaceScene(a);
    EXPECT_EQ(director->sceneStackCount(), 1u);
    // The stack was empty, so there is no outgoing scene to clean up and the call acts as a push.
    EXPECT_FALSE(director->sendCleanupToScene());
    frame(1.0);
    EXPECT_EQ(director->runningScene(), a);
    EXPECT_TRUE(a->isRunning());
}

TEST_F(DirectorTest, PushThenPopReentersTheSceneBelow) {
    auto* a = LogScene::make("A");
    director->runWithScene(a);
    pooled([&] { director->pushScene(LogScene::make("B")); });
    // A push keeps the scene below for later. Cleaning it up would strip its timers and actions,
    // so A gets exit messages but no cleanup.
    EXPECT_FALSE(director->sendCleanupToScene());
    frame(1.0);
    EXPECT_EQ(only({"enter", "exit", "cleanup"}),
              (std::vector<std::string>{"enter A", "enterDone A", "exitStart A", "exit A", "enter B", "enterDone B"}));
    log.clear();
    {
        AutoreleasePool pool;
        director->popScene();
        // Read before the frame, since the flag tells the coming switch to clean up B, which is
        // leaving for good.
        EXPECT_TRUE(director->sendCleanupToScene());
        frame(1.1);
    }
    EXPECT_EQ(only({"enter", "exit", "cleanup", "free"}),
              (std::vector<std::string>{"exitStart B", "exit B", "cleanup B", "free B", "enter A", "enterDone A"}));
    EXPECT_EQ(director->runningScene(), a);
    EXPECT_EQ(director->sceneStackCount(), 1u);
}

// No frame is run after the pop: the exit, cleanup and free entries all come from popScene itself,
// which ends the director once the stack is empty.
TEST_F(DirectorTest, PopOfTheLastSceneEndsTheDirector) {
    pooled([&] { director->runWithScene(LogScene::make("A")); });
    director->startAnimation();
    {
        AutoreleasePool pool;
        director->popScene();
    }
    EXPECT_EQ(director->runningScene(), nullptr);
    EXPECT_EQ(director->sceneStackCount(), 0u);
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(only({"exit", "cleanup", "free"}), (std::vector<std::string>{"exitStart A", "exit A", "cleanup A", "free A"}));
    director->popScene();  // empty: nothing
}

TEST_F(DirectorTest, PopToSceneStackLevelLimits) {
    pooled([&] {
        director->runWithScene(LogScene::make("A"));
        director->pushScene(LogScene::make("B"));
    });
    // Each push is followed by a frame, so B and then C really enter. At the pop below, C is
    // running and B has already exited.
    frame(1.0);
    pooled([&] { director->pushScene(LogScene::make("C")); });
    frame(1.1);
    ASSERT_EQ(director->sceneStackCount(), 3u);

    director->popToSceneStackLevel(3);  // at the count: nothing
    director->popToSceneStackLevel(7);  // above: nothing
    EXPECT_EQ(director->sceneStackCount(), 3u);

    log.clear();
    {
        AutoreleasePool pool;
        director->popToRootScene();
        EXPECT_EQ(director->sceneStackCount(), 1u);
        // The pop has already cleaned up the scenes it removed. With the flag set, the next switch
        // would clean up C a second time.
        EXPECT_FALSE(director->sendCleanupToScene());
        // C is still the running scene after the pop, so this frame's switch sends its exit
        // messages again and only then frees it. B was held by the stack alone and is freed during
        // the pop, which puts "free B" before the second "exitStart C".
        frame(1.2);
    }
    // The running C exits and is cleaned up; B (not running) is only cleaned up; A enters again.
    EXPECT_EQ(only({"enter A", "exit", "cleanup", "free"}),
              (std::vector<std::string>{"exitStart C", "exit C", "cleanup C", "cleanup B", "free B", "exitStart C",
                                        "exit C", "free C", "enter A"}));
    EXPECT_EQ(static_cast<LogScene*>(director->runningScene())->name, "A");

    log.clear();
    director->popToSceneStackLevel(0);  // ends the director
    EXPECT_EQ(director->runningScene(), nullptr);
    EXPECT_EQ(director->sceneStackCount(), 0u);
}

TEST_F(DirectorTest, TransitionsSendTheirOwnEnterAndExitMessages) {
    director->runWithScene(LogScene::make("A"));
    log.clear();
    director->replaceScene(LogScene::make("T", /*transition*/ true));
    frame(1.0);
    // Into a transition: A gets no exit messages (nor cleanup); the transition enters.
    EXPECT_EQ(only({"enter", "exit", "cleanup"}), (std::vector<std::string>{"enter T", "enterDone T"}));
    log.clear();
    // The switch below also cleans up T, as with an ordinary replaced scene; only the enter
    // messages to B are held back.
    director->replaceScene(LogScene::make("B"));
    frame(1.1);
    // Away from a transition: the transition exits, B gets no enter messages from the director.
    EXPECT_EQ(only({"enter", "exit", "cleanup"}), (std::vector<std::string>{"exitStart T", "exit T", "cleanup T"}));
}

// Checks that a scene is freed although one of its nodes is held by the scheduler or the action
// manager. Such a hold forms a cycle that only the cleanup on replacement breaks. The method
// replaces a warm-up scene with A, lets A's node tick, replaces A with B and compares object
// counts.
template <class NodeClass>
void DirectorTest::expectReplacedSceneFreed() {
    // Warm up: a first frame creates what the frame keeps (matrix stacks, the scheduler's lists).
    pooled([&] { director->runWithScene(LogScene::make("warm")); });
    for (int i = 0; i < 2; ++i) {
        AutoreleasePool pool;
        frame(1.0 + i * 0.1);
    }
    // Taken while the warm-up scene is running. At the end B stands in its place, so the counts
    // match only if A, its node and the timer or action are all gone.
    const long baseline = NSObject::liveObjectCount();
    {
        // Closing this pool drops the creation references, leaving the scene stack as A's owner
        // and A as its child's. Otherwise the later count would include objects still waiting in a
        // pool.
        AutoreleasePool pool;
        auto* scene = LogScene::make("A");
        auto* ticker = CCNode::node<NodeClass>();
        scene->addChild(ticker);
        director->replaceScene(scene);
    }
    // The first of the three frames makes the switch to A, after that frame's updates. The node
    // can tick only in the other two.
    for (int i = 0; i < 3; ++i) {
        AutoreleasePool pool;
        frame(2.0 + i * 0.1);
    }
    auto* running = director->runningScene();
    // Stops here if another scene is running, because the next line reads child 0 and casts it to
    // NodeClass unchecked.
    ASSERT_EQ(static_cast<LogScene*>(running)->name, "A");
    auto* ticker = static_cast<NodeClass*>(running->children()->objectAtIndex(0));
    // Shows that the timer or action was really live. Without it the test would pass even if the
    // node had never registered itself and no cycle existed.
    EXPECT_GE(ticker->ticks, 1);
    {
        AutoreleasePool pool;
        director->replaceScene(LogScene::make("B"));
    }
    for (int i = 0; i < 2; ++i) {
        AutoreleasePool pool;
        frame(3.0 + i * 0.1);
    }
    EXPECT_EQ(only({"free A"}), (std::vector<std::string>{"free A"}));
    // Only B replaced A: the same number of objects as before A arrived.
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

TEST_F(DirectorTest, AReplacedSceneIsFreedEvenWithANodeTimingItself) { expectReplacedSceneFreed<SelfTicker>(); }

TEST_F(DirectorTest, AReplacedSceneIsFreedEvenWithANodeCallingItselfFromARepeatingAction) {
    expectReplacedSceneFreed<SelfCaller>();
}

TEST_F(DirectorTest, EndAndPurgeEachRunTheirOwnHooksInOrder) {
    std::vector<std::string> hooks;
    // The returned hook refers to the local vector, so it must not stay registered after this test
    // returns; the loop near the end removes it.
    auto hook = [&](const char* what) { return [&hooks, what] { hooks.push_back(what); }; };
    // Registered out of order; a cache in both lists registers twice under one name.
    CCDirector::registerEndHook("textures", hook("textures end"), 50);
    CCDirector::registerPurgeHook("textures", hook("unused textures purge"), 50);
    CCDirector::registerEndHook("fonts", hook("fonts end"), 10);
    CCDirector::registerPurgeHook("fonts", hook("fonts purge"), 10);
    CCDirector::registerEndHook("frames", hook("frames end"), 40);
    CCDirector::registerEndHook("same order, later", hook("late end"), 40);
    CCDirector::registerEndHook("frames", hook("frames end again"), 40);  // replaces, and goes after "late"

    struct Delegate : CCDirectorDelegate {} delegate;
    // The delegate is a local object, and the director must hold no pointer to it once the test is
    // over. The end below is expected to clear it.
    director->setDelegate(&delegate);
    pooled([&] {
        director->runWithScene(LogScene::make("A"));
        director->pushScene(LogScene::make("B"));
    });
    director->startAnimation();

    director->purgeCachedData();
    director->didReceiveMemoryWarning();
    // Two identical rounds, one from each call above. Within a round the lower order number goes
    // first, 10 before 50, whatever the order of registration.
    EXPECT_EQ(hooks, (std::vector<std::string>{"fonts purge", "unused textures purge", "fonts purge",
                                               "unused textures purge"}));
    EXPECT_TRUE(director->runningScene()->isRunning());  // a purge touches no scene
    hooks.clear();
    {
        AutoreleasePool pool;
        director->end();
    }
    // Orders 10, 40, 40, 50. No purge hook appears although two names are in both lists, so the
    // lists are kept apart.
    EXPECT_EQ(hooks, (std::vector<std::string>{"fonts end", "late end", "frames end again", "textures end"}));
    EXPECT_EQ(director->runningScene(), nullptr);
    EXPECT_EQ(director->sceneStackCount(), 0u);
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(director->delegate(), nullptr);
    // B was pushed but no frame ran, so it never entered: it is freed without exit or cleanup
    // messages, while the running A gets the full sequence.
    EXPECT_EQ(only({"exit", "cleanup", "free"}),
              (std::vector<std::string>{"exitStart A", "exit A", "cleanup A", "free A", "free B"}));
    // The director survives its end and can run again.
    EXPECT_TRUE(CCDirector::hasSharedDirector());
    director->runWithScene(LogScene::make("C"));
    EXPECT_TRUE(director->runningScene()->isRunning());

    // Hooks are registered on the class, not on this director, so they would outlast the test and
    // write to a vector that no longer exists. Two of the names have no purge hook, and
    // unregistering those must do nothing.
    for (const char* name : {"textures", "fonts", "frames", "same order, later"}) {
        CCDirector::unregisterEndHook(name);
        CCDirector::unregisterPurgeHook(name);
    }
    hooks.clear();
    director->purgeCachedData();
    director->end();
    EXPECT_TRUE(hooks.empty());
}

TEST_F(DirectorTest, TotalFramesCountsEveryDrawnFrame) {
    director->runWithScene(LogScene::make("A"));
    for (int i = 0; i < 5; ++i) frame(1 + i * 0.1);
    // One frame from runWithScene plus the five above.
    EXPECT_EQ(director->totalFrames(), 6u);
    director->drawScene();  // with no link running the frame still counts
    EXPECT_EQ(director->totalFrames(), 7u);
}

// Counts frames and sums deltas until the sum passes 0.1 s. The frame at 1.0 follows a start and
// adds 0, then 1.04 and 1.08 add 0.04 each, giving 4 frames and 0.08 s. The frame at 1.12 brings 5
// frames and 0.12 s, so the rate is 5 / 0.12, about 41.7, and the counter returns to 0.
TEST_F(DirectorTest, StatisticsCountersRefreshAfterATenthOfASecond) {
    director->setDisplayStats(true);
    director->runWithScene(LogScene::make("A"));
    director->startAnimation();
    frame(1.0);
    frame(1.04);
    frame(1.08);
    EXPECT_EQ(director->framesSinceStatsRefresh(), 4u);  // including runWithScene's frame
    EXPECT_NEAR(director->accumulatedDeltaTime(), 0.08f, 1e-5);
    frame(1.12);  // the sum passes 0.1 s: refresh
    EXPECT_EQ(director->framesSinceStatsRefresh(), 0u);
    EXPECT_NEAR(director->frameRate(), 5 / 0.12f, 1e-2);
    EXPECT_GE(director->secondsPerFrame(), 0.f);
}

TEST_F(DirectorTest, WorkHandedBackRunsBetweenFramesAndSharedLookupsReachTheDirector) {
    EXPECT_EQ(CCScheduler::sharedScheduler(), director->scheduler());
    int ran = 0;
    std::thread worker([&] { MainQueue::post([&] { ++ran; }); });
    worker.join();
    // The worker has finished, yet the block has not run: posting only queues it, and the next
    // frame runs it on this thread.
    EXPECT_EQ(ran, 0);
    frame(1.0);
    EXPECT_EQ(ran, 1);
    frame(1.1);
    // Still 1, as a block leaves the queue once it has run.
    EXPECT_EQ(ran, 1);
}

// The hook before the time moves sees the frame's handed-back work done and the previous frame's time
// still standing; the frame's updates come after it.
TEST_F(DirectorTest, TheHookBeforeTheTimeMovesRunsAfterTheHandedBackWorkAndBeforeTheUpdates) {
    director->runWithScene(LogScene::make("A"));
    director->startAnimation();
    frame(1.0);
    std::vector<std::string> order;
    director->setBeforeTimeMoves([&] {
        // Writes down the time the director holds at that moment. During the frame at 1.5 it must
        // still read 1.0, which is what places the hook before the time moves.
        order.push_back("hook at " + std::to_string(director->lastDisplayTime()));
    });
    std::thread worker([&] { MainQueue::post([&] { order.push_back("handed back"); }); });
    worker.join();
    struct Ticker : CCNode {
        std::vector<std::string>* order = nullptr;
        void update(float) override { order->push_back("update"); }
    };
    auto* ticker = CCNode::node<Ticker>();
    // Set before the node is scheduled, because update writes through this pointer without
    // checking it for null.
    ticker->order = &order;
    director->runningScene()->addChild(ticker);
    director->scheduler()->scheduleUpdateForTarget(ticker, 0, false);
    frame(1.5);
    EXPECT_EQ(order, (std::vector<std::string>{"handed back", "hook at " + std::to_string(1.0), "update"}));
    EXPECT_EQ(director->lastDisplayTime(), 1.5);
    // An empty function removes the hook, which refers to locals of this test. The frame at 2.0
    // then adds only "update", taking the list from 3 entries to 4.
    director->setBeforeTimeMoves({});
    frame(2.0);
    EXPECT_EQ(order.size(), 4u);
    // The ticker writes to the local order vector, so it must get no more updates once this test
    // returns.
    director->scheduler()->unscheduleUpdateForTarget(ticker);
}

TEST_F(DirectorTest, RunWithSceneFromAnotherThreadDrawsOnTheDirectorsThread) {
    std::thread::id drawnOn;
    struct Probe : CCScene {
        std::thread::id* where = nullptr;
        void draw() override { *where = std::this_thread::get_id(); }
    };
    auto* scene = CCScene::node<Probe>();
    scene->where = &drawnOn;
    // Holds the scene for the whole test, so it stays valid while two threads use it and when it
    // is compared at the end. The release on the last line balances this.
    scene->retain();
    // Written by the worker and read by the loop on this thread, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        director->runWithScene(scene);
        done = true;
    });
    while (!done) MainQueue::drain();
    // Joined only after the loop above has drained the queue. Joining first would block the very
    // thread that has to run the work handed to it.
    worker.join();
    EXPECT_EQ(drawnOn, std::this_thread::get_id());
    EXPECT_EQ(director->runningScene(), scene);
    scene->release();
}

TEST(FrameClock, ManualClockStepsByTheFrameIntervalAndNeverStartsAtZero) {
    auto* clock = CCManualFrameClock::clock();
    EXPECT_GT(clock->now(), 0.0);
    const double t0 = clock->now();
    EXPECT_DOUBLE_EQ(clock->waitForNextFrame(1), t0 + 1 / 60.0);
    // Steps add up: 1 refresh and then 15 make 16/60 s since t0.
    EXPECT_DOUBLE_EQ(clock->waitForNextFrame(15), t0 + 16 / 60.0);
    clock->setFixedTimestep(0.01);
    // With a fixed step of 0.01 s, an interval of 2 adds 0.02 s. The time already reached is kept
    // and only the size of later steps changes.
    EXPECT_DOUBLE_EQ(clock->waitForNextFrame(2), t0 + 16 / 60.0 + 0.02);
    clock->setTime(5);
    clock->advance(0.5);
    EXPECT_DOUBLE_EQ(clock->now(), 5.5);
}

TEST(FrameClock, RealTimeClockIsMonotonicAndPositive) {
    auto* clock = CCRealTimeFrameClock::clock();
    const double a = clock->waitForNextFrame(1);
    const double b = clock->waitForNextFrame(1);
    EXPECT_GT(a, 0.0);
    // Strictly greater, since each call waits for a new frame; two equal times would give a zero
    // delta in mid-run.
    EXPECT_GT(b, a);
    EXPECT_GE(clock->now(), b);
}

namespace {
class Tapper : public NSObject, public CCTouchOneByOneDelegate {
public:
    bool ccTouchBegan(UITouch*, UIEvent*) override { return true; }
};
}  // namespace

// The dispatcher pointer is read again after the end, which works because the director outlives
// its own end and keeps the same dispatcher, emptied of handlers.
TEST_F(DirectorTest, TheDirectorOwnsTheTouchDispatcherAndEndEmptiesIt) {
    CCTouchDispatcher* dispatcher = director->touchDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(CCTouchDispatcher::sharedDispatcher(), dispatcher);
    auto* tapper = obelCreate<Tapper>();
    dispatcher->addTargetedDelegate(tapper, -128, true);
    // The delegate is listed at once, without a frame in between. This count also shows that the
    // empty list after the end is a real change.
    EXPECT_EQ(dispatcher->targetedHandlers().size(), 1u);
    director->end();
    EXPECT_TRUE(dispatcher->targetedHandlers().empty());
}

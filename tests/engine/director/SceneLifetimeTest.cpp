// Scene lifetimes through unusual frame sequences, with a manual clock and no view: scenes full of
// timers, updates and actions (registered before the scene ever runs) are freed when their last owner
// lets them go, and only the scenes the frame switches away from get `onExit` and `cleanup`.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneLog.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"

namespace {

// A node with every kind of registration a game node makes, all made in `init`, before its scene runs
// (so they are registered paused): a per-frame update, a timer, a repeating action and a repeating
// call to itself.
class Busy : public CCNode {
public:
    bool init() override {
        if (!CCNode::init()) return false;
        scheduleUpdate();
        schedule(schedule_selector(Busy::tick), 0);
        runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(1.f, 90.f)));
        runAction(CCRepeatForever::actionWithAction(CCSequence::actionOne(
            CCDelayTime::actionWithDuration(0.05f), CCCallFunc::actionWithTarget(this, callfunc_selector(Busy::call)))));
        return true;
    }
    void update(float) override { ++updates; }
    void tick(float) { ++ticks; }
    void call() { ++calls; }
    int updates = 0, ticks = 0, calls = 0;
};

// A logging scene holding a busy node; the scene has a timer of its own, and the busy node also calls
// the scene back (a call from a child to its ancestor).
class BusyScene : public LogScene {
public:
    static BusyScene* make(std::string name) {
        auto* s = CCScene::node<BusyScene>();
        s->name = std::move(name);
        s->busy = CCNode::node<Busy>();
        s->addChild(s->busy);
        s->schedule(schedule_selector(BusyScene::sceneTick), 0.1f);
        s->busy->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOne(
            CCDelayTime::actionWithDuration(0.05f),
            CCCallFuncN::actionWithTarget(s, callfuncN_selector(BusyScene::childCalled)))));
        return s;
    }
    void sceneTick(float) {}
    void childCalled(CCNode*) { ++childCalls; }
    void update(float) override {}  // the log's own update is not scheduled here
    Busy* busy = nullptr;
    int childCalls = 0;
};

class SceneLifetimeTest : public SceneLogTest {
protected:
    void SetUp() override {
        SceneLogTest::SetUp();
        // Warm up: a first run creates what the frame keeps (matrix stacks, the scheduler's lists).
        pooled([&] { director->runWithScene(LogScene::make("warm")); });
        frames(2);
        pooled([&] { director->end(); });
        log.clear();
        baseline = NSObject::liveObjectCount();
    }
    // n frames, 1/20 s apart, each with its own pool as the frame loop drains one per frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            AutoreleasePool pool;
            t += 0.05;
            director->mainLoop(t);
        }
    }
    // The log entries about one scene (enter, exit, cleanup, free), in order.
    std::vector<std::string> about(const std::string& scene) const {
        std::vector<std::string> out;
        for (const auto& e : log) {
            const auto blank = e.find(' ');
            if (blank != std::string::npos && e.substr(blank + 1) == scene && e.rfind("draw", 0) != 0 &&
                e.rfind("update", 0) != 0)
                out.push_back(e.substr(0, blank));
        }
        return out;
    }
    BusyScene* running() const { return dynamic_cast<BusyScene*>(director->runningScene()); }

    double t = 1.0;
    long baseline = 0;
};

using Messages = std::vector<std::string>;

}  // namespace

TEST_F(SceneLifetimeTest, ABusySceneThatNeverRanIsFreedWithItsLastOwner) {
    pooled([&] { BusyScene::make("N"); });
    EXPECT_EQ(about("N"), (Messages{"free"}));
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

TEST_F(SceneLifetimeTest, TwoReplacesInOneFrameFreeTheFirstWithoutAnyMessage) {
    pooled([&] { director->runWithScene(BusyScene::make("A")); });
    frames(3);
    ASSERT_GT(running()->busy->ticks, 0);
    pooled([&] {
        director->replaceScene(BusyScene::make("B"));
        director->replaceScene(BusyScene::make("C"));
    });
    // B left the stack and had no other owner: freed at once, never entered, never cleaned up.
    EXPECT_EQ(about("B"), (Messages{"free"}));
    frames(1);
    EXPECT_EQ(about("A"), (Messages{"enter", "enterDone", "exitStart", "exit", "cleanup", "free"}));
    EXPECT_EQ(about("C"), (Messages{"enter", "enterDone"}));
    frames(3);
    EXPECT_GT(running()->busy->ticks, 0);
    EXPECT_GT(running()->busy->calls, 0);
    EXPECT_GT(running()->childCalls, 0);

    pooled([&] { director->end(); });
    EXPECT_EQ(about("C"), (Messages{"enter", "enterDone", "exitStart", "exit", "cleanup", "free"}));
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

TEST_F(SceneLifetimeTest, PushThenPopInOneFrameLeavesTheRunningSceneRunning) {
    pooled([&] { director->runWithScene(BusyScene::make("A")); });
    frames(3);
    BusyScene* a = running();
    const int updates = a->busy->updates, ticks = a->busy->ticks, calls = a->busy->calls;
    const float rotation = a->busy->rotation();
    log.clear();

    pooled([&] {
        director->pushScene(BusyScene::make("B"));
        director->popScene();
    });
    EXPECT_EQ(about("B"), (Messages{"free"}));
    frames(4);
    // A never stopped: no exit, no cleanup, no second enter; its timers, update and actions go on.
    EXPECT_EQ(about("A"), Messages{});
    EXPECT_EQ(director->runningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(a->busy->updates, updates + 4);
    EXPECT_GT(a->busy->ticks, ticks);
    EXPECT_GT(a->busy->calls, calls);
    EXPECT_NE(a->busy->rotation(), rotation);

    pooled([&] { director->end(); });
    EXPECT_EQ(about("A"), (Messages{"exitStart", "exit", "cleanup", "free"}));
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

TEST_F(SceneLifetimeTest, PushThenPopInTheNextFrameStillSwitchesBack) {
    pooled([&] { director->runWithScene(BusyScene::make("A")); });
    pooled([&] { director->pushScene(BusyScene::make("B")); });
    frames(2);
    pooled([&] { director->popScene(); });
    frames(2);
    EXPECT_EQ(about("B"), (Messages{"enter", "enterDone", "exitStart", "exit", "cleanup", "free"}));
    EXPECT_EQ(about("A"), (Messages{"enter", "enterDone", "exitStart", "exit", "enter", "enterDone"}));
    const int ticks = running()->busy->ticks;
    frames(2);
    EXPECT_GT(running()->busy->ticks, ticks);  // paused while covered, running again now
    pooled([&] { director->end(); });
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

TEST_F(SceneLifetimeTest, EndOverAStackCleansTheRunningSceneAndFreesTheCoveredOne) {
    pooled([&] {
        director->runWithScene(BusyScene::make("A"));
        director->pushScene(BusyScene::make("B"));
    });
    frames(3);
    ASSERT_EQ(director->sceneStackCount(), 2u);
    log.clear();
    pooled([&] { director->end(); });
    EXPECT_EQ(about("B"), (Messages{"exitStart", "exit", "cleanup", "free"}));
    // A had left the screen when B came (its exit then); the end only releases it.
    EXPECT_EQ(about("A"), (Messages{"free"}));
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

TEST_F(SceneLifetimeTest, EndWithASceneStillPendingFreesItWithoutMessages) {
    pooled([&] { director->runWithScene(BusyScene::make("A")); });
    frames(1);
    pooled([&] { director->replaceScene(BusyScene::make("B")); });
    pooled([&] { director->end(); });
    EXPECT_EQ(about("A"), (Messages{"enter", "enterDone", "exitStart", "exit", "cleanup", "free"}));
    EXPECT_EQ(about("B"), (Messages{"free"}));
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

// Every transition class hands the scene over the same way: each scene gets each message exactly once
// and in order, the outgoing scene is cleaned up only when the director asked for it, touches are off
// while the transition runs and on afterwards, the outgoing scene is visible again after the hand-over,
// and the transition itself is freed. A transition to the running scene is refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "TransitionsTestSupport.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "actions/CCActionTransform.h"
#include "effects/CCGrid.h"
#include "nodes/CCCamera.h"

using namespace transitionstest;

namespace {

class TransitionLifecycleTest : public TransitionViewTest {
protected:
    void SetUp() override {
        TransitionViewTest::SetUp();
        {
            AutoreleasePool p;
            outgoing = RecordingScene::make("A", &log, ccc4(0, 0, 255, 255));
            incoming = RecordingScene::make("B", &log, ccc4(0, 255, 0, 255));
            keepIn = incoming;
            keepOut = outgoing;
            director->runWithScene(outgoing);
        }
        frame();
        log.clear();
    }
    void TearDown() override {
        director->end();
        TransitionViewTest::TearDown();
    }
    // Frames until the incoming scene runs (at most `limit`); answers how many it took.
    int runUntilIncoming(int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (director->runningScene() == incoming) return i;
            EXPECT_FALSE(touchesOn()) << "frame " << i;
        }
        return -1;
    }
    long count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
    size_t indexOf(const std::string& entry) const {
        return static_cast<size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
    }

    std::vector<std::string> log;
    RecordingScene* outgoing = nullptr;
    RecordingScene* incoming = nullptr;
    Ref<CCScene> keepIn, keepOut;
};

}  // namespace

TEST_F(TransitionLifecycleTest, EveryClassHandsOverOnce) {
    for (const auto& [name, make] : allTransitions()) {
        SCOPED_TRACE(name);
        log.clear();
        director->touchDispatcher()->setDispatchEvents(false);  // on afterwards even when off before
        WeakRef<CCTransitionScene> transition;
        {
            AutoreleasePool p;
            CCTransitionScene* t = make(0.4f, incoming);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->outScene(), outgoing);
            EXPECT_EQ(t->inScene(), incoming);
            transition = t;
            director->replaceScene(t);
        }
        ASSERT_GT(runUntilIncoming(), 0);
        EXPECT_TRUE(touchesOn());
        EXPECT_EQ(transition.get(), nullptr) << "the transition is freed once replaced";
        const std::vector<std::string> expected = {"exitStart A", "enter B", "exit A", "enterDone B", "cleanup A"};
        EXPECT_EQ(log, expected);
        EXPECT_TRUE(outgoing->isVisible());
        EXPECT_TRUE(incoming->isVisible());
        EXPECT_EQ(incoming->position(), CGPoint(0, 0));
        EXPECT_EQ(incoming->scale(), 1.f);
        EXPECT_EQ(incoming->rotation(), 0.f);
        EXPECT_FALSE(incoming->camera()->dirty());
        for (CCScene* s : {static_cast<CCScene*>(outgoing), static_cast<CCScene*>(incoming)}) {
            if (auto* g = dynamic_cast<CCGridBase*>(s->grid())) {
                EXPECT_FALSE(g->active());
            }
        }
        frame();
        EXPECT_EQ(log.size(), expected.size()) << "nothing more after the hand-over";
        // Swap the roles for the next class: the old outgoing scene becomes the incoming one.
        std::swap(outgoing, incoming);
        outgoing->name = "A";
        incoming->name = "B";
        incoming->setGrid(nullptr);
        outgoing->setGrid(nullptr);
    }
}

TEST_F(TransitionLifecycleTest, PushedTransitionLeavesTheOutgoingSceneUncleaned) {
    {
        AutoreleasePool p;
        director->pushScene(CCTransitionFade::transitionWithDuration(0.2f, incoming));
    }
    ASSERT_GT(runUntilIncoming(), 0);
    EXPECT_EQ(count("exit A"), 1);
    EXPECT_EQ(count("cleanup A"), 0);
    EXPECT_EQ(director->sceneStackCount(), 2u);
    // Popping brings it back with its enter messages.
    log.clear();
    director->popScene();
    frame();
    EXPECT_EQ(director->runningScene(), outgoing);
    EXPECT_EQ(count("enter A"), 1);
}

TEST_F(TransitionLifecycleTest, TransitionToTheRunningSceneIsRefused) {
    for (const auto& [name, make] : allTransitions()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(make(0.4f, outgoing), nullptr);
        EXPECT_EQ(make(0.4f, nullptr), nullptr);
    }
    frame();
    EXPECT_EQ(director->runningScene(), outgoing);
    EXPECT_TRUE(log.empty());
}

TEST_F(TransitionLifecycleTest, TouchesStayOffWhileRunningAndComeBack) {
    {
        AutoreleasePool p;
        director->replaceScene(CCTransitionSlideInL::transitionWithDuration(0.3f, incoming));
    }
    frame();
    EXPECT_FALSE(touchesOn());
    frame();
    EXPECT_FALSE(touchesOn());
    ASSERT_GT(runUntilIncoming(), 0);
    EXPECT_TRUE(touchesOn());
}

TEST_F(TransitionLifecycleTest, FinishHidesTheOutgoingSceneUntilTheHandOver) {
    CCTransitionScene* t = nullptr;
    {
        AutoreleasePool p;
        t = CCTransitionMoveInL::transitionWithDuration(0.3f, incoming);
        director->replaceScene(t);
    }
    frame();
    ASSERT_EQ(director->runningScene(), t);
    outgoing->setScale(3);
    t->finish();
    EXPECT_FALSE(outgoing->isVisible());
    EXPECT_EQ(outgoing->scale(), 1.f);
    EXPECT_TRUE(incoming->isVisible());
    // The hand-over is scheduled (a new interval-0 timer fires from its second tick); until then the
    // outgoing scene stays hidden.
    frame();
    EXPECT_FALSE(outgoing->isVisible());
    EXPECT_EQ(director->runningScene(), t);
    // setNewScene: the replacement is asked for and the outgoing scene is visible again; the director
    // switches in the same frame.
    frame();
    EXPECT_TRUE(outgoing->isVisible());
    EXPECT_EQ(director->runningScene(), incoming);
}

TEST_F(TransitionLifecycleTest, WithNoSceneRunningAnEmptySceneStandsIn) {
    director->end();
    log.clear();
    {
        AutoreleasePool p;
        CCTransitionScene* t = CCTransitionShrinkGrow::transitionWithDuration(0.2f, incoming);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->outScene(), nullptr);
        director->runWithScene(t);
    }
    ASSERT_GT(runUntilIncoming(), 0);
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(count("enter B"), 1);
    EXPECT_EQ(count("enterDone B"), 1);
}

TEST_F(TransitionLifecycleTest, SceneOrderPerClass) {
    for (const auto& [name, make] : allTransitions()) {
        SCOPED_TRACE(name);
        CCTransitionScene* t = make(1, incoming);
        ASSERT_NE(t, nullptr);
        const bool behind = name == "SlideInL" || name == "SlideInT" || name == "TurnOffTiles" ||
                            (name.rfind("Fade", 0) == 0 && name != "Fade") || name == "PageTurn" ||
                            name.rfind("Progress", 0) == 0;
        EXPECT_EQ(t->isInSceneOnTop(), !behind);
    }
}

TEST_F(TransitionLifecycleTest, TransitionReplacedBeforeItRanIsFreed) {
    WeakRef<CCTransitionScene> never;
    {
        AutoreleasePool p;
        CCTransitionScene* t = CCTransitionFadeTR::transitionWithDuration(0.3f, incoming);
        never = t;
        director->replaceScene(t);
        director->replaceScene(RecordingScene::make("C", &log, ccc4(255, 255, 255, 255)));
    }
    frame();
    EXPECT_EQ(never.get(), nullptr);
    EXPECT_EQ(count("enter B"), 0);
    EXPECT_TRUE(touchesOn());
}

TEST_F(TransitionLifecycleTest, ATransitionCutShortCleansUpItsOutgoingScene) {
    // The outgoing scene keeps an endless action on a child; a transition to B is left before its hand-over
    // in each way a running scene can be left.
    const struct {
        const char* how;
        std::function<void(CCDirector*, CCScene* next)> leave;
    } cases[] = {
        {"replaced by a scene", [](CCDirector* d, CCScene* next) { d->replaceScene(next); }},
        {"replaced by a transition",
         [](CCDirector* d, CCScene* next) { d->replaceScene(CCTransitionFade::transitionWithDuration(0.2f, next)); }},
        {"the director ended", [](CCDirector* d, CCScene*) { d->end(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        log.clear();
        if (!director->runningScene()) {
            AutoreleasePool p;
            director->runWithScene(outgoing);
        }
        if (director->runningScene() != outgoing) {
            AutoreleasePool p;
            director->replaceScene(outgoing);
            frame();
        }
        Ref<CCNode> spinner = CCNode::node();
        outgoing->addChild(spinner);
        spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(1.0f, 90)));
        ASSERT_EQ(director->actionManager()->numberOfRunningActionsInTarget(spinner), 1u);
        Ref<CCScene> next = RecordingScene::make("C", &log, ccc4(255, 255, 255, 255));
        {
            AutoreleasePool p;
            director->replaceScene(CCTransitionMoveInL::transitionWithDuration(1.0f, incoming));
        }
        frame();
        frame();
        ASSERT_EQ(director->runningScene()->isTransition(), true);
        log.clear();
        {
            AutoreleasePool p;
            c.leave(director, next);
        }
        for (int i = 0; i < 40 && director->runningScene() && director->runningScene() != next; ++i) frame();
        EXPECT_EQ(count("exit A"), 1);
        EXPECT_EQ(count("cleanup A"), 1) << "the outgoing scene is left for good";
        EXPECT_EQ(director->actionManager()->numberOfRunningActionsInTarget(spinner), 0u)
            << "its actions are gone while its nodes still live";
        spinner->removeFromParentAndCleanup(true);
    }
}

TEST_F(TransitionLifecycleTest, NothingOutlivesAFinishedTransition) {
    // A first run makes what the frames keep (the grid's shader, caches).
    auto runOnce = [&](CCScene* next) {
        {
            AutoreleasePool p;
            director->replaceScene(CCTransitionSplitCols::transitionWithDuration(0.2f, next));
        }
        for (int i = 0; i < 100 && director->runningScene() != next; ++i) frame();
    };
    runOnce(incoming);
    std::swap(outgoing, incoming);
    outgoing->setGrid(nullptr);
    incoming->setGrid(nullptr);
    frame();
    const long before = NSObject::liveObjectCount();
    runOnce(incoming);
    frame();
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

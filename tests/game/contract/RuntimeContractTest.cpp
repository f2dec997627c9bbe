// What the level screens rely on of timers and actions: a level controller paused in the scheduler keeps
// running its actions (the revive offer opens from a delayed block on a paused controller), pausing a node
// pauses that node alone, and a node removed with clean-up never runs a block it was still waiting to run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimedNode.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "director/CCDirector.h"
#include "math/CGPointExtension.h"
#include "nodes/CCScene.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"

namespace {

// A running scene on the shared director whose scheduler the test steps by hand.
class RuntimeContract : public ::testing::Test {
protected:
    void SetUp() override {
        scene = CCScene::node();
        scene->onEnter();
    }
    void TearDown() override {
        scene->removeAllChildrenWithCleanup(true);
        scene->onExit();
    }
    TimedNode* node(CCNode* parent) {
        TimedNode* n = obelCreate<TimedNode>();
        parent->addChild(n);
        return n;
    }
    // A timer on `n` every frame and a block after `delay` s that records `name`.
    void timerAndDelayedBlock(TimedNode* n, float delay, const std::string& name) {
        n->schedule(schedule_selector(TimedNode::tick));
        n->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                         CCCallBlock::actionWithBlock([this, name] { fired.push_back(name); })));
    }
    void step(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) scheduler()->update(dt);
    }
    static CCScheduler* scheduler() { return CCDirector::sharedDirector()->scheduler(); }

    AutoreleasePool pool;
    CCScene* scene = nullptr;
    std::vector<std::string> fired;
};

}  // namespace

TEST_F(RuntimeContract, APausedTargetKeepsItsActionsSoItsDelayedBlocksStillFire) {
    TimedNode* controller = node(scene);
    timerAndDelayedBlock(controller, 1.0f, "revive offer");
    controller->runAction(CCMoveBy::actionWithDuration(2.0f, ccp(200, 0)));
    step(2);  // a new timer starts counting on its first frame
    const int ticksBefore = controller->ticks;
    ASSERT_EQ(ticksBefore, 1);

    scheduler()->pauseTarget(controller);
    EXPECT_TRUE(scheduler()->isTargetPaused(controller));
    step(9);  // 1.1 s in all
    EXPECT_EQ(controller->ticks, ticksBefore) << "selectors stop";
    EXPECT_EQ(fired, std::vector<std::string>{"revive offer"}) << "the delayed block fires at 1 s";
    // (an action's first frame only starts its clock: ten frames of motion)
    EXPECT_NEAR(controller->position().x, 100.0f, 0.5f) << "running actions go on";

    scheduler()->resumeTarget(controller);
    step(1);
    EXPECT_EQ(controller->ticks, ticksBefore + 1);
}

TEST_F(RuntimeContract, PausingANodePausesItsOwnSelectorsAndActionsOnly) {
    TimedNode* parent = node(scene);
    TimedNode* child = node(parent);
    timerAndDelayedBlock(parent, 0.5f, "parent");
    timerAndDelayedBlock(child, 0.5f, "child");
    step(2);
    parent->pauseSchedulerAndActions();
    step(5);
    EXPECT_EQ(parent->ticks, 1);
    EXPECT_EQ(child->ticks, 6);
    EXPECT_EQ(fired, std::vector<std::string>{"child"});
    EXPECT_EQ(parent->numberOfRunningActions(), 1u) << "paused, not stopped";

    parent->resumeSchedulerAndActions();
    step(4);
    EXPECT_EQ(parent->ticks, 5);
    EXPECT_EQ(fired, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(RuntimeContract, RemovalWithCleanUpCancelsPendingDelayedBlocks) {
    struct Case {
        const char* name;
        void (*remove)(CCNode* parent, TimedNode* n);
        bool cleanup;
    };
    const Case cases[] = {
        {"removeFromParentAndCleanup YES", [](CCNode*, TimedNode* n) { n->removeFromParentAndCleanup(true); }, true},
        {"removeChildByTag cleanup YES", [](CCNode* p, TimedNode*) { p->removeChildByTag(7, true); }, true},
        {"removeFromParentAndCleanup NO", [](CCNode*, TimedNode* n) { n->removeFromParentAndCleanup(false); }, false},
    };
    for (const Case& c : cases) {
        fired.clear();
        TimedNode* n = node(scene);
        Ref<TimedNode> keep(n);
        n->setTag(7);
        timerAndDelayedBlock(n, 0.5f, c.name);
        step(2);
        c.remove(scene, n);
        EXPECT_EQ(n->parent(), nullptr) << c.name;
        step(6);
        EXPECT_TRUE(fired.empty()) << c.name << ": off stage nothing runs";
        // Put back on stage: only a node removed without clean-up still has its block to run.
        scene->addChild(n);
        step(6);
        EXPECT_EQ(fired.size(), c.cleanup ? 0u : 1u) << c.name;
        EXPECT_EQ(n->ticks, c.cleanup ? 1 : 7) << c.name;
        n->removeFromParentAndCleanup(true);
    }
}

TEST_F(RuntimeContract, ANodeThatRemovesItselfTakesItsParentFirst) {
    // A block that removes its node and then acts on the parent must read the parent before the removal.
    TimedNode* n = node(scene);
    CCNode* parentSeen = nullptr;
    CCNode* parentAfter = scene;
    n->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.2f), CCCallBlockN::actionWithBlock([&](CCNode* self) {
                                         parentSeen = self->parent();
                                         self->removeFromParentAndCleanup(true);
                                         parentAfter = self->parent();
                                     })));
    step(4);
    EXPECT_EQ(parentSeen, scene);
    EXPECT_EQ(parentAfter, nullptr);
    EXPECT_EQ(scene->children() ? scene->children()->count() : 0u, 0u);
}

TEST_F(RuntimeContract, StoppingAMissingTagChangesNothingAndASequenceOfOneIsThatAction) {
    TimedNode* n = node(scene);
    CCAction* move = CCMoveBy::actionWithDuration(1.0f, ccp(10, 0));
    move->setTag(3);
    n->runAction(move);
    n->stopActionByTag(4);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    n->stopActionByTag(3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->stopActionByTag(3);  // again: nothing

    CCFiniteTimeAction* only = CCDelayTime::actionWithDuration(0.4f);
    EXPECT_EQ(CCSequence::actionWithArray(std::vector<CCFiniteTimeAction*>{only}), only);
    // A spawn lasts as long as its longest action.
    CCFiniteTimeAction* spawn =
        CCSpawn::actions(CCDelayTime::actionWithDuration(0.3f), CCMoveBy::actionWithDuration(0.7f, ccp(1, 1)));
    EXPECT_FLOAT_EQ(spawn->duration(), 0.7f);
}

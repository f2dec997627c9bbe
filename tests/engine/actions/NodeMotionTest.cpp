#include <gtest/gtest.h>

#include "ActionRunner.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionTransform.h"
#include "nodes/CCNodeRGBA.h"

TEST_F(ActionRunner, MotionHelpersStopRunningActionsAndEndExactlyAtTheirTargets) {
    struct Case {
        const char* name;
        std::function<void(CCNode*)> start;
        CGPoint end;
        int frames;  // 0.1 s frames until the node must stand at the end
    };
    const Case cases[] = {
        {"enter", [](CCNode* n) { n->doEnter(ccp(160, 240), 0.5f, 0.3f); }, ccp(160, 240), 7},
        {"out", [](CCNode* n) { n->doOut(ccp(-200, 10), 0.3f); }, ccp(-200, 10), 5},
        {"delay move", [](CCNode* n) { n->doDelayMove(0.2f, ccp(33, 44), 0.3f); }, ccp(33, 44), 7},
        {"delay move elastic", [](CCNode* n) { n->doDelayMove2(0.2f, ccp(-7, 300), 0.4f, 0.5f); }, ccp(-7, 300), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->setPosition(ccp(1, 2));
        node->runAction(CCMoveBy::actionWithDuration(10.f, ccp(1000, 0)));
        node->runAction(CCRotateBy::actionWithDuration(10.f, 90.f));
        c.start(node);
        EXPECT_EQ(node->numberOfRunningActions(), 1u);
        ticks(c.frames, 0.1f);
        EXPECT_EQ(node->position(), c.end);
        EXPECT_EQ(node->rotation(), 0.f);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(ActionRunner, SecondDoOutReplacesTheFirst) {
    node->doOut(ccp(100, 0), 1.f);
    ticks(3, 0.1f);
    node->doOut(ccp(0, 50), 0.2f);
    ticks(4, 0.1f);
    EXPECT_EQ(node->position(), ccp(0, 50));
}

TEST(NodeMotion, KeyFromTag) {
    CCNode* n = CCNode::node();
    n->setTag(7);
    EXPECT_EQ(n->keyFromTag(), "tk-7");
    n->setTag(-1);
    EXPECT_EQ(n->keyFromTag(), "tk--1");
}

TEST_F(ActionRunner, RunActionAndRemoveFromParentFadesThenLeaves) {
    CCNodeRGBA* child = CCNode::node<CCNodeRGBA>();
    node->addChild(child);  // the parent is running, so the child runs too
    child->setOpacity(255);
    const uint32_t before = child->retainCount();
    {
        AutoreleasePool pool;  // so that only the manager holds the action afterwards
        CCAction* seq = child->runActionAndRemoveFromParent(CCFadeOut::actionWithDuration(0.5f));
        EXPECT_NE(dynamic_cast<CCSequence*>(seq), nullptr);
        EXPECT_EQ(child->getActionByTag(-1), seq);
    }
    EXPECT_EQ(child->retainCount(), before);  // a node is retained neither by the manager nor by calls to it
    ticks(4, 0.125f);
    EXPECT_EQ(child->opacity(), 63);  // 255 x 0.25 truncated, still running
    EXPECT_EQ(child->parent(), node);
    tick(0.125f);
    EXPECT_EQ(child->opacity(), 0);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(node->childrenCount(), 0u);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    EXPECT_EQ(child->retainCount(), before - 1);  // neither the parent nor the finished action holds it
}

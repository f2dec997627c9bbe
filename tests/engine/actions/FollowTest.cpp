/*
 * Checks the action that moves a layer so that a followed node stays in the middle of the screen,
 * optionally held inside a world rectangle. The fixture fixes the screen at 480 x 320, so the
 * layer's wanted position is (240, 160) minus the followed node's position. Most tests start the
 * action and call step() by hand; the last one uses an action manager to show when the action
 * ends.
 */
#include <gtest/gtest.h>

#include "actions/CCActionManager.h"
#include "actions/CCFollow.h"
#include "director/CCDirector.h"
#include "nodes/CCNode.h"

namespace {
class FollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The follow action reads the screen size from the shared director, so it is set before a
        // test creates one. The numbers below depend on its half, 240 x 160.
        CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(480, 320));
        layer = CCNode::node();
        hero = CCNode::node();
        layer->addChild(hero);
    }
    CCNode* layer = nullptr;
    CCNode* hero = nullptr;
};
}  // namespace

// The followed node at (100, 50) gives 240 - 100 = 140 and 160 - 50 = 110.
TEST_F(FollowTest, WithoutBoundaryCentresTheFollowedNode) {
    CCFollow* f = CCFollow::actionWithTarget(hero);
    f->startWithTarget(layer);
    hero->setPosition(ccp(100, 50));
    f->step(0.f);
    EXPECT_EQ(layer->position(), ccp(140, 110));
    EXPECT_FALSE(f->boundarySet());
}

// The wanted position is clamped per axis. With a world 960 wide, x may range from -480 to 0:
// following 700 wants 240 - 700 = -460, which fits, while 2000 wants -1760 and stops at -480. The
// narrow world is 400 wide, so its limits would be 180 and 100, and x takes their middle, 140.
TEST_F(FollowTest, WorldRectangleLimitsTheMovement) {
    struct Case {
        CGRect world;
        CGPoint followed;
        CGPoint expected;
        bool fullyCovered;
    };
    const Case cases[] = {
        {CGRectMake(0, 0, 960, 320), ccp(100, 50), ccp(0, 0), false},       // left edge of the world
        {CGRectMake(0, 0, 960, 320), ccp(700, 50), ccp(-460, 0), false},    // inside: x follows, y fixed
        {CGRectMake(0, 0, 960, 320), ccp(2000, 300), ccp(-480, 0), false},  // right edge
        {CGRectMake(0, 0, 100, 100), ccp(700, 50), ccp(-1, -1), true},      // smaller than the screen
        {CGRectMake(-100, -50, 400, 640), ccp(240, 0), ccp(140, 50), false},  // narrow: x centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.followed.x << "," << c.followed.y);
        CCFollow* f = CCFollow::actionWithTarget(hero, c.world);
        EXPECT_TRUE(f->boundarySet());
        EXPECT_EQ(f->boundaryFullyCovered(), c.fullyCovered);
        // A position that no clamped case expects. It shows both that the layer was written, even
        // to (0, 0), and that a fully covered boundary leaves it untouched.
        layer->setPosition(ccp(-1, -1));
        f->startWithTarget(layer);
        hero->setPosition(c.followed);
        f->step(0.f);
        EXPECT_EQ(layer->position(), c.expected);
    }
}

// Where the world is smaller than the screen, the two limits would cross. For width 100 they are
// 380 and 0, so both become the average, 190; for height 100 they are 220 and 0, giving 110.
TEST_F(FollowTest, BoundaryComputation) {
    CCFollow* f = CCFollow::actionWithTarget(hero, CGRectMake(0, 0, 960, 320));
    EXPECT_FLOAT_EQ(f->leftBoundary(), -480.f);
    EXPECT_FLOAT_EQ(f->rightBoundary(), 0.f);
    EXPECT_FLOAT_EQ(f->topBoundary(), 0.f);
    EXPECT_FLOAT_EQ(f->bottomBoundary(), 0.f);
    CCFollow* small = CCFollow::actionWithTarget(hero, CGRectMake(0, 0, 100, 100));
    EXPECT_FLOAT_EQ(small->leftBoundary(), 190.f);
    EXPECT_FLOAT_EQ(small->rightBoundary(), 190.f);
    EXPECT_FLOAT_EQ(small->topBoundary(), 110.f);
    EXPECT_FLOAT_EQ(small->bottomBoundary(), 110.f);
}

TEST_F(FollowTest, TurningTheBoundaryOffFollowsFreely) {
    CCFollow* f = CCFollow::actionWithTarget(hero, CGRectMake(0, 0, 960, 320));
    f->startWithTarget(layer);
    hero->setPosition(ccp(100, 50));
    // The computed limits stay stored, but step() stops applying them once the flag is off.
    f->setBoundarySet(false);
    f->step(0.f);
    EXPECT_EQ(layer->position(), ccp(140, 110));
    // A follow made without a rectangle has all-zero boundaries when turned on.
    CCFollow* g = CCFollow::actionWithTarget(hero);
    g->startWithTarget(layer);
    g->setBoundarySet(true);
    g->step(0.f);
    EXPECT_EQ(layer->position(), ccp(0, 0));
}

// The copy takes the tag but has no followed node, so it counts as done and is of no use for
// following.
TEST_F(FollowTest, RetainsTheFollowedNodeAndCopiesOnlyTheTag) {
    uint32_t before = hero->retainCount();
    CCFollow* f = CCFollow::actionWithTarget(hero);
    EXPECT_EQ(hero->retainCount(), before + 1);
    f->setTag(9);
    Ref<CCFollow> c = Ref<CCFollow>::adopt(f->copy());
    EXPECT_EQ(c->tag(), 9);
    EXPECT_EQ(c->followedNode(), nullptr);
    EXPECT_TRUE(c->isDone());  // nothing to follow
}

TEST_F(FollowTest, DoneAtTheFirstCheckAfterTheFollowedNodeStopsRunningButTheStepStillMoves) {
    Ref<CCActionManager> m = Ref<CCActionManager>::adopt(new CCActionManager());
    // isDone() depends on whether the followed node is running, so the hero must enter first. The
    // layer never enters; the false argument registers the action unpaused all the same.
    hero->onEnter();
    CCFollow* f = CCFollow::actionWithTarget(hero);
    EXPECT_FALSE(f->isDone());
    m->addAction(f, layer, false);
    hero->setPosition(ccp(100, 50));
    m->update(0.1f);
    EXPECT_EQ(layer->position(), ccp(140, 110));
    EXPECT_EQ(m->numberOfRunningActionsInTarget(layer), 1u);
    hero->onExit();
    hero->setPosition(ccp(200, 50));
    // The manager steps an action before asking whether it is done, hence one more move: 240 - 200
    // = 40.
    m->update(0.1f);
    EXPECT_EQ(layer->position(), ccp(40, 110));  // the last step moved it
    EXPECT_EQ(m->numberOfRunningActionsInTarget(layer), 0u);
}

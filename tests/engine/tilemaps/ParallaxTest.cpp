/*
 * Checks CCParallaxNode by placing children with a ratio and an offset, moving the node or its
 * parent, and comparing the children's positions. Children are placed once when added and again in
 * visit(), which recomputes them only if the node's absolute position differs from the last one it
 * saw. The expected values after a visit follow −absolute + absolute × ratio + offset for each
 * axis. A move therefore shows in the children only after visit() has run.
 */
#include <gtest/gtest.h>

#include "math/CGGeometry.h"
#include "tilemaps/CCParallaxNode.h"

namespace {

void expectAt(const CCNode* n, float x, float y) {
    EXPECT_FLOAT_EQ(n->position().x, x);
    EXPECT_FLOAT_EQ(n->position().y, y);
}

}  // namespace

TEST(Parallax, ChildrenMoveByTheirRatioOfTheNodesMovement) {
    CCParallaxNode* p = CCNode::node<CCParallaxNode>();
    CCNode* far = CCNode::node();
    CCNode* still = CCNode::node();
    CCNode* fixed = CCNode::node();
    p->addChild(far, 1, ccp(0.5f, 0), ccp(100, 50));
    p->addChild(still, 2, ccp(0, 0), ccp(10, 10));
    p->addChild(fixed, 3, ccp(1, 1), ccp(0, 0));
    expectAt(far, 100, 50);
    EXPECT_EQ(far->zOrder(), 1);
    EXPECT_EQ(p->childrenCount(), 3u);
    EXPECT_EQ(p->parallaxArray()->count, 3u);

    // Setting the position alone leaves the children where they are; the visit() that follows
    // moves them. For `far`, x is 200 − 200 × 0.5 + 100 = 200, while y stays at its offset of 50.
    p->setPosition(ccp(-200, 0));
    p->visit();
    expectAt(far, 200, 50);  // on screen: −200 + 200 = 0, half of the node's move
    expectAt(still, 210, 10);  // cancels the move entirely
    expectAt(fixed, 0, 0);     // moves with the node
    EXPECT_FLOAT_EQ(p->convertToWorldSpace(far->position()).x, 0);
}

TEST(Parallax, PositionsAreSetAtAddingFromTheNodesOwnPosition) {
    CCNode* parent = CCNode::node();
    parent->setPosition(ccp(1000, 1000));
    CCParallaxNode* p = CCNode::node<CCParallaxNode>();
    parent->addChild(p);
    p->setPosition(ccp(40, 20));
    CCNode* c = CCNode::node();
    // Adding uses position × ratio + offset without the −absolute term, so the child starts at
    // (21, 7) until a visit recomputes it.
    p->addChild(c, 0, ccp(0.5f, 0.25f), ccp(1, 2));
    expectAt(c, 40 * 0.5f + 1, 20 * 0.25f + 2);  // the node's own position, not the absolute one
}

TEST(Parallax, MovingAnAncestorRepositionsTheChildren) {
    CCNode* parent = CCNode::node();
    CCParallaxNode* p = CCNode::node<CCParallaxNode>();
    parent->addChild(p);
    CCNode* c = CCNode::node();
    p->addChild(c, 0, ccp(0.5f, 0.5f), ccp(0, 0));
    parent->setPosition(ccp(-100, 40));
    p->visit();
    EXPECT_EQ(p->absolutePosition_().x, -100);
    // The node itself never moved: its absolute position (−100, 40) comes from the parent, giving
    // 100 − 50 = 50 and −40 + 20 = −20.
    expectAt(c, 50, -20);
    // A child moved by other code keeps that place until the absolute position changes again.
    c->setPosition(ccp(7, 7));
    p->visit();
    expectAt(c, 7, 7);
    parent->setPosition(ccp(-100, 50));
    p->visit();
    expectAt(c, 50, -25);
}

TEST(Parallax, NoUpdateAtTheStartingLastPosition) {
    CCParallaxNode* p = CCNode::node<CCParallaxNode>();
    CCNode* c = CCNode::node();
    p->addChild(c, 0, ccp(0.5f, 0.5f), ccp(3, 4));
    c->setPosition(ccp(99, 99));
    p->setPosition(ccp(-100, -100));
    p->visit();
    expectAt(c, 99, 99);  // equal to the initial last position: nothing recomputed
    p->setPosition(ccp(-100, -101));
    p->visit();
    // One changed axis is enough to recompute both: x = 100 − 50 + 3 = 53, y = 101 − 50.5 + 4 =
    // 54.5.
    expectAt(c, 53, 54.5f);
}

TEST(Parallax, PlainAddChildIsIgnoredAndRemovingDropsTheEntry) {
    CCParallaxNode* p = CCNode::node<CCParallaxNode>();
    CCNode* plain = CCNode::node();
    p->addChild(plain, 0, 5);
    p->addChild(plain);
    EXPECT_EQ(p->childrenCount(), 0u);
    EXPECT_EQ(plain->parent(), nullptr);

    CCNode* a = CCNode::node();
    CCNode* b = CCNode::node();
    a->setTag(7);
    p->addChild(a, 0, ccp(1, 1), CGPointZero);
    p->addChild(b, 0, ccp(0.5f, 0.5f), CGPointZero);
    EXPECT_EQ(a->tag(), 7);  // the child's own tag is kept
    EXPECT_EQ(p->getChildByTag(7), a);
    p->addChild(a, 0, ccp(0, 0), CGPointZero);  // already a child: no second entry
    EXPECT_EQ(p->parallaxArray()->count, 2u);

    // The extra reference keeps `a` alive after its removal, so that it can still be moved and
    // inspected; the release() below balances it.
    a->retain();
    p->removeChild(a, true);
    EXPECT_EQ(p->parallaxArray()->count, 1u);
    EXPECT_EQ(static_cast<CGPointObject*>(p->parallaxArray()->items[0])->child(), b);
    p->setPosition(ccp(10, 10));
    a->setPosition(ccp(1, 1));
    p->visit();
    expectAt(a, 1, 1);  // no longer touched
    expectAt(b, -5, -5);
    a->release();

    p->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(p->parallaxArray()->count, 0u);
    EXPECT_EQ(p->childrenCount(), 0u);
}

TEST(Parallax, ChildrenAndEntriesAreFreedWithTheNode) {
    CCNode::node();  // the shared services a first node starts
    const long before = NSObject::liveObjectCount();
    {
        AutoreleasePool pool;
        CCParallaxNode* p = CCNode::node<CCParallaxNode>();
        p->addChild(CCNode::node(), 0, ccp(0.5f, 0.5f), CGPointZero);
        p->addChild(CCNode::node(), 1, ccp(0.2f, 0.2f), CGPointZero);
    }
    // The count is read after the block because the pool frees the autoreleased node, its children
    // and their entries only when it goes out of scope.
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

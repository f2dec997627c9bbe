/*
 * Checks the control point list and the cardinal spline actions built on it. A list is filled,
 * handed to an action, and the action is started on a node before update moves the node to a
 * chosen progress. The absolute and relative forms, their copies and reverses, outside moves and
 * very short lists are covered. Lists are passed by pointer, so several actions may work from the
 * same points.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "ActionRunner.h"
#include "ActionTestSupport.h"
#include "actions/CCActionCatmullRom.h"
#include "math/CGPointExtension.h"

namespace {
CCPointArray* points(std::initializer_list<CGPoint> list) {
    // The capacity is not a limit: the five-point line below passes through here too.
    CCPointArray* a = CCPointArray::arrayWithCapacity(4);
    for (const CGPoint& p : list) a->addControlPoint(p);
    return a;
}
}  // namespace

TEST(PointArray, ClampedLookupEditingAndReversal) {
    CCPointArray* a = points({ccp(1, 1), ccp(2, 2)});
    // An index outside the list is clamped to the nearest end, so -1 gives the first point and 5
    // the last.
    EXPECT_EQ(a->getControlPointAtIndex(-1), ccp(1, 1));
    EXPECT_EQ(a->getControlPointAtIndex(5), ccp(2, 2));
    // The list grows to (0,0), (1,1), (2,2). Index 2 then becomes (3,3), (4,4) is appended, and
    // removing index 1 takes out (1,1).
    a->insertControlPoint(ccp(0, 0), 0);
    a->replaceControlPoint(ccp(3, 3), 2);
    a->addControlPoint(ccp(4, 4));
    a->removeControlPointAtIndex(1);
    EXPECT_EQ(a->controlPoints(), (std::vector<CGPoint>{ccp(0, 0), ccp(3, 3), ccp(4, 4)}));

    CCPointArray* r = a->reverse();
    EXPECT_EQ(r->controlPoints(), (std::vector<CGPoint>{ccp(4, 4), ccp(3, 3), ccp(0, 0)}));
    // Matching r after the in-place reversal also shows that reverse() left the list itself in its
    // old order.
    a->reverseInline();
    EXPECT_EQ(a->controlPoints(), r->controlPoints());
    CCPointArray* one = points({ccp(7, 7)});
    one->reverseInline();
    EXPECT_EQ(one->getControlPointAtIndex(0), ccp(7, 7));

    auto c = adopt(a->copy());
    c->addControlPoint(ccp(9, 9));
    EXPECT_EQ(c->count(), 4u);
    // The copy has its own storage, so the fourth point does not show up here.
    EXPECT_EQ(a->count(), 3u);
    EXPECT_EQ(CCPointArray::arrayWithCapacity(0)->getControlPointAtIndex(3), CGPointZero);  // empty list
}

TEST(Spline, SegmentsAndEnds) {
    // Five points on a line: the spline through them is the line, segment i covers t in [i/4, (i+1)/4).
    CCPointArray* line = points({ccp(0, 0), ccp(100, 0), ccp(200, 0), ccp(300, 0), ccp(400, 0)});
    CCNode* n = CCNode::node();
    CCCardinalSplineTo* s = CCCardinalSplineTo::actionWithDuration(1.f, line, 0.f);
    s->startWithTarget(n);
    s->update(0.f);
    EXPECT_EQ(n->position(), ccp(0, 0));
    // t = 0.6: segment 2 (between points 2 and 3) at lt 0.4. With tension 1 the tangents vanish and
    // the segment follows 3 lt² - 2 lt³ = 0.352.
    CCCardinalSplineTo* flat = CCCardinalSplineTo::actionWithDuration(1.f, line, 1.f);
    flat->startWithTarget(n);
    flat->update(0.6f);
    // Segment 2 starts at x = 200 and is 100 long, which gives 200 + 35.2.
    expectPoint(n->position(), ccp(235.2f, 0));
    // The other action has left the node at 235.2. Starting again must take that as the new
    // reference, or the difference would be added to the end point as an outside move.
    s->startWithTarget(n);
    s->update(1.f);
    EXPECT_EQ(n->position(), ccp(400, 0));

    // The basis itself: passes through p1 at 0 and p2 at 1.
    expectPoint(ccCardinalSplineAt(ccp(0, 9), ccp(1, 2), ccp(3, 4), ccp(5, 0), 0.5f, 0.f), ccp(1, 2));
    // At the ends of the segment the outer points and the tension have no effect. They only shape
    // the way between.
    expectPoint(ccCardinalSplineAt(ccp(0, 9), ccp(1, 2), ccp(3, 4), ccp(5, 0), 0.5f, 1.f), ccp(3, 4));
}

TEST(Spline, CatmullRomIsTensionOneHalfAndCopiesShareThePoints) {
    CCPointArray* pts = points({ccp(0, 0), ccp(50, 80), ccp(120, 20), ccp(200, 100)});
    CCNode* a = CCNode::node();
    CCNode* b = CCNode::node();
    CCCatmullRomTo* cr = CCCatmullRomTo::actionWithDuration(2.f, pts);
    EXPECT_EQ(classOf(*cr), typeid(CCCatmullRomTo));
    EXPECT_EQ(cr->tension(), 0.5f);
    CCCardinalSplineTo* cs = CCCardinalSplineTo::actionWithDuration(2.f, pts, 0.5f);
    cr->startWithTarget(a);
    cs->startWithTarget(b);
    for (float t : {0.1f, 0.37f, 0.5f, 0.81f}) {
        cr->update(t);
        cs->update(t);
        // Exact equality is meant: with tension 0.5 both classes must go through the same
        // arithmetic.
        EXPECT_EQ(a->position(), b->position()) << t;
    }
    auto c = adopt(cr->copy());
    EXPECT_EQ(classOf(*c), typeid(CCCatmullRomTo));
    // The pointer itself is compared. A copy uses the same list, so a later edit of the points
    // would reach both actions.
    EXPECT_EQ(c->points(), pts);
    EXPECT_EQ(c->tension(), 0.5f);
}

TEST(Spline, ByActionEndsOffsetAndItsReverseRetracesThePath) {
    CCPointArray* offsets = points({ccp(0, 0), ccp(100, 0), ccp(100, 100)});
    CCNode* n = CCNode::node();
    n->setPosition(ccp(50, 50));
    CCCardinalSplineBy* by = CCCardinalSplineBy::actionWithDuration(1.f, offsets, 0.f);
    by->startWithTarget(n);
    by->update(1.f);
    EXPECT_EQ(n->position(), ccp(150, 150));

    auto* r = dynamic_cast<CCCardinalSplineBy*>(by->reverse());
    ASSERT_NE(r, nullptr);
    // Each point has the last one subtracted and the order is turned round: (100,0) - (100,100)
    // gives (0,-100), and (0,0) - (100,100) gives (-100,-100).
    EXPECT_EQ(r->points()->controlPoints(), (std::vector<CGPoint>{ccp(0, 0), ccp(0, -100), ccp(-100, -100)}));
    // The node must still stand at (150,150) here, because the reversed offsets count from
    // wherever it starts.
    r->startWithTarget(n);
    r->update(1.f);
    EXPECT_EQ(n->position(), ccp(50, 50));
    EXPECT_EQ(offsets->count(), 3u);  // the forward points are untouched
    EXPECT_EQ(classOf(*CCCatmullRomBy::actionWithDuration(1.f, offsets)->reverse()), typeid(CCCatmullRomBy));
}

TEST(Spline, AnOutsideMoveIsAddedOnlyInTheUpdateWhereItHappened) {
    CCPointArray* line = points({ccp(0, 0), ccp(100, 0)});
    CCNode* n = CCNode::node();
    CCCardinalSplineTo* s = CCCardinalSplineTo::actionWithDuration(1.f, line, 1.f);
    s->startWithTarget(n);
    s->update(0.5f);
    expectPoint(n->position(), ccp(50, 0));
    // The action notices this as the difference between the node's position and the one it last
    // set. Unlike the move and Bezier actions, it does not keep the difference for later updates.
    n->setPosition(ccpAdd(n->position(), ccp(10, 0)));
    s->update(0.6f);
    expectPoint(n->position(), ccp(64.8f + 10, 0));  // 3·0.36 - 2·0.216 of the way, plus the move
    s->update(0.7f);
    expectPoint(n->position(), ccp(78.4f, 0));  // no further outside move: the spline's own point
}

TEST(Spline, ShortPointListsPlaceOrDoNothing) {
    CCNode* n = CCNode::node();
    n->setPosition(ccp(5, 5));
    CCCardinalSplineTo* none = CCCardinalSplineTo::actionWithDuration(1.f, CCPointArray::arrayWithCapacity(0), 0.5f);
    none->startWithTarget(n);
    for (float t : {0.f, 0.5f, 1.f}) none->update(t);
    // With no points there is nowhere to go, so the node keeps its place at every progress, the
    // ends included.
    EXPECT_EQ(n->position(), ccp(5, 5));

    CCCardinalSplineTo* one = CCCardinalSplineTo::actionWithDuration(1.f, points({ccp(30, 40)}), 0.5f);
    one->startWithTarget(n);
    for (float t : {0.f, 0.5f, 1.f}) {
        one->update(t);
        // A single point serves as start and end, so the node stands on it from the first update
        // on.
        expectPoint(n->position(), ccp(30, 40), 1e-4f);
    }
    CCCardinalSplineBy* oneBy = CCCardinalSplineBy::actionWithDuration(1.f, points({ccp(1, 2)}), 0.5f);
    // Reversing must also cope with one point or none, where there are no differences between
    // neighbours to work from.
    EXPECT_NE(oneBy->reverse(), nullptr);
    CCCardinalSplineBy* noneBy = CCCardinalSplineBy::actionWithDuration(1.f, CCPointArray::arrayWithCapacity(0), 0.5f);
    EXPECT_NE(noneBy->reverse(), nullptr);
}

/*
 * Checks the actions that change a node's position, rotation, skew, scale, visibility, opacity and
 * colour. Many tests start an action by hand and feed it chosen progress values; the others run it
 * through the fixture's node and ticks, where elapsed time decides the progress. Starting comes
 * before updating, because the start reads the node's current state. The same node is often
 * reused, so the state left by one step is the start of the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "ActionRunner.h"
#include "ActionTestSupport.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionTransform.h"
#include "math/CGPointExtension.h"
#include "nodes/CCNodeRGBA.h"

namespace {
// Starts the action on the target and applies one progress value.
void at(CCActionInterval* a, NSObject* target, float t) {
    a->startWithTarget(target);
    a->update(t);
}
}  // namespace

TEST_F(ActionRunner, StackedMovesAddUp) {
    node->runAction(CCMoveBy::actionWithDuration(1.f, ccp(100, 0)));
    node->runAction(CCMoveBy::actionWithDuration(1.f, ccp(0, 50)));
    // The first tick counts as time zero whatever its length, so six ticks give 1.25 s, enough to
    // finish both moves.
    ticks(6, 0.25f);
    // Each move has to build on where the node stands. If each wrote its own start plus its own
    // share, the later one would wipe out the other.
    EXPECT_EQ(node->position(), ccp(100, 50));
}

TEST_F(ActionRunner, AnOutsideMoveShiftsTheRestOfAMoveTo) {
    node->runAction(CCMoveTo::actionWithDuration(1.f, ccp(100, 0)));
    tick(0.f);
    tick(0.5f);
    expectPoint(node->position(), ccp(50, 0));
    // The 10 points are kept to the end, so the move finishes at 110 and not at its stated target
    // of 100.
    node->setPosition(ccpAdd(node->position(), ccp(10, 0)));
    ticks(3, 0.5f);
    expectPoint(node->position(), ccp(110, 0));
}

TEST(TransformAction, MoveToReverseBeforeAndAfterStart) {
    CCMoveTo* m = CCMoveTo::actionWithDuration(1.f, ccp(100, 0));
    // Before a start the distance to travel is still zero, so the reverse is a move to (0,0).
    CCMoveBy* r0 = m->reverse();
    EXPECT_EQ(classOf(*r0), typeid(CCMoveTo));
    CCNode* n = CCNode::node();
    at(r0, n, 1.f);
    EXPECT_EQ(n->position(), ccp(0, 0));
    n->setPosition(ccp(20, 0));
    m->startWithTarget(n);
    // After starting at (20,0) the distance is (80,0). The reverse is a move to its negative taken
    // as an absolute place, so it ends at (-80,0) and not back at (20,0).
    CCMoveBy* r1 = m->reverse();
    CCNode* probe = CCNode::node();
    at(r1, probe, 1.f);
    EXPECT_EQ(probe->position(), ccp(-80, 0));
    auto c = adopt(m->copy());
    EXPECT_EQ(classOf(*c), typeid(CCMoveTo));
    // The copy keeps the absolute target, although the original had been started from (20,0)
    // before it was copied.
    at(c, probe, 1.f);
    EXPECT_EQ(probe->position(), ccp(100, 0));
}

TEST(TransformAction, RotateToTurnsTheShortestWay) {
    struct Case {
        float from, to;
        float start, end;  // the node's rotation at t = 0 and t = 1
        float mid;         // at t = 0.5
    };
    // The start is reduced to within one turn, then the difference is wrapped by 360 only when it
    // lies beyond 180 either way. For 10 to 350 the difference of 340 becomes -20, so the node
    // ends at -10, which is the same heading as 350.
    const Case cases[] = {
        {270, 0, 270, 360, 315},     // +90, not -270
        {-450, 0, -90, 0, -45},      // start reduced to -90
        {190, 10, 190, 10, 100},     // -180 is not wrapped
        {10, 190, 10, 190, 100},     // +180 is not wrapped either
        {0, 180, 0, 180, 90},
        {0, 181, 0, -179, -89.5f},   // one past +180: the other way round
        {0, -181, 0, 179, 89.5f},    // one past -180
        {10, 350, 10, -10, 0},       // -20 the short way
        {0, 90, 0, 90, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        CCNode* n = CCNode::node();
        n->setRotation(c.from);
        CCRotateTo* r = CCRotateTo::actionWithDuration(1.f, c.to);
        // Progress 0 already writes the reduced start, so -450 shows as -90 before any turning.
        at(r, n, 0.f);
        EXPECT_FLOAT_EQ(n->rotation(), c.start);
        r->update(0.5f);
        EXPECT_FLOAT_EQ(n->rotationX(), c.mid);
        EXPECT_FLOAT_EQ(n->rotationY(), c.mid);
        r->update(1.f);
        EXPECT_FLOAT_EQ(n->rotation(), c.end);
    }
    // A turn to a fixed angle offers no reverse. Callers get null and must check for it.
    EXPECT_EQ(CCRotateTo::actionWithDuration(1.f, 5.f)->reverse(), nullptr);
}

TEST(TransformAction, RotateBySkewAndScale) {
    CCNode* n = CCNode::node();
    n->setRotation(10);
    CCRotateBy* rb = CCRotateBy::actionWithDuration(1.f, 90.f, 30.f);
    at(rb, n, 0.5f);
    // Each axis has its own angle: 10 + 90/2 = 55 for x and 10 + 30/2 = 25 for y.
    EXPECT_FLOAT_EQ(n->rotationX(), 55.f);
    EXPECT_FLOAT_EQ(n->rotationY(), 25.f);
    CCRotateBy* rr = rb->reverse();
    n->setRotation(0);
    at(rr, n, 1.f);
    EXPECT_FLOAT_EQ(n->rotationX(), -90.f);
    EXPECT_FLOAT_EQ(n->rotationY(), -30.f);

    // Skew x is reduced modulo 180, y modulo 360.
    n->setSkewX(270);
    n->setSkewY(270);
    CCSkewTo* st = CCSkewTo::actionWithDuration(1.f, 0.f, 0.f);
    at(st, n, 0.f);
    EXPECT_FLOAT_EQ(n->skewX(), 90.f);
    EXPECT_FLOAT_EQ(n->skewY(), 270.f);
    // For y the difference from 270 to 0 is -270, which wraps to +90, so it ends at 360. For x the
    // reduced start of 90 goes straight down to 0.
    st->update(1.f);
    EXPECT_FLOAT_EQ(n->skewX(), 0.f);
    EXPECT_FLOAT_EQ(n->skewY(), 360.f);

    // A skew-by made through the skew-to constructor is a skew-by.
    n->setSkewX(5);
    n->setSkewY(0);
    CCSkewBy* sb = CCSkewBy::actionWithDuration(1.f, 20.f, -10.f);
    EXPECT_EQ(classOf(*sb), typeid(CCSkewBy));
    at(sb, n, 1.f);
    EXPECT_FLOAT_EQ(n->skewX(), 25.f);
    EXPECT_FLOAT_EQ(n->skewY(), -10.f);
    // The node stands at (25, -10), so subtracting the same amounts must bring back (5, 0).
    CCSkewBy* sbr = sb->reverse();
    at(sbr, n, 1.f);
    EXPECT_FLOAT_EQ(n->skewX(), 5.f);
    EXPECT_FLOAT_EQ(n->skewY(), 0.f);

    n->setScale(1.5f);
    CCScaleBy* s = CCScaleBy::actionWithDuration(1.f, 2.f);
    EXPECT_EQ(classOf(*s), typeid(CCScaleBy));
    // The factor applies to the scale found at the start: 1.5 x 2 = 3.
    at(s, n, 1.f);
    EXPECT_FLOAT_EQ(n->scaleX(), 3.f);
    EXPECT_FLOAT_EQ(n->scaleY(), 3.f);
    // The reverse uses the inverse factor, 1/2, rather than a negative one, and so brings 3 back
    // to 1.5.
    CCScaleBy* sr = s->reverse();
    EXPECT_EQ(classOf(*sr), typeid(CCScaleBy));
    at(sr, n, 1.f);
    EXPECT_FLOAT_EQ(n->scaleX(), 1.5f);
    // A scale-by with two different factors scales each axis by its own, both ways.
    n->setScaleX(1.5f);
    n->setScaleY(0.5f);
    CCScaleBy* s2 = CCScaleBy::actionWithDuration(1.f, 2.f, 3.f);
    // The scale moves linearly between start and product. Half way x is between 1.5 and 3, and y
    // between 0.5 and 1.5.
    at(s2, n, 0.5f);
    EXPECT_FLOAT_EQ(n->scaleX(), 2.25f);
    EXPECT_FLOAT_EQ(n->scaleY(), 1.f);
    s2->update(1.f);
    EXPECT_FLOAT_EQ(n->scaleX(), 3.f);
    EXPECT_FLOAT_EQ(n->scaleY(), 1.5f);
    at(s2->reverse(), n, 1.f);
    EXPECT_FLOAT_EQ(n->scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(n->scaleY(), 0.5f);
    n->setScale(1.5f);
    CCScaleTo* sto = CCScaleTo::actionWithDuration(1.f, 2.f, 4.f);
    // Here 2 and 4 are final scales and not factors, so half way from 1.5 gives 1.75 and 2.75.
    at(sto, n, 0.5f);
    EXPECT_FLOAT_EQ(n->scaleX(), 1.75f);
    EXPECT_FLOAT_EQ(n->scaleY(), 2.75f);
}

TEST(TransformAction, JumpsFollowParabolas) {
    CCNode* n = CCNode::node();
    CCJumpBy* j = CCJumpBy::actionWithDuration(1.f, ccp(100, 0), 50.f, 2);
    struct Step {
        float t;
        CGPoint at;
    };
    // With two jumps each takes half the time. At t = 0.125 the first jump is a quarter done, and
    // its height is 4 x 50 x 0.25 x 0.75 = 37.5. The peak comes at 0.25 and the landing at 0.5.
    const Step steps[] = {{0.f, ccp(0, 0)}, {0.125f, ccp(12.5f, 37.5f)}, {0.25f, ccp(25, 50)}, {0.5f, ccp(50, 0)}, {1.f, ccp(100, 0)}};
    j->startWithTarget(n);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        j->update(s.t);
        expectPoint(n->position(), s.at);
    }
    CCJumpBy* jr = j->reverse();
    // The reverse starts from (100,0), where the last step left the node.
    at(jr, n, 1.f);
    expectPoint(n->position(), ccp(0, 0));

    n->setPosition(ccp(10, 10));
    CCJumpTo* jt = CCJumpTo::actionWithDuration(1.f, ccp(60, 10), 20.f, 1);
    EXPECT_EQ(classOf(*jt), typeid(CCJumpTo));
    at(jt, n, 0.5f);
    // The target is absolute, so the distance is (50,0). Half way is the peak: x = 10 + 25 and y =
    // 10 + 20.
    expectPoint(n->position(), ccp(35, 30));
    jt->update(1.f);
    expectPoint(n->position(), ccp(60, 10));
}

TEST(TransformAction, BezierCoversOneMinusTheCubeOfTheRest) {
    CCNode* n = CCNode::node();
    n->setPosition(ccp(10, 0));
    // With all three points in one place their weights add up to 1 - (1 - t)³, so a single formula
    // covers the curve. At t = 0.5 that is 0.875, which puts x at 97.5.
    ccBezierConfig c{ccp(100, 0), ccp(100, 0), ccp(100, 0)};
    CCBezierBy* b = CCBezierBy::actionWithDuration(1.f, c);
    b->startWithTarget(n);
    for (float t : {0.f, 0.25f, 0.5f, 0.9f, 1.f}) {
        SCOPED_TRACE(t);
        b->update(t);
        expectPoint(n->position(), ccp(10 + 100 * (1 - std::pow(1 - t, 3.f)), 0));
    }
    CCBezierBy* r = b->reverse();
    at(r, n, 1.f);
    expectPoint(n->position(), ccp(10, 0));

    ccBezierConfig abs{ccp(50, 50), ccp(0, 50), ccp(50, 100)};
    CCBezierTo* bt = CCBezierTo::actionWithDuration(2.f, abs);
    EXPECT_EQ(classOf(*bt), typeid(CCBezierTo));
    n->setPosition(ccp(0, 0));
    at(bt, n, 0.5f);
    // 3·0.5·0.25·(0,50) + 3·0.25·0.5·(50,100) + 0.125·(50,50)
    expectPoint(n->position(), ccp(25, 62.5f));
    bt->update(1.f);
    expectPoint(n->position(), ccp(50, 50));
    // The copy is taken from an action that has already run, and must still end at the absolute
    // point on another node.
    auto copy = adopt(bt->copy());
    EXPECT_EQ(classOf(*copy), typeid(CCBezierTo));
    CCNode* m = CCNode::node();
    at(copy, m, 1.f);
    expectPoint(m->position(), ccp(50, 50));
}

namespace {
// The cubic Bezier from `a` through the control points `b`, `c` to `d`, worked out here in double precision.
CGPoint cubicAt(CGPoint a, CGPoint b, CGPoint c, CGPoint d, double t) {
    const double u = 1 - t;
    // The four weights add up to 1 for every t. At t = 0.25 they are 0.421875, 0.421875, 0.140625
    // and 0.015625, so control points that were swapped would show clearly.
    const double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
    return ccp(static_cast<float>(w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x),
               static_cast<float>(w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y));
}
}  // namespace

// The curve's points themselves, with control points that differ from each other and from the end and a
// start away from the origin: each control point pulls its own part of the curve, the relative form is taken
// from the start, the absolute form from the points given, and a reverse runs the same curve backwards.
TEST(TransformAction, BezierPositionsFollowTheirOwnControlPoints) {
    const CGPoint start = ccp(10, 20);
    const ccBezierConfig rel{ccp(100, 40), ccp(30, 90), ccp(80, -50)};  // end, control 1, control 2
    const CGPoint end = ccpAdd(start, rel.endPosition);
    // Expected point of the relative curve: the start is added to every offset, since the action
    // counts them from where the node stood when it was started.
    auto along = [&](double t) {
        return cubicAt(start, ccpAdd(start, rel.controlPoint_1), ccpAdd(start, rel.controlPoint_2), end, t);
    };
    const float times[] = {0.f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.f};

    CCNode* n = CCNode::node();
    n->setPosition(start);
    CCBezierBy* by = CCBezierBy::actionWithDuration(2.f, rel);
    by->startWithTarget(n);
    for (float t : times) {
        by->update(t);
        SCOPED_TRACE(t);
        expectPoint(n->position(), along(t));
    }
    // The reverse starts at the end and passes the same points backwards.
    CCBezierBy* back = by->reverse();
    EXPECT_EQ(classOf(*back), typeid(CCBezierBy));
    EXPECT_FLOAT_EQ(back->duration(), 2.f);
    // Relies on the loop above having left the node at the curve's end. The reversed offsets are
    // taken from there.
    back->startWithTarget(n);
    for (float t : times) {
        back->update(t);
        SCOPED_TRACE(t);
        expectPoint(n->position(), along(1.0 - t));
    }
    // A copy keeps the curve.
    auto copy = adopt(by->copy());
    // The node has to go back to the start first, because the copy's curve is relative too. The
    // copy comes from an action that has already run.
    n->setPosition(start);
    copy->startWithTarget(n);
    copy->update(0.25f);
    expectPoint(n->position(), along(0.25));

    // The absolute form: the same points given absolutely from a start away from the origin.
    const ccBezierConfig abs{end, ccpAdd(start, rel.controlPoint_1), ccpAdd(start, rel.controlPoint_2)};
    CCBezierTo* to = CCBezierTo::actionWithDuration(1.f, abs);
    CCNode* m = CCNode::node();
    m->setPosition(start);
    to->startWithTarget(m);
    for (float t : times) {
        to->update(t);
        SCOPED_TRACE(t);
        expectPoint(m->position(), along(t));
    }
    // Started elsewhere it still ends at the absolute end, bending towards the same absolute control points.
    const CGPoint elsewhere = ccp(-40, 60);
    m->setPosition(elsewhere);
    // Starting the same action again must work out its offsets afresh from the new position.
    // Offsets kept from the first start would end in the wrong place.
    to->startWithTarget(m);
    to->update(0.25f);
    expectPoint(m->position(), cubicAt(elsewhere, abs.controlPoint_1, abs.controlPoint_2, abs.endPosition, 0.25));
    to->update(1.f);
    expectPoint(m->position(), abs.endPosition);
    // Its reverse is an absolute curve again, whose points are the reversed relative points of that start:
    // end −(end − start), control 1 = control 2 − end, control 2 = control 1 − end.
    CCBezierBy* toBack = to->reverse();
    // As with the move's reverse, the offsets become absolute points. From (-40,60) to (110,60)
    // the reverse therefore ends at (-150,0), and its control points are (-20,-90) and (-70,50).
    EXPECT_EQ(classOf(*toBack), typeid(CCBezierTo));
    m->setPosition(abs.endPosition);
    toBack->startWithTarget(m);
    toBack->update(0.25f);
    expectPoint(m->position(), cubicAt(abs.endPosition, ccpSub(abs.controlPoint_2, abs.endPosition),
                                       ccpSub(abs.controlPoint_1, abs.endPosition), ccpSub(elsewhere, abs.endPosition), 0.25));
}

// A curve stacks with an outside move like the other position actions: the displacement since its previous
// update is carried along.
TEST(TransformAction, BezierCarriesAnOutsideMove) {
    const ccBezierConfig rel{ccp(100, 0), ccp(0, 60), ccp(100, 60)};
    CCNode* n = CCNode::node();
    CCBezierBy* by = CCBezierBy::actionWithDuration(1.f, rel);
    by->startWithTarget(n);
    by->update(0.25f);
    const CGPoint at25 = cubicAt(CGPointZero, rel.controlPoint_1, rel.controlPoint_2, rel.endPosition, 0.25);
    expectPoint(n->position(), at25);
    n->setPosition(ccpAdd(n->position(), ccp(7, -3)));
    by->update(0.75f);
    // The curve alone would be at (84.375, 33.75). The move made between the two updates shifts
    // that to (91.375, 30.75).
    expectPoint(n->position(), ccpAdd(cubicAt(CGPointZero, rel.controlPoint_1, rel.controlPoint_2, rel.endPosition, 0.75), ccp(7, -3)));
}

TEST_F(ActionRunner, BlinkHidesTheFirstHalfOfEachSliceAndRestoresOnStop) {
    node->setVisible(true);
    node->runAction(CCBlink::actionWithDuration(3.f, 3));
    struct Frame {
        float dt;
        bool visible;
    };
    // Three blinks in 3 s make slices of 1 s. The ticks reach 0, 0.25, 0.75, 1.25, 1.75 and 2.4 s.
    // The last falls in a hidden half, so the visible node after the end can only come from the
    // restore.
    const Frame frames[] = {{0.f, false}, {0.25f, false}, {0.5f, true}, {0.5f, false}, {0.5f, true}, {0.65f, false}};
    for (const Frame& f : frames) {
        tick(f.dt);
        EXPECT_EQ(node->visible(), f.visible);
    }
    tick(1.f);  // ends: stop restores the visibility of the start
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_TRUE(node->visible());
}

// Within each slice the node is hidden up to and including the slice's middle, visible strictly after it.
TEST(TransformAction, BlinkAtTheMiddleOfASliceIsStillHidden) {
    CCNode* n = CCNode::node();
    CCBlink* b = CCBlink::actionWithDuration(1.f, 2);  // slices of 0.5, middles at 0.25 and 0.75
    b->startWithTarget(n);
    const struct {
        float t;
        bool visible;
    } steps[] = {{0.f, false}, {0.25f, false}, {0.2500001f, true}, {0.4999f, true},
                 {0.5f, false}, {0.75f, false}, {0.7500001f, true}};
    // The pairs around 0.25 and 0.75 differ by a tiny step, which fixes the comparison as strict.
    // At 0.5 a new slice begins and the node is hidden again.
    for (const auto& st : steps) {
        b->update(st.t);
        EXPECT_EQ(n->visible(), st.visible) << st.t;
    }
}

TEST(ColourAction, FadesAndTintsTruncate) {
    CCNodeRGBA* n = CCNode::node<CCNodeRGBA>();
    struct Case {
        const char* name;
        CCActionInterval* action;
        uint8_t startOpacity;
        float t;
        uint8_t opacity;
    };
    // Fractions are cut off and not rounded: half of 255 is 127.5 and gives 127. From 100 to 200 a
    // quarter of the way is 125.
    const Case cases[] = {
        {"fade in half", CCFadeIn::actionWithDuration(1.f), 0, 0.5f, 127},
        {"fade out end", CCFadeOut::actionWithDuration(1.f), 255, 1.f, 0},
        {"fade out half", CCFadeOut::actionWithDuration(1.f), 255, 0.5f, 127},
        {"fade to from 100", CCFadeTo::actionWithDuration(1.f, 200), 100, 0.25f, 125},
        {"fade to down", CCFadeTo::actionWithDuration(1.f, 0), 255, 0.5f, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        n->setOpacity(c.startOpacity);
        at(c.action, n, c.t);
        EXPECT_EQ(n->opacity(), c.opacity);
    }
    // Fading in and fading out are each other's reverse, and the duration carries over.
    EXPECT_EQ(classOf(*CCFadeIn::actionWithDuration(2.f)->reverse()), typeid(CCFadeOut));
    EXPECT_EQ(CCFadeOut::actionWithDuration(2.f)->reverse()->duration(), 2.f);

    n->setColor(ccc3(255, 0, 0));
    // Each channel runs on its own from the node's colour to the target: red falls from 255 to
    // 127.5 and blue rises to 127.5, both cut to 127.
    CCTintTo* tt = CCTintTo::actionWithDuration(1.f, 0, 0, 255);
    at(tt, n, 0.5f);
    EXPECT_EQ(n->color().r, 127);
    EXPECT_EQ(n->color().g, 0);
    EXPECT_EQ(n->color().b, 127);

    n->setColor(ccc3(100, 100, 100));
    CCTintBy* tb = CCTintBy::actionWithDuration(1.f, 50, -50, 10);
    // The amounts are signed and added to the start colour: 100 + 25, 100 - 25 and 100 + 5.
    at(tb, n, 0.5f);
    EXPECT_EQ(n->color().r, 125);
    EXPECT_EQ(n->color().g, 75);
    EXPECT_EQ(n->color().b, 105);
    // The tint has to be finished first. Its reverse subtracts the full amounts, so it only
    // returns to 100 when it starts from (150, 50, 110).
    tb->update(1.f);
    CCTintBy* tbr = tb->reverse();
    at(tbr, n, 1.f);
    EXPECT_EQ(n->color().r, 100);
    EXPECT_EQ(n->color().g, 100);
    EXPECT_EQ(n->color().b, 100);
}

TEST(ColourAction, OutOfRangeValuesAreClampedToBytes) {
    struct Case {
        float value;
        uint8_t byte;
    };
    // In C++ converting a float to a byte is undefined when the whole part does not fit or the
    // value is NaN, so the clamp has to come before the conversion. NaN is given a fixed result of
    // 0.
    const Case cases[] = {{-20.f, 0}, {-0.5f, 0}, {0.9f, 0}, {127.5f, 127}, {254.99f, 254}, {255.f, 255}, {300.f, 255}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_EQ(ccClampToByte(c.value), c.byte) << c.value;

    // A tint by +200 from 200 would pass 255; an overshooting progress drives a fade below 0.
    CCNodeRGBA* n = CCNode::node<CCNodeRGBA>();
    n->setColor(ccc3(200, 10, 0));
    CCTintBy* tb = CCTintBy::actionWithDuration(1.f, 200, -100, 0);
    // Red would reach 400 and green -90. They must stop at 255 and 0 instead of wrapping round.
    at(tb, n, 1.f);
    EXPECT_EQ(n->color().r, 255);
    EXPECT_EQ(n->color().g, 0);
    CCFadeIn* f = CCFadeIn::actionWithDuration(1.f);
    // This progress gives about -22 and the 1.2 below gives 306. Progress outside 0 to 1 is
    // allowed here, and only the written byte is limited.
    at(f, n, -0.0876975f);
    EXPECT_EQ(n->opacity(), 0);
    f->update(1.2f);
    EXPECT_EQ(n->opacity(), 255);
}

TEST(TransformAction, CopiesBuildTheReceiversClassWithItsParameters) {
    CCNode* n = CCNode::node();
    struct Case {
        const char* name;
        CCActionInterval* action;
    };
    const Case cases[] = {
        {"rotate to", CCRotateTo::actionWithDuration(2.f, 45.f)},
        {"rotate by", CCRotateBy::actionWithDuration(2.f, 45.f)},
        {"move by", CCMoveBy::actionWithDuration(2.f, ccp(3, 4))},
        {"skew to", CCSkewTo::actionWithDuration(2.f, 10.f, 20.f)},
        {"jump by", CCJumpBy::actionWithDuration(2.f, ccp(10, 0), 5.f, 3)},
        {"scale to", CCScaleTo::actionWithDuration(2.f, 0.5f)},
        {"blink", CCBlink::actionWithDuration(2.f, 4)},
        {"fade to", CCFadeTo::actionWithDuration(2.f, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = adopt(c.action->copy());
        // The dynamic classes are compared, because a copy built as the base class could still
        // have the right duration.
        EXPECT_EQ(classOf(*copy), classOf(*c.action));
        EXPECT_EQ(copy->duration(), 2.f);
        // Same end state from the same start.
        CCNode* a = CCNode::node();
        CCNode* b = CCNode::node();
        // Original and copy each get a fresh node, so neither sees changes made by the other.
        at(c.action, a, 1.f);
        at(copy, b, 1.f);
        EXPECT_EQ(a->position(), b->position());
        EXPECT_EQ(a->rotationX(), b->rotationX());
        EXPECT_EQ(a->skewY(), b->skewY());
        EXPECT_EQ(a->scaleX(), b->scaleX());
    }
    (void)n;
}

TEST_F(ActionRunner, ReverseTimeOfAMoveJumpsToTheEndAndComesBack) {
    node->setPosition(ccp(5, 0));
    // The wrapped move receives 1 - t. The first tick therefore puts it at its end, 5 + 100 = 105,
    // and the last at its start.
    node->runAction(CCReverseTime::actionWithAction(CCMoveBy::actionWithDuration(1.f, ccp(100, 0))));
    tick(0.f);
    EXPECT_EQ(node->position(), ccp(105, 0));
    tick(0.5f);
    EXPECT_EQ(node->position(), ccp(55, 0));
    tick(0.5f);
    EXPECT_EQ(node->position(), ccp(5, 0));
}

TEST_F(ActionRunner, ACallAfterAMoveSeesTheNodeAtItsEndOnce) {
    std::vector<CGPoint> seen;
    // The closing nullptr marks the end of the argument list. The block writes to seen by
    // reference, so the vector must outlive the sequence's run.
    node->runAction(CCSequence::actions(CCMoveTo::actionWithDuration(0.5f, ccp(40, 40)),
                                        CCCallBlockN::actionWithBlock([&](CCNode* n) { seen.push_back(n->position()); }),
                                        nullptr));
    // The first tick counts as time zero, so only 0.25 s of the 0.5 s move has passed and the call
    // is not yet due.
    ticks(2, 0.25f);
    EXPECT_TRUE(seen.empty());
    ticks(3, 0.25f);
    // The third tick finishes the move before the call runs, so the call sees (40,40). A single
    // entry shows that the remaining ticks do not repeat it.
    EXPECT_EQ(seen, std::vector<CGPoint>{ccp(40, 40)});
}

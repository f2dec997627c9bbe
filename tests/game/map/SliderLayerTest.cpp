// The map's pan and zoom with fingers through the real touch path, each stamped with its own time: the
// limits, the pinch and its knees, the rebound after lifting, the fling and its measure, the soft edges.
// The content is 800 × 1200 points at scale 1.3 (1040 × 1560) in a 320 × 480 window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MapTestSupport.h"
#include "nodes/CCTouchDispatcher.h"
#include "nodes/CCTouchHandler.h"

namespace {

using mapparts::SliderScene;

class Slider : public SliderScene {};

// Fling arithmetic at scale 1.3: v = (Δ ÷ Δt) × 0.26 × 0.8 − 3.072.
constexpr float kFlingOffset = 3.072f;

TEST_F(Slider, StartsAtScale13AnchoredAtItsCornerBehindTheDotMenu) {
    EXPECT_FLOAT_EQ(content()->scale(), 1.3f);
    EXPECT_EQ(content()->anchorPoint().x, 0);
    EXPECT_EQ(content()->anchorPoint().y, 0);
    EXPECT_FALSE(content()->ignoreAnchorPointForPosition());
    EXPECT_EQ(content()->parent(), slider);
    EXPECT_EQ(slider->border().width, 15);
    EXPECT_EQ(slider->border().height, 15);
    EXPECT_EQ(slider->firstPoint().x, -1);
    EXPECT_EQ(slider->startPosition().y, -1);
    EXPECT_EQ(slider->distance(), 0);
    // Both hear whole sets: the menu at -128 before the slider at 0.
    CCTouchDispatcher* d = CCDirector::sharedDirector()->touchDispatcher();
    CCTouchHandler* menuHandler = d->findHandler(dots);
    CCTouchHandler* sliderHandler = d->findHandler(slider);
    ASSERT_NE(menuHandler, nullptr);
    ASSERT_NE(sliderHandler, nullptr);
    EXPECT_EQ(menuHandler->priority(), -128);
    EXPECT_EQ(sliderHandler->priority(), 0);
    int menuAt = -1, sliderAt = -1;
    for (std::size_t i = 0; i < d->standardHandlers().size(); ++i) {
        if (d->standardHandlers()[i].get() == menuHandler) menuAt = static_cast<int>(i);
        if (d->standardHandlers()[i].get() == sliderHandler) sliderAt = static_cast<int>(i);
    }
    EXPECT_GE(menuAt, 0);
    EXPECT_GT(sliderAt, menuAt);
    EXPECT_TRUE(d->targetedHandlers().empty() || d->findHandler(dots) == menuHandler);
}

TEST_F(Slider, TheSceneOfItsOwnHoldsOneSlider) {
    CCScene* s = SliderLayer::secne();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->childrenCount(), 1u);
    EXPECT_NE(dynamic_cast<SliderLayer*>(s->children()->objectAtIndex(0)), nullptr);
}

// ---- Limits as tables ------------------------------------------------------------------------------------

struct PointRow {
    CGPoint in, out;
};

TEST_F(Slider, LimitPositionKeepsThePictureOverTheWindow) {
    placeContent(CGPointMake(-100, -100));
    // Anchor (0, 0): the position is the lower-left corner, within [320 − 1040, 0] × [480 − 1560, 0].
    const PointRow rows[] = {
        {{0, 0}, {0, 0}},         {{0.5f, 0.5f}, {0, 0}},       {{1, -1}, {0, -1}},
        {{-720, -1080}, {-720, -1080}}, {{-721, -1081}, {-720, -1080}}, {{-719.5f, -1079.5f}, {-719.5f, -1079.5f}},
        {{-300, 50}, {-300, 0}},
    };
    for (const PointRow& r : rows) {
        const CGPoint p = slider->limitPosition(r.in);
        EXPECT_FLOAT_EQ(p.x, r.out.x) << r.in.x;
        EXPECT_FLOAT_EQ(p.y, r.out.y) << r.in.y;
    }
    EXPECT_FLOAT_EQ(slider->getBottomLimit().x, -15);
    EXPECT_FLOAT_EQ(slider->getTopLimit().x, -705);
    EXPECT_FLOAT_EQ(slider->getTopLimit().y, -1065);

    // A smaller border narrows the range by as much.
    slider->setBorder(CGSizeMake(5, 5));
    EXPECT_FLOAT_EQ(slider->limitPosition(CGPointMake(0, 0)).x, -10);
    EXPECT_FLOAT_EQ(slider->limitPosition(CGPointMake(-800, -2000)).y, -1070);
    slider->setBorder(CGSizeMake(15, 15));

    // Anchor in the middle: the limits move with it (left edge still between −720 and 0).
    content()->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(slider->limitPosition(CGPointMake(600, 900)).x, 520);
    EXPECT_FLOAT_EQ(slider->limitPosition(CGPointMake(600, 900)).y, 780);
    EXPECT_FLOAT_EQ(slider->limitPosition(CGPointMake(-500, -500)).x, -200);
    EXPECT_FLOAT_EQ(slider->limitPosition(CGPointMake(-500, -500)).y, -300);
}

TEST_F(Slider, LimitPositionPutsANarrowPictureOnTheWindowsFarEdge) {
    content()->setContentSize(CGSizeMake(200, 100));
    content()->setScale(1);
    placeContent(CGPointZero);
    // The maximum wins: the right edge on 320, the top edge on 480.
    for (const CGPoint p : {CGPointMake(0, 0), CGPointMake(500, 500), CGPointMake(-500, -500)}) {
        EXPECT_FLOAT_EQ(slider->limitPosition(p).x, 120);
        EXPECT_FLOAT_EQ(slider->limitPosition(p).y, 380);
    }
}

TEST_F(Slider, GetReboundStepsBackInsideTheLimits) {
    content()->setContentSize(CGSizeMake(200, 100));
    content()->setScale(1);
    placeContent(CGPointZero);
    // Bottom limit (−15, −15), top limit (135, 395).
    const PointRow rows[] = {
        {{0, 0}, {0, 0}},           {{135, 395}, {0, 0}},       {{135.5f, 395.5f}, {-15, -15}},
        {{-15, -15}, {0, 0}},       {{-15.5f, -15.5f}, {15, 15}}, {{500, -100}, {-15, 15}},
    };
    for (const PointRow& r : rows) {
        const CGPoint p = slider->getRebound(r.in);
        EXPECT_EQ(p.x, r.out.x) << r.in.x;
        EXPECT_EQ(p.y, r.out.y) << r.in.y;
    }
    // A picture larger than the window: above the top limit counts first.
    content()->setContentSize(CGSizeMake(800, 1200));
    content()->setScale(1.3f);
    EXPECT_EQ(slider->getRebound(CGPointMake(-704.5f, -1064.5f)).x, -15);
    EXPECT_EQ(slider->getRebound(CGPointMake(-705, -1065)).x, 15);
}

TEST_F(Slider, LimitScaleKeepsTheScaleWithin07And14) {
    const float rows[][2] = {{0.5f, 0.7f}, {0.69f, 0.7f}, {0.7f, 0.7f},  {0.71f, 0.71f},
                             {1.3f, 1.3f}, {1.39f, 1.39f}, {1.4f, 1.4f}, {1.41f, 1.4f}, {3, 1.4f}};
    for (const auto& r : rows) EXPECT_FLOAT_EQ(slider->limitScale(r[0]), r[1]) << r[0];
}

// ---- Pinch -----------------------------------------------------------------------------------------------

TEST_F(Slider, APinchStopsAt07GrowsByAFifthAboveTheKneeStopsAt14AndReboundsTo13) {
    placeContent(CGPointZero);
    const float y = 100;
    fingers->down(0, CGPointMake(40, y), 1.0);
    fingers->down(1, CGPointMake(160, y), 1.0);
    EXPECT_EQ(slider->lastTouchesCount(), 2);
    // The content's anchor sits under the fingers' midpoint and the picture has not moved.
    EXPECT_NEAR(box().origin.x, 0, 1e-3);
    EXPECT_NEAR(content()->position().x, 100, 1e-3);
    EXPECT_NEAR(content()->anchorPoint().x, 100 / 1.3f / 800, 1e-6);

    struct Step {
        float distance;
        float scale;
    };
    const Step steps[] = {
        {120, 1.3f},    // the first step only measures
        {60, 0.7f},     // 1.3 × 0.5 = 0.65: held at 0.7
        {40, 0.7f},     // shrinking further stays at 0.7
        {50, 0.875f},   // below the knee: the full ratio 1.25
        {60, 1.05f},    // 0.875 is below the knee too: × 1.2
        {120, 1.26f},   // above the knee: 1.05 × (60 + 60 × 0.2) ÷ 60
        {240, 1.4f},    // 1.26 × 1.2 = 1.512: held at 1.4
    };
    double t = 1.0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.distance);
        t += 0.05;
        fingers->move(1, CGPointMake(40 + s.distance, y), t);
        EXPECT_NEAR(content()->scale(), s.scale, 1e-5);
        EXPECT_FLOAT_EQ(slider->distance(), s.distance);
        // Never beyond the picture: its edges stay outside the window.
        EXPECT_LE(box().origin.x, 1e-3);
        EXPECT_LE(box().origin.y, 1e-3);
        EXPECT_GE(box().origin.x + box().size.width, 320 - 1e-3);
        EXPECT_GE(box().origin.y + box().size.height, 480 - 1e-3);
    }
    // The fingers lift one after the other: back to 1.3 in 0.3 s, then the edges that came within reach are
    // eased 15 points out of the window.
    fingers->up(0, CGPointMake(40, y), 2.0);
    fingers->up(1, CGPointMake(280, y), 2.0);
    advance(0.15);
    EXPECT_GT(content()->scale(), 1.3f);
    EXPECT_LT(content()->scale(), 1.4f);
    advance(0.2);
    EXPECT_FLOAT_EQ(content()->scale(), 1.3f);
    advance(0.4);
    EXPECT_NEAR(box().origin.x, -15, 1e-3);
    EXPECT_NEAR(box().origin.y, -15, 1e-3);
    EXPECT_EQ(content()->numberOfRunningActions(), 0u);
}

TEST_F(Slider, LiftingAFingerBringsTheScaleBackWithin07And13) {
    struct Row {
        float scale, after;
    };
    // Below 0.7 back to 0.7, above 1.3 back to 1.3 (in 0.3 s); in between the scale stays.
    for (const Row r : {Row{0.5f, 0.7f}, Row{0.7f, 0.7f}, Row{1.0f, 1.0f}, Row{1.3f, 1.3f}, Row{1.35f, 1.3f}}) {
        SCOPED_TRACE(r.scale);
        placeContent(CGPointMake(-300, -300));
        content()->setScale(r.scale);
        fingers->down(0, CGPointMake(100, 200), 1.0);
        fingers->up(0, CGPointMake(100, 200), 1.5);
        advance(0.15);
        if (r.after != r.scale) {
            EXPECT_NE(content()->scale(), r.after);
        }
        advance(0.2);
        EXPECT_FLOAT_EQ(content()->scale(), r.after);
        advance(1.0);
        content()->stopAllActions();
    }
}

TEST_F(Slider, TheEdgeAdjustmentEasesEdgesWithinReach15PointsOut) {
    struct Row {
        const char* name;
        CGPoint corner;  // the content's lower-left corner (1040 × 1560 on the screen)
        CGPoint after;
    };
    const Row rows[] = {
        {"left and bottom edges inside", {5, 8}, {-15, -15}},
        {"left and bottom edges at −15", {-15, -15}, {-15, -15}},
        {"right and top edges within 15", {320 + 5 - 1040, 480 + 10 - 1560}, {320 + 15 - 1040, 480 + 15 - 1560}},
        {"right and top edges at 15 beyond", {320 + 15 - 1040, 480 + 15 - 1560}, {320 + 15 - 1040, 480 + 15 - 1560}},
        {"out of reach", {-100, -200}, {-100, -200}},
        {"left edge just beyond reach", {-15.5f, -200}, {-15.5f, -200}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        placeContent(r.corner);
        slider->adjustEdges();
        advance(0.35);
        EXPECT_NEAR(box().origin.x, r.after.x, 1e-3);
        EXPECT_NEAR(box().origin.y, r.after.y, 1e-3);
    }
}

TEST_F(Slider, TheKneeAt14Fifteenths) {
    struct Row {
        float scale, expected;  // spreading the fingers from 100 to 150 points
    };
    // At or below 0.93333334 the full ratio 1.5; above it a fifth of the spread (× 1.1).
    for (const Row r : {Row{0.9f, 1.35f}, Row{0.93f, 1.395f}, Row{0.94f, 1.034f}, Row{1.2f, 1.32f}}) {
        SCOPED_TRACE(r.scale);
        placeContent(CGPointMake(-300, -300));
        content()->setScale(r.scale);
        fingers->down(0, CGPointMake(100, 200), 1.0);
        fingers->down(1, CGPointMake(200, 200), 1.0);
        fingers->move(1, CGPointMake(200, 200), 1.1);
        fingers->move(1, CGPointMake(250, 200), 1.2);
        EXPECT_NEAR(content()->scale(), r.expected, 1e-5);
        fingers->up(1, CGPointMake(250, 200), 1.3);
        fingers->up(0, CGPointMake(100, 200), 1.3);
        content()->stopAllActions();
    }
}

TEST_F(Slider, ComputDistanceCountsAllFingersDown) {
    fingers->down(0, CGPointMake(100, 100), 1.0);
    EXPECT_EQ(slider->computDistance(nullptr), 0);
    fingers->down(1, CGPointMake(130, 140), 1.0);
    EXPECT_FLOAT_EQ(slider->computDistance(nullptr), 50);
    EXPECT_EQ(slider->fingerCount(), 2u);
    fingers->up(0, CGPointMake(100, 100), 1.1);
    EXPECT_EQ(slider->fingerCount(), 1u);
    EXPECT_EQ(slider->computDistance(nullptr), 0);
}

TEST_F(Slider, TheFingerLeftAfterAPinchPansFromItsNextMove) {
    placeContent(CGPointMake(-300, -300));
    fingers->down(0, CGPointMake(100, 200), 1.0);
    fingers->down(1, CGPointMake(200, 200), 1.0);
    fingers->up(1, CGPointMake(200, 200), 1.1);
    const CGPoint before = box().origin;
    fingers->move(0, CGPointMake(110, 200), 1.2);  // becomes the tracked finger: no move yet
    EXPECT_NEAR(box().origin.x, before.x, 1e-3);
    fingers->move(0, CGPointMake(130, 210), 1.3);
    EXPECT_NEAR(box().origin.x, before.x + 20, 1e-3);
    EXPECT_NEAR(box().origin.y, before.y + 10, 1e-3);
}

TEST_F(Slider, AFingerLiftedWhileTouchesWereOffIsNoSecondFinger) {
    placeContent(CGPointMake(-300, -300));
    fingers->down(0, CGPointMake(100, 200), 1.0);
    slider->setTouchEnabled(false);  // as the map's arrival does
    fingers->up(0, CGPointMake(100, 200), 1.1);
    slider->setTouchEnabled(true);
    fingers->down(1, CGPointMake(150, 200), 2.0);
    EXPECT_EQ(slider->fingerCount(), 1u);
    fingers->move(1, CGPointMake(170, 200), 2.1);
    EXPECT_NEAR(box().origin.x, -280, 1e-3);  // a pan, not a pinch
    EXPECT_FLOAT_EQ(content()->scale(), 1.3f);
}

// ---- Fling -----------------------------------------------------------------------------------------------

struct FlingRow {
    const char* name;
    float startX;      // the content's left edge before the drag
    double releaseAt;  // the drag of 100 points ends at 1.1 s
    float expectedX;   // the left edge at rest
};

TEST_F(Slider, AFlickFlingsByItsSpeedAndRebounds) {
    const FlingRow rows[] = {
        // 100 points in 0.1 s: 1000 × 0.26 × 0.8 − 3.072 = 204.928 further, then the 15-point rebound.
        {"quick flick", -400, 1.1, -400 + 100 + 204.928f - 15},
        // Lifted 2 s after the drag began: 50 × 0.208 − 3.072 = 7.328.
        {"slow drag", -400, 3.0, -400 + 100 + 7.328f - 15},
        // The fling is limited: the left edge stops at 0 before the rebound.
        {"limited", -150, 1.1, 0 - 15},
    };
    for (const FlingRow& r : rows) {
        SCOPED_TRACE(r.name);
        placeContent(CGPointMake(r.startX, -500));
        fingers->down(0, CGPointMake(100, 200), 1.0);
        fingers->move(0, CGPointMake(150, 200), 1.05);
        fingers->move(0, CGPointMake(200, 200), 1.1);
        EXPECT_NEAR(box().origin.x, r.startX + 100, 1e-3);
        fingers->up(0, CGPointMake(200, 200), r.releaseAt);
        EXPECT_EQ(slider->startPosition().x, -1);
        EXPECT_EQ(slider->firstPoint().x, -1);
        EXPECT_EQ(slider->firstTouch(), nullptr);
        advance(0.4);
        EXPECT_EQ(content()->numberOfRunningActions(), 1u);  // the 0.8 s move is under way
        advance(0.5);
        EXPECT_NEAR(box().origin.x, r.expectedX, 1e-2);
        // No vertical drag: only the −3.072 and the rebound.
        EXPECT_NEAR(box().origin.y, -500 - kFlingOffset - 15, 1e-2);
        EXPECT_EQ(content()->numberOfRunningActions(), 0u);
    }
}

TEST_F(Slider, ADragThatTurnsRestartsTheFlingMeasure) {
    placeContent(CGPointMake(-400, -500));
    fingers->down(0, CGPointMake(100, 200), 1.0);
    fingers->move(0, CGPointMake(100, 220), 1.2);  // with a vertical part
    EXPECT_EQ(slider->fangxiang(), SliderLayer::kDirectionVertical);
    EXPECT_NEAR(slider->startPosition().x, 100, 1e-3);
    fingers->move(0, CGPointMake(150, 220), 1.5);  // horizontal only: the measure starts here
    EXPECT_EQ(slider->fangxiang(), SliderLayer::kDirectionHorizontal);
    EXPECT_NEAR(slider->startPosition().x, 150, 1e-3);
    EXPECT_NEAR(slider->startPosition().y, 220, 1e-3);
    EXPECT_DOUBLE_EQ(slider->startTimesTamp(), 1.5);
    fingers->move(0, CGPointMake(210, 220), 1.6);  // still horizontal: no new start
    EXPECT_NEAR(slider->startPosition().x, 150, 1e-3);
    fingers->up(0, CGPointMake(210, 220), 1.6);
    advance(1.0);
    // 60 points in 0.1 s: 600 × 0.208 − 3.072 = 121.728; vertically only the offset.
    EXPECT_NEAR(box().origin.x, -400 + 110 + 121.728f - 15, 1e-2);
    EXPECT_NEAR(box().origin.y, -500 + 20 - kFlingOffset - 15, 1e-2);
}

TEST_F(Slider, AReleaseWithoutTimeSinceTheMeasureFlingsNothing) {
    for (const double releaseAt : {1.0, 0.9}) {
        SCOPED_TRACE(releaseAt);
        placeContent(CGPointMake(-400, -500));
        fingers->down(0, CGPointMake(100, 200), 1.0);
        fingers->move(0, CGPointMake(200, 200), 1.0);
        fingers->up(0, CGPointMake(200, 200), releaseAt);
        EXPECT_EQ(content()->numberOfRunningActions(), 0u);
        advance(1.0);
        EXPECT_TRUE(std::isfinite(content()->position().x));
        EXPECT_TRUE(std::isfinite(content()->position().y));
        EXPECT_NEAR(box().origin.x, -300, 1e-3);
        EXPECT_NEAR(box().origin.y, -500, 1e-3);
        EXPECT_EQ(slider->startPosition().x, -1);
    }
}

TEST_F(Slider, ANewTouchStopsAFlingWhereItIs) {
    placeContent(CGPointMake(-400, -500));
    fingers->down(0, CGPointMake(100, 200), 1.0);
    fingers->move(0, CGPointMake(200, 200), 1.1);
    fingers->up(0, CGPointMake(200, 200), 1.1);
    advance(0.2);
    const CGPoint mid = box().origin;
    EXPECT_GT(mid.x, -300);
    fingers->down(0, CGPointMake(100, 100), 2.0);
    advance(0.5);
    EXPECT_EQ(content()->numberOfRunningActions(), 0u);
    EXPECT_NEAR(box().origin.x, mid.x, 1e-3);
}

// ---- Soft edges ------------------------------------------------------------------------------------------

TEST_F(Slider, ADragSlowsOverTheLast15PointsAndNeverShowsBeyondThePicture) {
    // Left edge at −30, dragged right 5 points a move.
    placeContent(CGPointMake(-30, -500));
    fingers->down(0, CGPointMake(100, 200), 1.0);
    const float expected[] = {-25, -20, -15, -10, -10 + 5 * (1 - 5.0f / 15), -6.6666667f + 5 * (1 - 8.3333333f / 15)};
    float x = 100;
    double t = 1.0;
    for (const float e : expected) {
        x += 5;
        t += 0.02;
        fingers->move(0, CGPointMake(x, 200), t);
        EXPECT_NEAR(box().origin.x, e, 1e-3);
    }
    for (int i = 0; i < 60; ++i) {
        x += 5;
        t += 0.02;
        fingers->move(0, CGPointMake(x, 200), t);
        ASSERT_LE(box().origin.x, 0);
    }
    EXPECT_GT(box().origin.x, -0.01);
    fingers->up(0, CGPointMake(x, 200), t + 1);
}

TEST_F(Slider, ADragDownSlowsBeforeThePicturesTopReachesTheWindowsTop) {
    // Top edge at 510 (the window's top at 480), dragged down 5 points a move.
    placeContent(CGPointMake(-300, 510 - 1560));
    fingers->down(0, CGPointMake(100, 300), 1.0);
    const float expected[] = {505, 500, 495, 490, 490 - 5 * (1 - 5.0f / 15)};
    float y = 300;
    double t = 1.0;
    for (const float e : expected) {
        y -= 5;
        t += 0.02;
        fingers->move(0, CGPointMake(100, y), t);
        EXPECT_NEAR(box().origin.y + box().size.height, e, 1e-3);
    }
    for (int i = 0; i < 40; ++i) {
        y -= 5;
        t += 0.02;
        fingers->move(0, CGPointMake(100, y), t);
        ASSERT_GE(box().origin.y + box().size.height, 480);
    }
}

// ---- Without a menu -------------------------------------------------------------------------------------

TEST_F(Slider, WithoutAMenuItHoldsStill) {
    slider->setCanTouchMenu(nullptr);
    placeContent(CGPointMake(-300, -300));
    fingers->down(0, CGPointMake(100, 200), 1.0);
    fingers->move(0, CGPointMake(200, 250), 1.1);
    fingers->down(1, CGPointMake(250, 250), 1.2);
    fingers->move(1, CGPointMake(300, 300), 1.3);
    fingers->up(0, CGPointMake(200, 250), 1.4);
    fingers->up(1, CGPointMake(300, 300), 1.4);
    advance(1.0);
    EXPECT_NEAR(box().origin.x, -300, 1e-3);
    EXPECT_NEAR(box().origin.y, -300, 1e-3);
    EXPECT_FLOAT_EQ(content()->scale(), 1.3f);
    EXPECT_EQ(slider->firstTouch(), nullptr);
}

}  // namespace

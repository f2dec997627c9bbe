// The physics scroll layer: drags, releases, rolling with friction and spring edges, the stored position,
// the indicators and the clip, driven by touches through the director's dispatcher and fixed frame steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ControlsTestSupport.h"
#include "ScreenshotFiles.h"
#include "KXControls/KXCUIScrollLayer.h"
#include "nodes/CCLayer.h"
#include "platform/GL.h"
#include "render/CCTexture2D.h"
#include "render/ccQuadBatch.h"
#include "render/ccScissor.h"
#include "sprites/CCSprite.h"

namespace uiscrolltest {

constexpr float kFrame = 1.0f / 60;

// Records the delegate's calls with the frame they came in.
class RecordingDelegate : public KXCUIScrollLayerDelegate {
public:
    void scrollLayerRollingWillBegin(KXCUIScrollLayer*) override { events.push_back("will@" + std::to_string(frame)); }
    void scrollLayerRollingDidEnd(KXCUIScrollLayer*) override { events.push_back("end@" + std::to_string(frame)); }
    std::vector<std::string> events;
    int frame = 0;
};

// A stand-in indicator: remembers the size it was stretched to.
class TestIndicator : public KXCStretchableSprite {
public:
    CGSize noneOverlyingSize() const override { return least; }
    void stretchToSize(CGSize size) override {
        stretched = size;
        setContentSize(size);
    }
    CGSize least = CGSizeMake(5, 9);
    CGSize stretched = CGSizeMake(-1, -1);
};

// Remembers what each release hands to the inertia hook.
class HookedScrollLayer : public KXCUIScrollLayer {
public:
    void onInertiaRollBeign(CGPoint displacement, float deltaTime) override {
        hookDisplacement = displacement;
        hookDeltaTime = deltaTime;
        ++hookCalls;
    }
    CGPoint hookDisplacement;
    float hookDeltaTime = -1;
    int hookCalls = 0;
    // Puts the stored position anywhere, past the edges too (as a drag can).
    void placeStored(CGPoint p) { _currentContentPosition = p; }
};

class UIScrollLayerTest : public ctltest::ControlsFixture {
protected:
    // A scroll layer of the given view at the origin, content of the given size, on stage.
    HookedScrollLayer* makeLayer(CGSize view, CGSize content, int32_t direction = 3, bool run = true) {
        auto* layer = KXCUIScrollLayer::node<HookedScrollLayer>();
        layer->setContentSize(view);
        layer->contentLayer()->setContentSize(content);
        layer->setDirection(direction);
        layer->setDelegate(&delegate);
        scene->addChild(layer);
        if (run) start();
        return layer;
    }
    // Frame steps of 1/60 s, counted for the delegate's record.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++delegate.frame;
            tick(kFrame);
        }
    }
    static void expectPoint(CGPoint actual, CGPoint expected, float tolerance = 1e-3f) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
    }

    RecordingDelegate delegate;
};

// Content no larger than the view on an axis never moves on that axis, whatever the direction bits: not
// in the drag, not in the roll after a fast release.
TEST_F(UIScrollLayerTest, ContentNoLargerThanTheViewNeverMovesOnThatAxis) {
    struct Case {
        const char* name;
        CGSize content;
        int32_t direction;
        bool movesX, movesY;
    };
    const Case cases[] = {
        {"same size", {320, 480}, 3, false, false},
        {"smaller", {100, 200}, 3, false, false},
        {"wider only", {400, 480}, 3, true, false},
        {"taller only", {320, 481}, 3, false, true},
        {"both larger", {1000, 1000}, 3, true, true},
        {"both larger, horizontal bit", {1000, 1000}, 1, true, false},
        {"both larger, vertical bit", {1000, 1000}, 2, false, true},
        {"both larger, no bit", {1000, 1000}, 0, false, false},
    };
    double t = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* layer = makeLayer(CGSizeMake(320, 480), c.content, c.direction);
        // A drag towards the lower right then back up-left, released fast: the content moves left and up
        // on the axes that scroll.
        down(200, 200, t);
        move(150, 250, t + 0.05);
        move(100, 300, t + 0.1);
        up(60, 340, t + 0.12);
        frames(120);
        const CGPoint p = layer->currentContentPosition();
        if (c.movesX) EXPECT_LT(p.x, -1); else EXPECT_EQ(p.x, 0);
        if (c.movesY) EXPECT_GT(p.y, 1); else EXPECT_EQ(p.y, 0);
        EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateRest);
        layer->removeFromParent();
        t += 10;
    }
}

// A drag from the top-left rest position sits on both edges: the first reported step moves at half the
// finger's speed, the next at full speed (now inside the edges), and the node follows at the next frame.
TEST_F(UIScrollLayerTest, TheFirstDragStepAtTheRestPositionIsHalfSpeed) {
    auto* layer = makeLayer(CGSizeMake(320, 480), CGSizeMake(640, 1000));
    frames();  // the first frame step places the content
    down(200, 200, 1.0);
    move(160, 240, 1.1);  // left 40 and up 40: both axes on their edge
    expectPoint(layer->currentContentPosition(), CGPointMake(-20, 20));
    EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateDragging);
    expectPoint(layer->contentLayer()->position(), CGPointMake(0, 480 - 1000));  // not moved yet
    move(120, 280, 1.2);
    expectPoint(layer->currentContentPosition(), CGPointMake(-60, 60));
    frames();
    expectPoint(layer->contentLayer()->position(), CGPointMake(-60, 480 - 1000 + 60));
    // Dragged back onto and past the top edge: half speed again from the edge on.
    move(120, 200, 1.3);  // down 80 from y 60: 60 → -20 (full step, the position was inside)
    EXPECT_NEAR(layer->currentContentPosition().y, -20, 1e-3f);
    move(120, 160, 1.4);  // down 40 at the edge: half
    EXPECT_NEAR(layer->currentContentPosition().y, -40, 1e-3f);
}

// A finger that rests still before lifting leaves no velocity: rolling starts (the delegate hears it),
// stops at the next frame (state 2) and reports the end one frame later.
TEST_F(UIScrollLayerTest, AReleaseAfterRestingGivesNoVelocityAndReportsTheEndAFrameAfterStopping) {
    auto* layer = makeLayer(CGSizeMake(320, 480), CGSizeMake(320, 1000), 2);
    down(100, 100, 1.0);
    move(100, 200, 1.1);   // 50 up (half: on the edge); the reference sample stays at the down
    move(100, 300, 1.25);  // 100 up; 0.25 s after the reference: the sample becomes this point
    frames();
    const CGPoint dragged = layer->currentContentPosition();
    EXPECT_NEAR(dragged.y, 150, 1e-3f);
    up(100, 300.9f, 1.6);  // within 1 point of the sample
    EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateRolling);
    expectPoint(layer->scrollingVector(), CGPointZero, 0);
    EXPECT_EQ(layer->hookCalls, 1);
    EXPECT_NEAR(layer->hookDeltaTime, 0.35f, 1e-4f);
    EXPECT_NEAR(layer->hookDisplacement.y, 0.9f, 1e-3f);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"will@1"}));
    frames();
    EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateEnded);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"will@1"}));
    frames();
    EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateRest);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"will@1", "end@3"}));
    expectPoint(layer->currentContentPosition(), dragged);

    // A displacement of just over 1 point does give a velocity.
    down(100, 300, 3.0);
    up(100, 301.2f, 3.1);
    EXPECT_NEAR(layer->scrollingVector().y, 1.2f / 0.1f, 1e-2f);
}

// A violent flick in a 320 × 480 view is capped at the length of (640, 960), about 1153.8 points a second,
// its direction kept; a flick below the cap keeps its speed.
TEST_F(UIScrollLayerTest, AViolentFlickIsCappedAtTwiceTheViewDiagonal) {
    auto* layer = makeLayer(CGSizeMake(320, 480), CGSizeMake(5000, 5000));
    layer->setCurrentContentPosition(CGPointMake(-2000, 2000));  // well inside the edges
    frames();
    down(100, 100, 1.0);
    move(300, 400, 1.02);
    up(300, 400, 1.03);  // (200, 300) in 0.03 s
    const CGPoint v = layer->scrollingVector();
    EXPECT_NEAR(std::hypot(v.x, v.y), 1153.8f, 0.1f);
    EXPECT_NEAR(std::hypot(640.f, 960.f), 1153.8f, 0.1f);
    EXPECT_NEAR(v.x / v.y, 200.f / 300.f, 1e-4f);
    EXPECT_GT(v.x, 0);

    down(100, 100, 5.0);
    up(100, 210, 5.1);  // 1100 a second: below the cap
    EXPECT_NEAR(layer->scrollingVector().y, 1100, 0.5f);
    EXPECT_NEAR(layer->scrollingVector().x, 0, 1e-3f);
}

// Rolling at 1000 points a second inside the edges slows by 1000 points a second each second and stops
// (state 2) once a frame's step is within 3 points: at about 190 points a second, after about 0.8 s.
TEST_F(UIScrollLayerTest, RollingAt1000PointsASecondStopsAtAbout190) {
    auto* layer = makeLayer(CGSizeMake(320, 480), CGSizeMake(320, 100000), 2);
    layer->setCurrentContentPosition(CGPointMake(0, 5000));
    frames();
    down(100, 100, 1.0);
    move(100, 100, 1.05);
    up(100, 200, 1.1);  // 100 up in 0.1 s since the down
    ASSERT_NEAR(layer->scrollingVector().y, 1000, 0.01f);
    const float start = layer->currentContentPosition().y;
    float lastSpeed = 0;
    int n = 0;
    while (layer->rollingState() == KXCUIScrollLayer::kStateRolling && n < 600) {
        lastSpeed = layer->scrollingVector().y;
        frames();
        ++n;
        if (n == 30) EXPECT_NEAR(layer->scrollingVector().y, 500, 0.5f);  // 1000 a second less each second
    }
    EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateEnded);
    // The frame that stops rolled at 1000 − 49 × 1000 / 60 = 183.3 (its step 3.06 − 0.14 = 2.92 points);
    // the one before at 200 stepped 3.19.
    EXPECT_EQ(n, 50);
    EXPECT_NEAR(lastSpeed, 183.33f, 0.1f);
    EXPECT_EQ(layer->scrollingVector().y, 0);
    // Travelled (1000² − 183.3²) / 2000 points, give or take the last step's rounding.
    EXPECT_NEAR(layer->currentContentPosition().y - start, (1000.f * 1000 - 183.3f * 183.3f) / 2000, 3);
}

// Content released without speed 100 points past the top edge springs back, first with the spring's
// acceleration, then each frame at velocity / 3 + 3 × pull-back, and rests after about 46 frames about
// 2.7 points past the edge (the stop test accepts a pull-back within 3 points); the next touch puts it
// onto the edge.
TEST_F(UIScrollLayerTest, AReleasePastTheTopEdgeSpringsBackAndRestsJustPastIt) {
    auto* layer = makeLayer(CGSizeMake(320, 480), CGSizeMake(320, 1000), 2);
    down(100, 300, 1.0);
    move(100, 100, 1.1);   // 200 down from the edge at half speed: 100 past it
    move(100, 100, 1.35);  // still: the reference sample is now here
    frames();
    ASSERT_NEAR(layer->currentContentPosition().y, -100, 1e-3f);
    up(100, 100, 1.5);
    ASSERT_EQ(layer->scrollingVector().y, 0);
    frames();
    // The first frame: no velocity, so the spring alone: a = 15 × 100, step a dt² / 2.
    EXPECT_NEAR(layer->currentContentPosition().y, -100 + 1500 * kFrame * kFrame / 2, 1e-3f);
    EXPECT_NEAR(layer->scrollingVector().y, 1500 * kFrame, 1e-3f);
    int n = 1;
    while (layer->rollingState() == KXCUIScrollLayer::kStateRolling && n < 600) {
        frames();
        ++n;
    }
    EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateEnded);
    EXPECT_NEAR(n, 46, 1);
    EXPECT_NEAR(layer->currentContentPosition().y, -2.7f, 0.3f);
    frames();
    EXPECT_NEAR(layer->contentLayer()->position().y, 480 - 1000 - layer->currentContentPosition().y * -1, 1e-3f);
    // Not snapped further while at rest.
    const float rest = layer->currentContentPosition().y;
    frames(30);
    EXPECT_EQ(layer->currentContentPosition().y, rest);
    down(100, 100, 5.0);
    EXPECT_EQ(layer->currentContentPosition().y, 0);
}

// The stored position is clamped to the legal range; on stage it is placed (and the end reported) by the
// next frame, off stage at once.
TEST_F(UIScrollLayerTest, SetCurrentContentPositionClamps) {
    struct Case {
        const char* name;
        CGSize content;
        CGPoint asked, stored;
    };
    // View 320 × 480; content 640 × 1000: x from -320 to 0, y from 0 to 520.
    const Case cases[] = {
        {"inside", {640, 1000}, {-100, 200}, {-100, 200}},
        {"at the far edges", {640, 1000}, {-320, 520}, {-320, 520}},
        {"one inside the far edges", {640, 1000}, {-319, 519}, {-319, 519}},
        {"one past the far edges", {640, 1000}, {-321, 521}, {-320, 520}},
        {"one past the near edges", {640, 1000}, {1, -1}, {0, 0}},
        {"far past", {640, 1000}, {-5000, 5000}, {-320, 520}},
        {"narrow content: only the near edges bind", {100, 100}, {-50, 30}, {-50, 30}},
        {"narrow content past the near edges", {100, 100}, {50, -30}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Off stage: stored and placed at once.
        auto* off = KXCUIScrollLayer::node();
        off->setContentSize(CGSizeMake(320, 480));
        off->contentLayer()->setContentSize(c.content);
        off->setCurrentContentPosition(c.asked);
        expectPoint(off->currentContentPosition(), c.stored);
        expectPoint(off->contentLayer()->position(), CGPointMake(c.stored.x, 480 - c.content.height + c.stored.y));
        EXPECT_EQ(off->rollingState(), KXCUIScrollLayer::kStateRest);

        // On stage: stored, placed by the next frame with the end reported.
        delegate.events.clear();
        auto* on = makeLayer(CGSizeMake(320, 480), c.content);
        frames();
        on->setCurrentContentPosition(c.asked);
        expectPoint(on->currentContentPosition(), c.stored);
        EXPECT_EQ(on->rollingState(), KXCUIScrollLayer::kStateEnded);
        expectPoint(on->contentLayer()->position(), CGPointMake(0, 480 - c.content.height));
        frames();
        expectPoint(on->contentLayer()->position(), CGPointMake(c.stored.x, 480 - c.content.height + c.stored.y));
        EXPECT_EQ(on->rollingState(), KXCUIScrollLayer::kStateRest);
        ASSERT_EQ(delegate.events.size(), 1u);
        EXPECT_EQ(delegate.events[0].substr(0, 4), "end@");
        on->removeFromParent();
    }
}

// The revise, filter and pull-back operations at their limits.
TEST_F(UIScrollLayerTest, EdgeOperationsAtTheirLimits) {
    auto* layer = KXCUIScrollLayer::node<HookedScrollLayer>();
    layer->setContentSize(CGSizeMake(320, 480));
    layer->contentLayer()->setContentSize(CGSizeMake(640, 1000));
    // Halved at or past an edge (x from -320 to 0, y from 0 to 520), whole strictly inside.
    struct EdgeCase {
        CGPoint position;
        CGPoint filtered;
    };
    const EdgeCase edges[] = {
        {{0, 0}, {5, 5}},           {{-0.5f, 0.5f}, {10, 10}}, {{-320, 520}, {5, 5}},
        {{-319.5f, 519.5f}, {10, 10}}, {{-400, 600}, {5, 5}},    {{10, -10}, {5, 5}},
    };
    for (const EdgeCase& e : edges) {
        layer->placeStored(e.position);
        expectPoint(layer->filterVectorByEdge(CGPointMake(10, 10)), e.filtered, 0);
        // Touching down puts a stretched content back onto the edges.
        layer->revisePositionWhenTouchDown();
        expectPoint(layer->currentContentPosition(), layer->revisePositionByEdge(e.position), 0);
    }
    // Pull-back from the node position: content inside the view on an axis pulls it back to that edge.
    struct PullCase {
        CGPoint node;
        CGPoint pull;
    };
    const PullCase pulls[] = {
        {{0, -520}, {0, 0}},      // at the top-left rest position
        {{40, -520}, {-40, 0}},   // left edge inside the view: pulled left
        {{-360, -520}, {40, 0}},  // right edge inside: pulled right
        {{0, 30}, {0, -30}},      // bottom edge inside: pulled down
        {{0, -600}, {0, 80}},     // top edge inside: pulled up
        {{-320, 0}, {0, 0}},      // at the far edges
    };
    for (const PullCase& p : pulls) {
        layer->contentLayer()->setPosition(p.node);
        expectPoint(layer->pullbackWithEdge(), p.pull, 1e-4f);
    }
    layer->setDirection(1);
    layer->contentLayer()->setPosition(CGPointMake(40, 30));
    expectPoint(layer->pullbackWithEdge(), CGPointMake(-40, 0), 0);
    layer->setDirection(2);
    expectPoint(layer->pullbackWithEdge(), CGPointMake(0, -30), 0);
    layer->setDirection(3);
    // Narrow content never pulls.
    layer->contentLayer()->setContentSize(CGSizeMake(100, 100));
    layer->contentLayer()->setPosition(CGPointMake(50, 50));
    expectPoint(layer->pullbackWithEdge(), CGPointZero, 0);
    expectPoint(layer->filterVectorByDirection(CGPointMake(7, 7)), CGPointZero, 0);
}

// A release in the same clock reading as the reference sample has no elapsed time: no velocity and no
// NaN, whether the finger moved (a displacement over zero time) or not (zero over zero).
TEST_F(UIScrollLayerTest, AReleaseWithZeroElapsedTimeLeavesNoNaN) {
    for (float travel : {0.f, 100.f}) {
        SCOPED_TRACE(travel);
        auto* layer = makeLayer(CGSizeMake(320, 480), CGSizeMake(640, 1000));
        layer->setCurrentContentPosition(CGPointMake(-100, 200));
        frames();
        down(100, 100, 2.0);
        up(100 + travel, 100 + travel, 2.0);
        const CGPoint v = layer->scrollingVector();
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(layer->hookDeltaTime, 0);
        frames(10);
        const CGPoint p = layer->currentContentPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << ", " << p.y;
        EXPECT_TRUE(std::isfinite(layer->contentLayer()->position().x));
        EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateRest);
        layer->removeFromParent();
    }
}

// With auto-hide off and indicators set, they are visible and placed from the moment the layer enters;
// with auto-hide on a new indicator starts hidden.
TEST_F(UIScrollLayerTest, IndicatorsWithAutoHideOffAreVisibleFromEntering) {
    auto* layer = makeLayer(CGSizeMake(320, 480), CGSizeMake(640, 1920), 3, false);
    auto* h = TestIndicator::node<TestIndicator>();
    auto* v = TestIndicator::node<TestIndicator>();
    layer->setAutoHideScrollIndicator(false);
    layer->setHorizontalScrollIndicator(h);
    layer->setVerticallScrollIndicator(v);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->parent(), layer);
    EXPECT_EQ(h->zOrder(), 1);
    EXPECT_EQ(layer->contentLayer()->zOrder(), 0);
    h->setVisible(false);
    v->setVisible(false);
    start();
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(h->stretched, CGSizeMake(160, 9));
    EXPECT_EQ(v->stretched, CGSizeMake(5, 120));

    auto* hidden = KXCUIScrollLayer::node();
    auto* fresh = TestIndicator::node<TestIndicator>();
    hidden->setHorizontalScrollIndicator(fresh);
    EXPECT_FALSE(fresh->isVisible());
    // Replacing an indicator takes the old one out.
    auto* second = TestIndicator::node<TestIndicator>();
    hidden->setHorizontalScrollIndicator(second);
    EXPECT_EQ(fresh->parent(), nullptr);
    EXPECT_EQ(second->parent(), hidden);
}

// Sizes and places of the indicators: length view² / content, offset by the content's place, shortened
// past an edge, never below the minimum; an axis whose content fits leaves its indicator alone.
TEST_F(UIScrollLayerTest, IndicatorSizesAndPlaces) {
    auto* layer = KXCUIScrollLayer::node();
    layer->setContentSize(CGSizeMake(320, 480));
    layer->contentLayer()->setContentSize(CGSizeMake(640, 1920));
    auto* h = TestIndicator::node<TestIndicator>();
    auto* v = TestIndicator::node<TestIndicator>();
    layer->setHorizontalScrollIndicator(h);
    layer->setVerticallScrollIndicator(v);
    struct Case {
        const char* name;
        CGPoint node;  // the content layer's node position
        CGSize hSize;
        CGPoint hPlace;
        CGSize vSize;
        CGPoint vPlace;
    };
    // Horizontal: length 160, thickness 9, minimum 5. Vertical: length 120, thickness 5, minimum 9;
    // content y = node y + 1440.
    const Case cases[] = {
        {"top left", {0, -1440}, {160, 9}, {80, 4.5f}, {5, 120}, {317.5f, 420}},
        {"far ends", {-320, 0}, {160, 9}, {240, 4.5f}, {5, 120}, {317.5f, 60}},
        {"past left and top", {40, -1500}, {140, 9}, {70, 4.5f}, {5, 105}, {317.5f, 427.5f}},
        {"past right and bottom", {-400, 60}, {120, 9}, {260, 4.5f}, {5, 105}, {317.5f, 52.5f}},
        {"far past right and bottom", {-700, 2000}, {5, 9}, {317.5f, 4.5f}, {5, 9}, {317.5f, 4.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->contentLayer()->setPosition(c.node);
        layer->showScrollIndicatorIfNeed();
        EXPECT_TRUE(h->isVisible());
        EXPECT_TRUE(v->isVisible());
        EXPECT_NEAR(h->stretched.width, c.hSize.width, 1e-3f);
        EXPECT_NEAR(h->stretched.height, c.hSize.height, 1e-3f);
        expectPoint(h->position(), c.hPlace);
        EXPECT_NEAR(v->stretched.width, c.vSize.width, 1e-3f);
        EXPECT_NEAR(v->stretched.height, c.vSize.height, 1e-3f);
        expectPoint(v->position(), c.vPlace);
    }
    // Content that fits (or a direction bit off) leaves the indicator as it was.
    h->setVisible(false);
    h->stretched = CGSizeMake(-1, -1);
    layer->setDirection(2);
    layer->showScrollIndicatorIfNeed();
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(h->stretched, CGSizeMake(-1, -1));
    layer->setDirection(3);
    layer->contentLayer()->setContentSize(CGSizeMake(320, 1920));
    layer->showScrollIndicatorIfNeed();
    EXPECT_FALSE(h->isVisible());
    // Indicators switched off: nothing shown.
    layer->contentLayer()->setContentSize(CGSizeMake(640, 1920));
    layer->setShowScrollIndicator(false);
    layer->showScrollIndicatorIfNeed();
    EXPECT_FALSE(h->isVisible());
}

// At rest after a drag the visible indicators fade out over 0.75 s with action tag 57582; a drag stops the
// fade and shows them fully again; switching indicators off stops the fade and hides them.
TEST_F(UIScrollLayerTest, IndicatorsFadeOutAtRest) {
    auto* layer = makeLayer(CGSizeMake(320, 480), CGSizeMake(640, 1920), 3, false);
    auto* h = TestIndicator::node<TestIndicator>();
    auto* v = TestIndicator::node<TestIndicator>();
    layer->setHorizontalScrollIndicator(h);
    layer->setVerticallScrollIndicator(v);
    start();
    EXPECT_FALSE(h->isVisible());
    down(200, 200, 1.0);
    move(150, 250, 1.1);
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(h->opacity(), 255);
    move(150, 250, 1.4);
    up(150, 250, 1.6);
    frames();  // stops (no velocity)
    EXPECT_EQ(h->getActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag), nullptr);
    frames();  // the end: the fade begins
    ASSERT_NE(h->getActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag), nullptr);
    ASSERT_NE(v->getActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag), nullptr);
    frames(22);  // 0.3667 s: about half way through 0.75 s
    EXPECT_GE(h->opacity(), 255 * (1 - 23.0 / 45));
    EXPECT_LE(h->opacity(), 255 * (1 - 20.0 / 45));
    // A drag stops the fade and shows them fully.
    down(150, 250, 3.0);
    move(140, 260, 3.1);
    EXPECT_EQ(h->getActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag), nullptr);
    EXPECT_EQ(h->opacity(), 255);
    move(140, 260, 3.4);
    up(140, 260, 3.6);
    frames(2);
    ASSERT_NE(h->getActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag), nullptr);
    frames(46);  // past 0.75 s
    EXPECT_EQ(h->opacity(), 0);
    EXPECT_EQ(v->opacity(), 0);
    // An invisible or partly faded indicator does not start a fade.
    layer->setCurrentContentPosition(CGPointMake(-10, 10));
    frames();
    EXPECT_EQ(h->getActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag), nullptr);
    // Switching indicators off stops the fade and hides them.
    h->setOpacity(255);
    layer->setCurrentContentPosition(CGPointMake(-20, 10));
    frames();
    ASSERT_NE(h->getActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag), nullptr);
    layer->setShowScrollIndicator(false);
    EXPECT_EQ(h->getActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag), nullptr);
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(v->isVisible());
}

// ---- The clip ------------------------------------------------------------------------------------------

// A 4 × 4 opaque white texture: tinted sprites of it share one texture, so the quad batcher would join
// them into one draw call if nothing flushed between them.
CCTexture2D* uiscrollWhiteTexture() {
    const std::vector<uint8_t> px(4 * 4 * 4, 255);
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4));
    });
}

// A sprite of that texture tinted `colour`, covering (x, y, w, h) of its parent.
CCSprite* uiscrollBlock(CCTexture2D* texture, ccColor3B colour, float x, float y, float w, float h) {
    CCSprite* s = CCSprite::spriteWithTexture(texture);
    s->setAnchorPoint(CGPointZero);
    s->setPosition(CGPointMake(x, y));
    s->setScaleX(w / 4);
    s->setScaleY(h / 4);
    s->setColor(colour);
    return s;
}

enum class UIScrollHue { Red, Green, Blue, Other };

UIScrollHue uiscrollHue(const uint8_t* p) {
    const bool r = p[0] > 200, g = p[1] > 200, b = p[2] > 200;
    const bool r0 = p[0] < 60, g0 = p[1] < 60, b0 = p[2] < 60;
    if (r && g0 && b0) return UIScrollHue::Red;
    if (r0 && g && b0) return UIScrollHue::Green;
    if (r0 && g0 && b) return UIScrollHue::Blue;
    return UIScrollHue::Other;
}

const char* uiscrollHueName(UIScrollHue h) {
    switch (h) {
        case UIScrollHue::Red: return "red";
        case UIScrollHue::Green: return "green";
        case UIScrollHue::Blue: return "blue";
        default: return "other";
    }
}

class UIScrollClipTest : public UIScrollLayerTest {
protected:
    // The colour at GL pixel (x, y) of the last picture (rows of the image run from the top).
    UIScrollHue hueAt(int x, int y) const { return uiscrollHue(shot.pixel(x, shot.height - 1 - y)); }
    void expectHues(const std::vector<std::tuple<const char*, int, int, UIScrollHue>>& probes) const {
        for (const auto& [name, x, y, hue] : probes)
            EXPECT_STREQ(uiscrollHueName(hueAt(x, y)), uiscrollHueName(hue)) << name << " at " << x << ", " << y;
    }
    platform::Image shot;
};

// Red sprite over the whole window drawn before the clipped layer, the layer's green content overflowing
// it on every side, a blue sprite of the same texture drawn after it across the clip's top-right corner:
// the red outside the clip, the green exactly inside, the blue whole. Without the flushes on both sides of
// the clip the red would be clipped (drawn with the clip on) or the green not (drawn after it was off).
TEST_F(UIScrollClipTest, SpritesBatchedBeforeAndAfterTheClippedLayerGetTheRightClip) {
    CCTexture2D* white = uiscrollWhiteTexture();
    scene->addChild(uiscrollBlock(white, ccc3(255, 0, 0), 0, 0, 320, 480), 0);
    auto* layer = KXCUIScrollLayer::node();
    layer->setPosition(CGPointMake(40, 60));
    layer->setContentSize(CGSizeMake(200, 300));
    layer->contentLayer()->setContentSize(CGSizeMake(400, 600));
    layer->contentLayer()->addChild(uiscrollBlock(white, ccc3(0, 255, 0), 0, 0, 400, 600));
    layer->setCurrentContentPosition(CGPointMake(-100, 100));  // node at (-100, -200): past every side
    scene->addChild(layer, 1);
    scene->addChild(uiscrollBlock(white, ccc3(0, 0, 255), 200, 300, 60, 80), 2);
    start();
    draw();
    EXPECT_EQ(ccScissorDepth(), 0u);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    shot = view.view->readPixels();
    ASSERT_EQ(shot.width, 320);
    obeltest::writeShot(shot, "uiscroll-clip.png");
    using H = UIScrollHue;
    // The clip: x 40 … 239, y 60 … 359.
    expectHues({
        {"left edge, inside", 40, 200, H::Green},    {"left edge, outside", 39, 200, H::Red},
        {"right edge, inside", 239, 200, H::Green},  {"right edge, outside", 240, 200, H::Red},
        {"bottom edge, inside", 140, 60, H::Green},  {"bottom edge, outside", 140, 59, H::Red},
        {"top edge, inside", 140, 359, H::Green},    {"top edge, outside", 140, 360, H::Red},
        {"lower-left corner", 40, 60, H::Green},     {"beside the lower-left corner", 39, 59, H::Red},
        {"far corner of the window", 0, 0, H::Red},  {"other far corner", 319, 479, H::Red},
        {"after, inside the clip", 210, 310, H::Blue}, {"after, outside the clip", 255, 375, H::Blue},
        {"after, its last pixel", 259, 379, H::Blue},  {"beyond the after sprite", 260, 380, H::Red},
    });
}

// Under a content scale of 2 the clip is the layer's rectangle in the framebuffer's pixels (twice the
// points), origin and size truncated to whole pixels.
TEST_F(UIScrollClipTest, TheClipFollowsTheContentScale) {
    view.director->setContentScaleFactor(2);
    struct ScaleBack {
        CCDirector* director;
        ~ScaleBack() { director->setContentScaleFactor(1); }
    } back{view.director};
    ASSERT_EQ(view.director->winSizeInPixels(), CGSizeMake(640, 960));
    scene->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 320, 480), 0);
    auto* layer = KXCUIScrollLayer::node();
    layer->setPosition(CGPointMake(40.5f, 60.25f));  // pixels (81, 120.5 → 120)
    layer->setContentSize(CGSizeMake(200, 300));     // pixels 400 × 600
    layer->contentLayer()->setContentSize(CGSizeMake(400, 600));
    layer->contentLayer()->addChild(CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 400, 600));
    layer->setCurrentContentPosition(CGPointMake(-100, 100));
    scene->addChild(layer, 1);
    start();
    draw();
    shot = view.view->readPixels();
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 960);
    obeltest::writeShot(shot, "uiscroll-clip-scale2.png");
    using H = UIScrollHue;
    // Pixels x 81 … 480, y 120 … 719.
    expectHues({
        {"left edge, inside", 81, 400, H::Green},    {"left edge, outside", 80, 400, H::Red},
        {"right edge, inside", 480, 400, H::Green},  {"right edge, outside", 481, 400, H::Red},
        {"bottom edge, inside", 300, 120, H::Green}, {"bottom edge, outside", 300, 119, H::Red},
        {"top edge, inside", 300, 719, H::Green},    {"top edge, outside", 300, 720, H::Red},
    });
    EXPECT_EQ(ccScissorPixelsOfPoints(CGRectMake(40.5f, 60.25f, 200, 300)), CGRectMake(81, 120, 400, 600));
}

// Clips nest: an inner box is cut to the outer one, and ending it restores the outer box; the last end
// switches the test off. Each change draws the waiting quads first.
TEST_F(UIScrollClipTest, NestedClipsIntersectAndRestore) {
    start();
    GLint box[4] = {};
    ccScissorPushPoints(CGRectMake(10, 10, 100, 100));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    ccScissorPushPoints(CGRectMake(50, 60, 100, 100));
    EXPECT_EQ(ccScissorDepth(), 2u);
    EXPECT_EQ(ccScissorCurrentPixels(), CGRectMake(50, 60, 60, 50));
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::vector<GLint>{box[0], box[1], box[2], box[3]}), (std::vector<GLint>{50, 60, 60, 50}));
    ccScissorPushPoints(CGRectMake(200, 200, 10, 10));  // outside: nothing may be drawn
    EXPECT_EQ(ccScissorCurrentPixels().size, CGSizeMake(0, 0));
    ccScissorPop();
    ccScissorPop();
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::vector<GLint>{box[0], box[1], box[2], box[3]}), (std::vector<GLint>{10, 10, 100, 100}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    ccScissorPop();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(ccScissorDepth(), 0u);
    ccScissorPop();  // unbalanced: ignored
    EXPECT_EQ(ccScissorDepth(), 0u);

    // A clipped layer inside another: drawn only where both boxes meet. The outer sits at the origin (the
    // rule's assumption), the inner at (150, 150) of it, 100 × 100, reaching past the outer's 200 × 200.
    auto* outer = KXCUIScrollLayer::node();
    outer->setContentSize(CGSizeMake(200, 200));
    auto* inner = KXCUIScrollLayer::node();
    inner->setPosition(CGPointMake(150, 150));
    inner->setContentSize(CGSizeMake(100, 100));
    inner->contentLayer()->setContentSize(CGSizeMake(320, 480));
    inner->contentLayer()->addChild(CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 320, 480));
    inner->setCurrentContentPosition(CGPointMake(-100, 100));
    outer->contentLayer()->addChild(inner);
    scene->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 320, 480), 0);
    scene->addChild(outer, 1);
    draw();
    draw();
    shot = view.view->readPixels();
    using H = UIScrollHue;
    expectHues({
        {"both boxes", 175, 175, H::Green},       {"inner's lower-left", 150, 150, H::Green},
        {"outer's top-right", 199, 199, H::Green}, {"past the outer's right", 200, 175, H::Red},
        {"past the outer's top", 175, 200, H::Red}, {"left of the inner", 149, 175, H::Red},
    });
}

}  // namespace uiscrolltest

// The inertial scroll layer: dragging, the flick reference and its limits, the glide, the pull-back to the
// edges, the hand-off of touches, and the style source's decorations. Touches go through the director's
// dispatcher; frames are fixed steps of the scheduler.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCScrollLayer.h"

namespace scrolltest {

constexpr float kFrame = 1.0f / 60;

// A scroll layer that records the glides it starts.
class RecordingScrollLayer : public KXCScrollLayer {
public:
    void onInertiaRollBeign(CGPoint speed) override { glides.push_back(speed); }
    void onInertiaRolling(CGPoint speed) override { rolling.push_back(speed); }
    std::vector<CGPoint> glides, rolling;
};

// A targeted handler after the scroll layer (priority 1, swallowing) that claims every touch.
class LowerHandler : public CCLayer {
public:
    bool init() override {
        if (!CCLayer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    void registerWithTouchDispatcher() override { CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 1, true); }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        ++began;
        return true;
    }
    void ccTouchEnded(UITouch*, UIEvent*) override { ++ended; }
    int began = 0, ended = 0;
};

class ScrollLayerTest : public ctltest::ControlsFixture {
protected:
    // A layer over the whole 320 × 480 window holding content of the given size at `at`.
    RecordingScrollLayer* makeLayer(CGSize content, int32_t direction = 1, CGPoint at = CGPointZero) {
        auto* layer = KXCScrollLayer::node<RecordingScrollLayer>();
        layer->setDirection(direction);
        CCNode* c = CCNode::node();
        c->setContentSize(content);
        c->setPosition(at);
        layer->setContentLayer(c);
        scene->addChild(layer);
        return layer;
    }
    // Runs a fresh scene for each case of a table: a scene that replaces a running one enters after that
    // frame's timers ran, and a new timer's first step only starts it, so a drawn frame takes that step.
    void stageCase() {
        start();
        draw();
    }
    static CGPoint at(KXCScrollLayer* layer) { return layer->contentLayer()->position(); }
    // Touches the layer and lets go where it began a second later: a release with no glide.
    void holdStill(float x, float y, double t) {
        down(x, y, t);
        up(x, y, t + 1.0);
    }
};

TEST_F(ScrollLayerTest, StartsWithTheDocumentedSettings) {
    auto* layer = KXCScrollLayer::node();
    EXPECT_EQ(layer->indicator(), 0);
    EXPECT_EQ(layer->indicatorShown(), 1);
    EXPECT_EQ(layer->direction(), 1);
    EXPECT_TRUE(layer->isUserInteractionEnabled());
    EXPECT_TRUE(layer->isInertiaEnabled());
    EXPECT_TRUE(layer->isEdgePullbackEnabled());
    EXPECT_EQ(layer->animationState(), 0u);
    EXPECT_EQ(layer->contentSize().width, kWidth);
    EXPECT_EQ(layer->contentSize().height, kHeight);
    EXPECT_EQ(layer->contentLayer(), nullptr);
}

TEST_F(ScrollLayerTest, ContentIsTheChildTaggedF000AtZ1AndReplacingItCleansTheOldOneUp) {
    auto* layer = makeLayer(CGSizeMake(640, 480));
    CCNode* first = layer->contentLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag(), 0xF000);
    EXPECT_EQ(first->zOrder(), 1);
    Ref<CCNode> keepFirst(first);
    CCNode* second = CCNode::node();
    layer->setContentLayer(second);
    EXPECT_EQ(layer->contentLayer(), second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(layer->childrenCount(), 1u);
    // Putting the same node in again keeps it.
    layer->replaceByTag(KXCScrollLayer::kContentTag, second, 1);
    EXPECT_EQ(layer->contentLayer(), second);
    EXPECT_EQ(layer->childrenCount(), 1u);
}

TEST_F(ScrollLayerTest, TheTouchAreaTakesTheSizeOfEnteringAndLeavesWithTheLayer) {
    auto* layer = makeLayer(CGSizeMake(640, 480));
    layer->setContentSize(CGSizeMake(200, 100));
    EXPECT_EQ(layer->touchingDataCount(), 0u);
    start();
    layer->setContentSize(CGSizeMake(300, 300));  // after entering: the area keeps the old size
    KXCTouchingData* area = layer->touchingDataAtPoint(CGPointMake(199, 99));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->tag(), 0xE000);
    EXPECT_EQ(area->data(), nullptr);
    EXPECT_EQ(layer->touchingDataAtPoint(CGPointMake(200, 50)), nullptr);
    EXPECT_EQ(layer->touchingDataAtPoint(CGPointMake(50, 100)), nullptr);
    Ref<KXCScrollLayer> keep(layer);
    layer->removeFromParentAndCleanup(false);
    EXPECT_EQ(layer->touchingDataCount(), 0u);
}

// The flick reference: a release younger than 0.3 s glides, one 0.3 s old or older does not; the reference
// is renewed by a move more than 0.1 s after it. Times are chosen so the differences are exact in doubles.
TEST_F(ScrollLayerTest, AReleaseGlidesOnlyWithinThreeTenthsOfTheReference) {
    ASSERT_EQ(0.6 - 0.3, 0.3);
    struct Case {
        double release;
        bool glides;
    };
    for (const Case& c : {Case{0.6, false}, Case{std::nextafter(0.6, 0.0), true}, Case{1.5, false}}) {
        SCOPED_TRACE(c.release);
        SetUp();
        auto* layer = makeLayer(CGSizeMake(640, 480));
        stageCase();
        down(100, 240, 0.3);   // the reference
        move(150, 240, 0.35);  // too soon to renew it
        up(150, 240, c.release);
        EXPECT_EQ(layer->animationState(), c.glides ? 2u : 3u);
        ASSERT_EQ(layer->glides.size(), c.glides ? 1u : 0u);
        if (c.glides) {
            EXPECT_NEAR(layer->glides[0].x, 50 / 0.3, 0.01);
            EXPECT_EQ(layer->glides[0].y, 0);
        }
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(ScrollLayerTest, TheReferenceIsRenewedOnlyByAMoveMoreThanATenthAfterIt) {
    ASSERT_EQ(0.2 - 0.1, 0.1);
    struct Case {
        double moveAt;
        float speed;  // (release − reference point) / (release time − reference time)
    };
    const Case cases[] = {
        {0.2, 100 / 0.15f},                        // exactly 0.1 s: the reference stays at the touch-down
        {std::nextafter(0.2, 1.0), 20 / 0.05f},    // just over: the move becomes the reference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveAt);
        SetUp();
        auto* layer = makeLayer(CGSizeMake(2000, 480));
        stageCase();
        down(100, 240, 0.1);
        move(180, 240, c.moveAt);
        up(200, 240, 0.25);
        ASSERT_EQ(layer->glides.size(), 1u);
        EXPECT_NEAR(layer->glides[0].x, c.speed, 0.1);
        EXPECT_NEAR(layer->inertiaRollingSpeed().x, c.speed, 0.1);
        scene->removeAllChildrenWithCleanup(true);
    }
}

// Direction 1 follows x only, 2 y only, anything else both; the glide's speed keeps only those axes.
TEST_F(ScrollLayerTest, TheDirectionFiltersTheDragAndTheGlide) {
    struct Case {
        int32_t direction;
        float dx, dy;
    };
    for (const Case& c : {Case{1, 50, 0}, Case{2, 0, 80}, Case{0, 50, 80}, Case{3, 50, 80}}) {
        SCOPED_TRACE(c.direction);
        SetUp();
        auto* layer = makeLayer(CGSizeMake(2000, 2000), c.direction, CGPointMake(-800, -800));
        stageCase();
        down(100, 100, 1.0);
        move(150, 180, 1.05);
        EXPECT_NEAR(at(layer).x, -800 + c.dx, 1e-3);
        EXPECT_NEAR(at(layer).y, -800 + c.dy, 1e-3);
        up(150, 180, 1.1);
        ASSERT_EQ(layer->animationState(), 2u);
        const CGPoint speed = layer->inertiaRollingSpeed();
        EXPECT_NEAR(speed.x, c.dx / 0.1f, 0.1);
        EXPECT_NEAR(speed.y, c.dy / 0.1f, 0.1);
        for (int i = 0; i < 60; ++i) {
            tick(kFrame);
            if (c.dx == 0) {
                EXPECT_EQ(at(layer).x, -800);
            }
            if (c.dy == 0) {
                EXPECT_EQ(at(layer).y, -800);
            }
        }
        EXPECT_EQ(layer->animationState(), 100u);
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(ScrollLayerTest, NarrowContentStaysWhereItWasDragged) {
    auto* layer = makeLayer(CGSizeMake(200, 480));
    start();
    down(100, 240, 1.0);
    move(150, 240, 1.5);
    up(150, 240, 2.0);  // held still: no glide
    EXPECT_EQ(layer->animationState(), 3u);
    tick(kFrame, 60);
    EXPECT_EQ(layer->animationState(), 100u);
    EXPECT_NEAR(at(layer).x, 50, 1e-3);
    EXPECT_EQ(at(layer).y, 0);
}

TEST_F(ScrollLayerTest, ThePullbackVectorPerAxis) {
    struct Case {
        int32_t direction;
        CGPoint content;
        CGPoint impulse;
    };
    const Case cases[] = {
        {0, {100, 0}, {-100, 0}},     // past the left edge
        {0, {-420, 0}, {100, 0}},     // short of the right edge (640 wide: ends at 220)
        {0, {0, -580}, {0, 100}},     // short of the top (960 high: ends at 380)
        {0, {0, 100}, {0, -100}},     // past the bottom
        {0, {-100, -100}, {0, 0}},    // inside
        {1, {100, 100}, {-100, 0}},   // horizontal only
        {2, {100, 100}, {0, -100}},   // vertical only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.content.x << "," << c.content.y);
        auto* layer = makeLayer(CGSizeMake(640, 960), c.direction, c.content);
        const CGPoint v = layer->impulseOfPullbackToEdge();
        EXPECT_EQ(v.x, c.impulse.x);
        EXPECT_EQ(v.y, c.impulse.y);
        scene->removeAllChildrenWithCleanup(true);
    }
    // Content no larger than the view is never pulled back; no content gives (0, 0).
    auto* small = makeLayer(CGSizeMake(320, 480), 0, CGPointMake(100, -100));
    EXPECT_EQ(small->impulseOfPullbackToEdge().x, 0);
    EXPECT_EQ(small->impulseOfPullbackToEdge().y, 0);
    auto* empty = KXCScrollLayer::node();
    EXPECT_EQ(empty->impulseOfPullbackToEdge().x, 0);
}

// 100 points past the left edge: 500 × dt back in the first frame, 5 × dt of what is left in each after it,
// and state 100 once less than a point remains, without snapping onto the edge.
TEST_F(ScrollLayerTest, ThePullbackClosesFivePerSecondAndRestsWithinAPoint) {
    auto* layer = makeLayer(CGSizeMake(640, 480), 1, CGPointMake(100, 0));
    start();
    holdStill(100, 240, 1.0);
    ASSERT_EQ(layer->animationState(), 3u);
    tick(kFrame);
    EXPECT_NEAR(at(layer).x, 100 - 500 * kFrame, 1e-4);  // about 8.3 points back
    int frames = 1;
    while (layer->animationState() == 3 && frames < 1000) {
        const float before = at(layer).x;
        tick(kFrame);
        ++frames;
        if (before >= 1) {
            EXPECT_EQ(layer->animationState(), 3u);
            EXPECT_NEAR(at(layer).x, before - 5 * kFrame * before, 1e-4);
        } else {
            EXPECT_EQ(layer->animationState(), 100u);
            EXPECT_EQ(at(layer).x, before);  // the step that finds it close does not move it
        }
    }
    EXPECT_EQ(layer->animationState(), 100u);
    EXPECT_GT(at(layer).x, 0);
    EXPECT_LT(at(layer).x, 1);
    EXPECT_EQ(frames, 54);  // 53 steps of 1/12 from 100 points to under 1, then the resting step
    const float rest = at(layer).x;
    tick(kFrame, 10);
    EXPECT_EQ(at(layer).x, rest);
}

// 1000 points a second with no pull-back: 2000 points per second squared stops it in half a second, about
// 250 points on (a little more in 1/64 s steps: 257.8).
TEST_F(ScrollLayerTest, AFlickOfAThousandGlidesHalfASecondAndAboutTwoHundredFiftyPoints) {
    auto* layer = makeLayer(CGSizeMake(4000, 480), 1, CGPointMake(-2000, 0));
    layer->setIsEdgePullbackEnabled(false);
    start();
    down(200, 240, 1.0);
    move(137.5f, 240, 1.0625);
    up(75, 240, 1.125);  // 125 points in 0.125 s
    ASSERT_EQ(layer->animationState(), 2u);
    EXPECT_NEAR(layer->inertiaRollingSpeed().x, -1000, 0.01);
    const float released = at(layer).x;
    const float dt = 1.0f / 64;
    int gliding = 0;
    while (layer->animationState() == 2 && gliding < 1000) {
        tick(dt);
        ++gliding;
    }
    EXPECT_EQ(layer->animationState(), 100u);
    EXPECT_GE(gliding * dt, 0.5f);
    EXPECT_LE(gliding * dt, 0.5f + dt);
    EXPECT_NEAR(released - at(layer).x, 257.8, 0.5);
    // Each frame but the last reports the braked speed, its direction kept.
    ASSERT_EQ(layer->rolling.size(), static_cast<std::size_t>(gliding - 1));
    EXPECT_NEAR(layer->rolling[0].x, -(1000 - 2000 * dt), 0.01);
    EXPECT_NEAR(layer->rolling[1].x, -(1000 - 4000 * dt), 0.01);
    EXPECT_EQ(layer->rolling[0].y, 0);
    const float rest = at(layer).x;
    tick(dt, 10);
    EXPECT_EQ(at(layer).x, rest);
}

TEST_F(ScrollLayerTest, PastAnEdgeTheGlideBrakesHarderAndThenPullsBack) {
    // The same flick toward the far edge, once from well inside and once already 200 points past it.
    float inside = 0, past = 0;
    for (float startX : {-2000.0f, 200.0f}) {
        SetUp();
        auto* layer = makeLayer(CGSizeMake(4000, 480), 1, CGPointMake(startX, 0));
        stageCase();
        down(75, 240, 1.0);
        move(137.5f, 240, 1.0625);
        up(200, 240, 1.125);
        ASSERT_EQ(layer->animationState(), 2u);
        const float released = at(layer).x;
        int frames = 0;
        while (layer->animationState() == 2 && frames < 1000) {
            tick(kFrame);
            ++frames;
        }
        EXPECT_EQ(layer->animationState(), 3u);  // spent: the pull-back takes over
        (startX > 0 ? past : inside) = at(layer).x - released;
        scene->removeAllChildrenWithCleanup(true);
    }
    EXPECT_GT(inside, 250);
    EXPECT_LT(past, inside / 2);
}

TEST_F(ScrollLayerTest, ATouchDuringTheGlideStopsItAndIsClaimed) {
    auto* layer = makeLayer(CGSizeMake(4000, 480), 1, CGPointMake(-2000, 0));
    auto* lower = CCLayer::node<LowerHandler>();
    scene->addChild(lower);
    start();
    down(200, 240, 1.0);
    move(137.5f, 240, 1.0625);
    up(75, 240, 1.125);
    tick(kFrame, 5);
    ASSERT_EQ(layer->animationState(), 2u);
    down(160, 240, 2.0);
    EXPECT_EQ(layer->animationState(), 0u);
    const float held = at(layer).x;
    tick(kFrame, 30);
    EXPECT_EQ(at(layer).x, held);
    EXPECT_EQ(layer->animationState(), 0u);
    EXPECT_EQ(lower->began, 0);  // claimed and swallowed
    up(160, 240, 3.0);
    EXPECT_EQ(lower->ended, 0);
}

TEST_F(ScrollLayerTest, WithInteractionOffTheTouchFallsThroughToALowerHandler) {
    auto* layer = makeLayer(CGSizeMake(640, 480));
    layer->setIsUserInteractionEnabled(false);
    auto* lower = CCLayer::node<LowerHandler>();
    scene->addChild(lower);
    start();
    down(100, 240, 1.0);
    move(150, 240, 1.05);
    up(150, 240, 1.1);
    EXPECT_EQ(lower->began, 1);
    EXPECT_EQ(lower->ended, 1);
    EXPECT_EQ(at(layer).x, 0);
    EXPECT_EQ(layer->animationState(), 0u);
    // Switched back on, the next touch is the layer's.
    layer->setIsUserInteractionEnabled(true);
    down(100, 240, 2.0);
    EXPECT_EQ(lower->began, 1);
}

// A release in the same clock reading as the reference sample has no measurable speed: no glide, so no
// division by zero (which would give an infinite speed and a content position of NaN).
TEST_F(ScrollLayerTest, AReleaseWithNoElapsedTimeDoesNotGlide) {
    for (bool pullback : {true, false}) {
        SCOPED_TRACE(pullback);
        SetUp();
        auto* layer = makeLayer(CGSizeMake(640, 480));
        layer->setIsEdgePullbackEnabled(pullback);
        stageCase();
        down(100, 240, 1.0);
        move(150, 240, 1.2);  // renews the reference at 1.2
        up(200, 240, 1.2);
        EXPECT_EQ(layer->animationState(), pullback ? 3u : 100u);
        EXPECT_TRUE(layer->glides.empty());
        tick(kFrame, 120);
        EXPECT_TRUE(std::isfinite(at(layer).x));
        EXPECT_TRUE(std::isfinite(at(layer).y));
        EXPECT_TRUE(std::isfinite(layer->inertiaRollingSpeed().x));
        EXPECT_EQ(layer->animationState(), 100u);
        EXPECT_NEAR(at(layer).x, pullback ? 0 : 50, 1);
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(ScrollLayerTest, WithoutContentTouchesAreClaimedAndEveryFrameGoesBackToIdle) {
    auto* layer = KXCScrollLayer::node();
    scene->addChild(layer);
    auto* lower = CCLayer::node<LowerHandler>();
    scene->addChild(lower);
    start();
    down(100, 240, 1.0);
    move(150, 240, 1.05);
    EXPECT_EQ(layer->animationState(), 1u);
    tick(kFrame);
    EXPECT_EQ(layer->animationState(), 0u);
    up(200, 240, 1.1);
    EXPECT_EQ(layer->animationState(), 0u);
    EXPECT_EQ(lower->began, 0);
}

TEST_F(ScrollLayerTest, ACancelIsHandledAsARelease) {
    auto* layer = makeLayer(CGSizeMake(2000, 480), 1, CGPointMake(-800, 0));
    start();
    down(100, 240, 1.0);
    move(150, 240, 1.05);
    cancel(200, 240, 1.1);
    EXPECT_EQ(layer->animationState(), 2u);
    ASSERT_EQ(layer->glides.size(), 1u);
    EXPECT_NEAR(layer->glides[0].x, 1000, 0.1);
    down(100, 240, 2.0);
    move(150, 240, 2.5);
    cancel(150, 240, 3.0);
    EXPECT_EQ(layer->animationState(), 3u);
}

TEST_F(ScrollLayerTest, InertiaOffGivesThePullbackOrRest) {
    auto* layer = makeLayer(CGSizeMake(640, 480), 1, CGPointMake(-100, 0));
    layer->setIsInertiaEnabled(false);
    start();
    down(100, 240, 1.0);
    move(150, 240, 1.05);
    up(200, 240, 1.1);
    EXPECT_EQ(layer->animationState(), 3u);
    EXPECT_TRUE(layer->glides.empty());
}

TEST_F(ScrollLayerTest, TheFrameStepRunsOnlyOnStage) {
    auto* layer = makeLayer(CGSizeMake(640, 480), 1, CGPointMake(100, 0));
    start();
    holdStill(100, 240, 1.0);
    Ref<KXCScrollLayer> keep(layer);
    layer->removeFromParentAndCleanup(false);
    tick(kFrame, 5);
    EXPECT_EQ(at(layer).x, 100);
    EXPECT_EQ(layer->animationState(), 3u);
}

// The style source's decorations: indicators only for the `indicator` bits, hidden, at z 2; the background
// at z 0; an operation the source does not answer supplies nothing, and a nil background keeps the old one.
class StripStyle : public KXCScrollLayerStyleSource {
public:
    CCNode* horizontalScrollIndicatorForKXCScrollLayer(KXCScrollLayer*) override { return make("h"); }
    CCNode* verticallScrollIndicatorForKXCScrollLayer(KXCScrollLayer*) override { return make("v"); }
    CCNode* backgroundForKXCScrollLayer(KXCScrollLayer*) override { return giveBackground ? make("bg") : nullptr; }
    CCNode* make(const std::string& name) {
        asked.push_back(name);
        return CCNode::node();
    }
    bool giveBackground = true;
    std::vector<std::string> asked;
};

TEST_F(ScrollLayerTest, TheStyleSourcesDecorationsByTag) {
    struct Case {
        int32_t bits;
        bool horizontal, vertical;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        SCOPED_TRACE(c.bits);
        SetUp();
        StripStyle style;
        auto* layer = makeLayer(CGSizeMake(640, 480));
        layer->setIndicator(c.bits);
        layer->setStyleDataSource(&style);
        stageCase();
        CCNode* h = layer->getChildByTag(0xF0003);
        CCNode* v = layer->getChildByTag(0xF0004);
        CCNode* bg = layer->getChildByTag(0xF0001);
        EXPECT_EQ(h != nullptr, c.horizontal);
        EXPECT_EQ(v != nullptr, c.vertical);
        for (CCNode* indicator : {h, v}) {
            if (!indicator) continue;
            EXPECT_EQ(indicator->zOrder(), 2);
            EXPECT_FALSE(indicator->visible());
        }
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->zOrder(), 0);
        EXPECT_EQ(layer->contentLayer()->zOrder(), 1);
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(ScrollLayerTest, EnteringAgainReplacesTheDecorationsAndANilBackgroundKeepsTheOld) {
    StripStyle style;
    auto* layer = makeLayer(CGSizeMake(640, 480));
    layer->setIndicator(3);
    layer->setStyleDataSource(&style);
    start();
    CCNode* firstBackground = layer->getChildByTag(0xF0001);
    ASSERT_NE(firstBackground, nullptr);
    Ref<KXCScrollLayer> keep(layer);
    layer->removeFromParentAndCleanup(false);
    style.giveBackground = false;
    scene->addChild(layer);
    EXPECT_EQ(layer->getChildByTag(0xF0001), firstBackground);
    EXPECT_EQ(layer->childrenCount(), 4u);  // content, background, two indicators: no second copies
    EXPECT_EQ(style.asked, (std::vector<std::string>{"h", "v", "bg", "h", "v"}));
}

TEST_F(ScrollLayerTest, AStyleSourceThatAnswersNothingSuppliesNothing) {
    KXCScrollLayerStyleSource quiet;
    auto* layer = makeLayer(CGSizeMake(640, 480));
    layer->setIndicator(3);
    layer->setStyleDataSource(&quiet);
    start();
    EXPECT_EQ(layer->childrenCount(), 1u);
    EXPECT_NE(layer->contentLayer(), nullptr);
}

}  // namespace scrolltest

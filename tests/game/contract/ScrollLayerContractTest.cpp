// What the screens use of the inertial scroll layer, as the friends leaderboard strip uses it: made with
// init, horizontal (setDirection 1), a row set as the content (setContentLayer), the visible area given with
// setContentSize, touches switched with setTouchEnabled, and a subclass that registers its touches at
// priority -128 without swallowing them, so the handlers below it still get every touch.
#include <gtest/gtest.h>

#include "../../commonlibs/controls/ControlsTestSupport.h"
#include "KXControls/KXCScrollLayer.h"

namespace scrollcontract {

constexpr float kFrameStep = 1.0f / 60;

// The strip's form: only the registration changes.
class StripLayer : public KXCScrollLayer {
public:
    void registerWithTouchDispatcher() override {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, -128, false);
    }
};

// A screen's own handler at the default priority that claims and swallows every touch.
class ScreenHandler : public CCLayer {
public:
    bool init() override {
        if (!CCLayer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    void registerWithTouchDispatcher() override { CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 0, true); }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        ++began;
        return true;
    }
    void ccTouchMoved(UITouch*, UIEvent*) override { ++moved; }
    void ccTouchEnded(UITouch*, UIEvent*) override { ++ended; }
    int began = 0, moved = 0, ended = 0;
};

class ScrollLayerContract : public ctltest::ControlsFixture {
protected:
    // A 1000 × 60 row in a 320 × 60 strip, under a screen handler.
    void build() {
        strip = StripLayer::node<StripLayer>();
        strip->setDirection(1);
        row = CCNode::node();
        row->setContentSize(CGSizeMake(1000, 60));
        strip->setContentLayer(row);
        strip->setContentSize(CGSizeMake(320, 60));
        strip->setTouchEnabled(true);
        screen = CCLayer::node<ScreenHandler>();
        scene->addChild(screen);
        scene->addChild(strip);
        start();
        draw();  // a replacing scene's new timers take their starting step in a drawn frame
    }
    // A drag held still before lifting: no glide.
    void slowDrag(float fromX, float toX, float y, double t) {
        down(fromX, y, t);
        move(toX, y + 40, t + 0.5);
        up(toX, y + 40, t + 1.0);
    }

    StripLayer* strip = nullptr;
    CCNode* row = nullptr;
    ScreenHandler* screen = nullptr;
};

TEST_F(ScrollLayerContract, TheStripScrollsHorizontallyAndTheScreenBelowStillGetsTheTouch) {
    build();
    slowDrag(300, 100, 30, 1.0);
    EXPECT_NEAR(row->position().x, -200, 1e-3);
    EXPECT_EQ(row->position().y, 0);  // horizontal only
    EXPECT_EQ(screen->began, 1);
    EXPECT_EQ(screen->moved, 1);
    EXPECT_EQ(screen->ended, 1);
    tick(kFrameStep, 30);
    EXPECT_NEAR(row->position().x, -200, 1e-3);  // inside the row's ends: stays
}

TEST_F(ScrollLayerContract, AFlickGlidesOn) {
    build();
    down(300, 30, 1.0);
    move(250, 30, 1.05);
    up(200, 30, 1.1);
    EXPECT_EQ(strip->animationState(), 2u);
    tick(kFrameStep, 10);
    EXPECT_LT(row->position().x, -100);
    EXPECT_EQ(screen->began, 1);
}

// The visible area set with setContentSize is what the row is kept within.
TEST_F(ScrollLayerContract, TheContentSizeIsTheVisibleArea) {
    struct Case {
        float start, drag;
        float rest;  // where the row comes back to, within a point
    };
    // Past the left end by 50; past the right end: -760 leaves the row's end at 240, 80 short of 320.
    for (const Case& c : {Case{0, 50, 0}, Case{-700, -60, -680}}) {
        SCOPED_TRACE(c.drag);
        SetUp();
        build();
        row->setPosition(CGPointMake(c.start, 0));
        slowDrag(200, 200 + c.drag, 30, 1.0);
        EXPECT_EQ(strip->animationState(), 3u);
        tick(kFrameStep, 120);
        EXPECT_EQ(strip->animationState(), 100u);
        EXPECT_NEAR(row->position().x, c.rest, 1);
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(ScrollLayerContract, TouchesSwitchedOffLeaveTheRowAndTheScreenHasThem) {
    build();
    strip->setTouchEnabled(false);
    slowDrag(300, 100, 30, 1.0);
    EXPECT_EQ(row->position().x, 0);
    EXPECT_EQ(screen->began, 1);
    strip->setTouchEnabled(true);
    slowDrag(300, 200, 30, 3.0);
    EXPECT_NEAR(row->position().x, -100, 1e-3);
    EXPECT_EQ(screen->began, 2);
}

}  // namespace scrollcontract

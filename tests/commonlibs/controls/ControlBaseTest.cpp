// The control base: local points, which touches it claims, inside/outside reports with their vectors, move
// sampling on one shared time stamp, stacking without swallowing, and touch registration following the
// stage.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCUIControl.h"
#include "nodes/CCLayer.h"

namespace ctlbase {

// Every hook as one line "kind x,y" or "kind x,y dx,dy", points rounded to whole points (the GL points
// come back through the projection with about 1e-4 points of float error).
class BaseRecordingControl : public KXCUIControl {
public:
    void touchDownInside(CGPoint p) override { events.push_back("down " + text(p)); }
    void touchMoveInside(CGPoint p, CGPoint v) override { events.push_back("in " + text(p) + " " + text(v)); }
    void touchMoveOutside(CGPoint p, CGPoint v) override { events.push_back("out " + text(p) + " " + text(v)); }
    void touchUpInside(CGPoint p, CGPoint v) override { events.push_back("up-in " + text(p) + " " + text(v)); }
    void touchUpOutside(CGPoint p, CGPoint v) override {
        events.push_back("up-out " + text(p) + " " + text(v));
    }
    static std::string text(CGPoint p) {
        return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    }
    std::vector<std::string> events;
};

using BaseEvents = std::vector<std::string>;

// A plain one-touch layer at a chosen priority that claims every touch, swallowing it.
class BaseSwallowingLayer : public CCLayer {
public:
    bool init() override {
        if (!CCLayer::init()) return false;
        setTouchMode(kCCTouchesOneByOne);
        setTouchSwallow(true);
        return true;
    }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class ControlBaseTest : public ctltest::ControlsFixture {
protected:
    // A 60 × 60 control at (x, y) directly in the scene.
    BaseRecordingControl* addControl(float x, float y, CCNode* parent = nullptr) {
        auto* c = KXCUIControl::node<BaseRecordingControl>();
        c->setContentSize(CGSizeMake(60, 60));
        c->setPosition(CGPointMake(x, y));
        (parent ? parent : scene)->addChild(c);
        return c;
    }
};

// The local point takes off every ancestor's position and the control's own: a control at (10, 20) in a
// layer at (100, 0) maps (150, 70) to (40, 50).
TEST_F(ControlBaseTest, LocalPointSubtractsEveryAncestorsPosition) {
    auto* holder = CCLayer::node();
    holder->setPosition(CGPointMake(100, 0));
    scene->addChild(holder);
    auto* control = addControl(10, 20, holder);
    start();

    UITouch* t = makeTouch(150, 70, 1.0);
    const CGPoint local = control->pointOfControlWithTouch(t);
    EXPECT_NEAR(local.x, 40, 1e-3);
    EXPECT_NEAR(local.y, 50, 1e-3);

    down(150, 70, 1.0);
    move(160, 70, 1.1);
    up(200, 70, 1.2);  // local (90, 50): right of the 60-point rectangle
    EXPECT_EQ(control->events, (BaseEvents{"down 40,50", "in 50,50 10,0", "up-out 90,50 40,0"}));
}

// Scale and anchor points are not taken into account (documented: the controls sit in unscaled layers).
TEST_F(ControlBaseTest, LocalPointIgnoresScaleAndAnchor) {
    auto* holder = CCLayer::node();
    holder->setPosition(CGPointMake(100, 0));
    holder->setScale(2);
    scene->addChild(holder);
    auto* control = addControl(10, 20, holder);
    control->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    control->setIgnoreAnchorPointForPosition(false);
    start();
    const CGPoint local = control->pointOfControlWithTouch(makeTouch(150, 70, 1.0));
    EXPECT_NEAR(local.x, 40, 1e-3);
    EXPECT_NEAR(local.y, 50, 1e-3);
}

// A touch that begins outside is never claimed: its later moves and its end are not reported even when
// they pass inside. The next touch that begins inside is claimed as usual.
TEST_F(ControlBaseTest, TouchBeginningOutsideIsNeverReported) {
    auto* control = addControl(100, 100);
    start();
    down(50, 50, 1.0);
    move(120, 120, 1.1);
    move(130, 130, 1.2);
    up(130, 130, 1.3);
    EXPECT_TRUE(control->events.empty()) << control->events.front();

    down(110, 110, 2.0);
    up(110, 110, 2.1);
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "up-in 10,10 0,0"}));
}

// The rectangle (0, 0, width, height): the lower and left edges inside, the upper and right ones outside.
TEST_F(ControlBaseTest, ContainsPointEdges) {
    auto* control = KXCUIControl::node();
    control->setContentSize(CGSizeMake(60, 40));
    struct Case {
        float x, y;
        bool inside;
    };
    const float below0 = std::nextafter(0.0f, -1.0f);
    const float belowW = std::nextafter(60.0f, 0.0f);
    const float belowH = std::nextafter(40.0f, 0.0f);
    const Case cases[] = {
        {0, 0, true},       {belowW, belowH, true}, {60, 20, false},    {30, 40, false},
        {below0, 20, false}, {30, below0, false},   {belowW, 20, true}, {30, belowH, true},
        {60, 40, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control->containsPoint(CGPointMake(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

// The same edges through the dispatcher: a touch half a point inside each edge is claimed, half a point
// outside is not, and the right and top edges report up-outside while the left and bottom ones inside.
TEST_F(ControlBaseTest, BeginEdgesThroughTheDispatcher) {
    auto* control = addControl(100, 100);
    start();
    struct Case {
        float x, y;
        bool claimed;
    };
    const Case cases[] = {
        {100.5f, 130, true}, {99.5f, 130, false}, {159.5f, 130, true}, {160.5f, 130, false},
        {130, 100.5f, true}, {130, 99.5f, false}, {130, 159.5f, true}, {130, 160.5f, false},
    };
    double t = 1.0;
    for (const Case& c : cases) {
        control->events.clear();
        down(c.x, c.y, t);
        up(c.x, c.y, t + 0.1);
        t += 1.0;
        EXPECT_EQ(!control->events.empty(), c.claimed) << c.x << "," << c.y;
    }
}

// Up and cancel are reported inside or outside by where the touch lets go; a cancel exactly like an end.
// The left edge (x 100) is inside and the right one (x 160) outside; x comes back from the view exactly
// (y carries the projection's float error, so the vertical edges are tested half a point off above).
TEST_F(ControlBaseTest, UpAndCancelReportInsideOrOutside) {
    auto* control = addControl(100, 100);
    start();
    struct Case {
        bool cancel;
        float x, y;
        const char* report;
    };
    const Case cases[] = {
        {false, 150, 150, "up-in 50,50 40,40"},   {false, 170, 150, "up-out 70,50 60,40"},
        {true, 150, 150, "up-in 50,50 40,40"},    {true, 170, 150, "up-out 70,50 60,40"},
        {true, 100, 130, "up-in 0,30 -10,20"},    {false, 160, 130, "up-out 60,30 50,20"},
        {false, 99, 110, "up-out -1,10 -11,0"},   {true, 159, 159, "up-in 59,59 49,49"},
    };
    double t = 1.0;
    for (const Case& c : cases) {
        control->events.clear();
        down(110, 110, t);
        if (c.cancel)
            cancel(c.x, c.y, t + 0.1);
        else
            up(c.x, c.y, t + 0.1);
        t += 1.0;
        EXPECT_EQ(control->events, (BaseEvents{"down 10,10", c.report})) << (c.cancel ? "cancel " : "up ") << c.x;
    }
}

// Inside then outside: moves report outside with their vectors, and the end up-outside.
TEST_F(ControlBaseTest, MovingOutReportsOutsideAndUpOutside) {
    auto* control = addControl(100, 100);
    start();
    down(110, 110, 1.0);
    move(150, 110, 1.1);
    move(170, 110, 1.2);
    move(165, 110, 1.3);
    up(165, 120, 1.4);
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "in 50,10 40,0", "out 70,10 20,0", "out 65,10 -5,0",
                                           "up-out 65,20 0,10"}));
}

// Moves pass only when more than the sampling interval (1/60 s as a float) has gone since the last reported
// move: at the interval and one step of the clock below it the move is dropped, one step above it passes.
// A dropped move keeps the last point, so the next report carries the sum of both steps; the end is never
// dropped, even right after a move.
TEST_F(ControlBaseTest, MoveSamplingAtTheInterval) {
    const double first = 1.0;  // a power of two: 1 + the interval is exact in double
    const double at = first + static_cast<double>(1.0f / 60.0f);
    struct Case {
        const char* name;
        double second;
        bool passes;
    };
    const Case cases[] = {
        {"one below", std::nextafter(at, 0.0), false},
        {"at", at, false},
        {"one above", std::nextafter(at, 2.0), true},
    };
    start();
    for (const Case& c : cases) {
        auto* control = addControl(100, 100);
        down(110, 110, first - 0.5);
        move(120, 110, first);
        move(125, 112, c.second);
        move(131, 115, c.second + 0.1);
        up(131, 115, c.second + 0.1);  // same time stamp as the move: an end is never dropped
        BaseEvents expected{"down 10,10", "in 20,10 10,0"};
        if (c.passes) {
            expected.push_back("in 25,12 5,2");
            expected.push_back("in 31,15 6,3");
        } else {
            expected.push_back("in 31,15 11,5");  // both steps
        }
        expected.push_back("up-in 31,15 0,0");
        EXPECT_EQ(control->events, expected) << c.name;
        control->removeFromParent();
    }
}

// The sampling interval can be changed, and the time of the last reported move is readable.
TEST_F(ControlBaseTest, SamplingFrequencyAndTimestampAccessors) {
    auto* control = addControl(100, 100);
    EXPECT_FLOAT_EQ(control->samplingFrequency(), 1.0f / 60.0f);
    EXPECT_EQ(control->samplingTimestamp(), 0.0);
    control->setSamplingFrequency(0.5f);
    start();
    down(110, 110, 1.0);
    move(120, 110, 1.0);  // 1.0 after the start at 0: passes
    EXPECT_EQ(control->samplingTimestamp(), 1.0);
    move(130, 110, 1.4);  // within 0.5 s: dropped
    move(140, 110, 1.6);
    EXPECT_EQ(control->samplingTimestamp(), 1.6);
    up(140, 110, 1.6);
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "in 20,10 10,0", "in 40,10 20,0", "up-in 40,10 0,0"}));
}

// No clock the touches share is read when a control is made, so the first move it hears passes whatever its
// time stamp, even within 1/60 s of the clock's origin; the next is measured from it.
TEST_F(ControlBaseTest, FirstMoveAfterCreationPasses) {
    auto* control = addControl(100, 100);
    start();
    down(110, 110, 0.001);
    move(120, 110, 0.005);
    move(125, 110, 0.015);  // 0.01 s after the passed move: dropped
    move(130, 110, 0.025);  // 0.02 s after it: passes with the dropped step
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "in 20,10 10,0", "in 30,10 10,0"}));
    EXPECT_EQ(control->samplingTimestamp(), 0.025);
}

// One sampling time stamp serves every touch and a begin does not reset it: a second finger's move within
// 1/60 s of the first finger's reported move is dropped, and so is the move of a new touch begun right after.
TEST_F(ControlBaseTest, SamplingTimestampIsSharedAndNotResetAtBegin) {
    auto* control = addControl(100, 100);
    start();
    down(110, 110, 1.0, 0);
    down(140, 140, 1.0, 1);
    move(120, 110, 1.1, 0);
    move(150, 140, 1.11, 1);  // within 1/60 s of finger 0's move: dropped
    EXPECT_EQ(control->samplingTimestamp(), 1.1);
    up(120, 110, 1.2, 0);
    up(150, 140, 1.2, 1);
    // The last point is one for all touches too: finger 0's move is measured from finger 1's begin.
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "down 40,40", "in 20,10 -20,-30", "up-in 20,10 0,0",
                                           "up-in 50,40 30,30"}));

    control->events.clear();
    move(0, 0, 2.0, 5);  // nothing: no touch of that pointer
    down(110, 110, 3.0);
    move(120, 110, 3.01);  // 1.9 s after the last reported move: passes
    down(130, 130, 3.015, 1);
    move(135, 130, 3.02, 1);  // 0.01 s after it: dropped though this touch has just begun
    EXPECT_EQ(control->samplingTimestamp(), 3.01);
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "in 20,10 10,0", "down 30,30"}));
}

// Controls do not swallow: stacked controls all receive the same touch.
TEST_F(ControlBaseTest, StackedControlsAllReceiveTheTouch) {
    auto* a = addControl(100, 100);
    auto* b = addControl(100, 100);
    auto* c = addControl(120, 120);
    start();
    down(130, 130, 1.0);
    move(140, 130, 1.1);
    up(140, 130, 1.2);
    EXPECT_EQ(a->events, (BaseEvents{"down 30,30", "in 40,30 10,0", "up-in 40,30 0,0"}));
    EXPECT_EQ(b->events, a->events);
    EXPECT_EQ(c->events, (BaseEvents{"down 10,10", "in 20,10 10,0", "up-in 20,10 0,0"}));
}

// Controls listen at priority 127: a swallowing handler at 126 hides the touch from them, one at 128 is
// asked after them and does not.
TEST_F(ControlBaseTest, ListensAtPriority127) {
    start();
    for (int priority : {126, 128}) {
        auto* control = addControl(100, 100);
        auto* other = CCLayer::node<BaseSwallowingLayer>();
        other->setTouchPriority(priority);
        other->setTouchEnabled(true);
        scene->addChild(other);
        down(110, 110, 1.0 + priority);
        up(110, 110, 1.1 + priority);
        EXPECT_EQ(other->began, 1) << priority;
        if (priority < 127)
            EXPECT_TRUE(control->events.empty()) << priority;
        else
            EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "up-in 10,10 0,0"})) << priority;
        control->removeFromParent();
        other->removeFromParent();
    }
}

// Touch registration follows the stage: switched off before entering, the control is switched on by
// entering; switched off on stage it hears nothing until switched on again; leaving unregisters it, and
// entering again registers it once (no double reports).
TEST_F(ControlBaseTest, UserInteractionFollowsTheStage) {
    auto* control = addControl(100, 100);
    control->setIsUserInteractionEnabled(false);
    EXPECT_FALSE(control->isUserInteractionEnabled());
    start();
    EXPECT_TRUE(control->isUserInteractionEnabled());
    EXPECT_TRUE(control->isTouchEnabled());
    down(110, 110, 1.0);
    up(110, 110, 1.1);
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "up-in 10,10 0,0"}));

    control->events.clear();
    control->setIsUserInteractionEnabled(false);
    down(110, 110, 2.0);
    up(110, 110, 2.1);
    EXPECT_TRUE(control->events.empty());

    control->setIsUserInteractionEnabled(true);
    down(110, 110, 3.0);
    up(110, 110, 3.1);
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "up-in 10,10 0,0"}));

    Ref<BaseRecordingControl> keep(control);
    control->removeFromParent();
    EXPECT_FALSE(control->isUserInteractionEnabled());
    control->events.clear();
    down(110, 110, 4.0);
    up(110, 110, 4.1);
    EXPECT_TRUE(control->events.empty());

    // On again before re-entering: entering registers it exactly once.
    control->setIsUserInteractionEnabled(true);
    scene->addChild(control);
    down(110, 110, 5.0);
    up(110, 110, 5.1);
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10", "up-in 10,10 0,0"}));
}

// Switched off while a touch it claimed is down: the rest of that touch is not reported.
TEST_F(ControlBaseTest, SwitchedOffMidTouchHearsNoMore) {
    auto* control = addControl(100, 100);
    start();
    down(110, 110, 1.0);
    control->setIsUserInteractionEnabled(false);
    move(120, 110, 1.1);
    up(120, 110, 1.2);
    EXPECT_EQ(control->events, (BaseEvents{"down 10,10"}));
}

// A hook may take the control off the stage, leaving no reference to it but the dispatch's own: the rest
// of the touch is handled safely (the sanitizer build checks the memory).
class BaseSelfRemovingControl : public BaseRecordingControl {
public:
    void touchUpInside(CGPoint p, CGPoint v) override {
        BaseRecordingControl::touchUpInside(p, v);
        removeFromParent();
    }
};

TEST_F(ControlBaseTest, HookMayRemoveTheControl) {
    {
        AutoreleasePool inner;  // the scene holds the only reference once this pool drains
        auto* control = KXCUIControl::node<BaseSelfRemovingControl>();
        control->setContentSize(CGSizeMake(60, 60));
        scene->addChild(control);
    }
    start();
    down(10, 10, 1.0);
    up(10, 10, 1.1);
    EXPECT_EQ(scene->childrenCount(), 0u);
}

}  // namespace ctlbase

/*
 * Checks the control base along one touch, from press through move to release. A recording control
 * turns each hook call into a line of text, and the test compares the whole list, so a missing,
 * extra or reordered report fails it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTestSupport.h"
#include "KXControls/KXCTouchingLayer.h"
#include "KXControls/KXCUIControl.h"

namespace ctlsmoke {

class RecordingControl : public KXCUIControl {
public:
    void touchDownInside(CGPoint p) override { events.push_back("down " + text(p)); }
    void touchMoveInside(CGPoint p, CGPoint v) override { events.push_back("in " + text(p) + " " + text(v)); }
    void touchMoveOutside(CGPoint p, CGPoint v) override { events.push_back("out " + text(p) + " " + text(v)); }
    void touchUpInside(CGPoint p, CGPoint v) override { events.push_back("up-in " + text(p) + " " + text(v)); }
    void touchUpOutside(CGPoint p, CGPoint v) override { events.push_back("up-out " + text(p) + " " + text(v)); }
    // Rounds to whole points so that small float errors in the coordinates do not break the text
    // comparison.
    static std::string text(CGPoint p) {
        return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    }
    std::vector<std::string> events;
};

class ControlBaseSmoke : public ctltest::ControlsFixture {};

// The local point takes off every ancestor's position and the control's own: a control at (10, 20) in a
// layer at (100, 0) maps (150, 70) to (40, 50).
TEST_F(ControlBaseSmoke, LocalPointsAndTheDispatchRoad) {
    auto* holder = CCLayer::node();
    holder->setPosition(CGPointMake(100, 0));
    auto* control = KXCUIControl::node<RecordingControl>();
    control->setContentSize(CGSizeMake(60, 60));
    control->setPosition(CGPointMake(10, 20));
    holder->addChild(control);
    scene->addChild(holder);
    // Interaction is off until the scene starts, so the touches must come after start().
    EXPECT_FALSE(control->isUserInteractionEnabled());
    start();
    EXPECT_TRUE(control->isUserInteractionEnabled());
    down(150, 70, 1.0);
    move(160, 70, 1.1);
    up(200, 70, 1.2);  // local (90, 50): right of the 60-point rectangle
    // Each vector runs from the point reported before: 40 to 50 gives 10,0 and the release at 90
    // gives 40,0.
    EXPECT_EQ(control->events,
              (std::vector<std::string>{"down 40,50", "in 50,50 10,0", "up-out 90,50 40,0"}));
}

}  // namespace ctlsmoke

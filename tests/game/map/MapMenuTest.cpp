// The dots' menu and the slider sharing the same fingers: a press on a dot holds the map, lifting on it
// activates it, leaving it or a second finger ends the press for good and the map moves instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "sprites/CCSprite.h"

namespace {

using menutest::Log;
using menutest::LoggingItem;

class BlankLog : public BubbleMenuDelegate {
public:
    void touchBlank() override { ++blanks; }
    int blanks = 0;
};

class DotPress : public mapparts::SliderScene {
protected:
    void SetUp() override {
        SliderScene::SetUp();
        if (HasFatalFailure()) return;
        placeContent(CGPointMake(-300, -300));
        // 80 × 40 points in the content: 104 × 52 on the screen at scale 1.3.
        dot = LoggingItem::make("dot", &log, CGPointMake(300, 320));
        dots->addChild(dot);
    }
    // The middle of a node on the screen (GL points).
    static CGPoint centreOf(CCNode* n) {
        return n->convertToWorldSpace(CGPointMake(n->contentSize().width / 2, n->contentSize().height / 2));
    }
    static CGPoint plus(CGPoint p, float dx, float dy) { return CGPointMake(p.x + dx, p.y + dy); }

    LoggingItem* dot = nullptr;
    Log log;
};

TEST_F(DotPress, PressAndLiftOnADotActivatesItWhileTheMapHoldsStill) {
    const CGPoint c = centreOf(dot);
    const CGPoint before = box().origin;
    fingers->down(0, c, 1.0);
    EXPECT_FALSE(dots->isPass());
    EXPECT_EQ(dots->state(), 1);
    fingers->move(0, plus(c, 20, 10), 1.1);  // still on the dot
    EXPECT_FALSE(dots->isPass());
    EXPECT_NEAR(box().origin.x, before.x, 1e-3);
    EXPECT_NEAR(box().origin.y, before.y, 1e-3);
    fingers->up(0, plus(c, 20, 10), 1.2);
    EXPECT_EQ(log, (Log{"dot:selected", "dot:unselected", "dot:run"}));
    EXPECT_TRUE(dots->isPass());
    EXPECT_EQ(dots->state(), 0);
    advance(1.0);
    EXPECT_NEAR(box().origin.x, before.x, 1e-3);  // no fling either
    EXPECT_NEAR(box().origin.y, before.y, 1e-3);
}

TEST_F(DotPress, SlidingOffAndBackActivatesNothingAndPansByThePartAfterLeaving) {
    // The picture's right edge on the window's: the map cannot follow a drag to the left beyond it, so the
    // finger can come back onto the dot.
    placeContent(CGPointMake(-720, -300));
    dot->setPosition(CGPointMake(640, 320));
    const CGPoint c = centreOf(dot);
    ASSERT_GT(c.x, 0);
    fingers->down(0, c, 1.0);
    fingers->move(0, plus(c, 30, 0), 1.1);  // on the dot (half its width is 52)
    EXPECT_NEAR(box().origin.x, -720, 1e-3);
    fingers->move(0, plus(c, 70, 0), 1.2);  // off: the press is over, the slider takes the finger from here
    EXPECT_TRUE(dots->isPass());
    EXPECT_EQ(dots->selectedItem(), nullptr);
    EXPECT_NEAR(box().origin.x, -720, 1e-3);
    fingers->move(0, plus(c, 100, 0), 1.3);  // the drag after leaving moves the map
    EXPECT_NEAR(box().origin.x, -690, 1e-3);
    EXPECT_NEAR(centreOf(dot).x, c.x + 30, 1e-3);
    // Back to the left: the map stops at its edge after 30 points, and the finger is on the dot again.
    fingers->move(0, plus(c, 40, 0), 1.4);
    EXPECT_NEAR(box().origin.x, -720, 1e-3);
    EXPECT_EQ(dots->itemForTouch(slider->firstTouch()), dot);
    EXPECT_EQ(dots->selectedItem(), nullptr);
    EXPECT_TRUE(dots->isPass());
    EXPECT_EQ(dots->state(), 1);  // the press stays over until the finger lifts
    fingers->up(0, plus(c, 40, 0), 2.5);
    EXPECT_EQ(log, (Log{"dot:selected", "dot:unselected"}));
    EXPECT_EQ(dots->state(), 0);
    EXPECT_NEAR(box().origin.y, -300, 1e-3);
}

TEST_F(DotPress, ASecondFingerCancelsThePressAndPinches) {
    const CGPoint c = centreOf(dot);
    fingers->down(0, c, 1.0);
    EXPECT_FALSE(dots->isPass());
    fingers->down(1, plus(c, 120, 0), 1.1);
    EXPECT_TRUE(dots->isPass());
    EXPECT_EQ(dots->state(), 0);
    EXPECT_EQ(log, (Log{"dot:selected", "dot:unselected"}));
    fingers->move(1, plus(c, 120, 0), 1.2);
    fingers->move(1, plus(c, 60, 0), 1.3);
    EXPECT_NEAR(content()->scale(), 0.7f, 1e-5);
    // Lifting the fingers, even the first one on the dot, activates nothing.
    fingers->up(1, plus(c, 60, 0), 1.4);
    fingers->up(0, c, 1.4);
    EXPECT_EQ(log, (Log{"dot:selected", "dot:unselected"}));
    EXPECT_EQ(dots->fingerCount(), 0u);
}

TEST_F(DotPress, ACancelledPressEndsWithoutActivating) {
    const CGPoint c = centreOf(dot);
    fingers->down(0, c, 1.0);
    fingers->cancel(0, c, 1.1);
    EXPECT_EQ(log, (Log{"dot:selected", "dot:unselected"}));
    EXPECT_TRUE(dots->isPass());
    EXPECT_EQ(dots->state(), 0);
    EXPECT_EQ(dots->fingerCount(), 0u);
    EXPECT_EQ(slider->fingerCount(), 0u);
    // The next press works as the first.
    fingers->down(0, c, 2.0);
    fingers->up(0, c, 2.1);
    EXPECT_EQ(log.back(), "dot:run");
}

TEST_F(DotPress, APressOnNoItemTellsTheDelegateAndLeavesTheMapFree) {
    BlankLog blank;
    dots->setDelegate(&blank);
    // A locked dot is a plain sprite: drawn, never hit.
    CCSprite* locked = CCSprite::node<CCSprite>();
    locked->setContentSize(CGSizeMake(40, 40));
    locked->setPosition(CGPointMake(500, 320));
    dots->addChild(locked);
    const CGPoint at = centreOf(locked);
    const CGPoint before = box().origin;
    fingers->down(0, at, 1.0);
    EXPECT_EQ(blank.blanks, 1);
    EXPECT_TRUE(dots->isPass());
    fingers->move(0, plus(at, 10, 0), 1.1);
    fingers->move(0, plus(at, 25, 0), 1.2);
    EXPECT_NEAR(box().origin.x, before.x + 25, 1e-3);
    fingers->up(0, plus(at, 25, 0), 3.0);
    dots->setDelegate(nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(DotPress, AHiddenMenuPressesNothing) {
    dots->setVisible(false);
    fingers->down(0, centreOf(dot), 1.0);
    EXPECT_TRUE(dots->isPass());
    fingers->up(0, centreOf(dot), 1.1);
    content()->setVisible(false);  // an invisible ancestor counts the same
    dots->setVisible(true);
    fingers->down(0, centreOf(dot), 2.0);
    fingers->up(0, centreOf(dot), 2.1);
    EXPECT_TRUE(log.empty());
}

TEST_F(DotPress, LeavingTheStageDuringAPressFreesTheMap) {
    fingers->down(0, centreOf(dot), 1.0);
    EXPECT_FALSE(dots->isPass());
    Ref<MapMenu> keep(dots);
    dots->removeFromParentAndCleanup(true);
    EXPECT_TRUE(dots->isPass());
    EXPECT_EQ(dots->state(), 0);
    EXPECT_EQ(log, (Log{"dot:selected", "dot:unselected"}));
    slider->setCanTouchMenu(nullptr);
}

TEST_F(DotPress, AFingerLiftedWhileTheMenuWasOffDoesNotBreakTheNextPress) {
    fingers->down(0, CGPointMake(20, 20), 1.0);
    dots->setTouchEnabled(false);
    fingers->up(0, CGPointMake(20, 20), 1.1);
    dots->setTouchEnabled(true);
    fingers->down(1, centreOf(dot), 2.0);
    EXPECT_FALSE(dots->isPass());
    fingers->up(1, centreOf(dot), 2.1);
    EXPECT_EQ(log, (Log{"dot:selected", "dot:unselected", "dot:run"}));
}

TEST_F(DotPress, ItemForTouchTakesTheHighestZAndTheEarlierItemOnATie) {
    auto* first = LoggingItem::make("first", &log, CGPointMake(600, 600));
    auto* second = LoggingItem::make("second", &log, CGPointMake(610, 600));
    auto* hidden = LoggingItem::make("hidden", &log, CGPointMake(600, 600));
    auto* disabled = LoggingItem::make("disabled", &log, CGPointMake(600, 600));
    dots->addChild(first, 1);
    dots->addChild(second, 1);
    dots->addChild(hidden, 3);
    dots->addChild(disabled, 4);
    hidden->setVisible(false);
    disabled->setIsEnabled(false);
    const CGPoint at = centreOf(first);
    const auto touchAt = [&](CGPoint p) {
        return UITouch::touchAt(CGPointMake(p.x, windowHeight() - p.y), 1.0, view->view);
    };
    EXPECT_EQ(dots->itemForTouch(touchAt(plus(at, 20, 0))), first);  // on both, equal z: the earlier
    EXPECT_EQ(dots->itemForTouch(touchAt(plus(at, -50, 0))), first);  // on the first only
    EXPECT_EQ(dots->itemForTouch(touchAt(plus(at, 60, 0))), second);  // on the second only
    hidden->setVisible(true);
    EXPECT_EQ(dots->itemForTouch(touchAt(plus(at, 20, 0))), hidden);  // higher z
    EXPECT_EQ(dots->itemForTouch(touchAt(plus(at, 0, 200))), nullptr);
}

}  // namespace

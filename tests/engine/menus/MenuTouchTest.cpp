// Touch sequences through the real path: pointer events → CCTouchInput → the view → the director's
// touch dispatcher → the menu (priority -128) and a layer below it (priority 0) that claims everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessView.h"
#include "MenuTouches.h"
#include "menus/CCMenu.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"

namespace {

using namespace menutest;

// The menu sits at the window's centre (240, 160). A: menu point (-100, 0), 80 × 40 → view x 100…180,
// y 140…180. B: menu point (100, 0) → view x 300…380.
constexpr float kAx = 140, kBx = 340, kY = 160;

class MenuTouch : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        holder = CCLayer::node();
        scene->addChild(holder, 1);
        under = Under::make("under", &log);
        scene->addChild(under, 0);
        a = LoggingItem::make("A", &log, ccp(-100, 0));
        b = LoggingItem::make("B", &log, ccp(100, 0));
        menu = CCMenu::menuWithItems({a, b});
        holder->addChild(menu);
        start();  // running: the menu and the layer register
    }

    CCLayer* holder = nullptr;
    Under* under = nullptr;
    LoggingItem* a = nullptr;
    LoggingItem* b = nullptr;
    CCMenu* menu = nullptr;
};

}  // namespace

TEST_F(MenuTouch, Sequences) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"tap on A", {{kDown, kAx, kY}, {kUp, kAx, kY}}, {"A:selected", "A:unselected", "A:run"}},
        // Just inside and just outside the active area's edges (view y grows downwards).
        {"inside A's left edge", {{kDown, 100.5f, kY}, {kUp, 100.5f, kY}}, {"A:selected", "A:unselected", "A:run"}},
        {"outside A's left edge", {{kDown, 99.5f, kY}, {kUp, 99.5f, kY}}, {"under:began", "under:ended"}},
        {"inside A's right edge", {{kDown, 179.5f, kY}, {kUp, 179.5f, kY}}, {"A:selected", "A:unselected", "A:run"}},
        {"outside A's right edge", {{kDown, 180.5f, kY}, {kUp, 180.5f, kY}}, {"under:began", "under:ended"}},
        {"inside A's top edge", {{kDown, kAx, 140.5f}, {kUp, kAx, 140.5f}}, {"A:selected", "A:unselected", "A:run"}},
        {"outside A's top edge", {{kDown, kAx, 139.5f}, {kUp, kAx, 139.5f}}, {"under:began", "under:ended"}},
        {"outside every item", {{kDown, 20, 20}, {kUp, 20, 20}}, {"under:began", "under:ended"}},
        {"slide from A to B",
         {{kDown, kAx, kY}, {kMove, kAx + 10, kY}, {kMove, kBx, kY}, {kUp, kBx, kY}},
         {"A:selected", "A:unselected", "B:selected", "B:unselected", "B:run"}},
        {"slide off and lift",
         {{kDown, kAx, kY}, {kMove, 240, kY}, {kUp, 240, kY}},
         {"A:selected", "A:unselected"}},
        {"slide off and back",
         {{kDown, kAx, kY}, {kMove, 240, kY}, {kMove, kAx, kY}, {kUp, kAx, kY}},
         {"A:selected", "A:unselected", "A:selected", "A:unselected", "A:run"}},
        {"cancelled", {{kDown, kAx, kY}, {kCancel, kAx, kY}}, {"A:selected", "A:unselected"}},
        {"second finger refused",
         {{kDown, kAx, kY, 1}, {kDown, kBx, kY, 2}, {kUp, kBx, kY, 2}, {kUp, kAx, kY, 1}},
         {"A:selected", "under:began", "under:ended", "A:unselected", "A:run"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        play(c.steps);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    }
}

TEST_F(MenuTouch, DisabledAndInvisibleItemsAreNotHit) {
    b->setIsEnabled(false);
    play({{kDown, kBx, kY}, {kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    // Moving onto a disabled item acts like moving onto empty space.
    log.clear();
    play({{kDown, kAx, kY}, {kMove, kBx, kY}, {kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"}));
    log.clear();
    a->setVisible(false);
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(MenuTouch, AnInvisibleMenuOrAncestorRefusesEveryTouch) {
    holder->setVisible(false);
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    holder->setVisible(true);
    menu->setVisible(false);
    log.clear();
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    menu->setVisible(true);
    menu->setEnabled(false);
    log.clear();
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    menu->setEnabled(true);
    log.clear();
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected", "A:run"}));
}

TEST_F(MenuTouch, AnItemDisabledWhileTrackedIsUnselectedButDoesNotRun) {
    play({{kDown, kAx, kY}});
    a->setIsEnabled(false);
    play({{kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"}));
}

TEST_F(MenuTouch, LeavingTheStageWhileTrackingCancelsTheTouch) {
    play({{kDown, kAx, kY}});
    ASSERT_EQ(menu->state(), kCCMenuStateTrackingTouch);
    Ref<CCMenu> keep(menu);
    menu->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    play({{kUp, kAx, kY}});  // the dispatcher no longer holds the menu
    EXPECT_EQ(log.size(), 2u);
    // Back on the stage, a later touch works normally.
    holder->addChild(menu);
    log.clear();
    play({{kDown, kBx, kY}, {kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"B:selected", "B:unselected", "B:run"}));
}

TEST_F(MenuTouch, OverlappingItemsTheFirstInChildrenOrderWins) {
    auto* c = LoggingItem::make("C", &log, ccp(-90, 0));  // overlaps A, added later with a higher z
    menu->addChild(c, 5);
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected", "A:run"}));
    // Among equal z the earlier added comes first.
    auto* d = LoggingItem::make("D", &log, ccp(100, 0));
    menu->addChild(d, 1);  // B has z 1 too, and came first
    log.clear();
    play({{kDown, kBx, kY}, {kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"B:selected", "B:unselected", "B:run"}));
}

TEST_F(MenuTouch, TheActionMayRemoveTheItemOrTheMenu) {
    // The block removes its own item (with cleanup, which drops the block) while it runs.
    a->setBlock([this](NSObject* sender) {
        log.push_back("A:run");
        static_cast<CCNode*>(sender)->removeFromParentAndCleanup(true);
    });
    b->setBlock([this](NSObject*) {
        log.push_back("B:run");
        menu->removeFromParentAndCleanup(true);
    });
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected", "A:run"}));
    EXPECT_EQ(menu->childrenCount(), 1u);
    log.clear();
    play({{kDown, kBx, kY}, {kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"B:selected", "B:unselected", "B:run"}));
    EXPECT_EQ(holder->childrenCount(), 0u);
    log.clear();
    play({{kDown, kBx, kY}, {kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(MenuTouch, AnItemTakenOutUnderTheFingerIsNotActivated) {
    play({{kDown, kAx, kY}});
    a->removeFromParentAndCleanup(true);
    play({{kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"}));
}

// Without clean-up the item keeps its action, so only the menu's own test of the item's parent stands
// between the lift and the action: taken out, or moved into another menu, it is not activated by this one.
TEST_F(MenuTouch, AnItemTakenOutWithoutCleanupIsNotActivatedEither) {
    Ref<LoggingItem> keepA(a), keepB(b);  // the menu held them alone
    play({{kDown, kAx, kY}});
    a->removeFromParentAndCleanup(false);
    play({{kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"}));
    // It still has its action: activated directly it runs.
    log.clear();
    a->activate();
    EXPECT_EQ(log, (Log{"A:run"}));

    log.clear();
    CCMenu* other = CCMenu::menuWithItems({});
    holder->addChild(other);
    play({{kDown, kBx, kY}});
    b->removeFromParentAndCleanup(false);
    other->addChild(b);
    play({{kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"B:selected", "B:unselected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
}

TEST_F(MenuTouch, AMenuOfANilFirstItemHasNoItems) {
    CCMenu* empty = CCMenu::menuWithItems({nullptr, a});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->childrenCount(), 0u);
    menu->removeFromParentAndCleanup(true);
    holder->addChild(empty);
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(MenuTouch, TheHandlerPriorityCanPutTheMenuBelow) {
    menu->setHandlerPriority(10);
    play({{kDown, kAx, kY}, {kUp, kAx, kY}});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

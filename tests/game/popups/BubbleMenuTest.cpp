// The game's menus through the real touch dispatcher: hit rules, selection following the finger, the
// table menu's travel limit, removed items and the pressed look of the game's buttons.
#include "PopupTestSupport.h"
#include "nodes/CCTouchDispatcher.h"
#include "nodes/CCTouchHandler.h"
#include "support/CCArray.h"

using namespace popuptest;

namespace {

// The menu ignores its anchor and sits at (0, 0): its space is the window's. A: 80 × 40 around (140, 160)
// → view x 100…180, y 140…180. B: around (340, 160) → view x 300…380.
constexpr float kAx = 140, kBx = 340, kY = 160;

// Counts the presses that the menu reports as blank. A press that begins on an item and is then
// dragged off adds nothing, nor does a second finger or a press on a hidden menu.
class BlankCounter : public BubbleMenuDelegate {
public:
    void touchBlank() override { ++blanks; }
    int blanks = 0;
};

// Items and the layer beneath the menu write to one shared log, so a test can check the order of
// events between them as well as the events themselves.
class BubbleMenuTouch : public TouchFixture {
protected:
    // makeMenu() is virtual and runs here, when the fixture is fully constructed, so the override
    // in TableMenuTouch takes effect. The whole tree is in the scene before start().
    void SetUp() override {
        TouchFixture::SetUp();
        under = Under::make("under", &log);
        scene->addChild(under, 0);
        holder = CCLayer::node();
        scene->addChild(holder, 1);
        menu = makeMenu();
        holder->addChild(menu);
        start();
    }
    // An override has to set a and b too, because the tests use them directly. A goes in before B,
    // and that order decides overlaps at equal z and the index in menuItems().
    virtual BubbleMenu* makeMenu() {
        BubbleMenu* m = BubbleMenu::node();
        a = LoggingItem::make("A", &log, ccp(kAx, kY));
        b = LoggingItem::make("B", &log, ccp(kBx, kY));
        m->addChild(a);
        m->addChild(b);
        m->setDelegate(&blank);
        return m;
    }

    // Plain pointers that own nothing. A test that takes a node out of the tree and uses it again
    // holds a Ref to it first.
    Under* under = nullptr;
    CCLayer* holder = nullptr;
    BubbleMenu* menu = nullptr;
    LoggingItem* a = nullptr;
    LoggingItem* b = nullptr;
    BlankCounter blank;
};

}  // namespace

TEST_F(BubbleMenuTouch, InitialState) {
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(menu->isSwallowTouches());
    EXPECT_TRUE(menu->ignoreAnchorPointForPosition());
    EXPECT_EQ(menu->contentSize(), CGSizeMake(480, 320));
    EXPECT_EQ(menu->state(), 0);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    EXPECT_EQ(menu->opacity(), 0);
    EXPECT_EQ(menu->color(), ccBLACK);
    // Registered at -128 without swallowing.
    CCTouchHandler* h = CCDirector::sharedDirector()->touchDispatcher()->findHandler(menu);
    // ASSERT rather than EXPECT, since the lines below dereference h.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->priority(), -128);
    // Proves the handler's dynamic type, which the static_cast on the next line relies on.
    ASSERT_NE(dynamic_cast<CCTargetedTouchHandler*>(h), nullptr);
    EXPECT_FALSE(static_cast<CCTargetedTouchHandler*>(h)->swallowsTouches());
    // Stored only.
    menu->setIsSwallowTouches(false);
    EXPECT_FALSE(menu->isSwallowTouches());
}

// All cases run on the same menu, so each must leave it idle for the next. The tap at x 99.5 is
// half a point outside A's left edge at 100, which makes it a blank press. The fourth number of a
// step tells two fingers apart.
TEST_F(BubbleMenuTouch, Sequences) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Log expected;
        int blanks;
    };
    // A claimed touch still reaches the layer below: the menu does not swallow.
    const std::vector<Case> cases = {
        {"tap on A", tap(kAx, kY), {"A:selected", "under:began", "A:unselected", "A:run", "under:ended"}, 0},
        {"beside A", tap(99.5f, kY), {"under:began", "under:ended"}, 1},
        {"drag from A onto B",
         {{kDown, kAx, kY}, {kMove, kAx + 10, kY}, {kMove, kBx, kY}, {kUp, kBx, kY}},
         {"A:selected", "under:began", "A:unselected", "B:selected", "B:unselected", "B:run", "under:ended"}, 0},
        {"drag off every item",
         {{kDown, kAx, kY}, {kMove, 240, kY}, {kUp, 240, kY}},
         {"A:selected", "under:began", "A:unselected", "under:ended"}, 0},
        {"off and back",
         {{kDown, kAx, kY}, {kMove, 240, kY}, {kMove, kAx, kY}, {kUp, kAx, kY}},
         {"A:selected", "under:began", "A:unselected", "A:selected", "A:unselected", "A:run", "under:ended"}, 0},
        {"cancelled", {{kDown, kAx, kY}, {kCancel, kAx, kY}}, {"A:selected", "under:began", "A:unselected"}, 0},
        // One touch at a time: the second finger is declined by the menu (not a blank touch).
        {"second finger",
         {{kDown, kAx, kY, 1}, {kDown, kBx, kY, 2}, {kUp, kBx, kY, 2}, {kUp, kAx, kY, 1}},
         {"A:selected", "under:began", "under:began", "under:ended", "A:unselected", "A:run", "under:ended"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The fixture lives through the whole loop, so the log and the counter are reset to make
        // the expectations hold for one case alone.
        blank.blanks = 0;
        play(c.steps);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(blank.blanks, c.blanks);
        // State 0 means that no touch is being tracked. It must hold after a cancel as well, or
        // the next case's press would be declined like a second finger.
        EXPECT_EQ(menu->state(), 0);
    }
}

TEST_F(BubbleMenuTouch, TheEdgesOfTheActiveAreaCountAsInside) {
    // E covers GL x 240…360, y 160…240, which is view x 240…360, y 80…160. The view-to-GL conversion is
    // exact along y here (along x it is off by a few millionths), so the far edge is pinned on y: view
    // y 80 is GL y 240, exactly the top of E.
    a->setVisible(false);
    // B has to be hidden because it covers view x 300…380, y 140…180 and so shares a corner with
    // E. At (350, 160) both would be hit, and B would win as the item added first at the same z.
    b->setVisible(false);
    auto* e = LoggingItem::make("E", &log, ccp(300, 200), CGSizeMake(120, 80));
    menu->addChild(e);
    const struct {
        float x, y;
        bool hit;
    } cases[] = {{300, 80, true},      {300, 160, true},      {250, 80, true},       {350, 160, true},
                 {239.5f, 120, false}, {360.5f, 120, false}, {300, 79.5f, false}, {300, 160.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        log.clear();
        play(tap(c.x, c.y));
        // front() is valid on a miss too: the layer below logs every tap, so the first entry is
        // then "under:began".
        EXPECT_EQ(log.front() == "E:selected", c.hit);
    }
}

TEST_F(BubbleMenuTouch, OverlapGoesToTheHighestZThenToTheFirstAdded) {
    // C overlaps A's right half; D lies exactly on B.
    auto* c = LoggingItem::make("C", &log, ccp(kAx + 40, kY));
    auto* d = LoggingItem::make("D", &log, ccp(kBx, kY));
    menu->addChild(c, 3);   // higher z, added later: wins the overlap
    menu->addChild(d, 0);   // same z as B, added later: loses
    // x 160 lies in both A (100…180) and C (140…220), so z alone decides.
    play(tap(kAx + 20, kY));
    EXPECT_EQ(log, (Log{"C:selected", "under:began", "C:unselected", "C:run", "under:ended"}));
    log.clear();
    play(tap(kBx, kY));
    EXPECT_EQ(log, (Log{"B:selected", "under:began", "B:unselected", "B:run", "under:ended"}));
    // Raising D above B gives it the overlap; the children's drawing order plays no part otherwise.
    menu->reorderChild(d, 1);
    log.clear();
    play(tap(kBx, kY));
    EXPECT_EQ(log, (Log{"D:selected", "under:began", "D:unselected", "D:run", "under:ended"}));
    // A below C (z 0 < 3) keeps its own part.
    log.clear();
    // x 120 is left of C's edge at 140, so A is the only candidate.
    play(tap(kAx - 20, kY));
    EXPECT_EQ(log.front(), "A:selected");
}

TEST_F(BubbleMenuTouch, DisabledAndInvisibleItemsAreNeverSelected) {
    b->setIsEnabled(false);
    play(tap(kBx, kY));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    // A disabled item counts as empty space, so the press is reported as blank.
    EXPECT_EQ(blank.blanks, 1);
    // Dragging onto a disabled item is dragging onto empty space.
    log.clear();
    play({{kDown, kAx, kY}, {kMove, kBx, kY}, {kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "under:began", "A:unselected", "under:ended"}));
    a->setVisible(false);
    log.clear();
    play(tap(kAx, kY));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    // One blank from the tap on disabled B and one from the tap on invisible A. The drag between
    // them began on an item and added none.
    EXPECT_EQ(blank.blanks, 2);
}

TEST_F(BubbleMenuTouch, AnInvisibleMenuOrAncestorDeclinesEveryTouch) {
    // The menu's own flag stays true here, so the press is declined because of its parent's
    // visibility.
    holder->setVisible(false);
    play(tap(kAx, kY));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    holder->setVisible(true);
    menu->setVisible(false);
    log.clear();
    play(tap(kAx, kY));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    EXPECT_EQ(blank.blanks, 0);  // declined before looking for an item
    menu->setVisible(true);
    log.clear();
    play(tap(kAx, kY));
    EXPECT_EQ(log.front(), "A:selected");
}

TEST_F(BubbleMenuTouch, ARemovedItemIsNeverHitAndAReaddedOneIsRecordedOnce) {
    // Keeps A alive between leaving one parent and being added to the next.
    Ref<LoggingItem> keep(a);
    a->removeFromParentAndCleanup(false);
    holder->addChild(a);  // still visible and at the same place, but no longer the menu's
    play(tap(kAx, kY));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    a->removeFromParentAndCleanup(false);
    menu->addChild(a);
    EXPECT_EQ(menu->menuItems()->count(), 2u);
    // A is still ahead of B. Had its entry been dropped on removal and appended on return, A would
    // now be at index 1. An entry in this list is therefore not enough for a hit: the tap above
    // found nothing while A belonged to the holder.
    EXPECT_EQ(menu->menuItems()->objectAtIndex(0), a);
    log.clear();
    play(tap(kAx, kY));
    EXPECT_EQ(log, (Log{"A:selected", "under:began", "A:unselected", "A:run", "under:ended"}));
    // Other children are not recorded.
    menu->addChild(CCNode::node());
    EXPECT_EQ(menu->menuItems()->count(), 2u);
}

TEST_F(BubbleMenuTouch, TheActionMayRemoveTheMenuAndTheItemIsUnselectedOnce) {
    // The block replaces the item's logging action, so it writes "A:run" itself. It then removes
    // the menu from within the menu's own touch handling, while the release is still being
    // delivered.
    a->setBlock([this](NSObject*) {
        log.push_back("A:run");
        menu->removeFromParentAndCleanup(true);
    });
    play(tap(kAx, kY));
    // Unselecting comes before the action, so leaving the stage during the action must not
    // unselect A again. The layer below still gets its end event.
    EXPECT_EQ(log, (Log{"A:selected", "under:began", "A:unselected", "A:run", "under:ended"}));
    EXPECT_EQ(holder->childrenCount(), 0u);
    log.clear();
    play(tap(kAx, kY));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(BubbleMenuTouch, LeavingTheStageWhileTrackingUnselectsOnce) {
    play({{kDown, kAx, kY}});
    ASSERT_EQ(menu->state(), 1);
    EXPECT_EQ(menu->selectedItem(), a);
    // The menu is added to the holder again below, so it must outlive its removal.
    Ref<BubbleMenu> keep(menu);
    menu->removeFromParentAndCleanup(false);
    // Leaving the stage ends the tracking at once, without waiting for the finger to lift, and
    // does not run the item.
    EXPECT_EQ(log, (Log{"A:selected", "under:began", "A:unselected"}));
    EXPECT_EQ(menu->state(), 0);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    play({{kUp, kAx, kY}});
    EXPECT_EQ(log.back(), "under:ended");
    holder->addChild(menu);
    log.clear();
    // A full press and release after the return shows that no tracking state was left over from
    // the interrupted touch.
    play(tap(kBx, kY));
    EXPECT_EQ(log, (Log{"B:selected", "under:began", "B:unselected", "B:run", "under:ended"}));
}

TEST_F(BubbleMenuTouch, OpacityAndColourGoToEveryChild) {
    // A plain coloured node, not a menu item, so the test covers children that are missing from
    // menuItems().
    auto* sprite = CCNodeRGBA::node();
    menu->addChild(sprite);
    menu->setOpacity(120);
    menu->setColor(ccc3(10, 20, 30));
    EXPECT_EQ(menu->opacity(), 120);
    EXPECT_EQ(menu->color(), ccc3(10, 20, 30));
    EXPECT_EQ(sprite->opacity(), 120);
    EXPECT_EQ(sprite->color(), ccc3(10, 20, 30));
    EXPECT_EQ(a->opacity(), 120);
    EXPECT_EQ(b->color(), ccc3(10, 20, 30));
    // The displayed values are never updated.
    EXPECT_EQ(menu->displayedOpacity(), 0);
    EXPECT_EQ(menu->displayedColor(), ccBLACK);
    // The two cascade flags are independent: turning on the one for opacity leaves the one for
    // colour off.
    menu->setCascadeOpacityEnabled(true);
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    EXPECT_FALSE(menu->isCascadeColorEnabled());
}

TEST_F(BubbleMenuTouch, ARectItemIsHitByItsTouchSize) {
    auto* r = BubbleMenuItemRect::itemWithBlock<BubbleMenuItemRect>([this](NSObject*) { log.push_back("R:run"); });
    // The touch size is kept apart from the content size, which stays zero. With the anchor in the
    // middle, the rect starts at 240 - 100 / 2 = 190 and 60 - 60 / 2 = 30.
    r->setSize(CGSizeMake(100, 60));
    r->setPosition(ccp(240, 60));  // anchor (0.5, 0.5): GL x 190…290, y 30…90 → view y 230…290
    EXPECT_EQ(r->rect(), CGRectMake(190, 30, 100, 60));
    EXPECT_EQ(r->contentSize(), CGSizeZero);
    menu->addChild(r);
    const struct {
        float x, y;
        bool hit;
    } cases[] = {{240, 260, true}, {190, 260, true}, {290, 260, true},   {240, 230, true},
                 {240, 290, true}, {189.5f, 260, false}, {290.5f, 260, false}, {240, 229.5f, false},
                 {240, 290.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        log.clear();
        play(tap(c.x, c.y));
        // This item logs its run but not its selection, so a hit gives "under:began", "R:run",
        // "under:ended" and the run is second to last. A miss has "under:began" in that place.
        EXPECT_EQ(!log.empty() && log[log.size() - 2] == "R:run", c.hit);
    }
    r->setAnchorPoint(ccp(0, 1));
    // With anchor (0, 1) the rect starts at x 240 - 0 × 100 = 240 and y 60 - 1 × 60 = 0.
    EXPECT_EQ(r->rect(), CGRectMake(240, 0, 100, 60));
}

// ---- The table menu -----------------------------------------------------------------------------------

namespace {
class TableMenuTouch : public BubbleMenuTouch {
protected:
    // Unlike the base version this sets no delegate, so blank presses are not counted in these
    // tests.
    BubbleMenu* makeMenu() override {
        table = BubbleInTableMenu::node();
        a = LoggingItem::make("A", &log, ccp(kAx, kY));
        b = LoggingItem::make("B", &log, ccp(kBx, kY));
        table->addChild(a);
        table->addChild(b);
        return table;
    }
    // The same object as menu, kept under its own type to reach the travel limit and the start
    // position.
    BubbleInTableMenu* table = nullptr;
};
}  // namespace

TEST_F(TableMenuTouch, ActivatesOnlyWhenTheFingerTravelledAtMostTheLimit) {
    EXPECT_EQ(table->maxMoveL(), 0);
    // (6, 8) from the start is 10 points; (6.3, 8.4) is 10.5. All inside A.
    const struct {
        const char* name;
        float dx, dy;
        float limit;
        bool runs;
    } cases[] = {{"no travel", 0, 0, 0, true},         {"10 points", 6, 8, 0, true},
                 {"10.5 points", 6.3f, 8.4f, 0, false}, {"10 along x", 10, 0, 0, true},
                 {"11 along x", 11, 0, 0, false},      {"15 under a limit of 20", 9, 12, 20, true},
                 {"25 over 20", 15, 20, 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for every case, because ending a touch with limit 0 stores 10 in the menu.
        table->setMaxMoveL(c.limit);
        log.clear();
        // Starting at x 130 leaves room for the longest move: (15, 20) ends at (145, 180), on A's
        // edge, which counts as inside. A missing run is then due to the travel and not to leaving
        // the item.
        play({{kDown, kAx - 10, kY}, {kMove, kAx - 10 + c.dx, kY + c.dy}, {kUp, kAx - 10 + c.dx, kY + c.dy}});
        Log expected{"A:selected", "under:began", "A:unselected"};
        if (c.runs) expected.push_back("A:run");
        expected.push_back("under:ended");
        EXPECT_EQ(log, expected);
        // The start point survives the release. At y 160 in a window 320 high, view and GL
        // coordinates are equal, so this check does not tell them apart.
        EXPECT_EQ(table->startPosition(), ccp(kAx - 10, kY));
        EXPECT_EQ(table->maxMoveL(), c.limit == 0 ? 10 : c.limit);  // 0 becomes 10 at the first end
    }
}

TEST_F(TableMenuTouch, ADragOntoAnotherItemCountsTheWholeTravel) {
    // The finger ends 200 points from its start, far over the limit of 10. B is selected on the
    // way but does not run, whereas the plain menu runs it for the same steps.
    play({{kDown, kAx, kY}, {kMove, kBx, kY}, {kUp, kBx, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "under:began", "A:unselected", "B:selected", "B:unselected", "under:ended"}));
    log.clear();
    play({{kDown, kAx, kY}, {kMove, 240, kY}, {kUp, 240, kY}});
    EXPECT_EQ(log, (Log{"A:selected", "under:began", "A:unselected", "under:ended"}));
}

TEST_F(TableMenuTouch, DescriptionIsTheTouchFlag) {
    EXPECT_EQ(table->description(), "1");
    table->setTouchEnabled(false);
    EXPECT_EQ(table->description(), "0");
}

// ---- The pressed look -----------------------------------------------------------------------------------

namespace {

class PressLog : public BubbleMenuItemDelegate {
public:
    // Records whether the item already counts as selected when the call comes. The tests expect
    // plain "select", which pins the call before the change of state.
    void bubbleMenuItemSelect(BubbleMenuItem* item) override { events.push_back(item->isSelected() ? "select!" : "select"); }
    void bubbleMenuItemUnselect(BubbleMenuItem*) override { events.push_back("unselect"); }
    std::vector<std::string> events;
};

struct Look {
    float sx, sy, x, y, childScale;
};
Look lookOf(CCNode* n, CCNode* child) {
    return {n->scaleX(), n->scaleY(), n->position().x, n->position().y, child->scaleX()};
}

// The button's image has a child of its own, so the tests can see that a press scales both. The 50
// × 30 content size is what the expected offsets are computed from.
class ButtonPress : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        menu = BubbleMenu::node();
        scene->addChild(menu);
        image = CCNodeRGBA::node();
        image->setContentSize(CGSizeMake(50, 30));
        child = CCNodeRGBA::node();
        image->addChild(child);
        button = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(image, nullptr,
                                                                      [this](NSObject*) { ++runs; });
        button->setPosition(ccp(240, 160));  // 50 × 30 around it: view x 215…265, y 145…175
        button->setDelegate(&presses);
        menu->addChild(button);
        start();
    }
    BubbleMenu* menu = nullptr;
    CCNodeRGBA* image = nullptr;
    CCNodeRGBA* child = nullptr;
    BubbleMenuItem* button = nullptr;
    PressLog presses;
    int runs = 0;
};

}  // namespace

TEST_F(ButtonPress, ShrinksWhilePressedAndReturnsExactly) {
    // Awkward starting values, so that multiplying and dividing back would not be exact.
    const struct {
        float scale, x, y, rate;
    } cases[] = {{1, 0, 0, 0}, {0.7f, 3.3f, 1.1f, 0}, {1.3f, -0.7f, 12.9f, 0.2f}, {0.37f, 0.1f, 0.3f, 0.13f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " rate " << c.rate);
        image->setScale(c.scale);
        // Differs from the image's scale, so the child must be scaled from its own starting value.
        child->setScale(c.scale * 2);
        image->setPosition(ccp(c.x, c.y));
        button->setRate(c.rate);
        const Look before = lookOf(image, child);
        presses.events.clear();
        // Press and release are played separately so that the pressed look can be checked in
        // between.
        play({{kDown, 240, 160}});
        const float r = c.rate == 0 ? 0.08f : c.rate;
        // A rate of 0 stands for the default, and the press writes 0.08 back into the button. Each
        // case therefore sets its rate again.
        EXPECT_EQ(button->rate(), r);
        EXPECT_FLOAT_EQ(image->scaleX(), c.scale * (1 - r));
        EXPECT_FLOAT_EQ(image->scaleY(), c.scale * (1 - r));
        EXPECT_FLOAT_EQ(child->scaleX(), c.scale * 2 * (1 - r));
        // The shift is half the lost width and height, taken from the unscaled content size. With
        // scale 1.3 and rate 0.2 the scale becomes 1.04, x goes from -0.7 to -0.7 + 50 × 0.2 / 2 =
        // 4.3, and y from 12.9 to 15.9.
        EXPECT_FLOAT_EQ(image->position().x, c.x + 50 * r / 2);
        EXPECT_FLOAT_EQ(image->position().y, c.y + 30 * r / 2);
        EXPECT_TRUE(button->isSelected());
        int before_runs = runs;
        play({{kUp, 240, 160}});
        EXPECT_EQ(runs, before_runs + 1);
        const Look after = lookOf(image, child);
        // Exact equality, unlike the tolerant checks of the pressed look: the values from before
        // the press must come back bit for bit, without rounding error.
        EXPECT_EQ(after.sx, before.sx);
        EXPECT_EQ(after.sy, before.sy);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.childScale, before.childScale);
        // The delegate hears the press before the item counts as selected, once each way.
        EXPECT_EQ(presses.events, (std::vector<std::string>{"select", "unselect"}));
    }
}

TEST_F(ButtonPress, DefaultRateGivesNinetyTwoPercent) {
    // Called directly, without a touch. The default rate 0.08 shifts the image by 50 × 0.08 / 2 =
    // 2 and 30 × 0.08 / 2 = 1.2.
    button->selected();
    EXPECT_FLOAT_EQ(image->scale(), 0.92f);
    EXPECT_FLOAT_EQ(image->position().x, 2);
    EXPECT_FLOAT_EQ(image->position().y, 1.2f);
    button->unselected();
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->position(), CGPointZero);
}

TEST_F(ButtonPress, AChangeMadeWhilePressedIsDividedBack) {
    button->selected();
    image->setScale(0.5f);                   // someone else changed it meanwhile
    image->setPosition(ccp(10, 10));
    button->unselected();
    // The scale is no longer the one set by the press, so the old value is not restored. The press
    // is undone on the current values instead: 0.5 / 0.92 is about 0.543, and the position becomes
    // (8, 8.8).
    EXPECT_FLOAT_EQ(image->scale(), 0.5f / 0.92f);
    EXPECT_FLOAT_EQ(image->position().x, 10 - 2);
    EXPECT_FLOAT_EQ(image->position().y, 10 - 1.2f);
}

TEST_F(ButtonPress, EveryPressIsPairedThroughDragsAndCancels) {
    // x 400 is outside the button (215…265), so the finger enters twice and leaves twice. It lifts
    // outside, so the action does not run.
    play({{kDown, 240, 160}, {kMove, 400, 160}, {kMove, 240, 160}, {kMove, 400, 160}, {kUp, 400, 160}});
    EXPECT_EQ(presses.events, (std::vector<std::string>{"select", "unselect", "select", "unselect"}));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->position(), CGPointZero);
    presses.events.clear();
    // A cancel must restore the look just as a release does, or the button would stay shrunk.
    play({{kDown, 240, 160}, {kCancel, 240, 160}});
    EXPECT_EQ(presses.events, (std::vector<std::string>{"select", "unselect"}));
    EXPECT_EQ(image->scale(), 1);
}

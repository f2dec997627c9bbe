#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "director/CCDirector.h"
#include "labels/CCLabelAtlas.h"
#include "labels/CCLabelProtocol.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenuItem.h"
#include "platform/ImageIO.h"
#include "sprites/CCSprite.h"
#include "support/CCArray.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"

namespace {

// A label without GL: a colour node with a text whose width is 10 points a character.
class StubLabel : public CCNodeRGBA, public CCLabelProtocol {
public:
    static StubLabel* make(const std::string& text) {
        auto* l = obelCreate<StubLabel>();
        l->setString(text);
        return l;
    }
    // The size follows from the text alone, so expected item sizes can be worked out by hand:
    // "Play" has four characters and measures 40 by 20.
    void setString(const std::string& text) override {
        _text = text;
        setContentSize(CGSizeMake(10.f * static_cast<float>(text.size()), 20));
    }
    std::string string() const override { return _text; }

private:
    std::string _text;
};

// A receiver of target-and-selector actions.
class Receiver : public NSObject {
public:
    void pressed(NSObject* sender) { senders.push_back(sender); }
    // Plain pointers that keep nothing alive, good for comparing identity.
    std::vector<NSObject*> senders;
};

// Steps everything on the shared scheduler. After starting an action the tests send a zero step
// first, so that the time of the next step is what the expected scale is worked out from.
void tick(float dt) { CCDirector::sharedDirector()->scheduler()->update(dt); }

// A colour node with a size but no texture, which is all that an item needs from a picture to lay
// it out and to show or hide it.
CCNodeRGBA* image(float w, float h) {
    CCNodeRGBA* n = CCNodeRGBA::node();
    n->setContentSize(CGSizeMake(w, h));
    return n;
}

}  // namespace

TEST(MenuItem, BlocksTargetsAndTheEnabledFlag) {
    int runs = 0;
    NSObject* seen = nullptr;
    // The block refers to locals of this test, so the item must not be activated after the test
    // returns.
    CCMenuItem* item = CCMenuItem::itemWithBlock([&](NSObject* sender) {
        ++runs;
        seen = sender;
    });
    EXPECT_EQ(item->anchorPoint(), ccp(0.5f, 0.5f));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->releaseBlockAtCleanup());
    item->activate();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, item);
    item->setIsEnabled(false);
    item->activate();
    EXPECT_EQ(runs, 1);
    item->setIsEnabled(true);
    item->selected();
    EXPECT_TRUE(item->isSelected());
    item->unselected();
    EXPECT_FALSE(item->isSelected());

    // The target is not retained; a nil target activates without effect.
    auto target = Ref<Receiver>::adopt(new Receiver());
    CCMenuItem* withTarget = CCMenuItem::itemWithTarget(target.get(), menu_selector(Receiver::pressed));
    // Still only the reference held by the test, so whoever sets a target has to keep it alive or
    // clear it before it goes.
    EXPECT_EQ(target->retainCount(), 1u);
    withTarget->activate();
    ASSERT_EQ(target->senders.size(), 1u);
    EXPECT_EQ(target->senders[0], withTarget);
    CCMenuItem::itemWithTarget(nullptr, menu_selector(Receiver::pressed))->activate();
    CCMenuItem::itemWithBlock(nullptr)->activate();
    // Detaching the target leaves activation harmless, and the count of senders stays at 1.
    withTarget->setTarget(nullptr, nullptr);
    withTarget->activate();
    EXPECT_EQ(target->senders.size(), 1u);
}

TEST(MenuItem, CleanupReleasesTheBlockUnlessToldNotTo) {
    int runs = 0;
    CCMenuItem* item = CCMenuItem::itemWithBlock([&](NSObject*) { ++runs; });
    // With the flag off, cleanup keeps the block and the next activation still runs it. With the
    // flag on, cleanup drops it and the count stays at 1.
    item->setReleaseBlockAtCleanup(false);
    item->cleanup();
    item->activate();
    EXPECT_EQ(runs, 1);
    item->setReleaseBlockAtCleanup(true);
    item->cleanup();
    EXPECT_FALSE(item->hasBlock());
    item->activate();
    EXPECT_EQ(runs, 1);
}

TEST(MenuItem, ContentSizeResetsTheActiveArea) {
    CCMenuItem* item = CCMenuItem::itemWithBlock(nullptr);
    EXPECT_EQ(item->activeArea(), CGRectZero);
    item->setContentSize(CGSizeMake(30, 20));
    EXPECT_EQ(item->activeArea(), CGRectMake(0, 0, 30, 20));
    item->setActiveArea(CGRectMake(-5, -5, 40, 30));
    EXPECT_EQ(item->activeArea(), CGRectMake(-5, -5, 40, 30));
    // Setting the size overwrites a custom area, so an enlarged touch area has to be set after the
    // content size.
    item->setContentSize(CGSizeMake(10, 10));
    EXPECT_EQ(item->activeArea(), CGRectMake(0, 0, 10, 10));
    item->setRect(CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(item->rect(), CGRectZero);
}

TEST(MenuItemLabel, TakesTheLabelsSizeAndText) {
    StubLabel* label = StubLabel::make("Play");
    CCMenuItemLabel* item = CCMenuItemLabel::itemWithLabel(label);
    EXPECT_EQ(item->label(), label);
    EXPECT_EQ(label->parent(), item);
    EXPECT_EQ(label->anchorPoint(), CGPointZero);
    EXPECT_EQ(item->contentSize(), CGSizeMake(40, 20));
    EXPECT_EQ(item->disabledColor(), ccc3(126, 126, 126));
    EXPECT_TRUE(item->isCascadeColorEnabled());
    // The item passes the text on and then takes the label's new size: seven characters give 70.
    // Text set on the label directly is not covered by this test.
    item->setString("Options");
    EXPECT_EQ(label->string(), "Options");
    EXPECT_EQ(item->contentSize(), CGSizeMake(70, 20));
    // Another label replaces the first, which is removed.
    StubLabel* other = StubLabel::make("Go");
    // The old label must leave the item, or both texts would be drawn on top of each other.
    item->setLabel(other);
    EXPECT_EQ(label->parent(), nullptr);
    EXPECT_EQ(item->childrenCount(), 1u);
    EXPECT_EQ(item->contentSize(), CGSizeMake(20, 20));
}

TEST(MenuItemLabel, PressZoomsAndASecondPressKeepsTheRecordedScale) {
    int runs = 0;
    CCMenuItemLabel* item = CCMenuItemLabel::itemWithLabel(StubLabel::make("Zoom"), [&](NSObject*) { ++runs; });
    item->onEnter();  // running: its actions step
    item->selected();
    EXPECT_TRUE(item->isSelected());
    ASSERT_NE(item->getActionByTag(kCCZoomActionTag), nullptr);
    tick(0);
    // Half of the 0.1 second zoom from 1 to 1.2 gives 1.1.
    tick(0.05f);
    EXPECT_NEAR(item->scale(), 1.1f, 1e-4);
    item->unselected();  // zooms back to 1 from 1.1
    tick(0);
    // Half of the way back, from 1.1 towards 1, gives 1.05.
    tick(0.05f);
    EXPECT_NEAR(item->scale(), 1.05f, 1e-4);
    // Pressed again half-way: the zoom in progress stops and the recorded scale (1) stays.
    item->selected();
    tick(0);
    // Longer than the zoom lasts, so it ends exactly on its goal and the action is gone. The goal
    // is 1 * 1.2. Had the second press recorded the scale of that moment, it would be 1.05 * 1.2 =
    // 1.26.
    tick(0.2f);
    EXPECT_FLOAT_EQ(item->scale(), 1.2f);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    // Activation stops the zoom and restores the recorded scale at once.
    item->unselected();
    tick(0);
    // Stops part of the way down, so the scale is not yet 1 when the activation has to restore it.
    tick(0.02f);
    item->activate();
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    EXPECT_EQ(runs, 1);
    // A scaled item zooms around its own scale.
    item->setScale(2);
    // No zoom is in progress now, so this press records the current scale of 2 and aims for 2 *
    // 1.2 = 2.4.
    item->selected();
    tick(0);
    tick(0.2f);
    EXPECT_FLOAT_EQ(item->scale(), 2.4f);
    // Balances onEnter, so the item is no longer running when the test ends.
    item->onExit();
}

TEST(MenuItemLabel, DisabledItemsDoNothingAndGreyOut) {
    int runs = 0;
    StubLabel* label = StubLabel::make("Red");
    CCMenuItemLabel* item = CCMenuItemLabel::itemWithLabel(label, [&](NSObject*) { ++runs; });
    // Set after the item took the label, so disabling must read the label's colour at that moment
    // and not one remembered from creation.
    label->setColor(ccc3(255, 0, 0));
    item->setIsEnabled(false);
    EXPECT_EQ(label->color(), ccc3(126, 126, 126));
    item->setIsEnabled(false);  // twice: the grey is not saved over the red
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getActionByTag(kCCZoomActionTag), nullptr);
    item->activate();
    EXPECT_EQ(runs, 0);
    item->setIsEnabled(true);
    EXPECT_EQ(label->color(), ccc3(255, 0, 0));
    // The new colour is used the next time the item is disabled.
    item->setDisabledColor(ccc3(1, 2, 3));
    item->setIsEnabled(false);
    EXPECT_EQ(label->color(), ccc3(1, 2, 3));
}

TEST(MenuItemSprite, OneImageAtATime) {
    CCNodeRGBA* normal = image(50, 30);
    CCNodeRGBA* selected = image(60, 40);
    CCNodeRGBA* disabled = image(70, 50);
    int runs = 0;
    CCMenuItemSprite* item =
        CCMenuItemSprite::itemWithNormalSprite(normal, selected, disabled, [&](NSObject*) { ++runs; });
    EXPECT_EQ(item->contentSize(), CGSizeMake(50, 30));
    EXPECT_EQ(normal->anchorPoint(), CGPointZero);
    EXPECT_EQ(disabled->anchorPoint(), CGPointZero);
    // All three images are children from the start, and a change of state only switches which one
    // is visible.
    EXPECT_EQ(item->childrenCount(), 3u);
    // Spells the visible images as letters, so two shown at once would read "NS" and none would
    // read as an empty text.
    auto shown = [&] {
        return std::string(normal->visible() ? "N" : "") + (selected->visible() ? "S" : "") +
               (disabled->visible() ? "D" : "");
    };
    EXPECT_EQ(shown(), "N");
    item->selected();
    EXPECT_EQ(shown(), "S");
    item->unselected();
    EXPECT_EQ(shown(), "N");
    item->setIsEnabled(false);
    EXPECT_EQ(shown(), "D");
    item->selected();  // selection ignores the enabled flag
    EXPECT_EQ(shown(), "S");
    // Enabling goes back to the normal image, although the selected one was showing.
    item->setIsEnabled(true);
    EXPECT_EQ(shown(), "N");
    item->activate();
    EXPECT_EQ(runs, 1);

    // Without selected and disabled images the normal one stands in.
    CCNodeRGBA* only = image(10, 10);
    CCMenuItemSprite* plain = CCMenuItemSprite::itemWithNormalSprite(only, nullptr);
    // With no selected image to switch to, hiding the normal one would leave nothing on screen.
    plain->selected();
    EXPECT_TRUE(only->visible());
    plain->setIsEnabled(false);
    EXPECT_TRUE(only->visible());
    // Replacing the normal image takes its size and removes the old one.
    CCNodeRGBA* bigger = image(80, 20);
    // The item is disabled at this point and shows its normal image for lack of a disabled one, so
    // the replacement has to take over that role as well.
    plain->setNormalImage(bigger);
    EXPECT_EQ(only->parent(), nullptr);
    EXPECT_EQ(plain->contentSize(), CGSizeMake(80, 20));
    EXPECT_EQ(plain->normalImage(), bigger);
    // An image that arrives while its state is not showing must be hidden at once.
    plain->setSelectedImage(image(5, 5));
    EXPECT_EQ(plain->contentSize(), CGSizeMake(80, 20));  // only the normal image sizes the item
    EXPECT_FALSE(plain->selectedImage()->visible());
}

TEST(MenuItemToggle, ActivationCyclesBeforeTheBlockRuns) {
    CCMenuItem* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = CCMenuItem::itemWithBlock(nullptr);
        // The three widths differ, 10, 20 and 30, so the toggle's own size tells which sub item it
        // has taken on.
        items[i]->setContentSize(CGSizeMake(10.f * (i + 1), 10));
    }
    std::vector<unsigned int> seen;
    CCMenuItemToggle* toggle = CCMenuItemToggle::itemWithItems(
        CCArray::arrayWithObjects({items[0], items[1], items[2]}),
        [&](NSObject* sender) { seen.push_back(static_cast<CCMenuItemToggle*>(sender)->selectedIndex()); });
    EXPECT_EQ(toggle->selectedIndex(), 0u);
    EXPECT_EQ(toggle->selectedItem(), items[0]);
    EXPECT_EQ(toggle->currentItem(), items[0]);
    EXPECT_EQ(items[0]->parent(), toggle);
    EXPECT_EQ(toggle->contentSize(), CGSizeMake(10, 10));
    // The sub item shown is centred in the toggle: half of 10 by 10 is (5, 5), and for the third
    // item half of 30 by 10 is (15, 5).
    EXPECT_EQ(items[0]->position(), ccp(5, 5));
    for (int i = 0; i < 3; ++i) toggle->activate();
    // The third activation wraps from the last index to 0. A block that ran before the step would
    // have recorded 0, 1, 2.
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 2, 0}));
    EXPECT_EQ(toggle->selectedIndex(), 0u);
    // Only the sub item shown is a child. The others stay in the list without a parent, so their
    // state must be reached through the list.
    EXPECT_EQ(items[2]->parent(), nullptr);
    EXPECT_EQ(toggle->childrenCount(), 1u);
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->contentSize(), CGSizeMake(30, 10));
    EXPECT_EQ(items[2]->position(), ccp(15, 5));

    // Selection reaches the sub item shown; enabling reaches every sub item.
    toggle->selected();
    EXPECT_TRUE(items[2]->isSelected());
    toggle->unselected();
    EXPECT_FALSE(items[2]->isSelected());
    toggle->setIsEnabled(false);
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());
    toggle->activate();  // disabled: no cycling, no block
    EXPECT_EQ(toggle->selectedIndex(), 2u);
    EXPECT_EQ(seen.size(), 3u);
    // An index outside the sub items changes nothing.
    toggle->setSelectedIndex(3);
    EXPECT_EQ(toggle->selectedIndex(), 2u);
}

TEST(MenuItemToggle, EmptyTogglesAndListsUpToNil) {
    int runs = 0;
    CCMenuItemToggle* empty = CCMenuItemToggle::itemWithItems(CCArray::array(), [&](NSObject*) { ++runs; });
    ASSERT_NE(empty, nullptr);
    // An empty toggle has no valid index, so it answers with a special value that callers must
    // check before using it as one.
    EXPECT_EQ(empty->selectedIndex(), CCMenuItemToggle::kNoSelection);
    EXPECT_EQ(empty->selectedItem(), nullptr);
    empty->activate();
    empty->selected();
    empty->unselected();
    // The block runs even with nothing to cycle through, while selecting and unselecting have no
    // sub item to reach.
    EXPECT_EQ(runs, 1);
    EXPECT_NE(CCMenuItemToggle::itemWithItems(nullptr), nullptr);

    auto target = Ref<Receiver>::adopt(new Receiver());
    CCMenuItem* on = CCMenuItem::itemWithBlock(nullptr);
    CCMenuItem* off = CCMenuItem::itemWithBlock(nullptr);
    CCMenuItem* never = CCMenuItem::itemWithBlock(nullptr);
    CCMenuItemToggle* toggle =
        CCMenuItemToggle::itemWithTarget(target.get(), menu_selector(Receiver::pressed), {on, off, nullptr, never});
    // The list ends at the first null, so the item placed after it is not taken.
    EXPECT_EQ(toggle->subItems()->count(), 2u);
    toggle->activate();
    EXPECT_EQ(toggle->selectedItem(), off);
    ASSERT_EQ(target->senders.size(), 1u);
    EXPECT_EQ(target->senders[0], toggle);
}

// Gives each test a GL context and an empty directory that file lookups use as the bundle.
class MenuItemsWithGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl);
        // The directory carries the test's name, so tests do not see each other's images, and it
        // is removed first in case an earlier run left files behind.
        dir = ::testing::TempDir() + "/menu_items_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        CCFileUtils::sharedFileUtils()->setBundlePath(dir);
    }
    void TearDown() override {
        // The defaults are shared by all font items in the process. Without this, a test that
        // changes them would alter what the next one starts from.
        CCMenuItemFont::setFontName("Marker Felt");
        CCMenuItemFont::setFontSize(32);
    }
    // Writes a picture whose every byte is 200, four bytes a pixel: 40 by 20 takes 3200. The width
    // is widened before multiplying so the product is formed in size_t. A failed write ends only
    // this helper, and the test goes on with the failure recorded.
    void writeImage(const std::string& name, int w, int h) {
        platform::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 200)};
        ASSERT_TRUE(platform::writePNG(dir + "/" + name, img));
    }
    // Created along with the fixture, before SetUp, and held until it is destroyed, so the context
    // also covers the test body and TearDown.
    std::unique_ptr<platform::GLContext> gl = obeltest::headlessGL();
    std::string dir;
};

TEST_F(MenuItemsWithGL, FontItemsTakeTheClassDefaultsOfTheirTime) {
    EXPECT_EQ(CCMenuItemFont::fontSize(), 32u);
    EXPECT_EQ(CCMenuItemFont::fontName(), "Marker Felt");
    CCMenuItemFont* first = CCMenuItemFont::itemWithString("Start");
    ASSERT_NE(first, nullptr);
    auto* label = dynamic_cast<CCLabelTTF*>(first->label());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontName(), "Marker Felt");
    EXPECT_EQ(label->fontSize(), 32);
    // The item has no size of its own and must match what the label measured for its text.
    EXPECT_EQ(first->contentSize(), label->contentSize());

    CCMenuItemFont::setFontSize(20);
    CCMenuItemFont::setFontName("Arial");
    CCMenuItemFont* second = CCMenuItemFont::itemWithString("Stop");
    // Each item copies the defaults when it is made, which is why the first one still reports 32
    // below.
    EXPECT_EQ(second->fontSizeObj(), 20u);
    EXPECT_EQ(second->fontNameObj(), "Arial");
    EXPECT_EQ(first->fontSizeObj(), 32u);  // existing items keep theirs
    EXPECT_EQ(dynamic_cast<CCLabelTTF*>(first->label())->fontSize(), 32);

    // The item's own font: a new label with the same text.
    first->setFontSizeObj(16);
    auto* remade = dynamic_cast<CCLabelTTF*>(first->label());
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade, label);
    EXPECT_EQ(remade->string(), "Start");
    EXPECT_EQ(remade->fontSize(), 16);
    EXPECT_EQ(first->contentSize(), remade->contentSize());
    first->setFontNameObj("Helvetica");
    EXPECT_EQ(dynamic_cast<CCLabelTTF*>(first->label())->fontName(), "Helvetica");
    // Two font changes have made two new labels, and each time the previous one must have been
    // removed.
    EXPECT_EQ(first->childrenCount(), 1u);
}

TEST_F(MenuItemsWithGL, ImageAndAtlasFontItemsLoadTheirFiles) {
    writeImage("up.png", 40, 20);
    writeImage("down.png", 40, 20);
    CCMenuItemImage* item = CCMenuItemImage::itemWithNormalImage("up.png", "down.png");
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->normalImage(), nullptr);
    EXPECT_NE(item->selectedImage(), nullptr);
    // No third file was named, so the item has no disabled image rather than a copy of another.
    EXPECT_EQ(item->disabledImage(), nullptr);
    EXPECT_EQ(item->contentSize(), CGSizeMake(40, 20));
    // An older name reaches the same class constructor.
    CCMenuItemImage* older = CCMenuItemImage::itemFromNormalImage(std::string("up.png"), std::string("down.png"),
                                                                   std::string("up.png"), ccMenuItemBlock());
    ASSERT_NE(older, nullptr);
    EXPECT_NE(older->disabledImage(), nullptr);

    // At 12 by 32 a character the picture holds ten cells, enough for the digits from '0' on.
    writeImage("digits.png", 120, 32);
    CCMenuItemAtlasFont* atlas = CCMenuItemAtlasFont::itemWithString("42", "digits.png", 12, 32, '0');
    ASSERT_NE(atlas, nullptr);
    auto* l = dynamic_cast<CCLabelAtlas*>(atlas->label());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->string(), "42");
    // Two characters of 12 give a width of 24, and the height is that of one cell.
    EXPECT_EQ(atlas->contentSize(), CGSizeMake(24, 32));
    // A negative cell width makes the label fail, and the failure reaches the caller as a null
    // item instead of one without a label.
    EXPECT_EQ(CCMenuItemAtlasFont::itemWithString("1", "digits.png", -12, 32, '0'), nullptr);
}

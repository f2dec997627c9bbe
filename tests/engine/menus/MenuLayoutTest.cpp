#include <gtest/gtest.h>

#include <vector>

#include "director/CCDirector.h"
#include "menus/CCMenu.h"
#include "platform/DeviceProfile.h"
#include "support/NSArray.h"
#include "support/NSNumber.h"

namespace {

class MenuLayout : public ::testing::Test {
protected:
    void SetUp() override { CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(480, 320)); }
    // A menu of plain items of the given sizes.
    CCMenu* menuOf(const std::vector<CGSize>& sizes) {
        CCArray* items = CCArray::array();
        for (const CGSize& s : sizes) {
            CCMenuItem* item = CCMenuItem::itemWithBlock(nullptr);
            item->setContentSize(s);
            items->addObject(item);
        }
        return CCMenu::menuWithArray(items);
    }
    static CGPoint at(CCMenu* m, unsigned int i) {
        return static_cast<CCNode*>(m->children()->objectAtIndex(i))->position();
    }
};

}  // namespace

TEST_F(MenuLayout, TheMenuCoversTheWindowBelowHalfTheStatusBar) {
    platform::DeviceProfile p = platform::currentProfile();
    p.statusBarHeight = 20;
    platform::ScopedDeviceProfile withBar(p);
    CCMenu* m = CCMenu::node();
    EXPECT_EQ(m->position(), ccp(240, 150));
    EXPECT_EQ(m->contentSize(), CGSizeMake(480, 320));
    EXPECT_TRUE(m->ignoreAnchorPointForPosition());
    EXPECT_EQ(m->anchorPoint(), ccp(0.5f, 0.5f));
    EXPECT_EQ(m->touchPriority(), kCCMenuHandlerPriority);
    EXPECT_EQ(m->touchMode(), kCCTouchesOneByOne);
    EXPECT_TRUE(m->isTouchEnabled());
    EXPECT_TRUE(m->touchSwallow());
    EXPECT_TRUE(m->enabled());
    EXPECT_TRUE(m->isCascadeColorEnabled());
    EXPECT_TRUE(m->isCascadeOpacityEnabled());
    EXPECT_EQ(m->state(), kCCMenuStateWaiting);
    // Without a status bar (the game's case) it sits at the centre.
    p.statusBarHeight = 0;
    platform::ScopedDeviceProfile without(p);
    EXPECT_EQ(CCMenu::node()->position(), ccp(240, 160));
}

TEST_F(MenuLayout, ItemsKeepTheirArrayOrderAsZ) {
    CCMenu* m = menuOf({{10, 10}, {10, 10}, {10, 10}});
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<CCNode*>(m->children()->objectAtIndex(i))->zOrder(), static_cast<int>(i));
}

TEST_F(MenuLayout, VerticalColumn) {
    CCMenu* m = menuOf({{60, 40}, {80, 40}, {20, 40}});
    m->alignItemsVerticallyWithPadding(5);
    EXPECT_EQ(at(m, 0), ccp(0, 45));  // height 130: the first child on top
    EXPECT_EQ(at(m, 1), ccp(0, 0));
    EXPECT_EQ(at(m, 2), ccp(0, -45));
    // Scaled items take their scaled height; the default padding is 5.
    static_cast<CCNode*>(m->children()->objectAtIndex(1))->setScaleY(2);
    m->alignItemsVertically();
    EXPECT_EQ(at(m, 0), ccp(0, 65));  // height 170
    EXPECT_EQ(at(m, 1), ccp(0, 0));
    EXPECT_EQ(at(m, 2), ccp(0, -65));
}

TEST_F(MenuLayout, HorizontalRow) {
    CCMenu* m = menuOf({{40, 10}, {60, 10}});
    m->alignItemsHorizontallyWithPadding(10);
    EXPECT_EQ(at(m, 0), ccp(-35, 0));  // width 110
    EXPECT_EQ(at(m, 1), ccp(25, 0));
    m->alignItemsHorizontally();
    EXPECT_EQ(at(m, 0), ccp(-32.5f, 0));
    EXPECT_EQ(at(m, 1), ccp(22.5f, 0));
}

TEST_F(MenuLayout, RowsOfColumnsSpreadOverTheWindow) {
    CCMenu* m = menuOf({{30, 30}, {30, 50}});
    m->alignItemsInColumns({2});
    EXPECT_EQ(at(m, 0), ccp(-80, 10));  // height 50, w = 480 / 3
    EXPECT_EQ(at(m, 1), ccp(80, 0));

    // Two rows of 1 and 2: heights 20 and 40 (fractional heights are truncated for the rows).
    CCMenu* two = menuOf({{10, 20.9f}, {10, 40}, {10, 30}});
    two->alignItemsInColumnsWithArray(NSArray::arrayWithObjects({NSNumber::numberWithInt(1), NSNumber::numberWithInt(2)}));
    // height = -5 + 20 + 5 + 40 + 5 = 65; y starts at 32 (integer halving).
    EXPECT_FLOAT_EQ(at(two, 0).x, 0);
    EXPECT_FLOAT_EQ(at(two, 0).y, 32 - 20.9f / 2);
    EXPECT_EQ(at(two, 1), ccp(-80, 32 - 25 - 20));  // the second row is 20 + 5 lower
    EXPECT_EQ(at(two, 2), ccp(80, 32 - 25 - 15));
}

TEST_F(MenuLayout, ColumnsOfRowsStepDifferentlyWhenMeasuringAndPlacing) {
    // One column of two: width 60, height -5 + 30 + 5 + 50 + 5 = 85.
    CCMenu* m = menuOf({{60, 30}, {40, 50}});
    m->alignItemsInRows({2});
    EXPECT_EQ(at(m, 0), ccp(0, 42.5f));  // y = (85 + 320) / 2 - 160
    EXPECT_EQ(at(m, 1), ccp(0, 2.5f));   // 30 + 10 lower
    // Two columns of one: widths 60 and 40, total 110; 5 between the columns when placing.
    CCMenu* two = menuOf({{60, 30}, {40, 50}});
    two->alignItemsInRowsWithArray(NSArray::arrayWithObjects({NSNumber::numberWithInt(1), NSNumber::numberWithInt(1)}));
    EXPECT_EQ(at(two, 0), ccp(-25, 15));
    EXPECT_EQ(at(two, 1), ccp(30, 25));
}

TEST_F(MenuLayout, CountsThatDoNotMatchLeaveTheRestInPlace) {
    CCMenu* m = menuOf({{30, 30}, {30, 50}, {30, 10}});
    static_cast<CCNode*>(m->children()->objectAtIndex(2))->setPosition(ccp(7, 7));
    m->alignItemsInColumns({2});  // no count for the third item
    EXPECT_EQ(at(m, 0), ccp(-80, 10));
    EXPECT_EQ(at(m, 2), ccp(7, 7));
    m->alignItemsInRows({2});
    EXPECT_EQ(at(m, 2), ccp(7, 7));
    m->alignItemsInColumns({});
    m->alignItemsInRows({});
    m->alignItemsInColumns({0, 0, 0});  // rows of none: one item each, w = the window's width
    EXPECT_EQ(at(m, 0).x, 240);
    m->alignItemsInColumnsWithArray(nullptr);
    m->alignItemsInColumnsWithArray(NSArray::arrayWithObjects({NSNumber::numberWithInt(-3)}));
}

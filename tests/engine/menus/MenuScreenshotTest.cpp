// A headless screenshot of a menu laid out in rows of columns, compared with a golden image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "HeadlessView.h"
#include "menus/CCMenu.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/GL.h"

namespace {

// A button image: a coloured panel with a lighter band.
CCNode* panel(ccColor4B colour, float w, float h) {
    // Nodes have their origin at the lower left, so the base fills w by h from (0, 0) and the band
    // is placed relative to it.
    CCLayerColor* base = CCLayerColor::layerWithColor(colour, w, h);
    // Each channel is raised by 70 and held at 255 before the cast: (240, 200, 40) gives (255,
    // 255, 110). Without the limit, 240 + 70 = 310 would wrap to 54 in a uint8_t.
    CCLayerColor* band = CCLayerColor::layerWithColor(
        ccc4(static_cast<uint8_t>(std::min(255, colour.r + 70)), static_cast<uint8_t>(std::min(255, colour.g + 70)),
             static_cast<uint8_t>(std::min(255, colour.b + 70)), 255),
        w, h / 3);
    // The band takes the top third: for h = 36 it runs from y = 24 to y = 36.
    band->setPosition(ccp(0, h * 2 / 3));
    base->addChild(band);
    return base;
}

}  // namespace

TEST(MenuScreenshot, ItemsInColumns) {
    HeadlessView view(320, 240);
    ASSERT_TRUE(view);
    CCMenuItemFont::setFontName("Arial");
    CCMenuItemFont::setFontSize(24);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(25, 35, 60, 255)));

    CCMenuItemFont* play = CCMenuItemFont::itemWithString("Play");
    CCMenuItemFont* shop = CCMenuItemFont::itemWithString("Shop");
    CCMenuItemFont* help = CCMenuItemFont::itemWithString("Help");
    help->setIsEnabled(false);  // greyed
    CCMenuItemSprite* red = CCMenuItemSprite::itemWithNormalSprite(panel(ccc4(190, 40, 40, 255), 70, 36),
                                                                   panel(ccc4(240, 200, 40, 255), 70, 36));
    CCMenuItemSprite* green = CCMenuItemSprite::itemWithNormalSprite(panel(ccc4(40, 160, 70, 255), 70, 36),
                                                                     panel(ccc4(240, 200, 40, 255), 70, 36));
    green->selected();  // shown pressed
    CCMenuItemFont* quit = CCMenuItemFont::itemWithString("Quit");
    quit->setColor(ccc3(255, 120, 120));
    CCMenu* menu = CCMenu::menuWithItems({play, shop, help, red, green, quit});
    // The counts must add up to the six items, which fill the rows in order: play, shop, help;
    // then red, green; then quit.
    menu->alignItemsInColumns({3, 2, 1});
    scene->addChild(menu, 1);
    view.frame(scene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Rows spread over the window: thirds of 320 for three items, from the top row down.
    EXPECT_NEAR(play->position().x, 80 - 160, 0.01);
    // A row of n items steps by 320 / (n + 1), so three items step by 80 and the third stands at
    // 240. The menu's origin is the window's centre, hence the 160 taken off.
    EXPECT_NEAR(help->position().x, 240 - 160, 0.01);
    // Two items step by 320 / 3, about 106.67, and red is one step in.
    EXPECT_NEAR(red->position().x, 320.f / 3 - 160, 0.01);
    EXPECT_NEAR(quit->position().x, 0, 0.01);
    EXPECT_GT(play->position().y, red->position().y);
    EXPECT_GT(red->position().y, quit->position().y);

    std::string message;
    EXPECT_TRUE(platform::matchesGolden(view.view->readPixels(), std::string(OBEL_TEST_DATA_DIR) + "/menu_columns.png",
                                        3, &message))
        << message;
    // The font settings are static and outlive the test, so later items in this process would
    // otherwise be made with Arial 24. The comparison above is an EXPECT, so a mismatch still
    // reaches these lines.
    CCMenuItemFont::setFontName("Marker Felt");
    CCMenuItemFont::setFontSize(32);
}

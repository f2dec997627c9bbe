// A headless screenshot of a pop-up over a screen: the veil darkens the screen, the pop-up's panel holds
// two buttons, the right one pressed (smaller, still centred on its place).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "HeadlessView.h"
#include "ui/TopLayer.h"
#include "labels/CCLabelTTF.h"
#include "platform/GL.h"

namespace {

// A button image: a coloured panel with a lighter top band and a caption.
CCNode* buttonImage(ccColor4B colour, const std::string& caption) {
    const float w = 110, h = 44;
    CCLayerColor* base = CCLayerColor::layerWithColor(colour, w, h);
    auto lighter = [](uint8_t c) { return static_cast<uint8_t>(std::min(255, c + 60)); };
    CCLayerColor* band = CCLayerColor::layerWithColor(ccc4(lighter(colour.r), lighter(colour.g), lighter(colour.b), 255),
                                                      w, h / 3);
    band->setPosition(ccp(0, h * 2 / 3));
    base->addChild(band);
    CCLabelTTF* label = CCLabelTTF::labelWithString(caption, "Arial", 20);
    label->setPosition(ccp(w / 2, h / 2));
    base->addChild(label);
    return base;
}

}  // namespace

TEST(PopupScreenshot, TwoButtonsOnePressed) {
    HeadlessView view(480, 320);
    ASSERT_TRUE(view);
    CCScene* scene = CCScene::node();
    // The screen underneath: a blue sky with a green strip and a yellow sun.
    scene->addChild(CCLayerColor::layerWithColor(ccc4(70, 140, 220, 255)));
    scene->addChild(CCLayerColor::layerWithColor(ccc4(60, 170, 70, 255), 480, 90));
    CCLayerColor* sun = CCLayerColor::layerWithColor(ccc4(250, 220, 60, 255), 60, 60);
    sun->setPosition(ccp(380, 230));
    scene->addChild(sun);

    TopLayer* popup = TopLayer::node();
    CCLayerColor* panel = CCLayerColor::layerWithColor(ccc4(245, 235, 210, 255), 300, 170);
    panel->setPosition(ccp(90, 75));
    popup->addChild(panel);
    CCLabelTTF* title = CCLabelTTF::labelWithString("Play again?", "Arial", 26);
    title->setColor(ccc3(90, 50, 20));
    title->setPosition(ccp(240, 200));
    popup->addChild(title);

    BubbleMenu* menu = BubbleMenu::node();
    BubbleMenuItem* yes = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        buttonImage(ccc4(40, 150, 60, 255), "Yes"), nullptr);
    yes->setPosition(ccp(175, 120));
    BubbleMenuItem* no = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        buttonImage(ccc4(190, 50, 40, 255), "No"), nullptr);
    no->setPosition(ccp(305, 120));
    menu->addChild(yes);
    menu->addChild(no);
    popup->addChild(menu);
    scene->addChild(popup, 10);
    no->selected();  // pressed: 92 % of its size around the same centre
    view.frame(scene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The veil: black at 155 of 255 over the sky (70, 140, 220) leaves about 39 % of it (RGB565 view).
    const uint8_t* sky = view.pixel(20, 20);
    EXPECT_NEAR(sky[0], 70 * 100 / 255, 6);
    EXPECT_NEAR(sky[1], 140 * 100 / 255, 6);
    EXPECT_NEAR(sky[2], 220 * 100 / 255, 6);
    // The pressed button's image: 110 × 44 scaled by 0.92, moved by (4.4, 1.76): its corner column at
    // x 250 + 4.4 lies inside the unpressed outline but outside the pressed one.
    const uint8_t* edge = view.pixel(252, 320 - 120);
    EXPECT_GT(edge[0], 200);  // the panel's cream, not the button's red
    const uint8_t* inside = view.pixel(260, 320 - 115);
    EXPECT_NEAR(inside[0], 190, 8);
    EXPECT_NEAR(inside[1], 50, 8);

    std::string message;
    EXPECT_TRUE(platform::matchesGolden(view.view->readPixels(), std::string(OBEL_TEST_DATA_DIR) + "/popup_pressed.png",
                                        3, &message))
        << message;
}

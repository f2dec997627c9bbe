// A fixture animation drawn at several times into one contact sheet (anim_contact_sheet.png beside the
// test binary): a yellow panel curving in from the left while it fades in and grows, a blue square on it
// shown at 0.25 s and spinning, a green bar growing and skewing until it hides at 1.25 s, and a red
// square the test puts into a holder, popping in at 0.5 s.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AnimTestSupport.h"
#include "ContactSheet.h"
#include "sprites/CCSprite.h"
#include "ui/CheatSprite.h"

using namespace animtest;

TEST_F(AnimFixture, ContactSheetOfAFixtureAnimation) {
    std::ifstream in(std::string(OBEL_TEST_DATA_DIR) + "/showcase.json");
    std::stringstream text;
    text << in.rdbuf();
    Ref<AeAnimation> a = load(text.str(), "showcase.json");
    EXPECT_FLOAT_EQ(a->endPoint(), 1.5f);
    EXPECT_EQ(a->listBreakpoints(), (std::vector<float>{0.5f, 1.0f}));
    CheatSprite* red = CheatSprite::spriteWithFile("a.png");
    EXPECT_EQ(a->replaceSpriteWithFileName(red, "#holder"), 3);
    CCLayerColor* bg = CCLayerColor::layerWithColor(ccc4(40, 40, 60, 255), 160, 120);
    scene->addChild(bg, -1);
    scene->addChild(a->layer());
    a->playWithAutoRemove(false);
    sincePlay = 0;

    ContactSheet sheet(4, 160, 120);
    const double times[] = {0, 0.25, 0.5, 0.75, 1.0, 1.2, 1.3, 1.5};
    for (double t : times) {
        until(t);
        view.frame();
        platform::Image shot = view.view->readPixels();
        // The frame's lower-left 160 × 120 (the view is 320 × 480; rows are top first).
        platform::Image crop;
        crop.width = 160;
        crop.height = 120;
        crop.rgba.resize(160 * 120 * 4);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                std::copy_n(shot.pixel(x, shot.height - 120 + y), 4, &crop.rgba[(y * 160 + x) * 4]);
        sheet.add(crop);
        if (t == 1.5) {
            // The panel's centre (80, 60): yellow; the red square at (135, 95); the bar gone.
            const uint8_t* panel = crop.pixel(65, 120 - 45);
            EXPECT_GT(panel[0], 200);
            EXPECT_GT(panel[1], 200);
            EXPECT_LT(panel[2], 60);
            const uint8_t* holder = crop.pixel(135, 120 - 95);
            EXPECT_GT(holder[0], 200);
            EXPECT_LT(holder[1], 60);
            const uint8_t* bar = crop.pixel(20, 120 - 15);
            EXPECT_LT(bar[1], 100);
        }
    }
    EXPECT_TRUE(sheet.write("anim_contact_sheet.png"));
    EXPECT_EQ(rec->effectCount("pop.mp3"), 1);
}

// The title screens' blinking light: nothing while it may not blink, the first blink on the first frame it
// may, a flicker of 15 to 30 frames at opacities up to 127 ending at 127, waits of 3 to 9 s, and the sound
// of its size about one blink in two.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "menu/Light.h"

namespace {

class TitleLightFixture : public scenetest::SceneFixture {
protected:
    Light* light = nullptr;
    void place(bool big) {
        CCScene* scene = CCScene::node();
        start(scene);
        light = obelCreate<Light>();
        ASSERT_NE(light, nullptr);
        light->setBigLight(big);
        scene->addChild(light);
        frame();
    }
};

TEST_F(TitleLightFixture, NothingHappensWhileItMayNotBlink) {
    place(false);
    EXPECT_GE(light->smallDelay(), 15);
    EXPECT_LE(light->smallDelay(), 30);
    advance(12);
    EXPECT_FALSE(light->inBlink());
    EXPECT_EQ(light->timer(), 0.0f);
    EXPECT_EQ(light->opacity(), 255);
    EXPECT_TRUE(sounds->effects().empty());
}

TEST_F(TitleLightFixture, BlinksFlickerForTheirFramesThenWaitThreeToNineSeconds) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        place(big);
        sounds->clear();
        light->setCanBlink(true);
        frame();
        ASSERT_TRUE(light->inBlink());  // the first wait is 0
        int blinks = 0;
        for (int round = 0; round < 24; ++round) {
            const int32_t length = light->smallDelay();
            ASSERT_GE(length, 15);
            ASSERT_LE(length, 30);
            for (int f = 1; f < length; ++f) {
                frame();
                ASSERT_TRUE(light->inBlink()) << f;
                EXPECT_LE(light->opacity(), 127);
                EXPECT_EQ(light->smallTimer(), f);
            }
            frame();  // the last frame of the flicker
            ASSERT_FALSE(light->inBlink());
            EXPECT_EQ(light->opacity(), 127);
            ++blinks;
            const float wait = light->delay();
            EXPECT_GE(wait, 3.0f);
            EXPECT_LE(wait, 9.0f);
            // Waiting: one frame before the wait is over it still rests.
            const int waitFrames = static_cast<int>(std::ceil(wait / kFrame));
            for (int f = 1; f < waitFrames; ++f) frame();
            EXPECT_FALSE(light->inBlink());
            frame();
            ASSERT_TRUE(light->inBlink());
        }
        const int big1 = sounds->effectCount("light1.mp3"), small2 = sounds->effectCount("light2.mp3");
        EXPECT_EQ(big ? small2 : big1, 0);
        const int heard = big ? big1 : small2;
        EXPECT_GT(heard, 0);
        EXPECT_LT(heard, blinks);
    }
}

}  // namespace

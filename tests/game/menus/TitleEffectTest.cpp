// The render-texture title: its size in pixels, the wipe at 800.875 pixels a second ending with the mask
// in the middle, the light sweep at 711.8908 pixels a second ending at the right edge, then the back light
// breathing between 150 and 255 two steps a frame; and the blend functions.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "menu/Title.h"
#include "platform/GL.h"
#include "sprites/CCSprite.h"

namespace {

class TitleEffectFixture : public scenetest::SceneFixture {};

TEST_F(TitleEffectFixture, TheWipeTheSweepAndTheBreathingFollowEachOther) {
    CCScene* scene = CCScene::node();
    start(scene);
    Title* title = obelCreate<Title>();
    ASSERT_NE(title, nullptr);
    title->setPosition(ccp(160, 300));
    scene->addChild(title);
    const float W = title->pixelsWide(), H = title->pixelsHigh();
    EXPECT_EQ(W, 80.0f);  // "backlight.png" at scale 1
    EXPECT_EQ(H, 40.0f);
    EXPECT_EQ(title->mask()->position().x, -W / 2);
    EXPECT_EQ(title->mask()->scaleY(), H);
    EXPECT_EQ(title->highLight()->scaleY(), 2 * H);
    EXPECT_EQ(title->highLight()->rotation(), 30.0f);
    EXPECT_EQ(title->mask()->blendFunc().src, static_cast<unsigned>(GL_ONE));
    EXPECT_EQ(title->mask()->blendFunc().dst, static_cast<unsigned>(GL_ZERO));
    EXPECT_EQ(title->highLight()->blendFunc().src, static_cast<unsigned>(GL_DST_ALPHA));
    EXPECT_EQ(title->highLight()->blendFunc().dst, static_cast<unsigned>(GL_ONE));
    EXPECT_EQ(title->bghighlight()->opacity(), 150);
    // The wipe: W / 800.875 s from −W/2 to W/2.
    const int wipeFrames = static_cast<int>(std::ceil(W / (Title::kWipeSpeed * kFrame) - 1e-6));
    for (int f = 1; f < wipeFrames; ++f) {
        frame();
        ASSERT_EQ(title->step(), 0) << f;
        EXPECT_NEAR(title->mask()->position().x, -W / 2 + f * Title::kWipeSpeed * kFrame, 1e-3);
    }
    frame();
    EXPECT_EQ(title->step(), 1);
    EXPECT_EQ(title->mask()->position().x, W / 2);
    // The sweep: from 0 to W.
    const int sweepFrames = static_cast<int>(std::ceil(W / (Title::kSweepSpeed * kFrame) - 1e-6));
    for (int f = 1; f < sweepFrames; ++f) {
        frame();
        ASSERT_EQ(title->step(), 1) << f;
    }
    frame();
    EXPECT_EQ(title->step(), 2);
    EXPECT_EQ(title->blinkAdd(), 2);
    // Breathing: up two a frame to 255, then down to 150, and up again.
    std::vector<int> seen;
    for (int f = 0; f < 120; ++f) {
        frame();
        seen.push_back(title->bghighlight()->opacity());
    }
    EXPECT_EQ(seen[0], 152);
    const auto top = std::find(seen.begin(), seen.end(), 255);
    ASSERT_NE(top, seen.end());
    EXPECT_EQ(top - seen.begin(), 52);  // 254 at index 51; 256 clamps to 255 at index 52
    EXPECT_EQ(*(top + 1), 253);
    for (int v : seen) {
        EXPECT_GE(v, 150);
        EXPECT_LE(v, 255);
    }
}

}  // namespace

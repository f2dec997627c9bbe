#include <gtest/gtest.h>

#include <cstdlib>

#include "HeadlessView.h"
#include "director/CCDirectorDisplayLink.h"
#include "platform/ImageIO.h"
#include "render/CCTextureCache.h"
#include "support/ccGlobals.h"

namespace {
// Bright pixels (the glyphs' white fill) inside the rectangle [x0, x1) × [y0, y1), view pixels from the top.
int brightPixels(const platform::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = img.pixel(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
        }
    return n;
}
}  // namespace

TEST(StatsLabels, GlyphStripsAreCompiledInForBothScales) {
    unsigned long length = 0;
    const unsigned char* png = CCDirector::getFPSImageData(&length);
    ASSERT_NE(png, nullptr);
    ASSERT_GT(length, 8u);
    EXPECT_EQ(png[1], 'P');  // a PNG signature
}

TEST(StatsLabels, ShowingStatisticsIsEnoughToGetThreeRowsInTheLowerLeftCorner) {
    HeadlessView hv(160, 120);
    ASSERT_TRUE(hv);
    // A view alone makes no labels and loads no glyph texture.
    EXPECT_EQ(hv.director->statsDisplay(), nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("cc_fps_images"), nullptr);
    hv.director->setDisplayStats(true);  // the first time statistics are shown: the director makes them
    ASSERT_NE(hv.director->statsDisplay(), nullptr);
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey("cc_fps_images"), nullptr);
    auto* link = dynamic_cast<CCDirectorDisplayLink*>(hv.director);
    ASSERT_NE(link, nullptr);
    hv.director->runWithScene(CCScene::node());
    link->startAnimation();
    for (int i = 0; i < 12; ++i) link->mainLoop(1.0 + i / 60.0);

    platform::Image shot = hv.view->readPixels();
    if (const char* dir = std::getenv("OBEL_TEST_OUTPUT")) platform::writePNG(std::string(dir) + "/stats_labels.png", shot, nullptr);
    // Three rows of glyphs in the lower left (51 points high), nothing in the upper right.
    EXPECT_GT(brightPixels(shot, 0, 120 - 17, 60, 120), 20);       // frames per second
    EXPECT_GT(brightPixels(shot, 0, 120 - 34, 60, 120 - 17), 20);  // seconds per frame
    EXPECT_GT(brightPixels(shot, 0, 120 - 51, 60, 120 - 34), 5);   // draw calls
    EXPECT_EQ(brightPixels(shot, 80, 0, 160, 60), 0);

    // Hidden again: the labels stay made but are not drawn.
    hv.director->setDisplayStats(false);
    EXPECT_NE(hv.director->statsDisplay(), nullptr);
    link->mainLoop(2.0);
    shot = hv.view->readPixels();
    EXPECT_EQ(brightPixels(shot, 0, 120 - 51, 60, 120), 0);
}

TEST(StatsLabels, StatisticsAskedForBeforeTheViewAppearWithIt) {
    CCDirector::sharedDirector()->setDisplayStats(true);  // no view yet: nothing to make them for
    EXPECT_EQ(CCDirector::sharedDirector()->statsDisplay(), nullptr);
    HeadlessView hv(160, 120);
    ASSERT_TRUE(hv);
    EXPECT_NE(hv.director->statsDisplay(), nullptr);
    hv.director->setDisplayStats(false);
}

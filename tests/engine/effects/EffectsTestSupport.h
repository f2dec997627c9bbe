// Shared helpers of the effect-node tests: a headless view with a depth-stencil buffer attached to the
// director, a quadrant texture made in code, and pixel checks measured from the lower left.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessView.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/GL.h"
#include "platform/ImageIO.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/CCScheduler.h"
#include "support/ccGlobals.h"

namespace effectstest {

// A w × h RGBA image: four quadrants red (top-left), green (top-right), blue (bottom-left), white.
inline CCTexture2D* quadrantTexture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int q = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
            for (int c = 0; c < 4; ++c) px[(static_cast<size_t>(y) * w + x) * 4 + c] = colours[q][c];
        }
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), CGSizeMake(static_cast<float>(w), static_cast<float>(h)));
    });
}

// A view of w × h points with depth and stencil, the director drawing into it.
class ViewTest : public ::testing::Test {
protected:
    ViewTest(float w = 96, float h = 96) : view(w, h, GL_DEPTH24_STENCIL8_OES), width(static_cast<int>(w)), height(static_cast<int>(h)) {}
    void SetUp() override {
        ASSERT_TRUE(view);
        scene = CCScene::node<CCScene>();
    }
    // What the test made goes with the pool, then the view ends the director: both while the context exists.
    void TearDown() override { pool.drain(); }
    // Draws one frame of the scene and reads it back (top row first).
    platform::Image frame() {
        view.frame(scene);
        return view.view->readPixels();
    }
    // The pixel at (x, y) measured from the lower left.
    static const uint8_t* at(const platform::Image& img, int x, int y) { return img.pixel(x, img.height - 1 - y); }

    HeadlessView view;
    int width, height;
    CCScene* scene = nullptr;
    AutoreleasePool pool;
};

inline ::testing::AssertionResult rgbNear(const uint8_t* p, int r, int g, int b, int tolerance = 3) {
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                         << ") is not near (" << r << ", " << g << ", " << b << ")";
}

inline void expectGolden(const platform::Image& img, const std::string& name) {
    platform::writePNG(name, img);  // beside the test binary, to look at
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(img, std::string(OBEL_TEST_DATA_DIR) + "/" + name, 3, &message)) << message;
}

}  // namespace effectstest

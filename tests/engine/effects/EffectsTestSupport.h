// Shared helpers of the effect-node tests: a headless view with a depth-stencil buffer attached to the
// director, a quadrant texture made in code, and pixel checks measured from the lower left.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "HeadlessView.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/GL.h"
#include "platform/ImageIO.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/CCScheduler.h"
#include "support/ccGlobals.h"
#include "ScreenshotFiles.h"

namespace effectstest {

using obeltest::quadrantTexture;

// A view of w × h points with depth and stencil, the director drawing into it.
class ViewTest : public ::testing::Test {
protected:
    ViewTest(float w = 96, float h = 96) : view(w, h, GL_DEPTH24_STENCIL8_OES), width(static_cast<int>(w)), height(static_cast<int>(h)) {}
    void SetUp() override {
        ASSERT_TRUE(view);
        scene = CCScene::node<CCScene>();
    }
    // What the test made goes with the pool, then the view ends the director: both while the context
    // exists. Nodes that never ran are still scheduled (a node and its scheduler hold each other until
    // cleanup): their schedules go first.
    void TearDown() override {
        CCDirector::sharedDirector()->scheduler()->unscheduleAll();
        pool.drain();
    }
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
    obeltest::writeShot(img, name);  // to look at: OBEL_SCREENSHOT_DIR, else the test's temporary folder
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(img, std::string(OBEL_TEST_DATA_DIR) + "/" + name, 3, &message)) << message;
}

}  // namespace effectstest

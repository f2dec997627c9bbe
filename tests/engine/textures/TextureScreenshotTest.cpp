#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "support/ccGlobals.h"

using namespace textest;

namespace {

constexpr int kW = 128, kH = 96;

class TextureScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL(kW, kH);
        ASSERT_TRUE(gl);
        const CCTextureDeviceCaps caps = deviceCaps();
        ccSetTextureDeviceCapsOverride(&caps);
    }
    void TearDown() override { pool.drain(); }
    std::unique_ptr<platform::GLContext> gl;
    TextureSettingsGuard guard;
    AutoreleasePool pool;
};

}  // namespace

TEST_F(TextureScreenshotTest, TexturedQuadAndTextDrawnInRects) {
    gl->bindDefaultFramebuffer();
    glViewport(0, 0, kW, kH);
    glClearColor(0.1f, 0.1f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The textures draw with their own program, whose matrices come from the stacks: pixels, origin bottom-left.
    kmMat4 ortho;
    mat4MakeOrthographic(&ortho, 0, kW, 0, kH, -1, 1);
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixLoadMatrix(&ortho);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixLoadIdentity();

    // A 4 × 4 image of four coloured quadrants, the top-left one half transparent.
    std::vector<uint8_t> px(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &px[(y * 4 + x) * 4];
            const int q = (y < 2 ? 0 : 2) + (x < 2 ? 0 : 1);
            const uint8_t colours[4][4] = {{255, 0, 0, 128}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
            for (int c = 0; c < 4; ++c) p[c] = colours[q][c];
        }
    auto img = platform::RasterImage::fromRGBA(4, 4, px);
    CCTexture2D* quad = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(img.get(), 0); });
    ASSERT_NE(quad, nullptr);
    quad->setAliasTexParameters();
    CCTexture2D* text = obelCreate<CCTexture2D>([](CCTexture2D* t) {
        return t->initWithString("Obel", "Arial", 24, CGSizeMake(64, 32), kCCTextAlignmentCenter,
                                 kCCVerticalTextAlignmentCenter);
    });
    ASSERT_NE(text, nullptr);
    ASSERT_NE(quad->shaderProgram(), nullptr);

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the image is premultiplied
    const unsigned long calls = ccDrawCallCount;
    quad->drawInRect(CGRectMake(8, 8, 48, 48));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // text: white with coverage alpha
    text->drawInRect(CGRectMake(60, 56, 64, 32));
    text->drawAtPoint(CGPointMake(60, 8));
    EXPECT_EQ(ccDrawCallCount, calls + 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    platform::Image shot{kW, kH, gl->readPixels()};
    // Structure first: the quadrants where they belong (image top = upper half of the rect).
    auto at = [&](int x, int yFromBottom) { return shot.pixel(x, kH - 1 - yFromBottom); };
    EXPECT_NEAR(at(20, 44)[0], 141, 2);  // red at alpha 128 over the background: 128 + 0.5 × 25.5
    EXPECT_EQ(at(44, 44)[1], 255);       // green, top right
    EXPECT_EQ(at(20, 20)[2], 255);       // blue, bottom left
    EXPECT_EQ(at(44, 20)[0], 255);       // white, bottom right
    int inkTop = 0, inkBottom = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 60; x < 124; ++x) {
            const uint8_t* p = shot.pixel(x, y);
            if (p[0] > 200 && p[1] > 200) (y < kH / 2 ? inkTop : inkBottom)++;
        }
    EXPECT_GT(inkTop, 40);     // drawInRect text in the upper right
    EXPECT_GT(inkBottom, 40);  // drawAtPoint text in the lower right
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(shot, std::string(OBEL_TEST_DATA_DIR) + "/texture_quad_and_text.png", 2, &message))
        << message;
}

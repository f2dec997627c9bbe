#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "render/CCTextureAtlas.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"

using namespace spritetest;

namespace {

constexpr int kSheetW = 160, kSheetH = 48;

class SpriteScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL(kSheetW, kSheetH);
        ASSERT_TRUE(gl);
        gl->bindDefaultFramebuffer();
        glViewport(0, 0, kSheetW, kSheetH);
        glClearColor(0.1f, 0.1f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        loadOrtho(kSheetW, kSheetH);
        tex = makeTexture(8, 8);
        ASSERT_NE(tex, nullptr);
        tex->setAliasTexParameters();
    }
    platform::Image shot() { return platform::Image{kSheetW, kSheetH, gl->readPixels()}; }
    // RGB at a point measured from the lower left.
    const uint8_t* at(const platform::Image& img, int x, int y) { return img.pixel(x, kSheetH - 1 - y); }

    std::unique_ptr<platform::GLContext> gl;
    CCTexture2D* tex = nullptr;
};

void expectRGB(const uint8_t* p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(p[0], r, 3) << what;
    EXPECT_NEAR(p[1], g, 3) << what;
    EXPECT_NEAR(p[2], b, 3) << what;
}

}  // namespace

TEST_F(SpriteScreenshotTest, PlainFlippedRotatedTintedFaded) {
    CCSprite* s[5];
    for (int i = 0; i < 5; ++i) {
        s[i] = CCSprite::spriteWithTexture(tex);
        s[i]->setScale(3);  // 24 × 24 on screen
        s[i]->setPosition(ccp(16 + 32 * i, 24));
    }
    s[1]->setFlipX(true);
    s[2]->setRotation(90);  // clockwise
    s[3]->setColor(ccc3(255, 128, 0));
    s[4]->setOpacity(128);
    const unsigned long calls = ccDrawCallCount;
    for (CCSprite* x : s) x->visit();
    EXPECT_EQ(ccDrawCallCount, calls + 5);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const platform::Image img = shot();

    // Plain: red top-left, green top-right, blue bottom-left, white bottom-right.
    expectRGB(at(img, 10, 30), 255, 0, 0, "plain top-left");
    expectRGB(at(img, 22, 30), 0, 255, 0, "plain top-right");
    expectRGB(at(img, 10, 18), 0, 0, 255, "plain bottom-left");
    expectRGB(at(img, 22, 18), 255, 255, 255, "plain bottom-right");
    // Flipped horizontally: green top-left.
    expectRGB(at(img, 42, 30), 0, 255, 0, "flipped top-left");
    expectRGB(at(img, 54, 18), 0, 0, 255, "flipped bottom-right");
    // Turned 90 degrees clockwise: the red top-left quadrant moves to the top right.
    expectRGB(at(img, 86, 30), 255, 0, 0, "rotated top-right");
    expectRGB(at(img, 74, 30), 0, 0, 255, "rotated top-left");
    // Tinted orange: white becomes orange, green loses half.
    expectRGB(at(img, 118, 18), 255, 128, 0, "tinted white");
    expectRGB(at(img, 118, 30), 0, 128, 0, "tinted green");
    // Faded to half over the background (25, 25, 76): white gives about 140, 140, 166.
    expectRGB(at(img, 150, 18), 140, 140, 165, "faded white");
    // Outside the sprites the background stays.
    expectRGB(at(img, 2, 2), 25, 25, 76, "background");

    std::string message;
    EXPECT_TRUE(platform::matchesGolden(img, std::string(OBEL_TEST_DATA_DIR) + "/sprite_variants.png", 3, &message))
        << message;
}

TEST_F(SpriteScreenshotTest, BatchOfSpritesInOneDrawCall) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(tex, 4);
    for (int i = 0; i < 10; ++i) {
        CCSprite* s = CCSprite::spriteWithTexture(tex, CGRectMake((i % 2) * 4.f, 0, 4, 4));
        s->setScale(4);
        s->setPosition(ccp(12 + 14 * i, 24 + (i % 3 - 1) * 6));
        s->setRotation(i * 9.f);
        batch->addChild(s, 10 - i);  // later sprites below earlier ones
    }
    const unsigned long calls = ccDrawCallCount;
    batch->visit();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 10u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const platform::Image img = shot();
    // The first sprite is red (left texels of the red quadrant), the second green.
    expectRGB(at(img, 12, 18), 255, 0, 0, "first sprite");
    expectRGB(at(img, 26, 24), 0, 255, 0, "second sprite");
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(img, std::string(OBEL_TEST_DATA_DIR) + "/sprite_batch.png", 3, &message))
        << message;
}

/*
 * Renders small scenes off screen with colour and gradient layers and checks both the pixels read
 * back and the number of draw calls spent. Where calls are counted, a scene is drawn once with
 * hv.frame(scene), ccDrawCallCount is noted, and a second hv.frame() is measured as the
 * difference, since the counter keeps running. Node positions count from the bottom of the view
 * while pixel rows count from the top, so the expected rows are converted by hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "HeadlessGL.h"
#include "HeadlessView.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "sprites/CCSprite.h"
#include "support/ccGlobals.h"

TEST(LayerDraw, HalfTransparentRedOverBlackReadsBackHalfRed) {
    HeadlessView hv;
    ASSERT_TRUE(hv);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 128)));
    hv.frame(scene);
    // Taken after the first frame, so whatever that frame drew stays out of the difference.
    unsigned long before = ccDrawCallCount;
    hv.frame();
    EXPECT_EQ(ccDrawCallCount - before, 1u);
    const uint8_t* p = hv.pixel(16, 16);
    // Red is 255 × 128/255 plus nothing from the black behind it, so 128; one step either way is
    // allowed for rounding.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
}

TEST(LayerDraw, GradientRunsFromTopColourToBottomColour) {
    HeadlessView hv(32, 64);
    ASSERT_TRUE(hv);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerGradient::layerWithColor(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255)));
    hv.frame(scene);
    // With a linear blend over 64 rows, the centre of row 0 is half a row in, about 2 of 255 away
    // from pure red, so 240 and 15 leave ample room.
    const uint8_t* top = hv.pixel(16, 0);
    EXPECT_GT(top[0], 240);
    EXPECT_LT(top[2], 15);
    const uint8_t* bottom = hv.pixel(16, 63);
    EXPECT_LT(bottom[0], 15);
    EXPECT_GT(bottom[2], 240);
}

TEST(LayerDraw, SizedLayerCoversOnlyItsRectangle) {
    HeadlessView hv;
    ASSERT_TRUE(hv);
    CCScene* scene = CCScene::node();
    CCLayerColor* l = CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 8, 8);
    l->setPosition(ccp(4, 4));  // lower-left corner in GL coordinates
    scene->addChild(l);
    hv.frame(scene);
    // The layer spans 4 to 12 on both axes. Row 32 - 8 = 24 from the top is height 7 to 8 from the
    // bottom, inside; column 20 and height 19 to 20 lie past 12.
    EXPECT_EQ(hv.pixel(8, 32 - 8)[1], 255);  // inside (view y counts from the top)
    EXPECT_EQ(hv.pixel(20, 32 - 8)[1], 0);   // right of it
    EXPECT_EQ(hv.pixel(8, 32 - 20)[1], 0);   // above it
}

// A colour layer whose drawing would leave every pixel as it is (alpha 0 at every corner, the colour program,
// blending that weighs the source by its alpha and keeps the target) draws nothing; any other draws.
TEST(LayerDraw, ALayerDrawsNothingExactlyWhenItWouldChangeNoPixel) {
    HeadlessView hv;
    ASSERT_TRUE(hv);
    // With alpha 0, GL_SRC_ALPHA weighs the source by 0 and GL_ONE_MINUS_SRC_ALPHA weighs the
    // target by 1, so the target stays. GL_ONE as source factor would still add the red 255, and
    // GL_SRC_COLOR as target factor would multiply the green behind by 0, so those cases must
    // draw.
    const struct {
        const char* what;
        ccColor4B from, to;  // a gradient when they differ
        ccBlendFunc blend;
        bool customProgram;
        bool nothing;
    } cases[] = {
        {"clear, blended over", ccc4(255, 0, 0, 0), ccc4(255, 0, 0, 0), {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, false, true},
        {"alpha 1 of 255", ccc4(255, 0, 0, 1), ccc4(255, 0, 0, 1), {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, false, false},
        {"clear, added", ccc4(255, 0, 0, 0), ccc4(255, 0, 0, 0), {GL_SRC_ALPHA, GL_ONE}, false, true},
        {"clear, source ignored", ccc4(255, 0, 0, 0), ccc4(255, 0, 0, 0), {GL_ZERO, GL_ONE}, false, true},
        {"clear but premultiplied: its colour adds", ccc4(255, 0, 0, 0), ccc4(255, 0, 0, 0), {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, false, false},
        {"clear but the target cleared", ccc4(255, 0, 0, 0), ccc4(255, 0, 0, 0), {GL_SRC_ALPHA, GL_ZERO}, false, false},
        {"clear but the target weighed", ccc4(255, 0, 0, 0), ccc4(255, 0, 0, 0), {GL_SRC_ALPHA, GL_SRC_COLOR}, false, false},
        {"a gradient clear at one end only", ccc4(255, 0, 0, 0), ccc4(255, 0, 0, 255), {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, false, false},
        {"a gradient clear at both ends", ccc4(255, 0, 0, 0), ccc4(0, 0, 255, 0), {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, false, true},
        {"clear, another program", ccc4(255, 0, 0, 0), ccc4(255, 0, 0, 0), {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCScene* scene = CCScene::node();
        // Opaque green underneath gives a known colour to compare with and accounts for one draw
        // call in every case.
        scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255)));
        // Differing bytes select the gradient class, even when both alphas are 0. The common base
        // pointer lets the rest of the setup serve both kinds.
        const bool gradient = std::memcmp(&c.from, &c.to, sizeof c.from) != 0;
        CCLayerColor* l = gradient ? CCLayerGradient::layerWithColor(c.from, c.to) : CCLayerColor::layerWithColor(c.from);
        l->setBlendFunc(c.blend);
        // Under a different program the corner alphas no longer settle what reaches the target, so
        // a clear layer has to draw.
        if (c.customProgram)
            l->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
        scene->addChild(l);
        hv.frame(scene);
        EXPECT_EQ(l->drawsNothing(), c.nothing);
        const unsigned long before = ccDrawCallCount;
        hv.frame();
        // One call is the green layer alone; the second appears when the tested layer draws too.
        EXPECT_EQ(ccDrawCallCount - before, c.nothing ? 1u : 2u);
        if (c.nothing) {
            const uint8_t* p = hv.pixel(16, 16);
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 255);
            EXPECT_EQ(p[2], 0);
        }
    }
}

// A clear layer between two sprites of one texture (a carousel's page holder between two pages' pictures)
// neither takes a draw call nor cuts the sprites' batch: one call for both; a faint one draws between them.
TEST(LayerDraw, AClearLayerBetweenSpritesLeavesThemOneBatch) {
    HeadlessView hv(64, 32);
    ASSERT_TRUE(hv);
    // Both sprites use this one texture, without which they could not share a batch.
    CCTexture2D* texture = obeltest::quadrantTexture(8, 8);
    // Alpha 0 and 1 are the two sides of the limit: the smallest visible alpha must already break
    // the batch.
    for (const uint8_t alpha : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(alpha));
        CCScene* scene = CCScene::node();
        CCSprite* left = CCSprite::spriteWithTexture(texture);
        left->setPosition(ccp(8, 16));
        scene->addChild(left);
        CCLayerColor* page = CCLayerColor::layerWithColor(ccc4(0, 0, 0, alpha));
        scene->addChild(page);
        CCSprite* right = CCSprite::spriteWithTexture(texture);
        right->setPosition(ccp(40, 16));
        // The right sprite hangs under the page, so the order is left, page, right. Skipping the
        // page's own drawing must not skip its children.
        page->addChild(right);
        hv.frame(scene);
        const unsigned long before = ccDrawCallCount;
        hv.frame();
        // With alpha 1 the calls are left sprite, page and right sprite, because the page has to
        // be painted between them.
        EXPECT_EQ(ccDrawCallCount - before, alpha == 0 ? 1u : 3u);
    }
}

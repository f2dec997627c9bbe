// Batch nodes around the atlas's limits: 16-bit indices reach 16,384 quads a draw, so larger batches draw
// in runs of that many; a capacity beyond what an atlas may hold is refused.
#include <gtest/gtest.h>

#include <vector>

#include "SpriteTestSupport.h"
#include "render/CCTextureAtlas.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"

using namespace spritetest;

namespace {

constexpr int kW = 128, kH = 129;  // one pixel a sprite, row by row from the lower left: room for 16,512

CCTexture2D* whitePixel() {
    const uint8_t px[4] = {255, 255, 255, 255};
    return obelCreate<CCTexture2D>(
        [&](CCTexture2D* t) { return t->initWithData(px, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CGSizeMake(1, 1)); });
}

// Sprite i's colour: its index in red and green, so every pixel says which sprite drew it.
ccColor3B colourOf(int i) { return ccc3(static_cast<uint8_t>(i & 255), static_cast<uint8_t>(i >> 8), 255); }

}  // namespace

// Every sprite of a batch at, just below and just above one draw's 16,384 quads reaches the screen, in its
// own pixel, with one draw call a run of 16,384. The batch is asked for its whole size up front (a request
// above 16,384 used to leave the batch without an atlas and crash in addChild) and also grown from the
// default capacity.
TEST(SpriteBatchLimits, BatchesAroundOneDrawOfQuads) {
    struct Case {
        int sprites;
        bool askedUpFront;
        unsigned long drawCalls;
    };
    const Case cases[] = {{16383, true, 1}, {16384, true, 1}, {16385, true, 2}, {16385, false, 2}};
    auto gl = headlessGL(kW, kH);
    ASSERT_TRUE(gl);
    gl->bindDefaultFramebuffer();
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 0);
    loadOrtho(kW, kH);
    CCTexture2D* tex = whitePixel();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sprites << (c.askedUpFront ? " asked up front" : " grown"));
        AutoreleasePool pool;
        glClear(GL_COLOR_BUFFER_BIT);
        CCSpriteBatchNode* batch = c.askedUpFront
                                       ? CCSpriteBatchNode::batchNodeWithTexture(tex, static_cast<unsigned>(c.sprites))
                                       : CCSpriteBatchNode::batchNodeWithTexture(tex);
        ASSERT_NE(batch, nullptr);
        for (int i = 0; i < c.sprites; ++i) {
            CCSprite* s = CCSprite::spriteWithTexture(tex);
            s->setPosition(ccp(static_cast<float>(i % kW) + 0.5f, static_cast<float>(i / kW) + 0.5f));
            s->setColor(colourOf(i));
            batch->addChild(s);
        }
        ASSERT_EQ(batch->descendants()->count(), static_cast<uint32_t>(c.sprites));
        ASSERT_EQ(batch->textureAtlas()->totalQuads(), static_cast<unsigned>(c.sprites));
        const unsigned long calls = ccDrawCallCount;
        batch->visit();
        gl->present();
        EXPECT_EQ(ccDrawCallCount - calls, c.drawCalls);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        const std::vector<uint8_t> px = gl->readPixels();  // top row first
        int wrong = 0, firstWrong = -1;
        for (int i = 0; i < kW * kH; ++i) {
            const int x = i % kW, y = i / kW;
            const uint8_t* p = &px[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
            const ccColor3B want = i < c.sprites ? colourOf(i) : ccc3(0, 0, 0);
            const uint8_t alpha = i < c.sprites ? 255 : 0;
            if (p[0] != want.r || p[1] != want.g || p[2] != want.b || p[3] != alpha) {
                if (firstWrong < 0) firstWrong = i;
                ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "first wrong pixel belongs to sprite " << firstWrong;
    }
}

// The atlas's own limit: a batch asked for more is nil; one at the limit is made. Growth stops at the limit
// rather than going past it, and a batch full at the limit refuses a further sprite cleanly, also one added
// below a batched sprite: the sprite is not added and keeps no batch.
TEST(SpriteBatchLimits, CapacityBeyondTheAtlasLimitIsRefused) {
    auto gl = headlessGL(8, 8);
    ASSERT_TRUE(gl);
    CCTexture2D* tex = whitePixel();
    EXPECT_EQ(CCSpriteBatchNode::batchNodeWithTexture(tex, kCCTextureAtlasMaxCapacity + 1), nullptr);
    {
        AutoreleasePool pool;
        CCSpriteBatchNode* atLimit = CCSpriteBatchNode::batchNodeWithTexture(tex, kCCTextureAtlasMaxCapacity);
        ASSERT_NE(atLimit, nullptr);
        EXPECT_EQ(atLimit->textureAtlas()->capacity(), kCCTextureAtlasMaxCapacity);
    }

    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(tex, kCCTextureAtlasMaxCapacity - 1);
    ASSERT_NE(batch, nullptr);
    batch->textureAtlas()->increaseTotalQuadsWith(kCCTextureAtlasMaxCapacity - 1);  // full without the sprites
    CCSprite* last = CCSprite::spriteWithTexture(tex);
    batch->addChild(last);  // one below the limit grows to exactly the limit
    EXPECT_EQ(last->parent(), batch);
    EXPECT_EQ(last->batchNode(), batch);
    EXPECT_EQ(batch->textureAtlas()->capacity(), kCCTextureAtlasMaxCapacity);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), kCCTextureAtlasMaxCapacity);

    CCSprite* refused = CCSprite::spriteWithTexture(tex);
    batch->addChild(refused);
    EXPECT_EQ(refused->parent(), nullptr);
    EXPECT_EQ(refused->batchNode(), nullptr);
    CCSprite* child = CCSprite::spriteWithTexture(tex);
    last->addChild(child);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->batchNode(), nullptr);
    EXPECT_EQ(batch->descendants()->count(), 1u);
    EXPECT_EQ(batch->childrenCount(), 1u);
    EXPECT_EQ(batch->textureAtlas()->capacity(), kCCTextureAtlasMaxCapacity);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), kCCTextureAtlasMaxCapacity);
}

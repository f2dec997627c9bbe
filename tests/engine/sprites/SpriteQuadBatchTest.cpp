// Self-drawn sprites share draw calls: consecutive sprites of one texture, blend function and program are
// drawn together, and whatever else draws (another texture, a colour layer, a line, a particle system, a
// render texture, a clipping node's stencil) keeps its place in the drawing order. Checked by the draw-call
// count and by the pixels read back, against the same scene drawn with every sprite alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "HeadlessView.h"
#include "effects/CCClippingNode.h"
#include "effects/CCProgressTimer.h"
#include "effects/CCRenderTexture.h"
#include "math/ccMatrixStack.h"
#include "nodes/CCLayer.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GL.h"
#include "render/CCDrawingPrimitives.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/ccQuadBatch.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"
#include "support/ccGlobals.h"

namespace {

constexpr float kSize = 64;

// A 2 × 2 texture of one straight-alpha colour (autoreleased).
CCTexture2D* solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    const uint8_t px[16] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
    CCTexture2D* t = obelCreate<CCTexture2D>([&](CCTexture2D* x) {
        return x->initWithData(px, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CGSizeMake(2, 2));
    });
    if (t) t->setAliasTexParameters();
    return t;
}

// A square sprite of `side` points centred at (x, y).
CCSprite* square(CCTexture2D* texture, float x, float y, float side) {
    CCSprite* s = CCSprite::spriteWithTexture(texture);
    s->setScaleX(side / texture->contentSize().width);
    s->setScaleY(side / texture->contentSize().height);
    s->setPosition(ccp(x, y));
    return s;
}

// A node that draws through a function of the test (a line, a render texture pass, a state probe).
class DrawHook : public CCNode {
public:
    std::function<void()> onDraw;
    void draw() override {
        if (onDraw) onDraw();
    }
};

// A particle system holding particles placed by the test, which its updates leave alone.
class PlacedParticles : public CCParticleSystemQuad {
public:
    void place(const std::vector<CGPoint>& at, float size) {
        for (unsigned i = 0; i < at.size(); ++i) {
            sCCParticle p;
            p.size = size;
            p.color = ccc4f(1, 1, 1, 1);
            _particleIdx = i;
            updateQuadWithParticle(&p, at[i]);
        }
        _particleIdx = _particleCount = static_cast<unsigned>(at.size());
        postStep();
    }
    void update(float) override {}
};

class SpriteQuadBatchTest : public ::testing::Test {
protected:
    SpriteQuadBatchTest() : view(kSize, kSize, GL_DEPTH24_STENCIL8_OES) {}
    void SetUp() override {
        ASSERT_TRUE(view);
        ccQuadBatchSetEnabled(true);
        scene = CCScene::node<CCScene>();
        scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 64, 255)), -10);
        red = solidTexture(255, 0, 0);
        green = solidTexture(0, 255, 0);
        ASSERT_TRUE(red && green);
        view.frame(scene);  // the scene runs (its first frame is drawn twice), the view's target is bound
    }
    void TearDown() override {
        ccQuadBatchSetEnabled(true);
        CCDirector::sharedDirector()->scheduler()->unscheduleAll();
        pool.drain();
    }
    // One frame of the scene; `draws` gets the draw calls it made (the background layer's one included).
    platform::Image frame(unsigned long* draws = nullptr) {
        const unsigned long before = ccDrawCallCount;
        view.frame(scene);
        if (draws) *draws = ccDrawCallCount - before;
        EXPECT_EQ(ccQuadBatchPendingQuads(), 0u) << "quads left waiting after the frame";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return view.view->readPixels();
    }
    // The RGB at (x, y) from the lower left, with the tolerance of the 565 target.
    static ::testing::AssertionResult rgbAt(const platform::Image& img, int x, int y, int r, int g, int b) {
        const uint8_t* p = img.pixel(x, img.height - 1 - y);
        if (std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is (" << int(p[0]) << ", " << int(p[1])
                                             << ", " << int(p[2]) << "), not (" << r << ", " << g << ", " << b << ")";
    }

    HeadlessView view;
    AutoreleasePool pool;
    CCScene* scene = nullptr;
    CCTexture2D* red = nullptr;
    CCTexture2D* green = nullptr;
};

}  // namespace

// Twelve sprites of one texture, each with its own transform, flip, colour and opacity, one of them
// hidden: one draw call, and the picture of twelve sprites drawn alone.
TEST_F(SpriteQuadBatchTest, SpritesOfOneTextureShareOneDrawCallAndLookAsAlone) {
    CCTexture2D* picture = obeltest::quadrantTexture(8, 8);
    picture->setAliasTexParameters();
    CCNode* group = CCNode::node();
    scene->addChild(group);
    for (int i = 0; i < 12; ++i) {
        CCSprite* s = CCSprite::spriteWithTexture(picture);
        s->setPosition(ccp(8 + 16 * (i % 4), 10 + 20 * (i / 4)));
        s->setScale(1.5f + 0.25f * static_cast<float>(i % 3));
        s->setRotation(static_cast<float>(i * 30));
        s->setFlipX(i % 2 == 1);
        s->setFlipY(i % 5 == 2);
        s->setColor(ccc3(255, static_cast<uint8_t>(255 - 20 * i), static_cast<uint8_t>(40 * (i % 6))));
        s->setOpacity(static_cast<uint8_t>(255 - 15 * i));
        if (i == 6) s->setVisible(false);
        group->addChild(s, i % 3);  // the z order mixes the arrival order
    }
    group->setPosition(ccp(0.5f, -0.25f));  // a parent transform under every sprite

    unsigned long batchedDraws = 0, aloneDraws = 0;
    const platform::Image batched = frame(&batchedDraws);
    ccQuadBatchSetEnabled(false);
    const platform::Image alone = frame(&aloneDraws);
    EXPECT_EQ(batchedDraws, 1u + 1u);  // the background, then the eleven shown sprites
    EXPECT_EQ(aloneDraws, 1u + 11u);
    const platform::ImageDiff diff = platform::compareImages(batched, alone, 1);
    EXPECT_TRUE(diff.matches()) << diff.describe();
    int drawn = 0;
    for (int y = 0; y < batched.height; ++y)
        for (int x = 0; x < batched.width; ++x) drawn += !rgbAt(batched, x, y, 0, 0, 64);
    EXPECT_GT(drawn, 1000) << "the sprites drew little";
}

// Three overlapping squares, largest first: the middle one is something other than a sprite of the outer
// ones' texture, so the outer two may not be drawn together.
TEST_F(SpriteQuadBatchTest, WhateverDrawsBetweenTwoSpritesStaysBetweenThem) {
    struct Case {
        const char* what;
        std::function<CCNode*(CCTexture2D* other)> middle;
        int r, g, b;  // the middle's colour
        unsigned long draws;  // the background's and the three squares'
    };
    const std::vector<Case> cases = {
        {"a sprite of another texture", [](CCTexture2D* other) { return square(other, 32, 32, 36); }, 0, 255, 0, 4},
        {"an invisible sprite of another texture",
         [](CCTexture2D* other) {
             CCSprite* s = square(other, 32, 32, 36);
             s->setVisible(false);
             return s;
         },
         255, 0, 0, 2},  // the two red squares join
        {"a colour layer",
         [](CCTexture2D*) {
             CCLayerColor* l = CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255), 36, 36);
             l->setPosition(ccp(14, 14));
             return l;
         },
         0, 0, 255, 4},
        {"a node drawing lines through the state functions",
         [](CCTexture2D*) {
             auto* n = CCNode::node<DrawHook>();
             n->onDraw = [] {
                 for (float y = 14.5f; y < 50; y += 1) ccStrokeSegment(ccp(14, y), ccp(50, y));
             };
             return n;
         },
         255, 255, 255, 3 + 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCNode* group = CCNode::node();
        group->addChild(square(red, 32, 32, 60));
        group->addChild(c.middle(green));
        group->addChild(square(red, 32, 32, 12));
        scene->addChild(group);
        unsigned long draws = 0;
        const platform::Image img = frame(&draws);
        EXPECT_EQ(draws, c.draws);
        EXPECT_TRUE(rgbAt(img, 4, 4, 255, 0, 0));        // the outer square
        EXPECT_TRUE(rgbAt(img, 20, 20, c.r, c.g, c.b));  // the middle, over the outer one
        EXPECT_TRUE(rgbAt(img, 32, 32, 255, 0, 0));      // the inner square, over the middle
        scene->removeChild(group, true);
    }
}

// What the batch keys on: another blend function or program starts a new draw call; a sprite of the same
// texture, blend function and program joins. The second square half covers the first.
TEST_F(SpriteQuadBatchTest, AnotherBlendFunctionOrProgramStartsANewDrawCall) {
    struct Case {
        const char* what;
        std::function<void(CCSprite*)> change;
        unsigned long draws;  // background and the squares' draw calls
        int overlap[3];       // where the second square covers the first
        int second[3];        // the second square over the background alone
    };
    CCTexture2D* half = solidTexture(0, 128, 0);
    const std::vector<Case> cases = {
        {"the same state", [](CCSprite*) {}, 2, {0, 128, 0}, {0, 128, 0}},
        {"an additive blend", [](CCSprite* s) { s->setBlendFunc({GL_ONE, GL_ONE}); }, 3, {0, 255, 0}, {0, 128, 64}},
        {"the alpha-test program",
         [](CCSprite* s) {
             s->setShaderProgram(
                 CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest));
         },
         3, {0, 128, 0}, {0, 128, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCNode* group = CCNode::node();
        CCSprite* second = square(half, 40, 32, 32);
        c.change(second);
        group->addChild(square(half, 24, 32, 32));
        group->addChild(second);
        scene->addChild(group);
        unsigned long draws = 0;
        const platform::Image img = frame(&draws);
        EXPECT_EQ(draws, c.draws);
        EXPECT_TRUE(rgbAt(img, 12, 32, 0, 128, 0)) << "the first square alone";
        EXPECT_TRUE(rgbAt(img, 32, 32, c.overlap[0], c.overlap[1], c.overlap[2]));
        EXPECT_TRUE(rgbAt(img, 52, 32, c.second[0], c.second[1], c.second[2]));
        scene->removeChild(group, true);
    }
}

// A batched sprite that changes between frames is drawn as it is now: moved, recoloured, faded, flipped,
// given another part of its texture or hidden.
TEST_F(SpriteQuadBatchTest, ASpriteChangedBetweenFramesIsDrawnAsItIsNow) {
    CCTexture2D* picture = obeltest::quadrantTexture(8, 8);
    picture->setAliasTexParameters();
    CCNode* group = CCNode::node();
    CCSprite* a = CCSprite::spriteWithTexture(picture);
    CCSprite* b = CCSprite::spriteWithTexture(picture);
    a->setScale(2);
    b->setScale(2);
    a->setPosition(ccp(16, 16));
    b->setPosition(ccp(48, 48));
    group->addChild(a);
    group->addChild(b);
    scene->addChild(group);
    unsigned long draws = 0;
    platform::Image img = frame(&draws);
    EXPECT_EQ(draws, 2u);
    EXPECT_TRUE(rgbAt(img, 12, 20, 255, 0, 0));  // a's red quarter, top left
    EXPECT_TRUE(rgbAt(img, 52, 44, 255, 255, 255));

    a->setPosition(ccp(16, 48));
    a->setFlipX(true);                 // green now top left
    b->setColor(ccc3(255, 0, 0));      // white becomes red
    b->setTextureRect(CGRectMake(4, 4, 4, 4));  // the white quarter alone
    b->setPosition(ccp(48, 16));
    img = frame(&draws);
    EXPECT_EQ(draws, 2u);
    EXPECT_TRUE(rgbAt(img, 12, 20, 0, 0, 64)) << "a is still drawn where it was";
    EXPECT_TRUE(rgbAt(img, 12, 52, 0, 255, 0));
    EXPECT_TRUE(rgbAt(img, 48, 16, 255, 0, 0));
    EXPECT_TRUE(rgbAt(img, 52, 44, 0, 0, 64));

    b->setOpacity(0);
    a->setVisible(false);
    img = frame(&draws);
    EXPECT_EQ(draws, 2u);  // b still drawn (transparent)
    EXPECT_TRUE(rgbAt(img, 12, 52, 0, 0, 64));
    EXPECT_TRUE(rgbAt(img, 48, 16, 0, 0, 64));
}

// Quads wait only while a visit is open: a sprite drawn outside any visit is drawn before draw() returns;
// inside one, it waits for the outermost visit's end, or for the next drawing that is not a sprite's.
TEST_F(SpriteQuadBatchTest, QuadsWaitOnlyWhileAVisitIsOpen) {
    obeltest::loadOrtho(kSize, kSize);
    CCSprite* s = square(red, 32, 32, 8);
    ccMatrixPush();
    s->transform();
    const unsigned long before = ccDrawCallCount;
    s->draw();
    ccMatrixPop();
    EXPECT_EQ(ccQuadBatchPendingQuads(), 0u);
    EXPECT_EQ(ccDrawCallCount, before + 1);

    unsigned waitingInside = 0, waitingAtLine = 99;
    auto* probe = CCNode::node<DrawHook>();
    probe->onDraw = [&] {
        waitingInside = ccQuadBatchPendingQuads();
        ccStrokeSegment(ccp(0, 0), ccp(1, 1));
        waitingAtLine = ccQuadBatchPendingQuads();
    };
    CCNode* group = CCNode::node();
    group->addChild(square(red, 10, 10, 8));
    group->addChild(square(red, 20, 10, 8));
    group->addChild(probe);
    group->addChild(square(red, 30, 10, 8));
    {
        ccQuadBatchScope outer;
        group->visit();
        EXPECT_EQ(ccQuadBatchPendingQuads(), 1u) << "the last square waits for the outer visit's end";
    }
    EXPECT_EQ(waitingInside, 2u);
    EXPECT_EQ(waitingAtLine, 0u);
    EXPECT_EQ(ccQuadBatchPendingQuads(), 0u);
}

// A full batch is drawn and a new one started: capacity + 1 sprites take two draw calls.
TEST_F(SpriteQuadBatchTest, AFullBatchIsDrawnAndANewOneStarted) {
    CCNode* group = CCNode::node();
    for (unsigned i = 0; i <= kCCQuadBatchCapacity; ++i)
        group->addChild(square(red, static_cast<float>(i % 60) + 2, 32, 2));
    scene->addChild(group);
    unsigned long draws = 0;
    const platform::Image img = frame(&draws);
    EXPECT_EQ(draws, 1u + 2u);
    EXPECT_TRUE(rgbAt(img, 30, 32, 255, 0, 0));
}

// A quad keeps the projection it was appended under: a projection change between two sprites starts another
// batch; a model-view that is not affine draws its sprite alone, after what waits.
TEST_F(SpriteQuadBatchTest, ProjectionChangesAndNonAffineTransformsAreNotMerged) {
    obeltest::loadOrtho(kSize, kSize);
    glClearColor(0, 0, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // the view has a depth test
    CCSprite* s = square(red, 8, 32, 8);  // 4 … 12 across
    const unsigned long before = ccDrawCallCount;
    {
        ccQuadBatchScope scope;
        s->visit();
        obeltest::loadOrtho(kSize / 2, kSize / 2);  // from here on drawn twice as large: 8 … 24 across
        s->visit();
        // Two batches wait, each with its own projection.
        EXPECT_EQ(ccQuadBatchPendingQuads(), 2u);
        EXPECT_EQ(ccQuadBatchPendingBatches(), 2u);
        ccMatrixPush();
        kmMat4 perspective;
        mat4SetIdentity(&perspective);
        perspective.mat[3] = 0.001f;
        ccMatrixLoadMatrix(&perspective);
        s->draw();
        EXPECT_EQ(ccQuadBatchPendingQuads(), 0u);
        ccMatrixPop();
    }
    EXPECT_EQ(ccDrawCallCount, before + 3);
    const platform::Image img = view.view->readPixels();
    EXPECT_TRUE(rgbAt(img, 6, 32, 255, 0, 0));   // the first square, under the first projection
    EXPECT_TRUE(rgbAt(img, 20, 60, 255, 0, 0));  // the second, under the second
    EXPECT_TRUE(rgbAt(img, 20, 32, 0, 0, 64));
    obeltest::loadOrtho(kSize, kSize);
}

// Off, every sprite draws alone (the comparison the first case makes); the switch drains what waits.
TEST_F(SpriteQuadBatchTest, SwitchingOffDrawsWhatWaitsFirst) {
    obeltest::loadOrtho(kSize, kSize);
    ccQuadBatchScope scope;
    square(red, 10, 10, 8)->visit();
    square(red, 20, 10, 8)->visit();
    EXPECT_EQ(ccQuadBatchPendingQuads(), 2u);
    const unsigned long before = ccDrawCallCount;
    ccQuadBatchSetEnabled(false);
    EXPECT_EQ(ccQuadBatchPendingQuads(), 0u);
    EXPECT_EQ(ccDrawCallCount, before + 1);
    square(red, 30, 10, 8)->visit();
    square(red, 40, 10, 8)->visit();
    EXPECT_EQ(ccQuadBatchPendingQuads(), 0u);
    EXPECT_EQ(ccDrawCallCount, before + 3);
    EXPECT_FALSE(ccQuadBatchIsEnabled());
}

// A node that renders into a render texture in the middle of a visit: the sprites before it go to the
// screen, its own sprites into the texture, the sprites after it to the screen again.
TEST_F(SpriteQuadBatchTest, ARenderTextureInsideAVisitGetsOnlyItsOwnSprites) {
    CCRenderTexture* target = CCRenderTexture::renderTextureWithWidth(32, 32);
    ASSERT_NE(target, nullptr);
    CCSprite* inside = square(red, 24, 24, 8);  // same texture as the screen's sprites
    inside->retain();
    auto* pass = CCNode::node<DrawHook>();
    pass->onDraw = [&] {
        target->beginWithClear(0, 0, 0, 0);
        inside->visit();
        target->end();
    };
    CCNode* group = CCNode::node();
    group->addChild(square(red, 8, 8, 8));
    group->addChild(pass);
    group->addChild(square(red, 56, 56, 8));
    scene->addChild(group);
    const platform::Image img = frame();
    EXPECT_TRUE(rgbAt(img, 8, 8, 255, 0, 0));
    EXPECT_TRUE(rgbAt(img, 56, 56, 255, 0, 0));
    EXPECT_TRUE(rgbAt(img, 24, 24, 0, 0, 64)) << "the texture's sprite reached the screen";

    const auto picture = target->newCGImage();  // upright, 32 × 32 pixels
    ASSERT_TRUE(picture);
    auto alphaAt = [&](int x, int yFromBottom) {
        const size_t row = picture->height() - 1 - static_cast<size_t>(yFromBottom);
        return picture->pixels()[(row * picture->width() + static_cast<size_t>(x)) * 4 + 3];
    };
    EXPECT_EQ(alphaAt(24, 24), 255) << "the texture lacks its sprite";
    EXPECT_EQ(alphaAt(8, 8), 0) << "a screen sprite reached the texture";
    inside->release();
}

// Sprites of one texture before, inside and after a clipping node: only the ones inside are clipped,
// and the stencil's own sprite is not drawn.
TEST_F(SpriteQuadBatchTest, AClippingNodeClipsOnlyItsChildren) {
    CCSprite* stencil = square(red, 32, 32, 16);
    CCClippingNode* clip = CCClippingNode::clippingNodeWithStencil(stencil);
    clip->addChild(square(red, 32, 32, 40));
    CCNode* group = CCNode::node();
    group->addChild(square(red, 8, 32, 12));   // before: not clipped
    group->addChild(clip);
    group->addChild(square(red, 56, 32, 12));  // after: not clipped
    scene->addChild(group);
    const platform::Image img = frame();
    EXPECT_TRUE(rgbAt(img, 4, 32, 255, 0, 0));
    EXPECT_TRUE(rgbAt(img, 60, 32, 255, 0, 0));
    EXPECT_TRUE(rgbAt(img, 32, 32, 255, 0, 0));   // inside the stencil
    EXPECT_TRUE(rgbAt(img, 32, 18, 0, 0, 64));    // the clipped child outside the stencil
    EXPECT_TRUE(rgbAt(img, 32, 46, 0, 0, 64));
}

// Quads that only add to the target (GL_SRC_ALPHA or GL_ONE, GL_ONE) give the same pixels in any order, so
// while only such batches wait, one of another texture waits beside them and later quads join the batch of
// their own texture: an alternating run of two textures is two draw calls. Anything else between them
// keeps its place. Pixels are compared, exactly, with the scene drawn with every sprite alone.
TEST_F(SpriteQuadBatchTest, AdditiveQuadsWaitBesideEachOtherByTexture) {
    const ccBlendFunc add{GL_SRC_ALPHA, GL_ONE}, addPremultiplied{GL_ONE, GL_ONE}, over{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    struct Case {
        const char* what;
        std::vector<std::pair<int, ccBlendFunc>> squares;  // texture (0 red, 1 green, 2 blue) and blend, in order
        unsigned long draws;                                // the squares' draw calls
    };
    const std::vector<Case> cases = {
        {"additive, alternating", {{0, add}, {1, add}, {0, add}, {1, add}, {0, add}, {1, add}}, 2},
        {"additive of both kinds", {{0, add}, {1, addPremultiplied}, {0, addPremultiplied}, {1, add}}, 4},
        {"one kind joins its batch", {{0, addPremultiplied}, {1, add}, {0, addPremultiplied}, {1, add}}, 2},
        {"over, alternating", {{0, over}, {1, over}, {0, over}, {1, over}}, 4},
        {"an over square ends the run", {{0, add}, {1, add}, {2, over}, {0, add}, {1, add}}, 5},
        {"an additive square after an over one", {{2, over}, {0, add}, {2, over}}, 3},
        {"three textures", {{0, add}, {1, add}, {2, add}, {1, add}, {0, add}, {2, add}}, 3},
    };
    CCTexture2D* textures[] = {solidTexture(255, 0, 0, 96), solidTexture(0, 255, 0, 96), solidTexture(0, 0, 255, 160)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCNode* group = CCNode::node();
        int i = 0;
        for (const auto& [texture, blend] : c.squares) {
            CCSprite* s = square(textures[texture], 20 + 4 * i, 20 + 2 * i, 24);  // each overlapping the last
            s->setBlendFunc(blend);
            group->addChild(s);
            ++i;
        }
        scene->addChild(group);
        unsigned long draws = 0;
        const platform::Image batched = frame(&draws);
        EXPECT_EQ(draws, 1 + c.draws);
        ccQuadBatchSetEnabled(false);
        const platform::Image alone = frame(&draws);
        EXPECT_EQ(draws, 1 + c.squares.size());
        ccQuadBatchSetEnabled(true);
        EXPECT_TRUE(batched.rgba == alone.rgba) << "the same pixels as every square drawn alone";
        EXPECT_FALSE(rgbAt(batched, 30, 26, 0, 0, 64)) << "the squares were drawn";
        scene->removeChild(group, true);
    }
}

// At most sixteen batches wait together; a seventeenth draws the oldest alone and the rest keep waiting.
TEST_F(SpriteQuadBatchTest, AtMostSixteenBatchesWaitAndAnotherDrawsTheOldest) {
    std::vector<unsigned> waiting;
    CCNode* group = CCNode::node();
    for (int t = 0; t < 17; ++t) {
        CCSprite* s = square(solidTexture(static_cast<uint8_t>(12 * t), 40, 40, 128), 2 + 3.5f * t, 32, 3);
        s->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
        group->addChild(s);
        auto* probe = CCNode::node<DrawHook>();
        probe->onDraw = [&] { waiting.push_back(ccQuadBatchPendingBatches()); };
        group->addChild(probe);
    }
    scene->addChild(group);
    unsigned long draws = 0;
    frame(&draws);
    EXPECT_EQ(draws, 1u + 17u);
    EXPECT_EQ(waiting, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16}));
}

// Particle systems draw through the same batch: two additive systems of one texture with one of another
// between them take two draw calls, and look as when each system draws alone from its vertex buffer.
TEST_F(SpriteQuadBatchTest, AdditiveParticleSystemsShareDrawCallsByTexture) {
    CCTexture2D* dimRed = solidTexture(255, 0, 0, 96);
    CCTexture2D* dimGreen = solidTexture(0, 255, 0, 96);
    CCNode* group = CCNode::node();
    CCTexture2D* order[] = {dimRed, dimGreen, dimRed};
    for (int k = 0; k < 3; ++k) {
        auto* p = CCParticleSystemQuad::particleWithTotalParticles<PlacedParticles>(4);
        ASSERT_NE(p, nullptr);
        p->setTexture(order[k]);
        p->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
        p->setPosition(ccp(0, 0));
        std::vector<CGPoint> at;
        for (int i = 0; i < 4; ++i) at.push_back(ccp(16 + 10 * i + 2 * k, 24 + 6 * k));
        p->place(at, 16);
        group->addChild(p);
    }
    scene->addChild(group);
    unsigned long draws = 0;
    const platform::Image batched = frame(&draws);
    EXPECT_EQ(draws, 1u + 2u);
    ccQuadBatchSetEnabled(false);
    const platform::Image alone = frame(&draws);
    EXPECT_EQ(draws, 1u + 3u);
    ccQuadBatchSetEnabled(true);
    EXPECT_TRUE(batched.rgba == alone.rgba);
    EXPECT_FALSE(rgbAt(batched, 30, 30, 0, 0, 64)) << "the particles were drawn";
}

// A quad joins the last waiting batch of its texture even when other batches began after it, as long as it
// covers none of their pixels (its box and theirs more than a point apart): the picture stays that of every
// quad drawn in turn. Squares of red, green and blue (8 points, unless said) in the order given.
TEST_F(SpriteQuadBatchTest, AQuadJoinsAnEarlierBatchOfItsTextureOnlyWhereItCoversNothingDrawnSince) {
    CCTexture2D* blue = solidTexture(0, 0, 255);
    struct Square {
        int texture;  // 0 red, 1 green, 2 blue
        float x, y;
    };
    struct Case {
        const char* what;
        std::vector<Square> squares;
        unsigned long draws;  // the squares' draw calls
        int probe[2];         // a point and
        int rgb[3];           // its colour
    };
    const std::vector<Case> cases = {
        {"the second red apart from the green", {{0, 10, 32}, {1, 32, 32}, {0, 54, 32}}, 2, {54, 32}, {255, 0, 0}},
        {"the second red over the green", {{0, 10, 32}, {1, 32, 32}, {0, 36, 32}}, 3, {34, 32}, {255, 0, 0}},
        {"one point from the green", {{0, 10, 32}, {1, 32, 32}, {0, 41, 32}}, 3, {41, 32}, {255, 0, 0}},
        {"one and a half points from the green", {{0, 10, 32}, {1, 32, 32}, {0, 41.5f, 32}}, 2, {42, 32}, {255, 0, 0}},
        {"between two greens of one batch", {{0, 32, 56}, {1, 12, 32}, {1, 52, 32}, {0, 32, 32}}, 2, {32, 32}, {255, 0, 0}},
        {"past two batches", {{0, 10, 10}, {1, 32, 10}, {2, 54, 10}, {0, 32, 40}, {1, 10, 40}}, 3, {10, 40}, {0, 255, 0}},
        {"stopped by the nearer of two batches", {{0, 10, 10}, {1, 32, 10}, {2, 54, 10}, {0, 52, 12}}, 4, {52, 12}, {255, 0, 0}},
    };
    CCTexture2D* textures[] = {red, green, blue};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCNode* group = CCNode::node();
        for (const Square& q : c.squares) group->addChild(square(textures[q.texture], q.x, q.y, 8));
        scene->addChild(group);
        unsigned long draws = 0;
        const platform::Image batched = frame(&draws);
        EXPECT_EQ(draws, 1 + c.draws);
        EXPECT_TRUE(rgbAt(batched, c.probe[0], c.probe[1], c.rgb[0], c.rgb[1], c.rgb[2]));
        ccQuadBatchSetEnabled(false);
        const platform::Image alone = frame(&draws);
        EXPECT_EQ(draws, 1 + c.squares.size());
        ccQuadBatchSetEnabled(true);
        const platform::ImageDiff diff = platform::compareImages(batched, alone, 1);
        EXPECT_TRUE(diff.matches()) << diff.describe();
        scene->removeChild(group, true);
    }
}

// Under a projection that is not flat (the eye's depth moves what the screen shows) boxes say nothing about
// pixels: a quad waits only after the batches that began before it.
TEST_F(SpriteQuadBatchTest, NoQuadIsDrawnEarlierUnderAProjectionThatIsNotFlat) {
    kmMat4 slanted;
    mat4SetIdentity(&slanted);
    slanted.mat[0] = slanted.mat[5] = 2.0f / kSize;
    slanted.mat[10] = -1.0f / 1024;
    slanted.mat[12] = slanted.mat[13] = -1;
    slanted.mat[8] = 0.001f;  // x on the screen leans with the eye's depth
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixLoadMatrix(&slanted);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixLoadIdentity();
    const unsigned long before = ccDrawCallCount;
    {
        ccQuadBatchScope scope;
        square(red, 10, 32, 8)->visit();
        square(green, 32, 32, 8)->visit();
        square(red, 54, 32, 8)->visit();
        EXPECT_EQ(ccQuadBatchPendingBatches(), 3u);
    }
    EXPECT_EQ(ccDrawCallCount, before + 3);
    obeltest::loadOrtho(kSize, kSize);
    {
        ccQuadBatchScope scope;
        square(red, 10, 32, 8)->visit();
        square(green, 32, 32, 8)->visit();
        square(red, 54, 32, 8)->visit();
        EXPECT_EQ(ccQuadBatchPendingBatches(), 2u) << "under the flat projection the second red joins the first";
    }
}

// A quad is checked against the boxes of at most 256 quads of a later batch whose bounds it lies in: the red
// square in the middle of a ring of green squares joins the first red one when the ring has 256 squares, not
// when it has 257.
TEST_F(SpriteQuadBatchTest, AQuadIsCheckedAgainstAtMost256QuadsOfABatchItLiesAmong) {
    for (int ring : {256, 257}) {
        SCOPED_TRACE(ring);
        CCNode* group = CCNode::node();
        group->addChild(square(red, 32, 58, 6));
        for (int i = 0; i < ring; ++i) {
            const float at = 2 + static_cast<float>(i % 60);  // round the edges, away from the middle
            const int side = (i / 60) % 4;
            const float x = side == 0 ? at : side == 1 ? 62 : side == 2 ? at : 2;
            const float y = side == 0 ? 2 : side == 1 ? at : side == 2 ? 50 : at;
            group->addChild(square(green, x, std::min(y, 50.0f), 2));
        }
        group->addChild(square(red, 32, 30, 6));
        scene->addChild(group);
        unsigned long draws = 0;
        const platform::Image img = frame(&draws);
        EXPECT_EQ(draws, ring == 256 ? 1u + 2u : 1u + 3u);
        EXPECT_TRUE(rgbAt(img, 32, 30, 255, 0, 0));
        scene->removeChild(group, true);
    }
}

// A quad with no area (a sprite scaled to nothing along either side, an empty texture rectangle) covers no
// pixel: it is not drawn and it does not part the quads around it.
TEST_F(SpriteQuadBatchTest, QuadsOfNoAreaAreNotDrawnAndPartNothing) {
    CCNode* group = CCNode::node();
    group->addChild(square(red, 16, 32, 8));
    CCSprite* flat = square(green, 32, 32, 8);
    flat->setScale(0);
    group->addChild(flat);
    CCSprite* thin = square(green, 32, 32, 8);
    thin->setScaleX(0);
    group->addChild(thin);
    CCSprite* empty = CCSprite::spriteWithTexture(green, CGRectMake(0, 0, 0, 2));
    empty->setPosition(ccp(32, 32));
    group->addChild(empty);
    group->addChild(square(red, 48, 32, 8));
    scene->addChild(group);
    unsigned long draws = 0;
    const platform::Image img = frame(&draws);
    EXPECT_EQ(draws, 1u + 1u);
    EXPECT_TRUE(rgbAt(img, 16, 32, 255, 0, 0));
    EXPECT_TRUE(rgbAt(img, 32, 32, 0, 0, 64));
    EXPECT_TRUE(rgbAt(img, 48, 32, 255, 0, 0));
    flat->removeFromParentAndCleanup(true);
    thin->removeFromParentAndCleanup(true);
    empty->removeFromParentAndCleanup(true);
    CCNode* alone = CCNode::node();
    CCSprite* nothing = square(green, 32, 32, 8);
    nothing->setScaleY(0);
    alone->addChild(nothing);
    scene->removeChild(group, true);
    scene->addChild(alone);
    frame(&draws);
    EXPECT_EQ(draws, 1u) << "the background alone";
}

// A small batch node and the progress timers hand their quads to the batch: with sprites of the same texture
// before, between and after them, one draw call, and the picture of each drawing alone.
TEST_F(SpriteQuadBatchTest, SmallBatchNodesAndProgressTimersJoinTheSpritesAroundThem) {
    CCTexture2D* picture = obeltest::quadrantTexture(8, 8);
    picture->setAliasTexParameters();
    CCNode* group = CCNode::node();
    group->addChild(square(picture, 8, 56, 12));
    auto* batch = CCSpriteBatchNode::batchNodeWithTexture(picture, 4);
    ASSERT_NE(batch, nullptr);
    for (int i = 0; i < 2; ++i) {
        CCSprite* s = CCSprite::spriteWithTexture(picture);
        s->setScale(1.5f);
        s->setRotation(20.0f * static_cast<float>(i));
        s->setPosition(ccp(24 + 14 * i, 56));
        batch->addChild(s);
    }
    group->addChild(batch);
    CCSprite* bar = CCSprite::spriteWithTexture(picture);
    CCProgressTimer* filling = CCProgressTimer::progressWithSprite(bar);
    filling->setType(kCCProgressTimerTypeBar);
    filling->setMidpoint(ccp(0, 0));
    filling->setBarChangeRate(ccp(1, 0));
    filling->setPercentage(60);
    filling->setScale(1.5f);
    filling->setPosition(ccp(12, 30));
    group->addChild(filling);
    CCProgressTimer* outside = CCProgressTimer::progressWithSprite(CCSprite::spriteWithTexture(picture));
    outside->setType(kCCProgressTimerTypeBar);
    outside->setReverseDirection(true);
    outside->setPercentage(30);
    outside->setScale(1.5f);
    outside->setPosition(ccp(32, 30));
    group->addChild(outside);
    CCProgressTimer* dial = CCProgressTimer::progressWithSprite(CCSprite::spriteWithTexture(picture));
    dial->setPercentage(70);  // radial, five triangles
    dial->setScale(1.5f);
    dial->setPosition(ccp(52, 30));
    group->addChild(dial);
    group->addChild(square(picture, 32, 8, 12));
    scene->addChild(group);
    unsigned long batchedDraws = 0, aloneDraws = 0;
    const platform::Image batched = frame(&batchedDraws);
    ccQuadBatchSetEnabled(false);
    const platform::Image alone = frame(&aloneDraws);
    ccQuadBatchSetEnabled(true);
    EXPECT_EQ(batchedDraws, 1u + 1u);
    EXPECT_EQ(aloneDraws, 1u + 1u + 1u + 1u + 2u + 1u + 1u);  // sprite, batch node, bar, two strips, dial, sprite
    const platform::ImageDiff diff = platform::compareImages(batched, alone, 1);
    EXPECT_TRUE(diff.matches()) << diff.describe();
    int drawn = 0;
    for (int y = 22; y < 38; ++y)
        for (int x = 44; x < 60; ++x) drawn += !rgbAt(batched, x, y, 0, 0, 64);
    EXPECT_GT(drawn, 60) << "the dial drew little";
}

// A batch node of at most 256 quads waits in the batch; a larger one draws its atlas at once.
TEST_F(SpriteQuadBatchTest, ABatchNodeOfAtMost256QuadsWaitsInTheBatchALargerOneDrawsItsAtlas) {
    obeltest::loadOrtho(kSize, kSize);
    for (unsigned count : {256u, 257u}) {
        SCOPED_TRACE(count);
        auto* batch = CCSpriteBatchNode::batchNodeWithTexture(red, count);
        ASSERT_NE(batch, nullptr);
        for (unsigned i = 0; i < count; ++i) {
            CCSprite* s = CCSprite::spriteWithTexture(red);
            s->setPosition(ccp(static_cast<float>(2 + i % 60), static_cast<float>(2 + i / 60)));
            batch->addChild(s);
        }
        const unsigned long before = ccDrawCallCount;
        unsigned waiting = 0;
        {
            ccQuadBatchScope scope;
            batch->visit();
            waiting = ccQuadBatchPendingQuads();
        }
        EXPECT_EQ(waiting, count == 256 ? 256u : 0u);
        EXPECT_EQ(ccDrawCallCount, before + 1);
    }
}

// The GL program and blending in force where a hook draws, after what waited before it was drawn.
struct QuadBatchDrawState {
    int program = 0;
    bool blending = false;
};

QuadBatchDrawState drawStateNow() {
    ccQuadBatchFlush();
    QuadBatchDrawState state;
    glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
    state.blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    return state;
}

// Quads that are all opaque white need no multiply by their colour: they are drawn with the texture-only
// program, and over an opaque texture with an "over" blend function without blending too. Any tint or
// opacity, a texture with alpha, or a blend that adds keeps the work that changes the pixels. Either way
// the pixels are exactly those of every sprite drawn alone with the sprites' program.
TEST_F(SpriteQuadBatchTest, OpaqueWhiteQuadsSkipTheColourAndOverOpaqueTexturesTheBlending) {
    const uint8_t px565[8] = {0x1F, 0xF8, 0x1F, 0xF8, 0x1F, 0xF8, 0x1F, 0xF8};  // 2 × 2 texels of 565 red
    CCTexture2D* opaque = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px565, kCCTexture2DPixelFormat_RGB565, 2, 2, CGSizeMake(2, 2));
    });
    ASSERT_NE(opaque, nullptr);
    opaque->setAliasTexParameters();
    ASSERT_TRUE(opaque->isOpaque());
    CCTexture2D* translucent = solidTexture(0, 255, 0, 128);
    ASSERT_FALSE(translucent->isOpaque());
    const ccBlendFunc over{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, overPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        add{GL_SRC_ALPHA, GL_ONE};
    const int spriteProgram = static_cast<int>(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor)->program());
    const int textureOnly = static_cast<int>(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture)->program());
    struct Case {
        const char* what;
        bool opaqueTexture;
        ccBlendFunc blend;
        ccColor3B tint;    // of the third square
        uint8_t opacity;   // of the third square
        bool textureOnlyProgram, blending;
    };
    const Case cases[] = {
        {"opaque, white, over", true, over, ccc3(255, 255, 255), 255, true, false},
        {"opaque, white, premultiplied over", true, overPremultiplied, ccc3(255, 255, 255), 255, true, false},
        {"opaque, white, additive", true, add, ccc3(255, 255, 255), 255, true, true},
        {"translucent, white, over", false, over, ccc3(255, 255, 255), 255, true, true},
        {"opaque, one tinted", true, over, ccc3(255, 254, 255), 255, false, true},
        {"opaque, one at opacity 254", true, over, ccc3(255, 255, 255), 254, false, true},
        {"translucent, one tinted", false, over, ccc3(128, 255, 255), 255, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCNode* group = CCNode::node();
        for (int i = 0; i < 4; ++i) {
            CCSprite* s = square(c.opaqueTexture ? opaque : translucent, 14 + 10 * i, 20 + 6 * i, 20);  // overlapping
            s->setBlendFunc(c.blend);
            if (i == 2) {
                s->setColor(c.tint);
                s->setOpacity(c.opacity);
            }
            group->addChild(s);
        }
        QuadBatchDrawState state;
        auto* probe = CCNode::node<DrawHook>();
        probe->onDraw = [&] { state = drawStateNow(); };
        group->addChild(probe);
        scene->addChild(group);
        unsigned long draws = 0;
        const platform::Image batched = frame(&draws);
        EXPECT_EQ(draws, 1u + 1u);
        EXPECT_EQ(state.program, c.textureOnlyProgram ? textureOnly : spriteProgram);
        EXPECT_EQ(state.blending, c.blending);
        ccQuadBatchSetEnabled(false);
        const platform::Image alone = frame(&draws);
        EXPECT_EQ(draws, 1u + 4u);
        EXPECT_EQ(state.program, spriteProgram) << "a sprite drawn alone keeps the sprites' program";
        ccQuadBatchSetEnabled(true);
        EXPECT_TRUE(batched.rgba == alone.rgba) << "the same pixels as every square drawn alone";
        EXPECT_FALSE(rgbAt(batched, 30, 32, 0, 0, 64)) << "the squares were drawn";
        scene->removeChild(group, true);
    }
}

// A batch node whose shown sprites are all opaque white draws with the texture-only program; a hidden
// tinted sprite does not count, a shown one does. The pixels stay those of the sprites' program.
TEST_F(SpriteQuadBatchTest, ABatchNodeOfOpaqueWhiteSpritesSkipsTheColour) {
    const int spriteProgram = static_cast<int>(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor)->program());
    const int textureOnly = static_cast<int>(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture)->program());
    CCTexture2D* translucent = solidTexture(0, 255, 0, 160);
    auto* batch = CCSpriteBatchNode::batchNodeWithTexture(translucent, 8);
    ASSERT_NE(batch, nullptr);
    CCSprite* sprites[3];
    for (int i = 0; i < 3; ++i) {
        sprites[i] = CCSprite::spriteWithTexture(translucent);
        sprites[i]->setScale(10);
        sprites[i]->setPosition(ccp(16 + 12 * i, 32));
        batch->addChild(sprites[i]);
    }
    sprites[1]->setColor(ccc3(255, 0, 0));
    sprites[1]->setVisible(false);
    QuadBatchDrawState state;
    auto* probe = CCNode::node<DrawHook>();
    probe->onDraw = [&] { state = drawStateNow(); };
    CCNode* group = CCNode::node();
    group->addChild(batch);
    group->addChild(probe);
    scene->addChild(group);

    const platform::Image white = frame();
    EXPECT_EQ(state.program, textureOnly) << "only a hidden sprite is tinted";
    EXPECT_TRUE(rgbAt(white, 16, 32, 0, 160, 25)) << "green at alpha 160 over (0, 0, 64)";
    EXPECT_TRUE(rgbAt(white, 28, 40, 0, 0, 64)) << "the hidden sprite is not drawn";

    sprites[1]->setVisible(true);
    const platform::Image tinted = frame();
    EXPECT_EQ(state.program, spriteProgram) << "a shown tinted sprite needs the colour";
    EXPECT_TRUE(rgbAt(tinted, 28, 40, 0, 0, 64 * 95 / 255)) << "green times red is black, at alpha 160";

    sprites[1]->setColor(ccc3(255, 255, 255));
    batch->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    const platform::Image whiteAgain = frame();
    EXPECT_EQ(state.program, textureOnly);
    batch->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest));
    frame();
    EXPECT_EQ(state.program, static_cast<int>(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest)->program()))
        << "another program is kept as it is";
}

namespace {
// What the sink was handed: each batch's quad count and its first vertex in eye space.
std::vector<unsigned> g_sinkBatches;
std::vector<ccVertex3F> g_sinkFirstVertices;
void recordSink(const ccV3F_C4B_T2F* vertices, unsigned quads) {
    g_sinkBatches.push_back(quads);
    g_sinkFirstVertices.push_back(vertices[0].vertices);
}
}  // namespace

// While a sink is set, the batches go to it in drawing order, in eye space, and GL draws none of them (the
// background layer still draws itself); without it GL draws them again. Setting it hands over what waits.
TEST_F(SpriteQuadBatchTest, ASinkTakesTheBatchesInPlaceOfGL) {
    g_sinkBatches.clear();
    g_sinkFirstVertices.clear();
    CCNode* group = CCNode::node();
    group->setPosition(ccp(4, 2));
    group->addChild(square(red, 16, 16, 8));
    group->addChild(square(red, 48, 16, 8));
    group->addChild(square(green, 16, 48, 8));
    scene->addChild(group);
    ccQuadBatchSetSink(recordSink);
    unsigned long draws = 0;
    const platform::Image sunk = frame(&draws);
    EXPECT_EQ(draws, 1u) << "the background alone";
    ASSERT_EQ(g_sinkBatches, (std::vector<unsigned>{2, 1}));
    // The first sprite's top-left corner: (16 - 4, 16 + 4), moved by the group's (4, 2).
    EXPECT_FLOAT_EQ(g_sinkFirstVertices[0].x, 16);
    EXPECT_FLOAT_EQ(g_sinkFirstVertices[0].y, 22);
    EXPECT_FLOAT_EQ(g_sinkFirstVertices[1].x, 16);
    EXPECT_FLOAT_EQ(g_sinkFirstVertices[1].y, 54);
    EXPECT_TRUE(rgbAt(sunk, 20, 18, 0, 0, 64)) << "no sprite reached GL";
    ccQuadBatchSetSink(nullptr);
    const platform::Image drawn = frame(&draws);
    EXPECT_EQ(draws, 1u + 2u);
    EXPECT_EQ(g_sinkBatches.size(), 2u);
    EXPECT_TRUE(rgbAt(drawn, 20, 18, 255, 0, 0));
    EXPECT_TRUE(rgbAt(drawn, 20, 50, 0, 255, 0));
}

namespace {
std::vector<ccV3F_C4B_T2F> g_sunkVertices;
void keepSunkVertices(const ccV3F_C4B_T2F* vertices, unsigned quads) {
    g_sunkVertices.insert(g_sunkVertices.end(), vertices, vertices + 4 * quads);
}
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
}  // namespace

// A quad's eye-space vertices are the model-view's products, summed in the order of m × (x, y, z, 1) term by
// term (z terms left out for a flat quad under a model-view that keeps it flat), bit for bit, signs of zeros
// included: for upright rectangles (whose corners share products), for quads that only look like one (corners
// equal in value but not in bits), for any other quad, off the plane z = 0 and under a model-view that tips it.
TEST_F(SpriteQuadBatchTest, EyeSpaceVerticesAreTheModelViewsProductsBitForBit) {
    struct Case {
        const char* what;
        float m[16];             // the model-view, column by column
        float corners[4][3];     // tl, bl, tr, br
    };
    const float nz = -0.f;
    const Case cases[] = {
        {"a rectangle, turned and moved",
         {0.8660254f, -0.5f, 0, 0, 0.5f, 0.8660254f, 0, 0, 0, 0, 1, 0, 123.456f, -7.25f, 0.5f, 1},
         {{-16.5f, 16.25f, 0}, {-16.5f, -16.75f, 0}, {16.125f, 16.25f, 0}, {16.125f, -16.75f, 0}}},
        {"a rectangle, scaled unevenly and sheared",
         {1.3f, 0.1f, 0, 0, -0.7f, 2.9f, 0, 0, 0, 0, 1, 0, 0.3f, 0.1f, 0, 1},
         {{0.1f, 3.3f, 0}, {0.1f, 0.7f, 0}, {5.9f, 3.3f, 0}, {5.9f, 0.7f, 0}}},
        {"corners equal in value, not in bits: each keeps the sign of its own zero",
         {1, 0, 0, 0, nz, 1, 0, 0, 0, 0, 1, 0, nz, 0, 0, 1},
         {{nz, 4, 0}, {0, nz, 0}, {4, 4, 0}, {4, nz, 0}}},
        {"not a rectangle",
         {0.6f, 0.8f, 0, 0, -0.8f, 0.6f, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1},
         {{-3, 5, 0}, {-4, -5, 0}, {6, 4, 0}, {4, -6, 0}}},
        {"a rectangle off the plane z = 0",
         {0.6f, 0.8f, 0, 0, -0.8f, 0.6f, 0, 0, 0.25f, -0.5f, 1, 0, 10, 20, 3, 1},
         {{-3, 5, 2}, {-3, -5, 2}, {6, 5, 2}, {6, -5, 2}}},
        {"a rectangle under a model-view that tips it out of its plane",
         {0.6f, 0.8f, 0.3f, 0, -0.8f, 0.6f, -0.2f, 0, 0.25f, -0.5f, 1, 0, 10, 20, 3, 1},
         {{-3, 5, 0}, {-3, -5, 0}, {6, 5, 0}, {6, -5, 0}}},
    };
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    ASSERT_NE(program, nullptr);
    ccQuadBatchSetSink(keepSunkVertices);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ccV3F_C4B_T2F_Quad quad{};
        ccV3F_C4B_T2F* corner = &quad.tl;
        for (int i = 0; i < 4; ++i) {
            corner[i].vertices = {c.corners[i][0], c.corners[i][1], c.corners[i][2]};
            corner[i].colors = ccc4(255, 255, 255, 255);
            corner[i].texCoords = {static_cast<float>(i & 1), static_cast<float>(i >> 1)};
        }
        kmMat4 mv;
        std::memcpy(mv.mat, c.m, sizeof mv.mat);
        g_sunkVertices.clear();
        ccMatrixSelectMode(CC_GL_MODELVIEW);
        ccMatrixPush();
        ccMatrixLoadMatrix(&mv);
        {
            ccQuadBatchScope scope;
            ASSERT_TRUE(ccQuadBatchAppend(program, red->name(), GL_ONE, GL_ONE_MINUS_SRC_ALPHA, quad));
        }
        ccMatrixPop();
        ASSERT_EQ(g_sunkVertices.size(), 4u);
        const float* a = c.m;
        const bool flat = a[2] == 0 && a[6] == 0 && c.corners[0][2] == 0 && c.corners[1][2] == 0 &&
                          c.corners[2][2] == 0 && c.corners[3][2] == 0;
        for (int i = 0; i < 4; ++i) {
            const float x = c.corners[i][0], y = c.corners[i][1], z = c.corners[i][2];
            ccVertex3F want;
            if (flat) {
                want = {a[0] * x + a[4] * y + a[12], a[1] * x + a[5] * y + a[13], a[14]};
            } else {
                want = {a[0] * x + a[4] * y + a[8] * z + a[12], a[1] * x + a[5] * y + a[9] * z + a[13],
                        a[2] * x + a[6] * y + a[10] * z + a[14]};
            }
            const ccVertex3F got = g_sunkVertices[i].vertices;
            EXPECT_EQ(bitsOf(got.x), bitsOf(want.x)) << "corner " << i << ": x " << got.x << ", not " << want.x;
            EXPECT_EQ(bitsOf(got.y), bitsOf(want.y)) << "corner " << i << ": y " << got.y << ", not " << want.y;
            EXPECT_EQ(bitsOf(got.z), bitsOf(want.z)) << "corner " << i << ": z " << got.z << ", not " << want.z;
            EXPECT_EQ(std::memcmp(&g_sunkVertices[i].colors, &corner[i].colors, sizeof corner[i].colors), 0);
            EXPECT_EQ(bitsOf(g_sunkVertices[i].texCoords.u), bitsOf(corner[i].texCoords.u));
            EXPECT_EQ(bitsOf(g_sunkVertices[i].texCoords.v), bitsOf(corner[i].texCoords.v));
        }
    }
    ccQuadBatchSetSink(nullptr);
}

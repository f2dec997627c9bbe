// The clipping node: what shows inside and outside its stencil, the cases without a stencil, nesting up
// to the last stencil bit and beyond, the alpha threshold, and the GL state it leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "EffectsTestSupport.h"
#include "effects/CCClippingNode.h"
#include "effects/CCDrawNode.h"
#include "nodes/CCLayer.h"

using namespace effectstest;

namespace {

const ccColor4B kBackground = ccc4(20, 20, 40, 255);

class ClippingNodeTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        view.frame(scene);  // current target: the view's, with 8 stencil bits
        ccClippingReadStencilBits();
        scene->addChild(CCLayerColor::layerWithColor(kBackground), -1);
    }
    // A filled 48-gon: stencils count every drawn fragment, so the shape must be in the geometry (a
    // draw-node dot is round only through its transparent corners, and would clip to its square).
    static CCDrawNode* circle(CGPoint centre, float radius) {
        CCDrawNode* d = CCNode::node<CCDrawNode>();
        CGPoint verts[48];
        for (int i = 0; i < 48; ++i) {
            const float a = static_cast<float>(i) * 6.2831855f / 48;
            verts[i] = ccp(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
        }
        d->drawPolyWithVerts(verts, 48, ccc4f(1, 1, 1, 1), 0, ccc4f(0, 0, 0, 0));
        return d;
    }
    static CCLayerColor* rect(float x, float y, float w, float h, ccColor4B c = ccc4(255, 255, 255, 255)) {
        CCLayerColor* l = CCLayerColor::layerWithColor(c, w, h);
        l->setPosition(ccp(x, y));
        return l;
    }
    // `depth` clipping nodes in the scene, each inside the last, each clipping to the left half; answers
    // the innermost.
    CCNode* nestLeftHalves(int depth) {
        CCNode* parent = scene;
        for (int i = 0; i < depth; ++i) {
            CCClippingNode* c = CCClippingNode::clippingNodeWithStencil(rect(0, 0, 48, 96));
            parent->addChild(c);
            parent = c;
        }
        return parent;
    }
    // A 64 × 64 quadrant picture centred in the 96 × 96 view.
    CCSprite* picture() {
        CCSprite* s = CCSprite::spriteWithTexture(quadrantTexture(32, 32));
        s->setScale(2);
        s->setPosition(ccp(48, 48));
        return s;
    }
};

struct StencilState {
    GLboolean enabled;
    GLint writeMask, func, ref, valueMask, fail, depthFail, depthPass, clear;
    GLboolean depthWrite;
    static StencilState read() {
        StencilState s{};
        s.enabled = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
        glGetIntegerv(GL_STENCIL_FUNC, &s.func);
        glGetIntegerv(GL_STENCIL_REF, &s.ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &s.clear);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite);
        return s;
    }
    bool operator==(const StencilState& o) const {
        return enabled == o.enabled && writeMask == o.writeMask && func == o.func && ref == o.ref &&
               valueMask == o.valueMask && fail == o.fail && depthFail == o.depthFail && depthPass == o.depthPass &&
               clear == o.clear && depthWrite == o.depthWrite;
    }
};

}  // namespace

TEST_F(ClippingNodeTest, ASpriteClippedByACircle) {
    EXPECT_EQ(ccClippingStencilBits(), 8);
    CCClippingNode* clip = CCClippingNode::clippingNodeWithStencil(circle(ccp(48, 48), 24));
    clip->addChild(picture());
    scene->addChild(clip);
    const platform::Image img = frame();
    EXPECT_TRUE(rgbNear(at(img, 40, 56), 255, 0, 0));  // inside the circle: the picture
    EXPECT_TRUE(rgbNear(at(img, 56, 40), 255, 255, 255));
    EXPECT_TRUE(rgbNear(at(img, 20, 20), 20, 20, 40));  // a corner of the picture, outside the circle
    EXPECT_TRUE(rgbNear(at(img, 76, 76), 20, 20, 40));
    EXPECT_TRUE(rgbNear(at(img, 48, 74), 20, 20, 40));  // just outside the circle's top
    EXPECT_TRUE(rgbNear(at(img, 28, 28), 20, 20, 40));  // inside its bounding square, outside the circle
    EXPECT_TRUE(rgbNear(at(img, 68, 68), 20, 20, 40));
    EXPECT_TRUE(rgbNear(at(img, 44, 70), 255, 0, 0));   // just inside it
    EXPECT_EQ(ccClippingLayer(), -1);
    expectGolden(img, "clipping_circle.png");

    clip->setInverted(true);  // now only outside the circle
    const platform::Image inverted = frame();
    EXPECT_TRUE(rgbNear(at(inverted, 40, 56), 20, 20, 40));
    EXPECT_TRUE(rgbNear(at(inverted, 20, 20), 0, 0, 255));
    EXPECT_TRUE(rgbNear(at(inverted, 76, 76), 0, 255, 0));
}

TEST_F(ClippingNodeTest, WithoutAVisibleStencil) {
    struct Case {
        bool haveStencil, stencilVisible, inverted, shows;
    };
    const Case cases[] = {{false, false, false, false}, {false, false, true, true},
                          {true, false, false, false}, {true, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stencil " << c.haveStencil << " inverted " << c.inverted);
        CCNode* stencil = c.haveStencil ? circle(ccp(48, 48), 10) : nullptr;
        if (stencil) stencil->setVisible(c.stencilVisible);
        CCClippingNode* clip = CCClippingNode::clippingNodeWithStencil(stencil);
        clip->setInverted(c.inverted);
        clip->addChild(picture());
        scene->addChild(clip);
        const platform::Image img = frame();
        const uint8_t* corner = at(img, 20, 20);
        EXPECT_TRUE(c.shows ? rgbNear(corner, 0, 0, 255) : rgbNear(corner, 20, 20, 40));
        scene->removeChild(clip, true);
    }
    EXPECT_EQ(CCClippingNode::clippingNode()->stencil(), nullptr);
}

TEST_F(ClippingNodeTest, LeavesTheStencilStateAsItFoundIt) {
    CCClippingNode* clip = CCClippingNode::clippingNodeWithStencil(circle(ccp(48, 48), 20));
    clip->setAlphaThreshold(0.5f);
    clip->addChild(picture());
    scene->addChild(clip);
    frame();
    // An unusual state, so that a reset to defaults would show.
    glStencilFunc(GL_LEQUAL, 3, 0x0F);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0xF0);
    glClearStencil(5);
    glDepthMask(GL_TRUE);
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        if (enabled) glEnable(GL_STENCIL_TEST);
        else glDisable(GL_STENCIL_TEST);
        const StencilState before = StencilState::read();
        clip->visit();
        EXPECT_TRUE(StencilState::read() == before);
        EXPECT_EQ(ccClippingLayer(), -1);
    }
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0xFFFFFFFF);
    glClearStencil(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClippingNodeTest, NestedNodesClipInsideEachOther) {
    // Left half, then bottom half inside it: only the lower-left quarter shows.
    CCClippingNode* outer = CCClippingNode::clippingNodeWithStencil(rect(0, 0, 48, 96));
    CCClippingNode* inner = CCClippingNode::clippingNodeWithStencil(rect(0, 0, 96, 48));
    inner->addChild(CCLayerColor::layerWithColor(ccc4(255, 128, 0, 255)));
    outer->addChild(inner);
    scene->addChild(outer);
    const platform::Image img = frame();
    EXPECT_TRUE(rgbNear(at(img, 20, 20), 255, 128, 0));
    EXPECT_TRUE(rgbNear(at(img, 20, 70), 20, 20, 40));
    EXPECT_TRUE(rgbNear(at(img, 70, 20), 20, 20, 40));
    EXPECT_TRUE(rgbNear(at(img, 70, 70), 20, 20, 40));
}

TEST_F(ClippingNodeTest, BeyondTheLastStencilBitNodesDrawUnclipped) {
    // Eight nested nodes hold the eight bits, each clipping to the left half; a ninth, whose own stencil
    // covers almost nothing, has no bit left and draws clipped by the eight only.
    CCNode* parent = nestLeftHalves(8);
    CCClippingNode* ninth = CCClippingNode::clippingNodeWithStencil(rect(90, 90, 2, 2));
    ninth->addChild(CCLayerColor::layerWithColor(ccc4(0, 200, 0, 255)));
    parent->addChild(ninth);
    const platform::Image img = frame();
    EXPECT_TRUE(rgbNear(at(img, 20, 20), 0, 200, 0));
    EXPECT_TRUE(rgbNear(at(img, 20, 80), 0, 200, 0));
    EXPECT_TRUE(rgbNear(at(img, 70, 20), 20, 20, 40));
    EXPECT_EQ(ccClippingLayer(), -1);

    // The same ninth node as the eighth clips to its own tiny stencil.
    scene->removeAllChildrenWithCleanup(true);
    scene->addChild(CCLayerColor::layerWithColor(kBackground), -1);
    parent = nestLeftHalves(7);
    CCClippingNode* eighth = CCClippingNode::clippingNodeWithStencil(rect(10, 10, 4, 4));
    eighth->addChild(CCLayerColor::layerWithColor(ccc4(0, 200, 0, 255)));
    parent->addChild(eighth);
    const platform::Image clipped = frame();
    EXPECT_TRUE(rgbNear(at(clipped, 12, 12), 0, 200, 0));
    EXPECT_TRUE(rgbNear(at(clipped, 20, 20), 20, 20, 40));
}

TEST_F(ClippingNodeTest, AlphaThresholdDecidesWhichStencilPixelsCount) {
    // A stencil picture: transparent-ish (alpha 64) on its left half, opaque on its right half.
    std::vector<uint8_t> px(16 * 16 * 4, 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) px[(static_cast<size_t>(y) * 16 + x) * 4 + 3] = 64;
    CCTexture2D* mask = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CGSizeMake(16, 16));
    });
    struct Case {
        float threshold;
        bool leftShows;
    };
    for (const Case c : {Case{0.5f, false}, Case{1.f, true}, Case{0.2f, true}}) {
        SCOPED_TRACE(c.threshold);
        CCSprite* stencil = CCSprite::spriteWithTexture(mask);
        stencil->setScale(4);  // 64 × 64, centred
        stencil->setPosition(ccp(48, 48));
        CCClippingNode* clip = CCClippingNode::clippingNodeWithStencil(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 255, 255)));
        scene->addChild(clip);
        const platform::Image img = frame();
        EXPECT_TRUE(rgbNear(at(img, 70, 48), 255, 0, 255));  // the opaque half always counts
        const uint8_t* left = at(img, 26, 48);
        EXPECT_TRUE(c.leftShows ? rgbNear(left, 255, 0, 255) : rgbNear(left, 20, 20, 40));
        EXPECT_TRUE(rgbNear(at(img, 8, 8), 20, 20, 40));  // outside the stencil's quad
        scene->removeChild(clip, true);
    }
}

TEST_F(ClippingNodeTest, TheStencilEntersAndLeavesWithTheNode) {
    CCDrawNode* stencil = circle(ccp(10, 10), 5);
    CCClippingNode* clip = CCClippingNode::clippingNodeWithStencil(stencil);
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(clip);
    frame();
    EXPECT_TRUE(stencil->isRunning());
    scene->removeChild(clip, true);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(stencil->parent(), nullptr);  // never a child
}

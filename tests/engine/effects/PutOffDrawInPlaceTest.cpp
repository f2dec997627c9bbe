// Put-off drawing against drawing that must stay inside a state it sets: a clipping node's stencil and a
// render texture's framebuffer hold the put-off nodes of their subtree in place, and gathering goes on after
// them. And what putting off is for: additive glows over a row of overlapping sprites take one draw call
// together, not one each between the sprites. Nodes that draw their children themselves (sprite batches, and so
// labels; particle batches) are put off like any node.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DrawLogNode.h"
#include "EffectsTestSupport.h"
#include "effects/CCClippingNode.h"
#include "effects/CCRenderTexture.h"
#include "nodes/CCLayer.h"
#include "particles/CCParticleBatchNode.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSpriteBatchNode.h"
#include "support/ccGlobals.h"

using namespace effectstest;

namespace putoffinplace {

using Log = obeltest::DrawLog;
using LogNode = obeltest::DrawLogNode;

const ccColor4B kBack = ccc4(0, 0, 255, 255);

class PutOffInPlace : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        view.frame(scene);
        ccClippingReadStencilBits();
        scene->addChild(CCLayerColor::layerWithColor(kBack), -1);
        scene->setGathersPutOffDraws(true);
    }
};

}  // namespace putoffinplace

using namespace putoffinplace;

// A put-off layer inside a clipping node to the view's left half: drawn there, clipped, before the clipping
// node's later siblings; a put-off sibling after the clipping node is put off again.
TEST_F(PutOffInPlace, InsideAClippingNodePutOffNodesDrawInPlaceAndClipped) {
    Log log;
    CCLayerColor* half = CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255), 48, 96);
    CCClippingNode* clip = CCClippingNode::clippingNodeWithStencil(half);
    scene->addChild(clip, 0);
    LogNode* x = LogNode::make(&log, "X");
    clip->addChild(x);
    CCLayerColor* red = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255));
    red->setDrawPutOff(true);
    x->addChild(red);
    x->addChild(LogNode::make(&log, "x", true));
    scene->addChild(LogNode::make(&log, "q", true), 0);
    scene->addChild(LogNode::make(&log, "Y"), 0);
    const platform::Image img = frame();
    EXPECT_EQ(log, (Log{"X", "x", "Y", "q"}));
    EXPECT_TRUE(rgbNear(at(img, 10, 48), 255, 0, 0));
    EXPECT_TRUE(rgbNear(at(img, 47, 48), 255, 0, 0));
    EXPECT_TRUE(rgbNear(at(img, 48, 48), 0, 0, 255));  // outside the stencil
    EXPECT_TRUE(rgbNear(at(img, 90, 48), 0, 0, 255));
}

// A subtree drawn into a render texture between begin and end: its put-off nodes land in the texture, not
// on the screen after the run.
TEST_F(PutOffInPlace, InsideARenderTexturesBeginAndEndPutOffNodesDrawInPlace) {
    Log log;
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(32, 32);
    ASSERT_TRUE(rt);
    rt->retain();
    CCNode* content = CCNode::node();
    content->retain();
    content->addChild(LogNode::make(&log, "c"));
    CCLayerColor* red = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255));
    red->setDrawPutOff(true);
    content->addChild(red);
    content->addChild(LogNode::make(&log, "p", true));
    LogNode* painter = LogNode::make(&log, "paint");
    painter->onDraw = [&] {
        rt->beginWithClear(0, 1, 0, 1);
        content->visit();
        log.push_back("end");
        rt->end();
    };
    scene->addChild(painter, 0);
    scene->addChild(LogNode::make(&log, "q", true), 0);
    scene->addChild(LogNode::make(&log, "Y"), 0);
    const platform::Image img = frame();
    EXPECT_EQ(log, (Log{"paint", "c", "p", "end", "Y", "q"}));
    // The red layer went into the texture; the screen shows the background.
    EXPECT_TRUE(rgbNear(at(img, 10, 10), 0, 0, 255));
    EXPECT_TRUE(rgbNear(at(img, 80, 80), 0, 0, 255));
    content->release();
    rt->release();
}

// A row of overlapping sprites, each with an additive glow child over it. Drawn in place, sprite and glow
// alternate and no quad may join an earlier batch (each covers the one before, and not both only add):
// two calls a sprite. With the glows put off to the end of the row: one call for the sprites, one for the
// glows.
TEST_F(PutOffInPlace, GlowsPutOffAfterARowTakeOneDrawCallForAll) {
    struct Case {
        bool gathers;
        int sprites;
        unsigned long draws;
    };
    const Case cases[] = {{true, 4, 2}, {false, 4, 8}, {true, 2, 2}, {false, 2, 4}, {true, 1, 2}, {false, 1, 2}};
    CCTexture2D* texture = obeltest::quadrantTexture(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gathers ? "gathering, " : "in place, ") + std::to_string(c.sprites) + " sprites");
        scene = CCScene::node<CCScene>();
        CCNode* row = CCNode::node();
        row->setGathersPutOffDraws(c.gathers);
        scene->addChild(row);
        for (int i = 0; i < c.sprites; ++i) {
            CCSprite* s = CCSprite::spriteWithTexture(texture);
            s->setScale(2);  // 16 points wide, 8 apart: each overlaps the next
            s->setPosition(ccp(16 + 8 * i, 48));
            CCSprite* glow = CCSprite::spriteWithTexture(texture);
            glow->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
            glow->setPosition(ccp(4, 4));
            glow->setDrawPutOff(true);
            s->addChild(glow);
            row->addChild(s, 0);
        }
        view.frame(scene);  // the first frame of a scene may carry the change of scenes
        const unsigned long before = ccDrawCallCount;
        view.frame(scene);
        EXPECT_EQ(ccDrawCallCount - before, c.draws);
    }
}

namespace putoffinplace {

// Nodes that draw their children themselves (a sprite batch, and so a bitmap-font label; a particle batch),
// logging their draw.
class LoggedSpriteBatch : public CCSpriteBatchNode {
public:
    void draw() override { log->push_back(name); }
    Log* log = nullptr;
    std::string name;
};
class LoggedParticleBatch : public CCParticleBatchNode {
public:
    void draw() override { log->push_back(name); }
    Log* log = nullptr;
    std::string name;
};

template <class Batch>
Batch* loggedBatch(CCNode* parent, Log* log, const std::string& name, int z, bool putOff) {
    Batch* b = obelCreate<Batch>([](Batch* n) { return n->initWithTexture(obelCreate<CCTexture2D>(), 1); });
    b->log = log;
    b->name = name;
    b->setDrawPutOff(putOff);
    parent->addChild(b, z);
    return b;
}

}  // namespace putoffinplace

// A sprite batch (a label's kind of node) and a particle batch marked to have their drawing put off wait for
// the end of their run like any node; unmarked, they draw in place.
TEST_F(PutOffInPlace, BatchNodesArePutOffLikeAnyNode) {
    Log log;
    LogNode* g = LogNode::make(&log, "G");
    g->setGathersPutOffDraws(true);
    g->addChild(LogNode::make(&log, "a"), 0);
    loggedBatch<LoggedSpriteBatch>(g, &log, "S", 0, true);
    loggedBatch<LoggedParticleBatch>(g, &log, "P", 0, true);
    g->addChild(LogNode::make(&log, "b"), 0);
    loggedBatch<LoggedSpriteBatch>(g, &log, "s", 0, false);
    g->addChild(LogNode::make(&log, "c"), 1);
    g->visit();
    EXPECT_EQ(log, (Log{"G", "a", "b", "s", "S", "P", "c"}));
}


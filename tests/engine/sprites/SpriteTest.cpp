/*
 * Checks the sprite and batch classes by their numbers rather than by pictures: texture
 * coordinates, corner positions, colours, atlas indices and capacities. The fixture makes a GL
 * context before a test body creates its texture and sprites. A free sprite is read through its
 * own quad, while a batched one is compared with the quad stored in the batch's atlas, which is
 * brought up to date by visiting the batch. The random test ties these views together: it computes
 * the expected drawing order with a separate recursive walk, then demands the same order from the
 * atlas indices, the descendants and the stored quads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "SpriteTestSupport.h"
#include "platform/RasterImage.h"
#include "render/CCTextureAtlas.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"
#include "sprites/CCSpriteFrame.h"

using namespace spritetest;

namespace {

// Every test gets a context of its own, made before the test body runs. The fixture holds it until
// the test object is destroyed, so the textures and batches a test creates have a context for the
// whole body.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL();
        // A fatal assertion in SetUp keeps the test body from running, so no texture is made
        // without a context.
        ASSERT_TRUE(gl);
    }
    std::unique_ptr<platform::GLContext> gl;
};

// Compares raw bytes, which is stricter than comparing the floats: 0 and −0 count as different,
// and a rounding difference in the last bit is enough to fail. The atlas must therefore hold the
// very result the sprite computed.
bool sameQuad(const ccV3F_C4B_T2F_Quad& a, const ccV3F_C4B_T2F_Quad& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The batch's drawing order: for each sprite, its children with z < 0, itself, then the others.
void drawOrder(CCNode* node, bool isBatch, std::vector<CCSprite*>& out) {
    // A node may have no child array at all; a null one counts as zero children, and a leaf then
    // adds just itself.
    CCArray* kids = node->children();
    const uint32_t n = kids ? kids->count() : 0;
    uint32_t i = 0;
    // The split depends on the children standing in ascending z. The loop stops at the first child
    // with z of 0 or more, and i carries over, so the second loop takes up exactly the rest
    // without looking at z again.
    for (; i < n; ++i) {
        auto* c = static_cast<CCSprite*>(kids->objectAtIndex(i));
        if (c->zOrder() >= 0) break;
        drawOrder(c, false, out);
    }
    // The batch is the root of the walk but has no quad, so it is left out; the cast would also be
    // wrong for it. Every node below it is treated as a sprite.
    if (!isBatch) out.push_back(static_cast<CCSprite*>(node));
    for (; i < n; ++i) drawOrder(static_cast<CCNode*>(kids->objectAtIndex(i)), false, out);
}

}  // namespace

// The rectangle is given in points and the texture in pixels: at scale 2, 100 × 50 points cover
// 200 × 100 of the 256 × 256 texels. The v coordinate grows downwards, so the top corners have v =
// 0 and the bottom ones 100/256.
TEST_F(SpriteTest, TextureCoordinatesForFlipsAtScaleTwo) {
    ScaleGuard scale(2);
    CCTexture2D* tex = makeTexture(256, 256);
    CCSprite* s = CCSprite::spriteWithTexture(tex, CGRectMake(0, 0, 100, 50));
    ASSERT_NE(s, nullptr);
    // This is a copy, not a view of the sprite, so it has to be fetched again after each flip.
    auto q = s->quad();
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0.f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 200.f / 256);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.f);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 100.f / 256);
    // A horizontal flip exchanges u between the left and right corners. The corner positions are
    // checked at the end, with both flips on, and still span the box from the origin.
    s->setFlipX(true);
    q = s->quad();
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 200.f / 256);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 200.f / 256);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.f);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 0.f);
    s->setFlipY(true);
    q = s->quad();
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 100.f / 256);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.f);
    // Positions are in node space: the content box of 100 × 50 points.
    EXPECT_EQ(q.tr.vertices.x, 100);
    EXPECT_EQ(q.tr.vertices.y, 50);
}

TEST_F(SpriteTest, RotatedFrameCoordinatesAndFlips) {
    CCTexture2D* tex = makeTexture(128, 128);
    // A 40 × 20 picture stored turned: it covers 20 × 40 texels at (8, 16).
    CCSpriteFrame* f = CCSpriteFrame::frameWithTexture(tex, CGRectMake(8, 16, 40, 20), true, CGPointZero,
                                                       CGSizeMake(40, 20));
    CCSprite* s = CCSprite::spriteWithSpriteFrame(f);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->textureRectRotated());
    // The frame's rectangle gives the upright size, 40 × 20, but in the texture width and height
    // change places: u runs from 8 to 8 + 20 = 28 and v from 16 to 16 + 40 = 56. The upright top
    // edge, from tl to tr, runs down the right side of that area.
    const float left = 8.f / 128, right = 28.f / 128, top = 16.f / 128, bottom = 56.f / 128;
    auto q = s->quad();
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, bottom);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, bottom);
    EXPECT_EQ(s->contentSize().width, 40);
    // flipX swaps top and bottom on a rotated frame; flipY swaps left and right.
    s->setFlipX(true);
    q = s->quad();
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, bottom);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, top);
    // The first flip is taken back so that the vertical one is seen alone.
    s->setFlipX(false);
    s->setFlipY(true);
    q = s->quad();
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, left);
}

// The offset from the corner of the untrimmed box is half of the trimmed-away size plus the
// frame's own offset: x = (50 − 40) / 2 + 3 = 8 and y = (40 − 30) / 2 − 2 = 3. The quad starts
// there and is as large as the trimmed rectangle, so its top is 3 + 30 = 33.
TEST_F(SpriteTest, TrimmedFrameOffsetsAndFlip) {
    CCTexture2D* tex = makeTexture(128, 128);
    CCSpriteFrame* f = CCSpriteFrame::frameWithTexture(tex, CGRectMake(0, 0, 40, 30), false, ccp(3, -2),
                                                       CGSizeMake(50, 40));
    CCSprite* s = CCSprite::spriteWithSpriteFrame(f);
    EXPECT_EQ(s->offsetPosition().x, 8);
    EXPECT_EQ(s->offsetPosition().y, 3);
    EXPECT_EQ(s->quad().bl.vertices.x, 8);
    EXPECT_EQ(s->quad().tr.vertices.y, 33);
    // The x part of the frame offset changes sign, 5 − 3 = 2, while y keeps its value.
    s->setFlipX(true);
    EXPECT_EQ(s->offsetPosition().x, 2);
    EXPECT_EQ(s->offsetPosition().y, 3);
    // Flipped vertically too: the y of the offset turns round, (3, −2) → (−3, 2), so 5 + 2.
    s->setFlipY(true);
    EXPECT_EQ(s->offsetPosition().x, 2);
    EXPECT_EQ(s->offsetPosition().y, 7);
    EXPECT_EQ(s->quad().bl.vertices.y, 7);
    EXPECT_EQ(s->quad().tr.vertices.y, 37);
    // Taking the flips back one by one must restore the first offsets. This would fail if a flip
    // were applied to the already turned offset instead of the frame's own.
    s->setFlipX(false);
    EXPECT_EQ(s->offsetPosition().x, 8);
    EXPECT_EQ(s->offsetPosition().y, 7);
    s->setFlipY(false);
    EXPECT_EQ(s->offsetPosition().y, 3);
    EXPECT_TRUE(s->isFrameDisplayed(f));
    // The frame handed back is compared by its values, and its offset is the frame's 3, not the 8
    // at which the quad starts.
    CCSpriteFrame* shown = s->displayFrame();
    EXPECT_TRUE(CGRectEqualToRect(shown->rect(), f->rect()));
    EXPECT_EQ(shown->offset().x, 3);
    EXPECT_EQ(shown->originalSize().width, 50);
}

TEST_F(SpriteTest, OpacityAndTintFollowPremultiplication) {
    CCTexture2D* tex = makeTexture(16, 16);
    CCSprite* s = CCSprite::spriteWithTexture(tex);
    // A texture from raw data is not premultiplied: colours are not scaled by opacity.
    EXPECT_FALSE(s->doesOpacityModifyRGB());
    EXPECT_EQ(s->blendFunc().src, static_cast<GLenum_t>(GL_SRC_ALPHA));
    s->setOpacity(128);
    EXPECT_EQ(s->quad().tl.colors.r, 255);
    EXPECT_EQ(s->quad().tl.colors.a, 128);
    // From here on the vertex colours carry the opacity: 255 × 128 / 255 = 128 in each channel,
    // with the alpha unchanged.
    s->setOpacityModifyRGB(true);
    const ccColor4B c = s->quad().br.colors;
    EXPECT_EQ(c.r, 128);
    EXPECT_EQ(c.g, 128);
    EXPECT_EQ(c.b, 128);
    EXPECT_EQ(c.a, 128);
    s->setColor(ccc3(200, 100, 0));
    // The product is cut off, not rounded: 200 × 128 / 255 is about 100.4 and gives 100, and 100 ×
    // 128 / 255 is about 50.2 and gives 50. The opacity of 128 set earlier still applies.
    EXPECT_EQ(s->quad().tl.colors.r, static_cast<uint8_t>(200 * (128 / 255.f)));
    EXPECT_EQ(s->quad().tl.colors.g, static_cast<uint8_t>(100 * (128 / 255.f)));
}

TEST_F(SpriteTest, BatchedSpriteReachesAtlasAtNextDraw) {
    CCTexture2D* tex = makeTexture(64, 64);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(tex);
    CCSprite* s = CCSprite::spriteWithTexture(tex, CGRectMake(0, 0, 10, 10));
    batch->addChild(s);
    batch->visit();
    // The copy matters: the next visit rewrites the atlas, and this value has to stay as it was
    // for the comparison after the move.
    const auto before = batch->textureAtlas()->quads()[s->atlasIndex()];
    EXPECT_TRUE(sameQuad(before, s->quad()));
    s->setPosition(ccp(30, 40));
    EXPECT_TRUE(s->dirty());
    // Not yet in the atlas: only the next draw rewrites it.
    EXPECT_TRUE(sameQuad(batch->textureAtlas()->quads()[s->atlasIndex()], before));
    const unsigned long calls = ccDrawCallCount;
    batch->visit();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    const auto after = batch->textureAtlas()->quads()[s->atlasIndex()];
    EXPECT_FLOAT_EQ(after.bl.vertices.x, 25);  // anchor at the centre of 10 × 10
    EXPECT_FLOAT_EQ(after.bl.vertices.y, 35);
    EXPECT_FALSE(s->dirty());
    // Setting a flip on a batched sprite only marks it dirty.
    s->setFlipX(true);
    EXPECT_TRUE(s->dirty());
    // A colour change on a sprite in the atlas is written at once.
    s->setOpacity(10);
    // The flip is still waiting for a draw at this point, yet the new alpha is already in the
    // atlas: colours do not wait for the pending geometry.
    EXPECT_EQ(batch->textureAtlas()->quads()[s->atlasIndex()].tl.colors.a, 10);
}

TEST_F(SpriteTest, HiddenParentGivesZeroQuadAndRecovers) {
    CCTexture2D* tex = makeTexture(64, 64);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(tex);
    CCSprite* parent = CCSprite::spriteWithTexture(tex, CGRectMake(0, 0, 10, 10));
    CCSprite* child = CCSprite::spriteWithTexture(tex, CGRectMake(0, 0, 10, 10));
    batch->addChild(parent);
    parent->addChild(child);
    // Needed for the last check. With the centre anchors and the parent at the origin, a child
    // left at (0, 0) would have its top right corner at exactly 0 even when shown. At (5, 5) that
    // corner lies at 5, so a collapsed quad can be told from a visible one.
    child->setPosition(ccp(5, 5));
    batch->visit();
    parent->setVisible(false);
    batch->visit();
    const auto q = batch->textureAtlas()->quads()[child->atlasIndex()];
    EXPECT_EQ(q.tr.vertices.x, 0);
    EXPECT_EQ(q.tr.vertices.y, 0);
    // The child's own visible flag is never touched; this state comes from the parent and is
    // worked out during the visit.
    EXPECT_TRUE(child->shouldBeHidden());
    parent->setVisible(true);
    batch->visit();
    EXPECT_FALSE(child->shouldBeHidden());
    EXPECT_NE(batch->textureAtlas()->quads()[child->atlasIndex()].tr.vertices.x, 0);
}

TEST_F(SpriteTest, BatchGrowthAndChildOrder) {
    CCTexture2D* tex = makeTexture(64, 64);
    CCSpriteBatchNode* b0 = CCSpriteBatchNode::batchNodeWithTexture(tex, 0);
    std::vector<unsigned> caps;
    for (int i = 0; i < 5; ++i) {
        b0->addChild(CCSprite::spriteWithTexture(tex));
        caps.push_back(b0->textureAtlas()->capacity());
    }
    // The numbers fit a full atlas growing to (capacity + 1) × 4 / 3 in whole numbers: 0 → 1 → 2 →
    // 4 → 6. The fourth sprite still fits into 4, so the value repeats. The same rule takes a full
    // atlas of 29 to the 40 expected below.
    EXPECT_EQ(caps, (std::vector<unsigned>{1, 2, 4, 4, 6}));
    CCSpriteBatchNode* b = CCSpriteBatchNode::batchNodeWithTexture(tex);
    for (int i = 0; i < 30; ++i) b->addChild(CCSprite::spriteWithTexture(tex));
    EXPECT_EQ(b->textureAtlas()->capacity(), 40u);

    CCSpriteBatchNode* c = CCSpriteBatchNode::batchNodeWithTexture(tex);
    CCSprite* s = CCSprite::spriteWithTexture(tex);
    CCSprite* minus = CCSprite::spriteWithTexture(tex);
    CCSprite* plus = CCSprite::spriteWithTexture(tex);
    // The children are attached before the sprite enters the batch, so adding it must bring the
    // whole subtree in, with the negative z in front of the parent.
    s->addChild(minus, -1);
    s->addChild(plus, 1);
    c->addChild(s);
    c->visit();
    EXPECT_EQ(minus->atlasIndex(), 0u);
    EXPECT_EQ(s->atlasIndex(), 1u);
    EXPECT_EQ(plus->atlasIndex(), 2u);

    // Removing the second of three leaves the third at index 1.
    CCSpriteBatchNode* d = CCSpriteBatchNode::batchNodeWithTexture(tex);
    CCSprite* k[3];
    for (auto& x : k) d->addChild(x = CCSprite::spriteWithTexture(tex));
    d->removeChild(k[1], true);
    EXPECT_EQ(k[2]->atlasIndex(), 1u);
    EXPECT_EQ(k[1]->batchNode(), nullptr);
    EXPECT_EQ(k[1]->atlasIndex(), CCSpriteIndexNotInitialized);
    // A detached sprite removed again from the atlas takes no quad with it.
    d->removeSpriteFromAtlas(k[1]);
    EXPECT_EQ(d->textureAtlas()->totalQuads(), 2u);
    // An empty batch draws nothing.
    CCSpriteBatchNode* e = CCSpriteBatchNode::batchNodeWithTexture(tex);
    const unsigned long calls = ccDrawCallCount;
    e->visit();
    EXPECT_EQ(ccDrawCallCount, calls);
}

// Applies random additions, removals, reorderings and rotations to a tree of sprites, then
// compares the batch with the order from drawOrder. The initial capacity of 4 makes the atlas grow
// on the way. The generator's sequence is fixed by the standard and is used through plain
// remainders, so a failing step can be repeated.
TEST_F(SpriteTest, BatchOrderEqualsDrawOrderAfterRandomChanges) {
    CCTexture2D* tex = makeTexture(64, 64);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(tex, 4);
    std::mt19937 rng(1234);
    // These references keep a sprite alive after it leaves the tree, so the removed ones can still
    // be examined.
    std::vector<Ref<CCSprite>> live;
    auto pick = [&]() -> CCSprite* { return live[rng() % live.size()].get(); };
    for (int step = 0; step < 300; ++step) {
        const int op = static_cast<int>(rng() % 10);
        // Of ten values, four add, two remove, two reorder and two rotate. With no sprite left the
        // step must add, as pick would otherwise divide by zero.
        if (live.empty() || op < 4) {
            CCSprite* s = CCSprite::spriteWithTexture(tex, CGRectMake(0, 0, 4, 4));
            s->setPosition(ccp(static_cast<float>(rng() % 60), static_cast<float>(rng() % 60)));
            // Ranges from −3 to 3, so children fall on both sides of their parent and equal values
            // are frequent.
            const int z = static_cast<int>(rng() % 7) - 3;
            if (!live.empty() && rng() % 3 == 0) pick()->addChild(s, z);
            else batch->addChild(s, z);
            live.emplace_back(s);
        } else if (op < 6) {
            CCSprite* s = pick();
            s->parent()->removeChild(s, true);
            // The removed subtree leaves the batch.
            std::vector<CCSprite*> gone;
            // Runs after the removal and follows the children still attached to the removed
            // sprite. It is a std::function because a lambda cannot call itself by name.
            std::function<void(CCSprite*)> collect = [&](CCSprite* x) {
                gone.push_back(x);
                if (CCArray* kids = x->children())
                    for (uint32_t i = 0; i < kids->count(); ++i) collect(static_cast<CCSprite*>(kids->objectAtIndex(i)));
            };
            collect(s);
            for (CCSprite* g : gone) EXPECT_EQ(g->batchNode(), nullptr);
            // The whole subtree is dropped, not just its root; otherwise a later pick could choose
            // a sprite outside the batch. The references go last, after the checks above have read
            // the sprites.
            live.erase(std::remove_if(live.begin(), live.end(),
                                      [&](const Ref<CCSprite>& r) {
                                          return std::find(gone.begin(), gone.end(), r.get()) != gone.end();
                                      }),
                       live.end());
        } else if (op < 8) {
            CCSprite* s = pick();
            s->parent()->reorderChild(s, static_cast<int>(rng() % 7) - 3);
        } else {
            pick()->setRotation(static_cast<float>(rng() % 360));
        }
        // Visiting at every third step lets several changes pile up before one update has to
        // settle them. Step 299 is named because 299 is not a multiple of 3, and the last changes
        // would go unchecked.
        if (step % 3 == 0 || step == 299) {
            batch->visit();
            std::vector<CCSprite*> order;
            drawOrder(batch, true, order);
            // The sizes come first and end the test on a mismatch, since the loop below indexes
            // all the lists with the same i.
            ASSERT_EQ(order.size(), batch->descendants()->count());
            ASSERT_EQ(order.size(), batch->textureAtlas()->totalQuads());
            for (uint32_t i = 0; i < order.size(); ++i) {
                ASSERT_EQ(order[i]->atlasIndex(), i) << "step " << step;
                ASSERT_EQ(batch->descendants()->objectAtIndex(i), order[i]) << "step " << step;
                ASSERT_TRUE(sameQuad(batch->textureAtlas()->quads()[i], order[i]->quad())) << "step " << step;
            }
        }
    }
}

// The factory takes the class to build as a template argument and returns that type, so no cast is
// needed. The subclass declares no constructor of its own. A file that does not exist gives null
// instead of an empty sprite.
TEST_F(SpriteTest, SubclassConstructorsBuildTheSubclass) {
    struct Ball : CCSprite {};
    CCTexture2D* tex = makeTexture(16, 16);
    Ball* b = CCSprite::spriteWithTexture<Ball>(tex);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->contentSize().width, 16);
    EXPECT_EQ(CCSprite::spriteWithFile("no/such/file.png"), nullptr);
    auto img = platform::RasterImage::fromRGBA(6, 4, quadrantPixels(6, 4));
    CCSprite* fromImage = CCSprite::spriteWithCGImage(img.get(), "six-by-four");
    ASSERT_NE(fromImage, nullptr);
    EXPECT_EQ(fromImage->contentSize().width, 6);
    EXPECT_EQ(fromImage->contentSize().height, 4);
}

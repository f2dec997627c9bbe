// Quads of the drawable system, growing and shrinking it, batches sharing one atlas, and the presets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "ParticleTestSupport.h"
#include "particles/CCParticleBatchNode.h"
#include "particles/CCParticleExamples.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "sprites/CCSpriteFrame.h"
#include "support/MainQueue.h"
#include "support/ccGlobals.h"

using namespace particletest;

namespace {

class ParticleQuadTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        fixRandom(kRandomMid);
        std::vector<uint8_t> px(64 * 32 * 4, 255);
        texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 64, 32, CGSizeMake(64, 32));
        });
        ASSERT_NE(texture, nullptr);
    }
    CCParticleSystemQuad* quadSystem(unsigned int n, float rate, float life) {
        auto* s = plainSystem<CCParticleSystemQuad>(n, rate, life);
        s->setTexture(texture);
        s->setPositionType(kCCPositionTypeGrouped);
        return s;
    }
    CCTexture2D* texture = nullptr;
};

}  // namespace

TEST_F(ParticleQuadTest, DrawsOneCallOfSixIndicesPerLiveParticle) {
    CCParticleSystemQuad* s = quadSystem(10, 0, 5);
    for (int i = 0; i < 3; ++i) s->addParticle();
    s->update(0.1f);
    EXPECT_EQ(s->particleIdx(), 3u);  // the draw covers 3 × 6 = 18 indices
    const uint16_t expected[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s->indices()[i], expected[i]) << i;
    EXPECT_EQ(s->indices()[9 * 6 + 3], 39);  // the last slot's pattern
    const unsigned long calls = ccDrawCallCount;
    s->draw();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleQuadTest, QuadCornersColourAndRotation) {
    CCParticleSystemQuad* s = quadSystem(4, 0, 5);
    sCCParticle p;
    p.size = 10;
    p.color = ccc4f(1, 0.5f, 0.25f, 0.5f);
    p.rotation = 90;
    s->updateQuadWithParticle(&p, ccp(100, 100));
    const ccV3F_C4B_T2F_Quad q = s->quads()[0];
    // A positive rotation turns the square clockwise on screen.
    EXPECT_NEAR(q.bl.vertices.x, 95, 1e-4);
    EXPECT_NEAR(q.bl.vertices.y, 105, 1e-4);
    EXPECT_NEAR(q.tr.vertices.x, 105, 1e-4);
    EXPECT_NEAR(q.tr.vertices.y, 95, 1e-4);
    EXPECT_NEAR(q.tl.vertices.x, 105, 1e-4);
    EXPECT_NEAR(q.tl.vertices.y, 105, 1e-4);
    EXPECT_EQ(q.bl.colors, ccc4(255, 127, 63, 127));

    p.rotation = 0;
    s->setOpacityModifyRGB(true);
    s->updateQuadWithParticle(&p, ccp(10, 20));
    const ccV3F_C4B_T2F_Quad r = s->quads()[0];
    EXPECT_EQ(r.bl.vertices.x, 5);
    EXPECT_EQ(r.bl.vertices.y, 15);
    EXPECT_EQ(r.tr.vertices.x, 15);
    EXPECT_EQ(r.tr.vertices.y, 25);
    EXPECT_EQ(r.tr.colors, ccc4(127, 63, 31, 127));  // premultiplied by alpha

    // Colours beyond 0 … 1 (interpolation overshoot, NaN from a bad file) are clamped, not wrapped.
    p.color = ccc4f(1.5f, -0.5f, NAN, 2);
    s->setOpacityModifyRGB(false);
    s->updateQuadWithParticle(&p, ccp(0, 0));
    EXPECT_EQ(s->quads()[0].br.colors, ccc4(255, 0, 0, 255));
}

TEST_F(ParticleQuadTest, TextureCoordinatesFromARectangle) {
    CCParticleSystemQuad* s = quadSystem(3, 0, 5);
    const ccV3F_C4B_T2F_Quad whole = s->quads()[2];
    EXPECT_EQ(whole.tl.texCoords.u, 0);
    EXPECT_EQ(whole.br.texCoords.u, 1);
    EXPECT_EQ(whole.br.texCoords.v, 1);

    s->setTexture(texture, CGRectMake(16, 8, 16, 8));  // same texture: only the coordinates change
    for (int i = 0; i < 3; ++i) {
        const ccV3F_C4B_T2F_Quad q = s->quads()[i];
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.25f);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.25f);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.5f);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 0.5f);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.5f);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, 0.5f);
    }
    // A sprite frame gives only its texture, as a whole.
    CCSpriteFrame* frame = CCSpriteFrame::frameWithTexture(texture, CGRectMake(0, 0, 8, 8), false, CGPointZero, CGSizeMake(8, 8));
    s->setDisplayFrame(frame);
    EXPECT_FLOAT_EQ(s->quads()[0].br.texCoords.u, 0.5f);  // same texture: nothing changed
}

TEST_F(ParticleQuadTest, GrowingAndShrinking) {
    CCParticleSystemQuad* s = quadSystem(10, 0, 5);
    for (int i = 0; i < 4; ++i) s->addParticle();
    const ccV3F_C4B_T2F_Quad* before = s->quads();
    s->setTotalParticles(5);  // shrinking keeps the storage
    EXPECT_EQ(s->totalParticles(), 5u);
    EXPECT_EQ(s->quads(), before);
    s->update(0);  // the reset kills what lived
    EXPECT_EQ(s->particleCount(), 0u);

    s->setTotalParticles(40);
    EXPECT_EQ(s->totalParticles(), 40u);
    EXPECT_EQ(s->indices()[39 * 6 + 4], 39 * 4 + 2);
    s->setEmissionRate(1000);
    s->update(1);
    EXPECT_EQ(s->particleCount(), 40u);
    s->draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    s->setTotalParticles(kCCParticleMaxTotalParticles + 1);  // refused: 16-bit indices
    EXPECT_EQ(s->totalParticles(), 40u);
    EXPECT_EQ(CCParticleSystem::particleWithTotalParticles<CCParticleSystemQuad>(kCCParticleMaxTotalParticles + 1),
              nullptr);
}

TEST_F(ParticleQuadTest, AGrownSystemKeepsItsTextureRectangleInEverySlot) {
    // A file's system grown by the game (the laser triples its streams) must still sample its texture:
    // cleared quads would all read the texture's corner texel, which is transparent in a soft dot.
    CCParticleSystemQuad* s = quadSystem(10, 0, 5);
    s->setTexture(texture, CGRectMake(16, 8, 32, 16));
    s->setTotalParticles(30);
    ASSERT_EQ(s->totalParticles(), 30u);
    for (unsigned i : {0u, 9u, 10u, 29u}) {
        const ccV3F_C4B_T2F_Quad q = s->quads()[i];
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.25f) << i;
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.25f) << i;
        EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.75f) << i;
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 0.75f) << i;
    }
    // A system without a texture grows without one and takes the whole texture when it gets it.
    auto* bare = plainSystem<CCParticleSystemQuad>(4, 0, 5);
    bare->setTotalParticles(8);
    bare->setTexture(texture);
    EXPECT_FLOAT_EQ(bare->quads()[7].br.texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(bare->quads()[7].br.texCoords.v, 1.0f);
}

TEST_F(ParticleQuadTest, ASystemBuiltOnAnotherThreadGetsItsBuffersOnTheMainThread) {
#ifdef OBEL_THREAD_GUARD
    // The thread guard stops a worker from counting the shared, main-thread objects a new system takes in
    // (its action manager): the one-thread rule this road predates.
    GTEST_SKIP() << "the thread guard forbids building nodes off the main thread";
#endif
    MainQueue::setMainThread();
    CCShaderCache::sharedShaderCache();
    std::atomic<bool> done{false};
    CCParticleSystemQuad* made = nullptr;
    std::thread worker([&] {
        AutoreleasePool pool;
        made = CCParticleSystem::particleWithTotalParticles<CCParticleSystemQuad>(8);
        if (made) made->retain();
        done = true;
    });
    for (int i = 0; i < 5000 && !done; ++i) {
        if (MainQueue::drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->vertexArrayName(), 0u);
    made->release();
}

TEST_F(ParticleQuadTest, BatchSlicesFollowTheChildOrder) {
    CCParticleBatchNode* batch = CCParticleBatchNode::batchNodeWithTexture(texture, 10);
    ASSERT_NE(batch, nullptr);
    CCParticleSystemQuad* a = quadSystem(50, 0, 5);
    CCParticleSystemQuad* b = quadSystem(50, 0, 5);
    a->setBlendAdditive(true);
    batch->addChild(a, 0, 1);
    batch->addChild(b, 0, 2);
    EXPECT_EQ(a->atlasIndex(), 0u);
    EXPECT_EQ(b->atlasIndex(), 50u);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 100u);
    EXPECT_GE(batch->textureAtlas()->capacity(), 100u);
    EXPECT_TRUE(batch->blendFunc().dst == static_cast<GLenum_t>(GL_ONE));  // the first child's
    EXPECT_EQ(a->quads(), nullptr);  // batched systems keep no storage of their own
    EXPECT_EQ(a->batchNode(), batch);

    // Particles write straight into their slice, offset by the system's position.
    b->setPosition(ccp(30, 0));
    b->addParticle();
    b->update(0.1f);
    const ccV3F_C4B_T2F_Quad q = batch->textureAtlas()->quads()[50];
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 28);  // size 4 around x 30

    // Moving the second before the first swaps the slices and their quads.
    batch->reorderChild(b, -1);
    EXPECT_EQ(b->atlasIndex(), 0u);
    EXPECT_EQ(a->atlasIndex(), 50u);
    EXPECT_EQ(b->zOrder(), -1);
    EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[0].bl.vertices.x, 28);
    EXPECT_EQ(batch->children()->objectAtIndex(0), b);

    // One draw call for the whole batch.
    const unsigned long calls = ccDrawCallCount;
    batch->visit();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A dying batched particle collapses its quad; its slot keeps the atlas index numbering whole.
    b->particles()[0].timeToLive = 0;
    b->updateWithNoTime();
    EXPECT_EQ(batch->textureAtlas()->quads()[0].tr.vertices.x, 0);

    // Removing a system returns it to drawing itself with the batch's texture.
    const unsigned int capacity = batch->textureAtlas()->capacity();
    Ref<CCParticleSystemQuad> keep(b);
    batch->removeChild(b, true);
    EXPECT_EQ(b->batchNode(), nullptr);
    EXPECT_NE(b->quads(), nullptr);
    EXPECT_EQ(b->texture(), texture);
    EXPECT_EQ(batch->textureAtlas()->capacity(), capacity);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 50u);
    EXPECT_EQ(a->atlasIndex(), 0u);

    // Only particle systems can be children.
    batch->addChild(CCNode::node());
    EXPECT_EQ(batch->childrenCount(), 1u);

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);
    EXPECT_NE(a->quads(), nullptr);
}

// In a batch, a particle that dies hands its quad to the slot the last live particle left, so that the next
// particle born there draws into it: the live particles always own different quads of the slice, and none of
// them is left collapsed.
TEST_F(ParticleQuadTest, ABatchedParticleBornAfterADeathDrawsIntoTheFreedQuad) {
    CCParticleBatchNode* batch = CCParticleBatchNode::batchNodeWithTexture(texture, 10);
    ASSERT_NE(batch, nullptr);
    CCParticleSystemQuad* s = quadSystem(3, 0, 5);
    batch->addChild(s, 0, 1);
    s->setPosition(ccp(30, 0));
    for (int i = 0; i < 3; ++i) s->addParticle();
    s->update(0.1f);
    s->particles()[0].timeToLive = 0;  // the first dies; the last moves into its slot
    s->updateWithNoTime();
    ASSERT_EQ(s->particleCount(), 2u);
    s->addParticle();
    s->update(0.1f);
    ASSERT_EQ(s->particleCount(), 3u);
    std::vector<uint32_t> owned;
    for (unsigned int k = 0; k < 3; ++k) owned.push_back(s->particles()[k].atlasIndex);
    std::sort(owned.begin(), owned.end());
    EXPECT_EQ(owned, (std::vector<uint32_t>{0, 1, 2}));
    for (unsigned int k = 0; k < 3; ++k) {
        const ccV3F_C4B_T2F_Quad& q = batch->textureAtlas()->quads()[s->atlasIndex() + k];
        EXPECT_FLOAT_EQ(q.bl.vertices.x, 28) << "quad " << k << " draws a live particle";
        EXPECT_FLOAT_EQ(q.tr.vertices.x, 32) << "quad " << k;
    }
}

TEST_F(ParticleQuadTest, BatchZOrderPositions) {
    CCParticleBatchNode* batch = CCParticleBatchNode::batchNodeWithTexture(texture);
    CCParticleSystemQuad* s[3];
    const int z[3] = {5, 1, 5};
    for (int i = 0; i < 3; ++i) {
        s[i] = quadSystem(static_cast<unsigned int>(10 * (i + 1)), 0, 1);
        batch->addChild(s[i], z[i]);
    }
    // Ties go after the children of equal z: order 1, 0, 2.
    EXPECT_EQ(batch->children()->objectAtIndex(0), s[1]);
    EXPECT_EQ(batch->children()->objectAtIndex(1), s[0]);
    EXPECT_EQ(batch->children()->objectAtIndex(2), s[2]);
    EXPECT_EQ(s[1]->atlasIndex(), 0u);
    EXPECT_EQ(s[0]->atlasIndex(), 20u);
    EXPECT_EQ(s[2]->atlasIndex(), 30u);
    EXPECT_EQ(batch->searchNewPositionInChildrenForZ(5), 3u);
    EXPECT_EQ(batch->searchNewPositionInChildrenForZ(4), 1u);
    unsigned int oldIndex = 0, newIndex = 0;
    batch->getCurrentIndex(&oldIndex, &newIndex, s[1], 9);
    EXPECT_EQ(oldIndex, 0u);
    EXPECT_EQ(newIndex, 2u);  // last, after taking it out
    batch->reorderChild(s[1], 9);
    EXPECT_EQ(batch->children()->objectAtIndex(2), s[1]);
    EXPECT_EQ(s[0]->atlasIndex(), 0u);
    EXPECT_EQ(s[2]->atlasIndex(), 10u);
    EXPECT_EQ(s[1]->atlasIndex(), 40u);
    // A reorder to the z a child already has moves nothing, even the first of two equal children.
    batch->reorderChild(s[0], 5);
    EXPECT_EQ(batch->children()->objectAtIndex(0), s[0]);
    EXPECT_EQ(batch->children()->objectAtIndex(1), s[2]);
    EXPECT_EQ(s[0]->atlasIndex(), 0u);
    EXPECT_EQ(s[2]->atlasIndex(), 10u);
    s[0]->setZOrder(5);  // through the property: the same
    EXPECT_EQ(batch->children()->objectAtIndex(0), s[0]);
    EXPECT_EQ(s[0]->atlasIndex(), 0u);
    EXPECT_EQ(CCParticleBatchNode::batchNodeWithTexture(texture, kCCTextureAtlasMaxCapacity + 1), nullptr);
}

TEST_F(ParticleQuadTest, PresetsHoldTheirValues) {
    CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480));
    struct Case {
        const char* name;
        CCParticleSystemQuad* (*make)(unsigned int);
        unsigned int defaultCount;
        float duration, life, rateFor100;
        CGPoint position;
        bool additive;
    };
#define PRESET(T) #T, [](unsigned int n) -> CCParticleSystemQuad* { return CCParticleSystem::particleWithTotalParticles<T>(n); }
    const Case cases[] = {
        {PRESET(CCParticleFireworks), 1500, -1, 3.5f, 100 / 3.5f, ccp(160, 240), false},
        {PRESET(CCParticleFire), 250, -1, 3, 100 / 3.f, ccp(160, 60), true},
        {PRESET(CCParticleSun), 350, -1, 1, 100, ccp(160, 240), true},
        {PRESET(CCParticleGalaxy), 200, -1, 4, 25, ccp(160, 240), true},
        {PRESET(CCParticleFlower), 250, -1, 4, 25, ccp(160, 240), true},
        {PRESET(CCParticleMeteor), 150, -1, 2, 50, ccp(160, 240), true},
        {PRESET(CCParticleSpiral), 500, -1, 12, 100 / 12.f, ccp(160, 240), false},
        {PRESET(CCParticleExplosion), 700, 0.1f, 5, 1000, ccp(160, 240), false},
        {PRESET(CCParticleSmoke), 200, -1, 4, 25, ccp(160, 0), false},
        {PRESET(CCParticleSnow), 700, -1, 45, 10, ccp(160, 490), false},
        {PRESET(CCParticleRain), 1000, -1, 4.5f, 20, ccp(160, 480), false},
    };
#undef PRESET
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCParticleSystemQuad* s = c.make(100);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->totalParticles(), 100u);
        EXPECT_FLOAT_EQ(s->duration(), c.duration);
        EXPECT_FLOAT_EQ(s->life(), c.life);
        EXPECT_FLOAT_EQ(s->emissionRate(), c.rateFor100);
        EXPECT_EQ(s->position(), c.position);
        EXPECT_EQ(s->blendAdditive(), c.additive);
        EXPECT_EQ(s->emitterMode(), kCCParticleModeGravity);
        EXPECT_FLOAT_EQ(s->endSize(), kCCParticleStartSizeEqualToEndSize);
    }
    EXPECT_EQ(CCNode::node<CCParticleExplosion>()->totalParticles(), 700u);
    EXPECT_EQ(CCNode::node<CCParticleRain>()->totalParticles(), 1000u);
    EXPECT_EQ(CCParticleSnow::preset().posVarFx, 0.5f);
    CCParticleGalaxy* galaxy = CCNode::node<CCParticleGalaxy>();
    EXPECT_FLOAT_EQ(galaxy->radialAccel(), -80);
    EXPECT_FLOAT_EQ(galaxy->tangentialAccel(), 80);
    EXPECT_EQ(CCNode::node<CCParticleMeteor>()->gravity(), ccp(-200, 200));
    CCParticleFire* fire = CCNode::node<CCParticleFire>();
    EXPECT_EQ(fire->posVar(), ccp(40, 20));
    EXPECT_EQ(fire->startColor(), ccc4f(0.76f, 0.25f, 0.12f, 1));
}

TEST_F(ParticleQuadTest, AnExplosionEmitsEverythingInItsDurationAndRemovesItself) {
    CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480));
    CCNode* parent = CCNode::node();
    parent->onEnter();
    auto* boom = CCParticleSystem::particleWithTotalParticles<CCParticleExplosion>(100);
    boom->setAutoRemoveOnFinish(true);
    parent->addChild(boom);
    for (int i = 0; i < 7; ++i) tick(1.f / 60);
    EXPECT_EQ(boom->particleCount(), 100u);  // 100 ÷ 0.1 s: all born within the duration
    EXPECT_FALSE(boom->isActive());
    int frames = 0;
    while (parent->childrenCount() > 0 && frames < 60 * 10) {
        tick(1.f / 60);
        ++frames;
    }
    EXPECT_EQ(parent->childrenCount(), 0u);
    EXPECT_GT(frames, 60 * 2);  // lives 5 ± 2 s
    parent->onExit();
}

// A system with no live particle (not started yet, or every particle dead) covers no pixel: it issues no
// draw call, alone or between batched sprites, and one particle makes it draw again.
TEST_F(ParticleQuadTest, ASystemWithNoLiveParticleIssuesNoDrawCall) {
    CCParticleSystemQuad* s = quadSystem(10, 0, 5);
    s->update(0.1f);
    ASSERT_EQ(s->particleIdx(), 0u);
    const unsigned long calls = ccDrawCallCount;
    s->draw();
    EXPECT_EQ(ccDrawCallCount, calls);
    s->addParticle();
    s->update(0.1f);
    ASSERT_EQ(s->particleIdx(), 1u);
    s->draw();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

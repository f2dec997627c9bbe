// The particle simulation: emission over time, life and size rules, motion, position types, reset and
// stop, automatic removal, and the random source it draws from.
#include <gtest/gtest.h>

#include "ParticleTestSupport.h"
#include "math/CGPointExtension.h"
#include "support/CCArray.h"

using namespace particletest;

namespace {

class ParticleSystemTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        fixRandom(kRandomMid);
    }
};

}  // namespace

TEST_F(ParticleSystemTest, EmitsAtItsRateAndKeepsTheRemainder) {
    struct Case {
        float rate, dt;
        int steps;
        unsigned int expected;
    };
    // 10 a second, 0.25 s: 0.25 > 0.1 and 0.15 > 0.1 emit, 0.05 is kept. Exactly one interval does not
    // emit (the counter must be above it).
    const Case cases[] = {{10, 0.25f, 1, 2}, {10, 0.1f, 1, 0}, {10, 0.1001f, 1, 1}, {4, 0.5f, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " per second, " << c.steps << " × " << c.dt);
        RecordingSystem* s = plainSystem<RecordingSystem>(100, c.rate, 10);
        for (int i = 0; i < c.steps; ++i) s->update(c.dt);
        EXPECT_EQ(s->particleCount(), c.expected);
    }
    RecordingSystem* s = plainSystem<RecordingSystem>(100, 10, 10);
    s->update(0.25f);
    s->update(0.2f);
    EXPECT_EQ(s->particleCount(), 4u);  // the kept 0.05 + 0.2 = 0.25: two more
}

TEST_F(ParticleSystemTest, AFullSystemBanksNoEmissionTime) {
    RecordingSystem* s = plainSystem<RecordingSystem>(2, 10, 0.34f);
    s->update(0.25f);  // 2 born (and aged 0.25), 0.05 kept, full
    ASSERT_TRUE(s->isFull());
    s->update(0.05f);  // full: nothing accumulates
    s->update(0.05f);  // both die
    EXPECT_EQ(s->particleCount(), 0u);
    s->update(0.04f);  // counter 0.05 + 0.04: not above 0.1 yet, no burst of banked time
    EXPECT_EQ(s->particleCount(), 0u);
    s->update(0.02f);
    EXPECT_EQ(s->particleCount(), 1u);
}

TEST_F(ParticleSystemTest, DurationStopsTheSystemInTheFirstStepPastIt) {
    RecordingSystem* s = plainSystem<RecordingSystem>(1000, 10, 100);
    s->setDuration(1);
    int steps = 0;
    while (s->isActive() && steps < 200) {
        s->update(1.f / 60);
        ++steps;
    }
    EXPECT_EQ(steps, 61);  // 60 steps of 1/60 sum to 1 s in single precision, which is not past it
    EXPECT_FLOAT_EQ(s->elapsed(), 1);  // stopping sets the elapsed time to the duration
    const unsigned int emitted = s->particleCount();
    s->update(1);
    EXPECT_EQ(s->particleCount(), emitted);  // stopped: no more particles, the live ones live on

    RecordingSystem* forever = plainSystem<RecordingSystem>(10, 1, 100);
    for (int i = 0; i < 600; ++i) forever->update(1);
    EXPECT_TRUE(forever->isActive());
}

TEST_F(ParticleSystemTest, ARateOfZeroStopsEmissionAndTheClockButParticlesAge) {
    RecordingSystem* s = plainSystem<RecordingSystem>(10, 10, 1);
    s->setDuration(0.5f);
    s->update(0.15f);
    ASSERT_EQ(s->particleCount(), 1u);
    s->setEmissionRate(0);
    s->update(0.6f);
    EXPECT_TRUE(s->isActive());  // the duration clock stood still
    EXPECT_FLOAT_EQ(s->elapsed(), 0.15f);
    s->update(0.5f);
    EXPECT_EQ(s->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, LifeSizeAndSpinFollowTheirRules) {
    struct Case {
        const char* name;
        long random;
        float life, lifeVar, startSize, startSizeVar, endSize;
        float ttl, size, deltaSize;
    };
    const Case cases[] = {
        {"no variance", kRandomMid, 2, 1, 10, 4, 2, 2, 10, -4},
        {"lowest variance", kRandomLow, 2, 1, 10, 4, 2, 1, 6, -4},
        {"highest variance", kRandomHigh, 2, 1, 10, 4, 2, 3, 14, -4},
        {"life below zero", kRandomLow, 1, 2, 10, 0, 2, 0, 10, -INFINITY},
        {"size below zero", kRandomLow, 2, 0, 1, 4, 20, 2, 0, 10},
        {"end size keeps start", kRandomMid, 2, 0, 10, 0, kCCParticleStartSizeEqualToEndSize, 2, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixRandom(c.random);
        CCParticleSystem* s = plainSystem(5, 1, c.life);
        s->setLifeVar(c.lifeVar);
        s->setStartSize(c.startSize);
        s->setStartSizeVar(c.startSizeVar);
        s->setEndSize(c.endSize);
        s->setStartSpin(30);
        s->setEndSpin(90);
        ASSERT_TRUE(s->addParticle());
        const sCCParticle& p = s->particles()[0];
        EXPECT_FLOAT_EQ(p.timeToLive, c.ttl);
        EXPECT_FLOAT_EQ(p.size, c.size);
        if (std::isinf(c.deltaSize)) EXPECT_TRUE(std::isinf(p.deltaSize));
        else EXPECT_FLOAT_EQ(p.deltaSize, c.deltaSize);
        EXPECT_FLOAT_EQ(p.rotation, 30);
    }
}

TEST_F(ParticleSystemTest, SizesNeverShrinkBelowZeroAndDeadParticlesAreNotHandedOn) {
    RecordingSystem* s = plainSystem<RecordingSystem>(5, 0, 2);
    s->setStartSize(10);
    s->setEndSize(0);
    s->addParticle();
    s->update(1.5f);
    ASSERT_EQ(s->sizes.size(), 1u);
    EXPECT_FLOAT_EQ(s->sizes[0], 2.5f);
    s->sizes.clear();
    s->particles()[0].deltaSize = -100;  // overshoot
    s->update(0.1f);
    EXPECT_FLOAT_EQ(s->sizes.at(0), 0);

    // A life of 0 dies in the next update, before it is handed to the hook.
    RecordingSystem* z = plainSystem<RecordingSystem>(5, 0, 0);
    z->addParticle();
    z->updateWithNoTime();
    EXPECT_EQ(z->particleCount(), 0u);
    EXPECT_TRUE(z->positions.empty());
}

TEST_F(ParticleSystemTest, ColoursAreClampedAtBirthAndInterpolated) {
    fixRandom(kRandomHigh);
    CCParticleSystem* s = plainSystem(5, 1, 2);
    s->setStartColor(ccc4f(0.8f, 0.5f, 0, 1));
    s->setStartColorVar(ccc4f(0.5f, 0, 0, 0));
    s->setEndColor(ccc4f(0, 0, 1, 0));
    s->addParticle();
    const sCCParticle& p = s->particles()[0];
    EXPECT_FLOAT_EQ(p.color.r, 1);  // 1.3 clamped
    EXPECT_FLOAT_EQ(p.deltaColor.r, -0.5f);
    EXPECT_FLOAT_EQ(p.deltaColor.a, -0.5f);
    s->update(1);
    EXPECT_FLOAT_EQ(s->particles()[0].color.b, 0.5f);
}

TEST_F(ParticleSystemTest, GravityAndRadiusMotion) {
    RecordingSystem* g = plainSystem<RecordingSystem>(5, 0, 10);
    g->setPositionType(kCCPositionTypeGrouped);
    g->setAngle(0);
    g->setSpeed(10);
    g->setGravity(ccp(0, -10));
    g->addParticle();
    g->update(0.5f);
    EXPECT_FLOAT_EQ(g->particles()[0].modeA.dir.x, 10);
    EXPECT_FLOAT_EQ(g->particles()[0].modeA.dir.y, -5);
    EXPECT_FLOAT_EQ(g->positions.at(0).x, 5);
    EXPECT_FLOAT_EQ(g->positions.at(0).y, -2.5f);

    // Radial acceleration pushes away from the origin, tangential turns counter-clockwise.
    RecordingSystem* r = plainSystem<RecordingSystem>(5, 0, 10);
    r->setPositionType(kCCPositionTypeGrouped);
    r->setSourcePosition(ccp(10, 0));
    r->setRadialAccel(4);
    r->setTangentialAccel(2);
    r->addParticle();
    r->update(1);
    EXPECT_FLOAT_EQ(r->particles()[0].modeA.dir.x, 4);
    EXPECT_FLOAT_EQ(r->particles()[0].modeA.dir.y, 2);

    // Radius mode: the end radius −1 keeps the radius; the position circles the origin.
    RecordingSystem* b = plainSystem<RecordingSystem>(5, 0, 10);
    b->setPositionType(kCCPositionTypeGrouped);
    b->setEmitterMode(kCCParticleModeRadius);
    b->setStartRadius(50);
    b->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
    b->setRotatePerSecond(90);
    b->setAngle(0);
    b->addParticle();
    b->update(1);
    const sCCParticle& p = b->particles()[0];
    EXPECT_FLOAT_EQ(p.modeB.radius, 50);
    EXPECT_FLOAT_EQ(p.modeB.deltaRadius, 0);
    EXPECT_NEAR(b->positions.at(0).x, 0, 1e-4);
    EXPECT_NEAR(b->positions.at(0).y, -50, 1e-4);

    b->setEndRadius(10);
    b->addParticle();
    EXPECT_FLOAT_EQ(b->particles()[1].modeB.deltaRadius, -4);
}

TEST_F(ParticleSystemTest, PositionTypesAfterTheEmitterMoves) {
    struct Case {
        int type;
        float afterNodeMove, afterParentMove;  // x handed to the hook
    };
    // Born at x 0 (node space). Node moved +100: free and relative stay where they were born (−100 in
    // node space), grouped moves with it (0). Parent moved +50 as well: only free compensates for it.
    const Case cases[] = {{kCCPositionTypeFree, -100, -150}, {kCCPositionTypeRelative, -100, -100},
                          {kCCPositionTypeGrouped, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CCNode* parent = CCNode::node();
        RecordingSystem* s = plainSystem<RecordingSystem>(5, 0, 10);
        parent->addChild(s);
        s->setPositionType(c.type);
        s->addParticle();
        s->setPosition(ccp(100, 0));
        s->updateWithNoTime();
        EXPECT_FLOAT_EQ(s->positions.at(0).x, c.afterNodeMove);
        parent->setPosition(ccp(50, 0));
        s->updateWithNoTime();
        EXPECT_FLOAT_EQ(s->positions.at(1).x, c.afterParentMove);
    }
}

TEST_F(ParticleSystemTest, ResetKillsEveryLiveParticleInTheNextUpdate) {
    RecordingSystem* s = plainSystem<RecordingSystem>(10, 20, 5);
    s->setDuration(0.2f);
    s->update(0.27f);
    ASSERT_FALSE(s->isActive());
    ASSERT_EQ(s->particleCount(), 5u);
    s->resetSystem();
    EXPECT_TRUE(s->isActive());
    EXPECT_FLOAT_EQ(s->elapsed(), 0);
    s->setEmissionRate(0);
    s->updateWithNoTime();
    EXPECT_EQ(s->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, DeadParticlesAreReplacedByTheLastLiveOne) {
    CCParticleSystem* s = plainSystem(4, 0, 10);
    for (int i = 0; i < 4; ++i) {
        s->addParticle();
        s->particles()[i].size = static_cast<float>(i);
    }
    s->particles()[1].timeToLive = 0.01f;
    s->update(0.1f);
    ASSERT_EQ(s->particleCount(), 3u);
    EXPECT_EQ(s->particles()[0].size, 0);
    EXPECT_EQ(s->particles()[1].size, 3);  // the last one moved into the hole
    EXPECT_EQ(s->particles()[2].size, 2);
}

TEST_F(ParticleSystemTest, AnInvisibleSystemEmitsButNothingAges) {
    RecordingSystem* s = plainSystem<RecordingSystem>(10, 10, 0.5f);
    s->setVisible(false);
    s->update(0.32f);  // 3 born, 0.02 kept
    s->update(0.34f);  // 0.36: 3 more
    EXPECT_EQ(s->particleCount(), 6u);
    EXPECT_FLOAT_EQ(s->particles()[0].timeToLive, 0.5f);
    EXPECT_TRUE(s->positions.empty());
    EXPECT_EQ(s->particleIdx(), 0u);
}

TEST_F(ParticleSystemTest, AutoRemoveLeavesTheParentInTheUpdateOfTheLastDeath) {
    const long before = NSObject::liveObjectCount();
    {
        AutoreleasePool frame;
        CCNode* parent = CCNode::node();
        parent->retain();
        parent->onEnter();
        RecordingSystem* s = plainSystem<RecordingSystem>(3, 100, 0.1f);
        s->setDuration(0.01f);
        s->setAutoRemoveOnFinish(true);
        parent->addChild(s);
        frame.drain();  // the parent holds the system (and the scheduler its update)
        tick(0.02f);     // emits 2, then the duration runs out
        EXPECT_EQ(parent->childrenCount(), 1u);
        const int postSteps = s->postSteps;
        tick(0.2f);  // every particle dies: removed in this very update
        EXPECT_EQ(parent->childrenCount(), 0u);
        EXPECT_EQ(s->postSteps, postSteps);  // no postStep in the update that removed it
        EXPECT_EQ(s->parent(), nullptr);
        frame.drain();  // the last reference goes with the frame
        tick(0.1f);     // and it is no longer updated
        parent->onExit();
        parent->release();
    }
    EXPECT_EQ(NSObject::liveObjectCount(), before);

    // A system that never emitted is never removed.
    CCNode* parent = CCNode::node();
    RecordingSystem* idle = plainSystem<RecordingSystem>(3, 0, 1);
    idle->setAutoRemoveOnFinish(true);
    parent->addChild(idle);
    idle->update(1);
    EXPECT_EQ(parent->childrenCount(), 1u);
}

TEST_F(ParticleSystemTest, TransformSettersMarkTheSystemUntilTheNextVisibleUpdate) {
    CCParticleSystem* s = plainSystem(3, 0, 1);
    EXPECT_FALSE(s->transformSystemDirty());
    s->setScale(2);
    EXPECT_TRUE(s->transformSystemDirty());
    s->update(0);
    EXPECT_FALSE(s->transformSystemDirty());
    s->setRotation(10);
    s->setVisible(false);
    s->update(0);
    EXPECT_TRUE(s->transformSystemDirty());
}

TEST_F(ParticleSystemTest, CapacityAndBlendRules) {
    EXPECT_EQ(CCParticleSystem::particleWithTotalParticles(kCCParticleMaxTotalParticles + 1), nullptr);
    CCParticleSystem* s = CCParticleSystem::particleWithTotalParticles(kCCParticleMaxTotalParticles);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CCNode::node<CCParticleSystem>()->totalParticles(), 150u);
    s->setTotalParticles(10);
    EXPECT_EQ(s->totalParticles(), 10u);
    s->setTotalParticles(kCCParticleMaxTotalParticles + 1);  // the base class cannot grow
    EXPECT_EQ(s->totalParticles(), 10u);

    EXPECT_EQ(s->blendFunc().src, static_cast<GLenum_t>(GL_ONE));
    s->setBlendAdditive(true);
    EXPECT_TRUE(s->blendAdditive());
    EXPECT_EQ(s->blendFunc().dst, static_cast<GLenum_t>(GL_ONE));
    s->setBlendAdditive(false);
    EXPECT_FALSE(s->blendAdditive());
    EXPECT_EQ(s->blendFunc().src, static_cast<GLenum_t>(GL_ONE));  // no texture: premultiplied form
}

TEST(RandomSource, DefaultIsTheCLibraryAndAScopedSequenceRepeats) {
    srandom(7);
    const long a = random();
    ccSeedRandom(7);
    EXPECT_EQ(ccRandom(), a);

    std::vector<long> first, second;
    {
        ccScopedRandomSource fixed(42);
        for (int i = 0; i < 5; ++i) first.push_back(ccRandom());
        ccSeedRandom(42);
        for (int i = 0; i < 5; ++i) second.push_back(ccRandom());
        for (long v : first) EXPECT_TRUE(v >= 0 && v <= 0x7FFFFFFFL);
    }
    EXPECT_EQ(first, second);
    srandom(7);
    random();
    ccSeedRandom(7);
    EXPECT_EQ(ccRandom(), a);  // the C library's again

    ccSetRandomSource([] { return -1L; });  // masked into range
    EXPECT_EQ(ccRandom(), 0x7FFFFFFFL);
    ccSetRandomSource([] { return 1L << 30; });
    EXPECT_EQ(ccRandomMinus1To1(), 0.f);
    ccSetRandomSource([] { return 0L; });
    EXPECT_EQ(ccRandomMinus1To1(), -1.f);
    ccSetRandomSource([] { return 0x7FFFFFFFL; });
    EXPECT_EQ(ccRandomMinus1To1(), 1.f);

    // Arrays draw from the same source.
    CCArray* arr = CCArray::arrayWithObjects({CCNode::node(), CCNode::node(), CCNode::node()});
    ccSetRandomSource([] { return 0x7FFFFFFFL; });
    EXPECT_EQ(arr->randomObject(), arr->objectAtIndex(2));
    ccSetRandomSource([] { return 0L; });
    EXPECT_EQ(arr->randomObject(), arr->objectAtIndex(0));
    ccResetRandomSource();
}

/*
 * Each effect class here is a table of emitter values plus an initialiser that pours the table
 * into a quad particle system. A class's `init` takes the default count from `preset()` and passes
 * it to `initWithTotalParticles`, which first lets the base allocate slots and reset its state,
 * then calls `ccApplyParticlePreset`. That order matters, because the base init resets duration,
 * mode and blending, and the emission rate is worked out from the count it stored. The tables are
 * shared and constant, so changing a system after creation does not affect others of its class.
 */
#include "particles/CCParticleExamples.h"

#include "director/CCDirector.h"
#include "render/CCTextureCache.h"

// Copies the table into the system through its setters. The window size is read once, here, so an
// effect does not move by itself if the window changes later.
void ccApplyParticlePreset(CCParticleSystemQuad* s, const ccParticlePreset& p) {
    s->setDuration(p.duration);
    s->setEmitterMode(kCCParticleModeGravity);
    s->setGravity(p.gravity);
    s->setSpeed(p.speed);
    s->setSpeedVar(p.speedVar);
    s->setRadialAccel(p.radialAccel);
    s->setRadialAccelVar(p.radialAccelVar);
    s->setTangentialAccel(p.tangentialAccel);
    s->setTangentialAccelVar(p.tangentialAccelVar);
    s->setAngle(p.angle);
    s->setAngleVar(p.angleVar);
    const CGSize win = CCDirector::sharedDirector()->winSize();
    // For CCParticleFire in a 480 × 320 window this gives (480 × 0.5 + 0, 320 × 0 + 60) = (240,
    // 60). CCParticleSnow gives (240, 330), just above the top edge, and its variance of 240
    // spreads it over the full width.
    s->setPosition(ccp(win.width * p.posFx + p.posDx, win.height * p.posFy + p.posDy));
    s->setPosVar(ccp(win.width * p.posVarFx + p.posVarDx, win.height * p.posVarFy + p.posVarDy));
    s->setLife(p.life);
    s->setLifeVar(p.lifeVar);
    s->setStartSize(p.startSize);
    s->setStartSizeVar(p.startSizeVar);
    // The table holds no end size; this marker makes `initParticle` keep the start size for the
    // whole life.
    s->setEndSize(kCCParticleStartSizeEqualToEndSize);
    // The fixed rate is tested first because snow and rain carry a divisor of 0. Otherwise fire
    // with 100 particles emits 100 / 3 ≈ 33.3 a second, and the explosion 700 / 0.1 = 7000 a
    // second, which fits its whole count into its 0.1 s duration.
    s->setEmissionRate(p.fixedRate != 0 ? p.fixedRate
                                         : static_cast<float>(s->totalParticles()) / p.rateDivisor);
    s->setStartColor(p.startColor);
    s->setStartColorVar(p.startColorVar);
    s->setEndColor(p.endColor);
    s->setEndColorVar(p.endColorVar);
    // The texture goes in before the blending, since `setBlendAdditive(false)` picks its factors
    // by the texture's premultiplied alpha.
    s->setTexture(CCTextureCache::sharedTextureCache()->addImage("fire.png"));
    s->setBlendAdditive(p.additive);
}

namespace {
// Used in the tables as a colour variance, where it means that no channel varies.
constexpr ccColor4F kClear{0, 0, 0, 0};
// As an end colour under additive blending, black adds nothing to the picture, so the particle
// fades out.
constexpr ccColor4F kBlack{0, 0, 0, 1};
}  // namespace

// The values fill ccParticlePreset by position, so a field added, removed or moved in that struct
// must be matched in every list below. The table is built on the first call of `preset()`. If the
// base init fails, no preset value is applied.
#define CC_PARTICLE_PRESET_DEFINE(Name, ...)                                  \
    const ccParticlePreset& Name::preset() {                                  \
        static const ccParticlePreset p{__VA_ARGS__};                         \
        return p;                                                             \
    }                                                                         \
    bool Name::initWithTotalParticles(unsigned int count) {                   \
        if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false; \
        ccApplyParticlePreset(this, preset());                                \
        return true;                                                          \
    }

// count, duration, gravity, speed ± var, radial ± var, tangential ± var, angle ± var,
// position (fx, dx, fy, dy), position variance (fx, dx, fy, dy), life ± var, size ± var,
// fixed rate, rate divisor, colours (start, start var, end, end var), additive.
CC_PARTICLE_PRESET_DEFINE(CCParticleFireworks, 1500, -1, ccp(0, -90), 180, 50, 0, 0, 0, 0, 90, 20,
                          0.5f, 0, 0.5f, 0, 0, 0, 0, 0, 3.5f, 1, 8, 2, 0, 3.5f,
                          {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f},
                          {0.1f, 0.1f, 0.1f, 0.2f}, false)
CC_PARTICLE_PRESET_DEFINE(CCParticleFire, 250, -1, ccp(0, 0), 60, 20, 0, 0, 0, 0, 90, 10,
                          0.5f, 0, 0, 60, 0, 40, 0, 20, 3, 0.25f, 54, 10, 0, 3,
                          {0.76f, 0.25f, 0.12f, 1}, kClear, kBlack, kClear, true)
CC_PARTICLE_PRESET_DEFINE(CCParticleSun, 350, -1, ccp(0, 0), 20, 5, 0, 0, 0, 0, 90, 360,
                          0.5f, 0, 0.5f, 0, 0, 0, 0, 0, 1, 0.5f, 30, 10, 0, 1,
                          {0.76f, 0.25f, 0.12f, 1}, kClear, kBlack, kClear, true)
CC_PARTICLE_PRESET_DEFINE(CCParticleGalaxy, 200, -1, ccp(0, 0), 60, 10, -80, 0, 80, 0, 90, 360,
                          0.5f, 0, 0.5f, 0, 0, 0, 0, 0, 4, 1, 37, 10, 0, 4,
                          {0.12f, 0.25f, 0.76f, 1}, kClear, kBlack, kClear, true)
CC_PARTICLE_PRESET_DEFINE(CCParticleFlower, 250, -1, ccp(0, 0), 80, 10, -60, 0, 15, 0, 90, 360,
                          0.5f, 0, 0.5f, 0, 0, 0, 0, 0, 4, 1, 30, 10, 0, 4,
                          {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, kBlack, kClear, true)
CC_PARTICLE_PRESET_DEFINE(CCParticleMeteor, 150, -1, ccp(-200, 200), 15, 5, 0, 0, 0, 0, 90, 360,
                          0.5f, 0, 0.5f, 0, 0, 0, 0, 0, 2, 1, 60, 10, 0, 2,
                          {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kBlack, kClear, true)
CC_PARTICLE_PRESET_DEFINE(CCParticleSpiral, 500, -1, ccp(0, 0), 150, 0, -380, 0, 45, 0, 90, 0,
                          0.5f, 0, 0.5f, 0, 0, 0, 0, 0, 12, 0, 20, 0, 0, 12,
                          {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1},
                          {0.5f, 0.5f, 0.5f, 0}, false)
CC_PARTICLE_PRESET_DEFINE(CCParticleExplosion, 700, 0.1f, ccp(0, 0), 70, 40, 0, 0, 0, 0, 90, 360,
                          0.5f, 0, 0.5f, 0, 0, 0, 0, 0, 5, 2, 15, 10, 0, 0.1f,
                          {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0},
                          {0.5f, 0.5f, 0.5f, 0}, false)
CC_PARTICLE_PRESET_DEFINE(CCParticleSmoke, 200, -1, ccp(0, 0), 25, 10, 0, 0, 0, 0, 90, 5,
                          0.5f, 0, 0, 0, 0, 20, 0, 0, 4, 1, 60, 10, 0, 4,
                          {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, kBlack, kClear, false)
CC_PARTICLE_PRESET_DEFINE(CCParticleSnow, 700, -1, ccp(0, -1), 5, 1, 0, 1, 0, 1, -90, 5,
                          0.5f, 0, 1, 10, 0.5f, 0, 0, 0, 45, 15, 10, 5, 10, 0,
                          {1, 1, 1, 1}, kClear, {1, 1, 1, 0}, kClear, false)
CC_PARTICLE_PRESET_DEFINE(CCParticleRain, 1000, -1, ccp(10, -10), 130, 30, 0, 1, 0, 1, -90, 5,
                          0.5f, 0, 1, 0, 0.5f, 0, 0, 0, 4.5f, 0, 4, 2, 20, 0,
                          {0.7f, 0.8f, 1, 1}, kClear, {0.7f, 0.8f, 1, 0.5f}, kClear, false)

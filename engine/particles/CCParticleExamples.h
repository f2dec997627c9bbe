// Eleven ready-made effects, each a quad particle system whose initWithTotalParticles fixes every
// emitter parameter: fireworks, fire, sun, galaxy, flower, meteor, spiral, explosion, smoke, snow and
// rain. All use the image "fire.png" from the texture cache and gravity mode; they are placed from the
// director's window size at the moment they are made.
//
//   CCParticleFire* fire = CCParticleSystem::particleWithTotalParticles<CCParticleFire>(100);
//   CCParticleExplosion* boom = CCNode::node<CCParticleExplosion>();   // its default count, 700
#pragma once

#include "particles/CCParticleSystemQuad.h"

// The values a preset fixes (the table the presets are made from).
struct ccParticlePreset {
    unsigned int defaultCount;
    float duration;
    CGPoint gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    // Position as fractions of the window plus an offset in points: (fx × w + dx, fy × h + dy).
    float posFx, posDx, posFy, posDy;
    float posVarFx, posVarDx, posVarFy, posVarDy;
    float life, lifeVar;
    float startSize, startSizeVar;
    // Particles a second: when 0, the count divided by `rateDivisor` (the life, or the duration).
    float fixedRate, rateDivisor;
    ccColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
};

// Applies a preset to a system made with `count` slots (sets the values, the texture and the blending).
void ccApplyParticlePreset(CCParticleSystemQuad* system, const ccParticlePreset& preset);

#define CC_PARTICLE_PRESET_CLASS(Name)                                  \
    class Name : public CCParticleSystemQuad {                          \
    public:                                                             \
        static const ccParticlePreset& preset();                        \
        bool init() override { return initWithTotalParticles(preset().defaultCount); } \
        bool initWithTotalParticles(unsigned int count) override;       \
    };

CC_PARTICLE_PRESET_CLASS(CCParticleFireworks)
CC_PARTICLE_PRESET_CLASS(CCParticleFire)
CC_PARTICLE_PRESET_CLASS(CCParticleSun)
CC_PARTICLE_PRESET_CLASS(CCParticleGalaxy)
CC_PARTICLE_PRESET_CLASS(CCParticleFlower)
CC_PARTICLE_PRESET_CLASS(CCParticleMeteor)
CC_PARTICLE_PRESET_CLASS(CCParticleSpiral)
CC_PARTICLE_PRESET_CLASS(CCParticleExplosion)
CC_PARTICLE_PRESET_CLASS(CCParticleSmoke)
CC_PARTICLE_PRESET_CLASS(CCParticleSnow)
CC_PARTICLE_PRESET_CLASS(CCParticleRain)

#undef CC_PARTICLE_PRESET_CLASS

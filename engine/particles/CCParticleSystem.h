// CCParticleSystem: the particle emitter. Every frame it creates particles at a steady rate, moves each
// live particle by gravity or radius motion, interpolates colour, size and spin over its life, and hands
// each live particle with its final position to `updateQuadWithParticle`, which subclasses fill in. This
// class keeps the state and the simulation and draws nothing; CCParticleSystemQuad draws.
//
//   CCParticleSystemQuad* fx = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("boom.plist");
//   if (fx) { fx->setAutoRemoveOnFinish(true); layer->addChild(fx); }   // nil for a bad file
//
// Random values come from the engine's random source (support/ccRandom.h), so tests can fix them.
// Definition files are outside data: they are read through the bounded property-list reader, their
// capacity must lie in 1 … kCCParticleMaxTotalParticles, and the texture name they give is resolved
// through the file lookup (absolute names, ".." components and NULs are refused).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nodes/CCNode.h"
#include "sprites/CCTextureProtocol.h"

class CCParticleBatchNode;
class CCTexture2D;
class NSDictionary;

// Duration of a system that emits forever; end size / end radius that keep the start value.
constexpr float kCCParticleDurationInfinity = -1.f;
constexpr float kCCParticleStartSizeEqualToEndSize = -1.f;
constexpr float kCCParticleStartRadiusEqualToEndRadius = -1.f;
// The most particles one system holds: its quads are drawn through 16-bit indices.
constexpr unsigned int kCCParticleMaxTotalParticles = 65536 / 4;

enum { kCCParticleModeGravity = 0, kCCParticleModeRadius = 1 };
enum tCCPositionType { kCCPositionTypeFree = 0, kCCPositionTypeRelative = 1, kCCPositionTypeGrouped = 2 };

// The state of one particle.
struct sCCParticle {
    CGPoint pos;
    CGPoint startPos;
    ccColor4F color;
    ccColor4F deltaColor;
    float size = 0;
    float deltaSize = 0;
    float rotation = 0;
    float deltaRotation = 0;
    float timeToLive = 0;
    uint32_t atlasIndex = 0;
    struct {
        CGPoint dir;  // points per second
        float radialAccel = 0;
        float tangentialAccel = 0;
    } modeA;  // gravity mode
    struct {
        float angle = 0;             // radians
        float degreesPerSecond = 0;  // radians per second, despite the name
        float radius = 0;
        float deltaRadius = 0;
    } modeB;  // radius mode
};

class CCParticleSystem : public CCNode, public CCTextureProtocol {
public:
    // Class constructors build the class named by T (the quad system, a preset, a game subclass).
    template <class T = CCParticleSystem>
    static T* particleWithFile(const std::string& file) {
        return obelCreate<T>([&](T* s) { return s->initWithFile(file); });
    }
    template <class T = CCParticleSystem>
    static T* particleWithTotalParticles(unsigned int count) {
        return obelCreate<T>([&](T* s) { return s->initWithTotalParticles(count); });
    }

    CCParticleSystem();
    ~CCParticleSystem() override;

    // initWithTotalParticles(150).
    bool init() override;
    // Reads a particle definition file; false (nil) when it is missing, not a regular file, larger than
    // kMaxFileSize, not a dictionary, or holds an unusable capacity.
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithDictionary(NSDictionary* dictionary);
    virtual bool initWithDictionary(NSDictionary* dictionary, const std::string& dirname);
    // Allocates `count` particle slots (1 … kCCParticleMaxTotalParticles; 0 gives an empty system) and
    // schedules `update` at priority 1.
    virtual bool initWithTotalParticles(unsigned int count);

    std::string description() const override;

    virtual void initParticle(sCCParticle* particle);
    virtual bool addParticle();
    virtual void stopSystem();
    virtual void resetSystem();
    virtual bool isFull() const;

    // One simulation step; subclasses that override it call this.
    void update(float dt) override;
    void updateWithNoTime() { update(0.f); }
    // The per-particle hook: called for every live particle with its drawing position.
    virtual void updateQuadWithParticle(sCCParticle* particle, const CGPoint& newPosition);
    // Called after each update of a system that is not in a batch node.
    virtual void postStep() {}

    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override { return _texture.get(); }
    void setBlendFunc(const ccBlendFunc& blendFunc) override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendAdditive(bool additive);
    bool blendAdditive() const;
    void updateBlendFunc();

    // Only stores the count here, and only up to the slots allocated; the quad system grows them.
    virtual void setTotalParticles(unsigned int count);
    unsigned int totalParticles() const { return _totalParticles; }

    CCParticleBatchNode* batchNode() const { return _batchNode; }
    virtual void setBatchNode(CCParticleBatchNode* batchNode);
    unsigned int atlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(unsigned int index) { _atlasIndex = index; }

    void setScale(float s) override;
    void setRotation(float degrees) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;

    // ---- Properties --------------------------------------------------------------------------------
    bool isActive() const { return _active; }
    bool active() const { return _active; }
    unsigned int particleCount() const { return _particleCount; }
    float duration() const { return _duration; }
    void setDuration(float d) { _duration = d; }
    float elapsed() const { return _elapsed; }
    const CGPoint& sourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const CGPoint& p) { _sourcePosition = p; }
    const CGPoint& posVar() const { return _posVar; }
    void setPosVar(const CGPoint& p) { _posVar = p; }
    float life() const { return _life; }
    void setLife(float v) { _life = v; }
    float lifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float angle() const { return _angle; }
    void setAngle(float v) { _angle = v; }
    float angleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }

    // Gravity mode.
    const CGPoint& gravity() const { return _mode.A.gravity; }
    void setGravity(const CGPoint& g) { _mode.A.gravity = g; }
    float speed() const { return _mode.A.speed; }
    void setSpeed(float v) { _mode.A.speed = v; }
    float speedVar() const { return _mode.A.speedVar; }
    void setSpeedVar(float v) { _mode.A.speedVar = v; }
    float tangentialAccel() const { return _mode.A.tangentialAccel; }
    void setTangentialAccel(float v) { _mode.A.tangentialAccel = v; }
    float tangentialAccelVar() const { return _mode.A.tangentialAccelVar; }
    void setTangentialAccelVar(float v) { _mode.A.tangentialAccelVar = v; }
    float radialAccel() const { return _mode.A.radialAccel; }
    void setRadialAccel(float v) { _mode.A.radialAccel = v; }
    float radialAccelVar() const { return _mode.A.radialAccelVar; }
    void setRadialAccelVar(float v) { _mode.A.radialAccelVar = v; }

    // Radius mode.
    float startRadius() const { return _mode.B.startRadius; }
    void setStartRadius(float v) { _mode.B.startRadius = v; }
    float startRadiusVar() const { return _mode.B.startRadiusVar; }
    void setStartRadiusVar(float v) { _mode.B.startRadiusVar = v; }
    float endRadius() const { return _mode.B.endRadius; }
    void setEndRadius(float v) { _mode.B.endRadius = v; }
    float endRadiusVar() const { return _mode.B.endRadiusVar; }
    void setEndRadiusVar(float v) { _mode.B.endRadiusVar = v; }
    float rotatePerSecond() const { return _mode.B.rotatePerSecond; }
    void setRotatePerSecond(float v) { _mode.B.rotatePerSecond = v; }
    float rotatePerSecondVar() const { return _mode.B.rotatePerSecondVar; }
    void setRotatePerSecondVar(float v) { _mode.B.rotatePerSecondVar = v; }

    float startSize() const { return _startSize; }
    void setStartSize(float v) { _startSize = v; }
    float startSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float endSize() const { return _endSize; }
    void setEndSize(float v) { _endSize = v; }
    float endSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const ccColor4F& startColor() const { return _startColor; }
    void setStartColor(const ccColor4F& c) { _startColor = c; }
    const ccColor4F& startColorVar() const { return _startColorVar; }
    void setStartColorVar(const ccColor4F& c) { _startColorVar = c; }
    const ccColor4F& endColor() const { return _endColor; }
    void setEndColor(const ccColor4F& c) { _endColor = c; }
    const ccColor4F& endColorVar() const { return _endColorVar; }
    void setEndColorVar(const ccColor4F& c) { _endColorVar = c; }
    float startSpin() const { return _startSpin; }
    void setStartSpin(float v) { _startSpin = v; }
    float startSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float endSpin() const { return _endSpin; }
    void setEndSpin(float v) { _endSpin = v; }
    float endSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    float emissionRate() const { return _emissionRate; }
    void setEmissionRate(float v) { _emissionRate = v; }
    bool opacityModifyRGB() const { return _opacityModifyRGB; }
    bool doesOpacityModifyRGB() const { return _opacityModifyRGB; }
    void setOpacityModifyRGB(bool v) { _opacityModifyRGB = v; }
    int positionType() const { return _positionType; }
    void setPositionType(int t) { _positionType = t; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    bool autoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    void setAutoRemoveOnFinish(bool v) { _autoRemoveOnFinish = v; }
    int emitterMode() const { return _emitterMode; }
    void setEmitterMode(int m) { _emitterMode = m; }

    // Read access for tests and subclasses: the live particles are slots 0 … particleCount() − 1.
    const sCCParticle* particles() const { return _particles.data(); }
    sCCParticle* particles() { return _particles.data(); }
    // After an update: the number of live particles handed to the hook.
    unsigned int particleIdx() const { return _particleIdx; }
    bool transformSystemDirty() const { return _transformSystemDirty; }

    // Definition files larger than this are refused before reading.
    static constexpr std::size_t kMaxFileSize = 8u << 20;
    // Embedded images that inflate beyond this are refused.
    static constexpr unsigned int kMaxEmbeddedImageSize = 16u << 20;
    // Embedded images decoded so far by all systems (a cached texture is decoded once).
    static unsigned long embeddedImageDecodeCount();

protected:
    // The texture named by a definition (file or embedded image); nullptr when there is none.
    CCTexture2D* textureFromDictionary(NSDictionary* dictionary, const std::string& dirname);
    // The current position the particles of this system are measured against.
    CGPoint currentPosition();
    // The slots that can be made: `count` zeroed particles; false when the count is refused.
    bool allocParticles(unsigned int count);

    bool _active = false;
    float _duration = 0;
    float _elapsed = 0;
    CGPoint _sourcePosition;
    CGPoint _posVar;
    float _angle = 0, _angleVar = 0;
    int _emitterMode = kCCParticleModeGravity;
    struct {
        struct {
            CGPoint gravity;
            float speed = 0, speedVar = 0;
            float tangentialAccel = 0, tangentialAccelVar = 0;
            float radialAccel = 0, radialAccelVar = 0;
        } A;
        struct {
            float startRadius = 0, startRadiusVar = 0;
            float endRadius = 0, endRadiusVar = 0;
            float rotatePerSecond = 0, rotatePerSecondVar = 0;
        } B;
    } _mode;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    float _life = 0, _lifeVar = 0;
    ccColor4F _startColor, _startColorVar, _endColor, _endColorVar;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    std::vector<sCCParticle> _particles;
    unsigned int _totalParticles = 0;
    unsigned int _particleCount = 0;
    unsigned int _allocatedParticles = 0;
    float _emissionRate = 0;
    float _emitCounter = 0;
    Ref<CCTexture2D> _texture;
    ccBlendFunc _blendFunc;
    bool _opacityModifyRGB = false;
    int _positionType = kCCPositionTypeFree;
    bool _autoRemoveOnFinish = false;
    unsigned int _particleIdx = 0;
    CCParticleBatchNode* _batchNode = nullptr;  // not owned: the batch node owns this system
    unsigned int _atlasIndex = 0;
    bool _transformSystemDirty = false;
};

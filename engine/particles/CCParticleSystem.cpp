/*
 * Simulates a particle emitter in a fixed array of slots whose live particles are kept packed at
 * the front. An init call allocates the slots and resets the state, and a definition dictionary
 * can then supply the emitter values and a texture. Each `update` first emits into free slots
 * through `addParticle` and `initParticle`, then walks the live ones, moving each or retiring it
 * by a swap with the last. Colour, size and spin change by per-second rates fixed at birth, so
 * changing those settings later affects new particles only. Gravity is the exception, read from
 * the system at every step.
 */
#include "particles/CCParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "math/CGPointExtension.h"
#include "particles/CCParticleBatchNode.h"
#include "platform/FileRead.h"
#include "platform/GL.h"
#include "platform/RasterImage.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "support/CCFileUtils.h"
#include "support/NSDictionary.h"
#include "support/NSValueConversion.h"
#include "support/PropertyList.h"
#include "support/ZipUtils.h"
#include "support/base64.h"
#include "support/ccRandom.h"
#include "math/ccAngles.h"

namespace {

// Goes up once embedded data has inflated, before the image is parsed, so data that then fails to
// parse is counted too.
unsigned long gEmbeddedDecodes = 0;

// A varied quantity: base + variance × r, with a fresh r in [−1, 1].
float varied(float base, float variance) { return base + variance * ccRandomMinus1To1(); }

// Returns what precedes the last slash, without it: "fx/boom.plist" gives "fx", and "boom.plist"
// gives an empty string.
std::string directoryPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

unsigned long CCParticleSystem::embeddedImageDecodeCount() { return gEmbeddedDecodes; }

CCParticleSystem::CCParticleSystem() = default;
CCParticleSystem::~CCParticleSystem() = default;

// The call is virtual, so a subclass that overrides `initWithTotalParticles` gets its own set-up
// here.
bool CCParticleSystem::init() { return initWithTotalParticles(150); }

// The limit is checked before any memory is requested, and a failed allocation becomes a false
// return. The slot counters are left to the caller.
bool CCParticleSystem::allocParticles(unsigned int count) {
    if (count > kCCParticleMaxTotalParticles) return false;
    try {
        _particles.assign(count, sCCParticle{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Sets the slots and running state but not life, speed, sizes or colours. The emission rate is not
// set either, and while it is 0 `update` emits nothing.
bool CCParticleSystem::initWithTotalParticles(unsigned int count) {
    if (!CCNode::init()) return false;
    if (!allocParticles(count)) return false;
    // Both counts start equal; `setTotalParticles` may later lower the first, while the second
    // remembers how many slots exist.
    _totalParticles = _allocatedParticles = count;
    _particleCount = 0;
    _active = true;
    _duration = 0;
    _elapsed = 0;
    _emitCounter = 0;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    _opacityModifyRGB = false;
    _positionType = kCCPositionTypeFree;
    _emitterMode = kCCParticleModeGravity;
    _autoRemoveOnFinish = false;
    _transformSystemDirty = false;
    scheduleUpdateWithPriority(1);
    return true;
}

std::string CCParticleSystem::description() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "<%s = %p | Tag = %d>", className().c_str(), static_cast<const void*>(this), _tag);
    return buf;
}

// ---- Definition files -------------------------------------------------------------------------------

bool CCParticleSystem::initWithFile(const std::string& file) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file);
    if (path.empty()) return false;
    std::vector<uint8_t> bytes;
    if (platform::readFile(path, kMaxFileSize, bytes) != platform::FileRead::Ok) return false;
    // The pool lives until the return value is known, so autoreleased objects from parsing last
    // through the initialisation. The texture survives it because `setTexture` stores it in a Ref.
    AutoreleasePool pool;
    auto* dict = dynamic_cast<NSDictionary*>(PropertyList::objectWithBytes(bytes.data(), bytes.size()));
    if (!dict) return false;
    // The directory comes from the name as requested, not from the resolved path, so the texture
    // name goes through the file lookup in its own right.
    return initWithDictionary(dict, directoryPart(file));
}

bool CCParticleSystem::initWithDictionary(NSDictionary* dictionary) { return initWithDictionary(dictionary, ""); }

bool CCParticleSystem::initWithDictionary(NSDictionary* d, const std::string& dirname) {
    if (!d) return false;
    // The capacity decides an allocation: it must be a number in range before it becomes one.
    NSObject* maxObject = d->objectForKey("maxParticles");
    if (!ccIsScalarValue(maxObject)) return false;
    // Compared while still 64 bits wide: 4294967297 narrowed to a 32-bit unsigned int would become
    // 1 and pass. Zero is refused here, although `initWithTotalParticles` accepts it.
    const long long maxParticles = ccLongLongValue(maxObject);
    if (maxParticles < 1 || maxParticles > static_cast<long long>(kCCParticleMaxTotalParticles)) return false;
    // Must come before the fields are read, because it resets the duration, blend factors and
    // emitter mode.
    if (!initWithTotalParticles(static_cast<unsigned int>(maxParticles))) return false;

    auto f = [d](const char* key) { return ccFloatValue(d->objectForKey(key)); };
    auto i = [d](const char* key) { return ccIntValue(d->objectForKey(key)); };
    _angle = f("angle");
    _angleVar = f("angleVariance");
    _duration = f("duration");
    _blendFunc.src = static_cast<GLenum_t>(i("blendFuncSource"));
    _blendFunc.dst = static_cast<GLenum_t>(i("blendFuncDestination"));
    _startColor = {f("startColorRed"), f("startColorGreen"), f("startColorBlue"), f("startColorAlpha")};
    _startColorVar = {f("startColorVarianceRed"), f("startColorVarianceGreen"), f("startColorVarianceBlue"),
                      f("startColorVarianceAlpha")};
    _endColor = {f("finishColorRed"), f("finishColorGreen"), f("finishColorBlue"), f("finishColorAlpha")};
    _endColorVar = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"), f("finishColorVarianceBlue"),
                    f("finishColorVarianceAlpha")};
    _startSize = f("startParticleSize");
    _startSizeVar = f("startParticleSizeVariance");
    _endSize = f("finishParticleSize");
    _endSizeVar = f("finishParticleSizeVariance");
    setPosition(ccp(f("sourcePositionx"), f("sourcePositiony")));
    _posVar = ccp(f("sourcePositionVariancex"), f("sourcePositionVariancey"));
    _startSpin = f("rotationStart");
    _startSpinVar = f("rotationStartVariance");
    _endSpin = f("rotationEnd");
    _endSpinVar = f("rotationEndVariance");
    // Only the values of the chosen mode are read; the other group keeps what it held.
    _emitterMode = i("emitterType");
    if (_emitterMode == kCCParticleModeGravity) {
        _mode.A.gravity = ccp(f("gravityx"), f("gravityy"));
        _mode.A.speed = f("speed");
        _mode.A.speedVar = f("speedVariance");
        _mode.A.radialAccel = f("radialAcceleration");
        _mode.A.radialAccelVar = f("radialAccelVariance");
        _mode.A.tangentialAccel = f("tangentialAcceleration");
        _mode.A.tangentialAccelVar = f("tangentialAccelVariance");
    } else if (_emitterMode == kCCParticleModeRadius) {
        // The larger radius is the start and the smaller the end, so particles with such values
        // move inwards as they turn.
        _mode.B.startRadius = f("maxRadius");
        _mode.B.startRadiusVar = f("maxRadiusVariance");
        _mode.B.endRadius = f("minRadius");
        // No key is read for this variance, so the particles all aim for the same end radius.
        _mode.B.endRadiusVar = 0;
        _mode.B.rotatePerSecond = f("rotatePerSecond");
        _mode.B.rotatePerSecondVar = f("rotatePerSecondVariance");
    }
    _life = f("particleLifespan");
    _lifeVar = f("particleLifespanVariance");
    // Spreads the capacity over one mean life: 300 particles living 3 s are emitted at 100 a
    // second. A later `setLife` does not recompute this.
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    _opacityModifyRGB = false;

    // Comes after the blend factors, since `setTexture` may adjust them to suit the texture's
    // alpha. A definition that yields no texture still initialises successfully.
    if (CCTexture2D* texture = textureFromDictionary(d, dirname)) setTexture(texture);
    return true;
}

// Tries the named image first and falls back to the embedded one, which is base64 text around
// compressed image data. Each stage frees its input buffer before its result is judged, so
// failures do not leak; a failure returns nullptr.
CCTexture2D* CCParticleSystem::textureFromDictionary(NSDictionary* d, const std::string& dirname) {
    std::string name = ccStringValue(d->objectForKey("textureFileName"));
    // Names from the file stay beside the list: absolute names, NULs and climbs out are refused.
    if (!CCFileUtils::isSafeDataName(name)) {
        // A refused name is cleared rather than ending the search, so the embedded image still
        // gets its chance. A name that was simply absent is not logged.
        if (!name.empty()) platform::systemLogf("CCParticleSystem: particle texture name refused");
        name.clear();
    } else if (directoryPart(name) != dirname && !dirname.empty()) {
        // With directory "fx", "fire.png" becomes "fx/fire.png", while a name that already reads
        // "fx/fire.png" is left alone.
        name = dirname + "/" + name;
    }
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (!name.empty()) {
        if (CCTexture2D* texture = cache->addImage(name)) return texture;
    }

    const std::string text = ccStringValue(d->objectForKey("textureImageData"));
    if (text.empty()) return nullptr;
    unsigned char* decoded = nullptr;
    const int decodedLength =
        ccDecodeBase64(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &decoded);
    // Either sign of failure counts, and a buffer may exist even then; `free` accepts null.
    if (decodedLength <= 0 || !decoded) {
        std::free(decoded);
        platform::systemLogf("Base64Utils: error decoding");
        return nullptr;
    }
    unsigned char* inflated = nullptr;
    // The limit bounds how much memory a short compressed string can expand into.
    const int inflatedLength = ccInflateWithLimit(decoded, static_cast<unsigned int>(decodedLength), &inflated,
                                                  256 * 1024, kMaxEmbeddedImageSize);
    std::free(decoded);
    if (inflatedLength <= 0 || !inflated) {
        std::free(inflated);
        return nullptr;
    }
    ++gEmbeddedDecodes;
    auto image = platform::RasterImage::fromBytes(inflated, static_cast<size_t>(inflatedLength));
    std::free(inflated);
    if (!image) return nullptr;
    // Stored under the texture's name, so a later system that names it can find it in the cache
    // instead of decoding again.
    const std::string key = name.empty() ? std::string() : CCFileUtils::sharedFileUtils()->standarizePath(name);
    return cache->addCGImage(image.get(), key);
}

// ---- Particles --------------------------------------------------------------------------------------

CGPoint CCParticleSystem::currentPosition() {
    // In free mode this is the emitter's origin in world space, in relative mode its position
    // within the parent. Grouped particles need no reference point, as they move along with the
    // emitter.
    if (_positionType == kCCPositionTypeFree) return convertToWorldSpace(CGPointZero);
    if (_positionType == kCCPositionTypeRelative) return _position;
    return CGPointZero;
}

// Fills a slot for a new life but leaves `atlasIndex` alone: that belongs to the slot's quad in a
// batch and must survive reuse.
void CCParticleSystem::initParticle(sCCParticle* p) {
    p->timeToLive = std::max(0.f, varied(_life, _lifeVar));
    p->pos.x = varied(_sourcePosition.x, _posVar.x);
    p->pos.y = varied(_sourcePosition.y, _posVar.y);

    ccColor4F start, end;
    // Clamped after the variation, so both ends of the fade are valid colours: an alpha of 1
    // varied to 1.1 starts at 1.
    start.r = ccClampFloat(varied(_startColor.r, _startColorVar.r), 0, 1);
    start.g = ccClampFloat(varied(_startColor.g, _startColorVar.g), 0, 1);
    start.b = ccClampFloat(varied(_startColor.b, _startColorVar.b), 0, 1);
    start.a = ccClampFloat(varied(_startColor.a, _startColorVar.a), 0, 1);
    end.r = ccClampFloat(varied(_endColor.r, _endColorVar.r), 0, 1);
    end.g = ccClampFloat(varied(_endColor.g, _endColorVar.g), 0, 1);
    end.b = ccClampFloat(varied(_endColor.b, _endColorVar.b), 0, 1);
    end.a = ccClampFloat(varied(_endColor.a, _endColorVar.a), 0, 1);
    const float ttl = p->timeToLive;
    p->color = start;
    // Rates per second: alpha going from 1 to 0 over 4 s gives −0.25. For a life of 0 the division
    // has no finite result, but `update` retires such a particle before using its rates.
    p->deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                     (end.a - start.a) / ttl};

    const float startSize = std::max(0.f, varied(_startSize, _startSizeVar));
    p->size = startSize;
    // The marker −1 is exact in a float, so plain equality works; the end size variance is then
    // ignored.
    if (_endSize == kCCParticleStartSizeEqualToEndSize) {
        p->deltaSize = 0;
    } else {
        const float endSize = std::max(0.f, varied(_endSize, _endSizeVar));
        p->deltaSize = (endSize - startSize) / ttl;
    }

    const float startSpin = varied(_startSpin, _startSpinVar);
    const float endSpin = varied(_endSpin, _endSpinVar);
    p->rotation = startSpin;
    p->deltaRotation = (endSpin - startSpin) / ttl;

    // Grouped mode leaves `startPos` unset, because `update` does not read it in that mode.
    if (_positionType == kCCPositionTypeFree) p->startPos = convertToWorldSpace(CGPointZero);
    else if (_positionType == kCCPositionTypeRelative) p->startPos = _position;

    // One angle serves both modes: the direction of travel under gravity, or the starting place on
    // the circle. At 90 degrees and speed 60 the gravity velocity is about (0, 60).
    const float a = varied(_angle, _angleVar) * kCCDegreesToRadians;
    if (_emitterMode == kCCParticleModeGravity) {
        const float s = varied(_mode.A.speed, _mode.A.speedVar);
        p->modeA.dir = ccp(std::cos(a) * s, std::sin(a) * s);
        p->modeA.radialAccel = varied(_mode.A.radialAccel, _mode.A.radialAccelVar);
        p->modeA.tangentialAccel = varied(_mode.A.tangentialAccel, _mode.A.tangentialAccelVar);
    } else {
        const float startRadius = varied(_mode.B.startRadius, _mode.B.startRadiusVar);
        p->modeB.radius = startRadius;
        if (_mode.B.endRadius == kCCParticleStartRadiusEqualToEndRadius) {
            p->modeB.deltaRadius = 0;
        } else {
            const float endRadius = varied(_mode.B.endRadius, _mode.B.endRadiusVar);
            p->modeB.deltaRadius = (endRadius - startRadius) / ttl;
        }
        p->modeB.angle = a;
        p->modeB.degreesPerSecond = varied(_mode.B.rotatePerSecond, _mode.B.rotatePerSecondVar) * kCCDegreesToRadians;
    }
}

// Live particles fill slots 0 to count − 1, so the slot at the count is the next free one.
bool CCParticleSystem::addParticle() {
    if (isFull()) return false;
    initParticle(&_particles[_particleCount]);
    ++_particleCount;
    return true;
}

// Ends emission only; particles already alive go on until their time runs out.
void CCParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

// Live particles are not dropped here: with no time left they are retired by the next `update`
// that walks them, and they hold their slots until then.
void CCParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    for (unsigned int k = 0; k < _particleCount; ++k) _particles[k].timeToLive = 0;
}

bool CCParticleSystem::isFull() const { return _particleCount == _totalParticles; }

void CCParticleSystem::update(float dt) {
    if (_active && _emissionRate != 0) {
        // Seconds between two particles, not particles a second.
        const float rate = 1.0f / _emissionRate;
        // A full system banks no emission time, so it does not burst when particles die.
        if (_particleCount < _totalParticles) _emitCounter += dt;
        // The remainder carries over, so the rate holds at any frame length. At 100 a second a
        // step of 0.035 s emits three particles and leaves 0.005 s.
        while (_particleCount < _totalParticles && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        // Checked after emission, so the step that passes the duration still emits its share.
        if (_duration != kCCParticleDurationInfinity && _duration < _elapsed) stopSystem();
    }

    _particleIdx = 0;
    const CGPoint current = currentPosition();
    // While hidden, particles neither age nor move, though the emission above goes on until the
    // system is full.
    if (_visible) {
        while (_particleIdx < _particleCount) {
            sCCParticle* p = &_particles[_particleIdx];
            p->timeToLive -= dt;
            if (p->timeToLive > 0) {
                if (_emitterMode == kCCParticleModeGravity) {
                    // Points from the emission origin to the particle. Exactly at the origin there
                    // is no direction to normalise, so only gravity acts.
                    CGPoint radial = CGPointZero;
                    if (p->pos.x != 0 || p->pos.y != 0) radial = ccVectorNormalized(p->pos);
                    // The radial direction turned a quarter circle anticlockwise.
                    const CGPoint tangential = ccp(-radial.y, radial.x);
                    const CGPoint accel = ccpAdd(ccpAdd(ccpMult(radial, p->modeA.radialAccel),
                                                        ccpMult(tangential, p->modeA.tangentialAccel)),
                                                 _mode.A.gravity);
                    // Velocity changes first and the new velocity moves the particle: from rest
                    // under gravity −90, a step of 0.1 s gives a speed of −9 and a move of −0.9.
                    p->modeA.dir = ccpAdd(p->modeA.dir, ccpMult(accel, dt));
                    p->pos = ccpAdd(p->pos, ccpMult(p->modeA.dir, dt));
                } else {
                    p->modeB.angle += p->modeB.degreesPerSecond * dt;
                    p->modeB.radius += p->modeB.deltaRadius * dt;
                    // The position is rebuilt from angle and radius at each step, so the source
                    // position and its variance have no effect in this mode. Angle 0 lies to the
                    // left of the origin.
                    p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
                    p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius;
                }
                p->color.r += p->deltaColor.r * dt;
                p->color.g += p->deltaColor.g * dt;
                p->color.b += p->deltaColor.b * dt;
                p->color.a += p->deltaColor.a * dt;
                p->size = std::max(0.f, p->size + p->deltaSize * dt);
                p->rotation += p->deltaRotation * dt;

                // Undoes the emitter's movement since birth. If it was at x = 100 then and is at
                // 130 now, 30 is subtracted, and the particle stays in place while the emitter
                // moves on.
                CGPoint newPosition = p->pos;
                if (_positionType == kCCPositionTypeFree || _positionType == kCCPositionTypeRelative)
                    newPosition = ccpSub(newPosition, ccpSub(current, p->startPos));
                if (_batchNode) newPosition = ccpAdd(newPosition, _position);
                updateQuadWithParticle(p, newPosition);
                // Advances only past a survivor. After a removal the same slot is visited again,
                // since it now holds the particle moved from the end.
                ++_particleIdx;
            } else {
                // The last live particle takes the dead one's slot; in a batch the dead quad is
                // collapsed and the vacated slot takes over its atlas index.
                const uint32_t deadAtlasIndex = p->atlasIndex;
                // The dead index is saved above because this copy overwrites it. With three
                // particles on quads 0, 1, 2, the death of the first leaves slot 0 on quad 2 and
                // gives quad 0 to slot 2, so no quad is shared or lost.
                if (_particleIdx != _particleCount - 1) _particles[_particleIdx] = _particles[_particleCount - 1];
                if (_batchNode) {
                    _batchNode->disableParticle(_atlasIndex + deadAtlasIndex);
                    _particles[_particleCount - 1].atlasIndex = deadAtlasIndex;
                }
                --_particleCount;
                if (_particleCount == 0 && _autoRemoveOnFinish) {
                    // The parent may hold the last reference: keep this system until the frame's pool
                    // drains, so that the caller of this update is not left holding a freed object.
                    retain();
                    autorelease();
                    unscheduleUpdate();
                    if (_parent) _parent->removeChild(this, true);
                    // Leaves at once, so `postStep` does not run on a system that has just been
                    // removed.
                    return;
                }
            }
        }
        // Cleared only after the walk has refreshed the quads, so a change made while hidden stays
        // marked until the system is shown.
        _transformSystemDirty = false;
    }
    if (!_batchNode) postStep();
}

void CCParticleSystem::updateQuadWithParticle(sCCParticle* particle, const CGPoint& newPosition) {
    (void)particle;
    (void)newPosition;
}

// ---- Texture and blending ---------------------------------------------------------------------------

void CCParticleSystem::setTexture(CCTexture2D* texture) {
    if (_texture.get() == texture) return;
    _texture = texture;
    updateBlendFunc();
}

void CCParticleSystem::setBlendFunc(const ccBlendFunc& blendFunc) {
    if (_blendFunc.src == blendFunc.src && _blendFunc.dst == blendFunc.dst) return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

// Adjusts only the premultiplied pair: a texture without premultiplied alpha gets the
// straight-alpha pair instead, and one with it turns on `_opacityModifyRGB`. Other pairs are left
// as chosen, as is everything while there is no texture.
void CCParticleSystem::updateBlendFunc() {
    _opacityModifyRGB = false;
    if (_texture && _blendFunc.src == GL_ONE && _blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (_texture->hasPremultipliedAlpha()) _opacityModifyRGB = true;
        else _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// Without a texture the premultiplied pair is assumed; `setTexture` checks it again once one
// arrives.
void CCParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        _blendFunc = {GL_SRC_ALPHA, GL_ONE};
    } else if (!_texture || _texture->hasPremultipliedAlpha()) {
        _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

bool CCParticleSystem::blendAdditive() const { return _blendFunc.src == GL_SRC_ALPHA && _blendFunc.dst == GL_ONE; }

// ---- Capacity, batch and transform ------------------------------------------------------------------

void CCParticleSystem::setTotalParticles(unsigned int count) {
    // With 200 slots the count may drop to 50 and return to 200, but a request for 201 is ignored.
    if (count > _allocatedParticles) return;  // the base class cannot grow its slots
    _totalParticles = count;
}

// On joining a batch each slot starts with the quad of its own number; `update` then swaps these
// numbers as particles die. Leaving a batch keeps them as they are.
void CCParticleSystem::setBatchNode(CCParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    _batchNode = batchNode;
    if (batchNode)
        for (unsigned int k = 0; k < _totalParticles; ++k) _particles[k].atlasIndex = k;
}

// This and the three setters below raise the flag so that readers of `transformSystemDirty` know
// the quads predate the new transform.
void CCParticleSystem::setScale(float s) {
    _transformSystemDirty = true;
    CCNode::setScale(s);
}

void CCParticleSystem::setRotation(float degrees) {
    _transformSystemDirty = true;
    CCNode::setRotation(degrees);
}

void CCParticleSystem::setScaleX(float s) {
    _transformSystemDirty = true;
    CCNode::setScaleX(s);
}

void CCParticleSystem::setScaleY(float s) {
    _transformSystemDirty = true;
    CCNode::setScaleY(s);
}

// Vertex effects: each frame they move the shared vertices of a CCGrid3D from the starting positions,
// as a function of the progress, their parameters and (CCShaky3D) the engine's random source.
//
//   node->runAction(CCWaves3D::actionWithDuration(3, CGSizeMake(15, 10), 5, 40));
//   node->runAction(CCRipple3D::actionWithDuration(2, CGSizeMake(32, 24), ccp(240, 160), 240, 4, 160));
//   node->runAction(CCPageTurn3D::actionWithDuration(1, CGSizeMake(16, 12)));
#pragma once

#include "actions/CCActionGrid.h"

// The amplitude of the effects that have one: `update` multiplies it by `amplitudeRate`, which the
// amplitude wrappers drive through `setAmplitudeRate`.
#define CC_GRID_AMPLITUDE_PROPERTIES                                                  \
public:                                                                               \
    float amplitude() const { return _amplitude; }                                    \
    void setAmplitude(float a) { _amplitude = a; }                                    \
    float amplitudeRate() const { return _amplitudeRate; }                            \
    void setAmplitudeRate(float r) override { _amplitudeRate = r; }                   \
    float getAmplitudeRate() const override { return _amplitudeRate; }                \
                                                                                      \
protected:                                                                            \
    float _amplitude = 0.f;                                                           \
    float _amplitudeRate = 1.f;                                                       \
                                                                                      \
public:

// The effects made from a count (of waves or jumps) and an amplitude share their creation, copy and
// amplitude accessors. `Base` is CCGrid3DAction or CCTiledGrid3DAction.
template <class Self, class Base>
class CCGridWaveEffect : public Base {
    CC_GRID_AMPLITUDE_PROPERTIES
    template <class T = Self>
    static T* actionWithDuration(float d, CGSize size, unsigned int count, float amplitude) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, size, count, amplitude); });
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d, CGSize size, unsigned int count, float amplitude) {
        if (!CCGridAction::initWithDuration(d, size)) return false;
        _count = count;
        _amplitude = amplitude;
        _amplitudeRate = 1.f;
        return true;
    }
    // A new effect of the receiver's class with its creation parameters (the amplitude rate back at 1).
    CCGridAction* copy() const override {
        Self* c = ccNewOfSameClass(static_cast<const Self*>(this));
        c->initWithDuration(this->_duration, this->_gridSize, _count, _amplitude);
        return c;
    }

protected:
    unsigned int _count = 0;  // waves or jumps
};

// The effects made from a shake range and a depth flag (shake or shatter z).
template <class Self, class Base>
class CCGridShakeEffect : public Base {
public:
    template <class T = Self>
    static T* actionWithDuration(float d, CGSize size, int range, bool z) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, size, range, z); });
    }
    template <class T = Self>
    static T* actionWithRange(int range, bool z, CGSize size, float d) {
        return actionWithDuration<T>(d, size, range, z);
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d, CGSize size, int range, bool z) {
        if (!CCGridAction::initWithDuration(d, size)) return false;
        _randrange = range;
        _shakeZ = z;
        return true;
    }
    bool initWithRange(int range, bool z, CGSize size, float d) { return initWithDuration(d, size, range, z); }
    CCGridAction* copy() const override {
        Self* c = ccNewOfSameClass(static_cast<const Self*>(this));
        c->initWithDuration(this->_duration, this->_gridSize, _randrange, _shakeZ);
        return c;
    }

protected:
    int _randrange = 0;
    bool _shakeZ = false;
};

// Vertices rise and fall in waves across the picture.
class CCWaves3D : public CCGridWaveEffect<CCWaves3D, CCGrid3DAction> {
public:
    CC_ACTION_CLASS(CCWaves3D)
    template <class T = CCWaves3D>
    static T* actionWithWaves(int waves, float amplitude, CGSize size, float d) {
        return actionWithDuration<T>(d, size, static_cast<unsigned int>(waves), amplitude);
    }
    bool initWithWaves(int waves, float amplitude, CGSize size, float d) {
        return initWithDuration(d, size, static_cast<unsigned int>(waves), amplitude);
    }
    void update(float t) override;
};

// Turns the picture over about its vertical axis; on a 1 × 1 grid only.
class CCFlipX3D : public CCGrid3DAction {
public:
    CC_ACTION_CLASS(CCFlipX3D)
    template <class T = CCFlipX3D>
    static T* actionWithDuration(float d) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d); });
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d) override;
    // Raises "FlipX3D" / "Grid size must be (1,1)" for any other size.
    bool initWithSize(CGSize size, float d);
    CCFlipX3D* copy() const override;
    void update(float t) override;
};

// Turns the picture over about its horizontal axis.
class CCFlipY3D : public CCFlipX3D {
public:
    CC_ACTION_CLASS(CCFlipY3D)
    template <class T = CCFlipY3D>
    static T* actionWithDuration(float d) { return CCFlipX3D::actionWithDuration<T>(d); }
    void update(float t) override;
};

// A lens over the picture: computed once, and again only after the position changes.
class CCLens3D : public CCGrid3DAction {
public:
    CC_ACTION_CLASS(CCLens3D)
    template <class T = CCLens3D>
    static T* actionWithDuration(float d, CGSize size, CGPoint position, float radius) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, size, position, radius); });
    }
    template <class T = CCLens3D>
    static T* actionWithPosition(CGPoint position, float radius, CGSize size, float d) {
        return actionWithDuration<T>(d, size, position, radius);
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d, CGSize size, CGPoint position, float radius);
    bool initWithPosition(CGPoint position, float radius, CGSize size, float d) {
        return initWithDuration(d, size, position, radius);
    }
    CCLens3D* copy() const override;
    // Marks the lens for recomputing only when the position changes.
    void setPosition(CGPoint p);
    CGPoint position() const { return _position; }
    float lensEffect() const { return _lensEffect; }
    void setLensEffect(float e) { _lensEffect = e; }
    void update(float t) override;

private:
    CGPoint _position;
    float _radius = 0.f;
    float _lensEffect = 0.7f;
    bool _dirty = true;
};

class CCRipple3D : public CCGrid3DAction {
    CC_GRID_AMPLITUDE_PROPERTIES
    CC_ACTION_CLASS(CCRipple3D)
    template <class T = CCRipple3D>
    static T* actionWithDuration(float d, CGSize size, CGPoint position, float radius, unsigned int waves,
                                 float amplitude) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, size, position, radius, waves, amplitude); });
    }
    template <class T = CCRipple3D>
    static T* actionWithPosition(CGPoint position, float radius, int waves, float amplitude, CGSize size, float d) {
        return actionWithDuration<T>(d, size, position, radius, static_cast<unsigned int>(waves), amplitude);
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d, CGSize size, CGPoint position, float radius, unsigned int waves, float amplitude);
    bool initWithPosition(CGPoint position, float radius, int waves, float amplitude, CGSize size, float d) {
        return initWithDuration(d, size, position, radius, static_cast<unsigned int>(waves), amplitude);
    }
    CGPoint position() const { return _position; }
    void setPosition(CGPoint p) { _position = p; }
    CCRipple3D* copy() const override;
    void update(float t) override;

private:
    CGPoint _position;
    float _radius = 0.f;
    unsigned int _waves = 0;
};

// Shakes every vertex by a random offset from -range to range - 1 each frame (no shake when the range
// is below 1).
class CCShaky3D : public CCGridShakeEffect<CCShaky3D, CCGrid3DAction> {
public:
    CC_ACTION_CLASS(CCShaky3D)
    void update(float t) override;
};

// Inner vertices sway in both directions; the border stays.
class CCLiquid : public CCGridWaveEffect<CCLiquid, CCGrid3DAction> {
public:
    CC_ACTION_CLASS(CCLiquid)
    template <class T = CCLiquid>
    static T* actionWithWaves(int waves, float amplitude, CGSize size, float d) {
        return actionWithDuration<T>(d, size, static_cast<unsigned int>(waves), amplitude);
    }
    bool initWithWaves(int waves, float amplitude, CGSize size, float d) {
        return initWithDuration(d, size, static_cast<unsigned int>(waves), amplitude);
    }
    void update(float t) override;
};

class CCWaves : public CCGrid3DAction {
    CC_GRID_AMPLITUDE_PROPERTIES
    CC_ACTION_CLASS(CCWaves)
    template <class T = CCWaves>
    static T* actionWithDuration(float d, CGSize size, unsigned int waves, float amplitude, bool horizontal,
                                 bool vertical) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, size, waves, amplitude, horizontal, vertical); });
    }
    template <class T = CCWaves>
    static T* actionWithWaves(int waves, float amplitude, bool horizontal, bool vertical, CGSize size, float d) {
        return actionWithDuration<T>(d, size, static_cast<unsigned int>(waves), amplitude, horizontal, vertical);
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d, CGSize size, unsigned int waves, float amplitude, bool horizontal, bool vertical);
    bool initWithWaves(int waves, float amplitude, bool horizontal, bool vertical, CGSize size, float d) {
        return initWithDuration(d, size, static_cast<unsigned int>(waves), amplitude, horizontal, vertical);
    }
    CCWaves* copy() const override;
    void update(float t) override;

private:
    unsigned int _waves = 0;
    bool _vertical = false, _horizontal = false;
};

class CCTwirl : public CCGrid3DAction {
    CC_GRID_AMPLITUDE_PROPERTIES
    CC_ACTION_CLASS(CCTwirl)
    template <class T = CCTwirl>
    static T* actionWithDuration(float d, CGSize size, CGPoint position, unsigned int twirls, float amplitude) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, size, position, twirls, amplitude); });
    }
    template <class T = CCTwirl>
    static T* actionWithPosition(CGPoint position, int twirls, float amplitude, CGSize size, float d) {
        return actionWithDuration<T>(d, size, position, static_cast<unsigned int>(twirls), amplitude);
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d, CGSize size, CGPoint position, unsigned int twirls, float amplitude);
    bool initWithPosition(CGPoint position, int twirls, float amplitude, CGSize size, float d) {
        return initWithDuration(d, size, position, static_cast<unsigned int>(twirls), amplitude);
    }
    CGPoint position() const { return _position; }
    void setPosition(CGPoint p) { _position = p; }
    CCTwirl* copy() const override;
    void update(float t) override;

private:
    CGPoint _position;
    unsigned int _twirls = 0;
};

// Curls the picture away like a page over a cone below it. At progress 1 the page has turned edge-on:
// every vertex is on the line x = 0 (the curl's limit).
class CCPageTurn3D : public CCGrid3DAction {
public:
    CC_ACTION_CLASS(CCPageTurn3D)
    template <class T = CCPageTurn3D>
    static T* actionWithDuration(float d, CGSize size) { return CCGridAction::actionWithDuration<T>(d, size); }
    void update(float t) override;
};

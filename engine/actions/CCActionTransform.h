// Interval actions that change one visual property of their target: position (move, jump, Bezier),
// rotation, skew, scale, visibility (blink), opacity (fade) and colour (tint).
//
// Usage:
//   node->runAction(CCMoveTo::actionWithDuration(0.3f, ccp(160, 240)));
//   sprite->runAction(CCFadeOut::actionWithDuration(0.5f));      // targets adopting CCRGBAProtocol
//   node->runAction(CCSkewBy::actionWithDuration(1.f, 10, 0));   // a subclass's constructor builds it
//
// "To" actions end at an absolute value, "By" actions change the value by an amount; both read the
// start value when they start, so one object can be run again from wherever the target stands.
// Position actions stack: each carries over what moved the node since its previous update, so
// several moves (or the game's own code) add up instead of overwriting each other.
// Opacity and colour are computed in float, truncated towards zero and clamped to 0..255.
#pragma once

#include <cstdint>

#include "actions/CCActionInterval.h"
#include "support/ccTypes.h"

// Gives every effect the same shape: actionWithDuration creates the object and runs its
// initWithDuration, startWithTarget records where the target stands, and update applies the
// progress. The "To" and "By" forms of move, skew, jump, Bezier and scale share one class
// hierarchy, in which the derived class mostly replaces how the difference is found and inherits
// update. The factories are templates on the class to build, so a derived class forwards to its
// base's factory and still gets its own type. Fields hold either settings from init or the state
// of the current run.
class CCNode;
class CCRGBAProtocol;

// The three points of a cubic Bezier curve after its start.
struct _ccBezierConfig {
    // In CCBezierBy these points are offsets from the start position; in CCBezierTo they are
    // absolute positions, converted at start.
    CGPoint endPosition;
    CGPoint controlPoint_1;
    CGPoint controlPoint_2;
};
using ccBezierConfig = _ccBezierConfig;

// A float colour or opacity value truncated towards zero and clamped to a byte.
uint8_t ccClampToByte(float value);

// Keeps one angle per axis. The goal comes from init, while the start and the difference are
// recomputed at each start.
class CCRotateTo : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCRotateTo)
    template <class T = CCRotateTo>
    static T* actionWithDuration(float d, float angle) {
        // The call goes through T, so a subclass that declares its own initWithDuration has that
        // one chosen.
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, angle); });
    }
    template <class T = CCRotateTo>
    static T* actionWithDuration(float d, float angleX, float angleY) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, angleX, angleY); });
    }
    using CCActionInterval::initWithDuration;
    // One angle for both axes, which turns the node without distorting it.
    bool initWithDuration(float d, float angle) { return initWithDuration(d, angle, angle); }
    bool initWithDuration(float d, float angleX, float angleY);
    CCRotateTo* copy() const override;
    // Turns the shortest way (at most 180 degrees either side).
    void startWithTarget(NSObject* target) override;
    void update(float t) override;

protected:
    // Invariant after a start: start plus difference equals the destination, give or take one or
    // more full turns.
    float _dstAngleX = 0, _startAngleX = 0, _diffAngleX = 0;
    float _dstAngleY = 0, _startAngleY = 0, _diffAngleY = 0;
};

// Adds an amount to each angle without shortening it, so turns beyond 180 degrees keep their
// direction and count.
class CCRotateBy : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCRotateBy)
    template <class T = CCRotateBy>
    static T* actionWithDuration(float d, float angle) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, angle); });
    }
    template <class T = CCRotateBy>
    static T* actionWithDuration(float d, float angleX, float angleY) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, angleX, angleY); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, float angle) { return initWithDuration(d, angle, angle); }
    bool initWithDuration(float d, float angleX, float angleY);
    CCRotateBy* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    CCRotateBy* reverse() const override;

protected:
    // The amounts are settings and survive a run; the start angles are read afresh each time.
    float _angleX = 0, _startAngleX = 0, _angleY = 0, _startAngleY = 0;
};

// Base of the move actions. Its update works from a delta and corrects the start for outside
// movement, so a subclass only has to supply the delta.
class CCMoveBy : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCMoveBy)
    template <class T = CCMoveBy>
    static T* actionWithDuration(float d, const CGPoint& delta) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, delta); });
    }
    using CCActionInterval::initWithDuration;
    // Virtual because CCMoveTo gives the point another meaning: there it is a destination rather
    // than an offset.
    virtual bool initWithDuration(float d, const CGPoint& delta);
    CCMoveBy* copy() const override;
    void startWithTarget(NSObject* target) override;
    CCMoveBy* reverse() const override;
    void update(float t) override;

protected:
    // _startPos moves along with outside changes during a run; _previousPos is the last position
    // written and serves to detect them.
    CGPoint _positionDelta, _startPos, _previousPos;
};

// Reuses CCMoveBy's update by turning the destination into a delta once the target is known.
class CCMoveTo : public CCMoveBy {
public:
    CC_ACTION_CLASS(CCMoveTo)
    template <class T = CCMoveTo>
    static T* actionWithDuration(float d, const CGPoint& position) {
        return CCMoveBy::actionWithDuration<T>(d, position);
    }
    bool initWithDuration(float d, const CGPoint& position) override;
    CCMoveTo* copy() const override;
    void startWithTarget(NSObject* target) override;

protected:
    // Kept apart from _positionDelta, so each start can compute a new delta for the same
    // destination.
    CGPoint _endPosition;
};

// Goes to absolute skew angles by the shortest way and also holds the fields its "By" form needs.
class CCSkewTo : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCSkewTo)
    template <class T = CCSkewTo>
    static T* actionWithDuration(float d, float sx, float sy) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, sx, sy); });
    }
    using CCActionInterval::initWithDuration;
    // Virtual so that a call through a CCSkewTo pointer, as in copy, reaches the override in
    // CCSkewBy.
    virtual bool initWithDuration(float d, float sx, float sy);
    CCSkewTo* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;

protected:
    // _skewX and _skewY are the requested amounts of CCSkewBy; CCSkewTo's own methods leave them
    // at 0.
    float _skewX = 0, _skewY = 0, _startSkewX = 0, _startSkewY = 0;
    // update reads only the start and delta values; the end values feed the computation of the
    // deltas.
    float _endSkewX = 0, _endSkewY = 0, _deltaX = 0, _deltaY = 0;
};

// Lets the base read the start, then replaces its deltas with the requested amounts; update is
// inherited.
class CCSkewBy : public CCSkewTo {
public:
    CC_ACTION_CLASS(CCSkewBy)
    template <class T = CCSkewBy>
    static T* actionWithDuration(float d, float sx, float sy) {
        return CCSkewTo::actionWithDuration<T>(d, sx, sy);
    }
    bool initWithDuration(float d, float sx, float sy) override;
    void startWithTarget(NSObject* target) override;
    CCSkewBy* reverse() const override;
};

// Travels in a straight line by an offset and adds equal parabolic arcs on top, all of the same
// height and length in time.
class CCJumpBy : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCJumpBy)
    template <class T = CCJumpBy>
    static T* actionWithDuration(float d, const CGPoint& delta, float height, unsigned int jumps) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, delta, height, jumps); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, const CGPoint& delta, float height, unsigned int jumps);
    CCJumpBy* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    CCJumpBy* reverse() const override;

protected:
    CGPoint _startPosition, _delta;
    // Peak of each arc above the straight line, in the same units as the position.
    float _height = 0;
    // With 0 jumps the arc term stays 0 and the node moves in a straight line.
    unsigned int _jumps = 0;
    // The last position written, compared with the node's present one at each update so that
    // outside movement is kept.
    CGPoint _previousPos;
};

// The position passed to the factory is a destination, which startWithTarget converts to an offset
// after the base has read the start.
class CCJumpTo : public CCJumpBy {
public:
    CC_ACTION_CLASS(CCJumpTo)
    template <class T = CCJumpTo>
    static T* actionWithDuration(float d, const CGPoint& position, float height, unsigned int jumps) {
        return CCJumpBy::actionWithDuration<T>(d, position, height, jumps);
    }
    void startWithTarget(NSObject* target) override;
};

// Follows a cubic curve whose first point is the target's position at start.
class CCBezierBy : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCBezierBy)
    template <class T = CCBezierBy>
    static T* actionWithDuration(float d, const ccBezierConfig& c) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, c); });
    }
    using CCActionInterval::initWithDuration;
    // Virtual because CCBezierTo must store the points as absolute ones instead of using them
    // directly.
    virtual bool initWithDuration(float d, const ccBezierConfig& c);
    CCBezierBy* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    CCBezierBy* reverse() const override;

protected:
    // Always relative to the start position, in CCBezierTo too once it has started.
    ccBezierConfig _config;
    CGPoint _startPosition, _previousPosition;
};

// Converts absolute points to offsets at each start; the curve itself is drawn by the inherited
// update.
class CCBezierTo : public CCBezierBy {
public:
    CC_ACTION_CLASS(CCBezierTo)
    template <class T = CCBezierTo>
    static T* actionWithDuration(float d, const ccBezierConfig& c) {
        return CCBezierBy::actionWithDuration<T>(d, c);
    }
    bool initWithDuration(float d, const ccBezierConfig& c) override;
    void startWithTarget(NSObject* target) override;
    CCBezierTo* copy() const override;

protected:
    // The absolute points as given to init. They are not changed by a run, which is what makes
    // copy and a restart work from them.
    ccBezierConfig _toConfig;
};

// Goes from the present scale to an absolute one, with X and Y independent of each other.
class CCScaleTo : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCScaleTo)
    template <class T = CCScaleTo>
    static T* actionWithDuration(float d, float s) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, s); });
    }
    template <class T = CCScaleTo>
    static T* actionWithDuration(float d, float sx, float sy) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, sx, sy); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, float s) { return initWithDuration(d, s, s); }
    bool initWithDuration(float d, float sx, float sy);
    CCScaleTo* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;

protected:
    // In CCScaleBy the end values hold factors instead of absolute scales; the deltas are absolute
    // changes in both classes.
    float _startScaleX = 0, _startScaleY = 0, _endScaleX = 0, _endScaleY = 0, _deltaX = 0, _deltaY = 0;
};

// The values are factors of the scale at start.
class CCScaleBy : public CCScaleTo {
public:
    CC_ACTION_CLASS(CCScaleBy)
    template <class T = CCScaleBy>
    static T* actionWithDuration(float d, float s) { return CCScaleTo::actionWithDuration<T>(d, s); }
    template <class T = CCScaleBy>
    static T* actionWithDuration(float d, float sx, float sy) { return CCScaleTo::actionWithDuration<T>(d, sx, sy); }
    // Only the deltas differ from CCScaleTo, so update and copy are inherited.
    void startWithTarget(NSObject* target) override;
    CCScaleBy* reverse() const override;
};

// Each of `blinks` slices of the duration begins hidden and ends visible; stop restores the visibility.
class CCBlink : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCBlink)
    template <class T = CCBlink>
    static T* actionWithDuration(float d, unsigned int blinks) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, blinks); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, unsigned int blinks);
    CCBlink* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    void stop() override;
    CCBlink* reverse() const override;

protected:
    // Number of slices, each 1 / _times of the progress long.
    unsigned int _times = 0;
    // Visibility found at start, written back by stop. It is true when there was no node to ask.
    bool _originalState = true;
};

// Needs no fields of its own since both ends are fixed; use CCFadeTo to start from the present
// opacity.
class CCFadeIn : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCFadeIn)
    template <class T = CCFadeIn>
    static T* actionWithDuration(float d) { return CCActionInterval::actionWithDuration<T>(d); }
    void update(float t) override;
    // Returns the general type because the opposite of this class is a different class, CCFadeOut.
    CCFiniteTimeAction* reverse() const override;
};

// The counterpart of CCFadeIn: it starts from full opacity, even if the target was partly
// transparent.
class CCFadeOut : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCFadeOut)
    template <class T = CCFadeOut>
    static T* actionWithDuration(float d) { return CCActionInterval::actionWithDuration<T>(d); }
    void update(float t) override;
    CCFiniteTimeAction* reverse() const override;
};

class CCFadeTo : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCFadeTo)
    template <class T = CCFadeTo>
    static T* actionWithDuration(float d, uint8_t opacity) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, opacity); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, uint8_t opacity);
    CCFadeTo* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;

protected:
    // The start opacity is read from the target at each start; a target without CCRGBAProtocol
    // leaves it unchanged, and update then writes nothing.
    uint8_t _toOpacity = 0, _fromOpacity = 0;
};

// Blends the three channels separately from the present colour to a fixed one.
class CCTintTo : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCTintTo)
    template <class T = CCTintTo>
    static T* actionWithDuration(float d, uint8_t r, uint8_t g, uint8_t b) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, r, g, b); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, uint8_t r, uint8_t g, uint8_t b);
    CCTintTo* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;

protected:
    ccColor3B _to, _from;
};

// Adds a signed amount to each channel; results outside a byte are clamped when written.
class CCTintBy : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCTintBy)
    template <class T = CCTintBy>
    static T* actionWithDuration(float d, int16_t r, int16_t g, int16_t b) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, r, g, b); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, int16_t r, int16_t g, int16_t b);
    CCTintBy* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // Always a CCTintBy with the changes negated.
    CCTintBy* reverse() const override;

protected:
    // Signed and wider than a byte, so that changes can be negative and sums can pass 255 before
    // clamping.
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0, _fromR = 0, _fromG = 0, _fromB = 0;
};

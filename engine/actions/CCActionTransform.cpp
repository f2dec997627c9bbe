/*
 * Changes visual properties of a target in two phases. startWithTarget reads the present value and
 * stores a start and, for the "To" actions, the difference to the goal; update(t) then writes the
 * value for progress t, so it relies on startWithTarget having run first. The plain fades in and
 * out skip the first phase because both of their ends are fixed. Position actions also remember
 * the last position they wrote, which lets update notice movement from elsewhere. When the target
 * is missing or lacks the needed interface, update does nothing.
 */
#include "actions/CCActionTransform.h"

#include <cmath>

#include "math/CGPointExtension.h"
#include "nodes/CCNode.h"
#include "nodes/CCNodeRGBA.h"

namespace {
// Without a node the origin stands in as the start; the update methods then return early, so it is
// not written anywhere.
CGPoint positionOf(const CCNode* n) { return n ? n->position() : CGPointZero; }
// Brings a start angle into (-period, period) and the difference to it into -180..180.
void shortestWay(float start, float destination, float period, float& outStart, float& outDiff) {
    // fmod keeps the sign of its first argument, so with a period of 360 a start of 730 becomes 10
    // and -730 becomes -10. The sign of the period does not affect the result.
    start = start > 0 ? std::fmod(start, period) : std::fmod(start, -period);
    float diff = destination - start;
    // At most one turn is added or removed. From 350 to 10 the raw difference is -340, which
    // becomes 20, so the action ends at 370, the same direction as 10. Raw differences beyond 540
    // either way would still exceed 180 afterwards.
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    outStart = start;
    outDiff = diff;
}
}  // namespace

uint8_t ccClampToByte(float value) {
    // Out-of-range values come from overshooting eases and large tint changes; NaN gives 0.
    if (!(value > 0.f)) return 0;
    // Large values must be caught before the cast, because converting a float that does not fit
    // into an int is undefined. A value of 127.5 passes both checks and becomes 127.
    if (value >= 255.f) return 255;
    return static_cast<uint8_t>(static_cast<int>(value));
}

// Rotation -----------------------------------------------------------------------------------------

bool CCRotateTo::initWithDuration(float d, float angleX, float angleY) {
    // The base sets up the duration first; if it refuses, the fields stay untouched and the
    // failure is passed on. The other init methods keep the same order.
    if (!CCActionInterval::initWithDuration(d)) return false;
    _dstAngleX = angleX;
    _dstAngleY = angleY;
    return true;
}
CCRotateTo* CCRotateTo::copy() const {
    // Only the duration and the destination are carried over. Start angles and differences belong
    // to one run and are filled in when the copy is started. The result is returned without
    // ccAutorelease, unlike the one from reverse.
    CCRotateTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _dstAngleX, _dstAngleY);
    return c;
}
void CCRotateTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* n = targetNode();
    // Each axis finds its own shortest way, so X and Y may turn in opposite directions when their
    // angles differ.
    shortestWay(n ? n->rotationX() : 0.f, _dstAngleX, 360.f, _startAngleX, _diffAngleX);
    shortestWay(n ? n->rotationY() : 0.f, _dstAngleY, 360.f, _startAngleY, _diffAngleY);
}
void CCRotateTo::update(float t) {
    if (CCNode* n = targetNode()) {
        n->setRotationX(_startAngleX + _diffAngleX * t);
        n->setRotationY(_startAngleY + _diffAngleY * t);
    }
}

bool CCRotateBy::initWithDuration(float d, float angleX, float angleY) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _angleX = angleX;
    _angleY = angleY;
    return true;
}
CCRotateBy* CCRotateBy::copy() const {
    CCRotateBy* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _angleX, _angleY);
    return c;
}
void CCRotateBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* n = targetNode();
    // The start is taken as it is and the change is not shortened, so a change of 720 makes two
    // full turns, which CCRotateTo would not do.
    _startAngleX = n ? n->rotationX() : 0.f;
    _startAngleY = n ? n->rotationY() : 0.f;
}
void CCRotateBy::update(float t) {
    if (CCNode* n = targetNode()) {
        n->setRotationX(_startAngleX + _angleX * t);
        n->setRotationY(_startAngleY + _angleY * t);
    }
}
CCRotateBy* CCRotateBy::reverse() const {
    CCRotateBy* r = ccNewOfSameClass(this);
    // The new action reads its own start when it runs, so it leads back to the old angle only if
    // the target still stands where this action left it.
    r->initWithDuration(_duration, -_angleX, -_angleY);
    return ccAutorelease(r);
}

// Moves --------------------------------------------------------------------------------------------

bool CCMoveBy::initWithDuration(float d, const CGPoint& delta) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _positionDelta = delta;
    return true;
}
CCMoveBy* CCMoveBy::copy() const {
    CCMoveBy* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _positionDelta);
    return c;
}
void CCMoveBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    // Both points must begin equal, otherwise the first update would mistake the gap for outside
    // movement.
    _previousPos = _startPos = positionOf(targetNode());
}
CCMoveBy* CCMoveBy::reverse() const {
    CCMoveBy* r = ccNewOfSameClass(this);
    r->initWithDuration(_duration, ccpNeg(_positionDelta));
    return ccAutorelease(r);
}
void CCMoveBy::update(float t) {
    CCNode* n = targetNode();
    if (!n) return;
    CGPoint current = n->position();
    // Whatever moved the node since the last update shifts the start as well. With a delta of 100,
    // t = 0.1 writes 10; if other code then moves the node to 15, the start becomes 5 and t = 0.2
    // writes 25 instead of 20.
    _startPos = ccpAdd(_startPos, ccpSub(current, _previousPos));
    CGPoint next = ccpAdd(_startPos, ccpMult(_positionDelta, t));
    n->setPosition(next);
    // Store exactly what was written, before any other action runs, or this action's own step
    // would count as outside movement next time.
    _previousPos = next;
}

bool CCMoveTo::initWithDuration(float d, const CGPoint& position) {
    // The zero delta is a placeholder: the real one depends on where the target stands and is
    // worked out in startWithTarget.
    if (!CCMoveBy::initWithDuration(d, CGPointZero)) return false;
    _endPosition = position;
    return true;
}
CCMoveTo* CCMoveTo::copy() const {
    CCMoveTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _endPosition);
    return c;
}
void CCMoveTo::startWithTarget(NSObject* target) {
    CCMoveBy::startWithTarget(target);
    // Turns the fixed destination into an offset, after which CCMoveBy::update does the work. From
    // 40 to 100 the delta is 60. Outside movement during the run also shifts the point where the
    // node ends up.
    _positionDelta = ccpSub(_endPosition, positionOf(targetNode()));
}

// Skew ---------------------------------------------------------------------------------------------

bool CCSkewTo::initWithDuration(float d, float sx, float sy) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _endSkewX = sx;
    _endSkewY = sy;
    return true;
}
CCSkewTo* CCSkewTo::copy() const {
    CCSkewTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _endSkewX, _endSkewY);
    return c;
}
void CCSkewTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* n = targetNode();
    // x is reduced modulo 180, y modulo 360.
    shortestWay(n ? n->skewX() : 0.f, _endSkewX, 180.f, _startSkewX, _deltaX);
    shortestWay(n ? n->skewY() : 0.f, _endSkewY, 360.f, _startSkewY, _deltaY);
}
void CCSkewTo::update(float t) {
    if (CCNode* n = targetNode()) {
        // As with rotation, the final value is start plus difference and may lie a whole turn away
        // from the number asked for.
        n->setSkewX(_startSkewX + _deltaX * t);
        n->setSkewY(_startSkewY + _deltaY * t);
    }
}

bool CCSkewBy::initWithDuration(float d, float sx, float sy) {
    // The base stores the same amounts as end values; the separate copies in _skewX and _skewY
    // keep them, since startWithTarget overwrites the end values.
    if (!CCSkewTo::initWithDuration(d, sx, sy)) return false;
    _skewX = sx;
    _skewY = sy;
    return true;
}
void CCSkewBy::startWithTarget(NSObject* target) {
    CCSkewTo::startWithTarget(target);
    // Replaces the shortest-way differences the base has just computed, so this must follow the
    // base call. A change of 270 is then applied in full rather than as -90.
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}
CCSkewBy* CCSkewBy::reverse() const {
    CCSkewBy* r = ccNewOfSameClass(this);
    r->initWithDuration(_duration, -_skewX, -_skewY);
    return ccAutorelease(r);
}

// Jumps --------------------------------------------------------------------------------------------

bool CCJumpBy::initWithDuration(float d, const CGPoint& delta, float height, unsigned int jumps) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _delta = delta;
    _height = height;
    _jumps = jumps;
    return true;
}
CCJumpBy* CCJumpBy::copy() const {
    CCJumpBy* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _delta, _height, _jumps);
    return c;
}
void CCJumpBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    _previousPos = _startPosition = positionOf(targetNode());
}
void CCJumpBy::update(float t) {
    CCNode* n = targetNode();
    if (!n) return;
    // The fraction tells how far the current jump has got. With 2 jumps, t = 0.25 gives 0.5, the
    // top of the first jump, and t = 0.5 gives 0, the landing between the two.
    float frac = std::fmod(t * static_cast<float>(_jumps), 1.f);
    // 4 * f * (1 - f) is a parabola that is 0 at both ends of a jump and 1 in the middle, so
    // _height is the peak above the straight line to the goal. At t = 1 the arc is 0 and only
    // _delta remains.
    float y = _height * 4 * frac * (1 - frac) + _delta.y * t;
    float x = _delta.x * t;
    CGPoint current = n->position();
    // Carries over outside movement in the same way as CCMoveBy::update.
    _startPosition = ccpAdd(_startPosition, ccpSub(current, _previousPos));
    CGPoint next = ccpAdd(_startPosition, ccp(x, y));
    n->setPosition(next);
    _previousPos = next;
}
CCJumpBy* CCJumpBy::reverse() const {
    CCJumpBy* r = ccNewOfSameClass(this);
    // The height keeps its sign, so the way back also arcs upwards for a positive height; only the
    // travel is negated.
    r->initWithDuration(_duration, ccpNeg(_delta), _height, _jumps);
    return ccAutorelease(r);
}

void CCJumpTo::startWithTarget(NSObject* target) {
    CCJumpBy::startWithTarget(target);
    _delta = ccpSub(_delta, _startPosition);
}

// Bezier -------------------------------------------------------------------------------------------

namespace {
float bezierAt(float a, float b, float c, float d, float t) {
    // The cubic Bernstein form: the weights add up to 1, t = 0 gives a and t = 1 gives d. For 0,
    // 10, 20, 30 at t = 0.5 the terms are 0 + 3.75 + 7.5 + 3.75 = 15.
    return std::pow(1 - t, 3.f) * a + 3 * t * std::pow(1 - t, 2.f) * b + 3 * std::pow(t, 2.f) * (1 - t) * c +
           std::pow(t, 3.f) * d;
}
}  // namespace

bool CCBezierBy::initWithDuration(float d, const ccBezierConfig& c) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _config = c;
    return true;
}
CCBezierBy* CCBezierBy::copy() const {
    CCBezierBy* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _config);
    return c;
}
void CCBezierBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = positionOf(targetNode());
}
void CCBezierBy::update(float t) {
    CCNode* n = targetNode();
    if (!n) return;
    // The curve is evaluated relative to the start, hence the 0 as its first point; _startPosition
    // is added afterwards, so outside movement shifts the whole curve.
    float x = bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
    float y = bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
    CGPoint current = n->position();
    _startPosition = ccpAdd(_startPosition, ccpSub(current, _previousPosition));
    CGPoint next = ccpAdd(_startPosition, ccp(x, y));
    n->setPosition(next);
    _previousPosition = next;
}
CCBezierBy* CCBezierBy::reverse() const {
    ccBezierConfig r;
    // The reversed curve starts at the old end, so the control points swap places and are measured
    // from there. With x values 10, 40 and end 100 the result is -60, -90 and end -100; run from
    // 100 it passes the same control points, 40 and then 10.
    r.endPosition = ccpNeg(_config.endPosition);
    r.controlPoint_1 = ccpAdd(_config.controlPoint_2, ccpNeg(_config.endPosition));
    r.controlPoint_2 = ccpAdd(_config.controlPoint_1, ccpNeg(_config.endPosition));
    CCBezierBy* b = ccNewOfSameClass(this);
    b->initWithDuration(_duration, r);
    return ccAutorelease(b);
}

bool CCBezierTo::initWithDuration(float d, const ccBezierConfig& c) {
    // The empty config only fills the base's slot until startWithTarget computes the relative
    // points.
    if (!CCBezierBy::initWithDuration(d, ccBezierConfig{})) return false;
    _toConfig = c;
    return true;
}
void CCBezierTo::startWithTarget(NSObject* target) {
    CCBezierBy::startWithTarget(target);
    // The absolute points stay in _toConfig and the relative ones are rebuilt at each start, so
    // another run from a different place still ends at the same point. The base call must come
    // first because it sets _startPosition.
    _config.endPosition = ccpSub(_toConfig.endPosition, _startPosition);
    _config.controlPoint_1 = ccpSub(_toConfig.controlPoint_1, _startPosition);
    _config.controlPoint_2 = ccpSub(_toConfig.controlPoint_2, _startPosition);
}
CCBezierTo* CCBezierTo::copy() const {
    CCBezierTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _toConfig);
    return c;
}

// Scale --------------------------------------------------------------------------------------------

bool CCScaleTo::initWithDuration(float d, float sx, float sy) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _endScaleX = sx;
    _endScaleY = sy;
    return true;
}
CCScaleTo* CCScaleTo::copy() const {
    CCScaleTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _endScaleX, _endScaleY);
    return c;
}
void CCScaleTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* n = targetNode();
    _startScaleX = n ? n->scaleX() : 0.f;
    _startScaleY = n ? n->scaleY() : 0.f;
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
}
void CCScaleTo::update(float t) {
    if (CCNode* n = targetNode()) {
        n->setScaleX(_startScaleX + _deltaX * t);
        n->setScaleY(_startScaleY + _deltaY * t);
    }
}

void CCScaleBy::startWithTarget(NSObject* target) {
    CCScaleTo::startWithTarget(target);
    // Here the end scales are factors. A start of 2 with a factor of 3 gives a difference of 4 and
    // ends at 6. The factors themselves stay unchanged, so the inherited copy and reverse can
    // still use them after a start.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
}
CCScaleBy* CCScaleBy::reverse() const {
    CCScaleBy* r = ccNewOfSameClass(this);
    // The inverse factor undoes the scaling: after 2 has grown to 6 by a factor of 3, a factor of
    // 1/3 gives a difference of -4 and returns to 2.
    r->initWithDuration(_duration, 1 / _endScaleX, 1 / _endScaleY);
    return ccAutorelease(r);
}

// Blink --------------------------------------------------------------------------------------------

bool CCBlink::initWithDuration(float d, unsigned int blinks) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _times = blinks;
    return true;
}
CCBlink* CCBlink::copy() const {
    CCBlink* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _times);
    return c;
}
void CCBlink::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* n = targetNode();
    _originalState = n ? n->visible() : true;
}
void CCBlink::update(float t) {
    CCNode* n = targetNode();
    // Once the action is done, visibility is left for stop to restore. With a single blink, t = 1
    // would otherwise give a remainder of 0 and hide the node.
    if (!n || isDone()) return;
    float slice = 1.f / static_cast<float>(_times);
    // The remainder is the position inside the current slice. With 2 blinks a slice is 0.5 long: t
    // = 0.1 is hidden, 0.3 visible, 0.6 hidden and 0.8 visible.
    float m = std::fmod(t, slice);
    n->setVisible(m > slice / 2);
}
void CCBlink::stop() {
    // Restores before the base stop runs, so the result does not depend on what the base does with
    // the target.
    if (CCNode* n = targetNode()) n->setVisible(_originalState);
    CCActionInterval::stop();
}
CCBlink* CCBlink::reverse() const {
    CCBlink* r = ccNewOfSameClass(this);
    // Blinking has no direction, so the reverse is simply the same blink again.
    r->initWithDuration(_duration, _times);
    return ccAutorelease(r);
}

// Fades --------------------------------------------------------------------------------------------

void CCFadeIn::update(float t) {
    // The target's present opacity is ignored: the fade starts at 0 and reaches 255, passing 127
    // at t = 0.5.
    if (CCRGBAProtocol* c = targetRGBA()) c->setOpacity(ccClampToByte(255 * t));
}
CCFiniteTimeAction* CCFadeIn::reverse() const { return CCFadeOut::actionWithDuration(_duration); }

void CCFadeOut::update(float t) {
    // Mirrors CCFadeIn: 255 at t = 0 whatever the opacity was before, and 0 at t = 1.
    if (CCRGBAProtocol* c = targetRGBA()) c->setOpacity(ccClampToByte(255 * (1 - t)));
}
CCFiniteTimeAction* CCFadeOut::reverse() const { return CCFadeIn::actionWithDuration(_duration); }

bool CCFadeTo::initWithDuration(float d, uint8_t opacity) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _toOpacity = opacity;
    return true;
}
CCFadeTo* CCFadeTo::copy() const {
    CCFadeTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _toOpacity);
    return c;
}
void CCFadeTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    // Starting from the present opacity avoids a visible jump at t = 0.
    if (CCRGBAProtocol* c = targetRGBA()) _fromOpacity = c->opacity();
}
void CCFadeTo::update(float t) {
    // The subtraction is done in int, so fading down works: from 200 to 50 the difference is -150
    // and t = 0.5 gives 125.
    if (CCRGBAProtocol* c = targetRGBA())
        c->setOpacity(ccClampToByte(_fromOpacity + static_cast<float>(_toOpacity - _fromOpacity) * t));
}

// Tints --------------------------------------------------------------------------------------------

bool CCTintTo::initWithDuration(float d, uint8_t r, uint8_t g, uint8_t b) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _to = ccc3(r, g, b);
    return true;
}
CCTintTo* CCTintTo::copy() const {
    CCTintTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _to.r, _to.g, _to.b);
    return c;
}
void CCTintTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol* c = targetRGBA()) _from = c->color();
}
void CCTintTo::update(float t) {
    CCRGBAProtocol* c = targetRGBA();
    if (!c) return;
    // Each channel runs on its own, again with an int difference that may be negative: 250 to 10
    // at t = 0.25 gives 190.
    auto channel = [t](uint8_t from, uint8_t to) { return ccClampToByte(from + static_cast<float>(to - from) * t); };
    c->setColor(ccc3(channel(_from.r, _to.r), channel(_from.g, _to.g), channel(_from.b, _to.b)));
}

bool CCTintBy::initWithDuration(float d, int16_t r, int16_t g, int16_t b) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _deltaR = r;
    _deltaG = g;
    _deltaB = b;
    return true;
}
CCTintBy* CCTintBy::copy() const {
    CCTintBy* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _deltaR, _deltaG, _deltaB);
    return c;
}
void CCTintBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol* c = targetRGBA()) {
        ccColor3B col = c->color();
        _fromR = col.r;
        _fromG = col.g;
        _fromB = col.b;
    }
}
void CCTintBy::update(float t) {
    CCRGBAProtocol* c = targetRGBA();
    if (!c) return;
    // Only the written value is clamped, not the running sum. From 200 with a change of 100, t =
    // 0.5 writes 250 and t = 1 writes 255 in place of 300; a reverse started there goes down from
    // 255, to 155.
    c->setColor(ccc3(ccClampToByte(_fromR + _deltaR * t), ccClampToByte(_fromG + _deltaG * t),
                     ccClampToByte(_fromB + _deltaB * t)));
}
CCTintBy* CCTintBy::reverse() const {
    return CCTintBy::actionWithDuration(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                                        static_cast<int16_t>(-_deltaB));
}

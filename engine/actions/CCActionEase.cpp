/*
 * Each ease turns the progress it receives in update(t) into a curve value and passes that to the
 * wrapped action, so the inner action moves on the wrapper's clock. The curves start at 0 and end
 * at 1, up to float rounding, though back and elastic curves leave that range on the way. Copying
 * duplicates the inner action, while reversing wraps the inner action's reverse in the matching
 * curve: In and Out swap, symmetric curves keep their class, and rate eases invert their rate.
 * Copies come back owned by the caller, reverses autoreleased.
 */
#include "actions/CCActionEase.h"

#include <cmath>

#include "math/ccAngles.h"

namespace {
// Stretches progress 0 to 1 over a quarter turn, the part of the sine and cosine that the sine In
// and Out eases use.
constexpr float kHalfPi = 1.5707964f;
float pow2(float x) { return std::exp2(x); }
}  // namespace

// CCActionEase -------------------------------------------------------------------------------------

bool CCActionEase::initWithAction(CCActionInterval* action) {
    // A null action is accepted: the ease then asks for duration 0, and the null checks in the
    // other methods turn its updates into no-ops.
    if (!initWithDuration(action ? action->duration() : 0.f)) return false;
    _inner = action;
    return true;
}

CCActionEase* CCActionEase::copy() const {
    CCActionEase* c = ccNewOfSameClass(this);
    // copy() hands over an owned reference, so adopt takes it without another retain; the local
    // Ref gives it up on return, when the new ease holds its own through _inner.
    Ref<CCActionInterval> inner = _inner ? Ref<CCActionInterval>::adopt(_inner->copy()) : nullptr;
    // This call is virtual and passes just the inner action, so a subclass with a parameter of its
    // own needs its own copy(), as the rate and elastic eases have.
    c->initWithAction(inner);
    return c;
}

void CCActionEase::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    if (_inner) _inner->startWithTarget(target);
}

void CCActionEase::stop() {
    // Unwinds in the opposite order to startWithTarget: the inner action stops before the wrapper
    // does.
    if (_inner) _inner->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(float t) {
    if (_inner) _inner->update(t);
}

CCActionInterval* CCActionEase::innerReverse() const {
    // The cast is needed because reverse() is declared to return a finite-time action, while an
    // ease can wrap just an interval action. A reverse that is null or of another kind gives null
    // here.
    return _inner ? dynamic_cast<CCActionInterval*>(_inner->reverse()) : nullptr;
}

CCFiniteTimeAction* CCActionEase::reverse() const {
    // Keeping the same class is right for curves where f(1 - t) = 1 - f(t), such as the sine
    // in-out. Curves without that symmetry override this method and name their counterpart.
    CCActionEase* r = ccNewOfSameClass(this);
    if (!r->initWithAction(innerReverse())) {
        r->release();
        return nullptr;
    }
    return ccAutorelease(r);
}

// Rate eases ---------------------------------------------------------------------------------------

bool CCEaseRateAction::initWithAction(CCActionInterval* action, float rate) {
    if (!CCActionEase::initWithAction(action)) return false;
    setRate(rate);
    return true;
}

CCEaseRateAction* CCEaseRateAction::copy() const {
    CCEaseRateAction* c = ccNewOfSameClass(this);
    Ref<CCActionInterval> inner = _inner ? Ref<CCActionInterval>::adopt(_inner->copy()) : nullptr;
    // The two-argument form carries the rate across; the one-argument form would leave the copy at
    // the field's initial 0.
    c->initWithAction(inner, _rate);
    return c;
}

CCFiniteTimeAction* CCEaseRateAction::reverse() const {
    CCEaseRateAction* r = ccNewOfSameClass(this);
    // The reciprocal gives the inverse power curve within the same class: a CCEaseIn at rate 2
    // comes back as a CCEaseIn at 0.5, which maps 0.25 to 0.5 and so starts fast and ends slowly.
    r->initWithAction(innerReverse(), 1 / _rate);
    return ccAutorelease(r);
}

void CCEaseIn::update(float t) {
    if (_inner) _inner->update(std::pow(t, _rate));
}

void CCEaseOut::update(float t) {
    // The inverse power of CCEaseIn: at rate 2, progress 0.25 becomes 0.5.
    if (_inner) _inner->update(std::pow(t, 1 / _rate));
}

void CCEaseInOut::update(float t) {
    float u = t * 2;
    // Each half is a power curve scaled to half height, and the second is the first turned about
    // the midpoint. At rate 2, t 0.25 gives 0.5 * 0.5^2 = 0.125 and t 0.75 gives 0.875.
    float v = u < 1 ? 0.5f * std::pow(u, _rate) : 1.0f - 0.5f * std::pow(2 - u, _rate);
    if (_inner) _inner->update(v);
}

CCFiniteTimeAction* CCEaseInOut::reverse() const {
    CCEaseInOut* r = ccNewOfSameClass(this);
    // The curve is its own mirror image, so the rate stays as it is instead of being inverted as
    // in the base class.
    r->initWithAction(innerReverse(), _rate);
    return ccAutorelease(r);
}

// Exponential --------------------------------------------------------------------------------------

void CCEaseExponentialIn::update(float t) {
    // The power never reaches 0: at t 0 it would be 2^-10, about 0.001, and the inner action would
    // start slightly displaced. Hence the exact 0.
    if (_inner) _inner->update(t == 0 ? 0 : pow2(10 * (t - 1)));
}
CCFiniteTimeAction* CCEaseExponentialIn::reverse() const { return around<CCEaseExponentialOut>(innerReverse()); }

void CCEaseExponentialOut::update(float t) {
    // Likewise the formula ends at about 0.999, so the last update sends an exact 1 to land the
    // inner action on its end.
    if (_inner) _inner->update(t == 1 ? 1 : 1 - pow2(-10 * t));
}
CCFiniteTimeAction* CCEaseExponentialOut::reverse() const { return around<CCEaseExponentialIn>(innerReverse()); }

void CCEaseExponentialInOut::update(float t) {
    float v = t;
    // Both ends bypass the formula, which would miss them by about 0.0005. The halves meet at 0.5
    // when u is 1.
    if (t != 0 && t != 1) {
        float u = t * 2;
        v = u < 1 ? 0.5f * pow2(10 * (u - 1)) : 0.5f * (2 - pow2(-10 * (u - 1)));
    }
    if (_inner) _inner->update(v);
}

// Sine ---------------------------------------------------------------------------------------------

void CCEaseSineIn::update(float t) {
    if (_inner) _inner->update(1 - std::cos(t * kHalfPi));
}
CCFiniteTimeAction* CCEaseSineIn::reverse() const { return around<CCEaseSineOut>(innerReverse()); }

void CCEaseSineOut::update(float t) {
    if (_inner) _inner->update(std::sin(t * kHalfPi));
}
CCFiniteTimeAction* CCEaseSineOut::reverse() const { return around<CCEaseSineIn>(innerReverse()); }

void CCEaseSineInOut::update(float t) {
    if (_inner) _inner->update(-0.5f * (std::cos(t * kCCPi) - 1));
}

// Back ---------------------------------------------------------------------------------------------

void CCEaseBackIn::update(float t) {
    // The factor in brackets is negative while t is below about 0.63, so the inner action first
    // backs away from its start: t 0.5 gives about -0.088.
    if (_inner) _inner->update(t * t * (2.70158f * t - 1.70158f));
}
CCFiniteTimeAction* CCEaseBackIn::reverse() const { return around<CCEaseBackOut>(innerReverse()); }

void CCEaseBackOut::update(float t) {
    float u = t - 1;
    // CCEaseBackIn turned about the midpoint, overshooting the end before settling: t 0.5 gives
    // about 1.088.
    if (_inner) _inner->update(u * u * (2.70158f * u + 1.70158f) + 1);
}
CCFiniteTimeAction* CCEaseBackOut::reverse() const { return around<CCEaseBackIn>(innerReverse()); }

void CCEaseBackInOut::update(float t) {
    float u = t * 2;
    float v;
    if (u < 1) {
        v = u * u * (3.5949094f * u - 2.5949094f) * 0.5f;
    } else {
        // Shifts the second half to run from -1 to 0; at w = -1 the formula gives 0.5, where the
        // first half ends.
        float w = u - 2;
        v = w * w * (3.5949094f * w + 2.5949094f) * 0.5f + 1;
    }
    if (_inner) _inner->update(v);
}

// Polynomial ---------------------------------------------------------------------------------------

bool CCEasePolynomial::initWithAction(CCActionInterval* action) {
    if (!CCActionEase::initWithAction(action)) return false;
    // Initialising resets the order to 6, so setPolynomialOrder has to be called afterwards.
    _polynomialOrder = 6;
    _hasInflection = false;
    _intersetValue = 1.7817974f;
    return true;
}

void CCEasePolynomial::setPolynomialOrder(unsigned int order) {
    // Chosen so that (0.5 * value)^order is 0.5, which makes the two halves of the in-out curve
    // meet at the midpoint. For order 2 it is about 1.414, and 0.707^2 = 0.5.
    _intersetValue = 2 * std::pow(0.5f, 1.f / static_cast<float>(order));
    _polynomialOrder = order;
    _hasInflection = order % 2 == 1;
}

void CCEasePolynomialIn::update(float t) {
    if (_inner) _inner->update(std::pow(t, static_cast<float>(_polynomialOrder)));
}
CCFiniteTimeAction* CCEasePolynomialIn::reverse() const {
    CCEasePolynomialOut* r = around<CCEasePolynomialOut>(innerReverse());
    // The new ease starts at order 6 from its initialiser, so any other order has to be carried
    // over.
    if (r && _polynomialOrder != 6) r->setPolynomialOrder(_polynomialOrder);
    return r;
}

void CCEasePolynomialOut::update(float t) {
    float v = std::pow(t - 1, static_cast<float>(_polynomialOrder));
    // t - 1 is zero or negative, so an odd order gives a negative power and an even one a positive
    // power. The sign choice makes both rise to 1: at t 0.5, order 3 gives -0.125 + 1 and order 2
    // gives 1 - 0.25.
    if (_inner) _inner->update(_hasInflection ? v + 1 : 1 - v);
}
CCFiniteTimeAction* CCEasePolynomialOut::reverse() const {
    CCEasePolynomialIn* r = around<CCEasePolynomialIn>(innerReverse());
    if (r && _polynomialOrder != 6) r->setPolynomialOrder(_polynomialOrder);
    return r;
}

void CCEasePolynomialInOut::update(float t) {
    const float order = static_cast<float>(_polynomialOrder);
    float v;
    if (t < 0.5f) {
        v = std::pow(t * _intersetValue, order);
    } else {
        float w = std::pow((t - 1) * _intersetValue, order);
        v = _hasInflection ? w + 1 : 1 - w;
    }
    if (_inner) _inner->update(v);
}

// Bounce -------------------------------------------------------------------------------------------

float CCEaseBounce::bounceTime(float t) const {
    // The breakpoints are compared in double precision.
    if (t < 1 / 2.75) return 7.5625f * t * t;
    // Four parabolas of equal steepness follow one another, touching 1 where they join, with low
    // points rising from 0 through 0.75 and 0.9375 to 0.984375. For t 0.5, u is about -0.045 and
    // the result about 0.766.
    if (t < 2 / 2.75) {
        float u = t - 0.54545456f;
        return 7.5625f * u * u + 0.75f;
    }
    if (t < 2.5 / 2.75) {
        float u = t - 0.8181818f;
        return 7.5625f * u * u + 0.9375f;
    }
    float u = t - 0.95454544f;
    return 7.5625f * u * u + 0.984375f;
}

void CCEaseBounceIn::update(float t) {
    // The bounce curve turned about the midpoint, so the small bounces come first. The ends pass
    // through unchanged, which keeps them exact despite the rounded constants.
    float v = (t == 0 || t == 1) ? t : 1 - bounceTime(1 - t);
    if (_inner) _inner->update(v);
}
CCFiniteTimeAction* CCEaseBounceIn::reverse() const { return around<CCEaseBounceOut>(innerReverse()); }

void CCEaseBounceOut::update(float t) {
    float v = (t == 0 || t == 1) ? t : bounceTime(t);
    if (_inner) _inner->update(v);
}
CCFiniteTimeAction* CCEaseBounceOut::reverse() const { return around<CCEaseBounceIn>(innerReverse()); }

void CCEaseBounceInOut::update(float t) {
    float v = t;
    // The first half plays the In curve at double speed and half height, the second half the Out
    // curve above 0.5.
    if (t != 0 && t != 1) v = t < 0.5f ? (1 - bounceTime(1 - t * 2)) * 0.5f : bounceTime(t * 2 - 1) * 0.5f + 0.5f;
    if (_inner) _inner->update(v);
}

// Elastic ------------------------------------------------------------------------------------------

bool CCEaseElastic::initWithAction(CCActionInterval* action, float period) {
    if (!CCActionEase::initWithAction(action)) return false;
    _period = period;
    return true;
}

CCEaseElastic* CCEaseElastic::copy() const {
    CCEaseElastic* c = ccNewOfSameClass(this);
    Ref<CCActionInterval> inner = _inner ? Ref<CCActionInterval>::adopt(_inner->copy()) : nullptr;
    // Passing the period matters, since the one-argument form would put the copy back to 0.3.
    c->initWithAction(inner, _period);
    return c;
}

// Builds the counterpart class with the same period. The template body lives in this source file,
// so the eases that use it have their reverse() here too.
template <class E>
E* CCEaseElastic::reversedAs() const {
    CCActionInterval* inner = innerReverse();
    return obelCreate<E>([&](E* o) { return o->initWithAction(inner, _period); });
}

void CCEaseElasticIn::update(float t) {
    float v = t;
    if (t != 0 && t != 1) {
        // The replacement is stored, so period() as well as later copies and reverses see 0.3.
        // Updates at exactly 0 or 1 leave the period alone.
        if (_period == 0) _period = 0.3f;  // the default instead of a division by zero
        const float p = _period;
        v = -pow2(10 * (t - 1)) * std::sin((t - 1 - p / 4) * 2 * kCCPi / p);
    }
    if (_inner) _inner->update(v);
}
CCFiniteTimeAction* CCEaseElasticIn::reverse() const { return reversedAs<CCEaseElasticOut>(); }

void CCEaseElasticOut::update(float t) {
    float v = t;
    if (t != 0 && t != 1) {
        if (_period == 0) _period = 0.3f;
        const float p = _period;
        // A decaying sine around 1. With period 0.3, t 0.15 gives about 1.35, an overshoot, and t
        // 0.3 gives 0.875.
        v = pow2(-10 * t) * std::sin((t - p / 4) * 2 * kCCPi / p) + 1;
    }
    if (_inner) _inner->update(v);
}
CCFiniteTimeAction* CCEaseElasticOut::reverse() const { return reversedAs<CCEaseElasticIn>(); }

void CCEaseElasticInOut::update(float t) {
    float v = t;
    if (t != 0 && t != 1) {
        if (_period == 0) _period = 0.3f * 1.5f;
        const float p = _period;
        float u = t * 2 - 1;
        float w = std::sin((u - p / 4) * 2 * kCCPi / p);
        // u runs from -1 to 1: the swing grows up to the midpoint and dies away after it. At u = 0
        // the sine is -1, so both branches meet at 0.5.
        v = u < 0 ? -0.5f * pow2(10 * u) * w : pow2(-10 * u) * w * 0.5f + 1;
    }
    if (_inner) _inner->update(v);
}
CCFiniteTimeAction* CCEaseElasticInOut::reverse() const { return reversedAs<CCEaseElasticInOut>(); }

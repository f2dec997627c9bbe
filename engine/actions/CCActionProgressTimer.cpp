/*
 * Moves a target's percentage linearly from a start to an end value as t runs from 0 to 1. One
 * action reads its start from the target when it starts, the other is given both ends; targets
 * that are not a CCProgressTarget are left alone.
 */
#include "actions/CCActionProgressTimer.h"

#include "actions/CCProgressTarget.h"

bool CCProgressTo::initWithDuration(float d, float percent) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _to = percent;
    return true;
}
CCProgressTo* CCProgressTo::copy() const {
    CCProgressTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _to);
    return c;
}
void CCProgressTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    auto* p = dynamic_cast<CCProgressTarget*>(target);
    _from = p ? p->percentage() : 0.f;
    // A full target sent to 25 therefore runs from 0 up to 25, not from 100 down.
    if (_from == 100.f) _from = 0.f;
}
void CCProgressTo::update(float t) {
    if (auto* p = dynamic_cast<CCProgressTarget*>(_target)) p->setPercentage(_from + (_to - _from) * t);
}

bool CCProgressFromTo::initWithDuration(float d, float from, float to) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _to = to;
    _from = from;
    return true;
}
CCProgressFromTo* CCProgressFromTo::copy() const {
    CCProgressFromTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _from, _to);
    return c;
}
CCProgressFromTo* CCProgressFromTo::reverse() const {
    CCProgressFromTo* r = ccNewOfSameClass(this);
    // The ends are swapped, so 100 to 0 becomes 0 to 100. Unlike copy, the result is autoreleased.
    r->initWithDuration(_duration, _to, _from);
    return ccAutorelease(r);
}
void CCProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<CCProgressTarget*>(_target)) p->setPercentage(_from + (_to - _from) * t);
}

/*
 * Interpolates between two fixed numbers and hands each result to the target under a key.
 */
#include "actions/CCActionTween.h"

#include "actions/CCKeyValueTarget.h"

bool CCActionTween::initWithDuration(float d, const std::string& key, float from, float to) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _key = key;
    _to = to;
    _from = from;
    return true;
}
CCActionTween* CCActionTween::copy() const {
    CCActionTween* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _key, _from, _to);
    return c;
}
void CCActionTween::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    _delta = _to - _from;
}
void CCActionTween::update(float t) {
    // Counting back from _to makes t = 1 give exactly _to. From 2 to 10, t = 0.25 gives 10 - 0.75
    // * 8 = 4. Other targets are skipped.
    if (auto* kv = dynamic_cast<CCKeyValueTarget*>(_target)) kv->setValueForKey(_key, _to - (1 - t) * _delta);
}
CCActionTween* CCActionTween::reverse() const {
    CCActionTween* r = ccNewOfSameClass(this);
    r->initWithDuration(_duration, _key, _to, _from);
    return ccAutorelease(r);
}

// Animates any numeric property of a CCKeyValueTarget, named by a key. The target's current value is
// never read: the tween writes from `from` to `to`.
//
// Usage:
//   obj->runAction(CCActionTween::actionWithDuration(1.f, "volume", 0.f, 1.f));
#pragma once

#include <string>

#include "actions/CCActionInterval.h"

class CCActionTween : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCActionTween)
    template <class T = CCActionTween>
    static T* actionWithDuration(float d, const std::string& key, float from, float to) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, key, from, to); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, const std::string& key, float from, float to);
    // Carries the key and both values.
    CCActionTween* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // The same key with from and to exchanged.
    CCActionTween* reverse() const override;

    const std::string& key() const { return _key; }

private:
    std::string _key;
    float _from = 0.f, _to = 0.f, _delta = 0.f;
};

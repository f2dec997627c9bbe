// Progress actions: animate the percentage of a CCProgressTarget (a progress timer's radial or bar
// reveal).
//
// Usage:
//   timer->runAction(CCProgressTo::actionWithDuration(1.f, 100));        // from where it stands
//   timer->runAction(CCProgressFromTo::actionWithDuration(1.f, 100, 0)); // ignores where it stands
#pragma once

#include "actions/CCActionInterval.h"

class CCProgressTo : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCProgressTo)
    template <class T = CCProgressTo>
    static T* actionWithDuration(float d, float percent) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, percent); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, float percent);
    CCProgressTo* copy() const override;
    // A full timer (exactly 100) starts again from 0.
    void startWithTarget(NSObject* target) override;
    void update(float t) override;

private:
    float _to = 0.f, _from = 0.f;
};

class CCProgressFromTo : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCProgressFromTo)
    template <class T = CCProgressFromTo>
    static T* actionWithDuration(float d, float from, float to) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, from, to); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, float from, float to);
    CCProgressFromTo* copy() const override;
    CCProgressFromTo* reverse() const override;
    void update(float t) override;

private:
    float _to = 0.f, _from = 0.f;
};

// Plays a frame animation on a sprite: each frame is shown for its share of the duration, for the
// animation's number of loops; frames that carry user info post "CCAnimationFrameDisplayedNotification"
// (object: the sprite, user info: the frame's) when shown. The animation is shared, not copied.
//   sprite->runAction(CCRepeatForever::actionWithAction(CCAnimate::actionWithAnimation(walk)));
#pragma once

#include <vector>

#include "actions/CCActionInterval.h"

class CCAnimation;
class CCSpriteFrame;

inline constexpr const char* CCAnimationFrameDisplayedNotification = "CCAnimationFrameDisplayedNotification";

class CCAnimate : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCAnimate)

    template <class T = CCAnimate>
    static T* actionWithAnimation(CCAnimation* animation) {
        return obelCreate<T>([&](T* o) { return o->initWithAnimation(animation); });
    }
    // Older forms: they work on a copy of the animation, so the caller's animation is not changed.
    template <class T = CCAnimate>
    static T* actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
        return obelCreate<T>([&](T* o) { return o->initWithAnimation(animation, restoreOriginalFrame); });
    }
    template <class T = CCAnimate>
    static T* actionWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(duration, animation, restoreOriginalFrame); });
    }

    CCAnimate();
    ~CCAnimate() override;

    virtual bool initWithAnimation(CCAnimation* animation);
    bool initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame);
    bool initWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame);
    using CCActionInterval::initWithDuration;

    CCAnimate* copy() const override;
    void startWithTarget(NSObject* target) override;
    void stop() override;
    void update(float t) override;
    CCFiniteTimeAction* reverse() const override;

    CCAnimation* animation() const { return _animation.get(); }
    void setAnimation(CCAnimation* animation);

    const std::vector<float>& splitTimes() const { return _splitTimes; }
    int nextFrame() const { return _nextFrame; }
    unsigned int executedLoops() const { return _executedLoops; }

protected:
    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    Ref<CCAnimation> _animation;
    Ref<CCSpriteFrame> _origFrame;
    unsigned int _executedLoops = 0;
};

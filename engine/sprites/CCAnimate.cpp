/*
 * Turns the action's progress from 0 to 1 into sprite frames. initWithAnimation() converts the
 * frames' delay units into start fractions within one loop; update() works out the position in the
 * current loop and shows the frames whose fraction has been reached, with _nextFrame marking how
 * far it has got. startWithTarget() resets that mark and, if the animation asks for it, saves the
 * sprite's own picture for stop() to put back. The other initialisers adjust a copy of the
 * animation and end in the same set-up.
 */
#include "sprites/CCAnimate.h"

#include <cmath>

#include "sprites/CCAnimation.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "support/Foundation.h"
#include "support/NSNotificationCenter.h"

CCAnimate::CCAnimate() = default;
CCAnimate::~CCAnimate() = default;

bool CCAnimate::initWithAnimation(CCAnimation* animation) {
    if (!animation) return false;
    const float single = animation->duration();
    // The action spans all loops, while the split times below are fractions of a single loop.
    if (!CCActionInterval::initWithDuration(single * static_cast<float>(animation->loops()))) return false;
    _nextFrame = 0;
    setAnimation(animation);
    _origFrame = nullptr;
    _executedLoops = 0;

    NSMutableArray* frames = animation->frames();
    const std::size_t n = frames ? frames->count() : 0;
    _splitTimes.clear();
    _splitTimes.reserve(n);
    const float unit = single / animation->totalDelayUnits();
    float accumulated = 0.f;
    for (std::size_t i = 0; i < n; ++i) {
        auto* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
        // The units before a frame decide when it starts. With units 1, 2, 1 and 0.5 s per unit,
        // one loop is 2 s and the split times are 0, 0.25 and 0.75.
        _splitTimes.push_back((accumulated * unit) / single);
        accumulated += frame->delayUnits();
    }
    return true;
}

bool CCAnimate::initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    if (!animation) return false;
    Ref<CCAnimation> copy = Ref<CCAnimation>::adopt(animation->copy());
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    return initWithAnimation(copy.get());
}

// Spreads the duration over the frame count: 2 s over 4 frames gives 0.5 s per unit, so one loop
// lasts 2 s when each frame has one unit.
bool CCAnimate::initWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame) {
    if (!animation) return false;
    Ref<CCAnimation> copy = Ref<CCAnimation>::adopt(animation->copy());
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    // Without frames there is nothing to share the duration among (it would give an endless action).
    if (copy->frames()->count() > 0) copy->setDelayPerUnit(duration / static_cast<float>(copy->frames()->count()));
    return initWithAnimation(copy.get());
}

void CCAnimate::setAnimation(CCAnimation* animation) { _animation = animation; }

// The copy gets its own animation and is timed afresh from that animation's current values. The
// caller owns the returned reference.
CCAnimate* CCAnimate::copy() const {
    CCAnimate* c = ccNewOfSameClass(this);
    Ref<CCAnimation> a = Ref<CCAnimation>::adopt(_animation->copy());
    c->initWithAnimation(a.get());
    return c;
}

void CCAnimate::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    // Drops a picture saved by an earlier run before a new one is taken, which must happen before
    // update() changes the sprite.
    _origFrame = nullptr;
    if (_animation->restoreOriginalFrame())
        if (auto* sprite = dynamic_cast<CCSprite*>(target)) _origFrame = sprite->displayFrame();
    _nextFrame = 0;
    _executedLoops = 0;
}

void CCAnimate::stop() {
    if (_animation->restoreOriginalFrame())
        if (auto* sprite = dynamic_cast<CCSprite*>(_target)) sprite->setDisplayFrame(_origFrame.get());
    CCActionInterval::stop();
}

void CCAnimate::update(float t) {
    if (t < 1.f) {
        // With 4 loops, t = 0.6 becomes 2.4: loop 2 and position 0.4 within it. At t = 1 this is
        // skipped, because the remainder would be 0 and the last frames still due would not be
        // shown.
        t *= static_cast<float>(_animation->loops());
        const auto loop = static_cast<unsigned int>(t);
        if (loop > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(t, 1.f);
    }
    NSMutableArray* frames = _animation->frames();
    const int n = frames ? static_cast<int>(frames->count()) : 0;
    auto* sprite = dynamic_cast<CCSprite*>(_target);
    // Split times were fixed at set-up; frames added later have none and are not shown.
    const int limit = std::min(n, static_cast<int>(_splitTimes.size()));
    // A long step can pass several split times; each of those frames is still set and its
    // notification posted, in order.
    while (_nextFrame < limit && _splitTimes[static_cast<std::size_t>(_nextFrame)] <= t) {
        auto* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(static_cast<std::size_t>(_nextFrame)));
        if (sprite) sprite->setDisplayFrame(frame->spriteFrame());
        if (NSDictionary* info = frame->userInfo())
            NSNotificationCenter::defaultCenter()->postNotificationName(CCAnimationFrameDisplayedNotification,
                                                                        _target, info);
        ++_nextFrame;
    }
}

// Builds the list from copied frames, back to front, so units travel with their frame: units 1, 3
// start at 0 and 0.25, reversed at 0 and 0.75. The result is autoreleased.
CCFiniteTimeAction* CCAnimate::reverse() const {
    NSMutableArray* frames = _animation->frames();
    NSMutableArray* reversed = NSMutableArray::arrayWithCapacity(frames ? frames->count() : 0);
    if (frames)
        for (std::size_t i = frames->count(); i-- > 0;) {
            auto* f = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
            CCAnimationFrame* c = f->copy();
            reversed->addObject(c);
            c->release();
        }
    CCAnimation* a = CCAnimation::animationWithAnimationFrames(reversed, _animation->delayPerUnit(),
                                                               _animation->loops());
    a->setRestoreOriginalFrame(_animation->restoreOriginalFrame());
    CCAnimate* r = ccNewOfSameClass(this);
    if (!r->initWithAnimation(a)) {
        r->release();
        return nullptr;
    }
    return static_cast<CCAnimate*>(r->autorelease());
}

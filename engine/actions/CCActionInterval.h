// Interval actions: actions with a duration. The manager's frame steps become a progress t from 0 to 1
// that each subclass turns into a state of its target in `update(t)`; and the composites that combine
// other actions: one after the other, at the same time, a number of times, a pause, backwards, and on
// another target.
//
// Usage:
//   node->runAction(CCSequence::actions(CCMoveBy::actionWithDuration(0.5f, ccp(100, 0)),
//                                       CCDelayTime::actionWithDuration(1.f),
//                                       CCCallBlock::actionWithBlock([] { ... }), nullptr));
//   node->runAction(CCRepeat::actionWithAction(blinkOnce, 3));
//
// Timing: the first step after a start applies progress 0 (its dt is dropped), later steps add dt to
// the elapsed time; the step that reaches the duration applies exactly 1 and makes the action done.
// A duration of 0 is stored as FLT_EPSILON, so such an action needs two steps.
#pragma once

#include <cfloat>
#include <initializer_list>
#include <vector>

#include "actions/CCAction.h"

class CCArray;

class CCActionInterval : public CCFiniteTimeAction {
public:
    CC_ACTION_CLASS(CCActionInterval)

    template <class T = CCActionInterval>
    static T* actionWithDuration(float d) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d); });
    }

    // Refused: interval actions are made only through a duration.
    bool init() override { return false; }
    // 0 becomes FLT_EPSILON; negative durations are kept.
    virtual bool initWithDuration(float d);

    // A new action of the receiver's class with the same duration.
    CCActionInterval* copy() const override;
    bool isDone() const override { return _elapsed >= _duration; }
    void step(float dt) override;
    // Restarts the timing from progress 0.
    void startWithTarget(NSObject* target) override;
    // No reverse unless a subclass has one.
    CCFiniteTimeAction* reverse() const override { return nullptr; }
    float elapsed() const override { return _elapsed; }
    // The amplitude protocol of the grid effects (CCActionGrid.cpp): effects with an amplitude answer
    // these; any other interval action raises "IntervalAction (Amplitude)".
    virtual void setAmplitudeRate(float rate);
    virtual float getAmplitudeRate() const;

protected:
    float _elapsed = 0.f;
    bool _firstTick = true;
};

// The finite-time actions of an array, in order (a null entry ends the list).
std::vector<CCFiniteTimeAction*> ccFiniteActionsOf(CCArray* array);

// The list constructors of an action made of two actions (`Self::actionOne`): longer lists fold from the
// left, ((a, b), c); one action comes back unwrapped, none gives nullptr; a nullptr ends a list.
template <class Self>
class CCActionPairLists {
public:
    template <class T = Self>
    static CCFiniteTimeAction* actions(std::initializer_list<CCFiniteTimeAction*> list) {
        return fold<T>(list.begin(), list.end());
    }
    // `actions(a, b, c, nullptr)`: the trailing nullptr is optional.
    template <class T = Self, class... More>
    static CCFiniteTimeAction* actions(CCFiniteTimeAction* first, More... rest) {
        return actions<T>({first, static_cast<CCFiniteTimeAction*>(rest)...});
    }
    template <class T = Self>
    static CCFiniteTimeAction* actionWithArray(const std::vector<CCFiniteTimeAction*>& list) {
        return fold<T>(list.data(), list.data() + list.size());
    }
    template <class T = Self>
    static CCFiniteTimeAction* actionWithArray(CCArray* array) {
        return actionWithArray<T>(ccFiniteActionsOf(array));
    }
    // Older name.
    template <class T = Self>
    static CCFiniteTimeAction* actionsWithArray(CCArray* array) { return actionWithArray<T>(array); }

private:
    template <class T>
    static CCFiniteTimeAction* fold(CCFiniteTimeAction* const* begin, CCFiniteTimeAction* const* end) {
        if (begin == end || !*begin) return nullptr;
        CCFiniteTimeAction* prev = *begin;
        for (auto it = begin + 1; it != end && *it; ++it) prev = Self::template actionOne<T>(prev, *it);
        return prev;
    }
};

// Two actions one after the other. Longer lists fold from the left: ((a then b) then c).
class CCSequence : public CCActionInterval, public CCActionPairLists<CCSequence> {
public:
    CC_ACTION_CLASS(CCSequence)

    template <class T = CCSequence>
    static T* actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
        return obelCreate<T>([&](T* o) { return o->initOne(one, two); });
    }
    bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    CCSequence* copy() const override;
    void startWithTarget(NSObject* target) override;
    void stop() override;
    void update(float t) override;
    CCSequence* reverse() const override;

    CCFiniteTimeAction* actionAt(int i) const { return _actions[i]; }
    float split() const { return _split; }

private:
    Ref<CCFiniteTimeAction> _actions[2];
    float _split = 0.f;
    int _last = -1;
};

// Runs an action several times. Around an instant action the rounds are one fewer than requested (the
// first tick at progress 0 runs none); a count of 0 ends at once.
class CCRepeat : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCRepeat)

    template <class T = CCRepeat>
    static T* actionWithAction(CCFiniteTimeAction* action, unsigned int times) {
        return obelCreate<T>([&](T* o) { return o->initWithAction(action, times); });
    }
    bool initWithAction(CCFiniteTimeAction* action, unsigned int times);

    // Copies and reverses repeat as often as the receiver: they are made with the requested count.
    CCRepeat* copy() const override;
    void startWithTarget(NSObject* target) override;
    void stop() override;
    void update(float t) override;
    // Done by the round count, not by the elapsed time.
    bool isDone() const override { return _total == _times; }
    CCRepeat* reverse() const override;

    CCFiniteTimeAction* innerAction() const { return _innerAction; }
    void setInnerAction(CCFiniteTimeAction* action) { _innerAction = action; }
    unsigned int times() const { return _times; }
    unsigned int total() const { return _total; }

private:
    unsigned int _times = 0;
    unsigned int _total = 0;
    unsigned int _requestedTimes = 0;
    float _nextDt = 0.f;
    bool _isActionInstant = false;
    Ref<CCFiniteTimeAction> _innerAction;
};

// Two actions at the same time; the shorter one is padded with a delay to the longer one's duration.
class CCSpawn : public CCActionInterval, public CCActionPairLists<CCSpawn> {
public:
    CC_ACTION_CLASS(CCSpawn)

    template <class T = CCSpawn>
    static T* actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
        return obelCreate<T>([&](T* o) { return o->initOne(one, two); });
    }
    bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    CCSpawn* copy() const override;
    void startWithTarget(NSObject* target) override;
    void stop() override;
    void update(float t) override;
    CCSpawn* reverse() const override;

    CCFiniteTimeAction* one() const { return _one; }
    CCFiniteTimeAction* two() const { return _two; }

private:
    Ref<CCFiniteTimeAction> _one, _two;
};

// A pause.
class CCDelayTime : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCDelayTime)

    template <class T = CCDelayTime>
    static T* actionWithDuration(float d) { return CCActionInterval::actionWithDuration<T>(d); }

    void update(float t) override { (void)t; }
    CCDelayTime* reverse() const override;
};

// Runs an action backwards: its update gets 1 - t.
class CCReverseTime : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCReverseTime)

    template <class T = CCReverseTime>
    static T* actionWithAction(CCFiniteTimeAction* action) {
        return obelCreate<T>([&](T* o) { return o->initWithAction(action); });
    }
    bool initWithAction(CCFiniteTimeAction* action);

    CCReverseTime* copy() const override;
    void startWithTarget(NSObject* target) override;
    void stop() override;
    void update(float t) override;
    // A copy of the inner action.
    CCFiniteTimeAction* reverse() const override;

private:
    Ref<CCFiniteTimeAction> _other;
};

// Runs an action on another target (the forced target, retained) than the one it is run on.
class CCTargetedAction : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCTargetedAction)

    template <class T = CCTargetedAction>
    static T* actionWithTarget(NSObject* target, CCFiniteTimeAction* action) {
        return obelCreate<T>([&](T* o) { return o->initWithTarget(target, action); });
    }
    bool initWithTarget(NSObject* target, CCFiniteTimeAction* action);

    CCTargetedAction* copy() const override;
    void startWithTarget(NSObject* target) override;
    // Stops the inner action only; the own target stays.
    void stop() override;
    void update(float t) override;

    NSObject* forcedTarget() const { return _forcedTarget; }
    void setForcedTarget(NSObject* target) { _forcedTarget = target; }

private:
    Ref<NSObject> _forcedTarget;
    Ref<CCFiniteTimeAction> _action;
};

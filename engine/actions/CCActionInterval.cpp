/*
 * Turns frame time into a progress from 0 to 1 and lets composite actions hand that progress on to
 * the actions they hold. `step` counts the time and calls `update`; a composite then drives its
 * parts directly through `startWithTarget`, `update` and `stop`, never through their `step`, so
 * only the outermost action counts time. A missing part is tolerated and has duration 0. Copies
 * and reverses of composites are rebuilt through the same init methods as the originals, which
 * works out the durations again.
 */
#include "actions/CCActionInterval.h"

#include <algorithm>
#include <cmath>

#include "actions/CCActionInstant.h"
#include "support/CCArray.h"

namespace {
// A new reference to a copy of `a` (or nothing for nullptr), released by the returned handle.
template <class T>
Ref<T> copyOf(const T* a) {
    return a ? Ref<T>::adopt(static_cast<T*>(a->copy())) : Ref<T>();
}
float durationOf(const CCFiniteTimeAction* a) { return a ? a->duration() : 0.f; }
}  // namespace

// CCActionInterval ---------------------------------------------------------------------------------

bool CCActionInterval::initWithDuration(float d) {
    // The call names the base class because this class overrides `init` to return false; an
    // unqualified call would reach that override and every interval action would fail to
    // initialise.
    if (!CCFiniteTimeAction::init()) return false;
    // A zero duration would divide by zero in the step.
    _duration = d == 0.f ? FLT_EPSILON : d;
    _elapsed = 0.f;
    _firstTick = true;
    return true;
}

// Carries over the duration only; the copy starts with no elapsed time. A subclass with further
// fields needs its own `copy`, or they keep their defaults in the new object.
CCActionInterval* CCActionInterval::copy() const {
    CCActionInterval* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration);
    return c;
}

void CCActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.f;
    } else {
        _elapsed += dt;
    }
    // Negative durations are kept by the init, so the divisor is held positive here. With a
    // duration of 2, an elapsed time of 0.5 gives 0.25, and 2.1 gives 1.05, which the next line
    // cuts to 1.
    float t = _elapsed / std::max(_duration, FLT_EPSILON);
    t = std::min(1.f, t);
    update(t > 0.f ? t : 0.f);
}

void CCActionInterval::startWithTarget(NSObject* target) {
    CCFiniteTimeAction::startWithTarget(target);
    _elapsed = 0.f;
    _firstTick = true;
}

// CCSequence ---------------------------------------------------------------------------------------

std::vector<CCFiniteTimeAction*> ccFiniteActionsOf(CCArray* array) {
    std::vector<CCFiniteTimeAction*> list;
    if (!array) return list;
    for (NSObject* o : *array) {
        auto* a = dynamic_cast<CCFiniteTimeAction*>(o);
        // An entry of another type ends the list just as a null does, so entries behind it are
        // dropped too. The returned pointers hold no reference of their own.
        if (!a) break;
        list.push_back(a);
    }
    return list;
}

bool CCSequence::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    if (!initWithDuration(durationOf(one) + durationOf(two))) return false;
    _actions[0] = one;
    _actions[1] = two;
    return true;
}

CCSequence* CCSequence::copy() const {
    CCSequence* c = ccNewOfSameClass(this);
    // The temporary handles keep the new parts alive until `initOne` has stored them in its own
    // handles, then drop their references, leaving the copy as owner.
    c->initOne(copyOf<CCFiniteTimeAction>(_actions[0]), copyOf<CCFiniteTimeAction>(_actions[1]));
    return c;
}

void CCSequence::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    // The share of the total progress that belongs to the first part: parts of 1 and 3 seconds
    // give 0.25. Neither part is started here; `update` does that when progress reaches it, and -1
    // records that none has been started yet.
    _split = durationOf(_actions[0]) / std::max(_duration, FLT_EPSILON);
    _last = -1;
}

void CCSequence::stop() {
    // Only the part entered last can still be running, since `update` stops the other one when it
    // switches.
    if (_last != -1 && _actions[_last]) _actions[_last]->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t) {
    int found;
    float newT;
    CCFiniteTimeAction* first = _actions[0];
    CCFiniteTimeAction* second = _actions[1];
    if (t < _split) {
        found = 0;
        // Rescales the total progress to the part's own range: with a split of 0.25, a t of 0.1
        // becomes 0.4 here, and a t of 0.5 becomes about 0.33 in the second part.
        newT = _split != 0.f ? t / _split : 1.f;
        if (_last == 1 && second) {  // time went back into the first part
            second->update(0.f);
            second->stop();
        }
    } else {
        found = 1;
        // A split of 1 means the second part takes no time, such as a call at the end of a
        // sequence. It is reached only at t = 1, and the division would be by zero.
        newT = _split == 1.f ? 1.f : (t - _split) / (1.f - _split);
        // Also the normal path when the first part is instant: its split is 0, so even t = 0 lands
        // in the second part, and the first must be started, applied and stopped here to take
        // effect.
        if (_last == -1 && first) {  // the first part was jumped over
            first->startWithTarget(_target);
            first->update(1.f);
            first->stop();
        } else if (_last == 0 && first) {  // the first part is left now
            first->update(1.f);
            first->stop();
        }
    }
    CCFiniteTimeAction* part = _actions[found];
    if (!part) {
        _last = found;
        return;
    }
    // Instant actions report done at all times, so this keeps one from firing again on each later
    // step. Nested interval actions that judge by elapsed time are not held back, as theirs is not
    // advanced here.
    if (found == _last && part->isDone()) return;  // a finished part is not updated again
    if (found != _last) part->startWithTarget(_target);
    part->update(newT);
    _last = found;
}

CCSequence* CCSequence::reverse() const {
    // The order is swapped as well as each part reversed: a then b becomes reversed b, then
    // reversed a. A part whose `reverse` gives nullptr leaves an empty slot of duration 0.
    Ref<CCFiniteTimeAction> r2 = _actions[1] ? _actions[1]->reverse() : nullptr;
    Ref<CCFiniteTimeAction> r1 = _actions[0] ? _actions[0]->reverse() : nullptr;
    CCSequence* r = ccNewOfSameClass(this);
    if (!r->initOne(r2, r1)) {
        r->release();
        return nullptr;
    }
    return ccAutorelease(r);
}

// CCRepeat -----------------------------------------------------------------------------------------

bool CCRepeat::initWithAction(CCFiniteTimeAction* action, unsigned int times) {
    float d = durationOf(action) * static_cast<float>(times);
    if (!initWithDuration(d)) return false;
    _requestedTimes = times;
    _times = times;
    setInnerAction(action);
    _isActionInstant = dynamic_cast<CCActionInstant*>(action) != nullptr;
    // The first tick (progress 0) of an instant repeat runs no round, the second runs the rest. A count
    // of 0 stays 0 so that the repeat is done at once instead of counting to the largest unsigned value.
    if (_isActionInstant && _times > 0) _times -= 1;
    _total = 0;
    return true;
}

CCRepeat* CCRepeat::copy() const {
    CCRepeat* c = ccNewOfSameClass(this);
    // Uses the requested count because the init lowers the count for instant actions: 3 is stored
    // as 2, and copying from that would lose another round.
    c->initWithAction(copyOf<CCFiniteTimeAction>(_innerAction), _requestedTimes);
    return c;
}

void CCRepeat::startWithTarget(NSObject* target) {
    _total = 0;
    // Progress at which the current round ends. Four rounds of a 1-second action give 0.25, and
    // `update` moves the mark on by the same amount after each round.
    _nextDt = durationOf(_innerAction) / _duration;
    CCActionInterval::startWithTarget(target);
    if (_innerAction) _innerAction->startWithTarget(target);
}

void CCRepeat::stop() {
    if (_innerAction) _innerAction->stop();
    CCActionInterval::stop();
}

void CCRepeat::update(float t) {
    CCFiniteTimeAction* inner = _innerAction;
    if (!inner) {
        // Nothing to run: the rounds pass as time does.
        if (t >= 1.f) _total = _times;
        return;
    }
    const float roundSpan = inner->duration() / _duration;
    if (t >= _nextDt) {
        // A step that lands exactly on the end of a round that is not the last ends that round too:
        // otherwise the inner action would be sent back to a smaller progress, and the next step would
        // finish the round again (running the calls in its second half twice). The last round and
        // instant inner actions end as before.
        auto roundEnds = [&] {
            return t > _nextDt || (t == _nextDt && !_isActionInstant && _total + 1 < _times);
        };
        // One long step may cross several rounds, and each must be finished and restarted in turn.
        // With four rounds, a jump from 0 to 0.6 ends the rounds at 0.25 and 0.5 and leaves the
        // mark at 0.75.
        while (roundEnds() && _total < _times) {
            inner->update(1.f);
            _total++;
            inner->stop();
            inner->startWithTarget(_target);
            _nextDt += roundSpan;
        }
        // The loop does not close the last round when t equals its end exactly, so it is counted
        // here; `isDone` depends on this count.
        if (t >= 1.f && _total < _times) _total++;
        if (_isActionInstant) return;
        if (_total == _times) {
            inner->update(1.f);
            inner->stop();
        } else {
            inner->update(t - (_nextDt - roundSpan));
        }
    } else {
        // Inside a round, the fraction of t times the count is the inner progress: with four
        // rounds, 0.3 gives 1.2 and so 0.2 of the second round.
        inner->update(std::fmod(t * static_cast<float>(_times), 1.f));
    }
}

CCRepeat* CCRepeat::reverse() const {
    Ref<CCFiniteTimeAction> inner = _innerAction ? _innerAction->reverse() : nullptr;
    CCRepeat* r = ccNewOfSameClass(this);
    if (!r->initWithAction(inner, _requestedTimes)) {
        r->release();
        return nullptr;
    }
    return ccAutorelease(r);
}

// CCSpawn ------------------------------------------------------------------------------------------

bool CCSpawn::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    const float d1 = durationOf(one), d2 = durationOf(two);
    if (!initWithDuration(std::max(d1, d2))) return false;
    _one = one;
    _two = two;
    // The padding follows the shorter action, so both parts can take the same t: with 3 and 1
    // seconds, the second becomes a sequence of itself and a 2-second delay, and ends at t = 1/3.
    if (d1 > d2)
        _two = CCSequence::actionOne(two, CCDelayTime::actionWithDuration(d1 - d2));
    else if (d1 < d2)
        _one = CCSequence::actionOne(one, CCDelayTime::actionWithDuration(d2 - d1));
    return true;
}

CCSpawn* CCSpawn::copy() const {
    CCSpawn* c = ccNewOfSameClass(this);
    // The stored parts already contain their padding, so their durations match, up to rounding,
    // and the init has no real gap left to fill.
    c->initOne(copyOf<CCFiniteTimeAction>(_one), copyOf<CCFiniteTimeAction>(_two));
    return c;
}

void CCSpawn::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    if (_one) _one->startWithTarget(target);
    if (_two) _two->startWithTarget(target);
}

void CCSpawn::stop() {
    if (_one) _one->stop();
    if (_two) _two->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(float t) {
    if (_one) _one->update(t);
    if (_two) _two->update(t);
}

CCSpawn* CCSpawn::reverse() const {
    // Reversing a padded part puts its delay first, so the shorter action now runs at the end,
    // mirroring the forward run.
    Ref<CCFiniteTimeAction> r1 = _one ? _one->reverse() : nullptr;
    Ref<CCFiniteTimeAction> r2 = _two ? _two->reverse() : nullptr;
    CCSpawn* r = ccNewOfSameClass(this);
    if (!r->initOne(r1, r2)) {
        r->release();
        return nullptr;
    }
    return ccAutorelease(r);
}

// CCDelayTime --------------------------------------------------------------------------------------

CCDelayTime* CCDelayTime::reverse() const {
    // A pause is the same in both directions, so a new one of equal length serves.
    CCDelayTime* r = ccNewOfSameClass(this);
    r->initWithDuration(_duration);
    return ccAutorelease(r);
}

// CCReverseTime ------------------------------------------------------------------------------------

bool CCReverseTime::initWithAction(CCFiniteTimeAction* action) {
    if (!initWithDuration(durationOf(action))) return false;
    _other = action;
    return true;
}

CCReverseTime* CCReverseTime::copy() const {
    CCReverseTime* c = ccNewOfSameClass(this);
    c->initWithAction(copyOf<CCFiniteTimeAction>(_other));
    return c;
}

void CCReverseTime::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    if (_other) _other->startWithTarget(target);
}

void CCReverseTime::stop() {
    if (_other) _other->stop();
    CCActionInterval::stop();
}

void CCReverseTime::update(float t) {
    // The inner action sees its end state first: t = 0 passes 1, t = 0.25 passes 0.75, and t = 1
    // passes 0.
    if (_other) _other->update(1.f - t);
}

CCFiniteTimeAction* CCReverseTime::reverse() const {
    return _other ? ccAutorelease(static_cast<CCFiniteTimeAction*>(_other->copy())) : nullptr;
}

// CCTargetedAction ---------------------------------------------------------------------------------

bool CCTargetedAction::initWithTarget(NSObject* target, CCFiniteTimeAction* action) {
    if (!initWithDuration(durationOf(action))) return false;
    _forcedTarget = target;
    _action = action;
    return true;
}

CCTargetedAction* CCTargetedAction::copy() const {
    CCTargetedAction* c = ccNewOfSameClass(this);
    // The inner action is copied but the forced target is shared, so both actions work on the same
    // object.
    c->initWithTarget(_forcedTarget, copyOf<CCFiniteTimeAction>(_action));
    return c;
}

void CCTargetedAction::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    // The target passed in goes to the base class only; the inner action is bound to the forced
    // one.
    if (_action) _action->startWithTarget(_forcedTarget);
}

void CCTargetedAction::stop() {
    if (_action) _action->stop();
}

void CCTargetedAction::update(float t) {
    if (_action) _action->update(t);
}

// Actions: objects that change a target over time, run by the action manager.
//
// Usage:
//   node->runAction(CCRepeatForever::actionWithAction(spin));     // through the node, or directly:
//   actionManager->addAction(CCSpeed::actionWithAction(move, 2.f), node, false);
//
// The manager calls `startWithTarget` once, `step(dt)` every frame, asks `isDone` after each step and
// sends `stop` to an action that is done. Actions do not retain their target (it need not be a node:
// sound fades run on audio objects). Interval actions turn `step` into `update(t)` with t in 0..1.
//
// Writing an action class:
//   - declare `CC_ACTION_CLASS(MyAction)` in the class body, so copies and class constructors build an
//     instance of the receiver's class (a subclass gets its own class, not its parent's);
//   - redefine `copy()` to pass the parameters to the class's initialiser on `ccNewOfSameClass(this)`;
//   - call the parent's `startWithTarget` first, the inner actions' `stop` before the parent's `stop`.
#pragma once

#include <string>

#include "support/NSObject.h"

class CCNode;
class CCRGBAProtocol;

// Declares the hook that makes an uninitialised instance of the declaring class.
#define CC_ACTION_CLASS(ClassName) \
    CCAction* newInstance() const override { return new ClassName(); }

class CCAction : public NSObject {
public:
    // A new autoreleased action of class T through `init`.
    template <class T = CCAction>
    static T* action() {
        return obelCreate<T>();
    }

    // Target and original target nil, tag -1.
    bool init() override;

    // A new, unstarted action of the receiver's class through `init`, with the receiver's tag.
    CCAction* copy() const override;

    // Stores the target in both `target` and `originalTarget`. Subclasses call this first.
    virtual void startWithTarget(NSObject* target);
    // Clears `target`; `originalTarget` stays (the manager finds the action's entry through it).
    virtual void stop();
    virtual bool isDone() const { return true; }
    // One frame: dt is the time since the previous frame.
    virtual void step(float dt) { (void)dt; }
    // Progress t from 0 to 1.
    void update(float t) override { (void)t; }

    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    NSObject* target() const { return _target; }
    NSObject* originalTarget() const { return _originalTarget; }
    // The target as a node and as a coloured object (nil when it is not one), found once when the action
    // starts: an action's step is on every frame's path and must not look its target's class up again.
    CCNode* targetNode() const { return _targetNode; }
    CCRGBAProtocol* targetRGBA() const { return _targetRGBA; }

    // "<Class = 0x… | Tag = n>"
    std::string description() const override;

    // An uninitialised instance (count 1) of the receiver's class; see CC_ACTION_CLASS.
    virtual CCAction* newInstance() const { return new CCAction(); }

protected:
    // Sets `target` and the views of it above.
    void setTargetOf(NSObject* target);

    NSObject* _originalTarget = nullptr;  // not owned
    NSObject* _target = nullptr;          // not owned
    CCNode* _targetNode = nullptr;        // _target as a node, while it is set
    CCRGBAProtocol* _targetRGBA = nullptr;  // _target as a coloured object, while it is set
    int _tag = -1;
};

// An uninitialised instance (count 1) of the receiver's class, typed as the calling class T. Falls back
// to T itself when the receiver's class did not declare CC_ACTION_CLASS.
template <class T>
T* ccNewOfSameClass(const T* self) {
    CCAction* made = self->newInstance();
    if (T* typed = dynamic_cast<T*>(made)) return typed;
    if (made) made->release();
    return new T();
}

// An action with a duration.
class CCFiniteTimeAction : public CCAction {
public:
    CC_ACTION_CLASS(CCFiniteTimeAction)

    CCFiniteTimeAction* copy() const override;

    float duration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    // The reversed action (new, autoreleased), or nullptr when the action has no reverse.
    virtual CCFiniteTimeAction* reverse() const { return nullptr; }
    // The time run since the action started; timed actions answer theirs (interval actions' `elapsed`).
    virtual float elapsed() const { return 0.f; }

protected:
    float _duration = 0.f;
};

// Restarts an interval action without end; never done (only removal ends it).
class CCRepeatForever : public CCAction {
public:
    CC_ACTION_CLASS(CCRepeatForever)

    template <class T = CCRepeatForever>
    static T* actionWithAction(CCFiniteTimeAction* action) {
        return obelCreate<T>([&](T* o) { return o->initWithAction(action); });
    }
    bool initWithAction(CCFiniteTimeAction* action);

    // A repeat-forever of the receiver's class around a copy of the inner action.
    CCRepeatForever* copy() const override;
    void startWithTarget(NSObject* target) override;
    // Steps the inner action; when it ends, restarts it once and carries the overshoot into the new round.
    void step(float dt) override;
    bool isDone() const override { return false; }
    // A new CCRepeatForever around the inner action's reverse.
    virtual CCRepeatForever* reverse() const;

    CCFiniteTimeAction* innerAction() const { return _innerAction; }
    void setInnerAction(CCFiniteTimeAction* action) { _innerAction = action; }

protected:
    Ref<CCFiniteTimeAction> _innerAction;
};

// Runs an interval action faster or slower: every step is scaled by `speed`.
class CCSpeed : public CCAction {
public:
    CC_ACTION_CLASS(CCSpeed)

    template <class T = CCSpeed>
    static T* actionWithAction(CCFiniteTimeAction* action, float speed) {
        return obelCreate<T>([&](T* o) { return o->initWithAction(action, speed); });
    }
    bool initWithAction(CCFiniteTimeAction* action, float speed);

    // A speed action of the receiver's class around a copy of the inner action, same speed.
    CCSpeed* copy() const override;
    void startWithTarget(NSObject* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    // Always a CCSpeed (whatever the receiver's class) around the inner action's reverse.
    virtual CCSpeed* reverse() const;

    float speed() const { return _speed; }
    // Takes effect at the next step.
    void setSpeed(float speed) { _speed = speed; }
    CCFiniteTimeAction* innerAction() const { return _innerAction; }
    void setInnerAction(CCFiniteTimeAction* action) { _innerAction = action; }

protected:
    Ref<CCFiniteTimeAction> _innerAction;
    float _speed = 0.f;
};

// Instant actions: they do their whole work in their first step and are done. Show, hide, toggle the
// visibility, flip, place, or call back into the game (a selector on an object, or a block).
//
// Usage:
//   node->runAction(CCSequence::actions(CCFadeOut::actionWithDuration(0.3f),
//                                       CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParent(); }),
//                                       nullptr));
//   node->runAction(CCCallFunc::actionWithTarget(this, callfunc_selector(MyLayer::done)));
//
// The work never happens inside `runAction`: the action manager's first step does it (a node that is
// not running yet steps once it enters the running scene). The selector forms retain the object they
// call, so a pending call keeps it alive; the block forms copy their block and retain their object.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

#include "actions/CCAction.h"
#include "support/Selectors.h"
#include "support/ccTargetLink.h"
#include "support/ccTypes.h"

class CCNode;

class CCActionInstant : public CCFiniteTimeAction {
public:
    CC_ACTION_CLASS(CCActionInstant)

    // Duration exactly 0.
    bool init() override;
    // A new action of the receiver's class through `init`; the tag is not carried.
    CCActionInstant* copy() const override;
    bool isDone() const override { return true; }
    // Applies progress 1; dt is not used.
    void step(float dt) override;
    void update(float t) override { (void)t; }
    // A copy of the receiver (autoreleased) unless a subclass has its own reverse.
    CCFiniteTimeAction* reverse() const override;
};

class CCShow : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCShow)
    template <class T = CCShow>
    static T* action() { return obelCreate<T>(); }
    void update(float t) override;
    CCFiniteTimeAction* reverse() const override;
};

class CCHide : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCHide)
    template <class T = CCHide>
    static T* action() { return obelCreate<T>(); }
    void update(float t) override;
    CCFiniteTimeAction* reverse() const override;
};

class CCToggleVisibility : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCToggleVisibility)
    template <class T = CCToggleVisibility>
    static T* action() { return obelCreate<T>(); }
    void update(float t) override;
};

// Mirrors a CCFlippable target (a sprite); other targets are left alone.
class CCFlipX : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCFlipX)
    template <class T = CCFlipX>
    static T* actionWithFlipX(bool x) {
        return obelCreate<T>([&](T* o) { return o->initWithFlipX(x); });
    }
    bool initWithFlipX(bool x);
    void update(float t) override;
    // Always a CCFlipX with the negated flag.
    CCFiniteTimeAction* reverse() const override;
    CCFlipX* copy() const override;
    bool flipX() const { return _flipX; }

private:
    bool _flipX = false;
};

class CCFlipY : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCFlipY)
    template <class T = CCFlipY>
    static T* actionWithFlipY(bool y) {
        return obelCreate<T>([&](T* o) { return o->initWithFlipY(y); });
    }
    bool initWithFlipY(bool y);
    void update(float t) override;
    CCFiniteTimeAction* reverse() const override;
    CCFlipY* copy() const override;
    bool flipY() const { return _flipY; }

private:
    bool _flipY = false;
};

class CCPlace : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCPlace)
    template <class T = CCPlace>
    static T* actionWithPosition(const CGPoint& p) {
        return obelCreate<T>([&](T* o) { return o->initWithPosition(p); });
    }
    bool initWithPosition(const CGPoint& p);
    CCPlace* copy() const override;
    void update(float t) override;

private:
    CGPoint _position;
};

// Sends a selector without argument to an object (retained while the action lives; a node is
// referred to weakly, and a call to a freed one is dropped).
class CCCallFunc : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCCallFunc)
    template <class T = CCCallFunc>
    static T* actionWithTarget(NSObject* target, SEL_CallFunc selector) {
        return obelCreate<T>([&](T* o) { return o->initWithTarget(target, selector); });
    }
    bool initWithTarget(NSObject* target, SEL_CallFunc selector);

    // "<Class = 0x… | Tag = n | selector = 0x…>"
    std::string description() const override;
    CCCallFunc* copy() const override;
    void update(float t) override;
    virtual void execute();

    NSObject* targetCallback() const { return _targetCallback; }
    void setTargetCallback(NSObject* target) { _targetCallback = target; }

protected:
    // The bits of the selector, for the description.
    virtual uintptr_t selectorBits() const { return bitsOf(_selector); }
    template <class S>
    static uintptr_t bitsOf(S selector) {
        uintptr_t bits = 0;
        std::memcpy(&bits, &selector, sizeof bits);
        return bits;
    }

    // Retained, except a node, which is referred to weakly (see `ccCallbackLink`).
    ccCallbackLink _targetCallback;
    SEL_CallFunc _selector = nullptr;
};

// Sends a selector to an object with the node the action runs on.
class CCCallFuncN : public CCCallFunc {
public:
    CC_ACTION_CLASS(CCCallFuncN)
    template <class T = CCCallFuncN>
    static T* actionWithTarget(NSObject* target, SEL_CallFuncN selector) {
        return obelCreate<T>([&](T* o) { return o->initWithTarget(target, selector); });
    }
    using CCCallFunc::initWithTarget;
    bool initWithTarget(NSObject* target, SEL_CallFuncN selector);
    CCCallFuncN* copy() const override;
    void execute() override;

protected:
    uintptr_t selectorBits() const override { return bitsOf(_selectorN); }
    SEL_CallFuncN _selectorN = nullptr;
};

// Sends a selector to an object with the node and an opaque pointer (the caller's, never released).
class CCCallFuncND : public CCCallFuncN {
public:
    CC_ACTION_CLASS(CCCallFuncND)
    template <class T = CCCallFuncND>
    static T* actionWithTarget(NSObject* target, SEL_CallFuncND selector, void* data) {
        return obelCreate<T>([&](T* o) { return o->initWithTarget(target, selector, data); });
    }
    using CCCallFuncN::initWithTarget;
    bool initWithTarget(NSObject* target, SEL_CallFuncND selector, void* data);
    CCCallFuncND* copy() const override;
    void execute() override;

    SEL_CallFuncND callbackMethod() const { return _selectorND; }
    void setCallbackMethod(SEL_CallFuncND m) { _selectorND = m; }
    void* data() const { return _data; }

protected:
    uintptr_t selectorBits() const override { return bitsOf(_selectorND); }

private:
    SEL_CallFuncND _selectorND = nullptr;
    void* _data = nullptr;
};

// Sends a selector to an object with another object (retained) as its argument.
class CCCallFuncO : public CCCallFunc {
public:
    CC_ACTION_CLASS(CCCallFuncO)
    template <class T = CCCallFuncO>
    static T* actionWithTarget(NSObject* target, SEL_CallFuncO selector, NSObject* object) {
        return obelCreate<T>([&](T* o) { return o->initWithTarget(target, selector, object); });
    }
    using CCCallFunc::initWithTarget;
    bool initWithTarget(NSObject* target, SEL_CallFuncO selector, NSObject* object);
    CCCallFuncO* copy() const override;
    void execute() override;

    NSObject* object() const { return _object; }
    void setObject(NSObject* o) { _object = o; }

protected:
    uintptr_t selectorBits() const override { return bitsOf(_selectorO); }

private:
    SEL_CallFuncO _selectorO = nullptr;
    Ref<NSObject> _object;
};

class CCCallBlock : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCCallBlock)
    template <class T = CCCallBlock>
    static T* actionWithBlock(ccCallBlock block) {
        return obelCreate<T>([&](T* o) { return o->initWithBlock(std::move(block)); });
    }
    bool initWithBlock(ccCallBlock block);
    CCCallBlock* copy() const override;
    void update(float t) override;
    virtual void execute();

private:
    ccCallBlock _block;
};

// Calls a block with the node the action runs on.
class CCCallBlockN : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCCallBlockN)
    template <class T = CCCallBlockN>
    static T* actionWithBlock(ccCallBlockN block) {
        return obelCreate<T>([&](T* o) { return o->initWithBlock(std::move(block)); });
    }
    bool initWithBlock(ccCallBlockN block);
    CCCallBlockN* copy() const override;
    void update(float t) override;
    virtual void execute();

private:
    ccCallBlockN _block;
};

// Calls a block with an object (retained).
class CCCallBlockO : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCCallBlockO)
    template <class T = CCCallBlockO>
    static T* actionWithBlock(ccCallBlockO block, NSObject* object) {
        return obelCreate<T>([&](T* o) { return o->initWithBlock(std::move(block), object); });
    }
    bool initWithBlock(ccCallBlockO block, NSObject* object);
    CCCallBlockO* copy() const override;
    void update(float t) override;
    virtual void execute();

    NSObject* object() const { return _object; }
    void setObject(NSObject* o) { _object = o; }

private:
    ccCallBlockO _block;
    Ref<NSObject> _object;
};

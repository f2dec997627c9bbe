#include "actions/CCAction.h"

#include <cstdio>

#include "nodes/CCNode.h"
#include "nodes/CCNodeRGBA.h"

// CCAction -----------------------------------------------------------------------------------------

bool CCAction::init() {
    if (!NSObject::init()) return false;
    _originalTarget = nullptr;
    setTargetOf(nullptr);
    _tag = -1;
    return true;
}

CCAction* CCAction::copy() const {
    CCAction* c = ccNewOfSameClass(this);
    c->init();
    c->setTag(_tag);
    return c;
}

void CCAction::startWithTarget(NSObject* target) {
    _originalTarget = target;
    setTargetOf(target);
}

void CCAction::stop() { setTargetOf(nullptr); }

void CCAction::setTargetOf(NSObject* target) {
    _target = target;
    _targetNode = dynamic_cast<CCNode*>(target);
    _targetRGBA = dynamic_cast<CCRGBAProtocol*>(target);
}

std::string CCAction::description() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, " | Tag = %ld>", static_cast<long>(_tag));
    return descriptionPrefix() + buf;
}

// CCFiniteTimeAction -------------------------------------------------------------------------------

CCFiniteTimeAction* CCFiniteTimeAction::copy() const {
    CCFiniteTimeAction* c = ccNewOfSameClass(this);
    c->init();
    c->setTag(_tag);
    return c;
}

// CCRepeatForever ----------------------------------------------------------------------------------

bool CCRepeatForever::initWithAction(CCFiniteTimeAction* action) {
    if (!init()) return false;
    setInnerAction(action);
    return true;
}

CCRepeatForever* CCRepeatForever::copy() const {
    CCRepeatForever* c = ccNewOfSameClass(this);
    Ref<CCFiniteTimeAction> inner = _innerAction ? Ref<CCFiniteTimeAction>::adopt(_innerAction->copy()) : nullptr;
    c->initWithAction(inner);
    return c;
}

void CCRepeatForever::startWithTarget(NSObject* target) {
    CCAction::startWithTarget(target);
    if (_innerAction) _innerAction->startWithTarget(target);
}

void CCRepeatForever::step(float dt) {
    if (!_innerAction) return;
    CCFiniteTimeAction* inner = _innerAction;
    inner->step(dt);
    if (inner->isDone()) {
        // One restart per step: the time run past the end starts the next round.
        float diff = inner->elapsed() - inner->duration();
        inner->startWithTarget(_target);
        inner->step(0.f);  // the first tick: progress 0
        inner->step(diff);
    }
}

CCRepeatForever* CCRepeatForever::reverse() const {
    return CCRepeatForever::actionWithAction(_innerAction ? _innerAction->reverse() : nullptr);
}

// CCSpeed ------------------------------------------------------------------------------------------

bool CCSpeed::initWithAction(CCFiniteTimeAction* action, float speed) {
    if (!init()) return false;
    setInnerAction(action);
    _speed = speed;
    return true;
}

CCSpeed* CCSpeed::copy() const {
    CCSpeed* c = ccNewOfSameClass(this);
    Ref<CCFiniteTimeAction> inner = _innerAction ? Ref<CCFiniteTimeAction>::adopt(_innerAction->copy()) : nullptr;
    c->initWithAction(inner, _speed);
    return c;
}

void CCSpeed::startWithTarget(NSObject* target) {
    CCAction::startWithTarget(target);
    if (_innerAction) _innerAction->startWithTarget(target);
}

void CCSpeed::stop() {
    if (_innerAction) _innerAction->stop();
    CCAction::stop();
}

void CCSpeed::step(float dt) {
    if (_innerAction) _innerAction->step(dt * _speed);
}

bool CCSpeed::isDone() const {
    // A speed action without an inner action has nothing left to run.
    return _innerAction ? _innerAction->isDone() : true;
}

CCSpeed* CCSpeed::reverse() const {
    return CCSpeed::actionWithAction(_innerAction ? _innerAction->reverse() : nullptr, _speed);
}

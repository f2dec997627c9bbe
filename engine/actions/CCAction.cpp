#include "actions/CCAction.h"

#include <cstddef>
#include <cstdio>
#include <typeinfo>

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

namespace {
// The two casts of a target, remembered by its class: a repeated action restarts on its target every round,
// and a cast across the sprite's bases costs about a thousand instructions. For one complete class and one
// position of the NSObject inside it, each cast moves the pointer by the same offset (or answers null), so the
// offsets found once serve every later target of that class. Main thread only, as actions are.
struct TargetCasts {
    const std::type_info* type = nullptr;
    std::ptrdiff_t fromTop = 0;  // the NSObject's offset inside the complete object
    std::ptrdiff_t node = 0, rgba = 0;
    bool isNode = false, isRGBA = false;
};
constexpr unsigned kTargetCastsKept = 8;
TargetCasts g_targetCasts[kTargetCastsKept];
unsigned g_targetCastsNext = 0;

std::ptrdiff_t offsetBetween(const void* from, const void* to) {
    return reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from);
}

template <class T>
T* movedBy(NSObject* target, std::ptrdiff_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(target) + offset);
}

const TargetCasts& castsOf(NSObject* target) {
    const std::type_info& type = typeid(*target);
    const std::ptrdiff_t fromTop = offsetBetween(dynamic_cast<const void*>(target), target);
    for (const TargetCasts& c : g_targetCasts)
        if (c.type == &type && c.fromTop == fromTop) return c;
    TargetCasts& c = g_targetCasts[g_targetCastsNext];
    g_targetCastsNext = (g_targetCastsNext + 1) % kTargetCastsKept;
    CCNode* node = dynamic_cast<CCNode*>(target);
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(target);
    c.type = &type;
    c.fromTop = fromTop;
    c.isNode = node != nullptr;
    c.isRGBA = rgba != nullptr;
    c.node = node ? offsetBetween(target, node) : 0;
    c.rgba = rgba ? offsetBetween(target, rgba) : 0;
    return c;
}
}  // namespace

void CCAction::setTargetOf(NSObject* target) {
    _target = target;
    if (!target) {
        _targetNode = nullptr;
        _targetRGBA = nullptr;
        return;
    }
    const TargetCasts& c = castsOf(target);
    _targetNode = c.isNode ? movedBy<CCNode>(target, c.node) : nullptr;
    _targetRGBA = c.isRGBA ? movedBy<CCRGBAProtocol>(target, c.rgba) : nullptr;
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

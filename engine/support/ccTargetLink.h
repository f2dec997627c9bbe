// How a registry (the scheduler, the action manager) holds a target: retained, unless the target is
// owned by its tree (a node). A node is referred to with a plain pointer, so its own timers and actions
// never keep it (and the scene it belongs to) alive; in exchange a node drops its registrations when it
// is freed, and a registry holds it with a `Ref` while it calls it.
//
// Usage:
//   ccTargetLink link(target);   // retains ordinary objects only
//   link.get();                  // the target
#pragma once

#include <utility>

#include "support/NSObject.h"

class ccTargetLink {
public:
    ccTargetLink() = default;
    explicit ccTargetLink(NSObject* target) : _target(target), _retained(target && !target->isOwnedByItsTree()) {
        if (_retained) _target->retain();
    }
    ccTargetLink(ccTargetLink&& o) noexcept
        : _target(std::exchange(o._target, nullptr)), _retained(std::exchange(o._retained, false)) {}
    ccTargetLink& operator=(ccTargetLink&& o) noexcept {
        if (this != &o) {
            NSObject* old = _retained ? _target : nullptr;
            _target = std::exchange(o._target, nullptr);
            _retained = std::exchange(o._retained, false);
            if (old) old->release();
        }
        return *this;
    }
    ccTargetLink(const ccTargetLink&) = delete;
    ccTargetLink& operator=(const ccTargetLink&) = delete;
    ~ccTargetLink() {
        if (_retained) _target->release();
    }

    NSObject* get() const { return _target; }
    // Whether the link keeps its target alive.
    bool retains() const { return _retained; }

private:
    NSObject* _target = nullptr;
    bool _retained = false;
};

// How an action holds the object it calls (`CCCallFunc` and its kin): retained, unless the object is
// owned by its tree (a node). A node's call actions live in the action manager for as long as the node
// they run on, so retaining a node there would keep a whole scene alive in a cycle that only a clean-up
// breaks. Such an object is referred to weakly instead: when it has been freed, the call is dropped.
class ccCallbackLink {
public:
    ccCallbackLink() = default;
    ccCallbackLink(NSObject* object) { set(object); }
    ccCallbackLink& operator=(NSObject* object) {
        set(object);
        return *this;
    }

    void set(NSObject* object) {
        if (object && object->isOwnedByItsTree()) {
            _weak = object;
            _strong.reset();
        } else {
            _strong = object;
            _weak = nullptr;
        }
    }
    NSObject* get() const { return _strong ? _strong.get() : _weak.get(); }
    operator NSObject*() const { return get(); }

private:
    Ref<NSObject> _strong;
    WeakRef<NSObject> _weak;
};

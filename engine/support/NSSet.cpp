/*
 * Keeps the members in a plain vector and compares them by pointer, so a lookup or a removal scans
 * from the front. Adding, whether from a factory, addObject or mutableCopy, ends in addUnique,
 * which keeps null and repeats out. Only copy skips that check, because the list it duplicates is
 * already unique.
 */
#include "support/NSSet.h"

#include <algorithm>

NSSet* NSSet::set() { return obelCreate<NSSet>(); }

NSSet* NSSet::setWithObject(NSObject* obj) { return setWithObjects({obj}); }

NSSet* NSSet::setWithObjects(std::initializer_list<NSObject*> objects) {
    NSSet* s = obelCreate<NSSet>();
    for (NSObject* o : objects) s->addUnique(o);
    return s;
}

bool NSSet::containsObject(const NSObject* obj) const {
    return std::any_of(_objects.begin(), _objects.end(), [&](const Ref<NSObject>& r) { return r.get() == obj; });
}

std::vector<NSObject*> NSSet::allObjects() const {
    // These are bare pointers: the vector retains nothing, so they are good only while something
    // else holds the members.
    std::vector<NSObject*> out;
    out.reserve(_objects.size());
    for (const auto& r : _objects) out.push_back(r.get());
    return out;
}

void NSSet::addUnique(NSObject* obj) {
    if (obj && !containsObject(obj)) _objects.emplace_back(obj);
}

NSObject* NSSet::copy() const {
    // NSMutableSet does not override this, so copying a mutable set also gives a plain NSSet. The
    // members are shared, not cloned.
    NSSet* s = new NSSet();
    s->_objects = _objects;
    return s;
}

NSMutableSet* NSSet::mutableCopy() const {
    NSMutableSet* s = new NSMutableSet();
    for (const auto& r : _objects) s->addObject(r.get());
    return s;
}

NSMutableSet* NSMutableSet::set() { return obelCreate<NSMutableSet>(); }

NSMutableSet* NSMutableSet::setWithCapacity(std::size_t capacity) {
    NSMutableSet* s = obelCreate<NSMutableSet>();
    s->_objects.reserve(capacity);
    return s;
}

void NSMutableSet::addObject(NSObject* obj) { addUnique(obj); }

void NSMutableSet::removeObject(const NSObject* obj) {
    auto it = std::find_if(_objects.begin(), _objects.end(), [&](const Ref<NSObject>& r) { return r.get() == obj; });
    // The others keep their order: after removing A from A, B, C, anyObject answers B.
    if (it != _objects.end()) _objects.erase(it);
}

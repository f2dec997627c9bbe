// Sets of objects by identity, in the order the objects were added (so enumeration is repeatable).
// Used for sets of touches and for the touches a handler claimed. Both retain their members.
//
// Usage:
//   NSMutableSet* s = NSMutableSet::set();
//   s->addObject(touch);
//   for (NSObject* o : *s) { … }         // do not mutate the set inside this loop
//   UITouch* t = static_cast<UITouch*>(s->anyObject());
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "support/NSObject.h"

class NSSet : public NSObject {
public:
    using Storage = std::vector<Ref<NSObject>>;

    static NSSet* set();
    static NSSet* setWithObject(NSObject* obj);
    static NSSet* setWithObjects(std::initializer_list<NSObject*> objects);

    std::size_t count() const { return _objects.size(); }
    bool containsObject(const NSObject* obj) const;
    // The first member, or nullptr when empty.
    NSObject* anyObject() const { return _objects.empty() ? nullptr : _objects.front().get(); }
    std::vector<NSObject*> allObjects() const;

    Storage::const_iterator begin() const { return _objects.begin(); }
    Storage::const_iterator end() const { return _objects.end(); }

    NSObject* copy() const override;   // an NSSet with the same members (caller owns it)
    virtual class NSMutableSet* mutableCopy() const;  // caller owns it

protected:
    void addUnique(NSObject* obj);
    Storage _objects;
};

class NSMutableSet : public NSSet {
public:
    static NSMutableSet* set();
    static NSMutableSet* setWithCapacity(std::size_t capacity);

    void addObject(NSObject* obj);  // nullptr and members already present are ignored
    void removeObject(const NSObject* obj);
    void removeAllObjects() { _objects.clear(); }
};

// Ordered collections of objects: NSArray (fixed after creation) and NSMutableArray.
// Both retain their elements. Membership tests (`indexOfObject`, `containsObject`, `removeObject`) use
// `isEqual`; the `…IdenticalTo` forms use identity.
//
// Usage:
//   NSMutableArray* a = NSMutableArray::array();
//   a->addObject(NSString::stringWithUTF8String("x"));
//   for (NSObject* o : *a) { … }      // do not mutate the array inside this loop
//   NSArray* b = NSArray::arrayWithObjects({s1, n2});
// Out-of-range indices raise NSRangeException and nil elements NSInvalidArgumentException, the
// programming errors the platform's arrays raise.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/NSObject.h"

// "Not found" index.
constexpr std::size_t NSNotFound = 0x7fffffffffffffffULL;

class NSArray : public NSObject {
public:
    using Storage = std::vector<Ref<NSObject>>;

    static NSArray* array();
    static NSArray* arrayWithObject(NSObject* obj);
    // Takes the objects up to the first nil, like the platform's nil-terminated list.
    static NSArray* arrayWithObjects(std::initializer_list<NSObject*> objects);
    static NSArray* arrayWithArray(const NSArray* other);  // nil → empty
    // Reads a property-list file whose root is an array (nil when unreadable or of another kind).
    static NSArray* arrayWithContentsOfFile(const std::string& path);

    bool initWithObjects(const NSObject* const* objects, std::size_t count);
    bool initWithArray(const NSArray* other);

    std::size_t count() const { return _objects.size(); }
    NSObject* objectAtIndex(std::size_t index) const;
    NSObject* firstObject() const { return _objects.empty() ? nullptr : _objects.front().get(); }
    NSObject* lastObject() const { return _objects.empty() ? nullptr : _objects.back().get(); }
    std::size_t indexOfObject(const NSObject* obj) const;
    std::size_t indexOfObjectIdenticalTo(const NSObject* obj) const;
    bool containsObject(const NSObject* obj) const { return indexOfObject(obj) != NSNotFound; }
    bool isEqualToArray(const NSArray* other) const;
    // A new autoreleased array sorted by `ascending(a, b)` ("a comes before b"), stable.
    NSArray* sortedArrayUsingComparator(const std::function<bool(NSObject*, NSObject*)>& ascending) const;

    // Writes the array as a property list (XML); false when an element is not a property-list object.
    bool writeToFile(const std::string& path, bool atomically) const;

    Storage::const_iterator begin() const { return _objects.begin(); }
    Storage::const_iterator end() const { return _objects.end(); }
    const Storage& objects() const { return _objects; }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return _objects.size(); }
    NSObject* copy() const override;  // an NSArray sharing the elements
    virtual NSArray* mutableCopy() const;  // an NSMutableArray sharing the elements (caller owns it)
    std::string description() const override;

protected:
    static void checkObject(const NSObject* obj);
    void checkIndex(std::size_t index, std::size_t limit) const;
    Storage _objects;
};

class NSMutableArray : public NSArray {
public:
    static NSMutableArray* array();
    static NSMutableArray* arrayWithCapacity(std::size_t capacity);
    static NSMutableArray* arrayWithObject(NSObject* obj);
    static NSMutableArray* arrayWithObjects(std::initializer_list<NSObject*> objects);
    static NSMutableArray* arrayWithArray(const NSArray* other);

    void addObject(NSObject* obj);
    void addObjectsFromArray(const NSArray* other);
    void insertObject(NSObject* obj, std::size_t index);  // index ≤ count
    void replaceObjectAtIndex(std::size_t index, NSObject* obj);
    void removeObjectAtIndex(std::size_t index);
    void removeLastObject();  // nothing when empty
    void removeObject(const NSObject* obj);  // every equal element
    void removeObjectIdenticalTo(const NSObject* obj);
    void removeAllObjects();
    void exchangeObjectAtIndex(std::size_t a, std::size_t b);
    void sortUsingComparator(const std::function<bool(NSObject*, NSObject*)>& ascending);

    NSObject* copy() const override;
};

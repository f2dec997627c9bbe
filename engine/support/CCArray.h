// CCArray: the engine's fast ordered array of objects, a thin object around one `ccArray`.
//
// Usage:
//   CCArray* a = CCArray::arrayWithCapacity(8);   // autoreleased
//   a->addObject(node);                           // retains
//   for (NSObject* o : *a) { ... }                // the raw slot block, no per-object message
//   a->fastRemoveObject(node);                    // constant time, order not kept
//   a->sortUsingSelector(compare_selector(Item::compare));
//
// Membership is by identity. The array owns one reference per held object. Range-for walks the slot
// block as it is when the loop starts: do not add or remove objects inside such a loop (a growth
// reallocates the block); iterate by index (re-reading `count()`) when the loop changes the array.
// Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/NSCoder.h"
#include "support/NSObject.h"
#include "support/Selectors.h"
#include "support/ccCArray.h"

class NSArray;

// A sorting function for `sortUsingFunction`: answers 1 when `a` ranks after `b`.
using CCArraySortFunction = intptr_t (*)(NSObject* a, NSObject* b, void* context);

class CCArray : public NSObject, public NSCoding {
public:
    // Class constructors: autoreleased, or nullptr when init fails.
    static CCArray* array();
    static CCArray* arrayWithCapacity(uint32_t capacity);
    static CCArray* arrayWithArray(const CCArray* other);
    static CCArray* arrayWithNSArray(const NSArray* other);
    // Convenience for building small arrays in code: the objects in order, up to the first nullptr (as the
    // platform's nil-terminated lists).
    static CCArray* arrayWithObjects(std::initializer_list<NSObject*> objects);

    CCArray() = default;
    ~CCArray() override;

    // Capacity 2.
    bool init() override;
    // Capacity 0 becomes 1.
    virtual bool initWithCapacity(uint32_t capacity);
    virtual bool initWithArray(const CCArray* other);
    virtual bool initWithNSArray(const NSArray* other);
    // Reads a platform array under the key "nsarray"; an absent key (or another kind of value) gives an
    // empty array.
    bool initWithCoder(NSCoder* decoder) override;
    // Writes `getNSArray()` under the key "nsarray".
    void encodeWithCoder(NSCoder* encoder) override;

    uint32_t count() const { return _data->count; }
    uint32_t capacity() const { return _data->capacity; }
    // CC_INVALID_INDEX when absent.
    uint32_t indexOfObject(const NSObject* object) const { return ccArrayIndexOf(_data, object); }
    // `index` must be below the count.
    NSObject* objectAtIndex(uint32_t index) const;
    bool containsObject(const NSObject* object) const { return ccArrayHas(_data, object); }
    // nullptr when empty.
    NSObject* lastObject() const;
    // A slot drawn with the engine's random source (ccRandom); nullptr when empty.
    NSObject* randomObject() const;
    // A new autoreleased platform array of the objects, in order.
    NSArray* getNSArray() const;
    // Element-wise isEqual over the receiver's indices; an empty receiver equals any array, and an
    // array holding fewer objects than a non-empty receiver is not equal to it.
    bool isEqualToArray(const CCArray* other) const;

    void addObject(NSObject* object) { ccArrayAppend(_data, object); }
    void addObjectsFromArray(const CCArray* other);
    void addObjectsFromNSArray(const NSArray* other);
    // `index` 0 .. count.
    void insertObject(NSObject* object, uint32_t index) { ccArrayInsertAt(_data, object, index); }

    // First occurrence only, order kept; nothing when absent.
    void removeObject(NSObject* object) { ccArrayRemove(_data, object); }
    void removeObjectAtIndex(uint32_t index) { ccArrayRemoveAt(_data, index); }
    // First occurrence only; the last object takes its slot.
    void fastRemoveObject(NSObject* object) { ccArrayQuickRemove(_data, object); }
    void fastRemoveObjectAtIndex(uint32_t index) { ccArrayQuickRemoveAt(_data, index); }
    void removeObjectsInArray(const CCArray* other);
    // The array must not be empty.
    void removeLastObject();
    void removeAllObjects() { ccArrayClear(_data); }

    // Swaps the two objects' slots only when both are held.
    void exchangeObject(NSObject* object1, NSObject* object2);
    void exchangeObjectAtIndex(uint32_t index1, uint32_t index2) { ccArraySwapAt(_data, index1, index2); }
    // The new object is retained before the old one is released.
    void replaceObjectAtIndex(uint32_t index, NSObject* object);
    void reverseObjects();
    // Shrinks the capacity to the count (1 when empty).
    void reduceMemoryFootprint() { ccArrayTrim(_data); }

    void makeObjectsPerformSelector(SEL_CallFunc selector) { ccArraySendToAll(_data, selector); }
    void makeObjectsPerformSelector(SEL_CallFuncO selector, NSObject* object) {
        ccArraySendToAllWith(_data, selector, object);
    }
    // Sends `selector` to `target` once per object, with the object as the argument.
    void makeObjectPerformSelectorWithArrayObjects(NSObject* target, SEL_CallFuncO selector) {
        ccArraySendEachTo(_data, target, selector);
    }

    // Sorting with C comparators that receive pointers to two slots (NSObject* const*).
    void insertionSortUsingCFuncComparator(ccArrayComparator comparator) { ccArrayInsertionSort(_data, comparator); }
    void qsortUsingCFuncComparator(ccArrayComparator comparator);
    // Stable merge sort over the pointer-size slots.
    void mergesortLUsingCFuncComparator(ccArrayComparator comparator);
    // Stable insertion sort: the object before moves after the moving one while it answers exactly 1.
    void insertionSort(SEL_Compare selector);
    // Merge sort through `sortUsingFunction`, sending `selector` to the right object with the left one;
    // objects that compare equal end with the later one first.
    void sortUsingSelector(SEL_Compare selector);
    // Bottom-up merge sort writing back through `replaceObjectAtIndex`; takes the left object only when
    // f(right, left, context) answers exactly 1, so on equal keys the right object goes first.
    void sortUsingFunction(CCArraySortFunction f, void* context);

    // A new array of the receiver's class holding the same objects (count 1, the caller owns it).
    CCArray* copy() const override;

    // "<CCArray = 0x…> = ( " then "<object description>, " for each object, then ")".
    std::string description() const override;

    // The storage, for classes that walk it directly.
    ccArray* data() const { return _data; }

    // The raw slot block, for range-for; see the note at the top about changes inside the loop.
    NSObject** begin() const { return _data->items; }
    NSObject** end() const { return _data->items + _data->count; }

    // The slot `randomObject` picks for a random() value `r` (0 .. 2^31 - 1) in an array of `count`
    // objects: floor(count * (r * 2^-31)) in single precision, kept below the count.
    static uint32_t randomIndex(uint32_t count, long r);

protected:
    // The empty object of the receiver's class that `copy` fills; subclasses override it.
    virtual CCArray* newEmptyOfSameClass() const { return new CCArray(); }

private:
    ccArray* _data = nullptr;
};

// The engine's C-level arrays: `ccArray`, a growable block of retained object pointers, and `ccCArray`,
// a fixed block of plain 32-bit values.
//
// Usage:
//   ccArray* a = ccArrayCreate(4);        // capacity 4 (0 becomes 1), count 0
//   ccArrayAppend(a, obj);                // retains obj, doubles the capacity when full
//   uint32_t i = ccArrayIndexOf(a, obj);  // identity lookup; CC_INVALID_INDEX when absent
//   ccArrayRemoveAt(a, i);                // releases obj, keeps the order
//   ccArrayDestroy(a);                    // releases the rest, last to first
//
// Membership is by identity (pointer equality). Every object held carries one reference owned by the
// array (an object held twice carries two). Index arguments are checked by debug asserts only: callers
// pass an index below the count (0 .. count for insertion). Main thread only; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/Selectors.h"

class NSObject;

// The index every lookup answers for an absent object (the largest signed 32-bit integer).
constexpr uint32_t CC_INVALID_INDEX = 0x7FFFFFFF;

struct ccArray {
    uint32_t count;     // objects held, 0 .. capacity
    uint32_t capacity;  // slots allocated, never 0
    NSObject** items;   // the objects in slots 0 .. count - 1
};

// C comparator over two slots: receives pointers to the slots (NSObject** for a ccArray).
using ccArrayComparator = int (*)(const void*, const void*);

ccArray* ccArrayCreate(uint32_t capacity);
// Releases the objects from the last to the first, then frees the storage. Null is ignored.
void ccArrayDestroy(ccArray* arr);
// Doubles the capacity.
void ccArrayGrow(ccArray* arr);
// Doubles the capacity until `extra` more objects fit.
void ccArrayReserveMore(ccArray* arr, uint32_t extra);
// Shrinks the capacity to the count (1 when empty).
void ccArrayTrim(ccArray* arr);

uint32_t ccArrayIndexOf(const ccArray* arr, const NSObject* object);
bool ccArrayHas(const ccArray* arr, const NSObject* object);

// Appends without making room: the caller has reserved it.
void ccArrayPushUnchecked(ccArray* arr, NSObject* object);
void ccArrayAppend(ccArray* arr, NSObject* object);
// Appends every object of `plus` in order without making room (the caller has reserved it).
void ccArrayConcatUnchecked(ccArray* arr, const ccArray* plus);
void ccArrayConcat(ccArray* arr, const ccArray* plus);
// `index` 0 .. count; later objects move up one slot.
void ccArrayInsertAt(ccArray* arr, NSObject* object, uint32_t index);
void ccArraySwapAt(ccArray* arr, uint32_t index1, uint32_t index2);

// Releases every object (last to first); the capacity is kept.
void ccArrayClear(ccArray* arr);
// Ordered removal: later objects move down one slot.
void ccArrayRemoveAt(ccArray* arr, uint32_t index);
// Constant-time removal: the last object moves into the freed slot.
void ccArrayQuickRemoveAt(ccArray* arr, uint32_t index);
// Removes the first occurrence, fast form; nothing when absent.
void ccArrayQuickRemove(ccArray* arr, const NSObject* object);
// Removes the first occurrence, ordered form; nothing when absent.
void ccArrayRemove(ccArray* arr, const NSObject* object);
// Removes one occurrence of each object of `minus`, in its order.
void ccArrayRemoveEach(ccArray* arr, const ccArray* minus);

// Sending: first to last, re-reading the count after every send. Null slots are skipped.
void ccArraySendToAll(ccArray* arr, SEL_CallFunc selector);
void ccArraySendToAllWith(ccArray* arr, SEL_CallFuncO selector, NSObject* argument);
// Sends `selector` to `target` once for every object, with the object as the argument.
void ccArraySendEachTo(ccArray* arr, NSObject* target, SEL_CallFuncO selector);

// Stable insertion sort: swaps while comparator(slot j-1, slot j) answers exactly 1.
void ccArrayInsertionSort(ccArray* arr, ccArrayComparator comparator);
// Stable bottom-up merge sort over `count` elements of `elementSize` bytes in the slot block (pass
// sizeof(NSObject*) to sort the objects). Ties keep their order. Answers 0.
int ccArrayMergeSort(ccArray* arr, size_t elementSize, ccArrayComparator comparator);

// The plain-value array: 32-bit values, neither retained nor released. It never grows by itself: the
// caller sizes it for every value it will hold.
struct ccCArray {
    uint32_t count;
    uint32_t capacity;
    uint32_t* items;
};

ccCArray* ccValueArrayCreate(uint32_t capacity);
void ccValueArrayDestroy(ccCArray* arr);
// `index` 0 .. count; later values move up one slot. The array must have room for one more value.
void ccValueArrayInsertAt(ccCArray* arr, uint32_t value, uint32_t index);
// Later values move down one slot.
void ccValueArrayRemoveAt(ccCArray* arr, uint32_t index);

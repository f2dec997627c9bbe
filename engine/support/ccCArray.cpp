/*
 * Implements both arrays as malloc'd headers pointing to a separately allocated slot block.
 * Insertions into the object array retain and removals release, while sorting and swapping only
 * move pointers and leave reference counts alone. The checked insertions reserve room first and
 * then write, and the unchecked ones rely on the caller having done so. Growing or trimming may
 * move the block, so a pointer into the slots must not be kept across those calls. Removals make
 * count and slots consistent before releasing, because a release can run code that comes back to
 * the array.
 */
#include "support/ccCArray.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/NSObject.h"

namespace {
// Moves slots as raw bytes, which suits the plain pointers and integers stored here and touches no
// reference count. The caller must store the result, since the block may have moved.
template <class T>
T* reallocSlots(T* items, uint32_t capacity) {
    void* p = std::realloc(items, static_cast<size_t>(capacity) * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
}
}  // namespace

ccArray* ccArrayCreate(uint32_t capacity) {
    // Growth works by doubling, which would never leave 0.
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<ccArray*>(std::malloc(sizeof(ccArray)));
    if (!arr) throw std::bad_alloc();
    arr->count = 0;
    arr->capacity = capacity;
    arr->items = static_cast<NSObject**>(std::calloc(capacity, sizeof(NSObject*)));
    if (!arr->items) {
        std::free(arr);
        throw std::bad_alloc();
    }
    return arr;
}

void ccArrayDestroy(ccArray* arr) {
    if (!arr) return;
    // The count is read afresh each round, so an object appended by a dealloc during this loop is
    // released too.
    while (arr->count > 0) {
        // Lower the count first so a dealloc that looks at the array sees it consistent.
        NSObject* obj = arr->items[--arr->count];
        ccRelease(obj);
    }
    std::free(arr->items);
    std::free(arr);
}

void ccArrayGrow(ccArray* arr) {
    assert(arr->capacity <= UINT32_MAX / 2);
    arr->capacity *= 2;
    arr->items = reallocSlots(arr->items, arr->capacity);
}

// The sum is taken in 64 bits so that count + extra can't wrap. With capacity 4, count 3 and extra
// 6 the need is 9, and the capacity goes 4, 8, 16.
void ccArrayReserveMore(ccArray* arr, uint32_t extra) {
    while (static_cast<uint64_t>(arr->capacity) < static_cast<uint64_t>(arr->count) + extra) ccArrayGrow(arr);
}

void ccArrayTrim(ccArray* arr) {
    if (arr->capacity <= arr->count) return;
    // An empty array keeps one slot, which avoids a realloc to zero bytes and keeps the capacity
    // doublable.
    uint32_t target = arr->count > 0 ? arr->count : 1;
    if (arr->capacity == target) return;
    arr->capacity = target;
    arr->items = reallocSlots(arr->items, arr->capacity);
}

uint32_t ccArrayIndexOf(const ccArray* arr, const NSObject* object) {
    for (uint32_t i = 0; i < arr->count; ++i)
        if (arr->items[i] == object) return i;
    return CC_INVALID_INDEX;
}

bool ccArrayHas(const ccArray* arr, const NSObject* object) { return ccArrayIndexOf(arr, object) != CC_INVALID_INDEX; }

// The retain here is the array's own reference, given back by whichever removal drops the slot.
void ccArrayPushUnchecked(ccArray* arr, NSObject* object) {
    assert(arr->count < arr->capacity);
    arr->items[arr->count++] = ccRetain(object);
}

void ccArrayAppend(ccArray* arr, NSObject* object) {
    ccArrayReserveMore(arr, 1);
    ccArrayPushUnchecked(arr, object);
}

void ccArrayConcatUnchecked(ccArray* arr, const ccArray* plus) {
    // Take the count first: appending an array to itself must copy its objects once, not chase its end.
    const uint32_t n = plus->count;
    for (uint32_t i = 0; i < n; ++i) ccArrayPushUnchecked(arr, plus->items[i]);
}

// Reserving for the whole of `plus` up front means the block can't move during the copy, even when
// both arguments are the same array.
void ccArrayConcat(ccArray* arr, const ccArray* plus) {
    ccArrayReserveMore(arr, plus->count);
    ccArrayConcatUnchecked(arr, plus);
}

void ccArrayInsertAt(ccArray* arr, NSObject* object, uint32_t index) {
    assert(index <= arr->count);
    // Room comes first because the memmove below writes one slot past the current end. Inserting
    // at 1 with count 3 moves slots 1 and 2 to 2 and 3.
    ccArrayReserveMore(arr, 1);
    if (index != arr->count)
        std::memmove(arr->items + index + 1, arr->items + index, (arr->count - index) * sizeof(NSObject*));
    arr->items[index] = ccRetain(object);
    ++arr->count;
}

void ccArraySwapAt(ccArray* arr, uint32_t index1, uint32_t index2) {
    assert(index1 < arr->count && index2 < arr->count);
    std::swap(arr->items[index1], arr->items[index2]);
}

void ccArrayClear(ccArray* arr) {
    while (arr->count > 0) {
        NSObject* obj = arr->items[--arr->count];
        ccRelease(obj);
    }
}

void ccArrayRemoveAt(ccArray* arr, uint32_t index) {
    assert(index < arr->count);
    NSObject* obj = arr->items[index];
    // The lowered count also gives the number of slots to move: removing index 1 of 4 leaves count
    // 3, so 3 − 1 = 2 pointers move down.
    --arr->count;
    if (index != arr->count)
        std::memmove(arr->items + index, arr->items + index + 1, (arr->count - index) * sizeof(NSObject*));
    // Released once the array is consistent again, in case the object's dealloc looks at it.
    ccRelease(obj);
}

void ccArrayQuickRemoveAt(ccArray* arr, uint32_t index) {
    assert(index < arr->count);
    NSObject* obj = arr->items[index];
    --arr->count;
    // When the last object is the one removed, this copies the slot onto itself and changes
    // nothing.
    arr->items[index] = arr->items[arr->count];
    ccRelease(obj);
}

void ccArrayQuickRemove(ccArray* arr, const NSObject* object) {
    uint32_t index = ccArrayIndexOf(arr, object);
    if (index != CC_INVALID_INDEX) ccArrayQuickRemoveAt(arr, index);
}

void ccArrayRemove(ccArray* arr, const NSObject* object) {
    uint32_t index = ccArrayIndexOf(arr, object);
    if (index != CC_INVALID_INDEX) ccArrayRemoveAt(arr, index);
}

// Every entry costs a linear search from the start, so an object listed twice in `minus` loses its
// first two occurrences.
void ccArrayRemoveEach(ccArray* arr, const ccArray* minus) {
    for (uint32_t i = 0; i < minus->count; ++i) ccArrayRemove(arr, minus->items[i]);
}

void ccArraySendToAll(ccArray* arr, SEL_CallFunc selector) {
    for (uint32_t i = 0; i < arr->count; ++i)
        if (NSObject* obj = arr->items[i]) (obj->*selector)();
}

void ccArraySendToAllWith(ccArray* arr, SEL_CallFuncO selector, NSObject* argument) {
    for (uint32_t i = 0; i < arr->count; ++i)
        if (NSObject* obj = arr->items[i]) (obj->*selector)(argument);
}

void ccArraySendEachTo(ccArray* arr, NSObject* target, SEL_CallFuncO selector) {
    if (!target) return;
    // The slots are arguments here, not receivers, so a null slot is passed on as null instead of
    // being skipped.
    for (uint32_t i = 0; i < arr->count; ++i) (target->*selector)(arr->items[i]);
}

void ccArrayInsertionSort(ccArray* arr, ccArrayComparator comparator) {
    if (arr->count < 2) return;
    NSObject** x = arr->items;
    for (uint32_t i = 1; i < arr->count; ++i) {
        // Only an answer of exactly 1 means "greater"; a comparator returning a difference such as
        // 5 would end the walk early. The merge sort accepts any positive value.
        for (uint32_t j = i; j > 0 && comparator(&x[j - 1], &x[j]) == 1; --j) std::swap(x[j - 1], x[j]);
    }
}

int ccArrayMergeSort(ccArray* arr, size_t elementSize, ccArrayComparator comparator) {
    // Larger elements would run past the slot block.
    assert(elementSize > 0 && elementSize <= sizeof(NSObject*));
    // Signed 64-bit, because the run index e below counts down past zero.
    const int64_t n = arr->count;
    if (n < 2 || elementSize == 0 || elementSize > sizeof(NSObject*)) return 0;
    char* base = reinterpret_cast<char*>(arr->items);
    const size_t sz = elementSize;
    // A left run never exceeds n / 2 elements: it holds at most w and at most the n − w that
    // precede the right run.
    char* scratch = static_cast<char*>(std::malloc(static_cast<size_t>(n / 2 + 1) * sz));
    if (!scratch) throw std::bad_alloc();

    // Runs are aligned from the end of the array; each left run is copied out and merged back in place.
    for (int64_t w = 1; w < n; w *= 2) {
        // e is the last index of a left run. For n = 5 and w = 1 the pairs are (3, 4) and (1, 2),
        // and slot 0 waits; w = 2 merges 1–2 with 3–4, and w = 4 merges slot 0 with the rest.
        for (int64_t e = n - w - 1; e >= 0; e -= 2 * w) {
            const int64_t leftStart = std::max<int64_t>(e - w + 1, 0);
            const int64_t leftCount = e - leftStart + 1;
            const int64_t rightEnd = e + w;  // inclusive
            std::memcpy(scratch, base + leftStart * sz, static_cast<size_t>(leftCount) * sz);
            int64_t i = 0, j = e + 1, k = leftStart;
            while (i < leftCount && j <= rightEnd) {
                // Taking the left element on a tie is what keeps the sort stable.
                if (comparator(scratch + i * sz, base + j * sz) <= 0) {
                    std::memcpy(base + k * sz, scratch + i * sz, sz);
                    ++i;
                } else {
                    std::memcpy(base + k * sz, base + j * sz, sz);
                    ++j;
                }
                ++k;
            }
            // Only left elements need copying back; what remains of the right run is already in
            // its final place.
            if (i < leftCount) std::memcpy(base + k * sz, scratch + i * sz, static_cast<size_t>(leftCount - i) * sz);
        }
    }
    std::free(scratch);
    return 0;
}

ccCArray* ccValueArrayCreate(uint32_t capacity) {
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<ccCArray*>(std::malloc(sizeof(ccCArray)));
    if (!arr) throw std::bad_alloc();
    arr->count = 0;
    arr->capacity = capacity;
    // The slots start uninitialised, so only those below the count may be read.
    arr->items = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(capacity) * sizeof(uint32_t)));
    if (!arr->items) {
        std::free(arr);
        throw std::bad_alloc();
    }
    return arr;
}

void ccValueArrayDestroy(ccCArray* arr) {
    if (!arr) return;
    arr->count = 0;
    std::free(arr->items);
    std::free(arr);
}

void ccValueArrayInsertAt(ccCArray* arr, uint32_t value, uint32_t index) {
    assert(index <= arr->count);
    // The caller sizes the array; a caller that got it wrong gets a larger block rather than a write past it.
    assert(arr->count < arr->capacity);
    // Reached only in builds without asserts, as the check above stops the others.
    if (arr->count >= arr->capacity) {
        assert(arr->capacity <= UINT32_MAX / 2);
        arr->capacity *= 2;
        arr->items = reallocSlots(arr->items, arr->capacity);
    }
    if (index < arr->count)
        std::memmove(arr->items + index + 1, arr->items + index, (arr->count - index) * sizeof(uint32_t));
    arr->items[index] = value;
    ++arr->count;
}

void ccValueArrayRemoveAt(ccCArray* arr, uint32_t index) {
    assert(index < arr->count);
    --arr->count;
    if (index < arr->count)
        std::memmove(arr->items + index, arr->items + index + 1, (arr->count - index) * sizeof(uint32_t));
}

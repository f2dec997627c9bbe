/*
 * Backs an ordered object array with one ccArray block, most operations being thin calls into the
 * ccArray functions. The class constructors pass an init step to obelCreate, and the init methods
 * end in initWithCapacity, which creates the block the other methods read without a null check, so
 * an init must run before anything else. Converting from another array reserves room first and
 * then appends. The two selector and function sorts work on the slots in place, with
 * sortUsingSelector adapting its selector to sortUsingFunction.
 */
#include "support/CCArray.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/NSArray.h"
#include "support/NSKeyedArchiver.h"
#include "support/ccRandom.h"

namespace {
// Archives name the class "CCArray"; registered when this file is linked, which any user of the class does.
const bool g_registeredForArchiving = [] {
    NSKeyedArchiver::registerClass<CCArray>("CCArray");
    // The value itself carries nothing; it gives the constant an initializer, so the lambda runs
    // during static initialization.
    return true;
}();
}  // namespace

CCArray* CCArray::array() { return obelCreate<CCArray>(); }

CCArray* CCArray::arrayWithCapacity(uint32_t capacity) {
    return obelCreate<CCArray>([&](CCArray* a) { return a->initWithCapacity(capacity); });
}

CCArray* CCArray::arrayWithArray(const CCArray* other) {
    return obelCreate<CCArray>([&](CCArray* a) { return a->initWithArray(other); });
}

CCArray* CCArray::arrayWithNSArray(const NSArray* other) {
    return obelCreate<CCArray>([&](CCArray* a) { return a->initWithNSArray(other); });
}

CCArray* CCArray::arrayWithObjects(std::initializer_list<NSObject*> objects) {
    return obelCreate<CCArray>([&](CCArray* a) {
        // The size is only a capacity hint: it also counts entries after the first null, which are
        // not added.
        if (!a->initWithCapacity(static_cast<uint32_t>(objects.size()))) return false;
        for (NSObject* o : objects) {
            if (!o) break;
            a->addObject(o);
        }
        return true;
    });
}

CCArray::~CCArray() { ccArrayDestroy(_data); }

bool CCArray::init() { return initWithCapacity(2); }

bool CCArray::initWithCapacity(uint32_t capacity) {
    if (!NSObject::init()) return false;
    // On a fresh object `_data` is still null here; on a repeated init it is the previous block,
    // which has to go before the pointer is overwritten.
    ccArrayDestroy(_data);
    _data = ccArrayCreate(capacity);
    return true;
}

bool CCArray::initWithArray(const CCArray* other) {
    if (!initWithCapacity(other ? other->count() : 0)) return false;
    addObjectsFromArray(other);
    return true;
}

bool CCArray::initWithNSArray(const NSArray* other) {
    if (!initWithCapacity(other ? static_cast<uint32_t>(other->count()) : 0)) return false;
    addObjectsFromNSArray(other);
    return true;
}

bool CCArray::initWithCoder(NSCoder* decoder) {
    // A null decoder takes the same path as an absent key: `stored` is null and the init below
    // makes an empty array.
    NSArray* stored = decoder ? decoder->decodeObjectOfClass<NSArray>("nsarray") : nullptr;
    return initWithNSArray(stored);
}

void CCArray::encodeWithCoder(NSCoder* encoder) {
    if (encoder) encoder->encodeObject(getNSArray(), "nsarray");
}

NSArray* CCArray::getNSArray() const {
    return obelCreate<NSArray>([&](NSArray* a) {
        return a->initWithObjects(const_cast<const NSObject* const*>(_data->items), _data->count);
    });
}

void CCArray::addObjectsFromNSArray(const NSArray* other) {
    if (!other) return;
    // The reservation must come first, because the loop pushes without checking for room.
    ccArrayReserveMore(_data, static_cast<uint32_t>(other->count()));
    for (NSObject* o : other->objects()) ccArrayPushUnchecked(_data, o);
}

NSObject* CCArray::objectAtIndex(uint32_t index) const {
    assert(index < _data->count);
    return _data->items[index];
}

NSObject* CCArray::lastObject() const {
    if (_data->count == 0) return nullptr;
    return _data->items[_data->count - 1];
}

// Maps r from [0, 2^31) onto the slots: with count 4, r = 2^30 gives 4 * 0.5 = slot 2. The largest
// r gives 4.0, which the last line turns into slot 3. A count of 0 returns 0, which is no valid
// slot, so callers check for an empty array first.
uint32_t CCArray::randomIndex(uint32_t count, long r) {
    if (count == 0) return 0;
    // Single precision as specified; float(r) rounds up to 2^31 for the largest r, which would give
    // the count itself, so the result is kept to the last slot.
    float scaled = static_cast<float>(count) * (static_cast<float>(r) * 0x1p-31f);
    auto index = static_cast<uint32_t>(scaled);
    return index < count ? index : count - 1;
}

NSObject* CCArray::randomObject() const {
    if (_data->count == 0) return nullptr;
    return _data->items[randomIndex(_data->count, ccRandom())];
}

// The comparison runs one way: [a] equals [a, b] because only the receiver's single index is
// compared, while [a, b] does not equal [a]. A null slot in the receiver makes the arrays unequal.
bool CCArray::isEqualToArray(const CCArray* other) const {
    const uint32_t n = _data->count;
    if (n == 0) return true;
    if (!other || other->count() < n) return false;
    for (uint32_t i = 0; i < n; ++i) {
        NSObject* mine = _data->items[i];
        if (!mine || !mine->isEqual(other->_data->items[i])) return false;
    }
    return true;
}

void CCArray::addObjectsFromArray(const CCArray* other) {
    if (!other) return;
    ccArrayConcat(_data, other->_data);
}

void CCArray::removeObjectsInArray(const CCArray* other) {
    if (!other) return;
    ccArrayRemoveEach(_data, other->_data);
}

void CCArray::removeLastObject() {
    // With a count of 0 the index below would wrap to the largest uint32_t.
    assert(_data->count > 0);
    ccArrayRemoveAt(_data, _data->count - 1);
}

void CCArray::exchangeObject(NSObject* object1, NSObject* object2) {
    // Both lookups finish before anything moves, so one absent object leaves the order untouched.
    // For an object held twice, the first slot is the one swapped.
    uint32_t index1 = ccArrayIndexOf(_data, object1);
    if (index1 == CC_INVALID_INDEX) return;
    uint32_t index2 = ccArrayIndexOf(_data, object2);
    if (index2 == CC_INVALID_INDEX) return;
    ccArraySwapAt(_data, index1, index2);
}

void CCArray::replaceObjectAtIndex(uint32_t index, NSObject* object) {
    assert(index < _data->count);
    // The outcome of inserting the new object at `index` and then removing the one after it (the room
    // reserved for the insertion included), without moving the later slots twice.
    ccArrayReserveMore(_data, 1);
    // The block is read only after the reservation, which may have moved it. Retaining before
    // releasing matters when the object replaces itself and the array holds its last reference.
    NSObject* old = _data->items[index];
    _data->items[index] = ccRetain(object);
    ccRelease(old);
}

void CCArray::reverseObjects() {
    const uint32_t n = _data->count;
    if (n < 2) return;
    // With 5 objects this swaps 0 with 4 and 1 with 3; the middle one stays.
    for (uint32_t i = 0; i < n / 2; ++i) ccArraySwapAt(_data, i, n - 1 - i);
}

void CCArray::qsortUsingCFuncComparator(ccArrayComparator comparator) {
    // std::qsort gives no guarantee about the order of objects that compare equal, unlike the
    // merge sort below.
    std::qsort(_data->items, _data->count, sizeof(NSObject*), comparator);
}

void CCArray::mergesortLUsingCFuncComparator(ccArrayComparator comparator) {
    // The slots are pointers: sorting them as 4-byte elements would scramble them on a 64-bit system.
    ccArrayMergeSort(_data, sizeof(NSObject*), comparator);
}

void CCArray::insertionSort(SEL_Compare selector) {
    const uint32_t n = _data->count;
    if (n < 2) return;
    // The block pointer is kept for the whole sort, so the selector must not add to or remove from
    // this array.
    NSObject** x = _data->items;
    for (uint32_t i = 1; i < n; ++i) {
        for (uint32_t j = i; j > 0; --j) {
            NSObject* before = x[j - 1];
            // A null receiver answers 0, as a message to nil does.
            if (!before || (before->*selector)(x[j]) != 1) break;
            std::swap(x[j - 1], x[j]);
        }
    }
}

namespace {
// The context is the address of the selector, since a pointer to member cannot be passed as a
// void*. It points at the parameter of sortUsingSelector, which outlives the call.
intptr_t sendCompareSelector(NSObject* right, NSObject* left, void* context) {
    SEL_Compare selector = *static_cast<const SEL_Compare*>(context);
    return right ? (right->*selector)(left) : 0;
}
}  // namespace

void CCArray::sortUsingSelector(SEL_Compare selector) { sortUsingFunction(sendCompareSelector, &selector); }

void CCArray::sortUsingFunction(CCArraySortFunction f, void* context) {
    const int64_t n = _data->count;
    if (n < 2) return;
    // An extra reference on every object, so that the replacements below never free one.
    for (int64_t i = 0; i < n; ++i) ccRetain(_data->items[i]);
    // The left run is the only one copied out, and it never exceeds half the array: its length is
    // at most both w and n - w.
    std::vector<NSObject*> buffer(static_cast<size_t>(n / 2 + 1));

    for (int64_t w = 1; w < n; w *= 2) {
        // `e` is the last index of the left run, and pairs are taken from the end, so a short run
        // falls at the front. With n = 5 and w = 1 the merges are 3|4 and 1|2; with w = 2,
        // 1-2|3-4; with w = 4, 0|1-4.
        for (int64_t e = n - w - 1; e >= 0; e -= 2 * w) {
            const int64_t leftStart = std::max<int64_t>(e - w + 1, 0);
            const int64_t leftCount = e - leftStart + 1;
            const int64_t rightEnd = e + w;  // inclusive
            for (int64_t i = 0; i < leftCount; ++i) buffer[i] = _data->items[leftStart + i];
            int64_t i = 0, j = e + 1, k = leftStart;
            while (i < leftCount && j <= rightEnd) {
                // Slots are read through `_data` each time, because replaceObjectAtIndex may
                // reallocate the block. Writing at k never overtakes the unread right run, as the
                // left objects still to be placed sit in the buffer. Right objects left over are
                // already in position.
                NSObject* right = _data->items[j];
                if (f(right, buffer[i], context) == 1) {
                    replaceObjectAtIndex(static_cast<uint32_t>(k), buffer[i]);
                    ++i;
                } else {
                    replaceObjectAtIndex(static_cast<uint32_t>(k), right);
                    ++j;
                }
                ++k;
            }
            while (i < leftCount) replaceObjectAtIndex(static_cast<uint32_t>(k++), buffer[i++]);
        }
    }
    // The slots now hold the same objects in another order, so this drops exactly the references
    // added at the start.
    for (int64_t i = 0; i < n; ++i) ccRelease(_data->items[i]);
}

CCArray* CCArray::copy() const {
    // The subclass hook supplies the object, and initWithArray then retains the same objects
    // rather than copying them.
    CCArray* a = newEmptyOfSameClass();
    if (!a->initWithArray(this)) {
        a->release();
        return nullptr;
    }
    return a;
}

std::string CCArray::description() const {
    std::string s = descriptionPrefix() + "> = ( ";
    for (uint32_t i = 0; i < _data->count; ++i) {
        NSObject* o = _data->items[i];
        s += o ? o->description() : std::string("(null)");
        s += ", ";
    }
    s += ")";
    return s;
}

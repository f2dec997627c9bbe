/*
 * Keeps object arrays as a vector of retaining references and builds, searches, compares, sorts
 * and edits them. Factories pass obelCreate a lambda that fills the new array, while copy and
 * mutableCopy use plain new and leave ownership with the caller. Objects coming in go through
 * checkObject, which is why comparison and description can call methods on elements without a null
 * test. The removing methods first move references into a local, so elements are released only
 * after the vector has its final shape.
 */
#include "support/NSArray.h"

#include <algorithm>

#include "support/NSException.h"

NSArray* NSArray::array() { return obelCreate<NSArray>(); }

NSArray* NSArray::arrayWithObject(NSObject* obj) {
    return obelCreate<NSArray>([&](NSArray* a) { checkObject(obj); a->_objects.emplace_back(obj); return true; });
}

namespace {
// Shared by the immutable and mutable factories. The list {a, nullptr, b} gives an array holding
// just a: the loop stops at the null, which would otherwise make checkObject raise.
template <class T>
T* arrayFromList(std::initializer_list<NSObject*> objects) {
    return obelCreate<T>([&](T* a) {
        for (NSObject* o : objects) {
            if (!o) break;
            // Works one object at a time because initWithObjects appends to what is already there
            // instead of replacing it.
            a->initWithObjects(&o, 1);
        }
        return true;
    });
}
}  // namespace

NSArray* NSArray::arrayWithObjects(std::initializer_list<NSObject*> objects) { return arrayFromList<NSArray>(objects); }

NSArray* NSArray::arrayWithArray(const NSArray* other) {
    return obelCreate<NSArray>([&](NSArray* a) { return a->initWithArray(other); });
}

bool NSArray::initWithObjects(const NSObject* const* objects, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        checkObject(objects[i]);
        _objects.emplace_back(const_cast<NSObject*>(objects[i]));
    }
    return true;
}

bool NSArray::initWithArray(const NSArray* other) {
    if (other) _objects.insert(_objects.end(), other->_objects.begin(), other->_objects.end());
    return true;
}

// Guards the rule that no slot holds null; it raises before the caller has touched the vector for
// that object.
void NSArray::checkObject(const NSObject* obj) {
    if (!obj) NSException::raise("NSInvalidArgumentException", "attempt to insert nil object");
}

// The limit is exclusive and chosen by the caller: reads pass the count, insertion passes the
// count plus one. The message reports the current count in both cases.
void NSArray::checkIndex(std::size_t index, std::size_t limit) const {
    if (index >= limit)
        NSException::raise("NSRangeException", "index " + std::to_string(index) + " beyond bounds [0 .. " +
                                                   std::to_string(_objects.size()) + ")");
}

// The returned pointer is borrowed. Retain it if it must outlive its place in the array.
NSObject* NSArray::objectAtIndex(std::size_t index) const {
    checkIndex(index, _objects.size());
    return _objects[index].get();
}

std::size_t NSArray::indexOfObject(const NSObject* obj) const {
    if (!obj) return NSNotFound;
    // The pointer comparison comes first, so an object is found by identity without calling
    // isEqual; the lowest matching index wins.
    for (std::size_t i = 0; i < _objects.size(); ++i)
        if (_objects[i].get() == obj || obj->isEqual(_objects[i].get())) return i;
    return NSNotFound;
}

std::size_t NSArray::indexOfObjectIdenticalTo(const NSObject* obj) const {
    for (std::size_t i = 0; i < _objects.size(); ++i)
        if (_objects[i].get() == obj) return i;
    return NSNotFound;
}

bool NSArray::isEqualToArray(const NSArray* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (other->_objects.size() != _objects.size()) return false;
    // Order matters: elements are compared pairwise at the same index, after the size test has
    // made both indices valid.
    for (std::size_t i = 0; i < _objects.size(); ++i)
        if (!_objects[i]->isEqual(other->_objects[i].get())) return false;
    return true;
}

NSArray* NSArray::sortedArrayUsingComparator(const std::function<bool(NSObject*, NSObject*)>& ascending) const {
    NSArray* a = arrayWithArray(this);
    // The comparator must be a strict ordering, answering false for equal elements, as
    // std::stable_sort requires. Only the new array is reordered; this one stays as it was.
    std::stable_sort(a->_objects.begin(), a->_objects.end(),
                     [&](const Ref<NSObject>& x, const Ref<NSObject>& y) { return ascending(x.get(), y.get()); });
    return a;
}

bool NSArray::isEqual(const NSObject* other) const {
    // The cast also accepts NSMutableArray, so a mutable and an immutable array with equal
    // elements are equal. A null argument casts to null and answers false.
    auto* a = dynamic_cast<const NSArray*>(other);
    return a && isEqualToArray(a);
}

NSObject* NSArray::copy() const {
    auto* a = new NSArray();
    a->_objects = _objects;
    return a;
}

NSArray* NSArray::mutableCopy() const {
    auto* a = new NSMutableArray();
    a->initWithArray(this);
    return a;
}

// An empty array gives "()"; otherwise each element stands on its own line, indented by four
// spaces, with a comma before every element but the first.
std::string NSArray::description() const {
    std::string s = "(";
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        s += i ? ",\n    " : "\n    ";
        s += _objects[i]->description();
    }
    s += _objects.empty() ? ")" : "\n)";
    return s;
}

// NSMutableArray

NSMutableArray* NSMutableArray::array() { return obelCreate<NSMutableArray>(); }

NSMutableArray* NSMutableArray::arrayWithCapacity(std::size_t capacity) {
    // The capacity is only a hint, capped at 65536 slots so that a huge request does not reserve
    // memory up front; the array still grows past it.
    return obelCreate<NSMutableArray>([&](NSMutableArray* a) { a->_objects.reserve(std::min<std::size_t>(capacity, 1 << 16)); return true; });
}

NSMutableArray* NSMutableArray::arrayWithObject(NSObject* obj) {
    return obelCreate<NSMutableArray>([&](NSMutableArray* a) { a->addObject(obj); return true; });
}

NSMutableArray* NSMutableArray::arrayWithObjects(std::initializer_list<NSObject*> objects) {
    return arrayFromList<NSMutableArray>(objects);
}

NSMutableArray* NSMutableArray::arrayWithArray(const NSArray* other) {
    return obelCreate<NSMutableArray>([&](NSMutableArray* a) { return a->initWithArray(other); });
}

void NSMutableArray::addObject(NSObject* obj) {
    checkObject(obj);
    _objects.emplace_back(obj);
}

void NSMutableArray::addObjectsFromArray(const NSArray* other) {
    if (!other || other->count() == 0) return;
    // Inserting a vector's own range into itself is not allowed, since growing invalidates the
    // source iterators.
    Storage copy = other->objects();  // `other` may be this array
    _objects.insert(_objects.end(), copy.begin(), copy.end());
}

void NSMutableArray::insertObject(NSObject* obj, std::size_t index) {
    checkObject(obj);
    // With three elements the limit is 4, so index 3 appends and index 4 raises.
    checkIndex(index, _objects.size() + 1);
    _objects.emplace(_objects.begin() + static_cast<std::ptrdiff_t>(index), obj);
}

void NSMutableArray::replaceObjectAtIndex(std::size_t index, NSObject* obj) {
    checkObject(obj);
    checkIndex(index, _objects.size());
    _objects[index] = obj;
}

void NSMutableArray::removeObjectAtIndex(std::size_t index) {
    checkIndex(index, _objects.size());
    // Move the reference out first so a destructor that looks at this array sees it consistent.
    Ref<NSObject> gone = std::move(_objects[index]);
    _objects.erase(_objects.begin() + static_cast<std::ptrdiff_t>(index));
}

void NSMutableArray::removeLastObject() {
    if (_objects.empty()) return;
    // The last reference is released when this local goes out of scope, after the slot has been
    // popped.
    Ref<NSObject> gone = std::move(_objects.back());
    _objects.pop_back();
}

void NSMutableArray::removeObject(const NSObject* obj) {
    if (!obj) return;
    // Declared before `removed`, so it is destroyed after it and obj stays alive until the removed
    // references are gone.
    Ref<NSObject> keep(const_cast<NSObject*>(obj));  // obj may be held only by this array
    Storage removed;
    // Survivors move to the front in their old order and matches gather at the tail: removing a
    // from [a, b, a, c] leaves [b, c] and then both a's. std::remove_if would not do, as it leaves
    // the tail values unspecified.
    auto it = std::stable_partition(_objects.begin(), _objects.end(), [&](const Ref<NSObject>& o) {
        return !(o.get() == obj || obj->isEqual(o.get()));
    });
    removed.assign(std::make_move_iterator(it), std::make_move_iterator(_objects.end()));
    _objects.erase(it, _objects.end());
}

void NSMutableArray::removeObjectIdenticalTo(const NSObject* obj) {
    if (!obj) return;
    Storage removed;
    auto it = std::stable_partition(_objects.begin(), _objects.end(), [&](const Ref<NSObject>& o) { return o.get() != obj; });
    removed.assign(std::make_move_iterator(it), std::make_move_iterator(_objects.end()));
    _objects.erase(it, _objects.end());
}

void NSMutableArray::removeAllObjects() {
    // After the swap the array is already empty when the old elements are released at return.
    Storage removed;
    removed.swap(_objects);
}

void NSMutableArray::exchangeObjectAtIndex(std::size_t a, std::size_t b) {
    checkIndex(a, _objects.size());
    checkIndex(b, _objects.size());
    std::swap(_objects[a], _objects[b]);
}

void NSMutableArray::sortUsingComparator(const std::function<bool(NSObject*, NSObject*)>& ascending) {
    std::stable_sort(_objects.begin(), _objects.end(),
                     [&](const Ref<NSObject>& x, const Ref<NSObject>& y) { return ascending(x.get(), y.get()); });
}

// Overrides the base version so that the result is a plain NSArray, which later edits to this
// array do not change.
NSObject* NSMutableArray::copy() const {
    auto* a = new NSArray();
    a->initWithArray(this);
    return a;
}

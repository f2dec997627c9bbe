/*
 * Keeps string-keyed objects in two structures that must agree: a vector of entries in insertion
 * order, and a hash index from each key to its position in that vector. Lookups go through the
 * index, while iteration, copying and printing walk the vector. Entries change here only through
 * put, erase and clear, which keep the two in step, so a new mutator should call those instead of
 * touching either member.
 */
#include "support/NSDictionary.h"
#include <algorithm>

#include "support/NSArray.h"
#include "support/NSException.h"
#include "support/NSString.h"

NSDictionary* NSDictionary::dictionary() { return obelCreate<NSDictionary>(); }

NSDictionary* NSDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    return obelCreate<NSDictionary>([&](NSDictionary* d) { return d->initWithDictionary(other); });
}

NSDictionary* NSDictionary::dictionaryWithObject(NSObject* obj, std::string_view key) {
    if (!obj) NSException::raise("NSInvalidArgumentException", "attempt to insert nil object");
    return obelCreate<NSDictionary>([&](NSDictionary* d) { d->put(key, obj); return true; });
}

NSDictionary* NSDictionary::dictionaryWithObjects(const NSArray* objects, const NSArray* keys) {
    std::size_t n = objects ? objects->count() : 0;
    // A nil array counts as empty, so two nil arrays give an empty dictionary, while nil against
    // one key gives nil.
    if ((keys ? keys->count() : 0) != n) return nullptr;
    return obelCreate<NSDictionary>([&](NSDictionary* d) {
        for (std::size_t i = 0; i < n; ++i) {
            auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i));
            if (!key) return false;
            d->put(key->str(), objects->objectAtIndex(i));
        }
        return true;
    });
}

NSDictionary* NSDictionary::dictionaryWithEntries(std::initializer_list<std::pair<std::string_view, NSObject*>> entries) {
    return obelCreate<NSDictionary>([&](NSDictionary* d) {
        for (auto& [k, v] : entries)
            if (v) d->put(k, v);
        return true;
    });
}

bool NSDictionary::initWithDictionary(const NSDictionary* other) {
    // Merges into whatever is already present without clearing first; a nil source adds nothing
    // and still succeeds.
    if (other && other != this)
        for (auto& [k, v] : other->_entries) put(k, v.get());
    return true;
}

// Callers must rule out a nil object first, because isEqualToDictionary and description call
// methods on the stored values unchecked.
void NSDictionary::put(std::string_view key, NSObject* obj) {
    std::string k(key);
    auto it = _index.find(k);
    if (it != _index.end()) {
        _entries[it->second].second = obj;  // Ref assignment retains the new value before releasing the old
        return;
    }
    // The new position is the size before the append, and k is copied here because the next line
    // moves it away.
    _index.emplace(k, _entries.size());
    _entries.emplace_back(std::move(k), Ref<NSObject>(obj));
}

bool NSDictionary::erase(std::string_view key) {
    auto it = _index.find(std::string(key));
    if (it == _index.end()) return false;
    std::size_t pos = it->second;
    _index.erase(it);
    Ref<NSObject> gone = std::move(_entries[pos].second);  // released after the table is consistent
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(pos));
    // Removal shifts the later entries down by one, so their positions are rewritten: erasing a
    // from a, b, c moves b from 1 to 0 and c from 2 to 1. The cost grows with the number of
    // entries after the gap.
    for (std::size_t i = pos; i < _entries.size(); ++i) _index[_entries[i].first] = i;
    return true;
}

void NSDictionary::clear() {
    // The values are released when this local goes out of scope, after both members are empty, so
    // a destructor that looks back at the dictionary finds it empty.
    Storage gone;
    gone.swap(_entries);
    _index.clear();
}

NSObject* NSDictionary::objectForKey(std::string_view key) const {
    auto it = _index.find(std::string(key));
    return it == _index.end() ? nullptr : _entries[it->second].second.get();
}

NSObject* NSDictionary::objectForKey(const NSString* key) const { return key ? objectForKey(key->str()) : nullptr; }

NSArray* NSDictionary::allKeys() const {
    NSMutableArray* a = NSMutableArray::arrayWithCapacity(_entries.size());
    for (auto& e : _entries) a->addObject(NSString::stringWithUTF8String(std::string_view(e.first)));
    return a;
}

NSArray* NSDictionary::allValues() const {
    NSMutableArray* a = NSMutableArray::arrayWithCapacity(_entries.size());
    for (auto& e : _entries) a->addObject(e.second.get());
    return a;
}

NSArray* NSDictionary::allKeysForObject(const NSObject* obj) const {
    NSMutableArray* a = NSMutableArray::array();
    if (!obj) return a;
    for (auto& e : _entries)
        if (e.second.get() == obj || obj->isEqual(e.second.get())) a->addObject(NSString::stringWithUTF8String(std::string_view(e.first)));
    return a;
}

bool NSDictionary::isEqualToDictionary(const NSDictionary* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (other->_entries.size() != _entries.size()) return false;
    // With equal counts and unique keys, finding each key in the other is enough, so insertion
    // order does not matter. This agrees with hash, which uses only the count.
    for (auto& [k, v] : _entries) {
        NSObject* o = other->objectForKey(std::string_view(k));
        if (!o || !v->isEqual(o)) return false;
    }
    return true;
}

bool NSDictionary::isEqual(const NSObject* other) const {
    auto* d = dynamic_cast<const NSDictionary*>(other);
    return d && isEqualToDictionary(d);
}

NSObject* NSDictionary::copy() const {
    auto* d = new NSDictionary();
    d->initWithDictionary(this);
    return d;
}

NSDictionary* NSDictionary::mutableCopy() const {
    auto* d = new NSMutableDictionary();
    d->initWithDictionary(this);
    return d;
}

std::string NSDictionary::description() const {
    std::string s = "{";
    for (auto& [k, v] : _entries) s += "\n    " + k + " = " + v->description() + ";";
    s += _entries.empty() ? "}" : "\n}";
    return s;
}

// NSMutableDictionary

NSMutableDictionary* NSMutableDictionary::dictionary() { return obelCreate<NSMutableDictionary>(); }

NSMutableDictionary* NSMutableDictionary::dictionaryWithCapacity(std::size_t capacity) {
    return obelCreate<NSMutableDictionary>([&](NSMutableDictionary* d) {
        // Capped at 65536 entries so that a huge requested capacity does not allocate it all up
        // front; the vector can still grow past that.
        d->_entries.reserve(std::min<std::size_t>(capacity, 1 << 16));
        return true;
    });
}

NSMutableDictionary* NSMutableDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    return obelCreate<NSMutableDictionary>([&](NSMutableDictionary* d) { return d->initWithDictionary(other); });
}

void NSMutableDictionary::setObject(NSObject* obj, std::string_view key) {
    if (!obj) NSException::raise("NSInvalidArgumentException", "attempt to insert nil object for key " + std::string(key));
    put(key, obj);
}

void NSMutableDictionary::setObject(NSObject* obj, const NSString* key) {
    if (!key) NSException::raise("NSInvalidArgumentException", "attempt to insert nil key");
    setObject(obj, std::string_view(key->str()));
}

void NSMutableDictionary::setValue(NSObject* obj, std::string_view key) {
    if (obj) put(key, obj);
    else erase(key);
}

void NSMutableDictionary::removeObjectForKey(std::string_view key) { erase(key); }

void NSMutableDictionary::removeObjectForKey(const NSString* key) {
    if (key) erase(key->str());
}

void NSMutableDictionary::addEntriesFromDictionary(const NSDictionary* other) {
    if (!other || other == this) return;
    // Keys already present take the new value but keep their place; new ones go to the end in the
    // other's order.
    for (auto& [k, v] : other->entries()) put(k, v.get());
}

NSObject* NSMutableDictionary::copy() const {
    // Copying a mutable dictionary gives the immutable class; the caller owns the result.
    auto* d = new NSDictionary();
    d->initWithDictionary(this);
    return d;
}

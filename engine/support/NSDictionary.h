// String-keyed collections of objects that keep their keys in insertion order: NSDictionary and
// NSMutableDictionary. Values are retained; replacing a key's value keeps the key's place.
//
// Usage:
//   NSMutableDictionary* d = NSMutableDictionary::dictionary();
//   d->setObject(NSNumber::numberWithInt(3), "lives");
//   NSNumber* n = dynamic_cast<NSNumber*>(d->objectForKey("lives"));   // nil when missing
//   for (const auto& [key, value] : *d) { … }   // do not mutate inside this loop
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/NSObject.h"

class NSArray;
class NSString;

class NSDictionary : public NSObject {
public:
    using Entry = std::pair<std::string, Ref<NSObject>>;
    using Storage = std::vector<Entry>;

    static NSDictionary* dictionary();
    static NSDictionary* dictionaryWithDictionary(const NSDictionary* other);  // nil → empty
    static NSDictionary* dictionaryWithObject(NSObject* obj, std::string_view key);
    // Pairs the objects with the keys (NSString elements); nil when the counts differ or a key is no string.
    static NSDictionary* dictionaryWithObjects(const NSArray* objects, const NSArray* keys);
    // C++ literal form: `dictionaryWithEntries({{"a", n1}, {"b", s2}})`; nil values are skipped.
    static NSDictionary* dictionaryWithEntries(std::initializer_list<std::pair<std::string_view, NSObject*>> entries);
    // Reads a property-list file whose root is a dictionary (nil when unreadable or of another kind).
    static NSDictionary* dictionaryWithContentsOfFile(const std::string& path);

    bool initWithDictionary(const NSDictionary* other);

    std::size_t count() const { return _entries.size(); }
    NSObject* objectForKey(std::string_view key) const;
    NSObject* objectForKey(const NSString* key) const;
    NSObject* objectForKey(const char* key) const { return key ? objectForKey(std::string_view(key)) : nullptr; }
    NSObject* objectForKey(const std::string& key) const { return objectForKey(std::string_view(key)); }
    // Key-value lookup; on a dictionary the same as objectForKey.
    NSObject* valueForKey(std::string_view key) const { return objectForKey(key); }
    // Keys (NSString) and values in insertion order, as new autoreleased arrays.
    NSArray* allKeys() const;
    NSArray* allValues() const;
    // Keys of the entries whose value equals `obj`.
    NSArray* allKeysForObject(const NSObject* obj) const;
    const Storage& entries() const { return _entries; }
    bool isEqualToDictionary(const NSDictionary* other) const;

    // Writes the dictionary as a property list (XML); false when a value is not a property-list object.
    bool writeToFile(const std::string& path, bool atomically) const;

    Storage::const_iterator begin() const { return _entries.begin(); }
    Storage::const_iterator end() const { return _entries.end(); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return _entries.size(); }
    NSObject* copy() const override;                // an NSDictionary sharing the values
    virtual NSDictionary* mutableCopy() const;      // an NSMutableDictionary sharing the values (caller owns it)
    std::string description() const override;

protected:
    void put(std::string_view key, NSObject* obj);
    bool erase(std::string_view key);
    void clear();

    Storage _entries;
    std::unordered_map<std::string, std::size_t> _index;
};

class NSMutableDictionary : public NSDictionary {
public:
    static NSMutableDictionary* dictionary();
    static NSMutableDictionary* dictionaryWithCapacity(std::size_t capacity);
    static NSMutableDictionary* dictionaryWithDictionary(const NSDictionary* other);

    // A nil object raises NSInvalidArgumentException (use removeObjectForKey or setValue).
    void setObject(NSObject* obj, std::string_view key);
    void setObject(NSObject* obj, const NSString* key);
    void setObject(NSObject* obj, const char* key) { setObject(obj, std::string_view(key ? key : "")); }
    void setObject(NSObject* obj, const std::string& key) { setObject(obj, std::string_view(key)); }
    // Key-value setting: nil removes the key.
    void setValue(NSObject* obj, std::string_view key);
    void removeObjectForKey(std::string_view key);
    void removeObjectForKey(const NSString* key);
    void removeObjectForKey(const char* key) { if (key) removeObjectForKey(std::string_view(key)); }
    void removeObjectForKey(const std::string& key) { removeObjectForKey(std::string_view(key)); }
    void removeAllObjects() { clear(); }
    void addEntriesFromDictionary(const NSDictionary* other);

    NSObject* copy() const override;
};

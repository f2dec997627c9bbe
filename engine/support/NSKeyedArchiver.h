// Keyed archives in the platform's NSKeyedArchiver layout (a binary property list with "$archiver",
// "$version" 100000, "$top", "$objects" and UIDs), written and read back by our own coder.
//
// Usage:
//   NSKeyedArchiver::registerClass<Score>("Score");            // once, before archiving or unarchiving
//   NSData* d = NSKeyedArchiver::archivedDataWithRootObject(root);          // nil on failure
//   NSObject* back = NSKeyedUnarchiver::unarchiveObjectWithData(d);         // autoreleased, nil on bad input
// Strings, numbers, data, dates, null, arrays and dictionaries are built in. Other classes must adopt
// NSCoding and be registered under the name stored as "$classname".
// Bad input never throws: a broken archive (bad UIDs, cycles, nesting beyond 256 objects, malformed
// arrays or dictionaries) answers nil as a whole; an object of an unregistered class, or whose
// initWithCoder answers false, decodes as nil where it is referenced.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "support/NSCoder.h"

class NSData;

class NSKeyedArchiver : public NSCoder {
public:
    // Archives the object graph below `root` (shared objects once). nil when an object cannot be
    // archived (not NSCoding and not built in).
    static NSData* archivedDataWithRootObject(NSObject* root);
    static bool archiveRootObject(NSObject* root, const std::string& path);

    // Registers an NSCoding class under its archived name. `superclasses` names the archived class
    // chain above it (written in "$classes" before "NSObject").
    template <class T>
    static void registerClass(const std::string& name, std::initializer_list<std::string> superclasses = {}) {
        static_assert(std::is_base_of_v<NSObject, T> && std::is_base_of_v<NSCoding, T>,
                      "archivable classes derive from NSObject and NSCoding");
        registerFactory(name, std::type_index(typeid(T)), std::vector<std::string>(superclasses),
                        []() -> NSObject* { return new T(); });
    }
    // The archived name of an object's class ("" when its class is not registered).
    static std::string registeredNameOf(const NSObject* obj);

    void encodeObject(NSObject* obj, std::string_view key) override;
    void encodeBool(bool value, std::string_view key) override;
    void encodeInt64(int64_t value, std::string_view key) override;
    void encodeDouble(double value, std::string_view key) override;
    void encodeBytes(const void* bytes, std::size_t length, std::string_view key) override;

    // An archiver answers nothing when asked to decode.
    bool containsValueForKey(std::string_view) const override { return false; }
    NSObject* decodeObjectForKey(std::string_view) override { return nullptr; }
    bool decodeBoolForKey(std::string_view) override { return false; }
    int64_t decodeInt64ForKey(std::string_view) override { return 0; }
    double decodeDoubleForKey(std::string_view) override { return 0.0; }
    const uint8_t* decodeBytesForKey(std::string_view, std::size_t* length) override {
        if (length) *length = 0;
        return nullptr;
    }

    NSKeyedArchiver();
    ~NSKeyedArchiver() override;

    struct Impl;

private:
    static void registerFactory(const std::string& name, std::type_index type, std::vector<std::string> superclasses,
                                std::function<NSObject*()> factory);
    friend class NSKeyedUnarchiver;
    std::unique_ptr<Impl> _impl;
};

class NSKeyedUnarchiver : public NSCoder {
public:
    // The root object (autoreleased), or nil.
    static NSObject* unarchiveObjectWithData(const NSData* data);
    static NSObject* unarchiveObjectWithBytes(const void* bytes, std::size_t length);
    static NSObject* unarchiveObjectWithFile(const std::string& path);

    void encodeObject(NSObject*, std::string_view) override {}
    void encodeBool(bool, std::string_view) override {}
    void encodeInt64(int64_t, std::string_view) override {}
    void encodeDouble(double, std::string_view) override {}
    void encodeBytes(const void*, std::size_t, std::string_view) override {}

    bool containsValueForKey(std::string_view key) const override;
    NSObject* decodeObjectForKey(std::string_view key) override;
    bool decodeBoolForKey(std::string_view key) override;
    int64_t decodeInt64ForKey(std::string_view key) override;
    double decodeDoubleForKey(std::string_view key) override;
    const uint8_t* decodeBytesForKey(std::string_view key, std::size_t* length) override;

    NSKeyedUnarchiver();
    ~NSKeyedUnarchiver() override;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

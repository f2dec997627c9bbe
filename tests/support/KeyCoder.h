// A coder that answers fixed values by key, for records as a file may carry them: tests call a class's
// initWithCoder with it directly.
//
//   obeltest::KeyCoder c;  c.ints["k-color"] = 9;  c.objects["key_pos"] = NSString::stringWithString("{1, 2}");
//   Ref<ObelNode> n = Ref<ObelNode>::adopt(new ObelNode());  n->initWithCoder(&c);
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "support/NSCoder.h"

namespace obeltest {

class KeyCoder : public NSCoder {
public:
    std::map<std::string, int64_t, std::less<>> ints;
    std::map<std::string, bool, std::less<>> bools;
    std::map<std::string, double, std::less<>> floats;
    std::map<std::string, NSObject*, std::less<>> objects;

    void encodeObject(NSObject*, std::string_view) override {}
    void encodeBool(bool, std::string_view) override {}
    void encodeInt64(int64_t, std::string_view) override {}
    void encodeDouble(double, std::string_view) override {}
    void encodeBytes(const void*, std::size_t, std::string_view) override {}
    bool containsValueForKey(std::string_view k) const override {
        return ints.count(k) || bools.count(k) || floats.count(k) || objects.count(k);
    }
    NSObject* decodeObjectForKey(std::string_view k) override {
        auto it = objects.find(k);
        return it == objects.end() ? nullptr : it->second;
    }
    bool decodeBoolForKey(std::string_view k) override {
        auto it = bools.find(k);
        return it != bools.end() && it->second;
    }
    int64_t decodeInt64ForKey(std::string_view k) override {
        auto it = ints.find(k);
        return it == ints.end() ? 0 : it->second;
    }
    double decodeDoubleForKey(std::string_view k) override {
        auto it = floats.find(k);
        return it == floats.end() ? 0.0 : it->second;
    }
    const uint8_t* decodeBytesForKey(std::string_view, std::size_t* length) override {
        if (length) *length = 0;
        return nullptr;
    }
};

// A new T initialised from the coder (autoreleased), or nil when it refuses the record.
template <class T>
T* decodedWith(NSCoder& coder) {
    T* object = new T();
    if (!object->initWithCoder(&coder)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace obeltest

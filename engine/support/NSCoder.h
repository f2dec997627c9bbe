// Keyed coding: the abstract coder (NSCoder) that archivers and unarchivers implement, and the protocol
// (NSCoding) that archivable classes adopt.
//
// Usage (a class that can be archived):
//   class Score : public NSObject, public NSCoding {
//       void encodeWithCoder(NSCoder* c) override { c->encodeInt(_points, "points"); c->encodeObject(_name, "name"); }
//       bool initWithCoder(NSCoder* c) override {
//           _points = c->decodeIntForKey("points");
//           _name = dynamic_cast<NSString*>(c->decodeObjectForKey("name"));   // keep it in a Ref
//           return true;
//       }
//   };
//   NSKeyedArchiver::registerClass<Score>("Score");   // see NSKeyedArchiver.h
// Decoding a missing key answers nil, 0, 0.0 or NO; a value of another type answers the same defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/NSObject.h"

class NSCoder : public NSObject {
public:
    virtual bool allowsKeyedCoding() const { return true; }

    virtual void encodeObject(NSObject* obj, std::string_view key) = 0;
    virtual void encodeBool(bool value, std::string_view key) = 0;
    virtual void encodeInt(int value, std::string_view key) { encodeInt64(value, key); }
    virtual void encodeInt32(int32_t value, std::string_view key) { encodeInt64(value, key); }
    virtual void encodeInt64(int64_t value, std::string_view key) = 0;
    virtual void encodeInteger(long value, std::string_view key) { encodeInt64(value, key); }
    virtual void encodeFloat(float value, std::string_view key) { encodeDouble(value, key); }
    virtual void encodeDouble(double value, std::string_view key) = 0;
    virtual void encodeBytes(const void* bytes, std::size_t length, std::string_view key) = 0;

    virtual bool containsValueForKey(std::string_view key) const = 0;
    // The decoded object, kept alive by the coder until decoding ends (retain what you keep).
    virtual NSObject* decodeObjectForKey(std::string_view key) = 0;
    virtual bool decodeBoolForKey(std::string_view key) = 0;
    virtual int decodeIntForKey(std::string_view key);  // saturated to the int range
    virtual int32_t decodeInt32ForKey(std::string_view key);
    virtual int64_t decodeInt64ForKey(std::string_view key) = 0;
    virtual long decodeIntegerForKey(std::string_view key) { return static_cast<long>(decodeInt64ForKey(key)); }
    virtual float decodeFloatForKey(std::string_view key) { return static_cast<float>(decodeDoubleForKey(key)); }
    virtual double decodeDoubleForKey(std::string_view key) = 0;
    // The bytes stored under the key (valid while the coder lives) and their length; nullptr when missing.
    virtual const uint8_t* decodeBytesForKey(std::string_view key, std::size_t* length) = 0;

    // decodeObjectForKey checked against a class: nil when missing or of another class.
    template <class T>
    T* decodeObjectOfClass(std::string_view key) {
        return dynamic_cast<T*>(decodeObjectForKey(key));
    }
};

// The protocol of archivable objects. Decoding creates the object with its default constructor and
// then calls initWithCoder instead of init; answering false discards it (the decode answers nil).
class NSCoding {
public:
    virtual ~NSCoding() = default;
    virtual void encodeWithCoder(NSCoder* coder) = 0;
    virtual bool initWithCoder(NSCoder* coder) = 0;
};

/*
 * Holds a byte block in a vector and creates, compares, copies, grows, loads and saves it.
 * Factories fill a new object inside obelCreate's lambda, and a false answer from the initializer,
 * as when a file cannot be read, means no object. File access is left to the platform helpers.
 */
#include "support/NSData.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>
#include <unistd.h>

#include "platform/FileRead.h"
#include "platform/SafeFile.h"

NSData* NSData::data() { return obelCreate<NSData>(); }

NSData* NSData::dataWithBytes(const void* bytes, std::size_t length) {
    return obelCreate<NSData>([&](NSData* d) { return d->initWithBytes(bytes, length); });
}

NSData* NSData::dataWithData(const NSData* other) {
    // A null source gives an empty object, not null.
    return other ? dataWithBytes(other->bytes(), other->length()) : data();
}

// Taken by value and moved in, so a caller that moves its vector here avoids copying the bytes.
NSData* NSData::dataWithVector(std::vector<uint8_t> bytes) {
    return obelCreate<NSData>([&](NSData* d) { d->_bytes = std::move(bytes); return true; });
}

NSData* NSData::dataWithContentsOfFile(const std::string& path) {
    return obelCreate<NSData>([&](NSData* d) { return d->initWithContentsOfFile(path); });
}

bool NSData::initWithBytes(const void* bytes, std::size_t length) {
    // A null pointer counts as empty whatever the length, and still succeeds. Earlier contents are
    // replaced, not appended to.
    if (!bytes || length == 0) { _bytes.clear(); return true; }
    auto* p = static_cast<const uint8_t*>(bytes);
    _bytes.assign(p, p + length);
    return true;
}

bool NSData::initWithContentsOfFile(const std::string& path) {
    // Any result other than Ok, including a file over the size limit, fails the initializer.
    return platform::readFile(path, kMaxFileSize, _bytes) == platform::FileRead::Ok;
}

bool NSData::writeToFile(const std::string& path, bool atomically) const {
    // Always through a temporary file renamed into place (a write in place would leave half a file when
    // it fails), and never into or over what is not a regular file: see platform::writeOutputFile.
    (void)atomically;
    return platform::writeOutputFile(path, _bytes.data(), _bytes.size());
}

bool NSData::isEqual(const NSObject* other) const {
    if (other == this) return true;
    // Mutable and immutable blocks with the same bytes compare equal.
    auto* d = dynamic_cast<const NSData*>(other);
    return d && d->_bytes == _bytes;
}

std::size_t NSData::hash() const {
    // Hashes the bytes in place through a view with an explicit length, so zero bytes count too
    // and equal blocks get equal hashes.
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(_bytes.data()), _bytes.size()));
}

NSObject* NSData::copy() const {
    auto* d = new NSData();
    d->_bytes = _bytes;
    return d;
}

NSData* NSData::mutableCopy() const {
    auto* d = new NSMutableData();
    d->_bytes = _bytes;
    return d;
}

NSMutableData* NSMutableData::data() { return obelCreate<NSMutableData>(); }

NSMutableData* NSMutableData::dataWithCapacity(std::size_t capacity) {
    return obelCreate<NSMutableData>([&](NSMutableData* d) { d->_bytes.reserve(capacity); return true; });
}

NSMutableData* NSMutableData::dataWithLength(std::size_t length) {
    return obelCreate<NSMutableData>([&](NSMutableData* d) { d->_bytes.assign(length, 0); return true; });
}

NSMutableData* NSMutableData::dataWithBytes(const void* bytes, std::size_t length) {
    return obelCreate<NSMutableData>([&](NSMutableData* d) { return d->initWithBytes(bytes, length); });
}

void NSMutableData::appendBytes(const void* bytes, std::size_t length) {
    if (!bytes || length == 0) return;
    auto* p = static_cast<const uint8_t*>(bytes);
    _bytes.insert(_bytes.end(), p, p + length);
}

void NSMutableData::appendData(const NSData* other) {
    if (other) appendBytes(other->bytes(), other->length());
}

// Shrinking cuts off the tail; growing may reallocate, so pointers taken earlier from bytes() or
// mutableBytes() must be fetched again.
void NSMutableData::setLength(std::size_t length) { _bytes.resize(length, 0); }

NSObject* NSMutableData::copy() const {
    auto* d = new NSData();
    d->initWithBytes(bytes(), length());
    return d;
}

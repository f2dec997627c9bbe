#include "support/NSData.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <unistd.h>

#include "platform/FileRead.h"

NSData* NSData::data() { return obelCreate<NSData>(); }

NSData* NSData::dataWithBytes(const void* bytes, std::size_t length) {
    return obelCreate<NSData>([&](NSData* d) { return d->initWithBytes(bytes, length); });
}

NSData* NSData::dataWithData(const NSData* other) {
    return other ? dataWithBytes(other->bytes(), other->length()) : data();
}

NSData* NSData::dataWithVector(std::vector<uint8_t> bytes) {
    return obelCreate<NSData>([&](NSData* d) { d->_bytes = std::move(bytes); return true; });
}

NSData* NSData::dataWithContentsOfFile(const std::string& path) {
    return obelCreate<NSData>([&](NSData* d) { return d->initWithContentsOfFile(path); });
}

bool NSData::initWithBytes(const void* bytes, std::size_t length) {
    if (!bytes || length == 0) { _bytes.clear(); return true; }
    auto* p = static_cast<const uint8_t*>(bytes);
    _bytes.assign(p, p + length);
    return true;
}

bool NSData::initWithContentsOfFile(const std::string& path) {
    return platform::readFile(path, kMaxFileSize, _bytes) == platform::FileRead::Ok;
}

bool NSData::writeToFile(const std::string& path, bool atomically) const {
    if (path.empty()) return false;
    std::string target = atomically ? path + ".tmp-" + std::to_string(::getpid()) : path;
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        if (!_bytes.empty()) out.write(reinterpret_cast<const char*>(_bytes.data()), static_cast<std::streamsize>(_bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            if (atomically) std::remove(target.c_str());
            return false;
        }
    }
    if (atomically && std::rename(target.c_str(), path.c_str()) != 0) {
        std::remove(target.c_str());
        return false;
    }
    return true;
}

bool NSData::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* d = dynamic_cast<const NSData*>(other);
    return d && d->_bytes == _bytes;
}

std::size_t NSData::hash() const {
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

void NSMutableData::setLength(std::size_t length) { _bytes.resize(length, 0); }

NSObject* NSMutableData::copy() const {
    auto* d = new NSData();
    d->initWithBytes(bytes(), length());
    return d;
}

// A block of bytes (NSData), and its growable form (NSMutableData).
//
// Usage:
//   NSData* d = NSData::dataWithBytes(buf, n);
//   d->bytes(); d->length();
//   NSData* f = NSData::dataWithContentsOfFile(path);   // nil when the file cannot be read, is no
//                                                       // regular file or is larger than kMaxFileSize
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/NSObject.h"

class NSData : public NSObject {
public:
    static NSData* data();
    static NSData* dataWithBytes(const void* bytes, std::size_t length);
    static NSData* dataWithData(const NSData* other);  // nil → empty
    static NSData* dataWithVector(std::vector<uint8_t> bytes);
    // nil unless `path` is a regular file of at most kMaxFileSize bytes, read whole.
    static NSData* dataWithContentsOfFile(const std::string& path);
    static constexpr std::size_t kMaxFileSize = 256u << 20;

    bool initWithBytes(const void* bytes, std::size_t length);
    bool initWithContentsOfFile(const std::string& path);

    const uint8_t* bytes() const { return _bytes.data(); }
    std::size_t length() const { return _bytes.size(); }
    const std::vector<uint8_t>& vector() const { return _bytes; }
    bool isEqualToData(const NSData* other) const { return other && other->_bytes == _bytes; }

    // Writes the bytes through a temporary file renamed into place, whatever `atomically` says (a write in
    // place leaves half a file when it fails); a target that exists and is not a regular file (a device,
    // a FIFO, a folder, a symbolic link) is refused: platform::writeOutputFile.
    bool writeToFile(const std::string& path, bool atomically) const;

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    NSObject* copy() const override;
    virtual NSData* mutableCopy() const;

protected:
    std::vector<uint8_t> _bytes;
};

class NSMutableData : public NSData {
public:
    static NSMutableData* data();
    static NSMutableData* dataWithCapacity(std::size_t capacity);
    static NSMutableData* dataWithLength(std::size_t length);  // zero-filled
    static NSMutableData* dataWithBytes(const void* bytes, std::size_t length);

    uint8_t* mutableBytes() { return _bytes.data(); }
    void appendBytes(const void* bytes, std::size_t length);
    void appendData(const NSData* other);
    void setLength(std::size_t length);  // new bytes are zero
    std::vector<uint8_t>& mutableVector() { return _bytes; }

    NSObject* copy() const override;  // an immutable NSData
};

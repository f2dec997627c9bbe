/*
 * Walks a position through the block it holds and builds blocks in the same layout. Reads call
 * `checkBounds` before they touch the bytes or the position; `readWrappedData` consists of two
 * reads, so it restores the position itself when the second cannot succeed. What
 * `wrapLengthWithData` builds, `readWrappedData` takes apart.
 */
#include "KXUtility/KXDataReader.h"

#include <cstring>
#include <vector>

#include "support/NSData.h"
#include "support/NSException.h"

std::string KXDataOutOfBoundsReason(const char* owner, int64_t length, int64_t position, int64_t count) {
    return std::string(owner) + "数据读取越界, 数据总长度: " + std::to_string(length) + ", 欲从位置" +
           std::to_string(position) + "读取长度" + std::to_string(count) + "的数据时发生错误";
}

KXDataReader* KXDataReader::readerWithData(NSData* data) {
    return obelCreate<KXDataReader>([data](KXDataReader* r) { return r->initWithData(data); });
}

bool KXDataReader::initWithData(NSData* data) {
    // The empty block stands in for nil so that `readData` can use `_data` without a test.
    _data = data ? data : NSData::data();
    _position = 0;
    return true;
}

void KXDataReader::checkBounds(int64_t count) const {
    const int64_t length = _data ? int64_t(_data->length()) : 0;
    // Signed arithmetic throughout: a negative count is refused, and count > length − position cannot wrap.
    if (count < 0 || count > length - int64_t(_position))
        NSException::raise(kKXDataOutOfBoundsException,
                           KXDataOutOfBoundsReason("KXDataReader:  ", length, _position, count));
}

void KXDataReader::read(void* dest, int32_t size) {
    checkBounds(size);
    if (size > 0) std::memcpy(dest, _data->bytes() + _position, std::size_t(size));
    _position += uint32_t(size);
}

void KXDataReader::readBool(bool* dest) {
    uint8_t b = 0;
    // Read as a byte first, because a `bool` holding anything but 0 or 1 is undefined. `*dest`
    // stays untouched when the read raises.
    read(&b, 1);
    *dest = b != 0;
}

void KXDataReader::readInt(int32_t* dest) { read(dest, 4); }

void KXDataReader::readFloat(float* dest) { read(dest, 4); }

NSData* KXDataReader::readData(uint32_t count) {
    // The count widens to 64 bits, so 0xFFFFFFFF is checked as 4294967295 and not as −1.
    checkBounds(count);
    NSData* out = NSData::dataWithBytes(_data->bytes() + _position, count);
    _position += count;
    return out;
}

NSData* KXDataReader::readWrappedData() {
    const uint32_t start = _position;
    int32_t length = 0;
    readInt(&length);
    try {
        // Tested while still signed, before the cast below. In a 6-byte block announcing 10 bytes,
        // `readInt` moves to 4, only 2 are left, and the position goes back to 0.
        checkBounds(length);
    } catch (...) {
        _position = start;  // the whole wrapped block is refused, length included
        throw;
    }
    return readData(uint32_t(length));
}

NSData* KXDataReader::dataWithInt(int32_t value) { return NSData::dataWithBytes(&value, 4); }
NSData* KXDataReader::dataWithFloat(float value) { return NSData::dataWithBytes(&value, 4); }
NSData* KXDataReader::dataWithDouble(double value) { return NSData::dataWithBytes(&value, 8); }

NSData* KXDataReader::dataWithBool(bool value) {
    const uint8_t b = value ? 1 : 0;
    return NSData::dataWithBytes(&b, 1);
}

NSData* KXDataReader::wrapLengthWithData(const NSData* data) {
    const std::size_t n = data ? data->length() : 0;
    // The length is stored as an int32, and a larger one would read back negative.
    if (n > 0x7fffffffu)
        NSException::raise("NSInvalidArgumentException", "a wrapped block holds at most 2^31 - 1 bytes");
    const int32_t length = int32_t(n);
    // Three bytes of data give 7 bytes: 03 00 00 00, then the three.
    std::vector<uint8_t> bytes(4 + n);
    std::memcpy(bytes.data(), &length, 4);
    if (n) std::memcpy(bytes.data() + 4, data->bytes(), n);
    return NSData::dataWithVector(std::move(bytes));
}

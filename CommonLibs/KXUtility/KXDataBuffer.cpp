/*
 * Keeps bytes in one vector with a single position that reads and writes share. The typed writes
 * end in the raw-pointer `write`, which appends and moves the position to the new length, so
 * written bytes can be read only after `rewind`, `flip` or `setPosition`. The typed reads go
 * through `read`, while `readData` makes the same bounds check itself. `flip` and `compact` drop
 * bytes from the vector for good.
 */
#include "KXUtility/KXDataBuffer.h"

#include <algorithm>
#include <cstring>

#include "KXUtility/KXDataReader.h"
#include "support/NSData.h"
#include "support/NSException.h"

namespace {

// Raises NSRangeException unless `range` lies inside `length` bytes.
void checkDataBufferRange(std::size_t length, NSRange range) {
    // The location is tested first so that the subtraction cannot wrap below zero. With 10 bytes,
    // {8, 5} fails because 5 > 2, while {10, 0} passes as an empty range at the end.
    if (range.location > length || range.length > length - range.location)
        NSException::raise("NSRangeException", "range {" + std::to_string(range.location) + ", " +
                                                   std::to_string(range.length) + "} beyond " +
                                                   std::to_string(length) + " bytes");
}

}  // namespace

KXDataBuffer* KXDataBuffer::bufferWithData(const NSData* data) {
    return obelCreate<KXDataBuffer>([data](KXDataBuffer* b) { return b->initWithData(data); });
}

KXDataBuffer* KXDataBuffer::bufferWithData(const NSData* data, NSRange range) {
    return obelCreate<KXDataBuffer>([data, range](KXDataBuffer* b) { return b->initWithData(data, range); });
}

KXDataBuffer* KXDataBuffer::bufferCapacity(uint32_t capacity) {
    return obelCreate<KXDataBuffer>([capacity](KXDataBuffer* b) { return b->initWithCapacity(capacity); });
}

// Nil becomes the range {0, 0}, so the result is an empty buffer rather than a failure.
bool KXDataBuffer::initWithData(const NSData* data) {
    return initWithData(data, NSMakeRange(0, data ? data->length() : 0));
}

bool KXDataBuffer::initWithData(const NSData* data, NSRange range) {
    const std::size_t length = data ? data->length() : 0;
    // Nil counts as 0 bytes here, so only {0, 0} is accepted for it. Answering false makes the
    // factory return nil.
    if (range.location > length || range.length > length - range.location) return false;
    _buffer.clear();
    // An empty range must not reach `data->bytes()`, since `data` may be nil.
    if (range.length) _buffer.assign(data->bytes() + range.location, data->bytes() + range.location + range.length);
    _position = 0;
    return true;
}

bool KXDataBuffer::initWithCapacity(uint32_t capacity) {
    _buffer.clear();
    // Only a hint: a huge capacity must not allocate before anything is written.
    _buffer.reserve(std::min<uint32_t>(capacity, 1u << 20));
    _position = 0;
    return true;
}

// With 10 bytes and the position at 4, bytes 0 to 3 stay. A position at or beyond the length cuts
// nothing.
void KXDataBuffer::flip() {
    if (_position < _buffer.size()) _buffer.resize(_position);
    rewind();
}

void KXDataBuffer::compact() {
    if (_position > 0) {
        // `setPosition` accepts any value, so the cut is limited to the length to keep the erase
        // inside the vector. With 10 bytes, position 4 leaves the last 6 and position 15 leaves
        // none.
        const std::size_t cut = std::min<std::size_t>(_position, _buffer.size());
        _buffer.erase(_buffer.begin(), _buffer.begin() + std::ptrdiff_t(cut));
    }
    rewind();
}

void KXDataBuffer::read(void* dest, uint32_t size) {
    const int64_t length = int64_t(_buffer.size());
    // Signed 64-bit arithmetic keeps a position beyond the end from wrapping: 10 bytes and
    // position 12 leave −2, so even a read of 0 bytes raises.
    if (int64_t(size) > length - int64_t(_position))
        NSException::raise(kKXDataOutOfBoundsException,
                           KXDataOutOfBoundsReason("KXDataBuffer:  ", length, _position, size));
    if (size) std::memcpy(dest, _buffer.data() + _position, size);
    _position += size;
}

// One value of T in the machine's (little-endian) byte order, through the bounds-checked read.
template <class T>
T KXDataBuffer::readValue() {
    // Copying into a local value lets a number start at any offset, aligned or not.
    T v{};
    read(&v, sizeof v);
    return v;
}

uint8_t KXDataBuffer::readByte() { return readValue<uint8_t>(); }

int8_t KXDataBuffer::readSignedByte() { return readValue<int8_t>(); }

int32_t KXDataBuffer::readInteger() { return readValue<int32_t>(); }

uint32_t KXDataBuffer::readUInteger() { return readValue<uint32_t>(); }

// Any non-zero byte reads as true, not just the 1 that `writeBoolean` stores.
bool KXDataBuffer::readBoolean() { return readSignedByte() != 0; }

float KXDataBuffer::readFloat() { return readValue<float>(); }

double KXDataBuffer::readDouble() { return readValue<double>(); }

NSData* KXDataBuffer::readData(uint32_t count) {
    const int64_t length = int64_t(_buffer.size());
    // Checked before the block is made, so an oversized count allocates nothing.
    if (int64_t(count) > length - int64_t(_position))
        NSException::raise(kKXDataOutOfBoundsException,
                           KXDataOutOfBoundsReason("KXDataBuffer:  ", length, _position, count));
    NSData* out = NSData::dataWithBytes(_buffer.data() + _position, count);
    _position += count;
    return out;
}

void KXDataBuffer::write(const void* source, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (size) _buffer.insert(_buffer.end(), bytes, bytes + size);
    // The new length, so that a flip straight after writing keeps the last byte written.
    _position = uint32_t(_buffer.size());
}

void KXDataBuffer::writeByte(uint8_t value) { write(&value, 1); }
void KXDataBuffer::writeInteger(int32_t value) { write(&value, 4); }

void KXDataBuffer::writeBoolean(bool value) {
    const uint8_t b = value ? 1 : 0;
    write(&b, 1);
}

void KXDataBuffer::writeFloat(float value) { write(&value, 4); }
void KXDataBuffer::writeDouble(double value) { write(&value, 8); }

void KXDataBuffer::write(const NSData* data) {
    // Nil still goes through `write`, which moves the position to the end just as an empty block
    // does.
    if (data) write(data->bytes(), uint32_t(data->length()));
    else write(nullptr, 0);
}

void KXDataBuffer::write(const NSData* data, NSRange range) {
    const std::size_t length = data ? data->length() : 0;
    checkDataBufferRange(length, range);
    write(range.length ? data->bytes() + range.location : nullptr, uint32_t(range.length));
}

NSData* KXDataBuffer::data() const { return NSData::dataWithBytes(_buffer.data(), _buffer.size()); }

// A growable byte buffer with a read position.
//
//   KXDataBuffer* b = KXDataBuffer::bufferCapacity(16);
//   b->writeInteger(1);                 // appended at the end; position becomes the new length (4)
//   b->rewind(); b->readInteger();      // 1
//
// Writes always append at the end, whatever the position, and leave the position at the new length, so
// that `flip` straight after writing keeps every byte written. Reads at the position advance it; a read
// past the end raises `kKXDataOutOfBoundsException` (KXDataReader.h) before anything is copied and the
// position stays.
#pragma once

#include <cstdint>
#include <vector>

#include "support/NSObject.h"
#include "support/NSRange.h"

class NSData;

class KXDataBuffer : public NSObject {
public:
    static KXDataBuffer* bufferWithData(const NSData* data);
    // A copy of `range` of the bytes; nil for a range outside them.
    static KXDataBuffer* bufferWithData(const NSData* data, NSRange range);
    static KXDataBuffer* bufferCapacity(uint32_t capacity);
    bool initWithData(const NSData* data);
    bool initWithData(const NSData* data, NSRange range);
    bool initWithCapacity(uint32_t capacity);

    void rewind() { _position = 0; }
    uint32_t getLength() const { return uint32_t(_buffer.size()); }
    // length − position, 0 when the position was set beyond the end.
    uint32_t getRemaining() const { return _position < _buffer.size() ? uint32_t(_buffer.size() - _position) : 0; }
    uint32_t position() const { return _position; }
    void setPosition(uint32_t position) { _position = position; }

    // Cuts the bytes from the position to the end off (when the position is below the length), then rewinds.
    void flip();
    // Removes the bytes before the position (when it is above 0), then rewinds.
    void compact();

    uint8_t readByte();
    int8_t readSignedByte();
    int32_t readInteger();
    uint32_t readUInteger();
    bool readBoolean();
    float readFloat();
    double readDouble();
    void read(void* dest, uint32_t size);
    NSData* readData(uint32_t count);

    void writeByte(uint8_t value);
    void writeInteger(int32_t value);
    void writeBoolean(bool value);
    void writeFloat(float value);
    void writeDouble(double value);
    void write(const void* source, uint32_t size);
    void write(const NSData* data);
    // The bytes of `range` of `data`; a range outside them raises NSRangeException.
    void write(const NSData* data, NSRange range);

    // A copy of all the bytes.
    NSData* data() const;

private:
    template <class T>
    T readValue();
    std::vector<uint8_t> _buffer;
    uint32_t _position = 0;
};

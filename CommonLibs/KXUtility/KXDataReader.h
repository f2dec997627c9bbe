// Byte blocks read one typed value after another, and the blocks that match them.
//
//   KXDataReader* r = KXDataReader::readerWithData(block);
//   int32_t n = 0; r->readInt(&n);              // 4 bytes in the machine's (little-endian) order
//   NSData* inner = r->readWrappedData();       // an int32 length, then that many bytes
//
// Values are the machine's own memory image: little-endian, two's complement, IEEE 754; a boolean is one
// byte. A read that would pass the end raises `kKXDataOutOfBoundsException` (an NSException) before
// anything is copied, and the position stays where it was. Negative counts are refused the same way, so
// a negative wrapped length read from outside bytes never copies or allocates anything.
#pragma once

#include <cstdint>
#include <string>

#include "support/NSData.h"
#include "support/NSObject.h"

// The name of the exception both byte classes raise for a read past the end of their bytes.
inline constexpr const char* kKXDataOutOfBoundsException = "NSInternalInconsistencyException";

// The reason text of that exception: "<owner>数据读取越界, 数据总长度: <length>, 欲从位置<position>读取长度<count>…".
std::string KXDataOutOfBoundsReason(const char* owner, int64_t length, int64_t position, int64_t count);

class KXDataReader : public NSObject {
public:
    static KXDataReader* readerWithData(NSData* data);
    bool initWithData(NSData* data);  // nil reads as an empty block

    // Copies the next `size` bytes into `dest` and advances.
    void read(void* dest, int32_t size);
    void readBool(bool* dest);
    void readInt(int32_t* dest);
    void readFloat(float* dest);
    // The next `count` bytes as a new autoreleased block.
    NSData* readData(uint32_t count);
    // readInt for the length, then readData of it; a negative length raises, position unchanged.
    NSData* readWrappedData();

    uint32_t position() const { return _position; }
    NSData* data() const { return _data.get(); }

    static NSData* dataWithInt(int32_t value);
    static NSData* dataWithFloat(float value);
    static NSData* dataWithDouble(double value);
    static NSData* dataWithBool(bool value);
    // A wrapped block: the length as 4 bytes, then the bytes; nil gives the 4 bytes of length 0 alone.
    static NSData* wrapLengthWithData(const NSData* data);

private:
    // Raises unless `count` bytes are left at the position.
    void checkBounds(int64_t count) const;

    Ref<NSData> _data;
    uint32_t _position = 0;
};

// Little-endian numbers in byte buffers: the reads and writes every file format of the project shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/ByteOrder.h"

namespace {

// One table of 32-bit patterns drives both directions: the first test reads each row's bytes as
// unsigned and signed, the second appends and stores the value and expects the same bytes back.
// Two-byte numbers have a smaller table of their own.
struct Le32Case {
    std::vector<uint8_t> bytes;
    uint32_t value;
    // The same 32 bits read as two's complement: FE FF FF FF is 0xFFFFFFFE unsigned and -2 signed.
    int32_t signedValue;
};

// Bytes with the top bit set catch a read that widens a byte through a signed type.
const Le32Case kLe32Cases[] = {
    {{0x00, 0x00, 0x00, 0x00}, 0u, 0},
    {{0x01, 0x02, 0x03, 0x04}, 0x04030201u, 0x04030201},
    {{0xFF, 0x00, 0x00, 0x00}, 0x000000FFu, 255},
    {{0x00, 0x80, 0x00, 0x00}, 0x00008000u, 32768},
    {{0x00, 0x00, 0x80, 0x00}, 0x00800000u, 8388608},
    {{0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFFu, std::numeric_limits<int32_t>::max()},
    {{0x00, 0x00, 0x00, 0x80}, 0x80000000u, std::numeric_limits<int32_t>::min()},
    {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, -1},
    {{0xFE, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFEu, -2},
};

}  // namespace

TEST(ByteOrder, ReadsFourBytesLowestFirst) {
    for (const Le32Case& c : kLe32Cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value);
        // For FF 00 00 00, a low byte widened with its sign would give 0xFFFFFFFF here instead of
        // 255.
        EXPECT_EQ(platform::readLE32(c.bytes.data()), c.value);
        EXPECT_EQ(platform::readLEInt32(c.bytes.data()), c.signedValue);
    }
}

TEST(ByteOrder, WritesFourBytesLowestFirstAndReadsThemBack) {
    for (const Le32Case& c : kLe32Cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value);
        std::vector<uint8_t> out = {0xAA};  // what was there stays, the number follows it
        platform::appendLE32(out, c.value);
        // Stops the test on a wrong length, since the lines below index the vector and step past
        // its first byte.
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(out[0], 0xAA);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 1, out.end()), c.bytes);

        uint8_t stored[6] = {0x11, 0, 0, 0, 0, 0x22};  // guards on both sides
        // The cast wraps modulo 2^32, so -2 is stored as 0xFFFFFFFE and must give the same bytes
        // as the unsigned value.
        platform::storeLE32(stored + 1, static_cast<uint32_t>(c.signedValue));
        EXPECT_EQ(stored[0], 0x11);
        EXPECT_EQ(stored[5], 0x22);
        EXPECT_EQ(std::vector<uint8_t>(stored + 1, stored + 5), c.bytes);
        EXPECT_EQ(platform::readLEInt32(stored + 1), c.signedValue);
    }
}

// Low byte first again: 34 12 is 0x34 + 0x12 * 256 = 0x1234. In FF 80 both bytes have the top bit
// set, and a sign-widened low byte would turn 0x80FF into 0xFFFF.
TEST(ByteOrder, TwoByteNumbers) {
    const struct {
        std::vector<uint8_t> bytes;
        uint16_t value;
    } cases[] = {{{0x00, 0x00}, 0}, {{0x34, 0x12}, 0x1234}, {{0xFF, 0x00}, 0x00FF},
                 {{0x00, 0x80}, 0x8000}, {{0xFF, 0x80}, 0x80FF}, {{0xFF, 0xFF}, 0xFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(platform::readLE16(c.bytes.data()), c.value);
        // Starts empty, so the comparison also proves that exactly two bytes were added.
        std::vector<uint8_t> out;
        platform::appendLE16(out, c.value);
        EXPECT_EQ(out, c.bytes);
    }
}

/*
 * Checks a reader that walks over a fixed block and a buffer that also grows. In both, a read that
 * does not fit raises kKXDataOutOfBoundsException and leaves the position where it was. The buffer
 * appends whatever its position and ends at the new length, so data must be flipped, rewound or
 * repositioned before it can be read back. Tables of cases cover the edges, and each test opens an
 * AutoreleasePool before it creates objects, which it does not free itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KXUtility/KXDataBuffer.h"
#include "KXUtility/KXDataReader.h"
#include "support/NSData.h"
#include "support/NSException.h"
#include "support/NSObject.h"

namespace {

NSData* bytesOf(std::vector<uint8_t> v) { return NSData::dataWithVector(std::move(v)); }

// Null and empty data both become an empty vector, so a test that must tell them apart compares
// the pointer.
std::vector<uint8_t> vectorOf(const NSData* d) { return d ? d->vector() : std::vector<uint8_t>{}; }

// Runs `op` and answers the out-of-bounds reason it raised ("" when none was raised).
template <class Op>
std::string outOfBoundsReason(Op&& op) {
    try {
        op();
    } catch (const NSException& e) {
        // A wrong exception name fails the test without stopping it, and the reason still goes
        // back to the caller. An exception with an empty reason would look like none at all.
        EXPECT_STREQ(e.name().c_str(), kKXDataOutOfBoundsException);
        return e.reason();
    }
    return "";
}

TEST(KXDataReader, SecondIntOverSixBytesRaisesWithLengthPositionAndCount) {
    AutoreleasePool pool;
    KXDataReader* r = KXDataReader::readerWithData(bytesOf({1, 0, 0, 0, 9, 9}));
    int32_t v = 0;
    r->readInt(&v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(r->position(), 4u);
    v = 77;
    EXPECT_EQ(outOfBoundsReason([&] { r->readInt(&v); }),
              "KXDataReader:  数据读取越界, 数据总长度: 6, 欲从位置4读取长度4的数据时发生错误");
    EXPECT_EQ(v, 77);  // nothing copied
    EXPECT_EQ(r->position(), 4u);
}

// A block of length bytes is first read up to position, then asked for count more. The position
// must not exceed the length, or the preparing read would itself raise outside outOfBoundsReason.
struct ReadLimitCase {
    std::size_t length;
    uint32_t position;
    int32_t count;
    bool refused;
};
class KXDataReaderLimits : public ::testing::TestWithParam<ReadLimitCase> {};

TEST_P(KXDataReaderLimits, RefusesCountsAboveWhatIsLeftAndBelowZero) {
    AutoreleasePool pool;
    const auto& c = GetParam();
    KXDataReader* r = KXDataReader::readerWithData(bytesOf(std::vector<uint8_t>(c.length, 0x5a)));
    std::vector<uint8_t> skip(c.position);
    r->read(skip.data(), int32_t(c.position));
    // Keeps at least one byte for zero and negative counts; casting -1 directly to std::size_t
    // would ask for an enormous vector.
    std::vector<uint8_t> dest(std::size_t(c.count > 0 ? c.count : 1), 0);
    const std::string reason = outOfBoundsReason([&] { r->read(dest.data(), c.count); });
    EXPECT_EQ(!reason.empty(), c.refused);
    EXPECT_EQ(r->position(), c.refused ? c.position : c.position + uint32_t(c.count));
    if (!c.refused && c.count > 0) {
        EXPECT_EQ(dest.back(), 0x5a);
    }
}

// INT32_MIN is listed beside -1 because it has no positive int32_t counterpart, so a check that
// negates the count would go wrong on it.
INSTANTIATE_TEST_SUITE_P(Table, KXDataReaderLimits,
                         ::testing::Values(ReadLimitCase{6, 2, 4, false},   // exactly what is left
                                           ReadLimitCase{6, 2, 3, false},   // one below
                                           ReadLimitCase{6, 2, 5, true},    // one above
                                           ReadLimitCase{6, 6, 0, false},   // nothing at the end
                                           ReadLimitCase{6, 6, 1, true},
                                           ReadLimitCase{6, 0, -1, true},   // a negative count
                                           ReadLimitCase{6, 0, INT32_MIN, true},
                                           ReadLimitCase{0, 0, 0, false}));

TEST(KXDataReader, TypedReadsTakeTheMachinesLittleEndianImage) {
    AutoreleasePool pool;
    NSMutableData* block = NSMutableData::data();
    for (NSData* piece : {KXDataReader::dataWithInt(-2), KXDataReader::dataWithFloat(1.5f),
                          KXDataReader::dataWithBool(true), KXDataReader::dataWithBool(false),
                          KXDataReader::dataWithDouble(0.25)})
        block->appendBytes(piece->bytes(), piece->length());
    ASSERT_EQ(block->length(), 4u + 4 + 1 + 1 + 8);
    EXPECT_EQ(vectorOf(KXDataReader::dataWithInt(0x01020304)), (std::vector<uint8_t>{4, 3, 2, 1}));
    KXDataReader* r = KXDataReader::readerWithData(block);
    int32_t i = 0;
    float f = 0;
    bool yes = false, no = true;
    r->readInt(&i);
    r->readFloat(&f);
    r->readBool(&yes);
    r->readBool(&no);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    NSData* rest = r->readData(8);
    double d = 0;
    // std::memcpy is used because the bytes behind rest need not be aligned for a double.
    std::memcpy(&d, rest->bytes(), 8);
    EXPECT_EQ(d, 0.25);
    EXPECT_EQ(r->position(), 18u);
}

TEST(KXDataReader, WrappedBlockOfThreeBytesIsSevenAndReadsBack) {
    AutoreleasePool pool;
    NSData* wrapped = KXDataReader::wrapLengthWithData(bytesOf({7, 8, 9}));
    EXPECT_EQ(vectorOf(wrapped), (std::vector<uint8_t>{3, 0, 0, 0, 7, 8, 9}));
    KXDataReader* r = KXDataReader::readerWithData(wrapped);
    EXPECT_EQ(vectorOf(r->readWrappedData()), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(r->position(), 7u);
    EXPECT_EQ(vectorOf(KXDataReader::wrapLengthWithData(nullptr)), (std::vector<uint8_t>{0, 0, 0, 0}));
}

struct WrappedBadCase {
    const char* name;
    std::vector<uint8_t> bytes;
};
class KXDataReaderBadWrapped : public ::testing::TestWithParam<WrappedBadCase> {};

TEST_P(KXDataReaderBadWrapped, IsRefusedWithThePositionKept) {
    AutoreleasePool pool;
    KXDataReader* r = KXDataReader::readerWithData(bytesOf(GetParam().bytes));
    EXPECT_NE(outOfBoundsReason([&] { r->readWrappedData(); }), "");
    // The count precedes the payload, so a refusal must also give back its 4 bytes: position 0,
    // not 4.
    EXPECT_EQ(r->position(), 0u);
}

// The counts are -1, INT32_MIN, INT32_MAX (which overflows int32_t when added to position 4), 4
// with only 3 bytes behind it, and one cut to 3 bytes. The names become test names, so they may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, KXDataReaderBadWrapped,
    ::testing::Values(WrappedBadCase{"Negative", {0xff, 0xff, 0xff, 0xff, 1, 2}},
                      WrappedBadCase{"MostNegative", {0, 0, 0, 0x80, 1, 2, 3}},
                      WrappedBadCase{"Huge", {0xff, 0xff, 0xff, 0x7f, 1}},
                      WrappedBadCase{"OneShort", {4, 0, 0, 0, 1, 2, 3}},
                      WrappedBadCase{"TruncatedLength", {3, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KXDataBuffer, WriteLeavesThePositionAtTheNewLength) {
    AutoreleasePool pool;
    KXDataBuffer* b = KXDataBuffer::bufferCapacity(16);
    EXPECT_EQ(b->getLength(), 0u);
    b->writeInteger(1);
    EXPECT_EQ(b->getLength(), 4u);
    EXPECT_EQ(b->position(), 4u);
    EXPECT_EQ(b->getRemaining(), 0u);
    b->flip();  // keeps every byte written
    EXPECT_EQ(b->getLength(), 4u);
    EXPECT_EQ(b->readInteger(), 1);
}

TEST(KXDataBuffer, WritesAppendWhateverThePosition) {
    AutoreleasePool pool;
    KXDataBuffer* b = KXDataBuffer::bufferWithData(bytesOf({1, 2, 3}));
    b->setPosition(1);
    b->writeByte(4);
    b->writeBoolean(true);
    // The range is offset and length: {1, 2} takes 8 and 7. Despite position 1, the total is 3 + 1
    // + 1 + 2 = 7 bytes with the first three intact.
    b->write(bytesOf({9, 8, 7, 6}), NSMakeRange(1, 2));
    EXPECT_EQ(vectorOf(b->data()), (std::vector<uint8_t>{1, 2, 3, 4, 1, 8, 7}));
    EXPECT_EQ(b->position(), 7u);
}

// One position p splits the ten bytes: flip keeps those before p, compact those from p on, and
// both go back to position 0. At p = 4 that is 0 to 3 or 4 to 9; at p = 10 flip keeps everything
// and compact nothing.
struct CutCase {
    const char* name;
    uint32_t position;
    bool compact;
    std::vector<uint8_t> kept;
};
class KXDataBufferCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(KXDataBufferCut, KeepsItsPartAndRewinds) {
    AutoreleasePool pool;
    const auto& c = GetParam();
    KXDataBuffer* b = KXDataBuffer::bufferWithData(bytesOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    b->setPosition(c.position);
    if (c.compact) b->compact();
    else b->flip();
    EXPECT_EQ(vectorOf(b->data()), c.kept);
    EXPECT_EQ(b->position(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KXDataBufferCut,
    ::testing::Values(CutCase{"CompactAt4", 4, true, {4, 5, 6, 7, 8, 9}},
                      CutCase{"FlipAt4", 4, false, {0, 1, 2, 3}},
                      CutCase{"CompactAt0", 0, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      CutCase{"FlipAtEnd", 10, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      CutCase{"FlipAt9", 9, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                      CutCase{"CompactAtEnd", 10, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KXDataBuffer, TypedReadsRoundTrip) {
    AutoreleasePool pool;
    KXDataBuffer* b = KXDataBuffer::bufferCapacity(0);
    b->writeByte(200);
    b->writeByte(0xfe);
    b->writeInteger(-5);
    b->writeInteger(-1);
    b->writeBoolean(true);
    b->writeFloat(2.5f);
    b->writeDouble(-0.125);
    // The writes leave the position at the end, so without this the first read would raise.
    b->rewind();
    EXPECT_EQ(b->readByte(), 200);
    // 0xfe is 254 unsigned and 254 - 256 = -2 signed.
    EXPECT_EQ(b->readSignedByte(), -2);
    EXPECT_EQ(b->readInteger(), -5);
    EXPECT_EQ(b->readUInteger(), 0xffffffffu);
    EXPECT_TRUE(b->readBoolean());
    EXPECT_EQ(b->readFloat(), 2.5f);
    EXPECT_EQ(b->readDouble(), -0.125);
    EXPECT_EQ(b->getRemaining(), 0u);
}

TEST(KXDataBuffer, ReadPastTheEndIsRefusedWithThePositionKept) {
    AutoreleasePool pool;
    KXDataBuffer* b = KXDataBuffer::bufferWithData(bytesOf({1, 2, 3, 4, 5, 6}));
    b->setPosition(3);
    EXPECT_EQ(outOfBoundsReason([&] { b->readInteger(); }),
              "KXDataBuffer:  数据读取越界, 数据总长度: 6, 欲从位置3读取长度4的数据时发生错误");
    EXPECT_EQ(b->position(), 3u);
    EXPECT_NE(outOfBoundsReason([&] { b->readData(4); }), "");
    EXPECT_EQ(vectorOf(b->readData(3)), (std::vector<uint8_t>{4, 5, 6}));  // exactly what is left
    EXPECT_NE(outOfBoundsReason([&] { b->readByte(); }), "");
    b->setPosition(100);  // beyond the end: nothing remains and nothing reads
    // Remaining is clamped at 0; an unsigned 6 - 100 would wrap to a huge count and let reads
    // through.
    EXPECT_EQ(b->getRemaining(), 0u);
    EXPECT_NE(outOfBoundsReason([&] { b->readByte(); }), "");
}

TEST(KXDataBuffer, RangesOutsideTheDataAreRefused) {
    AutoreleasePool pool;
    NSData* six = bytesOf({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(vectorOf(KXDataBuffer::bufferWithData(six, NSMakeRange(4, 2))->data()), (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(KXDataBuffer::bufferWithData(six, NSMakeRange(4, 3)), nullptr);
    // An empty range may start at the end, 6, but not past it, at 7.
    EXPECT_EQ(KXDataBuffer::bufferWithData(six, NSMakeRange(7, 0)), nullptr);
    EXPECT_NE(KXDataBuffer::bufferWithData(six, NSMakeRange(6, 0)), nullptr);
    KXDataBuffer* b = KXDataBuffer::bufferCapacity(4);
    // SIZE_MAX + 2 wraps to 1, so a check on the sum alone would accept this range. A bad range
    // raises here, while bufferWithData answers null.
    EXPECT_THROW(b->write(six, NSMakeRange(SIZE_MAX, 2)), NSException);
    EXPECT_EQ(b->getLength(), 0u);
}

}  // namespace

#include <gtest/gtest.h>

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "platform/DeviceProfile.h"

namespace {

struct ParseCase {
    const char* text;
    unsigned major, minor, build;
};
class KXVersionParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KXVersionParse, ReadsNumbersSeparatedByDots) {
    const auto& c = GetParam();
    KXVersion* v = KXVersion::versionWithString(c.text);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major(), c.major);
    EXPECT_EQ(v->minor(), c.minor);
    EXPECT_EQ(v->build(), c.build);
}

INSTANTIATE_TEST_SUITE_P(Table, KXVersionParse,
                         ::testing::Values(ParseCase{"7", 7, 0, 0}, ParseCase{"6.1", 6, 1, 0}, ParseCase{"6.1.3", 6, 1, 3},
                                           ParseCase{"10.2.1234", 10, 2, 1234}, ParseCase{"", 0, 0, 0},
                                           ParseCase{"6.x.2", 6, 0, 2}, ParseCase{"5.1.1.9", 5, 1, 1}));

TEST(KXVersion, PackedValueAndFieldWidths) {
    EXPECT_EQ(KXVersion::versionWithMajor(6, 1, 3)->packedValue(), 0x06010003u);
    KXVersion* wide = KXVersion::versionWithMajor(0x1FF, 0x102, 0x12345);  // each field keeps its low bits
    EXPECT_EQ(wide->major(), 0xFF);
    EXPECT_EQ(wide->minor(), 0x02);
    EXPECT_EQ(wide->build(), 0x2345);
}

struct CompareCase {
    unsigned a[3], b[3];
    int expected;
};
class KXVersionCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(KXVersionCompare, ComparesPackedValuesUnsigned) {
    const auto& c = GetParam();
    KXVersion* a = KXVersion::versionWithMajor(c.a[0], c.a[1], c.a[2]);
    KXVersion* b = KXVersion::versionWithMajor(c.b[0], c.b[1], c.b[2]);
    EXPECT_EQ(a->compare(b), c.expected);
    EXPECT_EQ(b->compare(a), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, KXVersionCompare,
                         ::testing::Values(CompareCase{{6, 1, 0}, {6, 1, 0}, 0}, CompareCase{{6, 1, 0}, {6, 0, 9999}, 1},
                                           CompareCase{{5, 9, 9}, {6, 0, 0}, -1},
                                           CompareCase{{200, 0, 0}, {100, 0, 0}, 1},  // top bit set: still unsigned
                                           CompareCase{{6, 0, 1}, {6, 0, 2}, -1}));

TEST(KXDevice, SystemVersionComesFromTheProfile) {
    platform::ScopedDeviceProfile p("tablet");
    KXVersion* v = KXDevice::systemVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->packedValue(), 0x06010000u);
    EXPECT_EQ(v->compare(KXVersion::versionWithMajor(6, 0, 0)), 1);
    EXPECT_EQ(v->retainCount(), 1u);  // autoreleased: the test's pool owns it
}

}  // namespace

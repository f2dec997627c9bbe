/*
 * Exercises version numbers held as one packed 32-bit value: major in the top byte, minor in the
 * next, build in the low 16 bits. Tables feed text through the parser and check the fields, the
 * printed form and the ordering of the packed values. The last test reads the system version from
 * a scoped device profile.
 */
#include <gtest/gtest.h>

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "platform/DeviceProfile.h"

namespace {

// An empty optional stands for a null string, which parses like unreadable text: 0.0.0 rather than
// a null version.
struct ParseCase {
    std::optional<std::string_view> text;
    unsigned major, minor, build;
    const char* printed;
};
class KXVersionParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KXVersionParse, ReadsEachPieceLikeAtoi) {
    const auto& c = GetParam();
    KXVersion* v = KXVersion::versionWithGunVersion(c.text);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major(), c.major);
    EXPECT_EQ(v->minor(), c.minor);
    EXPECT_EQ(v->build(), c.build);
    EXPECT_EQ(v->GnuVersion(), c.printed);
}

// Each piece is cut to its field's width after parsing: 300 − 256 gives major 44 and 70000 − 65536
// gives build 4464. A −1 build keeps its low 16 bits, 65535. Pieces after the third are ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, KXVersionParse,
    ::testing::Values(ParseCase{"4.1", 4, 1, 0, "4.1.0"}, ParseCase{"7.0.3.1", 7, 0, 3, "7.0.3"},
                      ParseCase{"", 0, 0, 0, "0.0.0"}, ParseCase{"abc", 0, 0, 0, "0.0.0"},
                      ParseCase{std::nullopt, 0, 0, 0, "0.0.0"}, ParseCase{"6b.2", 6, 2, 0, "6.2.0"},
                      ParseCase{"300.1.70000", 44, 1, 4464, "44.1.4464"},
                      ParseCase{"255.255.65535", 255, 255, 65535, "255.255.65535"},
                      ParseCase{"256.256.65536", 0, 0, 0, "0.0.0"},
                      ParseCase{" 5. +2.-1", 5, 2, 65535, "5.2.65535"},  // blanks and signs, as atoi
                      ParseCase{"6.x.2", 6, 0, 2, "6.0.2"}, ParseCase{"4..1", 4, 0, 1, "4.0.1"},
                      ParseCase{"4294967297.1", 1, 1, 0, "1.1.0"}));  // atoi keeps the low 32 bits of strtol

TEST(KXVersion, PackedValueAndFieldWidths) {
    EXPECT_EQ(KXVersion::versionWithMajor(6, 1, 3)->value(), 0x06010003u);
    KXVersion* wide = KXVersion::versionWithMajor(0x1FF, 0x102, 0x12345);  // each field keeps its low bits
    EXPECT_EQ(wide->major(), 0xFF);
    EXPECT_EQ(wide->minor(), 0x02);
    EXPECT_EQ(wide->build(), 0x2345);
    KXVersion* v = KXVersion::versionWithValue((4u << 24) + (1u << 16));
    EXPECT_EQ(v->GnuVersion(), "4.1.0");
    EXPECT_EQ(v->value(), (4u << 24) + (1u << 16));
    EXPECT_EQ(KXVersion::versionWithValue(0xFFFEFFFDu)->GnuVersion(), "255.254.65533");
    v->setMajor(9);
    v->setMinor(8);
    v->setBuild(700);
    EXPECT_EQ(v->GnuVersion(), "9.8.700");
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};
class KXVersionCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(KXVersionCompare, ComparesPackedValuesUnsigned) {
    const auto& c = GetParam();
    KXVersion* a = KXVersion::versionWithGunVersion(c.a);
    KXVersion* b = KXVersion::versionWithGunVersion(c.b);
    EXPECT_EQ(a->compare(b), c.expected);
    // Swapping the operands must flip the sign, so each row also covers its mirror image.
    EXPECT_EQ(b->compare(a), -c.expected);
    EXPECT_EQ(KXVersion::version(a, b), c.expected);
}

// The major byte weighs most, so 3.99.0 is below 4.0.0. The last row is the closest step across a
// field: 0x06010000 against 0x0600FFFF.
INSTANTIATE_TEST_SUITE_P(Table, KXVersionCompare,
                         ::testing::Values(CompareCase{"4.1.0", "4.0.9", 1}, CompareCase{"4.1.0", "4.1.0", 0},
                                           CompareCase{"3.99.0", "4.0.0", -1},
                                           CompareCase{"200.0.0", "100.0.0", 1},  // top bit set: still unsigned
                                           CompareCase{"200.0.0", "127.255.65535", 1},
                                           CompareCase{"6.0.1", "6.0.2", -1}, CompareCase{"6.1", "6.0.65535", 1}));

TEST(KXVersion, NilComparesAsZero) {
    EXPECT_EQ(KXVersion::versionWithMajor(0, 0, 1)->compare(nullptr), 1);
    EXPECT_EQ(KXVersion::versionWithMajor(0, 0, 0)->compare(nullptr), 0);
    // A null first version answers 0 even against 1.0.0, so 0 here does not prove that the two are
    // equal.
    EXPECT_EQ(KXVersion::version(nullptr, KXVersion::versionWithMajor(1, 0, 0)), 0);
}

TEST(KXDevice, SystemVersionComesFromTheProfile) {
    // The profile must stay in scope while the version is read; it yields 6.1.0, packed as
    // 0x06010000.
    platform::ScopedDeviceProfile p("tablet");
    KXVersion* v = KXDevice::systemVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value(), 0x06010000u);
    EXPECT_EQ(v->compare(KXVersion::versionWithMajor(6, 0, 0)), 1);
    EXPECT_EQ(v->retainCount(), 1u);  // autoreleased: the test's pool owns it
}

}  // namespace

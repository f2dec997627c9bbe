/*
 * Checks typed reads and writes on a dictionary Value, the parsing of URL query strings into one,
 * and the order of its sorted keys. The reads share one rule: a number or bool is converted to the
 * asked type, while a text, a container or a missing key gives the caller's default. Tests build
 * their dictionary afresh, so none sees another's writes. Two table-driven suites pass one row at
 * a time to a single body, and a failing row prints its key or query.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "KXUtility/NSDictionary+KXCategories.h"

namespace {
using namespace NSDictionary_ExtentionReading;
using namespace NSDictionary_ExtentionWritting;

// Entries differ in how a numeric read can go: exact, fractional, negative, beyond 32 bits, not a
// number, or not numeric at all. Since "text" holds "5", a reader that parsed texts would answer 5
// where the tests want the default.
Value sample() {
    return Value::dictionary({{"int", 5},
                              {"real", 3.7},
                              {"neg", -3.7},
                              {"minusOne", -1},
                              {"text", "5"},
                              {"yes", true},
                              {"two", 2},
                              {"zero", 0},
                              {"half", 0.5},
                              {"wide", int64_t(4294967297)},  // 2^32 + 1
                              {"huge", 1e20},
                              {"nan", std::nan("")},
                              {"list", Value::array({1})},
                              {"dict", Value::dictionary({{"a", 1}})}});
}

struct IntCase {
    const char* key;
    int32_t expected;
};
class IntegerForKey : public ::testing::TestWithParam<IntCase> {};
TEST_P(IntegerForKey, UsesOnlyNumbers) {
    // No entry reads as 99, so that answer can only be the default. Fractions are dropped toward
    // zero: -3.7 gives -3, where a floor would give -4.
    EXPECT_EQ(integerForKey(sample(), GetParam().key, 99), GetParam().expected) << GetParam().key;
}
INSTANTIATE_TEST_SUITE_P(Table, IntegerForKey,
                         ::testing::Values(IntCase{"int", 5}, IntCase{"real", 3}, IntCase{"neg", -3},
                                           IntCase{"text", 99}, IntCase{"missing", 99}, IntCase{"yes", 1},
                                           IntCase{"wide", 1},        // the low 32 bits
                                           IntCase{"huge", INT_MAX},  // a real saturates
                                           IntCase{"nan", 0}, IntCase{"list", 99}, IntCase{"dict", 99}));

TEST(DictionaryCategories, TypedReadsOfEveryWidth) {
    const Value d = sample();
    EXPECT_EQ(integerForKey(d, "missing"), 0);
    // The 32 bits of -1 are read as 2^32 - 1; a negative number is neither clamped to 0 nor
    // replaced by the default.
    EXPECT_EQ(unsignedIntegerForKey(d, "minusOne"), 4294967295u);
    EXPECT_EQ(unsignedIntegerForKey(d, "text", 7u), 7u);
    EXPECT_EQ(uintegerForKey(d, "int"), 5u);
    EXPECT_FLOAT_EQ(floatForKey(d, "real"), 3.7f);
    EXPECT_EQ(floatForKey(d, "text", 2.5f), 2.5f);
    EXPECT_EQ(floatForKey(d, "missing"), 0.0f);
    EXPECT_DOUBLE_EQ(doubleForKey(d, "real"), 3.7);
    EXPECT_EQ(doubleForKey(d, "list", -1.0), -1.0);
    // The entry that integerForKey cuts to 1 comes back whole at 64 bits.
    EXPECT_EQ(longLongForKey(d, "wide"), 4294967297LL);
    EXPECT_EQ(longLongForKey(d, "text", -8), -8);
    EXPECT_EQ(unsignedLongLongForKey(d, "wide"), 4294967297ULL);
    EXPECT_EQ(unsignedLongLongForKey(d, "missing", 3), 3u);
    // A non-dictionary receiver has no values.
    EXPECT_EQ(integerForKey(Value("x"), "x", 4), 4);
}

TEST(DictionaryCategories, BoolReadsTheNumbersIntegerValue) {
    const Value d = sample();
    EXPECT_TRUE(boolForKey(d, "two"));
    EXPECT_TRUE(boolForKey(d, "yes"));
    // A stored 0 wins over a default of true, because the key exists and holds a number.
    EXPECT_FALSE(boolForKey(d, "zero", true));
    EXPECT_FALSE(boolForKey(d, "half", true));  // 0.5 reads as the integer 0
    EXPECT_FALSE(boolForKey(d, "text"));
    EXPECT_TRUE(boolForKey(d, "text", true));   // a text gives the default
    EXPECT_TRUE(boolForKey(d, "missing", true));
    EXPECT_FALSE(boolForKey(d, "missing"));
}

TEST(DictionaryCategories, ReadingConsumesNothingOfTheRandomStreams) {
    const Value d = sample();
    ::srandom(7);
    ::srand(11);
    // In glibc random() and rand() draw from one shared state, so the replay below must seed and
    // draw in this same order: random, random, rand.
    const long r1 = ::random(), r2 = ::random();
    const int q1 = ::rand();
    ::srandom(7);
    ::srand(11);
    for (const char* key : {"two", "zero", "text", "missing", "half"}) {
        boolForKey(d, key);
        boolForKey(d, key, true);
        integerForKey(d, key);
    }
    EXPECT_EQ(::random(), r1);
    EXPECT_EQ(::random(), r2);
    EXPECT_EQ(::rand(), q1);
}

TEST(DictionaryCategories, TypedWritesReplace) {
    // "k" starts as a text, so the write must change the type as well as the value. The size
    // staying 1 shows that the entry was replaced, not added.
    Value d = Value::dictionary({{"k", "text"}});
    setInteger(d, -5, "k");
    EXPECT_TRUE(d["k"].isInteger());
    EXPECT_EQ(integerForKey(d, "k"), -5);
    EXPECT_EQ(d.size(), 1u);
    setUInteger(d, 4000000000u, "u");
    EXPECT_EQ(unsignedIntegerForKey(d, "u"), 4000000000u);
    // 4000000000 is above INT32_MAX; had it been stored as a signed 32-bit number, this read would
    // give -294967296.
    EXPECT_EQ(longLongForKey(d, "u"), 4000000000LL);
    setFloat(d, 0.1f, "f");
    EXPECT_EQ(floatForKey(d, "f"), 0.1f);
    setDouble(d, 0.1, "d");
    EXPECT_EQ(doubleForKey(d, "d"), 0.1);
    setBool(d, true, "b");
    EXPECT_TRUE(d["b"].isBool());
    EXPECT_TRUE(boolForKey(d, "b"));
    setLongLong(d, INT64_MIN, "ll");
    EXPECT_EQ(longLongForKey(d, "ll"), INT64_MIN);
    // The values lie on both sides of 2^63, where a signed 64-bit number turns negative. They
    // share one key, so each write also replaces the one before.
    for (uint64_t v : {uint64_t(0), uint64_t(INT64_MAX), uint64_t(1) << 63, UINT64_MAX}) {
        setUnsignedLongLong(d, v, "ull");
        EXPECT_EQ(unsignedLongLongForKey(d, "ull"), v) << v;
    }
    Value notADictionary("x");
    setInteger(notADictionary, 1, "a");
    // Writing into a text Value turns it into a dictionary; the default here is 0, so 1 proves
    // that the entry exists.
    EXPECT_EQ(integerForKey(notADictionary, "a"), 1);
}

struct QueryCase {
    const char* query;
    std::vector<std::pair<std::string, std::string>> expected;  // in insertion order
};
class QueryString : public ::testing::TestWithParam<QueryCase> {};
TEST_P(QueryString, SplitsByTheRules) {
    const Value d = NSDictionary_URLQueryString::parametersWithURLQueryString(GetParam().query);
    ASSERT_TRUE(d.isDictionary());
    std::vector<std::pair<std::string, std::string>> got;
    // Collected into a vector so that the comparison covers the order of the pairs too.
    for (const auto& e : d.asDictionary()) {
        EXPECT_TRUE(e.second.isString());
        got.emplace_back(e.first, e.second.asString());
    }
    EXPECT_EQ(got, GetParam().expected) << GetParam().query;
}
// Pairs split at "&", then at the first "=". A value is percent-decoded only if it holds no
// further "=": "b=x%20y" gives "x y", but "a=b%20c=d" keeps "b%20c=d". Keys are never decoded, an
// empty key is kept in "=x" but dropped in "=a=b", and the last duplicate wins.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryString,
    ::testing::Values(QueryCase{"a=1&b=x%20y", {{"a", "1"}, {"b", "x y"}}}, QueryCase{"a=b=c", {{"a", "b=c"}}},
                      QueryCase{"a=", {{"a", ""}}}, QueryCase{"=x", {{"", "x"}}}, QueryCase{"=a=b", {}},
                      QueryCase{"abc", {}}, QueryCase{"a=%FF", {}},  // the value does not decode: skipped
                      QueryCase{"a=%FF&b=2", {{"b", "2"}}}, QueryCase{"a=%", {}},
                      QueryCase{"a=1&a=2", {{"a", "2"}}}, QueryCase{"a=b%20c=d", {{"a", "b%20c=d"}}},
                      QueryCase{"a==", {{"a", "="}}}, QueryCase{"a=b=", {{"a", "b="}}}, QueryCase{"", {}},
                      QueryCase{"&&", {}}, QueryCase{"k%20=v", {{"k%20", "v"}}}));

TEST(DictionaryCategories, SortedKeysInLiteralOrder) {
    Value d = Value::dictionary({{"b", 1}, {"a", 2}, {"B", 3}});
    // Plain code order puts capitals first: "B" is 0x42 and "a" is 0x61.
    EXPECT_EQ(NSDictionary_SortKeys::allSortedStringKeys(d), (std::vector<std::string>{"B", "a", "b"}));
    // UTF-16 order: a character above U+FFFF (a surrogate pair) sorts below U+FFFD.
    Value u = Value::dictionary({{"\xEF\xBF\xBD", 1}, {"\xF0\x9F\x98\x80", 2}, {"z", 3}, {"\xE4\xBD\xA0", 4}});
    // The pair for U+1F600 starts with 0xD83D, below 0xFFFD. Comparing UTF-8 bytes would swap the
    // last two, since 0xEF is below 0xF0.
    EXPECT_EQ(NSDictionary_SortKeys::allSortedStringKeys(u),
              (std::vector<std::string>{"z", "\xE4\xBD\xA0", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"}));
    EXPECT_TRUE(NSDictionary_SortKeys::allSortedStringKeys(Value()).empty());
}

}  // namespace

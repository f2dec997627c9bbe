/*
 * Checks Value, the variant type that carries property-list and JSON data, and ValueDictionary,
 * the ordered map inside it. The tests cover conversions between kinds, reads of missing entries,
 * equality, and the ways in and out through Foundation objects and JSON. The dictionary tests run
 * once for each of a set of sizes, and after each change they compare it with a plain list of the
 * keys it should hold. Input that cannot be converted must give a null value and a false ok flag,
 * without an exception or endless work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "support/Foundation.h"
#include "support/Value.h"

namespace {

TEST(ValueTest, FoundationConversionsPerKind) {
    struct Case {
        Value v;
        int i;
        double d;
        bool b;
        std::string s;
    };
    // Reals are cut toward zero, so -2.75 gives -2, and one too large for an int stops at INT_MAX.
    // Text gives the number it starts with: "12abc" is 12 and "abc" is 0. "YES" is the odd one,
    // true as a boolean though its number is 0. Arrays, dictionaries and data give 0, false and
    // empty text.
    const Case cases[] = {
        {Value(), 0, 0.0, false, ""},
        {Value(true), 1, 1.0, true, "1"},
        {Value(false), 0, 0.0, false, "0"},
        {Value(42), 42, 42.0, true, "42"},
        {Value(-7), -7, -7.0, true, "-7"},
        {Value(2.75), 2, 2.75, true, "2.75"},
        {Value(-2.75), -2, -2.75, true, "-2.75"},
        {Value(1e30), INT_MAX, 1e30, true, "1e+30"},
        {Value("12abc"), 12, 12.0, true, "12abc"},
        {Value("abc"), 0, 0.0, false, "abc"},
        {Value(" 3.5"), 3, 3.5, true, " 3.5"},
        {Value("YES"), 0, 0.0, true, "YES"},
        {Value::array({1, 2}), 0, 0.0, false, ""},
        {Value::dictionary({{"a", 1}}), 0, 0.0, false, ""},
        {Value::data("ab", 2), 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        // The rows have no names, so the value itself is shown when one of them fails.
        SCOPED_TRACE(c.v.toJSONString());
        EXPECT_EQ(c.v.intValue(), c.i);
        EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.d);
        EXPECT_FLOAT_EQ(c.v.floatValue(), static_cast<float>(c.d));
        EXPECT_EQ(c.v.boolValue(), c.b);
        EXPECT_EQ(c.v.stringValue(), c.s);
    }
    EXPECT_EQ(Value(int64_t{5000000000}).longLongValue(), 5000000000LL);
}

TEST(ValueTest, MissingKeysAndIndicesReadAsNull) {
    Value d = Value::dictionary({{"lives", "3"}, {"list", Value::array({10, "x"})}});
    EXPECT_EQ(d["lives"].intValue(), 3);
    EXPECT_TRUE(d["missing"].isNull());
    EXPECT_EQ(d["missing"].intValue(), 0);
    EXPECT_FALSE(d["missing"].boolValue());
    EXPECT_EQ(d["missing"].stringValue(), "");
    // Indexing a null gives null again, by key or by position, so a long path can be read without
    // checking each step.
    EXPECT_TRUE(d["missing"]["deeper"][3].isNull());
    EXPECT_EQ(d["list"][0].intValue(), 10);
    EXPECT_TRUE(d["list"][2].isNull());
    EXPECT_TRUE(d["list"][-1].isNull());
    EXPECT_TRUE(Value(5)["x"].isNull());
    EXPECT_EQ(d.size(), 2u);  // reading did not insert
    EXPECT_FALSE(d.contains("missing"));
}

TEST(ValueTest, DictionaryKeepsInsertionOrder) {
    // Starts as null; the first set turns it into a dictionary.
    Value d;
    d.set("z", 1);
    d.set("a", 2);
    d.set("m", 3);
    // Replacing z leaves it in front, and after a is erased the new b goes to the end, which gives
    // z, m, b.
    d.set("z", 4);  // replaced in place
    d.erase("a");
    d.set("b", 5);
    std::vector<std::string> keys;
    for (auto& [k, v] : d.asDictionary()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "m", "b"}));
    EXPECT_EQ(d["z"].intValue(), 4);
    EXPECT_EQ(d["m"].intValue(), 3);
    EXPECT_EQ(d["b"].intValue(), 5);
}

// Lookups change road at ValueDictionary::kIndexedFrom entries (a scan below, a position table from there
// on) and the table doubles at each power of two past 8: every size around those steps, with each way of
// changing the dictionary, must still find exactly its own keys in insertion order.
class ValueDictionarySizes : public ::testing::TestWithParam<std::size_t> {
protected:
    // Every third key is too long for the buffer inside a std::string and lives on the heap, while
    // the others, such as "k1", fit. Both sorts must survive the moves that growing and erasing
    // cause.
    static std::string key(std::size_t i) { return i % 3 == 0 ? "key_with_a_name_longer_than_sso_" + std::to_string(i) : "k" + std::to_string(i); }
    // Expects every value to be ten times its key's number, which callers must keep to when they
    // set one. The size is compared first because the loop indexes order by the position in the
    // dictionary; on a mismatch the return leaves only this helper, not the test.
    static void expectHoldsExactly(const ValueDictionary& d, const std::vector<std::size_t>& order) {
        ASSERT_EQ(d.size(), order.size());
        std::size_t at = 0;
        for (auto& [k, v] : d) {
            EXPECT_EQ(k, key(order[at])) << "entry " << at;
            ++at;
        }
        for (std::size_t i : order) {
            const Value* v = d.find(key(i));
            ASSERT_NE(v, nullptr) << key(i);
            EXPECT_EQ(v->intValue(), static_cast<int>(i * 10)) << key(i);
        }
        // Numbers 0 to 69 cover every key the test uses, so an erased entry that could still be
        // found would show up here.
        for (std::size_t i = 0; i < 70; ++i) {
            if (std::find(order.begin(), order.end(), i) == order.end()) {
                EXPECT_FALSE(d.contains(key(i))) << key(i);
            }
        }
        // Neither is ever added; "k" is the start of every short key, so matching only a part of a
        // key would be caught.
        EXPECT_FALSE(d.contains(""));
        EXPECT_FALSE(d.contains("k"));
    }
};

TEST_P(ValueDictionarySizes, SetFindReplaceAndEraseAtEverySize) {
    const std::size_t n = GetParam();
    for (bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved first" : "grown one by one");
        ValueDictionary d;
        // Room made in advance and growth one entry at a time must lead to the same contents.
        if (reserved) d.reserve(n);
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < n; ++i) {
            d.set(key(i), static_cast<int>(i * 10));
            order.push_back(i);
        }
        expectHoldsExactly(d, order);

        // Replacing keeps the place and the count.
        for (std::size_t i = 0; i < n; i += 2) d.set(key(i), static_cast<int>(i * 10));
        expectHoldsExactly(d, order);

        // Erasing the first, the last and a middle entry (the later ones move down a place).
        for (std::size_t victim : {std::size_t{0}, n - 1, n / 2}) {
            if (n == 0) break;
            auto it = std::find(order.begin(), order.end(), victim);
            if (it == order.end()) continue;
            EXPECT_TRUE(d.erase(key(victim)));
            // A second erase of the same key must find nothing and change nothing.
            EXPECT_FALSE(d.erase(key(victim)));
            order.erase(it);
            expectHoldsExactly(d, order);
        }
        // Adding after erasing lands at the end and is found.
        d.set(key(69), 690);
        order.push_back(69);
        expectHoldsExactly(d, order);

        ValueDictionary copy = d;
        expectHoldsExactly(copy, order);
        EXPECT_TRUE(copy == d);
        // Clearing the original must leave the copy whole, which shows that the two share no
        // entries.
        d.clear();
        expectHoldsExactly(d, {});
        expectHoldsExactly(copy, order);
    }
}

// 15 to 17 and 31 to 33 lie on both sides of a doubling. In the run at kIndexedFrom itself, the
// erasing takes the count below that step and the later set adds to it again.
INSTANTIATE_TEST_SUITE_P(AroundTheSteps, ValueDictionarySizes,
                         ::testing::Values(0, 1, 7, ValueDictionary::kIndexedFrom - 1, ValueDictionary::kIndexedFrom,
                                           ValueDictionary::kIndexedFrom + 1, 15, 16, 17, 31, 32, 33, 64));

// Numbers compare by value across kinds, booleans included, but null is not 0 and text is not a
// number. Key order does not matter in a dictionary, while the order of an array does.
TEST(ValueTest, EqualityIsDeepAndNumeric) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(), Value(0));
    EXPECT_EQ(Value::dictionary({{"a", 1}, {"b", 2}}), Value::dictionary({{"b", 2.0}, {"a", 1}}));
    EXPECT_NE(Value::array({1, 2}), Value::array({2, 1}));
    EXPECT_NE(Value::data("a", 1), Value("a"));
    EXPECT_EQ(Value::date(5), Value::date(5));
}

TEST(ValueTest, FoundationObjectsRoundTrip) {
    Value v = Value::dictionary({
        {"s", "h\xC3\xA9llo"},
        {"i", -12},
        {"r", 0.25},
        {"b", true},
        {"d", Value::data("\0\1", 2)},
        {"t", Value::date(1234.5)},
        {"n", Value()},
        {"a", Value::array({1, Value::array({}), Value::dictionary()})},
    });
    NSObject* o = v.toObject();
    auto* dict = dynamic_cast<NSMutableDictionary*>(o);
    ASSERT_NE(dict, nullptr);
    // A collection cannot hold a null pointer, so a null inside one becomes NSNull; a null by
    // itself becomes nullptr, and both read back as null.
    EXPECT_NE(dynamic_cast<NSNull*>(dict->objectForKey("n")), nullptr);
    auto* b = dynamic_cast<NSNumber*>(dict->objectForKey("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind(), NSNumber::Kind::Bool);
    EXPECT_EQ(dynamic_cast<NSNumber*>(dict->objectForKey("i"))->kind(), NSNumber::Kind::Integer);
    EXPECT_NE(dynamic_cast<NSDate*>(dict->objectForKey("t")), nullptr);
    Value back = Value::fromObject(o);
    EXPECT_EQ(back, v);
    // Equality would also accept 1 for true, so the kinds are checked separately.
    EXPECT_TRUE(back["b"].isBool());
    EXPECT_TRUE(back["r"].isReal());
    EXPECT_EQ(Value().toObject(), nullptr);
    EXPECT_TRUE(Value::fromObject(nullptr).isNull());
    EXPECT_TRUE(Value::fromObject(NSNull::null()).isNull());
}

TEST(ValueTest, FromObjectRefusesAGraphHoldingItself) {
    NSMutableArray* a = NSMutableArray::array();
    NSMutableArray* inner = NSMutableArray::array();
    a->addObject(inner);
    inner->addObject(a);  // a cycle; conversion must end
    bool ok = true;
    EXPECT_TRUE(Value::fromObject(a, &ok).isNull());
    EXPECT_FALSE(ok);
    // Each array retains the other, so neither count would reach zero by itself.
    inner->removeAllObjects();  // break the cycle so nothing leaks
}

TEST(ValueTest, SharedObjectsAreCopiedOutUpToTheSizeLimit) {
    // A string of 1 MiB less one Value's measure, so each copy counts exactly 1 MiB: n references add
    // n − 1 MiB of copies, and 32 MiB of copies is the most a graph may add.
    NSString* big = NSString::stringWithUTF8String(std::string((1u << 20) - 64, 'x'));
    // The same string object is added each time, so every reference after the first is a further
    // copy once it is converted.
    auto sharing = [&](int references) {
        NSMutableArray* a = NSMutableArray::array();
        for (int i = 0; i < references; ++i) a->addObject(big);
        return a;
    };
    // The counts below rest on this limit: 33 references add 32 copies and just fit, and 34 add 33
    // and are refused. If the constant changes, both must change with it.
    ASSERT_EQ(Value::kMaxSharedCopyBytes, 32u << 20);
    bool ok = false;
    Value at = Value::fromObject(sharing(33), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(at.size(), 33u);
    EXPECT_EQ(at[32].asString().size(), (1u << 20) - 64);
    ok = true;
    EXPECT_TRUE(Value::fromObject(sharing(34), &ok).isNull());
    EXPECT_FALSE(ok);
    // A tree of any size is no sharing and converts.
    NSMutableArray* tree = NSMutableArray::array();
    // Forty separate strings with the same text, about 40 MiB in all. No object is met twice, so
    // nothing counts as a copy, although the total is above the limit for shared ones.
    for (int i = 0; i < 40; ++i) tree->addObject(NSString::stringWithUTF8String(std::string((1u << 20) - 64, 'y')));
    EXPECT_EQ(Value::fromObject(tree, &ok).size(), 40u);
    EXPECT_TRUE(ok);
}

TEST(ValueTest, ArraysSharedThirtyDeepAreRefusedNotCopiedOut) {
    // Each level holds the one below twice: 2^30 leaves as a tree, from 31 arrays.
    NSObject* level = NSString::stringWithUTF8String("leaf");
    // Every round makes one new array but doubles the leaves, so conversion has to stop on the
    // copies it counts and cannot wait for the end.
    for (int i = 0; i < 30; ++i) level = NSArray::arrayWithObjects({level, level});
    bool ok = true;
    EXPECT_TRUE(Value::fromObject(level, &ok).isNull());
    EXPECT_FALSE(ok);
    // Shared a few times, the same parts convert, each copy whole.
    NSDictionary* part = NSDictionary::dictionaryWithEntries({{"k", NSNumber::numberWithInt(7)}});
    Value v = Value::fromObject(NSArray::arrayWithObjects({part, part, part}), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, Value::array({Value::dictionary({{"k", 7}}), Value::dictionary({{"k", 7}}), Value::dictionary({{"k", 7}})}));
}

TEST(ValueTest, JsonParsesInOrderAndRoundTrips) {
    bool ok = false;
    Value v = Value::fromJSONString(R"({"z":1,"a":[true,null,2.5,"t"],"n":-3,"big":18446744073709551615})", &ok);
    ASSERT_TRUE(ok);
    // The first key is "z", so the order of the text was kept and the keys were not sorted.
    EXPECT_EQ(v.asDictionary().entries().front().first, "z");
    EXPECT_TRUE(v["a"][0].isBool());
    EXPECT_TRUE(v["a"][1].isNull());
    EXPECT_DOUBLE_EQ(v["a"][2].doubleValue(), 2.5);
    EXPECT_EQ(v["n"].intValue(), -3);
    // 18446744073709551615 is 2^64 - 1, more than a signed 64-bit integer holds, so it becomes a
    // real and is written back as 1.8446744073709552e+19, no longer digit for digit.
    EXPECT_TRUE(v["big"].isReal());
    EXPECT_EQ(v.toJSONString(), R"({"z":1,"a":[true,null,2.5,"t"],"n":-3,"big":1.8446744073709552e+19})");
    EXPECT_EQ(Value::fromJSONString(v.toJSONString()), v);

    nlohmann::json j = Value::dictionary({{"k", Value::array({1, "x"})}}).toJSON();
    EXPECT_EQ(j["k"][1], "x");
    EXPECT_EQ(Value::fromJSON(j)["k"][0].intValue(), 1);
}

TEST(ValueTest, JsonErrorsAnswerNullWithoutThrowing) {
    // Besides cut-off and malformed text, the list has a complete object followed by a stray
    // brace: anything left after the first value makes the whole text invalid.
    const char* bad[] = {"", "{", "[1,]", "{\"a\" 1}", "nul", "\"unterminated", "{\"a\":1}}", "\xFF"};
    for (const char* text : bad) {
        bool ok = true;
        Value v;
        EXPECT_NO_THROW(v = Value::fromJSONString(text, &ok)) << text;
        EXPECT_FALSE(ok) << text;
        EXPECT_TRUE(v.isNull()) << text;
    }
    // Every bracket is closed, so only the depth of 100000 can make this fail.
    std::string deep(100000, '[');
    bool ok = true;
    EXPECT_TRUE(Value::fromJSONString(deep + std::string(100000, ']'), &ok).isNull());
    EXPECT_FALSE(ok);
    // Writing never throws: invalid UTF-8 is replaced, data becomes base64, NaN becomes null.
    Value w = Value::array({Value("\xFF"), Value::data("abcd", 4), Value(NAN)});
    EXPECT_EQ(w.toJSONString(), "[\"\xEF\xBF\xBD\",\"YWJjZA==\",null]");
}

TEST(ValueTest, WritingChangesKind) {
    // Adding to a number drops it and starts an empty array, so the size is 1 and the 3 is gone.
    // Setting a key then turns that array into a dictionary in the same way.
    Value v(3);
    v.append("x");
    EXPECT_TRUE(v.isArray());
    EXPECT_EQ(v.size(), 1u);
    v.set("k", 1);
    EXPECT_TRUE(v.isDictionary());
    EXPECT_EQ(v["k"].intValue(), 1);
}

}  // namespace

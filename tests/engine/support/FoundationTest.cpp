/*
 * Checks strings, numbers, data, null, boxed points, dates, arrays and dictionaries against
 * results written out as literals. The string tests run tables of inputs through each conversion;
 * the others build objects through factory methods and separate pointer identity from equality by
 * value. Objects from factory methods are used without a release, while what copy and mutableCopy
 * return is owned and goes into a Ref through adopt. Two tests open an AutoreleasePool of their
 * own, because they read a retain count or the live object count after it has drained.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "StringOf.h"
#include "support/Foundation.h"
#include "support/NSException.h"
#include "support/NSValue.h"

namespace {

struct StringCase {
    const char* text;
    int i;
    double d;
    bool b;
};

// The same text can give different numbers: "1e3" is 1 as an int, which stops at the 'e', but
// 1000.0 as a double. The bool has rules of its own: "YES" is true although its int is 0, and
// "-0.5e1x" is false although its double is -5.0.
TEST(NSStringTest, ConversionsFollowFoundation) {
    const StringCase cases[] = {
        {"12abc", 12, 12.0, true},
        {"abc", 0, 0.0, false},
        {"  -7", -7, -7.0, true},
        {"+42", 42, 42.0, true},
        {"3.75", 3, 3.75, true},
        {"-0.5e1x", 0, -5.0, false},  // bool: after the sign and zeros comes '.'
        {"1e3", 1, 1000.0, true},
        {".5", 0, 0.5, false},
        {"", 0, 0.0, false},
        {"YES", 0, 0.0, true},
        {"true", 0, 0.0, true},
        {"no", 0, 0.0, false},
        {"007", 7, 7.0, true},
        {"0", 0, 0.0, false},
        {"99999999999", INT_MAX, 99999999999.0, true},
        {"-99999999999", INT_MIN, -99999999999.0, true},
        {"\t\n 5 6", 5, 5.0, true},
        {"1e", 1, 1.0, true},
    };
    for (const auto& c : cases) {
        NSString* s = S(c.text);
        EXPECT_EQ(s->intValue(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(s->doubleValue(), c.d) << c.text;
        EXPECT_FLOAT_EQ(s->floatValue(), static_cast<float>(c.d)) << c.text;
        EXPECT_EQ(s->boolValue(), c.b) << c.text;
    }
    // The two limits must come through exactly, and one digit more (twenty nines) stops at
    // LLONG_MAX instead of wrapping.
    EXPECT_EQ(S("9223372036854775807")->longLongValue(), LLONG_MAX);
    EXPECT_EQ(S("-9223372036854775808")->longLongValue(), LLONG_MIN);
    EXPECT_EQ(S("99999999999999999999")->longLongValue(), LLONG_MAX);
}

TEST(NSStringTest, LengthCountsUtf16Units) {
    EXPECT_EQ(S("abc")->length(), 3u);
    EXPECT_EQ(S("\xC3\xA9t\xC3\xA9")->length(), 3u);          // été
    EXPECT_EQ(S("\xE4\xB8\xAD\xE6\x96\x87")->length(), 2u);   // 中文
    EXPECT_EQ(S("\xF0\x9F\x98\x80")->length(), 2u);           // one emoji: a surrogate pair
    // The literal is split because a hex escape takes every hex digit that follows: "\xFFa" would
    // be one oversized escape, not a byte and an 'a'.
    EXPECT_EQ(S("\xFF" "a")->length(), 2u);                   // a stray byte counts once
    EXPECT_EQ(S("\xE4\xB8")->length(), 2u);                   // cut-off sequence
    EXPECT_STREQ(S("x\xC3\xA9")->UTF8String(), "x\xC3\xA9");
}

TEST(NSStringTest, Utf16UnitsAndBackAndValidity) {
    // As many units as utf16Length counts, invalid bytes as U+FFFD.
    struct Case {
        const char* utf8;
        std::u16string units;
        bool valid;
    };
    // The surrogate pair for the bytes F0 9F 98 80 follows from U+1F600: less 0x10000 that is
    // 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00. The
    // overlong E0 80 AF is still decoded by its bits, to 0x2F or '/', so the units alone don't
    // show that a text was invalid; isValidUTF8 has to say so.
    const Case cases[] = {
        {"a\xC3\xA9", u"a\u00E9", true},
        {"\xE4\xB8\xAD", u"\u4E2D", true},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00", true},
        {"\xFF" "a", u"\uFFFDa", false},
        {"\xE4\xB8", u"\uFFFD\uFFFD", false},       // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD", false},       // overlong lead
        {"\xE0\x80\xAF", u"/", false},             // overlong three-byte form
        {"\xED\xA0\x80", u"\xD800", false},        // a surrogate written out
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD", false},  // above U+10FFFF
        {"\xEF\xBF\xBF", u"\uFFFF", true},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(NSString::utf16FromUTF8(c.utf8), c.units);
        // Converter and counter have to agree on invalid input as well: F4 90 80 80 gives two
        // U+FFFD and a length of 2.
        EXPECT_EQ(NSString::utf16FromUTF8(c.utf8).size(), NSString::utf16Length(c.utf8));
        EXPECT_EQ(NSString::isValidUTF8(c.utf8), c.valid);
        if (c.valid) {
            EXPECT_EQ(NSString::utf8FromUTF16(c.units), c.utf8);
        }
    }
    // A lone surrogate unit has no UTF-8 form and turns into EF BF BD, the encoding of U+FFFD. The
    // literal is split so that the 'b' isn't read as a fifth hex digit.
    EXPECT_EQ(NSString::utf8FromUTF16(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b");  // unpaired surrogate
    EXPECT_EQ(NSString::utf8FromUTF16(u"\xDC00"), "\xEF\xBF\xBD");
}

TEST(NSStringTest, EqualityAndHashByValue) {
    NSString* a = S("key");
    NSString* b = NSString::stringWithString(a);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(S("Key")));
    EXPECT_FALSE(a->isEqual(NSNumber::numberWithInt(1)));
    // The cast picks the const char* overload, as the function also accepts a std::string_view. A
    // null pointer gives a null string, not an empty one.
    EXPECT_EQ(NSString::stringWithUTF8String(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_STREQ(NSString::stringWithFormat("%d-%d", 3, 14)->UTF8String(), "3-14");
    Ref<NSObject> c = Ref<NSObject>::adopt(a->copy());
    EXPECT_TRUE(c->isEqual(a));
    EXPECT_EQ(c->retainCount(), 1u);
}

TEST(NSNumberTest, KindsAndConversions) {
    NSNumber* i = NSNumber::numberWithInt(-7);
    EXPECT_EQ(i->kind(), NSNumber::Kind::Integer);
    EXPECT_EQ(i->intValue(), -7);
    EXPECT_FLOAT_EQ(i->floatValue(), -7.0f);
    EXPECT_TRUE(i->boolValue());
    // With a 32-bit unsigned the conversion wraps modulo 2^32: -7 becomes 4294967289.
    EXPECT_EQ(i->unsignedIntValue(), static_cast<unsigned>(-7));

    NSNumber* d = NSNumber::numberWithDouble(2.9);
    // Fractions are cut toward zero, so -2.9 gives -2 where rounding down would give -3.
    EXPECT_EQ(d->intValue(), 2);
    EXPECT_EQ(NSNumber::numberWithDouble(-2.9)->intValue(), -2);
    // A plain C++ cast of 1e20 or NaN to an integer is undefined, so the class has to settle these
    // itself: too large stops at INT_MAX, NaN gives 0.
    EXPECT_EQ(NSNumber::numberWithDouble(1e20)->intValue(), INT_MAX);
    EXPECT_EQ(NSNumber::numberWithDouble(NAN)->longLongValue(), 0);
    // Truth is taken from the double, not from its integer part, which is 0 here.
    EXPECT_TRUE(NSNumber::numberWithDouble(0.1)->boolValue());
    EXPECT_FALSE(NSNumber::numberWithDouble(0.0)->boolValue());

    NSNumber* b = NSNumber::numberWithBool(true);
    EXPECT_EQ(b->kind(), NSNumber::Kind::Bool);
    EXPECT_EQ(b->intValue(), 1);
    EXPECT_EQ(NSNumber::numberWithLongLong(5000000000LL)->longLongValue(), 5000000000LL);
    EXPECT_EQ(NSNumber::numberWithFloat(0.5f)->doubleValue(), 0.5);
    EXPECT_EQ(NSNumber::numberWithDouble(0.1)->stringValue(), "0.1");
    EXPECT_EQ(i->stringValue(), "-7");
}

TEST(NSNumberTest, EqualityByNumericValue) {
    EXPECT_TRUE(NSNumber::numberWithInt(1)->isEqual(NSNumber::numberWithDouble(1.0)));
    EXPECT_TRUE(NSNumber::numberWithInt(1)->isEqual(NSNumber::numberWithBool(true)));
    // Equal objects must hash alike, so the hash can't depend on whether an integer or a double is
    // stored.
    EXPECT_EQ(NSNumber::numberWithInt(1)->hash(), NSNumber::numberWithDouble(1.0)->hash());
    EXPECT_FALSE(NSNumber::numberWithInt(1)->isEqual(NSNumber::numberWithDouble(1.5)));
    EXPECT_FALSE(NSNumber::numberWithInt(1)->isEqual(S("1")));
    // -1 means the receiver is smaller. Cutting 2.5 to 2 before comparing would give a tie.
    EXPECT_EQ(NSNumber::numberWithInt(2)->compare(NSNumber::numberWithDouble(2.5)), -1);
}

TEST(NSDataTest, BytesEqualityAndFiles) {
    const uint8_t raw[] = {0, 1, 2, 255};
    NSData* d = NSData::dataWithBytes(raw, sizeof raw);
    EXPECT_EQ(d->length(), 4u);
    EXPECT_EQ(d->bytes()[3], 255);
    EXPECT_TRUE(d->isEqual(NSData::dataWithData(d)));
    NSMutableData* m = NSMutableData::data();
    m->appendBytes(raw, 2);
    m->appendData(d);
    EXPECT_EQ(m->length(), 6u);
    EXPECT_FALSE(m->isEqual(d));

    std::string path = testing::TempDir() + "/nsdata_test.bin";
    // Stops the test on failure, as the checks below read this file.
    ASSERT_TRUE(d->writeToFile(path, true));
    NSData* back = NSData::dataWithContentsOfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqualToData(d));
    EXPECT_EQ(NSData::dataWithContentsOfFile(path + ".missing"), nullptr);
    EXPECT_EQ(NSData::dataWithContentsOfFile(testing::TempDir()), nullptr);  // a folder
}

TEST(NSNullTest, SharedAndEqual) {
    EXPECT_EQ(NSNull::null(), NSNull::null());
    // The test asks only for equality, so copy may return the shared object or a new one.
    Ref<NSObject> other = Ref<NSObject>::adopt(NSNull::null()->copy());
    EXPECT_TRUE(NSNull::null()->isEqual(other));
    EXPECT_FALSE(NSNull::null()->isEqual(NSNumber::numberWithInt(0)));
}

TEST(NSValueTest, BoxesAPointByValue) {
    NSValue* v = NSValue::valueWithCGPoint(ccp(1.5f, -2));
    EXPECT_EQ(v->CGPointValue(), ccp(1.5f, -2));
    EXPECT_TRUE(v->isEqual(NSValue::valueWithCGPoint(ccp(1.5f, -2))));
    EXPECT_FALSE(v->isEqual(NSValue::valueWithCGPoint(ccp(1.5f, 2))));
    EXPECT_FALSE(v->isEqual(NSNumber::numberWithInt(1)));
    Ref<NSObject> copy = Ref<NSObject>::adopt(v->copy());
    EXPECT_NE(copy.get(), v);
    EXPECT_TRUE(copy->isEqual(v));
    EXPECT_EQ(copy->hash(), v->hash());
    EXPECT_EQ(v->description(), "{1.5, -2}");
}

TEST(NSDateTest, ReferenceDate) {
    // Adds one minute to the reference date, 2001-01-01 00:00 UTC, given here as seconds since
    // 1970.
    NSDate* d = NSDate::dateWithTimeIntervalSince1970(NSDate::kTimeIntervalSince1970 + 60);
    EXPECT_DOUBLE_EQ(d->timeIntervalSinceReferenceDate(), 60.0);
    EXPECT_EQ(d->description(), "2001-01-01 00:01:00 +0000");
    EXPECT_TRUE(d->isEqual(NSDate::dateWithTimeIntervalSinceReferenceDate(60)));
    // The date was made a moment ago, so the interval is about zero or slightly negative; the
    // check sets only an upper bound.
    EXPECT_LT(NSDate::date()->timeIntervalSinceNow(), 1.0);
}

TEST(NSArrayTest, BuildQueryAndMutate) {
    NSString* a = S("a");
    NSNumber* two = NSNumber::numberWithInt(2);
    // The list ends at the first nullptr, so "ignored" never gets in and the count is 2.
    NSArray* arr = NSArray::arrayWithObjects({a, two, nullptr, S("ignored")});
    ASSERT_EQ(arr->count(), 2u);
    EXPECT_EQ(arr->objectAtIndex(1), two);
    EXPECT_EQ(arr->indexOfObject(S("a")), 0u);               // by value
    // S makes a new string object here, so a search by pointer finds nothing although the text
    // matches.
    EXPECT_EQ(arr->indexOfObjectIdenticalTo(S("a")), NSNotFound);
    EXPECT_TRUE(arr->containsObject(NSNumber::numberWithDouble(2.0)));
    EXPECT_EQ(arr->lastObject(), two);
    EXPECT_THROW(arr->objectAtIndex(2), NSException);

    NSMutableArray* m = NSMutableArray::arrayWithArray(arr);
    m->addObject(a);
    m->insertObject(S("first"), 0);
    EXPECT_EQ(m->count(), 4u);
    m->removeObject(S("a"));  // every equal element
    ASSERT_EQ(m->count(), 2u);
    EXPECT_STREQ(static_cast<NSString*>(m->objectAtIndex(0))->UTF8String(), "first");
    m->removeObjectAtIndex(0);
    EXPECT_EQ(m->objectAtIndex(0), two);
    EXPECT_THROW(m->insertObject(a, 5), NSException);
    EXPECT_THROW(m->addObject(nullptr), NSException);
    m->removeAllObjects();
    EXPECT_EQ(m->count(), 0u);
    EXPECT_EQ(m->lastObject(), nullptr);
    m->removeLastObject();  // nothing to do

    std::vector<NSObject*> seen;
    for (NSObject* o : *arr) seen.push_back(o);
    EXPECT_EQ(seen, (std::vector<NSObject*>{a, two}));
}

TEST(NSArrayTest, RetainsElementsAndReleasesThemOnRemoval) {
    // Starts with a count of 1 that belongs to the test until the release at the end.
    auto* o = new NSObject();
    {
        // Declared first so that it's destroyed last: copy lets go of its elements, then the drain
        // frees m.
        AutoreleasePool pool;
        NSMutableArray* m = NSMutableArray::array();
        m->addObject(o);
        m->addObject(o);
        EXPECT_EQ(o->retainCount(), 3u);
        m->removeObjectIdenticalTo(o);
        // Both entries go in one call, not just the first.
        EXPECT_EQ(o->retainCount(), 1u);
        m->addObject(o);
        Ref<NSObject> copy = Ref<NSObject>::adopt(m->copy());
        EXPECT_NE(dynamic_cast<NSArray*>(copy.get()), nullptr);
        EXPECT_EQ(dynamic_cast<NSMutableArray*>(copy.get()), nullptr);
        EXPECT_EQ(o->retainCount(), 3u);
    }
    EXPECT_EQ(o->retainCount(), 1u);
    o->release();
}

TEST(NSArrayTest, EqualityIsElementWise) {
    NSArray* a = NSArray::arrayWithObjects({S("x"), NSNumber::numberWithInt(1)});
    NSArray* b = NSMutableArray::arrayWithObjects({S("x"), NSNumber::numberWithDouble(1.0)});
    NSArray* c = NSArray::arrayWithObjects({S("x")});
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(c));
    NSArray* sorted = NSArray::arrayWithObjects({NSNumber::numberWithInt(3), NSNumber::numberWithInt(1)})
                          ->sortedArrayUsingComparator([](NSObject* x, NSObject* y) {
                              // Works as a less-than test: true puts x before y, so {3, 1} becomes
                              // {1, 3}.
                              return static_cast<NSNumber*>(x)->intValue() < static_cast<NSNumber*>(y)->intValue();
                          });
    EXPECT_EQ(static_cast<NSNumber*>(sorted->objectAtIndex(0))->intValue(), 1);
}

TEST(NSDictionaryTest, InsertionOrderedStringKeys) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(NSNumber::numberWithInt(1), "b");
    d->setObject(NSNumber::numberWithInt(2), "a");
    d->setObject(NSNumber::numberWithInt(3), S("c"));
    d->setObject(NSNumber::numberWithInt(4), "b");  // replacing keeps the place
    ASSERT_EQ(d->count(), 3u);
    std::vector<std::string> keys;
    for (const auto& [k, v] : *d) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(static_cast<NSNumber*>(d->objectForKey("b"))->intValue(), 4);
    EXPECT_EQ(d->objectForKey("zz"), nullptr);
    EXPECT_EQ(d->valueForKey("c"), d->objectForKey(S("c")));

    d->removeObjectForKey("b");
    EXPECT_EQ(d->objectForKey("b"), nullptr);
    EXPECT_EQ(static_cast<NSNumber*>(d->objectForKey("c"))->intValue(), 3);  // index repaired after removal
    NSArray* all = d->allKeys();
    ASSERT_EQ(all->count(), 2u);
    EXPECT_TRUE(all->objectAtIndex(0)->isEqual(S("a")));
    // A null passed to setValue removes the key, while setObject throws on null below.
    d->setValue(nullptr, "a");
    EXPECT_EQ(d->count(), 1u);
    EXPECT_THROW(d->setObject(nullptr, "x"), NSException);

    NSDictionary* e = NSDictionary::dictionaryWithEntries({{"c", NSNumber::numberWithDouble(3.0)}});
    EXPECT_TRUE(e->isEqual(d));
    // Objects come first and keys second; lists of different length give nullptr, as the last
    // check shows.
    NSDictionary* z = NSDictionary::dictionaryWithObjects(NSArray::arrayWithObjects({S("v")}), NSArray::arrayWithObjects({S("k")}));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(z->objectForKey("k")->isEqual(S("v")));
    EXPECT_EQ(NSDictionary::dictionaryWithObjects(NSArray::array(), NSArray::arrayWithObjects({S("k")})), nullptr);
}

TEST(FoundationTest, NoLeaksAfterDrain) {
    // Objects alive before the test are in both counts, so only those made inside the block
    // matter.
    long before = NSObject::liveObjectCount();
    {
        AutoreleasePool pool;
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        d->setObject(NSArray::arrayWithObjects({S("x"), NSData::data(), NSDate::date()}), "list");
        Ref<NSObject> copy = Ref<NSObject>::adopt(d->copy());
        Ref<NSObject> mcopy = Ref<NSObject>::adopt(d->mutableCopy());
    }
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

}  // namespace

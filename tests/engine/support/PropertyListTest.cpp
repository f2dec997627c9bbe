/*
 * Feeds the property-list reader and writer well-formed, borderline and broken input in both the
 * binary and the XML format. One reference value, sample(), matches the XML text in kXml, and most
 * round trips write it, read it back and compare. Binary lists that the writer would not produce
 * are built byte by byte with the helpers from BinaryPlist.h, and deep XML with repeat and nest.
 * Refusals are checked by a null result together with the ok flag, which is often set to true
 * beforehand so that a reader that leaves it alone is caught.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstring>
#include <random>

#include "support/Foundation.h"
#include "support/PropertyList.h"

#include "BinaryPlist.h"

namespace {

using testplist::bplist;
using testplist::chain;

// Passes the length along instead of relying on a terminator, so text with zero bytes in it
// reaches the reader whole.
Value readText(const std::string& s, bool* ok = nullptr) { return PropertyList::read(s.data(), s.size(), ok); }

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `levels` nested arrays around an integer, inside a plist element, after `prefix`.
std::string nest(int levels, const std::string& prefix = "") {
    // With two levels the element holds an array in an array in which the integer sits. The prefix
    // goes before the opening plist tag, so whatever it contains comes ahead of every array
    // counted here.
    return prefix + "<plist version=\"1.0\">" + repeat("<array>", levels) + "<integer>1</integer>" +
           repeat("</array>", levels) + "</plist>";
}

// Holds the same entries in the same order as sample(). The accented letter is a character
// reference while the Chinese text is raw UTF-8, so both ways of writing text are read. The number
// under "big" is 2^53 + 1, which a double cannot hold: a reader that went through one would answer
// 9007199254740992.
const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>name</key><string>caf&#233; 中文</string>
  <key>count</key><integer>42</integer>
  <key>negative</key><integer>-7</integer>
  <key>big</key><integer>9007199254740993</integer>
  <key>ratio</key><real>0.25</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>when</key><date>2013-05-01T12:00:00Z</date>
  <key>blob</key><data>AAEC/w==</data>
  <key>list</key><array><string>a</string><integer>2</integer><array/></array>
  <key>empty</key><dict/>
</dict>
</plist>
)";

// Dates count seconds from the start of 2001: 4503 days of 86400 seconds up to 1 May 2013, plus
// 43200 for noon, make 389102400. The data entry passes its length of 4 because its first byte is
// zero, which would end a C string at once.
Value sample() {
    return Value::dictionary({
        {"name", "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87"},
        {"count", 42},
        {"negative", -7},
        {"big", int64_t{9007199254740993}},
        {"ratio", 0.25},
        {"yes", true},
        {"no", false},
        {"when", Value::date(389102400.0)},  // 2013-05-01T12:00:00Z
        {"blob", Value::data("\x00\x01\x02\xff", 4)},
        {"list", Value::array({"a", 2, Value::array()})},
        {"empty", Value::dictionary()},
    });
}

TEST(PropertyListTest, ReadsXmlWithEveryKind) {
    bool ok = false;
    Value v = readText(kXml, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(v, sample());
    // The kinds are asked for separately because equal values need not be of one kind: Value(true)
    // equals Value(1), so the comparison above would also pass if a boolean came back as a number.
    EXPECT_TRUE(v["yes"].isBool());
    EXPECT_TRUE(v["when"].isDate());
    EXPECT_TRUE(v["blob"].isData());
    EXPECT_TRUE(v["empty"].isDictionary());
    // Dictionaries compare equal whatever the order of their keys, so the order has to be looked
    // at on its own.
    std::vector<std::string> keys;
    for (auto& [k, e] : v.asDictionary()) keys.push_back(k);
    EXPECT_EQ(keys.front(), "name");
    EXPECT_EQ(keys.back(), "empty");  // file order kept
}

TEST(PropertyListTest, BinaryAndXmlRoundTrip) {
    for (auto format : {PropertyList::Format::Binary, PropertyList::Format::XML}) {
        bool ok = false;
        std::vector<uint8_t> bytes = PropertyList::write(sample(), format, &ok);
        ASSERT_TRUE(ok);
        if (format == PropertyList::Format::Binary) {
            // Both formats go through the same read call, so the signature is what shows that the
            // binary format was really written.
            EXPECT_EQ(std::memcmp(bytes.data(), "bplist00", 8), 0);
        }
        Value back = PropertyList::read(bytes.data(), bytes.size(), &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(back, sample());
        EXPECT_EQ(back["negative"].longLongValue(), -7);
    }
}

TEST(PropertyListTest, DatesKeepMicrosecondsAndNegativeValues) {
    // Times are seconds from the start of 2001, so those before it are negative; -978307200 is the
    // start of 1970, 11323 days earlier. The fractions on both sides of zero show whether rounding
    // treats the two alike.
    for (double t : {0.0, 1.5, -1.25, -978307200.0, 123456.000001}) {
        Value v = Value::array({Value::date(t)});
        for (auto format : {PropertyList::Format::Binary, PropertyList::Format::XML}) {
            std::vector<uint8_t> bytes = PropertyList::write(v, format);
            Value back = PropertyList::read(bytes.data(), bytes.size());
            ASSERT_TRUE(back[0].isDate()) << t;
            // XML dates carry whole seconds only.
            double tolerance = format == PropertyList::Format::XML ? 1.0 : 1e-6;
            EXPECT_NEAR(back[0].dateValue(), t, tolerance) << t;
        }
    }
}

// A property list has no plain kind for a UID in Value, so it appears as a dictionary whose one
// key is CF$UID, and the writer turns that form back into a UID. Reading and writing must agree on
// it, or references inside an archive would become ordinary dictionaries.
TEST(PropertyListTest, UidsReadAsCFUIDDictionariesAndWriteBack) {
    Value v = Value::dictionary({{"ref", Value::dictionary({{"CF$UID", 3}})}});
    std::vector<uint8_t> bin = PropertyList::write(v, PropertyList::Format::Binary);
    ASSERT_FALSE(bin.empty());
    // A UID of one byte has the marker 0x80.
    EXPECT_NE(std::find(bin.begin(), bin.end(), 0x80), bin.end());
    Value back = PropertyList::read(bin.data(), bin.size());
    EXPECT_EQ(back["ref"]["CF$UID"].intValue(), 3);
    // And through XML, where libplist itself would lose the UID.
    std::vector<uint8_t> xml = PropertyList::write(back, PropertyList::Format::XML);
    Value again = PropertyList::read(xml.data(), xml.size());
    std::vector<uint8_t> bin2 = PropertyList::write(again, PropertyList::Format::Binary);
    // Equal bytes show more than equal values would: after the trip through XML the entry is once
    // more written as a UID and not as a dictionary with a number in it.
    EXPECT_EQ(bin, bin2);
}

// Only a dictionary whose one key is "CF$UID" with an integer in 0 .. 2^32 − 1 is written as a UID; any
// other dictionary that holds that key (an extra key, a negative or too large number, text, a real) stays a
// dictionary with all its keys, in both formats.
TEST(PropertyListTest, OnlyALoneIntegerCFUIDIsWrittenAsAUid) {
    struct Case {
        const char* what;
        Value dict;
        bool uid;
    };
    // The rows stand on both sides of each limit: 4294967295 is the largest number four bytes hold
    // and 4294967296 the first that needs more. The extra key is tried before and after CF$UID, so
    // looking only at the first or the last key is not enough.
    const Case cases[] = {
        {"lone", Value::dictionary({{"CF$UID", 3}}), true},
        {"zero", Value::dictionary({{"CF$UID", 0}}), true},
        {"largest", Value::dictionary({{"CF$UID", int64_t{4294967295}}}), true},
        {"extra key after", Value::dictionary({{"CF$UID", 3}, {"x", 1}}), false},
        {"extra key before", Value::dictionary({{"a", 1}, {"CF$UID", 3}}), false},
        {"negative", Value::dictionary({{"CF$UID", -1}}), false},
        {"one past the largest", Value::dictionary({{"CF$UID", int64_t{4294967296}}}), false},
        {"text", Value::dictionary({{"CF$UID", "3"}}), false},
        {"real", Value::dictionary({{"CF$UID", 3.0}}), false},
    };
    for (const Case& c : cases) {
        for (auto format : {PropertyList::Format::Binary, PropertyList::Format::XML}) {
            const bool binary = format == PropertyList::Format::Binary;
            SCOPED_TRACE(std::string(c.what) + (binary ? " (binary)" : " (XML)"));
            // Wrapped in an array so that the dictionary is an ordinary item of a list, found
            // again as item 0 on both sides.
            const std::vector<uint8_t> bytes = PropertyList::write(Value::array({c.dict}), format);
            ASSERT_FALSE(bytes.empty());
            // Reading back cannot tell the two forms apart, because a UID also returns as a CF$UID
            // dictionary. The bytes are therefore given to libplist directly and the kind of the
            // node is compared.
            if (binary) {  // the object's kind as written
                plist_t root = nullptr;
                plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
                ASSERT_NE(root, nullptr);
                EXPECT_EQ(plist_get_node_type(plist_array_get_item(root, 0)) == PLIST_UID, c.uid);
                // Frees the whole tree; the item taken from the array belongs to it and must not
                // be freed by itself.
                plist_free(root);
            }
            const Value back = PropertyList::read(bytes.data(), bytes.size());
            EXPECT_TRUE(back[0] == c.dict) << back[0].size() << " keys back";
        }
    }
}

// A null is refused at the top, inside an array and inside a dictionary, and the whole write fails
// with no bytes instead of leaving the entry out. A caller that may hold nulls has to remove them
// first.
TEST(PropertyListTest, NullCannotBeWritten) {
    bool ok = true;
    EXPECT_TRUE(PropertyList::write(Value(), PropertyList::Format::XML, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(PropertyList::write(Value::array({1, Value()}), PropertyList::Format::Binary, &ok).empty());
    EXPECT_FALSE(PropertyList::writeFile(Value::dictionary({{"n", Value()}}), testing::TempDir() + "/null.plist"));
}

TEST(PropertyListTest, InvalidUtf8IsRepairedOnWrite) {
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one. The lone byte FF is not valid UTF-8 and comes back as the three bytes EF BF BD, the
    // replacement character, with its neighbours untouched.
    std::vector<uint8_t> bin = PropertyList::write(Value::array({"a\xFF" "b"}), PropertyList::Format::Binary);
    Value back = PropertyList::read(bin.data(), bin.size());
    EXPECT_EQ(back[0].asString(), "a\xEF\xBF\xBD" "b");
}

// Takes one value through a file, into Foundation collections, out to a second file and back. The
// typed loaders answer null when the root is of another kind or the file is missing, while
// readFile answers a null Value.
TEST(PropertyListTest, FilesAndFoundationCollections) {
    std::string path = testing::TempDir() + "/plist_test.plist";
    ASSERT_TRUE(PropertyList::writeFile(sample(), path, PropertyList::Format::Binary));
    NSDictionary* d = NSDictionary::dictionaryWithContentsOfFile(path);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(dynamic_cast<NSMutableDictionary*>(d), nullptr);
    EXPECT_EQ(static_cast<NSNumber*>(d->objectForKey("count"))->intValue(), 42);
    EXPECT_EQ(NSArray::arrayWithContentsOfFile(path), nullptr);  // the root is no array

    std::string path2 = testing::TempDir() + "/plist_test2.plist";
    ASSERT_TRUE(d->writeToFile(path2, true));
    EXPECT_EQ(PropertyList::readFile(path2), sample());
    EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(path2 + ".missing"), nullptr);
    EXPECT_TRUE(PropertyList::readFile(path2 + ".missing").isNull());

    NSMutableArray* withObject = NSMutableArray::arrayWithObjects({NSString::string(), new NSObject()});
    // The array holds a reference of its own, so the one from new is given up here; otherwise the
    // object would outlive the array.
    withObject->lastObject()->release();
    EXPECT_FALSE(withObject->writeToFile(path2, true));  // not a property-list object
}

// In an object's first byte the high four bits give the kind and the low four a size or count: A8
// is an array of eight, 13 an integer of 2^3 bytes, 22 a real of 2^2 bytes, D1 a dictionary of one
// key and one value. References are positions in the list, counted from 0 for the root. Object 10
// is an array that refers to object 2 again, so "x" is reached twice, which is allowed because no
// cycle arises.
TEST(PropertyListTest, HandMadeBinaryIsRead) {
    // [5, "x", -2 (8 bytes), 2.5f, date -1.25, "é" in UTF-16, {"k": UID 7}, [shared "x" again]]
    auto b = bplist({
        {0xA8, 1, 2, 3, 4, 5, 6, 7, 10},
        {0x10, 5},
        {0x51, 'x'},
        {0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE},
        {0x22, 0x40, 0x20, 0x00, 0x00},
        {0x33, 0xBF, 0xF4, 0, 0, 0, 0, 0, 0},
        {0x61, 0x00, 0xE9},
        {0xD1, 8, 9},
        {0x51, 'k'},
        {0x80, 7},
        {0xA1, 2},
    });
    bool ok = false;
    Value v = PropertyList::read(b.data(), b.size(), &ok);
    ASSERT_TRUE(ok);
    Value expected = Value::array({5, "x", -2, 2.5, Value::date(-1.25), "\xC3\xA9",
                                   Value::dictionary({{"k", Value::dictionary({{"CF$UID", 7}})}}), Value::array({"x"})});
    EXPECT_EQ(v, expected);
    EXPECT_TRUE(v[4].isDate());
}

// A writer widens offsets, object references and UIDs with a list's size and object count; the widest
// size counts each at 4 bytes: the list's bytes and what every narrower one would gain. The hand-made lists
// have 2-byte offsets (2 more each) and references of the width given.
TEST(PropertyListTest, TheWidestSizeCountsEveryOffsetReferenceAndUidAtFourBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> list;
        uint64_t gain;
    };
    // A low half of F says that the count does not fit there and follows as an integer object,
    // here 10 0F for fifteen. All fifteen references then name object 1.
    std::vector<uint8_t> fifteen = {0xAF, 0x10, 15};
    for (int i = 0; i < 15; ++i) fifteen.push_back(1);
    // The gain is written as offsets first, then references, then UIDs. For the UIDs row, four
    // objects gain 2 bytes each, three references 3 each, and the UIDs of one, two and four bytes
    // gain 3, 2 and 0: 8 + 9 + 5 = 22. In a dictionary both the key and the value are references,
    // so one entry counts as two.
    const Case cases[] = {
        {"one integer", bplist({{0x10, 5}}), 2},
        {"a text and a real", bplist({{0xA2, 1, 2}, {0x53, 'a', 'b', 'c'}, {0x23, 0, 0, 0, 0, 0, 0, 0, 0}}), 3 * 2 + 2 * 3},
        {"a dictionary of one", bplist({{0xD1, 1, 2}, {0x51, 'k'}, {0x10, 1}}), 3 * 2 + 2 * 3},
        {"UIDs of one, two and four bytes", bplist({{0xA3, 1, 2, 3}, {0x80, 7}, {0x81, 1, 0}, {0x83, 0, 1, 0, 0}}),
         4 * 2 + 3 * 3 + 3 + 2 + 0},
        {"fifteen references, the length written apart", bplist({fifteen, {0x10, 1}}), 2 * 2 + 15 * 3},
        {"two-byte references", bplist({{0xA2, 0, 1, 0, 2}, {0x10, 1}, {0x10, 2}}, 0, 2), 3 * 2 + 2 * 2},
        {"four-byte references", bplist({{0xA1, 0, 0, 0, 1}, {0x10, 1}}, 0, 4), 2 * 2},
        // A length may be written apart however small; here the last object is an empty array so written, its
        // length's last byte the last before the offsets.
        {"an empty array, its length written apart, just before the offsets", bplist({{0xA1, 1}, {0xAF, 0x10, 0}}),
         2 * 2 + 1 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader must accept each list first, so that the sizes below are measured on valid
        // input and a mistake in the hand-made bytes shows up here.
        ASSERT_TRUE(PropertyList::read(c.list.data(), c.list.size()).isArray() ||
                    PropertyList::read(c.list.data(), c.list.size()).isDictionary() ||
                    PropertyList::read(c.list.data(), c.list.size()).isInteger());
        EXPECT_EQ(PropertyList::widestBinarySize(c.list.data(), c.list.size()), c.list.size() + c.gain);
    }
    // Picks the last row by its position, so a row added above it would shift this index.
    EXPECT_EQ(PropertyList::read(cases[7].list.data(), cases[7].list.size()), Value::array({Value::array({})}));
    // What is no binary list measures 0.
    const std::string text = "not a list";
    EXPECT_EQ(PropertyList::widestBinarySize(text.data(), text.size()), 0u);
    std::vector<uint8_t> badOffset = bplist({{0x10, 5}});
    // The trailer takes the last 32 bytes and the offset table ends right before it, so this is
    // the low byte of the one two-byte offset.
    badOffset[badOffset.size() - 32 - 1] = 0xFF;  // the only offset points into the table
    EXPECT_EQ(PropertyList::widestBinarySize(badOffset.data(), badOffset.size()), 0u);
    // A list the writer made: at least its own size.
    const std::vector<uint8_t> written = PropertyList::write(sample(), PropertyList::Format::Binary);
    ASSERT_FALSE(written.empty());
    EXPECT_GT(PropertyList::widestBinarySize(written.data(), written.size()), written.size());
}

TEST(PropertyListTest, HostileBinaryIsRejected) {
    // Each array holds its successor twice: libplist would copy the last object 2^40 times.
    std::vector<std::vector<uint8_t>> doubling;
    // Array i names object i + 1 twice, so the last one, number 39, leads to object 40, the
    // integer added after the loop. The input stays tiny, and only following every reference makes
    // it grow.
    for (uint8_t i = 0; i < 40; ++i) doubling.push_back({0xA2, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 1)});
    doubling.push_back({0x10, 1});
    // Most rows are a single fault in an otherwise proper list. In the row with the huge string,
    // the length is 2^63 - 1, so adding it to a position before comparing it with the end could
    // overflow; in the row after it, the list has one object but names number 5 as its root.
    const std::vector<uint8_t> cases[] = {
        bplist(doubling),
        bplist({{0xA1, 0}}),                       // an array holding itself
        bplist({{0xA1, 1}, {0xA1, 0}}),            // a longer cycle
        bplist({{0xA1, 9}}),                       // reference out of range
        bplist({{0xD1, 1, 2}, {0x10, 1}, {0x10, 2}}),  // a key that is no string
        bplist({{0x5F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}),  // huge string length
        bplist({{0x10, 1}}, 5),                    // top object out of range
        bplist({{0xC1, 0}}),                       // sets are not supported
    };
    for (const auto& c : cases) {
        bool ok = true;
        EXPECT_TRUE(PropertyList::read(c.data(), c.size(), &ok).isNull());
        EXPECT_FALSE(ok);
    }
    bool ok = false;
    // The depth limit is inclusive: kMaxDepth levels are read and one more is refused, so the test
    // holds whatever value the constant has.
    auto fine = chain(Value::kMaxDepth);
    Value v = PropertyList::read(fine.data(), fine.size(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(v.isArray());
    auto tooDeep = chain(Value::kMaxDepth + 1);
    EXPECT_TRUE(PropertyList::read(tooDeep.data(), tooDeep.size(), &ok).isNull());
    EXPECT_FALSE(ok);
}

// Every array is closed, so the text is well formed and depth is the only ground for refusing it.
// The shallow text that follows shows that closing tags and self-closing ones bring the count down
// again, since neighbours must not add up.
TEST(PropertyListTest, DeepXmlIsRejected) {
    std::string deep = "<plist version=\"1.0\">";
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    for (int i = 0; i < 100000; ++i) deep += "</array>";
    deep += "</plist>";
    bool ok = true;
    EXPECT_TRUE(readText(deep, &ok).isNull());
    EXPECT_FALSE(ok);
    std::string fine = "<plist version=\"1.0\"><array><array/><dict></dict><array></array></array></plist>";
    EXPECT_EQ(readText(fine, &ok), Value::array({Value::array(), Value::dictionary(), Value::array()}));
    EXPECT_TRUE(ok);
}

TEST(PropertyListTest, XmlNestingIsCountedAsTheParserCountsIt) {
    const int deep = 200000;  // far beyond what the parser's recursion survives
    bool ok = true;
    // Closing tags the parser never sees must not pay for openers it does see.
    const std::string hidden[] = {
        "<!-- " + repeat("</array>", deep) + " -->",
        "<plist><array><string><![CDATA[" + repeat("</array>", deep) + "]]></string></array></plist>",
        "<?pi " + repeat("</array>", deep) + "?>",
        "<?xml version=\"1.0\" note=\"?>" + repeat("</array>", deep) + "\"?>",
        "<!DOCTYPE plist \">" + repeat("</array>", deep) + "\">",
    };
    for (const std::string& prefix : hidden) {
        // Only the start of the prefix is shown on failure, as the whole is over a million
        // characters long.
        EXPECT_TRUE(readText(nest(deep, prefix), &ok).isNull()) << prefix.substr(0, 24);
        EXPECT_FALSE(ok);
    }
    // What the guard cannot judge is refused, even when shallow.
    const std::string unjudged[] = {
        "<plist><array><!-- never closed </array></plist>",
        "<plist><array><string><![CDATA[ never closed </string></array></plist>",
        "<?xml version=\"1.0\"",
        "<!DOCTYPE plist [ <!ENTITY e \"x\"> ]><plist><array/></plist>",
        "<plist><!ELEMENT x><array/></plist>",
        "<plist></array><array><array></array></array></plist>",
        "<plist><array a=\"/>\"><integer>1</integer></array></plist>",
        "<plist><array a='>'></array></plist>",
        "<plist><array<array>></array></plist>",
    };
    for (const std::string& text : unjudged) {
        EXPECT_TRUE(readText(text, &ok).isNull()) << text;
        EXPECT_FALSE(ok) << text;
    }
    // Tags inside comments are not counted: the limit is exact.
    const std::string openers = "<?pi x='1'?><!-- " + repeat("<array>", 2000) + " -->";
    Value v = readText(nest(Value::kMaxDepth, openers), &ok);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(v.isArray());
    EXPECT_TRUE(readText(nest(Value::kMaxDepth + 1, openers), &ok).isNull());
    EXPECT_FALSE(ok);
    // The CDATA section gives its contents as plain text, so the string joins to "a<dict>b" and no
    // dictionary opens, while the comment in it adds nothing. Spaces before the end of a tag, as
    // in "<array />" and "</dict >", do not change its meaning.
    EXPECT_EQ(readText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version='1.0'><array><string>a<![CDATA[<dict>]]>b"
                       "<!-- </array> --></string><array /><dict></dict ></array></plist>",
                       &ok),
              Value::array({"a<dict>b", Value::array(), Value::dictionary()}));
    EXPECT_TRUE(ok);
}

// Cuts and random changes are there to provoke crashes and bad memory access, so for changed input
// the result is not looked at: a changed byte can still leave a valid list.
TEST(PropertyListTest, TruncatedAndMutatedInputNeverCrashes) {
    std::vector<uint8_t> bin = PropertyList::write(sample(), PropertyList::Format::Binary);
    std::vector<uint8_t> xml = PropertyList::write(sample(), PropertyList::Format::XML);
    for (std::size_t n = 0; n < bin.size(); ++n) {
        bool ok = true;
        PropertyList::read(bin.data(), n, &ok);
        EXPECT_FALSE(ok) << n;  // a binary list needs its trailer
    }
    for (std::size_t n = 0; n < xml.size(); n += 7) PropertyList::read(xml.data(), n);
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        // Odd rounds damage the binary list and even ones the XML, a thousand each, always from an
        // intact copy so that the damage does not pile up.
        std::vector<uint8_t> m = round % 2 ? bin : xml;
        for (int k = 0; k < 4; ++k) m[rng() % m.size()] = static_cast<uint8_t>(rng());
        PropertyList::read(m.data(), m.size());
    }
    const std::string garbage[] = {"", "bplist00", "<plist>", "not a plist at all", std::string(64, '\0')};
    for (const auto& g : garbage) {
        bool ok = true;
        EXPECT_TRUE(readText(g, &ok).isNull());
        EXPECT_FALSE(ok);
    }
}

}  // namespace

/*
 * Checks the string helpers: searching, prefix and case comparison, Base64, clock texts,
 * percent-encoding and making strings from raw bytes. Texts are held as UTF-8, but positions and
 * lengths are expected in UTF-16 units, so many cases use characters whose two counts differ.
 * Conversions that can fail answer an optional, which keeps an empty result apart from a refused
 * input. The larger groups are tables: a struct describes a case, a parameterised fixture carries
 * it, and one test body runs for each row.
 */
#include <gtest/gtest.h>

#include <climits>

#include "KXUtility/NSString+KXCategories.h"
#include "support/NSData.h"

namespace {
using namespace NSString_KXAdditionalUtility;
using std::nullopt;
using std::optional;
using std::string;

// The expected value is the index of the last match counted from the start of the text: "a.b.c"
// has dots at 1 and 3 and gives 3. No match gives -1.
struct IndexCase {
    const char* text;
    char c;
    int32_t expected;
};
class LastIndexOfChar : public ::testing::TestWithParam<IndexCase> {};
TEST_P(LastIndexOfChar, CountsUTF16UnitsFromTheEnd) {
    EXPECT_EQ(lastIndexOfChar(GetParam().text, GetParam().c), GetParam().expected);
}
// The last row searches for 0xC3, which is the first byte of é in UTF-8 but not a character of the
// text. A search over bytes would wrongly find it at 1.
INSTANTIATE_TEST_SUITE_P(Table, LastIndexOfChar,
                         ::testing::Values(IndexCase{"a.b.c", '.', 3}, IndexCase{"abc", '.', -1},
                                           IndexCase{"", '.', -1}, IndexCase{".", '.', 0},
                                           IndexCase{"\xC3\xA9.x", '.', 1},          // é is one unit
                                           IndexCase{"\xF0\x9F\x98\x80.x", '.', 2},  // an emoji is two
                                           IndexCase{"a\xC3\xA9", static_cast<char>(0xC3), -1}));

// With caseSensitive false, ASCII letters match in either case; other characters must still be
// equal.
struct PrefixCase {
    const char* text;
    const char* prefix;
    bool caseSensitive;
    bool expected;
};
class StartWith : public ::testing::TestWithParam<PrefixCase> {};
TEST_P(StartWith, ComparesLowBytesWithAsciiFolding) {
    const auto& c = GetParam();
    EXPECT_EQ(startWith(c.text, c.prefix, c.caseSensitive), c.expected) << c.text << " / " << c.prefix;
}
// An empty prefix matches any text, the empty one included, and a prefix longer than the text does
// not match.
INSTANTIATE_TEST_SUITE_P(
    Table, StartWith,
    ::testing::Values(PrefixCase{"HELLO world", "hello", false, true}, PrefixCase{"HELLO world", "hello", true, false},
                      PrefixCase{"HELLO world", "HELLO", true, true}, PrefixCase{"abc", "", true, true},
                      PrefixCase{"", "", false, true}, PrefixCase{"ab", "abc", false, false},
                      PrefixCase{"a", "A", true, false}, PrefixCase{"a", "A", false, true},
                      // Only letters fold: '[' and '{' differ by 32 but are not letters.
                      PrefixCase{"[x", "{", false, false}, PrefixCase{"@x", "`", false, false},
                      // The low 8 bits of U+0141 are 0x41, 'A'.
                      PrefixCase{"\xC5\x81x", "A", true, true},
                      // Lengths count UTF-16 units: é (one unit) is not shorter than "x".
                      PrefixCase{"\xC3\xA9", "xy", false, false}));

// Leaving out the third argument must mean the same as passing true.
TEST(StringCategories, StartWithDefaultsToCaseSensitive) {
    EXPECT_FALSE(startWith("Hello", "hello"));
    EXPECT_TRUE(startWith("hello", "hell"));
}

TEST(StringCategories, EqualsFamily) {
    EXPECT_TRUE(equals("abc", "abc"));
    EXPECT_FALSE(equals("abc", "ABC"));
    EXPECT_TRUE(equalsByCaseInsensitive("en0", "EN0"));
    // The literals are split because a hex escape takes in all hex digits that follow it, and the
    // c of "cole" is one. Unlike startWith, this comparison folds letters outside ASCII as well.
    EXPECT_TRUE(equalsByCaseInsensitive("\xC3\x89" "cole", "\xC3\xA9" "COLE"));  // École / éCOLE
    EXPECT_FALSE(equalsByCaseInsensitive("abc", "abd"));
    EXPECT_FALSE(equalsByCaseInsensitive("abc", "abcd"));
}

TEST(StringCategories, CharacterUtilityAtTheLetterBoundaries) {
    using namespace NSString_KXCharacterUtility;
    struct Case {
        char c;
        bool lower, upper;
        char toLower, toUpper;
    };
    // The characters just before and after A to Z and a to z, together with the ends of those
    // ranges, catch a boundary that is off by one. The last row is a byte above 0x7F, negative
    // where char is signed, which must count as no letter and come back unchanged.
    for (const Case& k : {Case{'@', false, false, '@', '@'}, Case{'A', false, true, 'a', 'A'},
                          Case{'Z', false, true, 'z', 'Z'}, Case{'[', false, false, '[', '['},
                          Case{'`', false, false, '`', '`'}, Case{'a', true, false, 'a', 'A'},
                          Case{'z', true, false, 'z', 'Z'}, Case{'{', false, false, '{', '{'},
                          Case{static_cast<char>(0xC1), false, false, static_cast<char>(0xC1), static_cast<char>(0xC1)}}) {
        // The int conversion prints the code of the character, which stays readable for the byte
        // that is not ASCII.
        EXPECT_EQ(isLowerCaseLetter(k.c), k.lower) << int(k.c);
        EXPECT_EQ(isUpperCaseLetter(k.c), k.upper) << int(k.c);
        EXPECT_EQ(isLetter(k.c), k.lower || k.upper) << int(k.c);
        EXPECT_EQ(toLowerCase(k.c), k.toLower) << int(k.c);
        EXPECT_EQ(toUpperCase(k.c), k.toUpper) << int(k.c);
    }
}

TEST(StringCategories, SecurityBase64RoundTrips) {
    using namespace NSString_Security;
    // Three bytes fill four Base64 characters exactly; two bytes give three characters and one "="
    // of padding.
    EXPECT_EQ(stringTransfer("abc"), "YWJj");
    EXPECT_EQ(stringTransfer("ab"), "YWI=");
    EXPECT_EQ(stringTransfer(""), "");
    const string text = "h\xC3\xA9llo w\xC3\xB6rld \xE4\xBD\xA0\xE5\xA5\xBD";
    // The left side is an optional and equals the text only if it holds a value, so a refused
    // decode fails here too.
    EXPECT_EQ(stringReTransfer(stringTransfer(text)), text);
    // Empty input is valid and decodes to an empty string, which is not the same answer as none.
    EXPECT_EQ(stringReTransfer(""), optional<string>(""));
    EXPECT_EQ(stringReTransfer("//4="), nullopt);  // the bytes FF FE are not UTF-8
    EXPECT_EQ(stringReTransfer("Y="), nullopt);    // incomplete
}

TEST(StringCategories, ClockTextsDoNotWrap) {
    using namespace NSString_KXDataTime;
    EXPECT_EQ(stringInHhMmSsWithSeconds(3661), "01:01:01");
    EXPECT_EQ(stringInHhMmSsWithSeconds(0), "00:00:00");
    // 359999 is one second short of 100 hours. From there on the hours field grows wider instead
    // of starting again at 00.
    EXPECT_EQ(stringInHhMmSsWithSeconds(359999), "99:59:59");
    EXPECT_EQ(stringInHhMmSsWithSeconds(360000), "100:00:00");
    // 4294967295 seconds are 1193046 hours with 1695 left over, which is 28 minutes and 15
    // seconds.
    EXPECT_EQ(stringInHhMmSsWithSeconds(UINT32_MAX), "1193046:28:15");
    EXPECT_EQ(stringWithSeconds(3661), "01:01:01");
    // This form has no hours field, so a full hour shows as 60 minutes.
    EXPECT_EQ(stringInMmSsWithSeconds(3600), "60:00");
    EXPECT_EQ(stringInMmSsWithSeconds(59), "00:59");
    EXPECT_EQ(stringInMmSsWithSeconds(61), "01:01");
}

TEST(StringCategories, URLEncodingKeepsOnlyUnreservedCharacters) {
    using namespace NSString_KXURLEncodingDecoding;
    EXPECT_EQ(URLEncodedString("a=b&c"), "a%3Db%26c");
    EXPECT_EQ(URLEncodedString("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(URLEncodedString("!*'();:@&=+$,/?%#[] "),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20");
    // Characters outside ASCII are escaped one UTF-8 byte at a time, with capital hex digits.
    EXPECT_EQ(URLEncodedString("\xE4\xBD\xA0"), "%E4%BD%A0");
    // The length is given because a string made from the bare literal would end at the zero byte.
    // The zero must be escaped like any other byte, not end the text.
    EXPECT_EQ(URLEncodedString(string("a\0b", 3)), "a%00b");
    EXPECT_EQ(URLEncodedString(""), "");
}

// An out of nullopt means the whole text is refused; no partly decoded text comes back.
struct DecodeCase {
    const char* in;
    optional<string> out;
};
class URLDecoding : public ::testing::TestWithParam<DecodeCase> {};
TEST_P(URLDecoding, AnswersNoneForMalformedEscapesAndInvalidUTF8) {
    EXPECT_EQ(NSString_KXURLEncodingDecoding::URLDecodedString(GetParam().in), GetParam().out) << GetParam().in;
}
// A plus sign stays a plus and is not read as a space. Hex digits may be in either case. Being
// well-formed is not enough: the decoded bytes must also be valid UTF-8, so "%FF" fails, and so
// does a raw FF byte without any escape.
INSTANTIATE_TEST_SUITE_P(Table, URLDecoding,
                         ::testing::Values(DecodeCase{"a%3Db%26c", "a=b&c"}, DecodeCase{"", ""},
                                           DecodeCase{"a+b", "a+b"}, DecodeCase{"%e4%bd%a0", "\xE4\xBD\xA0"},
                                           DecodeCase{"x%20y", "x y"}, DecodeCase{"%FF", nullopt},
                                           DecodeCase{"%E4%BD", nullopt},  // cut-short sequence
                                           DecodeCase{"%", nullopt}, DecodeCase{"%4", nullopt},
                                           DecodeCase{"a%G0", nullopt}, DecodeCase{"%%41", nullopt},
                                           DecodeCase{"\xFF", nullopt},
                                           // A bad second digit, at the end and inside.
                                           DecodeCase{"%4G", nullopt}, DecodeCase{"%4Gx", nullopt},
                                           DecodeCase{"a%4", nullopt}, DecodeCase{"%41%4", nullopt},
                                           // An escape ending exactly at the end of the text.
                                           DecodeCase{"a%41", "aA"}, DecodeCase{"%41", "A"},
                                           // Each digit range at its ends, and the characters just outside.
                                           DecodeCase{"%09%0a%0f%0A%0F", "\x09\x0a\x0f\x0a\x0f"},
                                           DecodeCase{"%0/", nullopt}, DecodeCase{"%0:", nullopt},
                                           DecodeCase{"%0@", nullopt}, DecodeCase{"%0`", nullopt},
                                           DecodeCase{"%0g", nullopt}, DecodeCase{"%/0", nullopt},
                                           DecodeCase{":0", ":0"}, DecodeCase{"%:0", nullopt},
                                           DecodeCase{"%@0", nullopt}, DecodeCase{"%`0", nullopt},
                                           DecodeCase{"%g0", nullopt}, DecodeCase{"%7F", "\x7F"}));

TEST(StringCategories, URLTextRoundTrips) {
    using namespace NSString_KXURLEncodingDecoding;
    // The closing "%" would be malformed if decoded as it stands. It survives because encoding
    // turns it into "%25" first.
    const string text = "k=v&name=\xE6\xAC\xA7\xE8\xB4\x9D \xF0\x9F\x98\x80 100%";
    EXPECT_EQ(URLDecodedString(URLEncodedString(text)), text);
}

TEST(StringCategories, StringsFromData) {
    using namespace NSString_KXAdditionalInit;
    // The same word in two encodings: é is the two bytes C3 A9 in UTF-8 and the single byte E9 in
    // Latin-1.
    NSData* utf8 = NSData::dataWithBytes("\xC3\xA9t\xC3\xA9", 5);
    NSData* latin = NSData::dataWithBytes("\xE9t\xE9", 3);
    EXPECT_EQ(stringWithUTF8EncodingData(utf8), optional<string>("\xC3\xA9t\xC3\xA9"));
    // In UTF-8 an E9 byte opens a three-byte sequence, and the "t" after it cannot continue one.
    EXPECT_EQ(stringWithUTF8EncodingData(latin), nullopt);
    // The result is UTF-8 whatever the source encoding was, so the 3 bytes read become 5.
    EXPECT_EQ(stringWithData(latin, NSISOLatin1StringEncoding), optional<string>("\xC3\xA9t\xC3\xA9"));
    // ASCII ends at 7F, so the E9 bytes are refused, not replaced by something else.
    EXPECT_EQ(stringWithData(latin, NSASCIIStringEncoding), nullopt);
    EXPECT_EQ(stringWithData(NSData::dataWithBytes("ok", 2), NSASCIIStringEncoding), optional<string>("ok"));
    EXPECT_EQ(stringWithData(utf8, 10), nullopt);  // an encoding not understood here
    // No data at all is answered like undecodable data.
    EXPECT_EQ(stringWithUTF8EncodingData(nullptr), nullopt);
}

}  // namespace

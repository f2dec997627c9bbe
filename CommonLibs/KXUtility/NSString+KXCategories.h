// The common library's string categories, as free functions on UTF-8 text (the receiver comes first).
// Positions and lengths count UTF-16 units, as the platform's strings do; "none" is std::nullopt.
//
//   NSString_KXURLEncodingDecoding::URLEncodedString("a=b&c");        // "a%3Db%26c"
//   NSString_KXURLEncodingDecoding::URLDecodedString("%FF");          // none: not UTF-8
//   NSString_KXAdditionalUtility::startWith("HELLO world", "hello", false);   // true
//   NSString_KXDataTime::stringInHhMmSsWithSeconds(360000);            // "100:00:00"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NSData;

// Making strings from bytes.
namespace NSString_KXAdditionalInit {
// The platform's text-encoding numbers that are understood here; any other answers none.
enum : unsigned { NSASCIIStringEncoding = 1, NSUTF8StringEncoding = 4, NSISOLatin1StringEncoding = 5 };
// The bytes decoded in the encoding, as UTF-8; none for nil data or bytes not valid in it.
std::optional<std::string> stringWithData(const NSData* data, unsigned encoding);
std::optional<std::string> stringWithUTF8EncodingData(const NSData* data);
}  // namespace NSString_KXAdditionalInit

// Searching and comparing.
namespace NSString_KXAdditionalUtility {
// The UTF-16 index of the last character equal to `c`, or −1. A byte above 0x7F matches nothing (it is
// a negative 8-bit character, which no character equals).
int32_t lastIndexOfChar(std::string_view s, char c);
// Compares the low 8 bits of each UTF-16 unit of the prefix with the string's; case-insensitively, two
// differing units match when their low bytes agree after ASCII lowering. An empty prefix always matches.
bool startWith(std::string_view s, std::string_view prefix, bool caseSensitive = true);
// Equal after simple case folding of every character.
bool equalsByCaseInsensitive(std::string_view s, std::string_view other);
// Literally equal.
bool equals(std::string_view s, std::string_view other);
}  // namespace NSString_KXAdditionalUtility

// ASCII letter tests on one 8-bit character.
namespace NSString_KXCharacterUtility {
bool isLowerCaseLetter(char c);
bool isUpperCaseLetter(char c);
bool isLetter(char c);
char toLowerCase(char c);
char toUpperCase(char c);
}  // namespace NSString_KXCharacterUtility

// Base64 round trips of a text's UTF-8 bytes.
namespace NSString_Security {
std::string stringTransfer(std::string_view text);
// None when the decoded bytes are not UTF-8 or the encoding is incomplete.
std::optional<std::string> stringReTransfer(std::string_view base64);
}  // namespace NSString_Security

// Clock texts; hours and minutes never wrap.
namespace NSString_KXDataTime {
std::string stringInHhMmSsWithSeconds(uint32_t seconds);  // 3661 → "01:01:01", 360000 → "100:00:00"
std::string stringWithSeconds(uint32_t seconds);          // the same
std::string stringInMmSsWithSeconds(uint32_t seconds);    // 3600 → "60:00"
}  // namespace NSString_KXDataTime

// Percent escapes.
namespace NSString_KXURLEncodingDecoding {
// Every byte of the UTF-8 text except A–Z, a–z, 0–9 and "-._~" becomes %XX (upper-case hex).
std::string URLEncodedString(std::string_view s);
// Every %XX replaced by its byte; none when an escape is malformed ("%", "%4", "%G0") or the result is
// not valid UTF-8. "+" stays "+".
std::optional<std::string> URLDecodedString(std::string_view s);
}  // namespace NSString_KXURLEncodingDecoding

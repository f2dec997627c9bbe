/*
 * Converts, searches, compares and escapes text held as UTF-8 bytes, with a locale created once as
 * the only thing kept between calls. Searching and prefix tests go through utf16Units, which
 * expands what codePoints yields, so positions are UTF-16 units and not bytes; case-insensitive
 * equality stops at code points and folds those. The functions that turn raw, Base64 or
 * percent-escaped bytes into text either check the bytes or build UTF-8 from them, and answer
 * nullopt on failure.
 */
#include "KXUtility/NSString+KXCategories.h"

#include <locale.h>
#include <wctype.h>

#include <cstdio>
#include <vector>

#include "support/NSData.h"
#include "support/NSString.h"
#include "support/base64.h"

namespace {

// Code points of UTF-8 text; a byte that starts no well-formed sequence stands for itself.
std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = NSString::utf8SequenceLength(s, i);
        const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
        switch (len) {
            case 1: out.push_back(b(0)); break;
            // The lead byte gives its low bits and each continuation byte six more: C3 A9 becomes
            // (3 << 6) | 0x29 = 0xE9.
            case 2: out.push_back(((b(0) & 0x1F) << 6) | (b(1) & 0x3F)); break;
            case 3: out.push_back(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F)); break;
            case 4:
                out.push_back(((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F));
                break;
            // Setting the length to 1 keeps the loop moving even if the reported length was 0.
            default: out.push_back(b(0)); len = 1; break;
        }
        i += len;
    }
    return out;
}

// The UTF-16 units of UTF-8 text, as the platform's strings hold them.
std::u16string utf16Units(std::string_view s) {
    std::u16string out;
    for (char32_t cp : codePoints(s)) {
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // Values from 0x10000 up need a surrogate pair: 0x1F600 leaves 0xF600, whose top bits
            // 0x3D give D83D and whose low ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    }
    return out;
}

// Unicode's simple lower-case mapping, from the C library's UTF-8 locale (ASCII only when it is absent).
char32_t foldCase(char32_t cp) {
    // Created once, on first use, and kept for the life of the process; a null result sends every
    // call to the ASCII branch below.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 && cp <= 0x10FFFF) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8));
    return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
}

// Gives 0 to 15 for a hex digit in either case and -1 for any other character, so callers must
// test the sign before combining digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace NSString_KXAdditionalInit {

std::optional<std::string> stringWithData(const NSData* data, unsigned encoding) {
    if (!data) return std::nullopt;
    // A view, not a copy: the text is copied only once the bytes have passed the check for their
    // encoding.
    std::string_view bytes(reinterpret_cast<const char*>(data->bytes()), data->length());
    switch (encoding) {
        case NSUTF8StringEncoding:
            if (!NSString::isValidUTF8(bytes)) return std::nullopt;
            return std::string(bytes);
        case NSASCIIStringEncoding:
            for (unsigned char c : bytes)
                if (c > 0x7F) return std::nullopt;
            return std::string(bytes);
        case NSISOLatin1StringEncoding: {
            std::string out;
            for (unsigned char c : bytes) {
                if (c < 0x80) {
                    out.push_back(static_cast<char>(c));
                } else {
                    // A Latin-1 byte is its own code point, so 0x80 and above always takes two
                    // UTF-8 bytes: 0xE9 becomes C3 A9.
                    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                }
            }
            return out;
        }
        default: return std::nullopt;
    }
}

std::optional<std::string> stringWithUTF8EncodingData(const NSData* data) {
    return stringWithData(data, NSUTF8StringEncoding);
}

}  // namespace NSString_KXAdditionalInit

namespace NSString_KXAdditionalUtility {

int32_t lastIndexOfChar(std::string_view s, char c) {
    // Where char is signed, 0xE9 would otherwise widen to 0xFFE9 below and could match that unit.
    if (static_cast<unsigned char>(c) > 0x7F) return -1;
    const std::u16string units = utf16Units(s);
    // Counting down from size to 1 and reading i - 1 keeps the unsigned index from wrapping, and
    // empty text falls straight through to -1. In "a😀a" the last "a" is at 3, because the emoji
    // takes two units.
    for (std::size_t i = units.size(); i > 0; --i)
        if (units[i - 1] == static_cast<char16_t>(c)) return static_cast<int32_t>(i - 1);
    return -1;
}

bool startWith(std::string_view s, std::string_view prefix, bool caseSensitive) {
    const std::u16string text = utf16Units(s), head = utf16Units(prefix);
    // Also keeps text[i] in range in the loop, which runs over the prefix's length.
    if (text.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i) {
        // Only the low byte takes part, so U+0141 compares as 0x41, the same as "A".
        const char a = static_cast<char>(head[i] & 0xFF), b = static_cast<char>(text[i] & 0xFF);
        if (a == b) continue;
        if (caseSensitive) return false;
        if (NSString_KXCharacterUtility::toLowerCase(a) != NSString_KXCharacterUtility::toLowerCase(b)) return false;
    }
    return true;
}

bool equalsByCaseInsensitive(std::string_view s, std::string_view other) {
    const std::vector<char32_t> a = codePoints(s), b = codePoints(other);
    // Counts are of code points, and folding maps one to one, so "ß" (one) never equals "SS"
    // (two).
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

// Compares bytes without normalising: a precomposed "é" differs from "e" followed by a combining
// accent.
bool equals(std::string_view s, std::string_view other) { return s == other; }

}  // namespace NSString_KXAdditionalUtility

namespace NSString_KXCharacterUtility {

bool isLowerCaseLetter(char c) { return c >= 'a' && c <= 'z'; }
bool isUpperCaseLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isLowerCaseLetter(c) || isUpperCaseLetter(c); }
// Upper and lower case lie 32 apart in ASCII ("A" is 65, "a" is 97); anything but an upper-case
// letter comes back unchanged.
char toLowerCase(char c) { return isUpperCaseLetter(c) ? static_cast<char>(c + 32) : c; }
char toUpperCase(char c) { return isLowerCaseLetter(c) ? static_cast<char>(c - 32) : c; }

}  // namespace NSString_KXCharacterUtility

namespace NSString_Security {

std::string stringTransfer(std::string_view text) {
    return ccEncodeBase64(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::optional<std::string> stringReTransfer(std::string_view base64) {
    // The decoder takes 32-bit lengths; this bound keeps both the input size and the buffer size
    // computed from it within range of the casts below.
    if (base64.size() > 0xFFFFFFFFu / 2) return std::nullopt;
    // Four Base64 characters carry three bytes, and the extra 3 covers rounding: 8 characters get
    // 9 bytes of room for at most 6 decoded.
    std::string out(base64.size() * 3 / 4 + 3, '\0');
    unsigned int written = 0;
    if (ccBase64DecodeInto(reinterpret_cast<const unsigned char*>(base64.data()),
                           static_cast<unsigned int>(base64.size()), reinterpret_cast<unsigned char*>(out.data()),
                           static_cast<unsigned int>(out.size()), &written) != 0)
        return std::nullopt;
    // Drops the unused zero bytes at the end, so that only decoded bytes are checked and returned.
    out.resize(written);
    if (!NSString::isValidUTF8(out)) return std::nullopt;
    return out;
}

}  // namespace NSString_Security

namespace NSString_KXDataTime {

std::string stringInHhMmSsWithSeconds(uint32_t seconds) {
    // The largest input, 4294967295, prints as "1193046:28:15", well within the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return buf;
}

std::string stringWithSeconds(uint32_t seconds) { return stringInHhMmSsWithSeconds(seconds); }

std::string stringInMmSsWithSeconds(uint32_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u", seconds / 60, seconds % 60);
    return buf;
}

}  // namespace NSString_KXDataTime

namespace NSString_KXURLEncodingDecoding {

std::string URLEncodedString(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    // The unsigned type matters: a negative char shifted right would index before the start of the
    // hex table.
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High digit first: "=" is 0x3D, so indexes 3 and 13 give "%3D".
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::optional<std::string> URLDecodedString(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // An escape needs three characters counting the "%"; i is below the size here, so the
        // subtraction cannot wrap.
        if (s.size() - i < 3) return std::nullopt;
        const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits; the loop's own increment passes the "%".
        i += 2;
    }
    // Checked only once everything is decoded, since one character may span several escapes, as in
    // "%C3%A9".
    if (!NSString::isValidUTF8(out)) return std::nullopt;
    return out;
}

}  // namespace NSString_KXURLEncodingDecoding

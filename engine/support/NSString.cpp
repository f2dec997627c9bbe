/*
 * Stores text as UTF-8 bytes and does three jobs on it: building string objects, reading leading
 * numbers, and converting to and from UTF-16. The factories end in stringWithUTF8String, which
 * creates the object and fills it once. The number readers are static functions over plain text
 * that scan by hand, so the process locale has no influence. Measuring and converting share one
 * decoding step, utf8StepAt, which keeps the counted length and the produced units equal. Strict
 * validation adds range checks on top of that same step.
 */
#include "support/NSString.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <locale.h>
#include <vector>

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t skipSpace(std::string_view t, std::size_t i = 0) {
    while (i < t.size() && isSpace(t[i])) ++i;
    return i;
}

locale_t cLocale() {
    // Made once on first use and kept for the life of the process. strtod_l needs it so that "1.5"
    // reads as 1.5 even where the current locale writes a decimal comma.
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return loc;
}
}  // namespace

NSString* NSString::string() { return stringWithUTF8String(std::string_view()); }

NSString* NSString::stringWithUTF8String(const char* utf8) {
    if (!utf8) return nullptr;
    return stringWithUTF8String(std::string_view(utf8));
}

NSString* NSString::stringWithUTF8String(std::string_view utf8) {
    return obelCreate<NSString>([&](NSString* s) { return s->initWithUTF8String(utf8); });
}

NSString* NSString::stringWithString(NSString* other) {
    if (!other) return nullptr;
    return stringWithUTF8String(std::string_view(other->_s));
}

NSString* NSString::stringWithString(std::string_view utf8) { return stringWithUTF8String(utf8); }

NSString* NSString::stringWithFormat(const char* format, ...) {
    if (!format) return nullptr;
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    // The first vsnprintf only measures and uses up its argument list, so the second pass needs
    // its own copy, taken before that call.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        // One extra byte for the terminating NUL that vsnprintf writes, trimmed off again
        // afterwards. A formatting error (negative n) or an empty result skips this and gives the
        // empty string.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap2);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(ap2);
    return stringWithUTF8String(std::string_view(out));
}

bool NSString::isEqual(const NSObject* other) const {
    if (other == this) return true;
    // Null and objects of another class fail the cast and compare unequal.
    auto* s = dynamic_cast<const NSString*>(other);
    return s && s->_s == _s;
}

std::size_t NSString::hash() const { return std::hash<std::string>()(_s); }

NSObject* NSString::copy() const {
    auto* s = new NSString();
    s->_s = _s;
    return s;
}

long long NSString::longLongValue(std::string_view t) {
    std::size_t i = skipSpace(t);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Accumulate as a negative number so LLONG_MIN fits; saturate on overflow.
    long long v = 0;
    bool overflow = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        int d = t[i] - '0';
        if (overflow) continue;
        // Tests before multiplying whether v * 10 - d would pass LLONG_MIN. With v at
        // -922337203685477580, a digit 8 still fits and lands exactly on LLONG_MIN, while for 9
        // the limit becomes -922337203685477579 and overflow is set.
        if (v < (LLONG_MIN + d) / 10) { overflow = true; continue; }
        v = v * 10 - d;
    }
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    // LLONG_MIN has no positive counterpart, so "9223372036854775808" without a minus answers
    // LLONG_MAX instead of being negated.
    if (!negative) return v == LLONG_MIN ? LLONG_MAX : -v;
    return v;
}

int NSString::intValue(std::string_view t) {
    // Clamps rather than truncates: "3000000000" gives INT_MAX, not the low 32 bits.
    long long v = longLongValue(t);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double NSString::doubleValue(std::string_view t) {
    // Take the decimal prefix ourselves (no hex, inf or nan), then convert it in the C locale.
    std::size_t i = skipSpace(t);
    std::size_t start = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++digits; }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++digits; }
    }
    // Digits on either side of the point count together, so ".5" and "5." are numbers while "."
    // and "-" are not.
    if (digits == 0) return 0.0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        // The exponent is taken only if a digit follows it. Looking ahead with j leaves i in front
        // of the "e" otherwise, so "2e+x" converts "2" and "2e3x" converts "2e3".
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) {
            while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
            i = j;
        }
    }
    std::string prefix(t.substr(start, i - start));
    return strtod_l(prefix.c_str(), nullptr, cLocale());
}

bool NSString::boolValue(std::string_view t) {
    std::size_t i = skipSpace(t);
    // Zeros are skipped after the sign, so "-007" is true because of the 7, while "000" runs off
    // the end and "0.5" stops at the point; both are false.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && t[i] == '0') ++i;
    if (i >= t.size()) return false;
    char c = t[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

namespace {
// One step of lenient UTF-8 decoding at s[i]: the bytes it takes, the UTF-16 units it counts as, and its
// value. A sequence cut short or with bad continuation bytes is one invalid byte (one unit, not ok).
struct UTF8Step {
    std::size_t bytes = 1, units = 1;
    uint32_t value = 0;
    bool ok = true;
};
UTF8Step utf8StepAt(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    UTF8Step step;
    // The lead byte alone fixes length and units: a four-byte sequence becomes a surrogate pair,
    // hence two units. Bytes such as 0xC0, 0xC1 and 0xF5 upwards match no range and fall to the
    // last branch as invalid.
    if (c >= 0xF0 && c <= 0xF4) { step.bytes = 4; step.units = 2; step.value = c & 0x07u; }
    else if (c >= 0xE0 && c <= 0xEF) { step.bytes = 3; step.value = c & 0x0Fu; }
    else if (c >= 0xC2 && c <= 0xDF) { step.bytes = 2; step.value = c & 0x1Fu; }
    else { step.value = c; step.ok = c < 0x80; return step; }
    bool whole = i + step.bytes <= s.size();
    for (std::size_t k = 1; whole && k < step.bytes; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) whole = false;
        step.value = (step.value << 6) | (b & 0x3Fu);
    }
    // Takes just the lead byte, so decoding resumes at the very next one: for E2 41 the result is
    // one invalid unit and then "A".
    if (!whole) return {1, 1, c, false};
    return step;
}
}  // namespace

std::size_t NSString::utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const UTF8Step step = utf8StepAt(s, i);
        n += step.units;
        i += step.bytes;
    }
    return n;
}

std::size_t NSString::utf8SequenceLength(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    const UTF8Step step = utf8StepAt(s, i);
    if (!step.ok) return 0;
    // The lenient step checks only the byte pattern, so the ranges are tested here. E0 80 80 has
    // the right shape but decodes to 0, below 0x800, and is refused.
    const uint32_t v = step.value;
    if (step.bytes == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) return 0;  // overlong, surrogate
    if (step.bytes == 4 && (v < 0x10000 || v > 0x10FFFF)) return 0;               // overlong, > U+10FFFF
    return step.bytes;
}

std::u16string NSString::utf16FromUTF8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const UTF8Step step = utf8StepAt(s, i);
        i += step.bytes;
        if (!step.ok) {
            out.push_back(u'\uFFFD');
        } else if (step.units == 1) {
            out.push_back(static_cast<char16_t>(step.value));
        } else if (step.value < 0x10000 || step.value > 0x10FFFF) {
            // Two units, as utf16Length counts them, even for a value outside the supplementary planes.
            out.push_back(u'\uFFFD');
            out.push_back(u'\uFFFD');
        } else {
            // Splits the 20 bits left after subtracting 0x10000: U+1F600 leaves 0xF600, giving
            // 0xD83D and 0xDE00.
            const uint32_t v = step.value - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::string NSString::utf8FromUTF16(std::u16string_view u) {
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        uint32_t v = u[i];
        if (v >= 0xD800 && v <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            // Inverse of the split in utf16FromUTF8. The low half is consumed here too, otherwise
            // the next round would see it as unpaired.
            v = 0x10000 + ((v - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (v >= 0xD800 && v <= 0xDFFF) {
            v = 0xFFFD;
        }
        if (v < 0x80) {
            out.push_back(static_cast<char>(v));
        } else if (v < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (v >> 6)));
            out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
        } else if (v < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (v >> 12)));
            out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (v >> 18)));
            out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
        }
    }
    return out;
}

bool NSString::isValidUTF8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8SequenceLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

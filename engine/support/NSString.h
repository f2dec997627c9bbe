// An immutable text object: UTF-8 inside, lengths counted in UTF-16 units like the platform's strings.
//
// Usage:
//   NSString* s = NSString::stringWithUTF8String("12 apples");
//   s->intValue();            // 12 (leading number; 0 when there is none)
//   s->UTF8String();          // "12 apples"
//   s->length();              // 9 (UTF-16 code units)
// Equality and hash are by value, so strings work as dictionary keys and in `containsObject`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/NSObject.h"

class NSString : public NSObject {
public:
    static NSString* string();
    static NSString* stringWithUTF8String(const char* utf8);  // nullptr → nil
    static NSString* stringWithUTF8String(std::string_view utf8);
    static NSString* stringWithString(NSString* other);       // nil → nil
    static NSString* stringWithString(std::string_view utf8);
    // printf-style formatting (no %@).
    static NSString* stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    bool initWithUTF8String(std::string_view utf8) { _s.assign(utf8.data(), utf8.size()); return true; }

    const char* UTF8String() const { return _s.c_str(); }
    const std::string& str() const { return _s; }
    // Number of UTF-16 code units.
    std::size_t length() const { return utf16Length(_s); }
    bool isEqualToString(const NSString* other) const { return other && other->_s == _s; }
    bool isEqualToString(std::string_view other) const { return _s == other; }

    // Foundation's conversions: leading white space skipped, then the longest number prefix; 0 when none.
    int intValue() const { return intValue(_s); }
    long integerValue() const { return static_cast<long>(longLongValue(_s)); }
    long long longLongValue() const { return longLongValue(_s); }
    float floatValue() const { return static_cast<float>(doubleValue(_s)); }
    double doubleValue() const { return doubleValue(_s); }
    // YES when, after white space, a sign and leading zeros, the text starts with Y, y, T, t or 1-9.
    bool boolValue() const { return boolValue(_s); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    NSObject* copy() const override;
    std::string description() const override { return _s; }

    // The same conversions on plain text, shared with Value.
    static int intValue(std::string_view text);
    static long long longLongValue(std::string_view text);
    static double doubleValue(std::string_view text);
    static bool boolValue(std::string_view text);
    // UTF-16 length of UTF-8 text (an invalid byte counts as one unit).
    static std::size_t utf16Length(std::string_view utf8);
    // The length (1 to 4) of the well-formed UTF-8 sequence starting at byte `at` of `text`, or 0 when the
    // bytes there are not one (a stray continuation byte, a cut-short, overlong or surrogate sequence).
    static std::size_t utf8SequenceLength(std::string_view text, std::size_t at);
    static bool isValidUTF8(std::string_view text);
    // The UTF-16 code units of UTF-8 text, as many as utf16Length counts (an invalid byte gives U+FFFD).
    static std::u16string utf16FromUTF8(std::string_view utf8);
    // UTF-8 of UTF-16 code units; an unpaired surrogate becomes U+FFFD.
    static std::string utf8FromUTF16(std::u16string_view utf16);

private:
    std::string _s;
};

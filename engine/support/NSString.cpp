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
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap2);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(ap2);
    return stringWithUTF8String(std::string_view(out));
}

bool NSString::isEqual(const NSObject* other) const {
    if (other == this) return true;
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
        if (v < (LLONG_MIN + d) / 10) { overflow = true; continue; }
        v = v * 10 - d;
    }
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    if (!negative) return v == LLONG_MIN ? LLONG_MAX : -v;
    return v;
}

int NSString::intValue(std::string_view t) {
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
    if (digits == 0) return 0.0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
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
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && t[i] == '0') ++i;
    if (i >= t.size()) return false;
    char c = t[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::size_t NSString::utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = 1, units = 1;
        if (c >= 0xF0 && c <= 0xF4) { len = 4; units = 2; }
        else if (c >= 0xE0 && c <= 0xEF) len = 3;
        else if (c >= 0xC2 && c <= 0xDF) len = 2;
        // A sequence cut short or with bad continuation bytes counts one unit per byte.
        bool ok = i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
        if (!ok) { len = 1; units = 1; }
        n += units;
        i += len;
    }
    return n;
}

std::size_t NSString::utf8SequenceLength(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                          : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (len == 0 || len > s.size() - i) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    const unsigned char c1 = len > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
    if (len == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return 0;  // overlong, surrogate
    if (len == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))) return 0;  // overlong, > U+10FFFF
    return len;
}

bool NSString::isValidUTF8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8SequenceLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

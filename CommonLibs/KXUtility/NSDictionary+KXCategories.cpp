#include "KXUtility/NSDictionary+KXCategories.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "KXUtility/NSString+KXCategories.h"
#include "support/NSString.h"

namespace {
// The value under the key when it is a number, else nullptr.
const Value* numberFor(const Value& dict, std::string_view key) {
    if (!dict.isDictionary()) return nullptr;
    const Value* v = dict.asDictionary().find(key);
    return v && v->isNumber() ? v : nullptr;
}

// The number under the key converted by `convert`, else the default.
template <class T, class Convert>
T numberOr(const Value& dict, std::string_view key, T defaultValue, Convert convert) {
    const Value* v = numberFor(dict, key);
    return v ? static_cast<T>(convert(*v)) : defaultValue;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

// UTF-16 order of UTF-8 texts: byte order except that characters above U+FFFF (4-byte sequences, held as
// surrogates from 0xD800) sort below U+E000–U+FFFF (3-byte sequences from 0xEE).
int utf16Rank(unsigned char lead) {
    if (lead >= 0xF0) return 0xED8;  // between 0xED (up to U+D7FF) and 0xEE (from U+E000)
    return lead * 16;
}
bool utf16Less(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        // Only lead bytes can differ first in a way that changes the order; continuation bytes compare
        // in byte order like the units they build.
        const bool leads = (x & 0xC0) != 0x80 && (y & 0xC0) != 0x80;
        if (leads && (x >= 0xEE || y >= 0xEE) && (x >= 0xF0) != (y >= 0xF0)) return utf16Rank(x) < utf16Rank(y);
        return x < y;
    }
    return a.size() < b.size();
}
}  // namespace

namespace NSDictionary_ExtentionReading {

int32_t integerForKey(const Value& dict, std::string_view key, int32_t defaultValue) {
    return numberOr(dict, key, defaultValue, [](const Value& v) { return v.intValue(); });
}

uint32_t unsignedIntegerForKey(const Value& dict, std::string_view key, uint32_t defaultValue) {
    return numberOr(dict, key, defaultValue, [](const Value& v) { return v.unsignedIntValue(); });
}

uint32_t uintegerForKey(const Value& dict, std::string_view key) { return unsignedIntegerForKey(dict, key); }

float floatForKey(const Value& dict, std::string_view key, float defaultValue) {
    return numberOr(dict, key, defaultValue, [](const Value& v) { return v.floatValue(); });
}

double doubleForKey(const Value& dict, std::string_view key, double defaultValue) {
    return numberOr(dict, key, defaultValue, [](const Value& v) { return v.doubleValue(); });
}

bool boolForKey(const Value& dict, std::string_view key, bool defaultValue) {
    // Told apart by the value's type: no sentinel is drawn from the C library's random generator.
    return numberOr(dict, key, defaultValue, [](const Value& v) { return v.intValue() != 0; });
}

int64_t longLongForKey(const Value& dict, std::string_view key, int64_t defaultValue) {
    return numberOr(dict, key, defaultValue, [](const Value& v) { return static_cast<int64_t>(v.longLongValue()); });
}

uint64_t unsignedLongLongForKey(const Value& dict, std::string_view key, uint64_t defaultValue) {
    const Value* v = numberFor(dict, key);
    if (!v) return defaultValue;
    if (v->isReal()) {
        const double d = v->doubleValue();
        // Reals of 2^63 and above (how large unsigned values are kept) convert without saturating early.
        if (d >= 9223372036854775808.0) return d >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(d);
    }
    return static_cast<uint64_t>(v->longLongValue());
}

}  // namespace NSDictionary_ExtentionReading

namespace NSDictionary_ExtentionWritting {

void setInteger(Value& dict, int32_t value, std::string_view key) { dict.set(key, Value(value)); }
void setUInteger(Value& dict, uint32_t value, std::string_view key) { dict.set(key, Value(value)); }
void setFloat(Value& dict, float value, std::string_view key) { dict.set(key, Value(value)); }
void setBool(Value& dict, bool value, std::string_view key) { dict.set(key, Value(value)); }
void setDouble(Value& dict, double value, std::string_view key) { dict.set(key, Value(value)); }
void setLongLong(Value& dict, int64_t value, std::string_view key) { dict.set(key, Value(value)); }
void setUnsignedLongLong(Value& dict, uint64_t value, std::string_view key) {
    if (value > static_cast<uint64_t>(INT64_MAX)) dict.set(key, Value(static_cast<double>(value)));
    else dict.set(key, Value(static_cast<int64_t>(value)));
}

}  // namespace NSDictionary_ExtentionWritting

namespace NSDictionary_URLQueryString {

Value parametersWithURLQueryString(std::string_view query) {
    Value result = Value::dictionary();
    for (std::string_view part : split(query, '&')) {
        const std::vector<std::string_view> pieces = split(part, '=');
        if (pieces.size() == 2) {
            // A value that does not decode is skipped rather than stored as nothing.
            if (auto value = NSString_KXURLEncodingDecoding::URLDecodedString(pieces[1]))
                result.set(pieces[0], Value(std::move(*value)));
            continue;
        }
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos || eq == 0 || eq == part.size() - 1) continue;
        result.set(part.substr(0, eq), Value(part.substr(eq + 1)));
    }
    return result;
}

}  // namespace NSDictionary_URLQueryString

namespace NSDictionary_SortKeys {

std::vector<std::string> allSortedStringKeys(const Value& dict) {
    std::vector<std::string> keys;
    if (!dict.isDictionary()) return keys;
    for (const auto& entry : dict.asDictionary()) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end(), utf16Less);
    return keys;
}

}  // namespace NSDictionary_SortKeys

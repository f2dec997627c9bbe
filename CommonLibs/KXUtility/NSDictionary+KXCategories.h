// The common library's dictionary categories, as free functions on a `Value` dictionary (the receiver
// comes first).
//
//   Value d = Value::dictionary({{"speed", 3.7}, {"lives", "5"}});
//   NSDictionary_ExtentionReading::integerForKey(d, "speed");          // 3
//   NSDictionary_ExtentionReading::integerForKey(d, "lives", 9);       // 9: a text is not a number
//   Value q = NSDictionary_URLQueryString::parametersWithURLQueryString("a=1&b=x%20y");   // {a: "1", b: "x y"}
//
// Typed reads use the value under the key only when it is a number (a boolean counts as one); anything
// else, and a missing key, gives the default. Numbers convert as the platform's numbers do: a real
// truncates towards zero, saturating at the type's limits (NaN reads as 0); a wide integer read narrower
// keeps its low bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/Value.h"

namespace NSDictionary_ExtentionReading {
int32_t integerForKey(const Value& dict, std::string_view key, int32_t defaultValue = 0);
uint32_t unsignedIntegerForKey(const Value& dict, std::string_view key, uint32_t defaultValue = 0);
uint32_t uintegerForKey(const Value& dict, std::string_view key);
float floatForKey(const Value& dict, std::string_view key, float defaultValue = 0.0f);
double doubleForKey(const Value& dict, std::string_view key, double defaultValue = 0.0);
// YES when the number's 32-bit integer value is non-zero (so 0.5 reads NO).
bool boolForKey(const Value& dict, std::string_view key, bool defaultValue = false);
int64_t longLongForKey(const Value& dict, std::string_view key, int64_t defaultValue = 0);
uint64_t unsignedLongLongForKey(const Value& dict, std::string_view key, uint64_t defaultValue = 0);
}  // namespace NSDictionary_ExtentionReading

// Each stores a number under the key, replacing what was there (a non-dictionary receiver becomes one).
namespace NSDictionary_ExtentionWritting {
void setInteger(Value& dict, int32_t value, std::string_view key);
void setUInteger(Value& dict, uint32_t value, std::string_view key);
void setFloat(Value& dict, float value, std::string_view key);
void setBool(Value& dict, bool value, std::string_view key);
void setDouble(Value& dict, double value, std::string_view key);
void setLongLong(Value& dict, int64_t value, std::string_view key);
// Values above 2^63 − 1 are kept as a real, as the platform's numbers keep them.
void setUnsignedLongLong(Value& dict, uint64_t value, std::string_view key);
}  // namespace NSDictionary_ExtentionWritting

namespace NSDictionary_URLQueryString {
// A dictionary of texts from "k=v&k2=v2". Each "&"-separated part with exactly one "=" gives the key as
// it stands and the value URL-decoded (a value that does not decode drops the part); a part with several
// "=" gives the text before the first one as the key and the rest, not decoded, as the value, unless that
// "=" is the part's first or last character; other parts are skipped. A later key replaces an earlier one.
Value parametersWithURLQueryString(std::string_view query);
}  // namespace NSDictionary_URLQueryString

namespace NSDictionary_SortKeys {
// The keys in ascending order of their UTF-16 units ("B" < "a" < "b").
std::vector<std::string> allSortedStringKeys(const Value& dict);
}  // namespace NSDictionary_SortKeys

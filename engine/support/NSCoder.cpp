/*
 * Narrows decoded 64-bit integers by clamping, so 3000000000 reads as 2147483647 instead of
 * wrapping to a negative number.
 */
#include "support/NSCoder.h"

#include <climits>

int NSCoder::decodeIntForKey(std::string_view key) {
    int64_t v = decodeInt64ForKey(key);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int32_t NSCoder::decodeInt32ForKey(std::string_view key) { return static_cast<int32_t>(decodeIntForKey(key)); }

/*
 * Turns outside sizes, files and numbers into values with fixed failure answers, keeping no state
 * between calls.
 */
#include "support/ccUtils.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/FileRead.h"

uint32_t ccNextPowerOfTwo(uint32_t n) {
    // Subtracting first keeps exact powers unchanged; the shifts then copy the top bit into all
    // lower ones. So 5 becomes 4, 7 and finally 8.
    n = n - 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

int ccReadWholeFile(const char* path, unsigned char** out) {
    *out = nullptr;
    if (!path) return -1;
    std::vector<uint8_t> bytes;
    if (platform::readFile(path, kCCMaxReadSize, bytes) != platform::FileRead::Ok) return -1;
    // An empty file still gets one byte, because malloc(0) may answer null and would look like a
    // failure.
    auto* buffer = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!buffer) return -1;
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    *out = buffer;
    return static_cast<int>(bytes.size());
}

int ccTruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

unsigned int ccTruncToUnsigned(double v) {
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(UINT_MAX)) return UINT_MAX;
    return static_cast<unsigned int>(v);
}

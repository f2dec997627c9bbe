// Small helpers shared by the resource loaders: whole-file reading and power-of-two rounding.
//
//   unsigned char* data = nullptr;
//   int len = ccReadWholeFile(path, &data);     // −1 and data == nullptr on failure
//   ... free(data);                              // buffers from these readers are malloc'd
#pragma once

#include <cstdint>

// Files and inflated data larger than this are refused rather than allocated.
constexpr uint32_t kCCMaxReadSize = 256u * 1024u * 1024u;

// The smallest power of two ≥ n; 0 gives 0, values above 2^31 wrap to 0.
uint32_t ccNextPowerOfTwo(uint32_t n);

// Reads the whole file into a new heap buffer (free it with free()). Answers its length, or −1 with
// *out == nullptr when the file cannot be opened or read, is no regular file, or is larger than
// kCCMaxReadSize.
int ccReadWholeFile(const char* path, unsigned char** out);

// Truncates toward zero into the int (unsigned) range: NaN gives 0, a value beyond the range the nearest
// limit. For numbers that come from outside data before they become integers.
int ccTruncToInt(double v);
unsigned int ccTruncToUnsigned(double v);

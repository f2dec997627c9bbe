// Base64 (standard alphabet, "=" padding). Encoding writes no line breaks. In decoding, characters
// outside the alphabet (line breaks, blanks) are skipped; the first "=" ends the text; characters left
// over without padding are dropped.
//
//   unsigned char* bytes = nullptr;
//   int len = ccDecodeBase64(text, textLength, &bytes);   // 0 and bytes == nullptr on failure
//   ... free(bytes);
#pragma once

#include <cstddef>
#include <string>

// The padded base64 text of the bytes ("" for none).
std::string ccEncodeBase64(const unsigned char* in, std::size_t length);

// Decodes into `out`, writing at most `outCapacity` bytes; *outLength is the number written.
// Answers 0 on success, 1 when the encoding is incomplete (a single character before "="),
// 2 when the output area is too small.
int ccBase64DecodeInto(const unsigned char* in, unsigned int inLength, unsigned char* out,
                       unsigned int outCapacity, unsigned int* outLength);
// Decodes into a new malloc'd buffer. Answers the decoded length, or 0 with *out == nullptr on an
// incomplete encoding or when nothing was decoded.
int ccDecodeBase64(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Decompression readers: zlib or gzip data of unknown inflated size, gzip files and CCZ files (a zlib
// stream behind a 16-byte big-endian header: "CCZ!", type 0, version < 3, reserved, inflated length).
//
//   unsigned char* pixels = nullptr;
//   int len = ccReadCczFile("sheet.pvr.ccz", &pixels);   // −1 and pixels == nullptr on failure
//   ... free(pixels);
//
// Every result is a new malloc'd buffer that the caller frees; failures leave *out null and nothing
// allocated. Corrupt, truncated or implausibly large input fails cleanly.
#pragma once

// Inflates a zlib or gzip stream (header detected), starting with a buffer of `outLengthHint` bytes and
// doubling it when full. Answers the inflated length (the buffer is not trimmed), or 0 on any error,
// including a truncated stream.
int ccInflateWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                      unsigned int outLengthHint);
// ccInflateWithHint with a 256 KiB start.
int ccInflateBuffer(const unsigned char* in, unsigned int inLength, unsigned char** out);
// Reads and inflates a gzip file (a plain file is read as is). Answers the length, or −1 (also for a
// file that is no regular file or larger than kCCMaxReadSize).
int ccReadGzipFile(const char* path, unsigned char** out);
// Decodes CCZ data held in memory. Answers the inflated length (which must equal the header's), or −1.
int ccInflateCczBuffer(const unsigned char* data, unsigned int length, unsigned char** out);
// Reads and decodes a CCZ file. Answers the header's inflated length, or −1.
int ccReadCczFile(const char* path, unsigned char** out);

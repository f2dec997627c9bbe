/*
 * Unpacks zlib, gzip and CCZ data, from memory or from a file, into a malloc buffer that the
 * caller takes over and frees. The output pointer is set to null first and filled only on success,
 * so a failed call leaves nothing to release. The plain inflaters report failure as 0, the gzip
 * and CCZ readers as -1. Sizes above kCCMaxReadSize are refused.
 */
#include "support/ZipUtils.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>

#include "platform/FileRead.h"
#include "support/ccUtils.h"

namespace {
constexpr unsigned int kInflateHint = 256 * 1024;
constexpr unsigned int kGzipChunk = 512 * 1024;
constexpr unsigned int kCczHeaderSize = 16;
}  // namespace

// Starts with a buffer of the hinted size and doubles it when inflate has filled it: with a hint
// of 256 KB, 600 KB of output takes it through 512 to 1024 KB. An empty stream also returns 0, but
// with a non-null *out that still has to be freed.
int ccInflateWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                      unsigned int outLengthHint) {
    *out = nullptr;
    if (!in) return 0;
    // A size of 0 could never grow by doubling.
    size_t bufferSize = outLengthHint > 0 ? outLengthHint : 1;
    if (bufferSize > kCCMaxReadSize) return 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (!buffer) return 0;

    z_stream d{};
    d.next_in = const_cast<Bytef*>(in);
    d.avail_in = inLength;
    d.next_out = buffer;
    d.avail_out = static_cast<uInt>(bufferSize);
    if (inflateInit2(&d, 15 + 32) != Z_OK) {  // 47: a 15-bit window, zlib or gzip header detected
        std::free(buffer);
        return 0;
    }
    for (;;) {
        int err = inflate(&d, Z_NO_FLUSH);
        if (err == Z_STREAM_END) break;
        if (err != Z_OK && err != Z_BUF_ERROR) {  // data, memory, stream error or a preset dictionary
            inflateEnd(&d);
            std::free(buffer);
            return 0;
        }
        // Output room left over means inflate ran out of input: the stream is truncated, and more room
        // would not help.
        if (d.avail_out != 0 || bufferSize * 2 > kCCMaxReadSize) {
            inflateEnd(&d);
            std::free(buffer);
            return 0;
        }
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, bufferSize * 2));
        if (!grown) {
            inflateEnd(&d);
            std::free(buffer);
            return 0;
        }
        buffer = grown;
        // bufferSize is still the old size here, which is both the offset of the new half and its
        // length, so it is doubled last.
        d.next_out = buffer + bufferSize;
        d.avail_out = static_cast<uInt>(bufferSize);
        bufferSize *= 2;
    }
    int produced = static_cast<int>(d.total_out);
    inflateEnd(&d);
    *out = buffer;
    return produced;
}

int ccInflateBuffer(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    return ccInflateWithHint(in, inLength, out, kInflateHint);
}

int ccReadGzipFile(const char* path, unsigned char** out) {
    *out = nullptr;
    // A device or FIFO would be read (or waited on) without end; a huge file is refused unread.
    const int64_t fileSize = path ? platform::regularFileSize(path) : -1;
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) > kCCMaxReadSize) return -1;
    gzFile f = gzopen(path, "rb");
    if (!f) return -1;
    size_t chunk = kGzipChunk, capacity = kGzipChunk, total = 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) {
        gzclose(f);
        return -1;
    }
    // Before each read, capacity - total equals chunk, so the read cannot pass the end of the
    // buffer. Capacity goes 512, 1536, 3584 KB. Data of exactly 512 KB takes a second read, which
    // returns 0 and ends the loop.
    for (;;) {
        int got = gzread(f, buffer + total, static_cast<unsigned>(chunk));
        if (got < 0) break;
        total += static_cast<size_t>(got);
        if (static_cast<size_t>(got) < chunk) {
            // A short read is the end of the data; a member cut off before its trailer is an error.
            int errnum = Z_OK;
            gzerror(f, &errnum);
            if (errnum != Z_OK) break;
            gzclose(f);
            *out = buffer;
            return static_cast<int>(total);
        }
        chunk *= 2;
        if (capacity + chunk > kCCMaxReadSize) break;
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, capacity + chunk));
        if (!grown) break;
        buffer = grown;
        capacity += chunk;
    }
    // The breaks above all lead here. A failed realloc leaves the old block allocated, so this
    // free covers that case too.
    std::free(buffer);
    gzclose(f);
    return -1;
}

int ccInflateCczBuffer(const unsigned char* data, unsigned int length, unsigned char** out) {
    *out = nullptr;
    if (!data || length < kCczHeaderSize) return -1;
    if (data[0] != 'C' || data[1] != 'C' || data[2] != 'Z' || data[3] != '!') return -1;
    unsigned type = (unsigned(data[4]) << 8) | data[5];
    unsigned version = (unsigned(data[6]) << 8) | data[7];
    // Header numbers are big-endian: 00 01 00 00 in these last four bytes announces 65536 unpacked
    // bytes.
    uint32_t expected = (uint32_t(data[12]) << 24) | (uint32_t(data[13]) << 16) | (uint32_t(data[14]) << 8) | data[15];
    if (type != 0 || version >= 3 || expected > kCCMaxReadSize) return -1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
    if (!buffer) return -1;
    // Goes in as the room available and comes back as the bytes written, so a stream longer than
    // announced fails in uncompress and a shorter one fails the comparison.
    uLongf produced = expected;
    int err = uncompress(buffer, &produced, data + kCczHeaderSize, length - kCczHeaderSize);
    if (err != Z_OK || produced != expected) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(expected);
}

int ccReadCczFile(const char* path, unsigned char** out) {
    *out = nullptr;
    unsigned char* file = nullptr;
    int length = ccReadWholeFile(path, &file);
    if (length < 0) return -1;
    int result = ccInflateCczBuffer(file, static_cast<unsigned>(length), out);
    std::free(file);
    return result;
}

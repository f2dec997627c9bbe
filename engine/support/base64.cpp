/*
 * Converts bytes to base64 text and back in 24-bit groups, three bytes against four 6-bit
 * characters. Decoding looks characters up in a reverse table built at compile time from the
 * encoder's alphabet, so the two directions can't disagree. The allocating decoder sizes a buffer
 * for the worst case, has the bounded decoder fill it, and hands it over only when that succeeded
 * and wrote something.
 */
#include "support/base64.h"
#include "platform/SystemLog.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> t{};
    // −1 marks a byte outside the alphabet; 0 can't, because it is the value of 'A'.
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr std::array<int8_t, 256> kTable = makeTable();
}  // namespace

std::string ccEncodeBase64(const unsigned char* d, std::size_t length) {
    std::string out;
    if (!d) return out;
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3) {
        // Absent bytes stay zero bits: "Ma" gives n = 0x4D6100, whose groups 19, 22 and 4 become
        // "TWE", and the missing third byte becomes '='.
        uint32_t n = static_cast<uint32_t>(d[i]) << 16;
        if (i + 1 < length) n |= static_cast<uint32_t>(d[i + 1]) << 8;
        if (i + 2 < length) n |= d[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < length ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < length ? kAlphabet[n & 63] : '=';
    }
    return out;
}

int ccBase64DecodeInto(const unsigned char* in, unsigned int inLength, unsigned char* out,
                       unsigned int outCapacity, unsigned int* outLength) {
    unsigned int written = 0;
    uint32_t bits = 0;
    int pending = 0;
    auto emit = [&](unsigned char byte) {
        if (written >= outCapacity) return false;
        out[written++] = byte;
        return true;
    };
    bool padded = false;
    for (unsigned int i = 0; i < inLength; ++i) {
        unsigned char c = in[i];
        if (c == '=') {
            padded = true;
            break;
        }
        int v = kTable[c];
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++pending == 4) {
            // Each conversion to unsigned char keeps the low 8 bits. A full buffer stops the group
            // midway, and the bytes that did fit stay counted.
            if (!emit(bits >> 16) || !emit(bits >> 8) || !emit(bits)) {
                *outLength = written;
                return 2;
            }
            bits = 0;
            pending = 0;
        }
    }
    int result = 0;
    if (padded) {
        // Three characters carry 18 bits, the last 2 of them filler: "TWE=" leaves 79236, so >> 10
        // gives 77 and >> 2 gives 97 in its low byte ("Ma").
        if (pending == 3) {
            if (!emit(bits >> 10) || !emit(bits >> 2)) result = 2;
        } else if (pending == 2) {
            if (!emit(bits >> 4)) result = 2;
        } else if (pending == 1) {
            platform::systemLogf("base64Decode: encoding incomplete: at least 2 bits missing");
            result = 1;
        }
    }
    *outLength = written;
    return result;
}

int ccDecodeBase64(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    *out = nullptr;
    if (!in) return 0;
    // Every 4 characters give at most 3 bytes, so length × 3 / 4 + 1 always suffices.
    size_t capacity = static_cast<size_t>(inLength) * 3 / 4 + 1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) return 0;
    unsigned int written = 0;
    int err = ccBase64DecodeInto(in, inLength, buffer, static_cast<unsigned int>(capacity), &written);
    if (err != 0) {
        std::printf("Base64Utils: error decoding\n");
        std::free(buffer);
        return 0;
    }
    if (written == 0) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(written);
}

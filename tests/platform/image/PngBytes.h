// Hand-made PNG bytes for the image tests: the signature, big-endian words and whole chunks with their CRC.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace pngbytes {

inline std::vector<uint8_t> signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

inline void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
}

// Appends one chunk: its length, type, data and the CRC of type and data.
inline void appendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The signature and the header chunk: the start of every PNG the tests make.
inline std::vector<uint8_t> start(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
    std::vector<uint8_t> out = signature();
    std::vector<uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, interlace});
    appendChunk(out, "IHDR", ihdr);
    return out;
}

}  // namespace pngbytes

// Little-endian numbers in byte buffers, whatever the machine's own order: the one place that reads and
// writes them for the file formats (saves, hand-over packs, keychain files, textures, waves, tile data).
// The reader does not check the length: the caller has made sure the bytes are there.
//
//   std::vector<uint8_t> out;
//   platform::appendLE32(out, static_cast<uint32_t>(pack));   // 4 bytes, lowest first
//   const int32_t back = platform::readLEInt32(out.data());
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

inline uint16_t readLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t readLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The two's-complement value of the four bytes.
inline int32_t readLEInt32(const uint8_t* p) { return static_cast<int32_t>(readLE32(p)); }

inline void storeLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void appendLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void appendLE32(std::vector<uint8_t>& out, uint32_t v) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    storeLE32(out.data() + at, v);
}

}  // namespace platform

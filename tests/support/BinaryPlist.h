// Binary property lists assembled byte by byte, for hostile fixtures no writer would make.
//
//   auto b = testplist::bplist({{0xA1, 1}, {0x10, 5}});   // [5]
//   PropertyList::read(b.data(), b.size());
#pragma once

#include <cstdint>
#include <vector>

namespace testplist {

// A binary plist assembled by hand: objects in order (references already encoded in `refSize`
// bytes), 2-byte offsets.
inline std::vector<uint8_t> bplist(const std::vector<std::vector<uint8_t>>& objects, uint8_t top = 0, uint8_t refSize = 1) {
    std::vector<uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint8_t> offsets;
    for (auto& o : objects) {
        offsets.push_back(static_cast<uint8_t>(out.size() >> 8));
        offsets.push_back(static_cast<uint8_t>(out.size()));
        out.insert(out.end(), o.begin(), o.end());
    }
    std::size_t table = out.size();
    out.insert(out.end(), offsets.begin(), offsets.end());
    uint8_t trailer[32] = {};
    trailer[6] = 2;
    trailer[7] = refSize;
    trailer[14] = static_cast<uint8_t>(objects.size() >> 8);
    trailer[15] = static_cast<uint8_t>(objects.size());
    trailer[23] = top;
    trailer[30] = static_cast<uint8_t>(table >> 8);
    trailer[31] = static_cast<uint8_t>(table);
    out.insert(out.end(), trailer, trailer + 32);
    return out;
}

// A chain of one-element arrays `levels` deep, ending in the integer 1.
inline std::vector<uint8_t> chain(int levels) {
    std::vector<std::vector<uint8_t>> objects;
    for (int i = 0; i < levels; ++i)
        objects.push_back({0xA1, static_cast<uint8_t>((i + 1) >> 8), static_cast<uint8_t>(i + 1)});
    objects.push_back({0x10, 1});
    return bplist(objects, 0, 2);
}

}  // namespace testplist

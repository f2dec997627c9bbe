// The golden hashes of the chains on the test bundle's levels after 600 level frames from seed 7, the same
// in-process and through the game program. A change of a rule of play (the generator, an engine, the frame
// loop) changes them: update them here on purpose and say so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace goldens {

constexpr uint64_t kWinLevelHash = 0x5c8c6875351e7b5full;   // level 0-1 "win"
constexpr uint64_t kFailLevelHash = 0x61d90ab998317e29ull;  // level 0-2 "fail"

// As the harness prints it ("hash 5c8c6875351e7b5f").
inline std::string hex(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace goldens

// The key clothes of the classic packs: the part a player wears to play each gold-mode level of a pack
// (levels 5, 11, 17 and 23), one row of four part ids a pack. The game's `GameSaveInfos::keyClothes` answers
// from this table and the content kit's clothes catalogue draws a part for every id in it, so a new pack's
// row is the only edit its key clothes need: give it four ids no other row uses.
//
//   const int32_t part = kKeyClothes[pack][1];   // the key part of the pack's level 11
#pragma once

#include <cstdint>
#include <iterator>

#include "app/LevelCounts.h"

// The gold-mode levels of a classic pack, each opened by its own key part (the columns of kKeyClothes).
inline constexpr int32_t kKeyClothesLevels[] = {5, 11, 17, 23};

inline constexpr int32_t kKeyClothes[][std::size(kKeyClothesLevels)] = {
    {50, 71, 60, 62}, {11, 51, 41, 31}, {75, 44, 63, 32}, {4, 55, 65, 13},  {57, 7, 35, 21},
    {48, 8, 66, 37},  {58, 23, 49, 67}, {80, 81, 79, 78}, {82, 83, 84, 85}, {86, 88, 89, 90},
};
static_assert(std::size(kKeyClothes) == kClassicPackCount,
              "kKeyClothes (game/app/KeyClothes.h) holds one row per classic pack: add the new pack's four key "
              "clothes part ids (ids no other row uses; the content kit draws their parts)");

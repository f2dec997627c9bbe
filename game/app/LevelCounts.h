// How many classic packs the game has and how many levels each holds: the one place they are defined. The
// record and its limits, the world pages, the score merge's range, and the content kit (a level file, a
// background, a world page and its pictures for each pack) all derive from these numbers, and every table
// that holds one value per pack checks its length against them, so a new pack is one change here and the
// build names each table still to extend; its content is the shapes it brings (docs/ARCHITECTURE.md, "A
// classic pack").
//
//   for (int pack = 0; pack < kClassicPackCount; ++pack) ...
//   static_assert(std::size(kThresholds) == kClassicPackCount, "one star threshold per pack");
#pragma once

inline constexpr int kClassicPackCount = 10;
inline constexpr int kLevelsPerClassicPack = 25;
inline constexpr int kClassicLevelCount = kClassicPackCount * kLevelsPerClassicPack;

// The level screen's own pieces: the gun and its variants with their under-glow and shadow, the aim
// pointer and line, the big gun, the fire cannon and its fireball, the score bar (panel, progress bar,
// pointers, star marks, pause button), the floating word labels, the win letters, balloons, bonus drops,
// end heads, the end-hole warning, the swap picture and the clear-particle sparks (their particle files come
// from bundle/BundleData.h).
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for a level-screen name at a scale; false when the name is not one of these pieces.
bool drawPlayArt(const std::string& name, int width, int height, int scale, Picture* out);

// The letter an end-letter picture ("end-guan.png" … "end-cheng.png", in the order they pop in) shows;
// nullptr for another name.
const char* endLetter(const std::string& name);

// Where the gun picture (60 × 90 points, muzzle down) carries its two balls: the ready ball 27.37 points
// towards the muzzle and the next ball 19.32 points behind the picture's centre (the game places them
// there, under the gun). Points from the picture's top-left corner, y down.
struct GunSeat {
    double x, y;
};
GunSeat gunReadySeat(int width, int height);
GunSeat gunNextSeat(int width, int height);
// The radius around each seat the gun leaves clear (a ball is 26 points across).
constexpr double kGunSeatClear = 14.0;

}  // namespace content

// The pictures of the classic world pages and the level grid: backgrounds and border strips, the world
// boxes with their ribbons, dots, lock and badges, the level cells, road stones, the start bubble, the
// marker, stars, coins and the grid's buttons, and the need-key and needed-stars pop-ups' pieces.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawWorldPagesArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

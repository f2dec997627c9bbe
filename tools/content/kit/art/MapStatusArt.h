// The pictures of the world map's status bar.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawMapStatusArt(const std::string& name, int width, int height, int scale, Picture* out);

// The status bar's star plate (the star over the left end of a dark tray, no plus) drawn into a w × h box at
// (x, y) of a larger picture, for a screen whose star count the game writes over the tray.
void drawStarPlate(cairo_t* cr, double x, double y, double w, double h);

}  // namespace content

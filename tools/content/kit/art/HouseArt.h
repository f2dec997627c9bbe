// The pictures of the house screen: the floors in their three looks, the ground floor and the roof, the
// sky's sun, clouds and chimney smoke, the name sign and its lights, the help, the buttons and scenery.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawHouseArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

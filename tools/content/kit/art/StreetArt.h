// The pictures of the street hub: the street backdrop and its tall-screen strips, the title board with its
// blinking bulbs, the three sliding signs with their word plates and pictograms, the back and gold-shop
// buttons, and the first-visit pointer.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawStreetArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

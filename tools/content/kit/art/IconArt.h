// The game's own marks: the application icon ("Icon.png" 57 × 57, "Icon-72.png" 72 × 72: a chain of balls
// curling towards a gold hole on a rounded square of dusk sky) and the small emblem stamped on share pictures
// ("wbfx_logo.png" 120 × 40: a row of coloured balls on a gold ribbon). Neither carries a letter.
#pragma once

#include <string>

#include "art/Art.h"

namespace content {

// Draws the picture of one of these names at its points size and scale into *out; false for other names.
bool drawIconArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

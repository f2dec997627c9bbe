// The pictures of the street's dress-up shop and VIP screen, and the two backgrounds of the dressed-girl
// share picture (day and night).
#pragma once

#include "Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawDressUpArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

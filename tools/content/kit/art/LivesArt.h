// The pictures of the lives pop-up and the lives counter.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawLivesArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

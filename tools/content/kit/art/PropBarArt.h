// The pictures of the in-level prop bar and the prop-pack pop-up.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawPropBarArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

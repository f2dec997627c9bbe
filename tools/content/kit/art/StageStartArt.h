// The pictures of the stage start pop-up and the shared pop-up frame (ksjm).
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawStageStartArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

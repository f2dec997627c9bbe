// The pictures of the pause menu and the help pages.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawPauseHelpArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

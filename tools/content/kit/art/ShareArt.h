// The pictures of the share preview and the not-enough-gold question.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawShareArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

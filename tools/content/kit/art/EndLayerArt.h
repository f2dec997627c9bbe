// The gold star of the extra-score flash ("jsjm_star_on.png", in "ewaijiafen.json"): the library's filled
// star, as large as its box.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for the star's name at a scale; false for any other name.
bool drawEndLayerArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

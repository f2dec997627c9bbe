// The pictures of the store front: the payment's waiting layer and the store-not-available panel.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawStoreArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

// The pictures of the passed-friend pop-up and the friends' gift-request list.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawFriendsPopupArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

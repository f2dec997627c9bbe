// The pictures of the friends' leaderboard strip and the connecting spinner.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawFriendsBoardArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

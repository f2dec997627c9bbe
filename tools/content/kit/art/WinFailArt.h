// The pictures of the end screens (won, lost, survival over) and of the win screen's star bar: the
// backdrop with its results board and the tall screen's two border strips, the three title ribbons and
// their glint, the caption plaques (an icon and a dotted leader; the game writes the numbers after them),
// the strawberry holes, the round buttons (next, replay, map, leaderboard) and the bar's frame, fill, marks
// and small strawberries. No picture carries a word.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawWinFailArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content

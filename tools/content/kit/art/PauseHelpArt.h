// The pictures of the pause menu and the help pages.
#pragma once

#include "art/Art.h"
#include "draw/Draw.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawPauseHelpArt(const std::string& name, int width, int height, int scale, Picture* out);

// A help picture's round tile, centred in its picture, is this many points across: the help sets the
// pictures' centres 23 points or more left of where their lines of text begin, so a tile of this size ends
// 4 points or more before the text.
inline constexpr double kHelpTileSide = 38;
// The first page's caption ("daojushuoming-hlp.png") names what gives that page's three things.
inline constexpr const char* kHelpCaptionWords[2] = {"Bonus", "drops"};
// The box of the caption's line 0 or 1 on a caption picture of that size (points, y down).
draw::Rect helpCaptionLineBox(int line, int width, int height);

}  // namespace content

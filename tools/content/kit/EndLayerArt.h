// The pictures of the level's end panel (until the win and fail screens exist): the cream panel
// ("jsjm_panel.png", a heading band on top, a well for the stars, a line for the score and a place for the
// gold), three round buttons with their pressed twins ("jsjm_{map,menu,replay,retry}_{a,b}.png": a folded
// map with a pin, a house, and a circular arrow, blue after a win and green after a fail, where trying
// again is the main choice), the stars ("jsjm_star_on.png", "jsjm_star_off.png") and the coin by the gold
// ("jsjm_coin.png"). No picture carries a word: the game writes the heading and the numbers over them.
#pragma once

#include "Art.h"

#include <string>

namespace content {

// The picture for one of the end panel's names at a scale; false for any other name.
bool drawEndLayerArt(const std::string& name, int width, int height, int scale, Picture* out);

// Where the panel picture (y down, in points of a panel of any size) keeps its parts, so the game can lay
// its labels on them: the heading band's height, and the stars' well as a band from its top to its bottom.
inline constexpr double kEndPanelBand = 46;
inline constexpr double kEndPanelWellTop = 56, kEndPanelWellBottom = 112;

}  // namespace content

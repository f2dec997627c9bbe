// The pictures of the first screens: the launch image ("Default.png", "Default-568h@2x.png"), the maker's
// logo ("velmora.png", "velmora-568h@2x.png"), the loading screen's background ("loadingbj.jpg"), tall-
// screen borders ("add-loading-0.png" below, "add-loading-1.png" above, the menu's "add-main-0/1.png"), tip
// pictures ("fresh_2.png" … "fresh_15.png"), the ten bouncing letters of "LOADING..." ("loading-0.png" …
// "loading-9.png") and the main menu's buttons (MenuArt.cpp).
#pragma once

#include <string>

#include "art/Art.h"

namespace content {

// Draws the picture of a first-screen name at its points size and scale into *out; false for other names.
bool drawFirstScreenArt(const std::string& name, int width, int height, int scale, Picture* out);

// The main menu's buttons, switches and captions ("zcd_play_a.png" …); false for other names.
bool drawMenuArt(const std::string& name, int width, int height, int scale, Picture* out);

// The title scene of the launch image at a reveal from 0 (the chain not yet in, no title) to 1 (the launch
// image itself), at any width (the layout is of a 320-point-wide screen scaled to it): the intro movie's
// frames.
Picture drawTitleFrame(int width, int height, int scale, double reveal);

// The character letter i of the loading letters shows.
inline constexpr char kLoadingLetters[] = "LOADING...";

// The row of seven balls along the bottom of the loading background: the first ball's left edge, the step
// from ball to ball, a ball's size, and the row's middle above the picture's bottom edge (points).
inline constexpr int kBallRowCount = 7;
inline constexpr double kBallRowLeft = 10, kBallRowStep = 16.5, kBallRowSize = 15, kBallRowCentre = 37;

}  // namespace content

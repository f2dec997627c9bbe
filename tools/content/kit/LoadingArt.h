// The pictures of the first screens: the launch image ("Default.png", "Default-568h@2x.png"), the maker's
// logo ("velmora.png", "velmora-568h@2x.png"), and the loading screen's background ("loadingbj.jpg"), tall-
// screen borders ("add-loading-0.png" below, "add-loading-1.png" above), tip pictures ("fresh_2.png" …
// "fresh_15.png") and the ten bouncing letters of "LOADING..." ("loading-0.png" … "loading-9.png").
#pragma once

#include <string>

#include "Art.h"

namespace content {

// Draws the picture of a first-screen name at its points size and scale into *out; false for other names.
bool drawFirstScreenArt(const std::string& name, int width, int height, int scale, Picture* out);

// The character letter i of the loading letters shows.
inline constexpr char kLoadingLetters[] = "LOADING...";

}  // namespace content

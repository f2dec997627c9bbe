// The pictures of the lives pop-up and the lives counter.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawLivesArt(const std::string& name, int width, int height, int scale, Picture* out);

// The countdown plate ("time.png") is a slim pill along the top of its picture, this many points deep with
// its outline: its text (the countdown at half size) sits high in its line, and the count on the heart
// below it rises close to the picture's foot, so the rest of the picture is left clear.
inline constexpr double kCountdownPlateDepth = 11.75;
// The counter's heart ("tilizhi_taoxin2.png") stands round the count the game writes at 0.4 of its width
// and 0.6 of its height (from its foot), so its centre lies at that width.
inline constexpr double kCounterHeartAtX = 0.4;

}  // namespace content

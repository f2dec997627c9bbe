// The ball pictures: roll frames of the seven colours, and the display colour each is drawn from.
#pragma once

#include "Art.h"

namespace content {

// Display colour of ball colour 1–8 (8: ice); grey for any other.
RGB ballColor(int colour);

// Roll frames of one colour: a turn of 360° in 120 frames (3° a frame) about the picture's x axis, so the
// surface moves along local y; a light band and a spot make the turn visible. 26 points across.
constexpr int kBallPoints = 26;
constexpr int kRollFrames = 120;
Picture drawBall(int colour, int frame, int scale);

}  // namespace content

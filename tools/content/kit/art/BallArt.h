// The ball pictures: roll frames of the seven colours, the magic faces and the special balls' overlays, the
// rainbow ball, the ball's shadow, highlight and flash, the ice, fog and bad-ball mark.
#pragma once

#include <string>

#include "draw/Picture.h"

namespace content {

// Display colour of ball colour 1–8 (8: ice); grey for any other.
RGB ballColor(int colour);

// Roll frames of one colour: a turn of 360° in 120 frames (3° a frame) about the picture's x axis, so the
// surface moves along local y; a band and a spot make the turn visible. The band is light or dark and of a
// width chosen per colour, so that colours that look alike to colour-blind players still differ in lightness
// and pattern (checked by colorcheck). 26 points across.
constexpr int kBallPoints = 26;
constexpr int kRollFrames = 120;
Picture drawBall(int colour, int frame, int scale);

// The face of a magic ball of colour 1–7 ("mb%d.png"): the ball with a dark window in the middle that the
// effect's light mark is added over.
Picture drawBallFace(int colour, int scale);

// The overlay of a special-ball code ("im<code>_<frame>.png"), 26 points: a light mark the game adds over
// the face (codes 1–20, 24), the gold rim drawn over it (48), or the ball eater itself (23). Frame 0 is the
// mark at rest; further frames animate it.
Picture drawEffectOverlay(int code, int frame, int scale);
// How many frames the code's overlay has (0 for a code without one).
int effectFrames(int code);

// The picture of a ball-related name (stem without ".png") at its points size, when it is one; false
// otherwise.
bool drawBallArt(const std::string& stem, int width, int height, int scale, Picture* out);

}  // namespace content

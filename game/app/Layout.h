// Layout of the fixed screen positions. The screens are laid out for a window of 320 × 480 points; on a
// tall window (exactly 568 points high) every fixed y is 44 points higher unless a screen gives its own
// value for the tall window.
//
//   label->setPosition(iphone5Point(160, 28.5f));       // (160, 72.5) on a tall window
//   button->setPosition(ccp(282, Y(19, 63)));           // a pair of positions: 19 or 63
//   bar->setPosition(ccp(204.25f, Y(12)));              // 12 or 56
#pragma once

#include "support/ccTypes.h"

// Whether the window is a tall one: a height of exactly 568 points.
bool isTallScreen();

// The y of a 480-point layout, or the given y of the tall layout on a tall window.
float Y(float y480, float y568);
// The y of a 480-point layout, 44 points higher on a tall window.
inline float Y(float y480) { return Y(y480, y480 + 44.0f); }

// The point with y + 44 on a tall window, else unchanged.
CGPoint iphone5Point(float x, float y);

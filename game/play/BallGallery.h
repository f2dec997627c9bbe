// Every ball colour with every effect the ball sprite can show, laid out in one node for looking at the
// ball art and the effect tables together (the `ballgallery` tool draws it into a PNG).
//
//   CCNode* g = BallGallery::galleryNode();   // rows: colours 1 (top) to 7; columns: see columns()
//   BallGallery::draw(0.55f);                 // into the current framebuffer, then read the pixels
#pragma once

#include <string>
#include <vector>

#include "support/ccTypes.h"

class CCNode;

namespace BallGallery {

constexpr float kCell = 32;  // points per gallery cell

// The column titles, left to right: "roll 0", "roll 45", "roll 90", "fx <code>" for each effect code,
// "ice", "light", "back", "help", "scc".
std::vector<std::string> columns();
CGSize gallerySize();
// A new autoreleased node holding the balls, each centred in its cell, with their shadows.
CCNode* galleryNode();
// Draws the gallery into the current framebuffer (gallerySize() pixels at content scale 1) after the
// given seconds of animation in 1/60 s frames of the director's scheduler, over a slate background.
void draw(float seconds);

}  // namespace BallGallery

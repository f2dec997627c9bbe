// The kit's pictures, drawn with Cairo and Pango: ball roll frames, labelled rounded shapes and full-screen
// pictures. One drawing function per kind gives the plain picture (1 pixel a point) and its "-hd" twin
// (scale 2) from the same code, so both show the same thing. Each screen's pictures live in its own painter
// (`*Art.h`); `drawNamed` picks the painter of a name.
#pragma once

#include <string>

#include "draw/Picture.h"

namespace content {

// A rounded shape of the points size with its own name written in (fitted to the box), in a colour of its
// own; round (an ellipse) when `round`.
Picture drawLabelled(const std::string& name, int width, int height, int scale, bool round);

// A full-screen picture: a vertical gradient from `top` to `bottom`, soft circles from `seed`, and a title.
Picture drawBackdrop(const std::string& title, int width, int height, int scale, RGB top, RGB bottom, uint32_t seed);

// The same painted into a canvas of `w` × `h` points (for pictures that draw more over it).
void paintBackdrop(cairo_t* cr, const std::string& title, int w, int h, RGB top, RGB bottom, uint32_t seed);

// The picture the kit makes for a manifest name (frame, archive single or bundle image) at a scale.
Picture drawNamed(const std::string& name, int width, int height, int scale);

}  // namespace content

// The ball pictures live in their own file; every user of the kit's pictures sees them.
#include "art/BallArt.h"

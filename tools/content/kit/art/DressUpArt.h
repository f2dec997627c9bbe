// The pictures of the street's dress-up shop and VIP screen, and the two backgrounds of the dressed-girl
// share picture (day and night).
#pragma once

#include "art/Art.h"
#include "draw/Draw.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawDressUpArt(const std::string& name, int width, int height, int scale, Picture* out);

namespace dressupart {
// The sign of a part type (0 bow, 1 garment, 2 dress, 3 glasses, 4 hair, 5 face) as large as fits `r`; the
// street hub's dress-up sign shows them too.
void partSign(cairo_t* cr, int type, draw::Rect r);
// The thing of a VIP bonus (0 lamp, 1 shoe, 2 perfume, 3 lucky cat) as large as fits `r`.
void bonusSign(cairo_t* cr, int bonus, draw::Rect r);
}  // namespace dressupart

}  // namespace content

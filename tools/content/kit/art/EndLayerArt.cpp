/*
 * Paints a single star picture for one file name; any other name gets false and leaves out
 * untouched.
 */
#include "art/EndLayerArt.h"

#include "draw/Draw.h"

namespace content {

bool drawEndLayerArt(const std::string& name, int w, int h, int scale, Picture* out) {
    if (name != "jsjm_star_on.png") return false;
    Canvas c(w, h, scale);
    draw::star(c.cr, {0, 0, double(w), double(h)}, true);
    *out = c.picture();
    return true;
}

}  // namespace content

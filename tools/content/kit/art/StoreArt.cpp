#include "art/StoreArt.h"

#include "draw/Draw.h"

namespace content {

bool drawStoreArt(const std::string& name, int width, int height, int scale, Picture* out) {
    if (name != "x_locksur-m.png") return false;
    // The payment waiting layer's close: the pop-ups' one close button.
    Canvas c(width, height, scale);
    draw::closeButton(c.cr, {0, 0, double(width), double(height)});
    *out = c.picture();
    return true;
}

}  // namespace content

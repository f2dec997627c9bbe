#include "art/IconArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace iconart {

namespace d = draw;
constexpr double kIconPi = std::numbers::pi;

// The application icon: a rounded square of dusk sky lit from the top left, a chain of eight balls of
// different colours curling in along a spiral towards a gold-ringed hole in the middle, a gloss over the
// top, the ink outline round the square.
void appIcon(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h);
    const d::Rect box{(w - s) / 2 + 0.75, (h - s) / 2 + 0.75, s - 1.5, s - 1.5};
    const double radius = s * 0.22;
    d::roundedRect(cr, box, radius);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    d::vertical(cr, box, d::mix(d::kSkyTop, d::kAlt, 0.4), d::kSkyBottom);
    d::glow(cr, {box.x - s * 0.2, box.y - s * 0.25, s * 0.9, s * 0.8}, d::withAlpha(d::kTextLight, 0.25));
    // The hole: a dark well in a gold ring.
    const double cx = box.cx() + s * 0.08, cy = box.cy() + s * 0.06, hole = s * 0.12;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, hole, 0, 2 * kIconPi);
    d::setSource(cr, d::kNight);
    cairo_fill_preserve(cr);
    d::setSource(cr, d::kAccent);
    cairo_set_line_width(cr, s * 0.045);
    cairo_stroke(cr);
    // The chain: balls along a spiral, largest at the rim, each a step nearer the hole.
    const int colours[] = {4, 2, 1, 3, 6, 5, 2, 1};
    for (int i = 0; i < 8; ++i) {
        const double t = i / 7.0;
        const double a = kIconPi * (0.8 + 1.45 * t), r = s * (0.37 - 0.14 * t);
        const double size = s * (0.22 - 0.06 * t);
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        d::ballShape(cr, {x - size / 2, y - size / 2, size, size}, colours[i]);
    }
    cairo_restore(cr);
    // The gloss along the top and the outline.
    d::roundedRect(cr, box.inset(s * 0.05), radius * 0.8);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h * 0.16);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.18));
    cairo_fill(cr);
    cairo_restore(cr);
    d::roundedRect(cr, box, radius);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

// The share pictures' emblem: a gold ribbon with folded ends across the middle, five balls of the colours in
// a gentle arch over it, and a small gold star at each end; no letters.
void logo(cairo_t* cr, double w, double h) {
    const double cx = w / 2, rh = h * 0.36, rw = w * 0.74, ry = h * 0.5;
    d::glow(cr, {cx - w * 0.45, 0, w * 0.9, h}, d::withAlpha(d::kAccent, 0.3));
    d::ribbon(cr, {cx - rw / 2, ry, rw, rh * 0.9}, {rh * 0.25, rh * 0.7, rh * 1.15, rh * 0.9, rh * 0.55}, rh * 0.3, 5, 2.5, 1.5);
    const double size = h * 0.42;
    for (int i = 0; i < 5; ++i) {
        const double x = cx + (i - 2) * size * 1.02, y = ry - size * 0.05 - (2 - std::abs(i - 2)) * h * 0.06;
        d::ballShape(cr, {x - size / 2, y - size / 2, size, size}, 1 + i);
    }
    for (int side : {-1, 1}) {
        const double st = h * 0.3, x = cx + side * (rw / 2 - st * 0.2);
        d::star(cr, {x - st / 2, h * 0.08, st, st}, true);
    }
}

}  // namespace iconart

bool drawIconArt(const std::string& name, int width, int height, int scale, Picture* out) {
    const bool icon = name == "Icon.png" || name == "Icon-72.png";
    if (!icon && name != "wbfx_logo.png") return false;
    Canvas c(width, height, scale);
    if (icon) iconart::appIcon(c.cr, width, height);
    else iconart::logo(c.cr, width, height);
    *out = c.picture();
    return true;
}

}  // namespace content

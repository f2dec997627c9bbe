#include "art/MapStatusArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace mapstatusart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The tray of a plate: a dark pill with a gold rim and the ink outline, its top edge sunk (the light comes
// from above), and its shadow down and right. The game writes a count or a countdown over it.
void tray(cairo_t* cr, d::Rect r) {
    const double radius = r.h / 2;
    d::dropShadow(cr, r, radius);
    d::roundedRect(cr, r, radius);
    d::setSource(cr, d::kPanelDark);
    cairo_fill(cr);
    d::roundedRect(cr, {r.x + 2, r.y + 1.5, r.w - 4, r.h * 0.38}, r.h * 0.19);
    d::setSource(cr, d::withAlpha(d::kNight, 0.55));
    cairo_fill(cr);
    d::roundedRect(cr, r.inset(1.4), radius - 1.4);
    d::setSource(cr, d::withAlpha(d::kAccent, 0.9));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    d::roundedRect(cr, r, radius);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

// The sign that the plate is a button that adds more: a green knob with a white plus, lit from the top left.
void plusKnob(cairo_t* cr, double cx, double cy, double radius) {
    cairo_arc(cr, cx + d::kShadowDX * 0.6, cy + d::kShadowDY * 0.6, radius, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kInk, d::kShadowAlpha));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, radius, 0, kTurn);
    d::inkedFill(cr, d::kGo);
    // The gloss on the upper half.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, radius - d::kOutline / 2, 0, kTurn);
    cairo_clip(cr);
    cairo_arc(cr, cx - radius * 0.15, cy - radius * 0.55, radius * 0.75, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.28));
    cairo_fill(cr);
    cairo_restore(cr);
    // The plus: white bars with the ink round them.
    const double arm = radius * 0.55;
    for (double width : {radius * 0.42 + 2 * d::kOutline, radius * 0.42}) {
        cairo_move_to(cr, cx - arm, cy);
        cairo_line_to(cr, cx + arm, cy);
        cairo_move_to(cr, cx, cy - arm);
        cairo_line_to(cr, cx, cy + arm);
        d::setSource(cr, width > radius * 0.42 ? d::kInk : d::kTextLight);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

enum class Icon { Heart, Coin, Star };

// A plate of the bar: the tray from the icon's middle to the right end, the icon over its left end, and
// with `plus` the knob inside its right end. Everything stays inside the picture, shadows included.
void plate(cairo_t* cr, double w, double h, Icon icon, bool plus) {
    const double iconSize = h - 2;
    const d::Rect trayBox{iconSize * 0.45, h * 0.14, w - iconSize * 0.45 - d::kShadowDX - 1, h * 0.72 - 1};
    tray(cr, trayBox);
    if (plus) plusKnob(cr, trayBox.x + trayBox.w - trayBox.h / 2, trayBox.cy(), trayBox.h / 2 - 2.2);
    const d::Rect box{1, 0, iconSize, iconSize};
    // A soft light behind the icon, so it stands off the tray.
    d::glow(cr, {box.x - 2, box.y - 2, box.w + 4, box.h + 4}, d::withAlpha(d::kPanel, 0.45));
    if (icon == Icon::Heart) d::heart(cr, box);
    else if (icon == Icon::Coin) d::coin(cr, box);
    else d::star(cr, box, true);
}

}  // namespace mapstatusart

void drawStarPlate(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    mapstatusart::plate(cr, w, h, mapstatusart::Icon::Star, false);
    cairo_restore(cr);
}

bool drawMapStatusArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace m = mapstatusart;
    m::Icon icon;
    bool plus = true;
    if (name == "shengmingzhidi_ddl.png") icon = m::Icon::Heart;
    else if (name == "caomeidi_ddl.png") icon = m::Icon::Coin;
    else if (name == "xingxingdi_ddl.png") icon = m::Icon::Star, plus = false;
    else return false;
    Canvas c(w, h, scale);
    m::plate(c.cr, w, h, icon, plus);
    *out = c.picture();
    return true;
}

}  // namespace content

#include "art/ReviveArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace reviveart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The places the game fills, in the panel's points (y down from its top left): the countdown's dial and
// the stock's tray with the life ring beside it. They match the animation's holders of the stock label
// and the countdown (panel centre at the composition's (160, 250)).
constexpr double kDialX = 130, kDialY = 73, kDialR = 38;
constexpr double kTrayX = 148, kTrayY = 147;

// A life ring: four red and four white segments, the ink outline round both rims, a glint upper left.
void lifeRing(cairo_t* cr, d::Rect r) {
    const double R = std::min(r.w, r.h) / 2 - d::kOutline, cx = r.cx(), cy = r.cy();
    const double w = R * 0.42, mid = R - w / 2;
    cairo_new_path(cr);
    cairo_arc(cr, cx + d::kShadowDX, cy + d::kShadowDY, mid, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kInk, 0.3));
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
    for (int k = 0; k < 8; ++k) {
        const double a0 = kTurn * k / 8 - kTurn / 16, a1 = a0 + kTurn / 8;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, mid, a0, a1);
        d::setSource(cr, k % 2 == 0 ? d::kWarn : d::kTextLight);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
    // The ink along both rims.
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    for (const double radius : {R, R - w}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, radius, 0, kTurn);
        cairo_stroke(cr);
    }
    // The light from the top left on the ring's upper left quarter.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, mid + w * 0.18, kTurn * 0.56, kTurn * 0.69);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.55));
    cairo_set_line_width(cr, w * 0.22);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// The dial under the countdown: a gold bezel with twelve marks round a deep face; the face's lower half
// a little darker (the light comes from above).
void dial(cairo_t* cr, double cx, double cy, double R) {
    cairo_new_path(cr);
    cairo_arc(cr, cx + d::kShadowDX, cy + d::kShadowDY, R, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kInk, 0.35));
    cairo_fill(cr);
    // The bezel: flat gold, its lower half deeper.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, R, 0, kTurn);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, R, 0, kTurn / 2);
    cairo_close_path(cr);
    d::setSource(cr, d::kAccentDeep);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, R, 0, kTurn);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    const double face = R * 0.8;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, face, 0, kTurn);
    d::setSource(cr, d::mix(d::kNight, d::kSkyBottom, 0.5));
    cairo_fill_preserve(cr);
    d::setSource(cr, d::kInk);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, face - d::kOutline, 0, kTurn / 2);
    cairo_close_path(cr);
    d::setSource(cr, d::withAlpha(d::kNight, 0.45));
    cairo_fill(cr);
    for (int k = 0; k < 12; ++k) {
        const double a = kTurn * k / 12;
        const double in = R * (k % 3 == 0 ? 0.83 : 0.86), out = R * 0.95;
        cairo_move_to(cr, cx + in * std::cos(a), cy + in * std::sin(a));
        cairo_line_to(cr, cx + out * std::cos(a), cy + out * std::sin(a));
    }
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // A glint on the bezel, upper left.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, R * 0.9, kTurn * 0.58, kTurn * 0.7);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
    cairo_set_line_width(cr, R * 0.08);
    cairo_stroke(cr);
}

// The panel: cream with a soft shadow, a rose halo of rays behind the dial, a dotted rule, and the stock's
// sunken tray with the life ring at its left end.
void panel(cairo_t* cr, double w, double h) {
    const d::Rect body{0, 0, w - d::kShadowDX - 1, h - d::kShadowDY - 1};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);
    d::sunburst(cr, {6, 6, body.w - 12, body.h - 12}, kDialX, kDialY, 84, 18, 44,
                d::withAlpha(d::mix(d::kPanel, d::kWarn, 0.35), 0.4));
    const d::Stop halo[] = {{0, d::withAlpha(d::mix(d::kPanel, d::kWarn, 0.3), 0.9)},
                            {0.7, d::withAlpha(d::mix(d::kPanel, d::kWarn, 0.15), 0.45)},
                            {1, d::withAlpha(d::kPanel, 0)}};
    d::radialDisc(cr, {kDialX - 62, kDialY - 58, 124, 116}, halo, 3);
    dial(cr, kDialX, kDialY, kDialR);
    // The rule between the countdown and the stock.
    const double dash[] = {0.1, 6};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, body.w * 0.14, 123);
    cairo_line_to(cr, body.w * 0.86, 123);
    d::setSource(cr, d::darker(d::kPanelEdge, 0.12));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The tray: sunk, its shade along the top edge.
    const d::Rect tray{kTrayX - 46, kTrayY - 15, 92, 30};
    d::sunkenTray(cr, tray, d::darker(d::kPanelEdge, 0.2));
    lifeRing(cr, {tray.x - 22, kTrayY - 22, 44, 44});
}

// The save-me button: the main (green) button with the life ring and a heart in its middle.
void saveMe(cairo_t* cr, double w, double h) {
    const d::Rect face{d::kOutline, d::kOutline, w - 2 * d::kOutline - d::kShadowDX, h - 2 * d::kOutline - d::kShadowDY};
    d::button(cr, face, d::kGo, false);
    const double s = face.h * 0.74, lip = std::clamp(face.h / 10, 1.5, 4.0);
    const double cy = face.y + (face.h - lip) / 2;
    lifeRing(cr, {face.cx() - s / 2 - s * 0.55, cy - s / 2, s, s});
    d::heart(cr, {face.cx() + s * 0.05, cy - s * 0.42, s * 0.84, s * 0.84});
    // A small rising arrow between them: back into the level.
    d::arrow(cr, {face.cx() - s * 0.08, cy - s * 0.36, s * 0.34, s * 0.5}, d::Direction::Up, d::kTextLight);
}

}  // namespace reviveart

bool drawReviveArt(const std::string& name, int w, int h, int scale, Picture* out) {
    if (name != "hktx_di.png" && name != "hktx_jiuwo.png" && name != "hktx_x.png") return false;
    Canvas c(w, h, scale);
    if (name == "hktx_di.png") reviveart::panel(c.cr, w, h);
    else if (name == "hktx_jiuwo.png") reviveart::saveMe(c.cr, w, h);
    else draw::closeButton(c.cr, {0, 0, double(w), double(h)});
    *out = c.picture();
    return true;
}

}  // namespace content

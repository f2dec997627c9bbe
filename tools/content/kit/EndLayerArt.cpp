#include "EndLayerArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Draw.h"

namespace content {

namespace endlayerart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The panel: a cream light panel with a soft shadow, a heading band of deep blue across its top (rounded with
// the panel's top corners), a sunken well for the stars and a thin rule under the score.
void endPanel(cairo_t* cr, double w, double h) {
    const d::Rect body{0, 0, w - d::kShadowDX - 1, h - d::kShadowDY - 1};
    d::bandedPanel(cr, body, kEndPanelBand, d::mix(d::kAlt, d::kInk, 0.35), 0.18);
    // The stars' well: sunken, darker at its top edge (the light comes from above).
    const d::Rect well{w * 0.16, kEndPanelWellTop, w * 0.68 - d::kShadowDX, kEndPanelWellBottom - kEndPanelWellTop};
    d::roundedRect(cr, well, well.h / 2);
    d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.7));
    cairo_fill(cr);
    d::roundedRect(cr, {well.x, well.y, well.w, well.h * 0.5}, well.h / 4);
    d::setSource(cr, d::withAlpha(d::darker(d::kPanelEdge, 0.25), 0.35));
    cairo_fill(cr);
    d::roundedRect(cr, well.inset(3), well.h / 2 - 3);
    d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.7));
    cairo_fill(cr);
    d::roundedRect(cr, well, well.h / 2);
    d::setSource(cr, d::withAlpha(d::kInk, 0.45));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A dotted rule between the score and the gold.
    const double ruleY = kEndPanelWellBottom + 50;
    const double dash[] = {0.1, 5};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, w * 0.3, ruleY);
    cairo_line_to(cr, w * 0.7, ruleY);
    d::setSource(cr, d::darker(d::kPanelEdge, 0.15));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A map folded in three with a dashed route ending at a red pin: to the world map.
void mapSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), x0 = r.cx() - s * 0.42, top = r.cy() - s * 0.28, low = s * 0.62;
    const double pw = s * 0.28;  // one fold's width
    for (int k = 0; k < 3; ++k) {
        const double x = x0 + k * pw, dy = k % 2 ? s * 0.06 : 0;  // the middle fold sits lower
        cairo_move_to(cr, x, top + (k % 2 ? dy : 0));
        cairo_line_to(cr, x + pw, top + (k % 2 ? 0 : s * 0.06));
        cairo_line_to(cr, x + pw, top + low + (k % 2 ? 0 : s * 0.06));
        cairo_line_to(cr, x, top + low + dy);
        cairo_close_path(cr);
        d::inkedFill(cr, k % 2 ? d::kPanelEdge : d::kPanel);
    }
    // The route.
    const double dash[] = {s * 0.06, s * 0.06};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, x0 + s * 0.08, top + low * 0.8);
    cairo_curve_to(cr, x0 + s * 0.3, top + low * 0.95, x0 + s * 0.35, top + low * 0.3, x0 + s * 0.62,
                   top + low * 0.55);
    d::setSource(cr, d::kAlt);
    cairo_set_line_width(cr, s * 0.045);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The pin: a drop pointing down at the route's end, with a white eye.
    const double px = x0 + s * 0.64, py = top + low * 0.55, pr = s * 0.14;
    cairo_new_path(cr);
    cairo_move_to(cr, px, py);
    cairo_arc(cr, px, py - pr * 1.9, pr, std::numbers::pi * 0.8, std::numbers::pi * 2.2);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
    cairo_new_path(cr);
    cairo_arc(cr, px, py - pr * 1.9, pr * 0.42, 0, kTurn);
    d::setSource(cr, d::kTextLight);
    cairo_fill(cr);
}

// A house with a door: back to the menu.
void homeSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy() + s * 0.04;
    // The chimney, behind the roof.
    cairo_rectangle(cr, cx + s * 0.16, cy - s * 0.4, s * 0.1, s * 0.2);
    d::inkedFill(cr, d::kWarn);
    // The body.
    d::roundedRect(cr, {cx - s * 0.28, cy - s * 0.08, s * 0.56, s * 0.42}, s * 0.04);
    d::inkedFill(cr, d::kTextLight);
    // The roof: a rounded triangle over the body.
    cairo_move_to(cr, cx - s * 0.42, cy - s * 0.02);
    cairo_line_to(cr, cx, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.42, cy - s * 0.02);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 2 * d::kOutline + s * 0.05);
    cairo_stroke_preserve(cr);
    d::setSource(cr, d::kWarn);
    cairo_set_line_width(cr, s * 0.05);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // The door.
    d::roundedRect(cr, {cx - s * 0.08, cy + s * 0.1, s * 0.16, s * 0.24}, s * 0.06);
    d::inkedFill(cr, d::kAccentDeep);
}

// An arrow running round a circle back to its start: the level again.
void replaySign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), R = s * 0.3, width = s * 0.12;
    const double from = -std::numbers::pi * 0.3, to = from + kTurn * 0.78;
    cairo_new_path(cr);
    cairo_arc(cr, r.cx(), r.cy(), R, from, to);
    d::inkedStroke(cr, d::kTextLight, width);
    // The head at the end of the arc (upper left), pointing on clockwise over the gap at the top.
    const double hx = r.cx() + R * std::cos(to), hy = r.cy() + R * std::sin(to);
    const double tx = -std::sin(to), ty = std::cos(to);  // the way the arc runs at its end
    const double nx = std::cos(to), ny = std::sin(to);   // outwards
    const double len = s * 0.24, half = s * 0.17;
    cairo_move_to(cr, hx + tx * len * 0.75, hy + ty * len * 0.75);
    cairo_line_to(cr, hx + nx * half - tx * len * 0.25, hy + ny * half - ty * len * 0.25);
    cairo_line_to(cr, hx - nx * half - tx * len * 0.25, hy - ny * half - ty * len * 0.25);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 2 * d::kOutline + 1);
    cairo_stroke_preserve(cr);
    d::setSource(cr, d::kTextLight);
    cairo_set_line_width(cr, 1);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

bool hasSuffix(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace endlayerart

bool drawEndLayerArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace e = endlayerart;
    if (name.rfind("jsjm_", 0) != 0) return false;
    const draw::Rect all{0, 0, double(w), double(h)};
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (name == "jsjm_panel.png") {
        e::endPanel(cr, w, h);
    } else if (name == "jsjm_star_on.png" || name == "jsjm_star_off.png") {
        draw::star(cr, all, name == "jsjm_star_on.png");
    } else if (name == "jsjm_coin.png") {
        draw::coin(cr, all);
    } else if (e::hasSuffix(name, "_a.png") || e::hasSuffix(name, "_b.png")) {
        const std::string what = name.substr(5, name.size() - 5 - 6);
        const bool pressed = e::hasSuffix(name, "_b.png");
        const draw::Colour base = what == "retry" ? draw::kGo : draw::kAlt;
        if (what != "map" && what != "menu" && what != "replay" && what != "retry") return false;
        // Round: the radius is half the side; the icon rides on the face, down with it when pressed.
        draw::button(cr, all, base, pressed, std::min(w, h) / 2.0);
        const double lip = std::max(1.5, std::min(4.0, h / 10.0));
        const draw::Rect face = draw::Rect{0, pressed ? lip : 0, double(w), h - lip}.inset(w * 0.17);
        if (what == "map") e::mapSign(cr, face);
        else if (what == "menu") e::homeSign(cr, face);
        else e::replaySign(cr, face);
    } else {
        return false;
    }
    *out = c.picture();
    return true;
}

}  // namespace content

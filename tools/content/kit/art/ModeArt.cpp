#include "art/ModeArt.h"

#include "draw/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace content {

namespace modeart {

namespace d = draw;

constexpr double kModeTurn = 2 * std::numbers::pi;

// The white glint upper left of a round shape.
constexpr d::GlintShape kModeGlint{0.38, 0.42, 0.28, 0.15, 0.75};

// A radial gradient fill of the current path, light at the top left.
void litFill(cairo_t* cr, double x, double y, double r, d::Colour c) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r * 1.05);
    const d::Colour hi = d::lighter(c, 0.35), lo = d::darker(c, 0.25);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, hi.a);
    cairo_pattern_add_color_stop_rgba(g, 0.55, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, lo.r, lo.g, lo.b, lo.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

// ---- time dial ------------------------------------------------------------------------------------------

// The dial (swept away clockwise by the game as time runs): a sky-blue face in a gold bezel with twelve
// ticks, the quarter ticks longer, and a calm middle where the game writes the minutes and seconds.
void dial(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h / 2, r = std::min(w, h) / 2 - d::kOutline - 0.5;
    d::circlePath(cr, x, y, r);
    litFill(cr, x, y, r, d::kAccent);
    d::circlePath(cr, x, y, r * 0.8);
    d::setSource(cr, d::darker(d::kAlt, 0.1));
    cairo_fill(cr);
    d::circlePath(cr, x, y, r * 0.8);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A band of shade along the face's lower right, and a lighter middle for the numbers.
    cairo_save(cr);
    d::circlePath(cr, x, y, r * 0.8 - 0.5);
    cairo_clip(cr);
    d::circlePath(cr, x + r * 0.12, y + r * 0.16, r * 0.8);
    d::setSource(cr, d::withAlpha(d::kNight, 0.25));
    cairo_fill(cr);
    cairo_restore(cr);
    d::circlePath(cr, x, y, r * 0.5);
    d::setSource(cr, d::withAlpha(d::lighter(d::kAlt, 0.25), 0.9));
    cairo_fill(cr);
    for (int k = 0; k < 12; ++k) {
        const double a = k * kModeTurn / 12, in = k % 3 == 0 ? r * 0.56 : r * 0.64, out = r * 0.74;
        cairo_move_to(cr, x + in * std::sin(a), y - in * std::cos(a));
        cairo_line_to(cr, x + out * std::sin(a), y - out * std::cos(a));
    }
    d::setSource(cr, d::kTextLight);
    cairo_set_line_width(cr, std::max(1.2, r * 0.06));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    d::glint(cr, x, y, r, kModeGlint);
}

// The warning: the screen's edge glows red, strongest in the corners, clear in the middle.
void dangerEdge(cairo_t* cr, double w, double h) {
    const double band = std::min(w, h) * 0.16;
    const d::Colour red = d::kWarn;
    auto edge = [&](double x0, double y0, double x1, double y1, double rx, double ry, double rw, double rh) {
        cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
        cairo_pattern_add_color_stop_rgba(g, 0, red.r, red.g, red.b, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 0.4, red.r, red.g, red.b, 0.4);
        cairo_pattern_add_color_stop_rgba(g, 1, red.r, red.g, red.b, 0);
        cairo_rectangle(cr, rx, ry, rw, rh);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    };
    edge(0, 0, 0, band, 0, 0, w, band);
    edge(0, h, 0, h - band, 0, h - band, w, band);
    edge(0, 0, band, 0, 0, 0, band, h);
    edge(w, 0, w - band, 0, w - band, 0, band, h);
    // A thin bright line along the very edge.
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    d::setSource(cr, d::withAlpha(d::lighter(red, 0.4), 0.9));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// ---- fire cannon ----------------------------------------------------------------------------------------

// The fire colours, from the hot core out.
constexpr d::Colour kFireCore = d::hex(0xFFF3C4);
constexpr d::Colour kFireYellow = d::hex(0xFFC93C);
constexpr d::Colour kFireOrange = d::hex(0xF2762E);
constexpr d::Colour kFireRed = d::hex(0xC8322A);

// The charge: a pill of fire, red at the bottom to yellow at the top, with a light line along the top,
// inside a clear border where the ring lies.
void chargeFill(cairo_t* cr, double w, double h) {
    const d::Rect r{3, 3, w - 6, h - 6};
    d::roundedRect(cr, r, r.h / 2);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
    cairo_pattern_add_color_stop_rgb(g, 0, kFireYellow.r, kFireYellow.g, kFireYellow.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, kFireOrange.r, kFireOrange.g, kFireOrange.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kFireRed.r, kFireRed.g, kFireRed.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_move_to(cr, r.x + r.h / 2, r.y + 2);
    cairo_line_to(cr, r.x + r.w - r.h / 2, r.y + 2);
    d::setSource(cr, d::withAlpha(kFireCore, 0.85));
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The ring over the charge: a gold rim with a clear middle (the charge shows through it).
void chargeRing(cairo_t* cr, double w, double h) {
    d::frame(cr, {0.5, 0.5, w - 1, h - 1}, d::kAccent, (h - 1) / 2);
}

// The base shown while the cannon erupts: the bar's place ablaze, a dark pill with glowing embers and
// flames licking up from it.
void cannonBase(cairo_t* cr, double w, double h) {
    d::glow(cr, {2, 2, w - 4, h - 4}, d::withAlpha(kFireOrange, 0.8));
    const d::Rect r{4, h * 0.4, w - 8, h * 0.45};
    for (int i = 0; i < 6; ++i) {  // flame tongues along the top
        const double fx = r.x + r.w * (i + 0.5) / 6, tall = h * (i % 2 ? 0.25 : 0.17);
        cairo_move_to(cr, fx - 4, r.y + 2);
        cairo_curve_to(cr, fx - 3, r.y - tall * 0.5, fx + 1, r.y - tall * 0.6, fx + 0.5, r.y - tall);
        cairo_curve_to(cr, fx + 3, r.y - tall * 0.5, fx + 4, r.y - 1, fx + 4, r.y + 2);
        cairo_close_path(cr);
    }
    d::setSource(cr, kFireYellow);
    cairo_fill(cr);
    d::roundedRect(cr, r, r.h / 2);
    d::inkedFill(cr, d::mix(d::kInk, kFireRed, 0.35));
    for (int i = 0; i < 5; ++i) {  // embers
        d::circlePath(cr, r.x + r.w * (i + 0.6) / 5.2, r.cy() + (i % 2 ? 0.8 : -0.6), 1.4);
        d::setSource(cr, i % 2 ? kFireOrange : kFireYellow);
        cairo_fill(cr);
    }
}

// The fire bullet: a dark round bomb with glowing cracks, a bright ring of heat and a spark at its top.
void fireBullet(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h / 2 + 0.5, r = std::min(w, h) * 0.34;
    d::glow(cr, {x - r * 1.35, y - r * 1.35, r * 2.7, r * 2.7}, d::withAlpha(kFireOrange, 0.9));
    d::circlePath(cr, x, y, r);
    litFill(cr, x, y, r, d::mix(d::kInk, kFireRed, 0.25));
    cairo_save(cr);
    d::circlePath(cr, x, y, r - 1);
    cairo_clip(cr);
    const double cracks[][4] = {{-0.7, 0.1, -0.1, 0.25}, {-0.1, 0.25, 0.2, -0.3}, {-0.1, 0.25, 0.55, 0.55}, {0.2, -0.3, 0.7, -0.2}};
    for (const auto& c : cracks) {
        cairo_move_to(cr, x + c[0] * r, y + c[1] * r);
        cairo_line_to(cr, x + c[2] * r, y + c[3] * r);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    d::setSource(cr, kFireOrange);
    cairo_set_line_width(cr, r * 0.2);
    cairo_stroke_preserve(cr);
    d::setSource(cr, kFireYellow);
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
    cairo_restore(cr);
    d::glint(cr, x, y, r, kModeGlint);
    // The spark on top.
    const double sx = x + r * 0.55, sy = y - r * 0.95;
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        const double a = i * kModeTurn / 8, rr = i % 2 ? r * 0.14 : r * 0.42;
        if (i == 0) cairo_move_to(cr, sx + rr * std::cos(a), sy + rr * std::sin(a));
        else cairo_line_to(cr, sx + rr * std::cos(a), sy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    d::setSource(cr, kFireCore);
    cairo_fill(cr);
}

// The big bomb's flash (scaled up three times by the game): a white-gold star of eight rays in a glow.
void bombFlash(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h / 2, r = std::min(w, h) / 2;
    const d::Stop stops[] = {{0, d::withAlpha(kFireCore, 1)}, {0.35, d::withAlpha(kFireYellow, 0.75)},
                             {1, d::withAlpha(kFireOrange, 0)}};
    d::radialDisc(cr, {1, 1, w - 2, h - 2}, stops, 3);
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
        const double a = i * kModeTurn / 16 - kModeTurn / 4, rr = i % 2 ? r * 0.22 : (i % 4 ? r * 0.7 : r * 0.92);
        if (i == 0) cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        else cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.5, kFireCore.r, kFireCore.g, kFireCore.b, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, kFireYellow.r, kFireYellow.g, kFireYellow.b, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A puff: a cluster of five discs round a point, of a radius.
void puff(cairo_t* cr, double x, double y, double r, double turn) {
    d::circlePath(cr, x, y, r);
    for (int k = 0; k < 5; ++k) {
        const double a = turn + k * kModeTurn / 5;
        d::circlePath(cr, x + std::cos(a) * r * 0.7, y + std::sin(a) * r * 0.7, r * 0.62);
    }
}

// The small bomb's burst, frame 1 to 17 (played at 35 a second, scaled 1.8): a white flash grows into a
// fireball (1–5), breaks into a ring of flame puffs flying out (6–11), and leaves grey smoke that rises
// and thins away (12–17).
void burst(cairo_t* cr, double w, double h, int frame) {
    const double x = w / 2, y = h / 2, R = std::min(w, h) / 2 - 1;
    const double t = (std::clamp(frame, 1, 17) - 1) / 16.0;  // 0 … 1
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (t < 0.7) {  // fire
        const double grow = std::min(1.0, t / 0.25), fade = t < 0.4 ? 1 : 1 - (t - 0.4) / 0.3;
        const double r = R * (0.25 + 0.4 * grow);
        const d::Stop glowStops[] = {{0, d::withAlpha(kFireYellow, 0.9 * fade)}, {1, d::withAlpha(kFireOrange, 0)}};
        d::radialDisc(cr, {x - r * 1.5, y - r * 1.5, r * 3, r * 3}, glowStops, 2);
        // Puffs thrown out on eight directions.
        const double out = R * (0.15 + 0.55 * t / 0.7);
        d::circlePath(cr, x, y, out);
        for (int k = 0; k < 8; ++k) {
            const double a = k * kModeTurn / 8 + 0.3, pr = R * (0.2 + 0.06 * (k % 3)) * (1 - 0.4 * t);
            puff(cr, x + std::cos(a) * out, y + std::sin(a) * out, pr, a);
        }
        // The middle burns out first, so the fire opens into a ring.
        const double middle = fade * std::clamp(1 - (t - 0.3) / 0.25, 0.0, 1.0);
        cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, out + R * 0.3);
        cairo_pattern_add_color_stop_rgba(g, 0, kFireCore.r, kFireCore.g, kFireCore.b, middle);
        cairo_pattern_add_color_stop_rgba(g, 0.45, kFireYellow.r, kFireYellow.g, kFireYellow.b, std::max(middle, fade * 0.6));
        cairo_pattern_add_color_stop_rgba(g, 0.8, kFireOrange.r, kFireOrange.g, kFireOrange.b, fade);
        cairo_pattern_add_color_stop_rgba(g, 1, kFireRed.r, kFireRed.g, kFireRed.b, fade * 0.9);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        if (t < 0.45) {  // the white-hot core
            d::circlePath(cr, x, y, r * (1 - t));
            d::setSource(cr, d::withAlpha(kFireCore, 1 - t));
            cairo_fill(cr);
        }
    }
    if (t > 0.45) {  // smoke, rising and thinning
        const double s = (t - 0.45) / 0.55, alpha = 0.85 * (1 - 0.75 * s * s) * std::min(1.0, (t - 0.45) / 0.2);
        const double rise = R * 0.2 * s;
        for (int k = 0; k < 6; ++k) {
            const double a = k * kModeTurn / 6 + 0.6, out = R * (0.3 + 0.15 * s);
            puff(cr, x + std::cos(a) * out, y + std::sin(a) * out - rise, R * (0.14 + 0.06 * s), a);
        }
        d::setSource(cr, d::withAlpha(d::mix(d::kMuted, d::kPanel, 0.3), alpha));
        cairo_fill(cr);
    }
}

}  // namespace modeart

bool drawModeArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace modeart;
    const double w = width, h = height;
    auto make = [&](auto paint) {
        Canvas c(width, height, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    if (name == "biaopan_h.png") return make([&](cairo_t* cr) { dial(cr, w, h); });
    if (name == "danger_kuang.png") return make([&](cairo_t* cr) { dangerEdge(cr, w, h); });
    if (name == "dpxl_xulitiao.png") return make([&](cairo_t* cr) { chargeFill(cr, w, h); });
    if (name == "dpxl_huangquan.png") return make([&](cairo_t* cr) { chargeRing(cr, w, h); });
    if (name == "dpxl_dapaodi.png") return make([&](cairo_t* cr) { cannonBase(cr, w, h); });
    if (name == "im22_0.png") return make([&](cairo_t* cr) { fireBullet(cr, w, h); });
    if (name == "bombpic.png") return make([&](cairo_t* cr) { bombFlash(cr, w, h); });
    int frame = 0;
    char tail = 0;
    if (std::sscanf(name.c_str(), "boom-%d.pn%c", &frame, &tail) == 2 && tail == 'g' && frame >= 1 && frame <= 17 &&
        name == "boom-" + std::to_string(frame) + ".png")
        return make([&](cairo_t* cr) { burst(cr, w, h, frame); });
    return drawModeBossArt(name, width, height, scale, out);
}

}  // namespace content

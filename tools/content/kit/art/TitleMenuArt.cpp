#include "art/TitleMenuArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace titlemenuart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// Rolling hills along the bottom, two rows, the nearer one darker.
void hills(cairo_t* cr, double w, double h) {
    const double far = h - 70, near = h - 40;
    for (int row = 0; row < 2; ++row) {
        const double base = row == 0 ? far : near;
        cairo_new_path(cr);
        cairo_move_to(cr, -10, h + 10);
        cairo_line_to(cr, -10, base);
        const int bumps = row == 0 ? 4 : 5;
        for (int i = 0; i < bumps; ++i) {
            const double x0 = -10 + (w + 20) * i / bumps, x1 = -10 + (w + 20) * (i + 1) / bumps;
            const double lift = (row == 0 ? 26 : 20) * (i % 2 == 0 ? 1.0 : 0.7);
            cairo_curve_to(cr, x0 + (x1 - x0) * 0.25, base - lift, x0 + (x1 - x0) * 0.75, base - lift, x1, base);
        }
        cairo_line_to(cr, w + 10, h + 10);
        cairo_close_path(cr);
        const d::Colour c = row == 0 ? d::mix(d::kSkyBottom, d::hex(0x3E6B5A), 0.6) : d::mix(d::kNight, d::hex(0x2C4F44), 0.7);
        d::inkedFill(cr, c);
    }
}

// Small twinkling stars over the sky from a fixed pattern.
void stars(cairo_t* cr, double w, double h) {
    uint32_t s = 0x5eed1234u;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 46; ++i) {
        const double x = next() * w, y = next() * h * 0.62, r = 0.6 + next() * 1.2;
        cairo_arc(cr, x, y, r, 0, kTurn);
        d::setSource(cr, d::withAlpha(d::kTextLight, 0.35 + next() * 0.5));
        cairo_fill(cr);
    }
}

// A chain of balls along a cubic curve, `count` balls of diameter `size` touching.
void chain(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
           int count, double size, int firstColour) {
    // Sample the curve densely and place balls a diameter apart along it.
    auto at = [&](double t) {
        const double u = 1 - t;
        return std::pair<double, double>{u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                                         u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3};
    };
    std::vector<std::pair<double, double>> centres;
    auto last = at(0);
    centres.push_back(last);
    double run = 0;
    for (int i = 1; i <= 2000 && static_cast<int>(centres.size()) < count; ++i) {
        const auto p = at(i / 2000.0);
        run += std::hypot(p.first - last.first, p.second - last.second);
        last = p;
        if (run >= size) {
            centres.push_back(p);
            run = 0;
        }
    }
    // The groove under the chain.
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
    d::inkedStroke(cr, d::withAlpha(d::kNight, 0.55), size * 0.9);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const int colour = 1 + (firstColour + static_cast<int>(i) * 3) % 7;
        d::ballShape(cr, {centres[i].first - size / 2, centres[i].second - size / 2, size, size}, colour);
    }
}

void background(cairo_t* cr, double w, double h) {
    d::backdrop(cr, {0, 0, w, h}, d::kSkyTop, d::kNight, 48);
    stars(cr, w, h);
    // A moon glow behind the emblem's place.
    d::glow(cr, {w / 2 - 150, 20, 300, 200}, d::withAlpha(d::lighter(d::kSkyTop, 0.45), 0.6));
    // A chain winding in from the left, under the emblem, into a golden hole on the right.
    chain(cr, -20, 205, w * 0.35, 150, w * 0.55, 250, w * 0.82, 196, 11, 22, 0);
    const double hx = w * 0.86, hy = 194;
    cairo_arc(cr, hx, hy, 15, 0, kTurn);
    d::inkedFill(cr, d::kNight);
    d::ring(cr, {hx - 15, hy - 15, 30, 30}, 4, d::kAccent);
    hills(cr, w, h);
}

// The emblem: a golden arch of balls over a gold ribbon with a shooter, no words.
void emblem(cairo_t* cr, double w, double h) {
    const TitleEmblemLayout l = titleEmblemLayout(w, h);
    d::glow(cr, {w / 2 - w * 0.5, 0, w, h}, d::withAlpha(d::kAccent, 0.35));
    // The ribbon: a band with folded ends.
    const double rh = l.ribbon.h;
    d::ribbon(cr, l.ribbon, {rh * 0.25, rh * 0.75, rh * 1.25, rh * 0.9, rh * 0.55}, rh * 0.3, 6, 4, 2);
    for (const d::Rect& s : l.stars) d::star(cr, s, true);
    for (std::size_t i = 0; i < l.balls.size(); ++i) d::ballShape(cr, l.balls[i], 1 + int(i));
}

// A wrapped candy: the street.
void candy(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy(), R = s * 0.26;
    for (int side : {-1, 1}) {
        cairo_move_to(cr, cx + side * R * 0.8, cy);
        cairo_line_to(cr, cx + side * s * 0.5, cy - s * 0.24);
        cairo_line_to(cr, cx + side * s * 0.42, cy);
        cairo_line_to(cr, cx + side * s * 0.5, cy + s * 0.24);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kAccent);
    }
    cairo_arc(cr, cx, cy, R, 0, kTurn);
    d::inkedFill(cr, d::kWarn);
    cairo_save(cr);
    cairo_arc(cr, cx, cy, R - 1, 0, kTurn);
    cairo_clip(cr);
    for (int k = -2; k <= 2; ++k) {
        cairo_move_to(cr, cx + k * R * 0.7 - R, cy + R);
        cairo_line_to(cr, cx + k * R * 0.7 + R, cy - R);
    }
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.85));
    cairo_set_line_width(cr, R * 0.28);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A play sign with a circular arrow: go on with the saved game.
void resumeSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy(), R = s * 0.4;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, R, -2.2, 2.6);
    d::inkedStroke(cr, d::kTextLight, s * 0.1);
    const double ax = cx + R * std::cos(2.6), ay = cy + R * std::sin(2.6);
    cairo_move_to(cr, ax - s * 0.14, ay - s * 0.02);
    cairo_line_to(cr, ax + s * 0.08, ay + s * 0.14);
    cairo_line_to(cr, ax + s * 0.1, ay - s * 0.12);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kTextLight);
    cairo_move_to(cr, cx - s * 0.12, cy - s * 0.18);
    cairo_line_to(cr, cx + s * 0.2, cy);
    cairo_line_to(cr, cx - s * 0.12, cy + s * 0.18);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAccent);
}

// A sparkling new ball: a new game.
void newSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h);
    d::ballShape(cr, {r.cx() - s * 0.3, r.cy() - s * 0.26, s * 0.6, s * 0.6}, 5);
    d::star(cr, {r.cx() + s * 0.06, r.cy() - s * 0.5, s * 0.44, s * 0.44}, true);
}

// A trophy cup on a step: the leaderboard.
void trophy(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), top = r.cy() - s * 0.38;
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * s * 0.26, top + s * 0.18, s * 0.12, 0, kTurn);
        d::inkedStroke(cr, d::kAccentDeep, s * 0.07);
    }
    cairo_move_to(cr, cx - s * 0.3, top);
    cairo_line_to(cr, cx + s * 0.3, top);
    cairo_curve_to(cr, cx + s * 0.3, top + s * 0.4, cx + s * 0.1, top + s * 0.46, cx + s * 0.06, top + s * 0.5);
    cairo_line_to(cr, cx + s * 0.06, top + s * 0.62);
    cairo_line_to(cr, cx - s * 0.06, top + s * 0.62);
    cairo_line_to(cr, cx - s * 0.06, top + s * 0.5);
    cairo_curve_to(cr, cx - s * 0.1, top + s * 0.46, cx - s * 0.3, top + s * 0.4, cx - s * 0.3, top);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAccent);
    d::roundedRect(cr, {cx - s * 0.24, top + s * 0.62, s * 0.48, s * 0.14}, s * 0.04);
    d::inkedFill(cr, d::kAccentDeep);
    d::star(cr, {cx - s * 0.1, top + s * 0.08, s * 0.2, s * 0.2}, true);
}

// ---- the title's wipe and light sweep (the menu's Title node) ----
// The node lays the back (dropped a little) and the name (raised) over the back light into one picture, then
// shows it through the mask as the mask slides in from the left, sweeps the light across it, and lets the back
// light breathe. Laid over each other, the name's lower half fills the upper half of the picture and the back's
// upper part its lower half.

// The back (60 × 40): a gold ribbon with folded ends across its middle rows, five small balls of the colours
// sitting on it; clear above, where the name comes.
void titleBack(cairo_t* cr, double w, double h) {
    const double cx = w / 2, top = h * 0.42, rh = h * 0.3, rw = w * 0.72;
    d::ribbon(cr, {cx - rw / 2, top, rw, rh}, {rh * 0.3, rh * 0.8, rh * 1.3, rh * 0.55, rh * 0.3}, rh * 0.3, 3, 2.2, 1.2);
    const double size = rh * 0.74;
    for (int i = 0; i < 5; ++i) {
        const double x = cx + (i - 2) * size * 1.05;
        d::ballShape(cr, {x - size / 2, top + rh / 2 - size / 2, size, size}, i == 4 ? 6 : 1 + i);
    }
}

// The name (60 × 40): the game's name in the gold title type, in the lower half.
void titleName(cairo_t* cr, double w, double h) { d::title(cr, "Obel", {2, h * 0.46, w - 4, h * 0.52}); }

// The mask (60 × 40, stretched tall by the node, so only its run along x counts): white, opaque, with soft
// ends, so the wipe's edge is soft.
void titleMask(cairo_t* cr, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    const double soft = 4 / w;
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, soft, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 1 - soft, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The sweeping light (80 × 40, stretched tall and slanted by the node, added where the title shows): a soft
// white stripe down the middle, brightest at its centre line, fading to nothing either side.
void titleSweep(cairo_t* cr, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    const struct {
        double at, alpha;
    } stops[] = {{0.3, 0}, {0.42, 0.35}, {0.5, 0.9}, {0.58, 0.35}, {0.7, 0}};
    for (const auto& st : stops) cairo_pattern_add_color_stop_rgba(g, st.at, 1, 1, 1, st.alpha);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The back light (80 × 40, under the back and the name, breathing): a soft warm-white glow filling the
// picture, strongest behind the middle.
void titleBackLight(cairo_t* cr, double w, double h) {
    const d::Stop stops[] = {{0, d::withAlpha(d::lighter(d::kAccent, 0.7), 0.9)},
                             {0.55, d::withAlpha(d::lighter(d::kAccent, 0.5), 0.45)},
                             {1, d::withAlpha(d::kAccent, 0)}};
    d::radialDisc(cr, {0, 0, w, h}, stops, 3);
}

bool is(const std::string& name, const char* n) { return name == n; }

}  // namespace titlemenuart

TitleEmblemLayout titleEmblemLayout(double w, double h) {
    TitleEmblemLayout l;
    const double cx = w / 2, base = h * 0.78;
    const double rw = w * 0.78, rh = h * 0.26;
    l.ribbon = {cx - rw / 2, base - rh / 2, rw, rh};
    // The arch of seven balls: its end balls stand on the ribbon's ends.
    const double R = std::min(w * 0.36, h * 0.62), size = std::min(h * 0.26, R * 0.42);
    for (int i = 0; i < 7; ++i) {
        const double a = std::numbers::pi * (1 - i / 6.0);
        const double x = cx + R * std::cos(a), y = base - rh * 0.4 - R * 0.82 * std::sin(a);
        l.balls.push_back({x - size / 2, y - size / 2, size, size});
    }
    // Five small stars along the ribbon, the outer ones 3 points inside the end balls so that none is hidden.
    const double s = rh * 0.5, step = std::max(0.0, (R - size / 2 - s / 2 - 3) / 2);
    for (int i = -2; i <= 2; ++i) l.stars.push_back({cx + i * step - s / 2, base - s / 2, s, s});
    return l;
}

bool drawTitleMenuArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace t = titlemenuart;
    namespace d = draw;
    const d::Rect all{0, 0, double(w), double(h)};
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (t::is(name, "zcd_bg.png")) {
        t::background(cr, w, h);
    } else if (t::is(name, "zcd_emblem.png")) {
        t::emblem(cr, w, h);
    } else if (t::is(name, "xinyouxi2-srp.png") || t::is(name, "jixuyouxi2-srp.png") ||
               t::is(name, "tangguowujiequ2-srp.png")) {
        // The big buttons' faces: green new game, blue continue, a candy pink street.
        const d::Colour base = name[0] == 'x' ? d::kGo : name[0] == 'j' ? d::kAlt : d::mix(d::kWarn, d::kTextLight, 0.25);
        d::button(cr, all, base, false, 18);
    } else if (t::is(name, "xinyouxi-srp.png")) {
        t::newSign(cr, all.inset(2));
    } else if (t::is(name, "jixuyouxi-srp.png")) {
        t::resumeSign(cr, all.inset(3));
    } else if (t::is(name, "tangguowujiequ-srp.png")) {
        t::candy(cr, all.inset(1));
    } else if (t::is(name, "paihangbang-srp.png")) {
        d::button(cr, all, d::kAccentDeep, false);
        t::trophy(cr, all.inset(5));
    } else if (t::is(name, "kuang_locksur-m.png")) {
        d::panel(cr, all.inset(2), d::PanelKind::Light, d::kRadius);
    } else if (t::is(name, "tongguan_locksur-m.png")) {
        // Locked: the lock before a dimmed chain of balls.
        for (int i = 0; i < 5; ++i) {
            const double s = h * 0.34;
            d::ballShape(cr, {w * 0.08 + i * s * 0.95, h * 0.55 - s / 2, s, s}, 8);
        }
        d::lock(cr, {w * 0.5 - h * 0.36, h * 0.08, h * 0.72, h * 0.8});
    } else if (t::is(name, "back.png")) {
        t::titleBack(cr, w, h);
    } else if (t::is(name, "title.png")) {
        t::titleName(cr, w, h);
    } else if (t::is(name, "titleMask.png")) {
        t::titleMask(cr, w, h);
    } else if (t::is(name, "titleLight.png")) {
        t::titleSweep(cr, w, h);
    } else if (t::is(name, "backlight.png")) {
        t::titleBackLight(cr, w, h);
    } else {
        return false;
    }
    *out = c.picture();
    return true;
}

}  // namespace content

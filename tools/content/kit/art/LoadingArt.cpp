#include "art/LoadingArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "draw/Draw.h"

namespace content {

namespace d = draw;

namespace firstscreens {

constexpr double kTau = 2 * std::numbers::pi;

// A deterministic sequence in [0, 1) from a seed (xorshift).
struct Sequence {
    uint32_t s;
    explicit Sequence(uint32_t seed) : s(seed | 1) {}
    double next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return (s % 100000) / 100000.0;
    }
};

struct Point {
    double x, y;
};

// A cubic curve, and points along it at equal arc lengths.
struct Curve {
    Point p0, p1, p2, p3;
    Point at(double t) const {
        const double u = 1 - t;
        return {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
    }
    void path(cairo_t* cr) const {
        cairo_move_to(cr, p0.x, p0.y);
        cairo_curve_to(cr, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    }
    // `count` points `spacing` apart along the curve, the last `endGap` before its end (fewer when the
    // curve is too short).
    std::vector<Point> spaced(double spacing, int count, double endGap) const {
        std::vector<Point> dense;
        std::vector<double> length;
        double total = 0;
        Point prev = p0;
        for (int i = 0; i <= 600; ++i) {
            const Point p = at(i / 600.0);
            total += std::hypot(p.x - prev.x, p.y - prev.y);
            dense.push_back(p);
            length.push_back(total);
            prev = p;
        }
        std::vector<Point> out;
        for (int k = 0; k < count; ++k) {
            const double want = total - endGap - (count - 1 - k) * spacing;
            if (want < 0) continue;
            const auto it = std::lower_bound(length.begin(), length.end(), want);
            out.push_back(dense[static_cast<std::size_t>(it - length.begin())]);
        }
        return out;
    }
};

// Small four-pointed sparkles of the accent colour, as thin as they go.
void sparkle(cairo_t* cr, double x, double y, double r, double alpha) {
    d::sparkle(cr, x, y, r, 0, d::withAlpha(d::lighter(d::kAccent, 0.5), alpha), d::PathStart::SubPath);
}

// The game's evening sky over rolling hills: the ground of the first screens. `h` is the picture's height;
// the hills sit on its bottom edge.
void sky(cairo_t* cr, double w, double h, uint32_t seed) {
    d::vertical(cr, {0, 0, w, h}, d::kSkyTop, d::kSkyBottom);
    Sequence r(seed);
    for (int i = 0; i < 26; ++i) {
        const double x = r.next() * w, y = r.next() * h * 0.6, s = 1.2 + r.next() * 2.6;
        sparkle(cr, x, y, s, 0.35 + r.next() * 0.5);
    }
    // Two layers of hills, the far one lighter (air between), the near one darker.
    const d::Colour far = d::mix(d::kSkyBottom, d::kGo, 0.28), nearC = d::mix(d::kNight, d::kGo, 0.22);
    for (int layer = 0; layer < 2; ++layer) {
        const double base = h - (layer == 0 ? 70 : 36);
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, base);
        for (int k = 0; k < 4; ++k) {
            const double x0 = k * w / 4, x1 = (k + 1) * w / 4, lift = 14 + 10 * ((k + layer) % 2);
            cairo_curve_to(cr, x0 + w / 12, base - lift, x1 - w / 12, base - lift, x1, base);
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        d::setSource(cr, layer == 0 ? far : nearC);
        cairo_fill(cr);
    }
}

// The end hole of a chain: a dark pit in a gold ring.
void hole(cairo_t* cr, double x, double y, double r) {
    d::glow(cr, {x - r * 2.2, y - r * 2.2, r * 4.4, r * 4.4}, d::withAlpha(d::kAccent, 0.55));
    cairo_arc(cr, x, y, r, 0, kTau);
    d::setSource(cr, d::kNight);
    cairo_fill(cr);
    d::ring(cr, {x - r - 2, y - r - 2, 2 * r + 4, 2 * r + 4}, 3.5, d::kAccent);
    d::ring(cr, {x - r - 3.5, y - r - 3.5, 2 * r + 7, 2 * r + 7}, d::kOutline, d::kInk);
}

// A chain's bed along the curve and its balls, colours from `order`, `advance` points pushed along.
void chain(cairo_t* cr, const Curve& c, double radius, const std::vector<int>& order, double endGap) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    c.path(cr);
    d::setSource(cr, d::withAlpha(d::kInk, 0.45));
    cairo_set_line_width(cr, radius * 2 + 8);
    cairo_stroke(cr);
    c.path(cr);
    d::setSource(cr, d::withAlpha(d::lighter(d::kPanelEdge, 0.2), 0.5));
    cairo_set_line_width(cr, radius * 2 + 4);
    cairo_stroke(cr);
    c.path(cr);
    d::setSource(cr, d::withAlpha(d::kNight, 0.55));
    cairo_set_line_width(cr, radius * 2);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    const std::vector<Point> at = c.spaced(radius * 2, static_cast<int>(order.size()), endGap);
    const std::size_t skip = order.size() - at.size();
    for (std::size_t i = 0; i < at.size(); ++i)
        d::ballShape(cr, {at[i].x - radius, at[i].y - radius, 2 * radius, 2 * radius}, order[i + skip]);
}

// The shooter: a round turret of the dark panel colour with a gold rim, its barrel up and a ball loaded.
void shooter(cairo_t* cr, double x, double y, double r, double angle, int loaded) {
    d::glow(cr, {x - r * 2, y - r * 2, r * 4, r * 4}, d::withAlpha(d::kAlt, 0.4));
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // The barrel: a blue tube, a gold band at its mouth.
    d::roundedRect(cr, {-r * 0.42, -r * 2.05, r * 0.84, r * 1.6}, r * 0.22);
    d::setSource(cr, d::kAlt);
    cairo_fill_preserve(cr);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    d::roundedRect(cr, {-r * 0.5, -r * 2.13, r * 1.0, r * 0.34}, r * 0.12);
    d::setSource(cr, d::kAccent);
    cairo_fill_preserve(cr);
    d::setSource(cr, d::kInk);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_arc(cr, x, y, r, 0, kTau);
    d::setSource(cr, d::kPanelDark);
    cairo_fill(cr);
    d::ring(cr, {x - r, y - r, 2 * r, 2 * r}, r * 0.18, d::kAccent);
    d::ring(cr, {x - r - 1, y - r - 1, 2 * r + 2, 2 * r + 2}, d::kOutline, d::kInk);
    d::ballShape(cr, {x - r * 0.55, y - r * 0.55, r * 1.1, r * 1.1}, loaded);
}

const std::vector<int> kTitleChain = {4, 4, 1, 2, 2, 2, 5, 3, 3, 6, 1, 1, 7, 4, 5, 5};

// The title scene in a 320-point-wide frame of height h: the sky, the game's name, the chain winding to
// its hole and the shooter. `reveal` (0–1) animates it: the chain rolls in, the title grows in.
void titleScene(cairo_t* cr, double w, double h, double reveal, uint32_t seed) {
    sky(cr, w, h, seed);
    const double top = (h - 480) / 2;  // tall pictures keep the same layout, centred
    d::glow(cr, {w / 2 - 170, top + 40, 340, 200}, d::withAlpha(d::lighter(d::kSkyTop, 0.4), 0.7));
    const Curve c{{-30, top + 290}, {w * 0.45, top + 215}, {w * 0.2, top + 400}, {w * 0.78, top + 345}};
    hole(cr, w * 0.78 + 22, top + 345 + 2, 15);
    const double travel = (1 - std::clamp(reveal, 0.0, 1.0)) * 260;
    chain(cr, c, 12, kTitleChain, 34 + travel);
    shooter(cr, w / 2, top + 432, 22, -0.35, 2);
    if (reveal > 0.25) {
        const double grow = std::min(1.0, (reveal - 0.25) / 0.5);
        const double tw = 280 * (0.6 + 0.4 * grow), th = 110 * (0.6 + 0.4 * grow);
        d::title(cr, "Obel", {w / 2 - tw / 2, top + 120 - th / 2, tw, th});
    }
}

// The maker's mark: a plum roundel with a white "V" stroke and a gold dot, over warm paper.
Picture drawLogo(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    d::vertical(cr, {0, 0, double(w), double(h)}, d::kPanel, d::mix(d::kPanel, d::kPanelEdge, 0.6));
    const double cx = w / 2.0, cy = h / 2.0 - 10, r = 62;
    d::glow(cr, {cx - 120, cy - 120, 240, 240}, d::hex(0xC99AE0, 0.45));
    cairo_arc(cr, cx + d::kShadowDX * 2, cy + d::kShadowDY * 2, r, 0, kTau);
    d::setSource(cr, d::withAlpha(d::kInk, d::kShadowAlpha));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, kTau);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 20, cy - 24, 6, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.58, 0.3, 0.67);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.27, 0.1, 0.34);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    d::ring(cr, {cx - r, cy - r, 2 * r, 2 * r}, 4, d::kAccent);
    d::ring(cr, {cx - r - 1.5, cy - r - 1.5, 2 * r + 3, 2 * r + 3}, d::kOutline, d::kInk);
    // The "V": two broad strokes meeting low, the right one longer, like a written tick.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - 29, cy - 26);
    cairo_line_to(cr, cx - 3, cy + 30);
    cairo_line_to(cr, cx + 32, cy - 34);
    d::setSource(cr, d::kTextLight);
    cairo_set_line_width(cr, 13);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_arc(cr, cx + 32, cy - 34, 6, 0, kTau);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    // Seven dots below the mark: the ball colours, the maker's nod to its game.
    for (int i = 0; i < 7; ++i) d::ballShape(cr, {cx - 66 + i * 19, cy + r + 26, 14, 14}, i + 1);
    return c.picture();
}

Picture drawLaunch(int w, int h, int scale) {
    Canvas c(w, h, scale);
    titleScene(c.cr, w, h, 1.0, 11);
    return c.picture();
}

// The loading screen's ground (also the menu's and the help pages'): the sky, a lit space where the tip
// picture sits (centred 184 points from the top), a paler column under the help pages' dark blue lines, and
// the seven balls along the bottom left, across from the bouncing letters. The row ends 7 points short of the help pages' first page dot (the window's middle less
// 28.65 points), which stands on the same line.
Picture drawLoadingBackground(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    sky(cr, w, h, 23);
    d::glow(cr, {w / 2.0 - 190, 60, 380, 250}, d::withAlpha(d::lighter(d::kSkyTop, 0.35), 0.75));
    // The help pages write dark blue lines from near the title down to the hills: a pale lit column behind
    // them (the far hills lit with it) keeps every line readable.
    d::glow(cr, {w / 2.0 - 230, 80, 460, h - 40.0}, d::withAlpha(d::lighter(d::kSkyTop, 0.7), 0.95));
    for (int i = 0; i < kBallRowCount; ++i)
        d::ballShape(cr, {kBallRowLeft + i * kBallRowStep, h - kBallRowCentre - kBallRowSize / 2, kBallRowSize, kBallRowSize}, i + 1);
    return c.picture();
}

// A border strip above (top) or below the 480-point picture on tall windows: sky continued, a gold line
// at the seam, a row of gold beads.
Picture drawBorder(int w, int h, int scale, bool top, uint32_t seed) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (top) d::vertical(cr, {0, 0, double(w), double(h)}, d::darker(d::kSkyTop, 0.25), d::kSkyTop);
    else d::vertical(cr, {0, 0, double(w), double(h)}, d::mix(d::kNight, d::kGo, 0.22), d::kNight);
    Sequence r(seed);
    if (top)
        for (int i = 0; i < 8; ++i) {
            // One draw at a time, the last argument's first: the order the strip has always been drawn in.
            const double size = 1.5 + r.next() * 2, y = 4 + r.next() * (h - 12), x = r.next() * w;
            sparkle(cr, x, y, size, 0.6);
        }
    // A 4-point gold rule along the seam with the picture, an ink line on its outer side.
    cairo_rectangle(cr, 0, top ? h - 4.0 : 0.0, w, 4);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, top ? h - 5.0 : 4.0, w, 1);
    d::setSource(cr, d::withAlpha(d::kInk, 0.8));
    cairo_fill(cr);
    for (int i = 0; i < 16; ++i) {
        const double x = 10 + i * 20, y = top ? h / 2.0 - 2 : h / 2.0 + 2;
        cairo_arc(cr, x, y, i % 2 ? 2.2 : 3, 0, kTau);
        d::setSource(cr, d::withAlpha(d::kAccent, i % 2 ? 0.55 : 0.95));
        cairo_fill(cr);
    }
    return c.picture();
}

// ---- the tip pictures: one small scene each, no words (the words are the tip's label below) ----

// A row of balls on a short wavy bed; `glowing` marks the ones lit.
void ballRow(cairo_t* cr, double x, double y, double r, const std::vector<int>& colours, int glowFrom, int glowTo,
             double wave = 4, int gapAt = -1) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (static_cast<int>(i) == gapAt) continue;
        const double bx = x + i * 2 * r, by = y + std::sin(i * 0.9) * wave;
        const bool lit = static_cast<int>(i) >= glowFrom && static_cast<int>(i) <= glowTo;
        if (lit) d::glow(cr, {bx - r * 2, by - r * 2, r * 4, r * 4}, d::withAlpha(d::kAccent, 0.9));
        if (colours[i] > 0) d::ballShape(cr, {bx - r, by - r, 2 * r, 2 * r}, colours[i]);
        if (lit && colours[i] > 0) d::ring(cr, {bx - r - 2, by - r - 2, 2 * r + 4, 2 * r + 4}, 2, d::kAccent);
    }
}

void clock(cairo_t* cr, d::Rect r) {
    const double R = std::min(r.w, r.h) / 2 - d::kOutline;
    cairo_arc(cr, r.cx(), r.cy(), R, 0, kTau);
    d::setSource(cr, d::kPanel);
    cairo_fill(cr);
    d::ring(cr, {r.cx() - R, r.cy() - R, 2 * R, 2 * R}, R * 0.16, d::kAlt);
    d::ring(cr, {r.cx() - R - 1, r.cy() - R - 1, 2 * R + 2, 2 * R + 2}, d::kOutline, d::kInk);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, r.cx(), r.cy());
    cairo_line_to(cr, r.cx(), r.cy() - R * 0.6);
    cairo_move_to(cr, r.cx(), r.cy());
    cairo_line_to(cr, r.cx() + R * 0.45, r.cy() + R * 0.1);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, R * 0.13);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

Picture drawTip(int n, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const d::Rect card{2, 2, w - 4.0, h - 4.0};
    d::dropShadow(cr, card, d::kRadiusLarge);
    d::panel(cr, card, d::PanelKind::Light, d::kRadiusLarge);
    const double r = 11, midY = h * 0.55;
    switch (n) {
        case 2:  // three of a colour meet and shine
            shooter(cr, 34, midY + 6, 16, 0.9, 3);
            d::arrow(cr, {62, midY - 8, 26, 16}, d::Direction::Right);
            ballRow(cr, 112, midY, r, {1, 4, 3, 3, 3, 5, 2}, 2, 4);
            break;
        case 3:  // swap the ready ball with the next
            shooter(cr, w / 2.0 - 50, midY, 22, 0, 5);
            d::ballShape(cr, {w / 2.0 + 30, midY - 12, 24, 24}, 2);
            d::arrow(cr, {w / 2.0 - 20, midY - 30, 40, 18}, d::Direction::Right);
            d::arrow(cr, {w / 2.0 - 20, midY + 12, 40, 18}, d::Direction::Left, d::kAlt);
            break;
        case 4:  // a cleared gap pulls the chain back
            ballRow(cr, 40, midY, r, {2, 5, 1, 0, 0, 0, 6, 6, 4, 7}, 3, 5, 3, 4);
            d::arrow(cr, {92, midY - 34, 56, 18}, d::Direction::Left);
            break;
        case 5:  // magic balls: slow, stop, back
            ballRow(cr, 36, midY + 8, r, {3, 1, 6, 2, 5, 4, 7, 1, 3}, 4, 4, 3);
            clock(cr, {w / 2.0 - 17, 12, 34, 34});
            break;
        case 6:  // stars from high scores
            d::star(cr, {w / 2.0 - 84, 26, 52, 52}, true);
            d::star(cr, {w / 2.0 - 30, 14, 60, 60}, true);
            d::star(cr, {w / 2.0 + 32, 26, 52, 52}, false);
            break;
        case 7:  // bonus drops fall from gift points
            d::gift(cr, {w / 2.0 - 70, 18, 50, 50}, d::kWarn);
            d::arrow(cr, {w / 2.0 - 10, 22, 20, 44}, d::Direction::Down);
            d::coin(cr, {w / 2.0 + 20, 40, 34, 34});
            break;
        case 8:  // gold for every cleared ball
            ballRow(cr, 40, midY + 6, r, {4, 4, 4}, 0, 2, 2);
            d::arrow(cr, {100, midY - 4, 32, 20}, d::Direction::Right);
            for (int i = 0; i < 3; ++i) d::coin(cr, {146.0 + i * 26, midY - 18 + (i % 2) * 8, 30, 30});
            break;
        case 9:  // time levels end with the clock
            clock(cr, {w / 2.0 - 80, 18, 62, 62});
            d::barTrough(cr, {w / 2.0 - 6, midY - 9, 96, 18});
            d::barFill(cr, {w / 2.0 - 6, midY - 9, 96, 18}, d::kWarn, 0.3);
            break;
        case 10:  // bosses hurt by balls of their colours
            d::ballShape(cr, {w / 2.0 + 20, 14, 60, 60}, 5);
            d::heart(cr, {w / 2.0 + 58, 50, 26, 26});
            ballRow(cr, 48, midY + 4, r, {5, 5, 5}, 0, 2, 2);
            d::arrow(cr, {104, midY - 6, 30, 18}, d::Direction::Right);
            break;
        case 11:  // frozen balls need a second hit
            ballRow(cr, 60, midY, r, {2, 8, 8, 6}, 1, 2, 3);
            d::ring(cr, {82, midY - 14, 28, 28}, 2, d::hex(0xE8F8FF));
            d::arrow(cr, {160, midY - 8, 26, 16}, d::Direction::Left);
            d::ballShape(cr, {194, midY - 11, 22, 22}, 2);
            break;
        case 12: {  // fog hides a ball's colour
            ballRow(cr, 50, midY, r, {1, 3, 6, 4, 2, 7, 5, 1}, -1, -1, 3);
            d::glow(cr, {86, midY - 34, 90, 68}, d::hex(0xF2F0F6, 0.95));
            d::glow(cr, {110, midY - 28, 70, 56}, d::hex(0xF2F0F6, 0.95));
            break;
        }
        case 13:  // the fire cannon charges with every match
            shooter(cr, 44, midY + 4, 20, 0.4, 6);
            d::barTrough(cr, {84, midY - 10, 150, 20});
            d::barFill(cr, {84, midY - 10, 150, 20}, d::ball(6), 0.75);
            d::glow(cr, {170, midY - 26, 60, 52}, d::withAlpha(d::ball(6), 0.7));
            break;
        case 14:  // props help with hard levels
            d::gift(cr, {w / 2.0 - 90, 20, 52, 52}, d::kAlt);
            d::heart(cr, {w / 2.0 - 26, 24, 48, 48});
            d::coin(cr, {w / 2.0 + 36, 26, 44, 44});
            break;
        default:  // keep the chain away from the hole
            ballRow(cr, 40, midY, r, {3, 1, 1, 4, 6, 2, 5}, -1, -1, 3);
            d::arrow(cr, {190, midY - 8, 22, 16}, d::Direction::Right, d::kWarn);
            hole(cr, 230, midY, 12);
            break;
    }
    return c.picture();
}

// Letter i of "LOADING...": a gold capital of the display face (or a gold dot), centred in its box.
Picture drawLoadingLetter(int i, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const char ch = kLoadingLetters[i];
    if (ch == '.') {
        const double x = w / 2.0, y = h / 2.0 + 5, r = 3;
        cairo_arc(cr, x + d::kShadowDX, y + d::kShadowDY, r + d::kOutline, 0, kTau);
        d::setSource(cr, d::withAlpha(d::kInk, 0.5));
        cairo_fill(cr);
        cairo_arc(cr, x, y, r + d::kOutline, 0, kTau);
        d::setSource(cr, d::kInk);
        cairo_fill(cr);
        cairo_arc(cr, x, y, r, 0, kTau);
        d::setSource(cr, d::kAccent);
        cairo_fill(cr);
    } else {
        // One size for every letter (they stand 12 to 18 points apart): the same cap height on one line.
        d::TextStyle st;
        st.size = 19;
        st.outline = 2;
        st.top = d::hex(0xFFF3B0);
        st.bottom = d::kAccentDeep;
        d::text(cr, std::string(1, ch), {0, 0, double(w), double(h)}, st);
    }
    return c.picture();
}

}  // namespace firstscreens

Picture drawTitleFrame(int w, int h, int scale, double reveal) {
    Canvas c(w, h, scale);
    cairo_scale(c.cr, w / 320.0, w / 320.0);
    firstscreens::titleScene(c.cr, 320, h * 320.0 / w, reveal, 11);
    return c.picture();
}

bool drawFirstScreenArt(const std::string& name, int w, int h, int scale, Picture* out) {
    int n = 0;
    char tail = 0;
    if (name == "Default.png" || name == "Default-568h@2x.png") {
        *out = firstscreens::drawLaunch(w, h, scale);
    } else if (name == "velmora.png" || name == "velmora-568h@2x.png") {
        *out = firstscreens::drawLogo(w, h, scale);
    } else if (name == "loadingbj.jpg") {
        *out = firstscreens::drawLoadingBackground(w, h, scale);
    } else if (name == "add-loading-0.png" || name == "add-loading-1.png") {
        *out = firstscreens::drawBorder(w, h, scale, name == "add-loading-1.png", 5);
    } else if (name == "add-main-0.png" || name == "add-main-1.png") {
        *out = firstscreens::drawBorder(w, h, scale, name == "add-main-1.png", 7);
    } else if (std::sscanf(name.c_str(), "fresh_%d.pn%c", &n, &tail) == 2 && tail == 'g' && n >= 2 && n <= 15) {
        *out = firstscreens::drawTip(n, w, h, scale);
    } else if (std::sscanf(name.c_str(), "loading-%d.pn%c", &n, &tail) == 2 && tail == 'g' && n >= 0 && n <= 9) {
        *out = firstscreens::drawLoadingLetter(n, w, h, scale);
    } else {
        return drawMenuArt(name, w, h, scale, out);
    }
    return true;
}

}  // namespace content

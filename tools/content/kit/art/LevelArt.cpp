#include "art/LevelArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "draw/Draw.h"
#include "util/Hash.h"

namespace content {

// A named namespace (not an unnamed one): the kit's sources are also compiled as one batch, where helpers of
// the same name in two files would meet.
namespace levelart {

using draw::Colour;
using draw::darker;
using draw::hex;
using draw::lighter;
using draw::mix;
using draw::setSource;
using draw::withAlpha;

constexpr double kPi = std::numbers::pi;

// The track's widths in points: the chain's balls are 26 across, the bed takes them with a little room,
// the rim frames it.
constexpr double kBedWidth = 30, kRimWidth = 38;
constexpr double kHoleRadius = 17, kHoleRim = 6;
constexpr double kCoverWidth = 42;

// The design point on the 320 × 480 window, y down (picture rows).
PicturePoint toPicture(Point p) { return {p.x * 0.47 - 20.48, 480 - (p.y * 0.47 - 0.64)}; }

double distance(PicturePoint a, PicturePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A small deterministic random source (xorshift), so a scene's details fall the same way every run.
struct Dice {
    uint32_t s;
    explicit Dice(uint32_t seed) : s(seed | 1) {}
    double next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return (s % 100000) / 100000.0;
    }
    double in(double a, double b) { return a + (b - a) * next(); }
};

// ---- the scenes ----

enum class Scene { Meadow, Beach, Candy, Forest, Snow, Desert, Night, Autumn, Lagoon, Volcano };

// A pack's colours: soft and well below the balls' saturation, so the chain is what the eye finds first.
struct Theme {
    Scene scene;
    Colour top, bottom;  // the ground, lit at the top
    Colour bed;          // the floor of the track
    Colour rim;          // the raised rim around it
    Colour detail1, detail2;
    Colour cover;  // the tunnel cover's material
};

const Theme& themeOf(int pack) {
    static const Theme kThemes[kLevelScenes] = {
        {Scene::Meadow, hex(0xA9CB92), hex(0x6F9866), hex(0x6B604C), hex(0xE2D8B4), hex(0xF3ECEA), hex(0x5E8A55),
         hex(0xBDB4A0)},
        {Scene::Beach, hex(0xE9DDBC), hex(0xD2BC91), hex(0x9C8462), hex(0xF5EDDB), hex(0xF6EEE6), hex(0xB3A183),
         hex(0xB0916C)},
        {Scene::Candy, hex(0xF1D2DD), hex(0xD8A9C0), hex(0x86586F), hex(0xFCEEF3), hex(0xB6DCD5), hex(0xF1E4B2),
         hex(0xE3C595)},
        {Scene::Forest, hex(0x7C9A74), hex(0x46604A), hex(0x4C4135), hex(0xAEA07F), hex(0x5A7A53), hex(0xD8BDAE),
         hex(0x8F6E50)},
        {Scene::Snow, hex(0xEEF3F7), hex(0xC8D6E3), hex(0x8FA4B8), hex(0xFFFFFF), hex(0xFFFFFF), hex(0x9FB3BF),
         hex(0xDCEAF3)},
        {Scene::Desert, hex(0xEBD3A6), hex(0xCDA676), hex(0x9A7652), hex(0xF4E5C6), hex(0xDDBB88), hex(0x93A37F),
         hex(0xCF9F73)},
        {Scene::Night, hex(0x34416E), hex(0x1B2244), hex(0x161C36), hex(0x6E7AA8), hex(0xF2EFD8), hex(0x56628F),
         hex(0x56618A)},
        {Scene::Autumn, hex(0xD6AC92), hex(0x9C6E5A), hex(0x5E4236), hex(0xEEDCC6), hex(0xC0855F), hex(0xC9A466),
         hex(0x8E6244)},
        {Scene::Lagoon, hex(0x94CBC7), hex(0x4F8E97), hex(0x3A666D), hex(0xD3EAE4), hex(0xF0FAF8), hex(0xD6A99F),
         hex(0xBFD7D0)},
        {Scene::Volcano, hex(0x6E605D), hex(0x3B3131), hex(0x2A2222), hex(0x9C8984), hex(0xC58C70), hex(0x544846),
         hex(0x655855)},
    };
    return kThemes[((pack % kLevelScenes) + kLevelScenes) % kLevelScenes];
}

// ---- tracks ----

// The path's Bezier segments as a dense polyline in picture points (the segments the game samples: entries
// 1–4, 4–7, …).
std::vector<PicturePoint> denseTrack(const std::vector<Point>& a) {
    std::vector<PicturePoint> out;
    for (std::size_t o = 1; o + 3 < a.size(); o += 3) {
        const PicturePoint p0 = toPicture(a[o]), p1 = toPicture(a[o + 1]), p2 = toPicture(a[o + 2]),
                           p3 = toPicture(a[o + 3]);
        const double chord = distance(p0, p1) + distance(p1, p2) + distance(p2, p3);
        const int n = std::max(4, static_cast<int>(chord / 1.5));
        for (int i = out.empty() ? 0 : 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1 - t;
            const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
            out.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
        }
    }
    return out;
}

// The path of a polyline, moved by (dx, dy).
void polyline(cairo_t* cr, const std::vector<PicturePoint>& t, double dx = 0, double dy = 0) {
    cairo_new_path(cr);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i == 0) cairo_move_to(cr, t[i].x + dx, t[i].y + dy);
        else cairo_line_to(cr, t[i].x + dx, t[i].y + dy);
    }
}

// A band along the track, `width` wide, shaded as lit from the top left. Raised (a rim): its top-left
// edge catches the light and its bottom-right edge falls in shade; recessed (a groove): the other way
// round, the upper wall throws its shadow in and the far wall is lit.
void shadedBand(cairo_t* cr, const std::vector<PicturePoint>& t, double width, Colour mid, bool raised, double edge,
                cairo_line_cap_t cap) {
    const Colour light = lighter(mid, 0.32), shade = darker(mid, 0.38);
    const double d = edge * 0.7071;
    // The group is only as large as the band (a whole-picture group per band costs more than the drawing).
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const PicturePoint& p : t) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    cairo_save(cr);
    cairo_rectangle(cr, x0 - width, y0 - width, x1 - x0 + 2 * width, y1 - y0 + 2 * width);
    cairo_clip(cr);
    cairo_push_group(cr);
    cairo_set_line_cap(cr, cap);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    polyline(cr, t);
    setSource(cr, raised ? shade : light);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    // Only over what the band covers.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    polyline(cr, t, -d, -d);
    setSource(cr, raised ? light : shade);
    cairo_stroke(cr);
    polyline(cr, t, raised ? -d * 0.2 : d * 0.45, raised ? -d * 0.2 : d * 0.45);
    setSource(cr, mid);
    cairo_set_line_width(cr, width - 2 * edge);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Where the scene stays calm: under the score bar along the bottom, and around the gun.
struct Calm {
    PicturePoint gun;
    bool at(double x, double y, double margin) const {
        return y > 418 - margin || std::hypot(x - gun.x, y - gun.y) < 62 + margin;
    }
};

// The distance from a point to the nearest of the tracks (coarse: every fourth point).
double trackDistance(const std::vector<std::vector<PicturePoint>>& tracks, double x, double y) {
    double best = 1e9;
    for (const auto& t : tracks)
        for (std::size_t i = 0; i < t.size(); i += 4) best = std::min(best, std::hypot(t[i].x - x, t[i].y - y));
    return best;
}

// ---- scene details (each drawn around (0, 0) at its size) ----

// A soft blob lit from the top left (a bush, a tree top, a rock, a drift).
void litBlob(cairo_t* cr, double x, double y, double r, Colour c, double shadowAlpha = 0.22) {
    draw::disc(cr, x + r * 0.12, y + r * 0.18, r, withAlpha(darker(c, 0.6), shadowAlpha));
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r);
    const Colour hi = lighter(c, 0.18), lo = darker(c, 0.16);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, lo.r, lo.g, lo.b, c.a);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void grassTuft(cairo_t* cr, double x, double y, double s, Colour c) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.1);
    setSource(cr, c);
    for (int k = -1; k <= 1; ++k) {
        cairo_move_to(cr, x + k * s * 0.3, y);
        cairo_curve_to(cr, x + k * s * 0.35, y - s * 0.5, x + k * s * 0.6, y - s * 0.8, x + k * s * 0.8, y - s);
    }
    cairo_stroke(cr);
}

void flower(cairo_t* cr, double x, double y, double r, Colour petal, Colour heart) {
    for (int k = 0; k < 5; ++k) {
        const double a = k * 2 * kPi / 5;
        draw::disc(cr, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75, petal);
    }
    draw::disc(cr, x, y, r * 0.6, heart);
}

void sparkle(cairo_t* cr, double x, double y, double r, Colour c, int arms) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(0.7, r * 0.22));
    setSource(cr, c);
    for (int k = 0; k < arms; ++k) {
        const double a = k * kPi / arms;
        cairo_move_to(cr, x - std::cos(a) * r, y - std::sin(a) * r);
        cairo_line_to(cr, x + std::cos(a) * r, y + std::sin(a) * r);
    }
    cairo_stroke(cr);
}

void leaf(cairo_t* cr, double x, double y, double len, double angle, Colour c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, -len / 2, 0);
    cairo_curve_to(cr, -len / 4, -len * 0.32, len / 4, -len * 0.32, len / 2, 0);
    cairo_curve_to(cr, len / 4, len * 0.32, -len / 4, len * 0.32, -len / 2, 0);
    setSource(cr, c);
    cairo_fill(cr);
    cairo_move_to(cr, -len / 2, 0);
    cairo_line_to(cr, len / 2, 0);
    setSource(cr, darker(c, 0.25));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void wave(cairo_t* cr, double x0, double x1, double y, double amp, double period, Colour c, double width) {
    cairo_new_path(cr);
    for (double x = x0; x <= x1; x += 2) {
        const double yy = y + std::sin((x - x0) / period * 2 * kPi) * amp;
        if (x == x0) cairo_move_to(cr, x, yy);
        else cairo_line_to(cr, x, yy);
    }
    setSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The scene's broad shapes, painted before the details: hills, the sea's edge, dunes, drifts, stripes.
void paintScene(cairo_t* cr, const Theme& th, Dice& dice) {
    const double W = 320;
    // A call's arguments have no order of their own, so the draws are made one by one, the last argument's
    // first: the order these backgrounds have always been drawn in, whatever the compiler.
    const auto blob = [&](double w, double h, double rMin, double rMax, Colour c, double shadowAlpha) {
        const double r = dice.in(rMin, rMax), y = dice.in(0, h), x = dice.in(0, w);
        litBlob(cr, x, y, r, c, shadowAlpha);
    };
    switch (th.scene) {
        case Scene::Meadow:
            for (int i = 0; i < 4; ++i)
                blob(W, 360, 70, 120, withAlpha(i % 2 ? lighter(th.top, 0.12) : darker(th.top, 0.08), 0.55), 0.06);
            break;
        case Scene::Beach: {
            // The sea along the top, its foam edge waving.
            const Colour sea = hex(0x9CC7CC), deep = hex(0x7FAFB8);
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            for (double x = 0; x <= W; x += 4) cairo_line_to(cr, x, 64 + std::sin(x / 38) * 7 + std::sin(x / 13) * 2);
            cairo_line_to(cr, W, 0);
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 72);
            cairo_pattern_add_color_stop_rgb(g, 0, deep.r, deep.g, deep.b);
            cairo_pattern_add_color_stop_rgb(g, 1, sea.r, sea.g, sea.b);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            for (int i = 0; i < 4; ++i) wave(cr, -10, W + 10, 70 + i * 9.0 + std::sin(i) * 2, 2.5, 38, withAlpha(hex(0xFFFFFF), 0.5 - i * 0.11), 1.6);
            for (int i = 0; i < 5; ++i) {
                const double y = dice.in(12, 52), x = dice.in(-40, W - 60);
                wave(cr, x, W + 10, y, 1.4, 22, withAlpha(hex(0xFFFFFF), 0.25), 1);
            }
            break;
        }
        case Scene::Candy:
            // Soft diagonal stripes, like a sweet wrapper.
            cairo_save(cr);
            cairo_rotate(cr, -kPi / 5);
            for (double x = -400; x < 600; x += 34) {
                cairo_rectangle(cr, x, -200, 14, 1000);
            }
            setSource(cr, withAlpha(hex(0xFFFFFF), 0.12));
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        case Scene::Forest:
            break;  // tree tops come with the details, along the edges
        case Scene::Snow:
            for (int i = 0; i < 6; ++i)
                blob(W, 400, 40, 90, withAlpha(hex(0xFFFFFF), 0.45), 0.05);
            break;
        case Scene::Desert:
            for (int i = 0; i < 9; ++i) {
                const double y = 20 + i * 46 + dice.in(-8, 8);
                const double period1 = dice.in(150, 260), amp1 = dice.in(5, 10);
                wave(cr, -10, W + 10, y, amp1, period1, withAlpha(lighter(th.top, 0.35), 0.5), 3);
                const double period2 = dice.in(150, 260), amp2 = dice.in(5, 10);
                wave(cr, -10, W + 10, y + 4, amp2, period2, withAlpha(darker(th.bottom, 0.1), 0.35), 2);
            }
            break;
        case Scene::Night: {
            // A moon's light at the top right.
            draw::glow(cr, {200, -90, 240, 240}, withAlpha(hex(0xDCE3FF), 0.22));
            break;
        }
        case Scene::Autumn:
            for (int i = 0; i < 4; ++i)
                blob(W, 360, 60, 110, withAlpha(i % 2 ? lighter(th.top, 0.1) : darker(th.top, 0.06), 0.5), 0.05);
            break;
        case Scene::Lagoon:
            // Light rippling on the water.
            for (int i = 0; i < 16; ++i) {
                const double period = dice.in(50, 90), amp = dice.in(2, 4), y = i * 30 + dice.in(0, 12);
                wave(cr, -10, W + 10, y, amp, period, withAlpha(hex(0xFFFFFF), 0.10), 1.4);
            }
            break;
        case Scene::Volcano:
            // Broad slabs of rock.
            for (int i = 0; i < 7; ++i)
                blob(W, 420, 40, 80, withAlpha(i % 2 ? lighter(th.top, 0.08) : darker(th.top, 0.15), 0.6), 0.08);
            break;
    }
}

// One small detail of the scene at (x, y), of a size s (points).
void paintDetail(cairo_t* cr, const Theme& th, Dice& dice, double x, double y, double s) {
    switch (th.scene) {
        case Scene::Meadow:
            if (dice.next() < 0.55) grassTuft(cr, x, y, s, th.detail2);
            else flower(cr, x, y, s * 0.22, withAlpha(th.detail1, 0.9), hex(0xE6CF86));
            break;
        case Scene::Beach:
            if (y < 100) break;
            if (dice.next() < 0.5) litBlob(cr, x, y, s * 0.25, th.detail2, 0.2);  // pebbles
            else {
                // A shell: a little fan.
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_rotate(cr, dice.in(-0.6, 0.6));
                cairo_new_path(cr);
                cairo_move_to(cr, 0, s * 0.3);
                cairo_arc(cr, 0, s * 0.3, s * 0.55, -kPi * 0.85, -kPi * 0.15);
                cairo_close_path(cr);
                setSource(cr, th.detail1);
                cairo_fill_preserve(cr);
                setSource(cr, withAlpha(darker(th.detail1, 0.35), 0.7));
                cairo_set_line_width(cr, 0.6);
                cairo_stroke(cr);
                cairo_restore(cr);
            }
            break;
        case Scene::Candy: {
            // Sprinkles in soft sugar colours.
            const Colour c = dice.next() < 0.5 ? th.detail1 : dice.next() < 0.5 ? th.detail2 : hex(0xD4C4EA);
            const double a = dice.in(0, kPi);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, 2.4);
            cairo_move_to(cr, x - std::cos(a) * s * 0.3, y - std::sin(a) * s * 0.3);
            cairo_line_to(cr, x + std::cos(a) * s * 0.3, y + std::sin(a) * s * 0.3);
            setSource(cr, c);
            cairo_stroke(cr);
            break;
        }
        case Scene::Forest:
            if (dice.next() < 0.7) grassTuft(cr, x, y, s * 0.9, lighter(th.detail1, 0.1));
            else {
                draw::disc(cr, x, y + s * 0.15, s * 0.12, hex(0xE8DDCB));  // a mushroom
                litBlob(cr, x, y, s * 0.25, th.detail2, 0.25);
            }
            break;
        case Scene::Snow:
            sparkle(cr, x, y, s * 0.3, withAlpha(th.detail1, 0.9), 3);
            break;
        case Scene::Desert:
            if (dice.next() < 0.25) {
                // A small round cactus, seen from above.
                litBlob(cr, x, y, s * 0.3, th.detail2, 0.25);
                sparkle(cr, x, y, s * 0.2, withAlpha(hex(0xF4EEDC), 0.7), 2);
            } else litBlob(cr, x, y, s * 0.18, darker(th.top, 0.12), 0.2);
            break;
        case Scene::Night:
            if (dice.next() < 0.7) draw::disc(cr, x, y, s * 0.06 + 0.3, withAlpha(th.detail1, dice.in(0.35, 0.8)));
            else sparkle(cr, x, y, s * 0.22, withAlpha(th.detail1, 0.7), 2);
            break;
        case Scene::Autumn:
            // Fallen leaves, rust, gold and brown, a few of them in small heaps.
            for (int k = 0, n = dice.next() < 0.3 ? 3 : 1; k < n; ++k) {
                const double pick = dice.next();
                // One draw at a time, the last argument's first (see paintScene).
                const double turn = dice.in(0, 2 * kPi), dy = dice.in(-4, 4) * (n > 1), dx = dice.in(-4, 4) * (n > 1);
                leaf(cr, x + dx, y + dy, s * 0.8, turn, pick < 0.45 ? th.detail1 : pick < 0.8 ? th.detail2 : hex(0xA86F55));
            }
            break;
        case Scene::Lagoon:
            if (dice.next() < 0.6) {
                cairo_new_path(cr);
                cairo_arc(cr, x, y, s * 0.16 + 1, 0, 2 * kPi);
                setSource(cr, withAlpha(th.detail1, 0.55));
                cairo_set_line_width(cr, 0.8);
                cairo_stroke(cr);
            } else litBlob(cr, x, y, s * 0.28, th.detail2, 0.2);  // coral
            break;
        case Scene::Volcano:
            if (dice.next() < 0.35) {
                // A glowing crack.
                cairo_new_path(cr);
                cairo_move_to(cr, x, y);
                double cx = x, cy = y;
                for (int k = 0; k < 3; ++k) {
                    cx += dice.in(-s * 0.5, s * 0.5), cy += dice.in(-s * 0.5, s * 0.5);
                    cairo_line_to(cr, cx, cy);
                }
                setSource(cr, withAlpha(th.detail1, 0.75));
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
            } else litBlob(cr, x, y, s * 0.2, th.detail2, 0.3);
            break;
    }
}

// Big shapes along the picture's edges, away from the tracks (tree tops, pines, coral).
void paintEdgeShapes(cairo_t* cr, const Theme& th, Dice& dice, const std::vector<std::vector<PicturePoint>>& tracks,
                     const Calm& calm) {
    if (th.scene != Scene::Forest && th.scene != Scene::Snow) return;
    for (int i = 0; i < 40; ++i) {
        const bool left = dice.next() < 0.5;
        const double x = left ? dice.in(-10, 40) : dice.in(280, 330), y = dice.in(-10, 410), r = dice.in(16, 30);
        if (trackDistance(tracks, x, y) < r + kRimWidth / 2 + 2 || calm.at(x, y, r)) continue;
        if (th.scene == Scene::Forest) {
            litBlob(cr, x, y, r, darker(th.detail1, 0.1), 0.35);
            litBlob(cr, x - r * 0.2, y - r * 0.25, r * 0.55, lighter(th.detail1, 0.08), 0.0);
        } else {
            // A pine from above: a star of needles, lit from the top left.
            cairo_save(cr);
            cairo_translate(cr, x, y);
            for (int layer = 0; layer < 2; ++layer) {
                const double R = r * (layer ? 0.6 : 1);
                cairo_new_path(cr);
                for (int k = 0; k < 16; ++k) {
                    const double a = k * kPi / 8 + layer * 0.2, rr = k % 2 ? R * 0.55 : R;
                    cairo_line_to(cr, std::cos(a) * rr, std::sin(a) * rr);
                }
                cairo_close_path(cr);
                setSource(cr, layer ? lighter(th.detail2, 0.15) : th.detail2);
                cairo_fill(cr);
            }
            cairo_restore(cr);
        }
    }
}

// A cover over a stretch of track (a tunnel, the entrance): its shadow, the cover lit from the top left
// with its planks or blocks across the track, and at each open end a lit arch face with the track in the
// cover's shade just outside it, so the chain is seen rolling in under it.
void paintCover(cairo_t* cr, const Theme& th, const std::vector<PicturePoint>& cover, bool mouthStart,
                bool mouthEnd) {
    // The dark mouths: the track in the cover's shade just outside both ends (the chain rolls into it).
    for (int side = 0; side < 2; ++side) {
        if (!(side ? mouthEnd : mouthStart)) continue;
        const PicturePoint e = side ? cover.back() : cover.front();
        const PicturePoint in = side ? cover[cover.size() - std::min<std::size_t>(cover.size(), 6)]
                                     : cover[std::min<std::size_t>(cover.size() - 1, 5)];
        const double a = std::atan2(e.y - in.y, e.x - in.x);
        cairo_save(cr);
        cairo_translate(cr, e.x, e.y);
        cairo_rotate(cr, a);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 16, 0);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.02, 0.02, 0.04, 0.6);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.02, 0.02, 0.04, 0);
        cairo_rectangle(cr, 0, -kBedWidth / 2, 16, kBedWidth);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    // The cover's shadow, the cover lit from the top left, its planks or blocks across the track.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    polyline(cr, cover, 1.5, 2.5);
    setSource(cr, withAlpha(hex(0x000000), 0.3));
    cairo_set_line_width(cr, kCoverWidth);
    cairo_stroke(cr);
    shadedBand(cr, cover, kCoverWidth, th.cover, true, 3.0, CAIRO_LINE_CAP_BUTT);
    const double seam[] = {1.2, 7.8};
    cairo_set_dash(cr, seam, 2, 3);
    polyline(cr, cover);
    setSource(cr, withAlpha(darker(th.cover, 0.45), 0.5));
    cairo_set_line_width(cr, kCoverWidth - 10);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The arch faces at both ends: a lit keystone band across the track.
    for (int side = 0; side < 2; ++side) {
        const PicturePoint e = side ? cover.back() : cover.front();
        const PicturePoint in = side ? cover[cover.size() - std::min<std::size_t>(cover.size(), 4)]
                                     : cover[std::min<std::size_t>(cover.size() - 1, 3)];
        const double a = std::atan2(e.y - in.y, e.x - in.x);
        cairo_save(cr);
        cairo_translate(cr, e.x, e.y);
        cairo_rotate(cr, a);
        draw::roundedRect(cr, {-5, -kCoverWidth / 2 - 2, 5, kCoverWidth + 4}, 2);
        setSource(cr, lighter(th.cover, 0.25));
        cairo_fill_preserve(cr);
        setSource(cr, withAlpha(draw::kInk, 0.55));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// The entrance at a track's start: a short covered way behind the start that the chain comes out of (the
// chain's first ball appears at the start, so nothing covers the track itself), and three soft chevrons
// pointing the way the chain rolls.
void paintEntrance(cairo_t* cr, const Theme& th, const std::vector<PicturePoint>& t) {
    if (t.size() < 12) return;
    const PicturePoint s = t.front(), n = t[std::min<std::size_t>(8, t.size() - 1)];
    const double len = std::max(1e-6, distance(s, n)), ux = (n.x - s.x) / len, uy = (n.y - s.y) / len;
    std::vector<PicturePoint> way;
    for (int i = 0; i <= 9; ++i) way.push_back({s.x - ux * (18 - 2 * i), s.y - uy * (18 - 2 * i)});
    paintCover(cr, th, way, false, true);
    // Chevrons along the first stretch of the bed.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double walked = 0;
    int shown = 0;
    for (std::size_t i = 1; i < t.size() && shown < 3; ++i) {
        walked += distance(t[i], t[i - 1]);
        if (walked < 26 + shown * 12.0) continue;
        const PicturePoint p = t[i], q = t[std::min(i + 3, t.size() - 1)];
        const double b = std::atan2(q.y - p.y, q.x - p.x);
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_rotate(cr, b);
        cairo_move_to(cr, -3, -6);
        cairo_line_to(cr, 3, 0);
        cairo_line_to(cr, -3, 6);
        setSource(cr, withAlpha(lighter(th.rim, 0.3), 0.45 - shown * 0.1));
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        cairo_restore(cr);
        ++shown;
    }
}

// The end hole: a pit with a raised rim where the chain falls in, deepest (black) at its centre.
void paintHole(cairo_t* cr, const Theme& th, PicturePoint c) {
    const double R = kHoleRadius, rim = R + kHoleRim;
    draw::disc(cr, c.x + 1.5, c.y + 2.5, rim + 1, withAlpha(hex(0x000000), 0.25));
    // The rim: lit at the top left, shaded at the bottom right.
    cairo_pattern_t* g = cairo_pattern_create_linear(c.x - rim, c.y - rim, c.x + rim, c.y + rim);
    const Colour hi = lighter(th.rim, 0.3), lo = darker(th.rim, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, rim, 0, 2 * kPi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    draw::disc(cr, c.x, c.y, rim - 2, th.rim);
    // A ring of stones on the rim.
    for (int k = 0; k < 12; ++k) {
        const double a = k * kPi / 6 + 0.2;
        const double x = c.x + std::cos(a) * (R + kHoleRim / 2), y = c.y + std::sin(a) * (R + kHoleRim / 2);
        draw::disc(cr, x + 0.4, y + 0.6, 1.6, withAlpha(darker(th.rim, 0.4), 0.45));
        draw::disc(cr, x, y, 1.3, withAlpha(lighter(th.rim, 0.4), 0.7));
    }
    // The pit: its lit far wall (bottom right), then the deep shaft, black in the middle.
    draw::disc(cr, c.x, c.y, R, lighter(darker(th.bed, 0.3), 0.1));
    const draw::Stop shaft[] = {{0, hex(0x000000)}, {0.45, hex(0x050506)}, {0.8, darker(th.bed, 0.7)},
                                {1, withAlpha(darker(th.bed, 0.55), 1)}};
    draw::radialDisc(cr, {c.x - R * 0.97 - 0.8, c.y - R * 0.97 - 0.8, 2 * R * 0.97, 2 * R * 0.97}, shaft, 4);
    // The shadow the rim throws down into the pit from the top left.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, R, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, R, 0, 2 * kPi);
    cairo_arc_negative(cr, c.x + 3, c.y + 3.5, R, 2 * kPi, 0);
    setSource(cr, withAlpha(hex(0x000000), 0.55));
    cairo_fill(cr);
    cairo_restore(cr);
}

void paintTrack(cairo_t* cr, const Theme& th, const std::vector<PicturePoint>& t) {
    if (t.size() < 2) return;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The rim's shadow on the ground.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    polyline(cr, t, 1.5, 2.5);
    setSource(cr, withAlpha(hex(0x000000), 0.2));
    cairo_set_line_width(cr, kRimWidth + 1);
    cairo_stroke(cr);
    shadedBand(cr, t, kRimWidth, th.rim, true, 2.0, CAIRO_LINE_CAP_ROUND);
    shadedBand(cr, t, kBedWidth, th.bed, false, 3.0, CAIRO_LINE_CAP_ROUND);
    // Sleepers across the bed, faint, so the bed reads as a track.
    const double sleeper[] = {1.6, 11.4};
    cairo_set_dash(cr, sleeper, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    polyline(cr, t, 0.8, 1);
    setSource(cr, withAlpha(darker(th.bed, 0.35), 0.35));
    cairo_set_line_width(cr, kBedWidth - 10);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// The part of a track between the samples nearest to two points (the game snaps tunnel ends the same way).
std::vector<PicturePoint> stretch(const std::vector<PicturePoint>& t, PicturePoint a, PicturePoint b) {
    auto nearest = [&](PicturePoint p) {
        std::size_t best = 0;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (distance(t[i], p) <= distance(t[best], p)) best = i;
        return best;
    };
    std::size_t i = nearest(a), j = nearest(b);
    if (i > j) std::swap(i, j);
    return {t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(j) + 1};
}

PicturePoint pointIn(const Value& v) {
    return toPicture({v["x"].doubleValue(), v["y"].doubleValue()});
}

// ---- the tall-screen bands and the cloud ----

// A band of 320 × 44 points that closes the level above or below on a tall screen: a dark ledge with a lit
// lip along the edge it shares with the level.
Picture drawLevelBand(int w, int h, int scale, bool above) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const Colour base = mix(draw::kSkyBottom, draw::kNight, 0.5);
    draw::vertical(cr, {0, 0, double(w), double(h)}, above ? darker(base, 0.25) : lighter(base, 0.06),
                   above ? lighter(base, 0.06) : darker(base, 0.25));
    // Soft rounded stones set in the ledge, lit from the top left.
    Dice dice(above ? 0x1E7E1u : 0x0B0770u);
    for (double x = -6; x < w + 20; x += dice.in(18, 28)) {
        const double y = dice.in(h * 0.3, h * 0.75), r = dice.in(7, 11);
        litBlob(cr, x, y, r, withAlpha(lighter(base, 0.1), 0.28), 0.12);
    }
    // The lip along the level's edge.
    const double lip = above ? h - 5 : 0;
    draw::vertical(cr, {0, lip, double(w), 5}, above ? darker(base, 0.5) : lighter(base, 0.35),
                   above ? lighter(base, 0.25) : darker(base, 0.45));
    cairo_rectangle(cr, 0, above ? h - 5.5 : 4.5, w, 1);
    setSource(cr, withAlpha(draw::kInk, 0.6));
    cairo_fill(cr);
    return c.picture();
}

// The cloud puffs, in the cloud picture's own points.
struct Puff {
    double x, y, r;
};
const Puff kPuffs[] = {{9.5, 17.5, 6.5}, {15, 12.5, 8}, {21.5, 15.5, 6.5}, {15, 19.5, 6.5}};

// The cloud ("im19_1.png"): white puffs, shaded grey at the bottom right, so the game's tint colours it.
Picture drawCloud(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    cairo_scale(cr, w / 30.0, h / 30.0);
    for (const Puff& p : kPuffs) draw::disc(cr, p.x + 0.8, p.y + 1.2, p.r, withAlpha(hex(0x6E7480), 0.35));
    for (const Puff& p : kPuffs) {
        cairo_pattern_t* g = cairo_pattern_create_radial(p.x - p.r * 0.4, p.y - p.r * 0.45, p.r * 0.1, p.x, p.y, p.r);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.97);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.8, 0.82, 0.86, 0.95);
        cairo_new_path(cr);
        cairo_arc(cr, p.x, p.y, p.r, 0, 2 * kPi);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    return c.picture();
}

// Its top ("im19_0.png", not tinted): the white light on the puffs' top-left sides, so a tinted cloud keeps
// its sheen.
Picture drawCloudTop(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    cairo_scale(cr, w / 30.0, h / 30.0);
    cairo_new_path(cr);
    for (const Puff& p : kPuffs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, p.x, p.y, p.r - 0.5, 0, 2 * kPi);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    for (const Puff& p : kPuffs) {
        const Colour white = hex(0xFFFFFF, 0.75);
        draw::glow(cr, {p.x - p.r * 0.95, p.y - p.r * 1.0, p.r * 1.1, p.r * 1.0}, white);
    }
    return c.picture();
}

}  // namespace levelart

std::vector<PicturePoint> levelTrack(const Level& level, int path) {
    using namespace levelart;
    if (path < 0 || path >= static_cast<int>(level.anchors.size())) return {};
    return denseTrack(level.anchors[static_cast<std::size_t>(path)]);
}

PicturePoint tunnelCentre(const Level& level, int k) {
    using namespace levelart;
    return pointIn(level.pathFile["shadow_points"][static_cast<std::size_t>(k)]);
}

Picture drawLevelBackground(const Level& level, int scale) {
    using namespace levelart;
    const Theme& th = themeOf(level.pack);
    // The scene's details fall by the pack and the tracks alone: what the picture shows is all that decides
    // it (no level number or name goes in).
    std::string placement = std::to_string(level.pack);
    for (const auto& path : level.anchors)
        for (const Point& p : path) placement += " " + std::to_string(std::lround(p.x * 10)) + "," + std::to_string(std::lround(p.y * 10));
    Dice dice(stableHash(placement));
    const double W = 320, H = 480;
    Canvas canvas(320, 480, scale);
    cairo_t* cr = canvas.cr;
    std::vector<std::vector<PicturePoint>> tracks;
    for (std::size_t p = 0; p < level.anchors.size(); ++p) tracks.push_back(levelTrack(level, static_cast<int>(p)));
    const Calm calm{pointIn(level.pathFile["obel_pos"])};

    // The ground, lit from the top left.
    draw::vertical(cr, {0, 0, W, H}, th.top, th.bottom);
    draw::glow(cr, {-160, -160, 440, 440}, withAlpha(hex(0xFFFFFF), 0.16));
    paintScene(cr, th, dice);
    // The details, kept off the tracks and out of the calm places.
    for (int i = 0; i < 190; ++i) {
        const double x = dice.in(-6, W + 6), y = dice.in(-6, H + 6), s = dice.in(6, 12);
        if (calm.at(x, y, s) || trackDistance(tracks, x, y) < kRimWidth / 2 + s * 0.7 + 3) continue;
        paintDetail(cr, th, dice, x, y, s);
    }
    paintEdgeShapes(cr, th, dice, tracks, calm);
    // The calm places: a soft clearing around the gun, a quieter strip under the score bar.
    // The plain ground comes back over them through soft-edged masks, whatever the scene drew there.
    const PicturePoint g = calm.gun;
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(ground, 0, th.top.r, th.top.g, th.top.b);
    cairo_pattern_add_color_stop_rgb(ground, 1, th.bottom.r, th.bottom.g, th.bottom.b);
    cairo_pattern_t* clearing = cairo_pattern_create_radial(g.x, g.y, 52, g.x, g.y, 76);
    cairo_pattern_add_color_stop_rgba(clearing, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(clearing, 1, 0, 0, 0, 0);
    cairo_pattern_t* strip = cairo_pattern_create_linear(0, 404, 0, 428);
    cairo_pattern_add_color_stop_rgba(strip, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(strip, 1, 0, 0, 0, 1);
    cairo_save(cr);
    cairo_rectangle(cr, g.x - 80, g.y - 80, 160, 160);
    cairo_clip(cr);
    cairo_set_source(cr, ground);
    cairo_mask(cr, clearing);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 400, W, H - 400);
    cairo_clip(cr);
    cairo_set_source(cr, ground);
    cairo_mask(cr, strip);
    cairo_restore(cr);
    cairo_pattern_destroy(clearing);
    cairo_pattern_destroy(strip);
    cairo_pattern_destroy(ground);
    draw::glow(cr, {g.x - 70, g.y - 70, 140, 140}, withAlpha(lighter(mix(th.top, th.bottom, 0.5), 0.3), 0.45));
    draw::vertical(cr, {0, 412, W, 68}, withAlpha(th.bottom, 0), withAlpha(darker(th.bottom, 0.12), 0.85));
    // Edges a little darker, so the eye stays on the board.
    cairo_pattern_t* v = cairo_pattern_create_radial(W / 2, H / 2, 180, W / 2, H / 2, 330);
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.22);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);

    // The tracks: every rim first, then the beds, so where two paths come close their beds stay whole.
    for (const auto& t : tracks) paintTrack(cr, th, t);
    for (const auto& t : tracks) paintEntrance(cr, th, t);
    for (const auto& t : tracks)
        if (!t.empty()) paintHole(cr, th, t.back());
    return canvas.picture();
}

Picture drawTunnelPicture(const Level& level, int k, int scale) {
    using namespace levelart;
    const auto [w, h] = level.tunnelPictureSizes.at(static_cast<std::size_t>(k));
    const Theme& th = themeOf(level.pack);
    Canvas canvas(w, h, scale);
    cairo_t* cr = canvas.cr;
    const Value& ends = level.pathFile["shadow_start_end_points"];
    const std::vector<PicturePoint> track = levelTrack(level, 0);
    if (track.empty() || ends.size() < static_cast<std::size_t>(2 * k + 2)) return canvas.picture();
    // The picture's own points: its centre sits on the tunnel's place.
    const PicturePoint c = tunnelCentre(level, k);
    cairo_translate(cr, w / 2.0 - c.x, h / 2.0 - c.y);
    const std::vector<PicturePoint> cover =
        stretch(track, pointIn(ends[static_cast<std::size_t>(2 * k)]), pointIn(ends[static_cast<std::size_t>(2 * k + 1)]));
    if (cover.size() < 2) return canvas.picture();

    paintCover(cr, th, cover, true, true);
    return canvas.picture();
}

bool drawLevelArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace levelart;
    if (name == "add-game-0.png") *out = drawLevelBand(width, height, scale, false);
    else if (name == "add-game-1.png") *out = drawLevelBand(width, height, scale, true);
    else if (name == "im19_1.png") *out = drawCloud(width, height, scale);
    else if (name == "im19_0.png") *out = drawCloudTop(width, height, scale);
    else return false;
    return true;
}

}  // namespace content

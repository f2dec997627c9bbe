#include "art/MapArt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "draw/Draw.h"
#include "levels/WorldMap.h"

namespace content {

// A named namespace (not an unnamed one): the kit's sources are also compiled as one batch, where helpers of
// the same name in two files would meet.
namespace mapart {

namespace d = draw;
using d::Colour;
using d::darker;
using d::hex;
using d::lighter;
using d::mix;
using d::Rect;
using d::setSource;
using d::withAlpha;

constexpr double kTurn = 2 * std::numbers::pi;

struct Pt {
    double x, y;
};

double distanceToSegment(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToLine(Pt p, const std::vector<Pt>& line) {
    double best = 1e9;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, distanceToSegment(p, line[i], line[i + 1]));
    return best;
}

// A small deterministic random source (xorshift), so the scene's details fall the same way every run.
struct MapDice {
    uint32_t s;
    explicit MapDice(uint32_t seed) : s(seed | 1) {}
    double next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return (s % 100000) / 100000.0;
    }
    double in(double a, double b) { return a + (b - a) * next(); }
};

// A new closed path through the points.
void polygon(cairo_t* cr, std::initializer_list<Pt> points) {
    cairo_new_path(cr);
    bool first = true;
    for (const Pt& p : points) {
        if (first) cairo_move_to(cr, p.x, p.y);
        else cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    cairo_close_path(cr);
}

// A soft ink shadow on the ground: an ellipse at (cx, cy) of radii rx, ry, at `alpha`.
void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    d::ellipsePath(cr, cx, cy, rx, ry, d::PathStart::Fresh);
    setSource(cr, withAlpha(d::kInk, alpha));
    cairo_fill(cr);
}

// Strokes the current path in ink, `width` points wide; the path is used up.
void inkLine(cairo_t* cr, double width) {
    setSource(cr, d::kInk);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void inked(cairo_t* cr, Colour fill, double width = d::kOutline) {
    setSource(cr, fill);
    cairo_fill_preserve(cr);
    setSource(cr, d::kInk);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// ---- the landscape ----

// The whole map in picture points: kMapPieceW wide, all pieces high, y down (row 0 is the top of the last piece).
constexpr double kMapW = kMapPieceW, kMapH = static_cast<double>(kMapPieceH) * kMapPieces;

// The three regions from the bottom up: a spring meadow, an autumn farmland, snowy highlands.
struct Region {
    Colour groundHigh, groundLow;  // the ground, lighter towards the top of the region
    Colour hill;                   // the rolling hills over it
    Colour tree, treeDark;         // tree tops
    Colour accent1, accent2;       // flowers, fruit, hay, drifts
};

const Region& regionOf(int pack) {
    static const Region kRegions[3] = {
        {hex(0xB4D69A), hex(0x93C07E), hex(0x86B873), hex(0x6FA561), hex(0x4F8350), hex(0xF6D8E0), hex(0xFFF4C2)},
        {hex(0xE6CD98), hex(0xD7B27C), hex(0xCDA06C), hex(0xDB8A55), hex(0xB8643F), hex(0xE9C66C), hex(0xC9A257)},
        {hex(0xEEF3F8), hex(0xD3DFEA), hex(0xC4D3E2), hex(0x5E8A78), hex(0x3F6A5E), hex(0xFFFFFF), hex(0xA9BCCF)},
    };
    return kRegions[std::clamp(pack, 0, 2)];
}

// What the landscape must keep clear, read from the description: the dots' chains, the buildings and cups.
struct Layout {
    std::vector<std::vector<Pt>> chains;  // per pack, the dots in picture points
    std::vector<Pt> buildings, cups;
    std::vector<double> boundaries;  // picture y between region p (below) and p + 1 (above)
};

Pt toPicture(const Value& v) { return {mapContent(v["x"].doubleValue()), kMapH - mapContent(v["y"].doubleValue())}; }

const Layout& layout() {
    static const Layout kLayout = [] {
        Layout out;
        const Value map = bigMap();
        for (std::size_t p = 0; p < map["level_points_array"].size(); ++p) {
            std::vector<Pt> chain;
            for (std::size_t l = 0; l < map["level_points_array"][p].size(); ++l) chain.push_back(toPicture(map["level_points_array"][p][l]));
            out.chains.push_back(chain);
        }
        for (std::size_t p = 0; p < map["builds_array"].size(); ++p)
            for (std::size_t k = 0; k < map["builds_array"][p].size(); ++k) {
                const Pt at = toPicture(map["builds_array"][p][k]["cord"]);
                if (k == 0) out.buildings.push_back(at);
                else if (k <= 3) out.cups.push_back(at);
            }
        // Between a pack's building row and the next pack's lowest dot.
        for (std::size_t p = 0; p + 1 < out.chains.size() && p < out.buildings.size(); ++p) {
            double lowest = 0;
            for (const Pt& q : out.chains[p + 1]) lowest = std::max(lowest, q.y);
            out.boundaries.push_back((out.buildings[p].y - 45 + lowest + 12) / 2);
        }
        return out;
    }();
    return kLayout;
}

// The region a picture y belongs to.
int regionAt(double y) {
    const Layout& l = layout();
    int r = 0;
    for (double b : l.boundaries)
        if (y < b) ++r;
    return r;
}

// The river: from the highlands' snow down the map's right side into the lake at its foot (picture points).
std::vector<Pt> riverLine() {
    std::vector<Pt> out;
    for (double y = -10; y <= kMapH - 30; y += 6) {
        const double x = 447 + 9 * std::sin(y / 47.0) + 5 * std::sin(y / 19.0 + 1.3);
        out.push_back({x, y});
    }
    // Into the lake, bending left.
    for (int i = 1; i <= 6; ++i) out.push_back({447 - i * 9.0, kMapH - 30 + i * 3.0});
    return out;
}

constexpr Pt kLakeCentre{350, kMapH - 16};
constexpr double kLakeRx = 118, kLakeRy = 30;

bool inLake(Pt p, double margin) {
    const double dx = (p.x - kLakeCentre.x) / (kLakeRx + margin), dy = (p.y - kLakeCentre.y) / (kLakeRy + margin);
    return dx * dx + dy * dy < 1;
}

// The ground: each region's colours, blended over 50 points at the boundaries.
void paintGround(cairo_t* cr) {
    const Layout& l = layout();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kMapH);
    auto stop = [&](double y, Colour c) { cairo_pattern_add_color_stop_rgb(g, std::clamp(y / kMapH, 0.0, 1.0), c.r, c.g, c.b); };
    std::vector<double> edges{0};
    for (auto it = l.boundaries.rbegin(); it != l.boundaries.rend(); ++it) edges.push_back(*it);
    edges.push_back(kMapH);
    // Regions top to bottom: 2, 1, 0.
    const int regions = static_cast<int>(edges.size()) - 1;
    for (int i = 0; i < regions; ++i) {
        const Region& r = regionOf(regions - 1 - i);
        const double top = edges[i] + (i > 0 ? 25 : 0), bottom = edges[i + 1] - (i + 1 < regions ? 25 : 0);
        stop(top, r.groundHigh);
        stop(bottom, r.groundLow);
    }
    cairo_rectangle(cr, 0, 0, kMapW, kMapH);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Rolling hills: broad soft domes lit from the top left, lighter on their upper left.
void paintHills(cairo_t* cr) {
    MapDice dice(0x6D617031);
    for (int i = 0; i < 34; ++i) {
        const double cx = dice.in(-60, kMapW + 60), cy = dice.in(0, kMapH), rx = dice.in(90, 170), ry = rx * dice.in(0.35, 0.5);
        const Region& r = regionOf(regionAt(cy));
        const Colour base = i % 2 ? lighter(r.hill, 0.1) : r.hill;
        d::ellipsePath(cr, cx + 4, cy + 6, rx, ry, d::PathStart::Fresh);
        setSource(cr, withAlpha(darker(r.groundLow, 0.25), 0.16));
        cairo_fill(cr);
        d::ellipsePath(cr, cx, cy, rx, ry, d::PathStart::Fresh);
        setSource(cr, withAlpha(base, 0.55));
        cairo_fill(cr);
        // The light along its upper left.
        d::ellipsePath(cr, cx - rx * 0.12, cy - ry * 0.18, rx * 0.8, ry * 0.6, d::PathStart::Fresh);
        setSource(cr, withAlpha(lighter(base, 0.35), 0.25));
        cairo_fill(cr);
    }
}

// The mountains along the top of the highlands: grey-blue peaks with snow caps, lit from the left.
void paintMountains(cairo_t* cr) {
    MapDice dice(0x6D6F756E);
    for (int i = 0; i < 7; ++i) {
        const double cx = -30 + i * 90 + dice.in(-15, 15), base = 78 + dice.in(-6, 6), hgt = dice.in(60, 85), half = dice.in(55, 75);
        const double top = base - hgt;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - half, base);
        cairo_line_to(cr, cx - 6, top + 2);
        cairo_curve_to(cr, cx - 2, top - 1, cx + 2, top - 1, cx + 6, top + 2);
        cairo_line_to(cr, cx + half, base);
        cairo_close_path(cr);
        inked(cr, hex(0xA7B6C8));
        // The shaded right flank.
        cairo_new_path(cr);
        cairo_move_to(cr, cx + 1, top + 1);
        cairo_line_to(cr, cx + half - 1, base - 0.8);
        cairo_line_to(cr, cx + half * 0.2, base - 0.8);
        cairo_close_path(cr);
        setSource(cr, withAlpha(hex(0x7D8DA6), 0.55));
        cairo_fill(cr);
        // The snow cap with a ragged lower edge.
        const double capY = top + hgt * 0.38, capHalf = half * 0.38;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 6, top + 2);
        cairo_curve_to(cr, cx - 2, top - 1, cx + 2, top - 1, cx + 6, top + 2);
        cairo_line_to(cr, cx + capHalf, capY);
        cairo_line_to(cr, cx + capHalf * 0.45, capY - 5);
        cairo_line_to(cr, cx, capY + 2);
        cairo_line_to(cr, cx - capHalf * 0.45, capY - 5);
        cairo_line_to(cr, cx - capHalf, capY);
        cairo_close_path(cr);
        inked(cr, hex(0xFBFDFF), 1.0);
    }
    // The snowfield at their feet.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 74);
    for (double x = 0; x <= kMapW; x += 8) cairo_line_to(cr, x, 74 + 4 * std::sin(x / 31.0));
    cairo_line_to(cr, kMapW, 100);
    cairo_line_to(cr, 0, 100);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 74, 0, 100);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    const Colour low = regionOf(2).groundHigh;
    cairo_pattern_add_color_stop_rgba(g, 1, low.r, low.g, low.b, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The river and the lake: a dark bank, the water, and light ripples along it.
void paintWater(cairo_t* cr) {
    const std::vector<Pt> river = riverLine();
    auto riverPath = [&] {
        cairo_new_path(cr);
        for (std::size_t i = 0; i < river.size(); ++i) {
            if (i == 0) cairo_move_to(cr, river[i].x, river[i].y);
            else cairo_line_to(cr, river[i].x, river[i].y);
        }
    };
    const Colour water = hex(0x86B7CE), deep = hex(0x6A9CB8), bank = hex(0x7C8F6A);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The lake.
    d::ellipsePath(cr, kLakeCentre.x + 2, kLakeCentre.y + 3, kLakeRx + 5, kLakeRy + 5, d::PathStart::Fresh);
    setSource(cr, withAlpha(bank, 0.6));
    cairo_fill(cr);
    riverPath();
    setSource(cr, withAlpha(bank, 0.6));
    cairo_set_line_width(cr, 22);
    cairo_stroke(cr);
    d::ellipsePath(cr, kLakeCentre.x, kLakeCentre.y, kLakeRx, kLakeRy, d::PathStart::Fresh);
    setSource(cr, d::kInk);
    cairo_set_line_width(cr, 2 * d::kOutline);
    cairo_stroke_preserve(cr);
    setSource(cr, deep);
    cairo_fill(cr);
    riverPath();
    inkLine(cr, 16 + 2 * d::kOutline);
    riverPath();
    setSource(cr, water);
    cairo_set_line_width(cr, 16);
    cairo_stroke(cr);
    d::ellipsePath(cr, kLakeCentre.x, kLakeCentre.y, kLakeRx - 0.8, kLakeRy - 0.8, d::PathStart::Fresh);
    setSource(cr, water);
    cairo_fill(cr);
    d::ellipsePath(cr, kLakeCentre.x + 10, kLakeCentre.y + 6, kLakeRx * 0.75, kLakeRy * 0.6, d::PathStart::Fresh);
    setSource(cr, withAlpha(deep, 0.6));
    cairo_fill(cr);
    // The light on the water's upper left side, and ripples.
    cairo_new_path(cr);
    for (std::size_t i = 0; i < river.size() && river[i].y < kLakeCentre.y - kLakeRy - 4; ++i) {
        if (i == 0) cairo_move_to(cr, river[i].x, river[i].y);
        else cairo_line_to(cr, river[i].x, river[i].y);
    }
    cairo_save(cr);
    cairo_translate(cr, -3.5, 0);
    setSource(cr, withAlpha(d::kTextLight, 0.35));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_restore(cr);
    MapDice dice(0x72697672);
    for (std::size_t i = 3; i + 3 < river.size(); i += 7) {
        const Pt p = river[i];
        cairo_new_path(cr);
        cairo_move_to(cr, p.x - 2.5, p.y + dice.in(-1, 1));
        cairo_line_to(cr, p.x + 2.5, p.y + dice.in(-1, 1));
        setSource(cr, withAlpha(d::kTextLight, 0.55));
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 9; ++i) {
        const double x = kLakeCentre.x + dice.in(-kLakeRx * 0.7, kLakeRx * 0.6), y = kLakeCentre.y + dice.in(-kLakeRy * 0.6, kLakeRy * 0.1);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 6, y);
        cairo_curve_to(cr, x - 3, y - 1.8, x + 3, y - 1.8, x + 6, y);
        setSource(cr, withAlpha(d::kTextLight, 0.45));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // Lily pads on the meadow's lake.
    for (int i = 0; i < 4; ++i) {
        const double x = kLakeCentre.x + dice.in(-kLakeRx * 0.8, kLakeRx * 0.2), y = kLakeCentre.y + dice.in(-kLakeRy * 0.5, kLakeRy * 0.3);
        d::ellipsePath(cr, x, y, 4.6, 2.6, d::PathStart::Fresh);
        inked(cr, hex(0x79B36A), 1.0);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 3.2, y - 1.2);
        inkLine(cr, 0.8);
    }
}

// A round tree: its shadow, a trunk and a crown lit from the top left.
void roundTree(cairo_t* cr, double x, double y, double s, Colour crown) {
    groundShadow(cr, x + s * 0.35, y + s * 0.1, s * 0.95, s * 0.38, 0.22);
    cairo_new_path(cr);
    cairo_rectangle(cr, x - s * 0.16, y - s * 0.7, s * 0.32, s * 0.75);
    inked(cr, hex(0x8A6446), 1.0);
    cairo_new_path(cr);
    cairo_arc(cr, x, y - s * 1.05, s * 0.78, 0, kTurn);
    inked(cr, crown, 1.1);
    cairo_new_path(cr);
    cairo_arc(cr, x - s * 0.24, y - s * 1.3, s * 0.32, 0, kTurn);
    setSource(cr, withAlpha(lighter(crown, 0.35), 0.8));
    cairo_fill(cr);
}

// A pine with snow on its tiers.
void pineTree(cairo_t* cr, double x, double y, double s, const Region& r) {
    groundShadow(cr, x + s * 0.3, y + s * 0.05, s * 0.75, s * 0.28, 0.2);
    cairo_new_path(cr);
    cairo_rectangle(cr, x - s * 0.12, y - s * 0.4, s * 0.24, s * 0.42);
    inked(cr, hex(0x7A5A44), 1.0);
    for (int t = 0; t < 3; ++t) {
        const double base = y - s * (0.3 + t * 0.5), half = s * (0.75 - t * 0.18), top = base - s * 0.75;
        cairo_new_path(cr);
        cairo_move_to(cr, x - half, base);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + half, base);
        cairo_close_path(cr);
        inked(cr, t % 2 ? r.tree : r.treeDark, 1.0);
        // Snow along the tier's upper left slope.
        cairo_new_path(cr);
        cairo_move_to(cr, x - half * 0.55, base - s * 0.3);
        cairo_line_to(cr, x, top + 0.8);
        cairo_line_to(cr, x + half * 0.25, base - s * 0.5);
        cairo_close_path(cr);
        setSource(cr, withAlpha(d::kTextLight, 0.9));
        cairo_fill(cr);
    }
}

// A low bush of two or three lobes.
void bush(cairo_t* cr, double x, double y, double s, Colour c) {
    groundShadow(cr, x + s * 0.3, y + s * 0.05, s * 1.1, s * 0.35, 0.18);
    cairo_new_path(cr);
    cairo_arc(cr, x - s * 0.45, y - s * 0.35, s * 0.5, 0, kTurn);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + s * 0.4, y - s * 0.35, s * 0.48, 0, kTurn);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y - s * 0.6, s * 0.58, 0, kTurn);
    setSource(cr, d::kInk);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke_preserve(cr);
    setSource(cr, c);
    cairo_fill(cr);
    d::disc(cr, x - s * 0.2, y - s * 0.85, s * 0.22, withAlpha(lighter(c, 0.35), 0.8));
}

void flowerAt(cairo_t* cr, double x, double y, double r, Colour petal) {
    for (int k = 0; k < 5; ++k) {
        const double a = k * kTurn / 5;
        d::disc(cr, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.7, petal);
    }
    d::disc(cr, x, y, r * 0.55, d::kAccent);
}

void tuft(cairo_t* cr, double x, double y, double s, Colour c) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.0);
    setSource(cr, c);
    cairo_new_path(cr);
    for (int k = -1; k <= 1; ++k) {
        cairo_move_to(cr, x + k * s * 0.3, y);
        cairo_curve_to(cr, x + k * s * 0.35, y - s * 0.5, x + k * s * 0.55, y - s * 0.8, x + k * s * 0.75, y - s);
    }
    cairo_stroke(cr);
}

// A round hay stack with its bands.
void hayStack(cairo_t* cr, double x, double y, double s, const Region& r) {
    groundShadow(cr, x + s * 0.3, y, s * 0.9, s * 0.3, 0.2);
    cairo_new_path(cr);
    cairo_move_to(cr, x - s * 0.75, y);
    cairo_curve_to(cr, x - s * 0.75, y - s * 1.3, x + s * 0.75, y - s * 1.3, x + s * 0.75, y);
    cairo_close_path(cr);
    inked(cr, r.accent1, 1.1);
    for (double t : {0.35, 0.65}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x - s * 0.7, y - s * t);
        cairo_curve_to(cr, x - s * 0.3, y - s * t + 1.2, x + s * 0.3, y - s * t + 1.2, x + s * 0.7, y - s * t);
        setSource(cr, withAlpha(r.accent2, 0.9));
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    d::disc(cr, x - s * 0.25, y - s * 0.7, s * 0.18, withAlpha(d::kTextLight, 0.45));
}

// A rounded rock, grey, lit from the top left.
void rock(cairo_t* cr, double x, double y, double s) {
    groundShadow(cr, x + 1, y + 1.5, s, s * 0.6, 0.2);
    d::ellipsePath(cr, x, y - s * 0.2, s, s * 0.7, d::PathStart::Fresh);
    inked(cr, hex(0xB4AFB9), 1.0);
    d::ellipsePath(cr, x - s * 0.3, y - s * 0.45, s * 0.35, s * 0.2, d::PathStart::Fresh);
    setSource(cr, withAlpha(d::kTextLight, 0.55));
    cairo_fill(cr);
}

// A field patch of furrows (autumn farmland), its rows parallel.
void fieldPatch(cairo_t* cr, double x, double y, double w, double h, const Region& r, double tilt) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, tilt);
    d::roundedRect(cr, {-w / 2, -h / 2, w, h}, 6);
    setSource(cr, withAlpha(r.accent1, 0.55));
    cairo_fill(cr);
    for (double yy = -h / 2 + 4; yy < h / 2 - 2; yy += 5) {
        cairo_move_to(cr, -w / 2 + 4, yy);
        cairo_line_to(cr, w / 2 - 4, yy);
    }
    setSource(cr, withAlpha(r.accent2, 0.6));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A soft snow drift.
void drift(cairo_t* cr, double x, double y, double s) {
    d::ellipsePath(cr, x, y, s * 1.4, s * 0.45, d::PathStart::Fresh);
    setSource(cr, withAlpha(hex(0xA9BCCF), 0.35));
    cairo_fill(cr);
    d::ellipsePath(cr, x - s * 0.2, y - s * 0.12, s * 1.2, s * 0.35, d::PathStart::Fresh);
    setSource(cr, withAlpha(d::kTextLight, 0.95));
    cairo_fill(cr);
}

// Is the place clear of the paths, dots and their numbers, the buildings, cups and the water?
bool clearAt(Pt p, double room) {
    const Layout& l = layout();
    for (const auto& chain : l.chains)
        if (distanceToLine(p, chain) < 24 + room) return false;
    for (const Pt& b : l.buildings)
        if (std::abs(p.x - b.x) < 48 + room && p.y > b.y - 50 - room && p.y < b.y + 48 + room * 0.3) return false;
    for (const Pt& c : l.cups)
        if (std::abs(p.x - c.x) < 24 + room && std::abs(p.y - c.y) < 26 + room) return false;
    static const std::vector<Pt> river = riverLine();
    if (distanceToLine(p, river) < 13 + room) return false;
    if (inLake(p, 6 + room)) return false;
    if (p.y < 92) return false;  // the mountains along the top
    return true;
}

// The scene's details, on a jittered grid, each kind by region.
void paintDetails(cairo_t* cr) {
    MapDice dice(0x64657461);
    struct Item {
        int kind;
        Pt at;
        double size;
        int region;
    };
    std::vector<Item> items;
    for (double gy = 8; gy < kMapH; gy += 21)
        for (double gx = 6; gx < kMapW; gx += 21) {
            const Pt p{gx + dice.in(-7, 7), gy + dice.in(-7, 7)};
            const double roll = dice.next(), size = dice.in(0.8, 1.25);
            const int region = regionAt(p.y);
            int kind;
            if (roll < 0.22) kind = 0;        // a tree
            else if (roll < 0.34) kind = 1;   // a bush / hay / drift
            else if (roll < 0.46) kind = 2;   // flowers / fruit / snowflakes
            else if (roll < 0.62) kind = 3;   // tufts
            else if (roll < 0.66) kind = 4;   // a rock
            else continue;
            const double room = kind == 0 ? 9 * size : kind == 1 ? 7 * size : kind == 4 ? 5 : 2;
            if (!clearAt(p, room)) continue;
            items.push_back({kind, p, size, region});
        }
    // Fields first (flat on the ground), then everything from the back (top) to the front (bottom).
    for (int i = 0; i < 14; ++i) {
        const Pt p{dice.in(20, kMapW - 20), dice.in(0, kMapH)};
        if (regionAt(p.y) != 1 || !clearAt(p, 16)) continue;
        // Drawn one by one, last argument first: a call's arguments have no order of their own.
        const double tilt = dice.in(-0.3, 0.3), ry = dice.in(22, 32), rx = dice.in(40, 64);
        fieldPatch(cr, p.x, p.y, rx, ry, regionOf(1), tilt);
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at.y < b.at.y; });
    for (const Item& it : items) {
        const Region& r = regionOf(it.region);
        const double s = it.size;
        switch (it.kind) {
            case 0:
                if (it.region == 2) pineTree(cr, it.at.x, it.at.y, 11 * s, r);
                else roundTree(cr, it.at.x, it.at.y, 9 * s, dice.next() < 0.5 ? r.tree : r.treeDark);
                break;
            case 1:
                if (it.region == 0) bush(cr, it.at.x, it.at.y, 7 * s, lighter(r.tree, 0.08));
                else if (it.region == 1) hayStack(cr, it.at.x, it.at.y, 7 * s, r);
                else drift(cr, it.at.x, it.at.y, 8 * s);
                break;
            case 2:
                if (it.region == 0) {
                    for (int k = 0; k < 3; ++k) {
                        const double dy = dice.in(-4, 4), dx = dice.in(-5, 5);
                        flowerAt(cr, it.at.x + dx, it.at.y + dy, 1.3, k % 2 ? r.accent1 : r.accent2);
                    }
                } else if (it.region == 1) {
                    for (int k = 0; k < 3; ++k) {  // fallen leaves
                        cairo_save(cr);
                        const double dy = dice.in(-4, 4), dx = dice.in(-5, 5);
                        cairo_translate(cr, it.at.x + dx, it.at.y + dy);
                        cairo_rotate(cr, dice.in(0, kTurn));
                        d::ellipsePath(cr, 0, 0, 2.2, 1.1, d::PathStart::Fresh);
                        setSource(cr, k % 2 ? r.tree : r.treeDark);
                        cairo_fill(cr);
                        cairo_restore(cr);
                    }
                } else {
                    for (int k = 0; k < 3; ++k) {
                        const double dy = dice.in(-5, 5), dx = dice.in(-6, 6);
                        d::disc(cr, it.at.x + dx, it.at.y + dy, 1.1, withAlpha(d::kTextLight, 0.9));
                    }
                }
                break;
            case 3:
                tuft(cr, it.at.x, it.at.y, 5 * s, darker(it.region == 2 ? r.accent2 : r.hill, 0.25));
                break;
            default:
                rock(cr, it.at.x, it.at.y, 4 * s);
                break;
        }
    }
}

// The whole landscape, in picture points of the whole map.
void paintLandscape(cairo_t* cr) {
    paintGround(cr);
    paintHills(cr);
    paintWater(cr);
    paintMountains(cr);
    paintDetails(cr);
}

// One background piece: the landscape's band of that piece (piece 0 at the bottom).
Picture drawPiece(int piece, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_translate(cr, 0, -(kMapH - static_cast<double>(kMapPieceH) * (piece + 1)));
    paintLandscape(cr);
    return c.picture();
}

// ---- the buildings ----

// The ground mound every building stands on, with its shadow down and right.
void mound(cairo_t* cr, double cx, double cy, double rx, double ry, Colour top) {
    groundShadow(cr, cx + 3, cy + 3, rx, ry, d::kShadowAlpha);
    d::ellipsePath(cr, cx, cy, rx, ry, d::PathStart::Fresh);
    inked(cr, top);
    d::ellipsePath(cr, cx - rx * 0.2, cy - ry * 0.3, rx * 0.6, ry * 0.4, d::PathStart::Fresh);
    setSource(cr, withAlpha(d::kTextLight, 0.3));
    cairo_fill(cr);
}

// A flat wall panel lit from the left: the fill, a light band down its left side, the outline.
void litWall(cairo_t* cr, Rect r, Colour c, double radius = 1.5) {
    d::roundedRect(cr, r, radius);
    setSource(cr, c);
    cairo_fill(cr);
    cairo_rectangle(cr, r.x + r.w * 0.65, r.y, r.w * 0.35, r.h);
    setSource(cr, withAlpha(darker(c, 0.3), 0.35));
    cairo_fill(cr);
    cairo_rectangle(cr, r.x + 1.5, r.y + 1, std::max(1.5, r.w * 0.12), r.h - 2);
    setSource(cr, withAlpha(d::kTextLight, 0.3));
    cairo_fill(cr);
    d::roundedRect(cr, r, radius);
    inkLine(cr, d::kOutline);
}

void window(cairo_t* cr, Rect r) {
    d::roundedRect(cr, r, std::min(r.w, r.h) * 0.4);
    inked(cr, hex(0xFFE7A3), 1.2);
    cairo_move_to(cr, r.cx(), r.y + 0.8);
    cairo_line_to(cr, r.cx(), r.y + r.h - 0.8);
    inkLine(cr, 0.9);
}

// A building's ground: the picture scaled so the building is drawn in a 90-point square, and the mound it
// stands on, `rx` points wide each side of the middle.
void ground(cairo_t* cr, double w, double h, double rx, Colour top) {
    const double s = std::min(w, h) / 90.0;
    cairo_scale(cr, s, s);
    mound(cr, 45, 80, rx, 8, top);
}

// An arched door standing on the mound's line (y 80) from `left` to `right`, its arch springing at `spring`.
void archDoor(cairo_t* cr, double left, double right, double spring, Colour c) {
    cairo_new_path(cr);
    cairo_move_to(cr, left, 80);
    cairo_line_to(cr, left, spring);
    cairo_arc(cr, (left + right) / 2, spring, (right - left) / 2, std::numbers::pi, kTurn);
    cairo_line_to(cr, right, 80);
    cairo_close_path(cr);
    inked(cr, c);
}

// The meadow's windmill: a cream tower, a red cap, four lattice sails.
void windmill(cairo_t* cr, double w, double h) {
    ground(cr, w, h, 36, hex(0x8FC47A));
    // The tower, narrowing upwards.
    polygon(cr, {{28, 80}, {34, 34}, {56, 34}, {62, 80}});
    inked(cr, hex(0xF3E6C8));
    polygon(cr, {{48, 34}, {56, 34}, {62, 80}, {51, 80}});
    setSource(cr, withAlpha(hex(0xC9B48F), 0.55));
    cairo_fill(cr);
    polygon(cr, {{28, 80}, {34, 34}, {56, 34}, {62, 80}});
    inkLine(cr, d::kOutline);
    // Door and window.
    archDoor(cr, 40, 50, 68, hex(0x9B6B4A));
    window(cr, {41.5, 46, 7, 9});
    // The cap.
    cairo_new_path(cr);
    cairo_move_to(cr, 30, 36);
    cairo_curve_to(cr, 32, 22, 58, 22, 60, 36);
    cairo_close_path(cr);
    inked(cr, d::mix(d::kWarn, d::kMuted, 0.25));
    d::disc(cr, 39, 29, 3, withAlpha(d::kTextLight, 0.35));
    // Four sails turned a little, their lattice, round the hub.
    const double hx = 45, hy = 32;
    for (int k = 0; k < 4; ++k) {
        cairo_save(cr);
        cairo_translate(cr, hx, hy);
        cairo_rotate(cr, 0.35 + k * kTurn / 4);
        cairo_new_path(cr);
        cairo_rectangle(cr, 3, -1.2, 28, 2.4);
        inked(cr, hex(0x8A6446), 1.0);
        cairo_new_path(cr);
        cairo_rectangle(cr, 9, 1.2, 21, 7);
        inked(cr, withAlpha(hex(0xFFF8EA), 0.95), 1.0);
        cairo_new_path(cr);
        for (double x = 14; x < 30; x += 5) {
            cairo_move_to(cr, x, 1.4);
            cairo_line_to(cr, x, 8);
        }
        cairo_move_to(cr, 9.2, 4.7);
        cairo_line_to(cr, 29.8, 4.7);
        setSource(cr, withAlpha(hex(0x8A6446), 0.8));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, hx, hy, 3.6, 0, kTurn);
    inked(cr, d::kAccent);
}

// The farmland's barn: a red barn with a white-trimmed door, a round roof, and a silo beside it.
void barn(cairo_t* cr, double w, double h) {
    ground(cr, w, h, 38, hex(0xD8B679));
    const Colour red = d::mix(d::kWarn, hex(0x8E4A3C), 0.3);
    // The silo at the back right.
    litWall(cr, {60, 30, 16, 50}, hex(0xC7CCD6), 2);
    cairo_new_path(cr);
    cairo_arc(cr, 68, 31, 8, std::numbers::pi, kTurn);
    cairo_close_path(cr);
    inked(cr, hex(0x9AA3B4));
    for (double y : {44.0, 58.0}) {
        cairo_move_to(cr, 60.8, y);
        cairo_line_to(cr, 75.2, y);
    }
    setSource(cr, withAlpha(d::kInk, 0.6));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    // The barn's walls and roof.
    litWall(cr, {14, 44, 48, 36}, red, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, 10, 46);
    cairo_line_to(cr, 18, 30);
    cairo_curve_to(cr, 28, 20, 48, 20, 58, 30);
    cairo_line_to(cr, 66, 46);
    cairo_close_path(cr);
    inked(cr, hex(0x6F5A5E));
    cairo_new_path(cr);
    cairo_move_to(cr, 16, 42);
    cairo_line_to(cr, 21, 31);
    cairo_curve_to(cr, 29, 25, 36, 24, 38, 24);
    setSource(cr, withAlpha(d::kTextLight, 0.35));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // The loft window and the door with its white cross trim.
    window(cr, {33, 30, 10, 8});
    const Rect door{28, 58, 20, 22};
    cairo_rectangle(cr, door.x, door.y, door.w, door.h);
    inked(cr, darker(red, 0.15));
    cairo_move_to(cr, door.x + 1, door.y + 1);
    cairo_line_to(cr, door.x + door.w - 1, door.y + door.h - 1);
    cairo_move_to(cr, door.x + door.w - 1, door.y + 1);
    cairo_line_to(cr, door.x + 1, door.y + door.h - 1);
    setSource(cr, hex(0xFFF4DE));
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_rectangle(cr, door.x, door.y, door.w, door.h);
    setSource(cr, hex(0xFFF4DE));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // A hay stack at its foot.
    hayStack(cr, 74, 83, 7, regionOf(1));
}

// The highlands' castle: a stone keep between two towers, blue cone roofs with snow, a pennant.
void castle(cairo_t* cr, double w, double h) {
    ground(cr, w, h, 38, hex(0xF4F7FB));
    const Colour stone = hex(0xC9CCD8), roof = mix(d::kAlt, hex(0x5C6A8C), 0.35);
    // The keep with its battlements.
    litWall(cr, {26, 42, 38, 38}, stone, 1);
    for (int k = 0; k < 4; ++k) {
        cairo_rectangle(cr, 27 + k * 10, 37, 6, 6);
        inked(cr, stone, 1.2);
    }
    cairo_rectangle(cr, 26.5, 37.5, 37, 3);
    setSource(cr, d::kTextLight);
    cairo_fill(cr);
    // The gate.
    archDoor(cr, 38, 52, 66, hex(0x7A5A44));
    window(cr, {42, 48, 6, 8});
    // The towers: walls, cone roofs with snow, a pennant on the left one.
    for (double tx : {12.0, 62.0}) {
        litWall(cr, {tx, 34, 16, 46}, stone, 1);
        window(cr, {tx + 5.5, 46, 5, 7});
        cairo_new_path(cr);
        cairo_move_to(cr, tx - 3, 36);
        cairo_line_to(cr, tx + 8, 12);
        cairo_line_to(cr, tx + 19, 36);
        cairo_close_path(cr);
        inked(cr, roof);
        cairo_new_path(cr);
        cairo_move_to(cr, tx + 8, 12.8);
        cairo_line_to(cr, tx + 3.5, 22);
        cairo_line_to(cr, tx + 6.5, 20.5);
        cairo_line_to(cr, tx + 8.5, 23);
        cairo_line_to(cr, tx + 11, 20.5);
        cairo_line_to(cr, tx + 12.3, 22);
        cairo_close_path(cr);
        setSource(cr, d::kTextLight);
        cairo_fill(cr);
    }
    cairo_move_to(cr, 20, 12);
    cairo_line_to(cr, 20, 3);
    inkLine(cr, 1.2);
    polygon(cr, {{20.5, 3}, {29, 5.5}, {20.5, 8}});
    inked(cr, d::kWarn, 1.0);
    // Snow along the mound's top.
    drift(cr, 30, 82, 6);
    drift(cr, 66, 83, 5);
}

// ---- the award cups ----

enum class Award { AllStars, NoGold, Combo };

// The cup's outline path in a box: bowl, stem, foot (handles apart).
void cupBodyPath(cairo_t* cr, Rect b) {
    const double cx = b.cx();
    cairo_new_path(cr);
    cairo_move_to(cr, b.x + b.w * 0.18, b.y + b.h * 0.08);
    cairo_line_to(cr, b.x + b.w * 0.82, b.y + b.h * 0.08);
    cairo_curve_to(cr, b.x + b.w * 0.82, b.y + b.h * 0.45, b.x + b.w * 0.68, b.y + b.h * 0.58, cx + b.w * 0.07, b.y + b.h * 0.62);
    cairo_line_to(cr, cx + b.w * 0.07, b.y + b.h * 0.74);
    cairo_line_to(cr, cx + b.w * 0.22, b.y + b.h * 0.8);
    cairo_line_to(cr, cx + b.w * 0.24, b.y + b.h * 0.94);
    cairo_line_to(cr, cx - b.w * 0.24, b.y + b.h * 0.94);
    cairo_line_to(cr, cx - b.w * 0.22, b.y + b.h * 0.8);
    cairo_line_to(cr, cx - b.w * 0.07, b.y + b.h * 0.74);
    cairo_line_to(cr, cx - b.w * 0.07, b.y + b.h * 0.62);
    cairo_curve_to(cr, b.x + b.w * 0.32, b.y + b.h * 0.58, b.x + b.w * 0.18, b.y + b.h * 0.45, b.x + b.w * 0.18, b.y + b.h * 0.08);
    cairo_close_path(cr);
}

void cupHandles(cairo_t* cr, Rect b, Colour c, double alpha) {
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        const double x0 = b.cx() + side * b.w * 0.3;
        cairo_move_to(cr, x0, b.y + b.h * 0.16);
        cairo_curve_to(cr, b.cx() + side * b.w * 0.5, b.y + b.h * 0.14, b.cx() + side * b.w * 0.5, b.y + b.h * 0.42,
                       b.cx() + side * b.w * 0.22, b.y + b.h * 0.46);
        setSource(cr, withAlpha(d::kInk, alpha));
        cairo_set_line_width(cr, b.w * 0.09 + 2 * d::kOutline);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        setSource(cr, withAlpha(c, alpha));
        cairo_set_line_width(cr, b.w * 0.09);
        cairo_stroke(cr);
    }
}

// The award's sign on a cup or a tip: a star, a coin with a tick, three balls in a chain.
void awardSign(cairo_t* cr, Rect r, Award a) {
    if (a == Award::AllStars) {
        d::star(cr, r, true);
    } else if (a == Award::NoGold) {
        // The coin with a tick where there is room for one (the tip); on a cup's bowl the coin alone.
        if (std::min(r.w, r.h) < 16) {
            d::coin(cr, r);
        } else {
            d::coin(cr, {r.x, r.y, r.w * 0.85, r.h * 0.85});
            d::signal(cr, {r.x + r.w * 0.45, r.y + r.h * 0.45, r.w * 0.55, r.h * 0.55}, true);
        }
    } else {
        const double s = std::min(r.w, r.h) * 0.5;
        const int colours[3] = {1, 4, 3};
        for (int k = 0; k < 3; ++k)
            d::ballShape(cr, {r.cx() - s * 1.3 + k * s * 0.8 - s * 0.1, r.cy() - s / 2 + (k == 1 ? -s * 0.25 : s * 0.1), s, s}, colours[k]);
    }
}

// A won cup: gold, lit from the top left, the award's sign on its bowl.
void wonCup(cairo_t* cr, double w, double h, Award a) {
    const Rect b{w * 0.12, h * 0.04, w * 0.76, h * 0.9};
    // Its shadow down and right.
    cairo_save(cr);
    cairo_translate(cr, d::kShadowDX, d::kShadowDY);
    cupBodyPath(cr, b);
    setSource(cr, withAlpha(d::kInk, d::kShadowAlpha));
    cairo_fill(cr);
    cairo_restore(cr);
    cupHandles(cr, b, d::kAccentDeep, 1);
    cupBodyPath(cr, b);
    cairo_pattern_t* g = cairo_pattern_create_linear(b.x, 0, b.x + b.w, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.9, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 0.45, d::kAccent.r, d::kAccent.g, d::kAccent.b);
    cairo_pattern_add_color_stop_rgb(g, 1, d::kAccentDeep.r, d::kAccentDeep.g, d::kAccentDeep.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    inkLine(cr, d::kOutline);
    // The rim's inside and a glint down the bowl's left side.
    d::ellipsePath(cr, b.cx(), b.y + b.h * 0.09, b.w * 0.3, b.h * 0.035, d::PathStart::Fresh);
    setSource(cr, withAlpha(d::kAccentDeep, 0.9));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, b.x + b.w * 0.27, b.y + b.h * 0.18);
    cairo_curve_to(cr, b.x + b.w * 0.27, b.y + b.h * 0.36, b.x + b.w * 0.33, b.y + b.h * 0.46, b.x + b.w * 0.4, b.y + b.h * 0.52);
    setSource(cr, withAlpha(d::kTextLight, 0.7));
    cairo_set_line_width(cr, b.w * 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    const double sign = b.w * 0.34;
    awardSign(cr, {b.cx() - sign / 2 + b.w * 0.03, b.y + b.h * 0.17, sign, sign}, a);
}

// A cup not won yet: its shape in a muted, see-through grey with a faint sign (a button that shows the tip).
void cupShadow(cairo_t* cr, double w, double h, Award a) {
    const Rect b{w * 0.12, h * 0.04, w * 0.76, h * 0.9};
    // Drawn whole, then laid down see-through, so the handles do not show through the bowl.
    cairo_push_group(cr);
    cupHandles(cr, b, d::kMuted, 1);
    cupBodyPath(cr, b);
    setSource(cr, darker(d::kMuted, 0.2));
    cairo_fill_preserve(cr);
    inkLine(cr, d::kOutline);
    const double sign = b.w * 0.34;
    cairo_push_group(cr);
    awardSign(cr, {b.cx() - sign / 2 + b.w * 0.03, b.y + b.h * 0.17, sign, sign}, a);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.4);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.75);
}

// The tip a shadow shows when tapped: a light bubble with the award's sign, its tail pointing down.
void awardTip(cairo_t* cr, double w, double h, Award a) {
    const Rect body{d::kOutline, d::kOutline, w - 2 * d::kOutline - d::kShadowDX, h * 0.78};
    cairo_save(cr);
    cairo_translate(cr, d::kShadowDX * 0.5, d::kShadowDY * 0.5);
    d::roundedRect(cr, body, d::kRadius);
    setSource(cr, withAlpha(d::kInk, d::kShadowAlpha));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    d::roundedRect(cr, body, d::kRadius);
    cairo_move_to(cr, body.cx() - 4, body.y + body.h - 0.5);
    cairo_line_to(cr, body.cx(), h - d::kOutline);
    cairo_line_to(cr, body.cx() + 4, body.y + body.h - 0.5);
    setSource(cr, d::kInk);
    cairo_set_line_width(cr, 2 * d::kOutline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setSource(cr, d::kPanel);
    cairo_fill(cr);
    cairo_rectangle(cr, body.x + 3, body.y + 1.5, body.w - 6, 1.5);
    setSource(cr, withAlpha(d::kTextLight, 0.8));
    cairo_fill(cr);
    const double s = body.h - 4;
    if (a == Award::AllStars) {
        d::star(cr, {body.cx() - s * 0.5, body.y + 2, s, s}, true);
        d::star(cr, {body.x + 1, body.cy() - s * 0.15, s * 0.45, s * 0.45}, true);
        d::star(cr, {body.x + body.w - 1 - s * 0.45, body.cy() - s * 0.15, s * 0.45, s * 0.45}, true);
    } else {
        awardSign(cr, {body.cx() - s / 2, body.y + 2, s, s}, a);
    }
}

// ---- the path textures ----

// One tile of a path: across it (v, picture rows) the ink edge, a kerb and a bed of cobbles. Along it (u,
// columns) everything near the ends is the same from column to column, so the first and last columns match and
// the columns at u 0.1 and 0.9 match: the strip is seamless where the texture repeats and where one quad ends
// at u 0.9 and the next starts at u 0.1.
void pathTile(cairo_t* cr, double w, double h, Colour bed, Colour kerb, Colour stone, bool locked) {
    // In texture points: the shown band runs from 0.1 to 0.9 of the height.
    const double lo = h * kPathTexLow, hi = h * kPathTexHigh;
    cairo_rectangle(cr, 0, 0, w, h);
    setSource(cr, d::kInk);
    cairo_fill(cr);
    const double ink = 1.9 * h / 32;
    cairo_rectangle(cr, 0, lo + ink, w, hi - lo - 2 * ink);
    setSource(cr, kerb);
    cairo_fill(cr);
    const double kerbW = 3.2 * h / 32;
    cairo_rectangle(cr, 0, lo + ink + kerbW, w, hi - lo - 2 * (ink + kerbW));
    setSource(cr, bed);
    cairo_fill(cr);
    // Light and shade bands along the path (parallel to its edges): the kerb's lit top, the bed's shaded rim.
    cairo_rectangle(cr, 0, lo + ink, w, 0.9 * h / 32);
    setSource(cr, withAlpha(d::kTextLight, 0.35));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, lo + ink + kerbW, w, 1.2 * h / 32);
    setSource(cr, withAlpha(darker(bed, 0.4), 0.3));
    cairo_fill(cr);
    // Cobbles in two rows, laid like bricks: the upper row's stone in the middle of the tile, the lower row's
    // stone across the tile's ends (it runs on past the first and last columns), so each quad of the strip
    // shows one whole upper stone and the lower stones join over the seams between quads.
    const double yb0 = lo + ink + kerbW, yb1 = hi - ink - kerbW, gap = 1.3 * h / 32, mid = (yb0 + yb1) / 2;
    const double radius = 2.6 * h / 32;
    auto cobble = [&](Rect st) {
        d::roundedRect(cr, {st.x + 0.6 * h / 32, st.y + 0.9 * h / 32, st.w, st.h}, radius);
        setSource(cr, withAlpha(darker(bed, 0.45), 0.45));
        cairo_fill(cr);
        d::roundedRect(cr, st, radius);
        setSource(cr, stone);
        cairo_fill(cr);
        cairo_rectangle(cr, st.x + 1.2 * h / 32, st.y + 0.7 * h / 32, st.w - 2.4 * h / 32, 1.1 * h / 32);
        setSource(cr, withAlpha(d::kTextLight, locked ? 0.2 : 0.45));
        cairo_fill(cr);
        d::roundedRect(cr, st, radius);
        setSource(cr, withAlpha(darker(bed, 0.45), locked ? 0.5 : 0.75));
        cairo_set_line_width(cr, 0.9 * h / 32);
        cairo_stroke(cr);
    };
    cobble({w * 0.18, yb0 + gap, w * 0.64, mid - gap / 2 - yb0 - gap});
    const Rect lower{w * 0.57, mid + gap / 2, w * 0.86, yb1 - gap - mid - gap / 2};
    cobble(lower);
    cobble({lower.x - w, lower.y, lower.w, lower.h});
}

void pathTexture(cairo_t* cr, double w, double h, int look) {
    switch (look) {
        case 0: {  // locked: muted greys, little contrast
            const Colour bed = mix(d::kMuted, hex(0x6E6880), 0.35);
            pathTile(cr, w, h, bed, mix(d::kMuted, d::kPanel, 0.25), mix(d::kMuted, d::kPanel, 0.18), true);
            break;
        }
        case 1:  // the meadow: sand with cream flagstones
            pathTile(cr, w, h, hex(0xD6B47E), hex(0xF0DDB0), hex(0xF7EBCD), false);
            break;
        case 2:  // the farmland: red earth with warm flagstones
            pathTile(cr, w, h, hex(0xB98562), hex(0xE9C9A0), hex(0xF2D7B2), false);
            break;
        default:  // the highlands: blue-grey gravel with snow-white flagstones
            pathTile(cr, w, h, hex(0x93A6BE), hex(0xDCE6F0), hex(0xF6F9FC), false);
            break;
    }
}

// ---- the stage dots ----

// The colour of a stage mode's dot: 1 common, 2 gold, 3 time limit, 4 boss.
Colour modeColour(int mode) {
    switch (mode) {
        case 2: return d::kAccent;
        case 3: return d::kGo;
        case 4: return d::kWarn;
        default: return d::kAlt;
    }
}

// The mode's small sign on an opened dot, in its upper half (the game puts stars or the gold left over its
// lower half and the stage number above it).
void modeSign(cairo_t* cr, double cx, double cy, double r, int mode) {
    switch (mode) {
        case 2:  // gold: a coin's inner ring
            d::ring(cr, {cx - r * 0.55, cy - r * 0.55, r * 1.1, r * 1.1}, std::max(0.8, r * 0.16), withAlpha(d::kAccentDeep, 0.9));
            break;
        case 3:  // time: a clock's hands
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy - r * 0.65);
            cairo_line_to(cr, cx, cy);
            cairo_line_to(cr, cx + r * 0.5, cy + r * 0.15);
            setSource(cr, d::kTextLight);
            cairo_set_line_width(cr, std::max(1.0, r * 0.22));
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
            break;
        case 4:  // boss: a frowning pair of eyes
            for (int side = -1; side <= 1; side += 2) {
                d::disc(cr, cx + side * r * 0.42, cy, r * 0.22, d::kTextLight);
                cairo_new_path(cr);
                cairo_move_to(cr, cx + side * r * 0.75, cy - r * 0.5);
                cairo_line_to(cr, cx + side * r * 0.15, cy - r * 0.25);
                setSource(cr, d::kInk);
                cairo_set_line_width(cr, std::max(0.9, r * 0.16));
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
            }
            break;
        default:
            break;
    }
}

// A stage dot: a raised round stone lit from the top left, in its mode's colour when opened, muted with a
// lock when locked.
void stageDot(cairo_t* cr, double w, double h, int mode, bool open) {
    const double r = std::min(w, h) / 2 - d::kOutline - 1;
    const double cx = w / 2 - 0.5, cy = h / 2 - 0.5;
    d::disc(cr, cx + d::kShadowDX, cy + d::kShadowDY * 0.75, r, withAlpha(d::kInk, d::kShadowAlpha));
    const Colour base = open ? modeColour(mode) : mix(d::kMuted, modeColour(mode), 0.15);
    // The side of the stone (its lip), then its face.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, kTurn);
    setSource(cr, darker(base, 0.35));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - r * 0.1, r * 0.9, 0, kTurn);
    setSource(cr, base);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx - r * 0.3, cy - r * 0.45, r * 0.38, 0, kTurn);
    setSource(cr, withAlpha(d::kTextLight, open ? 0.45 : 0.25));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, kTurn);
    inkLine(cr, d::kOutline);
    if (open) modeSign(cr, cx, cy - r * 0.25, r * 0.5, mode);
    else d::lock(cr, {cx - r * 0.6, cy - r * 0.68, r * 1.2, r * 1.2});
}

// The mark the unlock step leaves on the newest opened stage: a gold ring round the dot (its middle clear, so
// the dot shows through), with a soft glow and four sparkles.
void stageMark(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, s = std::min(w, h);
    d::glow(cr, {0, 0, w, h}, withAlpha(d::kAccent, 0.45));
    const double r = s * 0.34;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, kTurn);
    inkLine(cr, s * 0.09 + 2 * d::kOutline);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, kTurn);
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.93, 0.6);
    cairo_pattern_add_color_stop_rgb(g, 0.5, d::kAccent.r, d::kAccent.g, d::kAccent.b);
    cairo_pattern_add_color_stop_rgb(g, 1, d::kAccentDeep.r, d::kAccentDeep.g, d::kAccentDeep.b);
    cairo_set_source(cr, g);
    cairo_set_line_width(cr, s * 0.09);
    cairo_stroke(cr);
    cairo_pattern_destroy(g);
    // A glint on the ring's upper left.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, std::numbers::pi * 1.1, std::numbers::pi * 1.35);
    setSource(cr, withAlpha(d::kTextLight, 0.8));
    cairo_set_line_width(cr, s * 0.03);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // Four sparkles just outside the ring, on its diagonals.
    for (int k = 0; k < 4; ++k) {
        const double a = kTurn / 8 + k * kTurn / 4, rr = s * 0.44, arm = s * (k % 2 ? 0.05 : 0.07);
        const double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
        cairo_new_path(cr);
        cairo_move_to(cr, x, y - arm * 1.6);
        cairo_curve_to(cr, x, y, x, y, x + arm * 1.6, y);
        cairo_curve_to(cr, x, y, x, y, x, y + arm * 1.6);
        cairo_curve_to(cr, x, y, x, y, x - arm * 1.6, y);
        cairo_curve_to(cr, x, y, x, y, x, y - arm * 1.6);
        cairo_close_path(cr);
        setSource(cr, d::kTextLight);
        cairo_fill(cr);
    }
}

// ---- the fixed buttons ----

enum class ButtonSign { Back, Redeem, Centre, Forum };

void personSign(cairo_t* cr, Rect r) {
    const double s = std::min(r.w, r.h);
    cairo_new_path(cr);
    cairo_arc(cr, r.cx(), r.y + s * 0.32, s * 0.22, 0, kTurn);
    inked(cr, d::kPanel);
    cairo_new_path(cr);
    cairo_move_to(cr, r.cx() - s * 0.4, r.y + s * 0.95);
    cairo_curve_to(cr, r.cx() - s * 0.4, r.y + s * 0.55, r.cx() + s * 0.4, r.y + s * 0.55, r.cx() + s * 0.4, r.y + s * 0.95);
    cairo_close_path(cr);
    inked(cr, d::kPanel);
}

void bubblesSign(cairo_t* cr, Rect r) {
    const double s = std::min(r.w, r.h);
    auto bubble = [&](double x, double y, double bw, double bh, Colour c, bool tailLeft) {
        cairo_new_path(cr);
        d::roundedRect(cr, {x, y, bw, bh}, bh * 0.45);
        const double tx = tailLeft ? x + bw * 0.25 : x + bw * 0.75;
        cairo_move_to(cr, tx - s * 0.08, y + bh - 0.5);
        cairo_line_to(cr, tx + (tailLeft ? -s * 0.1 : s * 0.1), y + bh + s * 0.16);
        cairo_line_to(cr, tx + s * 0.08, y + bh - 0.5);
        setSource(cr, d::kInk);
        cairo_set_line_width(cr, 2 * d::kOutline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        setSource(cr, c);
        cairo_fill(cr);
    };
    bubble(r.cx() - s * 0.05, r.y + s * 0.28, s * 0.55, s * 0.42, d::kAccent, false);
    bubble(r.cx() - s * 0.55, r.y + s * 0.05, s * 0.62, s * 0.46, d::kPanel, true);
    for (int k = 0; k < 3; ++k) d::disc(cr, r.cx() - s * 0.38 + k * s * 0.14, r.y + s * 0.28, s * 0.045, d::kInk);
}

void fixedButton(cairo_t* cr, double w, double h, ButtonSign sign) {
    const Rect all{0, 0, w - d::kShadowDX, h - d::kShadowDY * 0.5};
    d::dropShadow(cr, all.inset(1), std::min(all.w, all.h) * 0.3);
    d::button(cr, all, sign == ButtonSign::Back ? d::kWarn : d::kAlt, false);
    const double lip = std::max(1.5, std::min(4.0, all.h / 10));
    const double s = (all.h - lip) * 0.72;
    const Rect box{all.cx() - s / 2, (all.h - lip) / 2 - s / 2, s, s};
    switch (sign) {
        case ButtonSign::Back:
            d::arrow(cr, {box.x - s * 0.2, box.y, s * 1.4, s}, d::Direction::Left, d::kPanel);
            break;
        case ButtonSign::Redeem:
            d::gift(cr, box, d::kWarn);
            break;
        case ButtonSign::Centre:
            personSign(cr, box);
            break;
        case ButtonSign::Forum:
            bubblesSign(cr, box);
            break;
    }
}

int indexIn(const std::string& name, const std::string& prefix, const std::string& suffix) {
    if (name.size() != prefix.size() + suffix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const char c = name[prefix.size()];
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace mapart

const std::vector<std::string>& mapArtNames() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> out = bigMapPieceNames();
        for (const std::string& n : bigMapBuildNames()) out.push_back(n);
        for (int i = 0; i <= 3; ++i) out.push_back("bigmap_path" + std::to_string(i) + ".png");
        for (int i = 0; i <= 4; ++i) out.push_back("dot0_" + std::to_string(i) + ".png");
        for (int i = 1; i <= 4; ++i) out.push_back("dot1_" + std::to_string(i) + ".png");
        for (int i = 0; i <= 2; ++i) out.push_back("award" + std::to_string(i) + ".png");
        for (int i = 1; i <= 3; ++i) out.push_back("build0-" + std::to_string(i) + ".png");
        for (const char* n : {"show_redeem.png", "show_center.png", "show_forum.png", "fh-w.png", "ditu_dian.png"}) out.push_back(n);
        return out;
    }();
    return kNames;
}

bool drawMapArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace m = mapart;
    using m::Award;
    static const Award kAwards[3] = {Award::AllStars, Award::NoGold, Award::Combo};
    if (int i = m::indexIn(name, "bigmap_bg", ".jpg"); i >= 0 && i < kMapPieces) {
        *out = m::drawPiece(i, w, h, scale);
        return true;
    }
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double pw = w, ph = h;
    if (int i = m::indexIn(name, "bigmap_build", ".png"); i >= 0 && i < kMapPacks) {
        if (i == 0) m::windmill(cr, pw, ph);
        else if (i == 1) m::barn(cr, pw, ph);
        else m::castle(cr, pw, ph);
    } else if (int k = m::indexIn(name, "bigmap_cup", ".png"); k >= 0 && k < 3) {
        m::wonCup(cr, pw, ph, kAwards[k]);
    } else if (int k2 = m::indexIn(name, "build0-", ".png"); k2 >= 1 && k2 <= 3) {
        m::wonCup(cr, pw, ph, kAwards[k2 - 1]);  // the cup the award animation leaves standing
    } else if (int s = m::indexIn(name, "bigmap_cupshadow", ".png"); s >= 0 && s < 3) {
        m::cupShadow(cr, pw, ph, kAwards[s]);
    } else if (int t = m::indexIn(name, "award", ".png"); t >= 0 && t < 3) {
        m::awardTip(cr, pw, ph, kAwards[t]);
    } else if (int p = m::indexIn(name, "bigmap_path", ".png"); p >= 0 && p <= 3) {
        m::pathTexture(cr, pw, ph, p);
    } else if (name == "dot0_0.png") {
        draw::star(cr, {0, 0, pw, ph}, true);
    } else if (int o = m::indexIn(name, "dot0_", ".png"); o >= 1 && o <= 4) {
        m::stageDot(cr, pw, ph, o, true);
    } else if (int l = m::indexIn(name, "dot1_", ".png"); l >= 1 && l <= 4) {
        m::stageDot(cr, pw, ph, l, false);
    } else if (name == "show_redeem.png") {
        m::fixedButton(cr, pw, ph, m::ButtonSign::Redeem);
    } else if (name == "show_center.png") {
        m::fixedButton(cr, pw, ph, m::ButtonSign::Centre);
    } else if (name == "show_forum.png") {
        m::fixedButton(cr, pw, ph, m::ButtonSign::Forum);
    } else if (name == "ditu_dian.png") {
        m::stageMark(cr, pw, ph);
    } else if (name == "fh-w.png") {
        m::fixedButton(cr, pw, ph, m::ButtonSign::Back);
    } else {
        return false;
    }
    *out = c.picture();
    return true;
}

}  // namespace content

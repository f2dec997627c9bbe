#include "art/HouseArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <utility>
#include <vector>

#include "app/LevelCounts.h"
#include "draw/Draw.h"

namespace content {

namespace houseart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The house stands in the middle of the sky, 236 points wide (x 42 to 278 of the 320-point screen), so the
// clouds pass behind it on both sides. A floor picture (220 × 82) is shown at 1.02 from its lower left
// corner, its frame ("qiangti", 236 × 86) unscaled on the floor's middle: the frame's two pillars hide the
// picture's side edges and its ledge on top hides the seam to the floor above. What stays in view of a floor
// picture is `kFront`, and its middle across is `kFrontMid` (the house's middle line).
const d::Rect kFront{2, 5.5, 211.7, 75.1};
constexpr double kFrontMid = 107.8;
constexpr double kPillar = 10, kLedge = 6;

const d::Colour kPlaster = d::hex(0xE9B48F);
const d::Colour kTrim = d::hex(0xB4655A);
const d::Colour kPillarColour = d::hex(0xD49A78);

// The wall colours of the shop floors, soft and apart from the ball colours; past the tenth floor they
// come round again.
d::Colour storeyWall(int n) {
    static const uint32_t walls[] = {0xF6D6B8, 0xCFE3F2, 0xF3E3A6, 0xE8C9E4, 0xC9E8C9,
                                     0xF5C9C0, 0xD8D2F0, 0xF0DDB0, 0xC4E4E0, 0xF2CFD8};
    constexpr int kWalls = static_cast<int>(std::size(walls));
    return d::hex(walls[((n % kWalls) + kWalls) % kWalls]);
}

// A window with a light top-left pane.
void window(cairo_t* cr, d::Rect r) {
    d::roundedRect(cr, r, d::kRadiusSmall);
    d::inkedFill(cr, d::lighter(d::kAlt, 0.35));
    d::roundedRect(cr, {r.x + 3, r.y + 3, r.w * 0.4, r.h * 0.35}, 2);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
    cairo_fill(cr);
}

// A striped awning across [x0, x1] from `top`, `h` deep, scalloped below.
void awning(cairo_t* cr, double x0, double x1, double top, double h, d::Colour c) {
    const int stripes = std::max(4, static_cast<int>((x1 - x0) / 20));
    const double sw = (x1 - x0) / stripes;
    for (int k = 0; k < stripes; ++k) {
        const d::Rect s{x0 + k * sw, top, sw, h};
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, s.x + s.w, s.y);
        cairo_line_to(cr, s.x + s.w, s.y + s.h - sw / 2);
        cairo_arc(cr, s.cx(), s.y + s.h - sw / 2, sw / 2, 0, std::numbers::pi);
        cairo_close_path(cr);
        d::inkedFill(cr, k % 2 ? d::kPanel : c);
    }
}

// What a shop shows in its window, one thing a floor: a ball, a star, a heart, a coin, a gift.
void windowThing(cairo_t* cr, d::Rect r, int n) {
    const double s = std::min(r.w, r.h) * 0.62;
    const d::Rect t{r.cx() - s / 2, r.cy() - s / 2 + 2, s, s};
    switch (n % 5) {
        case 0: d::ballShape(cr, t, 1 + n % 7); break;
        case 1: d::star(cr, t, true); break;
        case 2: d::heart(cr, t); break;
        case 3: d::coin(cr, t); break;
        default: d::gift(cr, t, d::ball(1 + (n + 3) % 7)); break;
    }
}

// Shop floor n (2 to 11): the wall, an awning across the front, two shop windows with their wares and a
// door on the house's middle line. Opaque (a JPEG).
void storey(cairo_t* cr, double w, double h, int n) {
    const d::Colour wall = storeyWall(n);
    d::vertical(cr, {0, 0, w, h}, d::lighter(wall, 0.15), d::darker(wall, 0.08));
    const d::Rect f = kFront;
    awning(cr, f.x + 2, f.x + f.w - 2, f.y, 18, d::ball(1 + n % 7));
    const double wy = f.y + 26, wh = f.y + f.h - 8 - wy, ww = 58;
    for (double cx : {kFrontMid - 66, kFrontMid + 66}) {
        const d::Rect win{cx - ww / 2, wy, ww, wh};
        window(cr, win);
        windowThing(cr, win, n + (cx > kFrontMid ? 2 : 0));
    }
    d::roundedRect(cr, {kFrontMid - 15, wy - 2, 30, f.y + f.h - wy + 2}, d::kRadiusSmall);
    d::inkedFill(cr, d::darker(wall, 0.35));
    d::circlePath(cr, kFrontMid + 9, wy + (f.y + f.h - wy) * 0.5, 2);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    // A sill under the windows' row: the floor's foot.
    cairo_rectangle(cr, f.x, f.y + f.h - 4, f.w, 4);
    d::setSource(cr, d::withAlpha(d::kInk, 0.18));
    cairo_fill(cr);
}

// The pillars at the two sides of a storey (also the ground floor's), x 0 to 10 and w − 10 to w.
void pillars(cairo_t* cr, double w, double top, double bottom) {
    for (double x : {0.0, w - kPillar}) {
        cairo_rectangle(cr, x, top, kPillar, bottom - top);
        d::setSource(cr, kPillarColour);
        cairo_fill(cr);
        // Lit on the left, shaded on the right.
        cairo_rectangle(cr, x + 1.5, top, 2, bottom - top);
        d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
        cairo_fill(cr);
        cairo_rectangle(cr, x + kPillar - 3, top, 2, bottom - top);
        d::setSource(cr, d::withAlpha(d::kInk, 0.18));
        cairo_fill(cr);
        for (double lx : {x + 0.75, x + kPillar - 0.75}) {
            cairo_move_to(cr, lx, top);
            cairo_line_to(cr, lx, bottom);
        }
        d::setSource(cr, d::kInk);
        cairo_set_line_width(cr, d::kOutline);
        cairo_stroke(cr);
    }
}

// The ledge between two floors, across the whole width at `top`.
void ledge(cairo_t* cr, double w, double top) {
    cairo_rectangle(cr, 0.75, top + 0.75, w - 1.5, kLedge - 1.5);
    d::inkedFill(cr, kTrim);
    cairo_rectangle(cr, 2, top + 1.5, w - 4, 1.5);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
    cairo_fill(cr);
}

// The frame of every floor: its two pillars and the ledge over it; the middle is clear.
void wallFrame(cairo_t* cr, double w, double h) {
    pillars(cr, w, 0, h);
    ledge(cr, w, 0);
}

// The ground floor, wall to wall: the ledge, a plain band where the name sign and the ice-cream sign hang,
// two shop windows and the door on the middle line, and the pavement at the foot.
void groundFloor(cairo_t* cr, double w, double h) {
    d::vertical(cr, {0, 0, w, h}, d::lighter(kPlaster, 0.1), d::darker(kPlaster, 0.08));
    const double pave = h - 14;
    pillars(cr, w, 0, pave);
    ledge(cr, w, 0);
    cairo_rectangle(cr, kPillar, 34, w - 2 * kPillar, 2);
    d::setSource(cr, d::withAlpha(d::kInk, 0.2));
    cairo_fill(cr);
    const double mid = w / 2;
    d::roundedRect(cr, {mid - 20, 48, 40, pave - 48}, d::kRadiusSmall);
    d::inkedFill(cr, d::hex(0x7A4B3A));
    d::circlePath(cr, mid + 12, 48 + (pave - 48) * 0.55, 2.2);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    for (double cx : {mid - 66, mid + 66}) {
        const d::Rect win{cx - 34, 46, 68, 52};
        window(cr, win);
        cairo_rectangle(cr, win.x - 3, win.y + win.h, win.w + 6, 5);
        d::inkedFill(cr, kTrim);
    }
    cairo_rectangle(cr, 0.75, pave, w - 1.5, h - pave - 0.75);
    d::inkedFill(cr, d::kMuted);
    for (int k = 0; k * 24 < w; ++k) {
        cairo_move_to(cr, k * 24 + 12, pave + 1);
        cairo_line_to(cr, k * 24 + 12, h - 1);
    }
    d::setSource(cr, d::withAlpha(d::kInk, 0.25));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The roof over the top floor, eaves 10 points past the walls; the chimney's mouth at (178, 12), where the
// house's smoke puffs start.
void roof(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 170, 12, 16, 24);
    d::inkedFill(cr, kTrim);
    d::roundedRect(cr, {167, 8, 22, 7}, 2);
    d::inkedFill(cr, d::darker(kTrim, 0.2));
    const double ridge = 20, eave = h - 9;
    cairo_move_to(cr, 3, eave);
    cairo_line_to(cr, 34, ridge);
    cairo_line_to(cr, w - 34, ridge);
    cairo_line_to(cr, w - 3, eave);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
    // Rows of tiles, lighter toward the top.
    for (int row = 0; row < 3; ++row) {
        const double y = ridge + 8 + row * 9, inset = 34 - (y - ridge) * 31 / (eave - ridge);
        for (double x = inset + 6; x < w - inset - 4; x += 12) {
            cairo_arc(cr, x, y, 5, 0, std::numbers::pi);
            d::setSource(cr, d::withAlpha(d::darker(d::kWarn, 0.25), 0.6));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
    }
    cairo_move_to(cr, 36, ridge + 2.5);
    cairo_line_to(cr, w - 36, ridge + 2.5);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.45));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A round attic window on the middle line, and the eaves' board.
    d::circlePath(cr, w / 2, ridge + 18, 8);
    d::inkedFill(cr, d::lighter(d::kAlt, 0.35));
    d::roundedRect(cr, {1, eave - 1, w - 2, 8}, 2);
    d::inkedFill(cr, kTrim);
}

// Planks and a ladder over a bare wall: a floor being done up. Opaque, like the floors.
void renovation(cairo_t* cr, double w, double h) {
    d::vertical(cr, {0, 0, w, h}, d::kPanel, d::kPanelEdge);
    const d::Rect f = kFront;
    for (double x : {f.x + 22, f.x + f.w - 22}) {
        cairo_rectangle(cr, x - 3, f.y + 2, 6, f.h - 4);
        d::inkedFill(cr, d::kAccentDeep);
    }
    for (double y : {f.y + f.h * 0.3, f.y + f.h * 0.72}) {
        cairo_rectangle(cr, f.x + 8, y - 4, f.w - 16, 8);
        d::inkedFill(cr, d::kAccent);
    }
    // Paint pots on the lower plank.
    for (double x : {f.x + 48, f.x + f.w - 60}) {
        d::roundedRect(cr, {x, f.y + f.h * 0.72 - 16, 12, 12}, 2);
        d::inkedFill(cr, d::ball(x < kFrontMid ? 4 : 1));
    }
}

// Grey boards nailed over the whole front: the floor's world is not open yet. Drawn over the finished
// floor at 1.01 of it.
void boarded(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    d::setSource(cr, d::withAlpha(d::kMuted, 0.78));
    cairo_fill(cr);
    const d::Colour wood = d::hex(0xB8A18A);
    const d::Rect f = kFront;
    // Two planks across, top and bottom, and a cross from corner to corner of the front.
    for (double y : {f.y + 4, f.y + f.h - 16}) {
        cairo_rectangle(cr, 0, y, w, 12);
        d::inkedFill(cr, wood);
    }
    for (int k = -1; k <= 1; k += 2) {
        cairo_save(cr);
        cairo_translate(cr, kFrontMid, f.cy());
        cairo_rotate(cr, k * std::atan2(f.h - 12, f.w));
        const double len = std::hypot(f.w, f.h) + 8;
        cairo_rectangle(cr, -len / 2, -6, len, 12);
        d::inkedFill(cr, d::darker(wood, 0.06));
        cairo_restore(cr);
    }
    // Nails at the planks' ends.
    for (double y : {f.y + 10, f.y + f.h - 10})
        for (double x : {f.x + 8, f.x + f.w - 8}) {
            d::circlePath(cr, x, y, 1.6);
            d::setSource(cr, d::kInk);
            cairo_fill(cr);
        }
}

void sun(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h);
    d::sunburst(cr, {0, 0, w, h}, w / 2, h / 2, s / 2, 12, 3, d::withAlpha(d::kAccent, 0.5));
    const d::Stop stops[] = {{0, d::lighter(d::kAccent, 0.5)}, {1, d::kAccent}};
    d::radialDisc(cr, {w / 2 - s * 0.28, h / 2 - s * 0.28, s * 0.56, s * 0.56}, stops, 2);
}

void cloudPath(cairo_t* cr, double w, double h, double grow) {
    const double r = h * 0.28;
    d::circlePath(cr, w * 0.28, h * 0.6, r + grow);
    d::circlePath(cr, w * 0.5, h * 0.42, r * 1.3 + grow);
    d::circlePath(cr, w * 0.72, h * 0.6, r + grow);
    d::roundedRect(cr, {w * 0.28 - grow, h * 0.6 - grow, w * 0.44 + 2 * grow, r + 2 * grow}, 0);
}

void cloud(cairo_t* cr, double w, double h, d::Colour c, bool outlined) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (outlined) {
        cloudPath(cr, w, h, d::kOutline);
        d::setSource(cr, d::withAlpha(d::kInk, 0.5));
        cairo_fill(cr);
    }
    cloudPath(cr, w, h, 0);
    d::setSource(cr, c);
    cairo_fill(cr);
}

void signBoard(cairo_t* cr, double w, double h) {
    d::dropShadow(cr, {3, 3, w - 6, h - 6}, d::kRadius);
    d::roundedRect(cr, {3, 3, w - 6, h - 6}, d::kRadius);
    d::inkedFill(cr, d::hex(0xC98E6B));
    d::roundedRect(cr, {8, 8, w - 16, h - 16}, d::kRadiusSmall);
    d::inkedFill(cr, d::kPanel);
}

// A ring of bulbs round the sign's wooden rim; the two pictures light alternate bulbs.
void bulbs(cairo_t* cr, double w, double h, int phase) {
    std::vector<std::pair<double, double>> at;
    const int across = 11;
    for (int k = 0; k < across; ++k) {
        const double x = 8 + k * (w - 16) / (across - 1);
        at.push_back({x, 5.5});
        at.push_back({x, h - 5.5});
    }
    at.push_back({5.5, h / 2});
    at.push_back({w - 5.5, h / 2});
    for (std::size_t k = 0; k < at.size(); ++k) {
        if (static_cast<int>((k / 2 + k % 2) % 2) != phase) continue;
        const auto [x, y] = at[k];
        d::glow(cr, {x - 5, y - 5, 10, 10}, d::kAccent);
        d::circlePath(cr, x, y, 2);
        d::setSource(cr, d::lighter(d::kAccent, 0.5));
        cairo_fill(cr);
    }
}

// A round shop sign hanging by two chains from a hook on the wall, with the shop's thing on it.
void hangingSign(cairo_t* cr, double w, double h, d::Colour rim) {
    const double r = std::min(w / 2 - 2, (h - 12) / 2), cy = h - r - 2;
    for (double x : {w / 2 - r * 0.5, w / 2 + r * 0.5}) {
        cairo_move_to(cr, w / 2, 6);
        cairo_line_to(cr, x, cy - r * 0.8);
    }
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    d::circlePath(cr, w / 2, 5, 3);
    d::inkedFill(cr, d::kMuted);
    d::circlePath(cr, w / 2, cy, r);
    d::inkedFill(cr, rim);
    d::circlePath(cr, w / 2, cy, r - 3);
    d::inkedFill(cr, d::kPanel);
}

void iceCream(cairo_t* cr, double w, double h) {
    hangingSign(cr, w, h, d::kAlt);
    const double r = std::min(w / 2 - 2, (h - 12) / 2), cy = h - r - 2, s = r * 1.3;
    cairo_move_to(cr, w / 2 - s * 0.3, cy - s * 0.02);
    cairo_line_to(cr, w / 2, cy + s * 0.55);
    cairo_line_to(cr, w / 2 + s * 0.3, cy - s * 0.02);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAccentDeep);
    d::circlePath(cr, w / 2, cy - s * 0.15, s * 0.3);
    d::inkedFill(cr, d::hex(0xF5C9C0));
}

void lollipop(cairo_t* cr, double w, double h) {
    hangingSign(cr, w, h, d::kWarn);
    const double r = std::min(w / 2 - 2, (h - 12) / 2), cy = h - r - 2, s = r * 1.3;
    cairo_rectangle(cr, w / 2 - 1.2, cy, 2.4, s * 0.5);
    d::inkedFill(cr, d::kPanelEdge);
    const double lx = w / 2, ly = cy - s * 0.1, lr = s * 0.32;
    d::circlePath(cr, lx, ly, lr);
    d::inkedFill(cr, d::ball(5));
    // A white swirl from the middle out.
    cairo_new_path(cr);
    for (int k = 0; k <= 40; ++k) {
        const double t = k / 40.0, a = t * 2.2 * kTurn, rr = lr * 0.85 * t;
        const double x = lx + rr * std::cos(a), y = ly + rr * std::sin(a);
        k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    d::setSource(cr, d::kPanel);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

// The renovation sign that rises out of a readied floor: a striped work barrier on two legs, a hammer on it.
void workSign(cairo_t* cr, double w, double h) {
    for (double x : {w * 0.22, w * 0.78}) {
        cairo_rectangle(cr, x - 2, h * 0.45, 4, h * 0.55 - 2);
        d::inkedFill(cr, d::kMuted);
    }
    const d::Rect board{3, h * 0.3, w - 6, h * 0.34};
    d::roundedRect(cr, board, 3);
    d::inkedFill(cr, d::kAccent);
    cairo_save(cr);
    d::roundedRect(cr, board, 3);
    cairo_clip(cr);
    for (double x = board.x - board.h; x < board.x + board.w; x += 12) {
        cairo_move_to(cr, x, board.y + board.h);
        cairo_line_to(cr, x + board.h, board.y);
        cairo_line_to(cr, x + board.h + 5, board.y);
        cairo_line_to(cr, x + 5, board.y + board.h);
        cairo_close_path(cr);
    }
    d::setSource(cr, d::kInk);
    cairo_fill(cr);
    cairo_restore(cr);
    d::roundedRect(cr, board, 3);
    d::inkedStroke(cr, d::kInk, d::kOutline);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.2);
    cairo_rotate(cr, -std::numbers::pi / 9);
    cairo_rectangle(cr, -2, -2, 20, 4);
    d::inkedFill(cr, d::kAccentDeep);
    d::roundedRect(cr, {-6, -6, 9, 12}, 2);
    d::inkedFill(cr, d::kMuted);
    cairo_restore(cr);
}

void smokePuff(cairo_t* cr, double w, double h) {
    d::glow(cr, {0, 0, w, h}, d::hex(0xE8E4EE));
    cloud(cr, w, h, d::withAlpha(d::hex(0xF4F2F8), 0.85), false);
}

// The first-visit help's note, in pictures: a shop floor, an equals sign and a world's flag: every floor
// stands for one world.
// The picture stands 8 points left of the help's box on the 480-point screen and 18 points left of it on the
// tall one (whose box sits 10 points further right), where the box's panel begins 1.5 and 11.5 points from the
// screen's edge: so the drawing keeps 14 points clear on its left and ends 4 points short of its right edge.
void floorIsWorld(cairo_t* cr, double /*w*/, double h) {
    const d::Rect shop{14, h * 0.2, 52, h * 0.62};
    d::roundedRect(cr, shop, 3);
    d::inkedFill(cr, storeyWall(0));
    awning(cr, shop.x + 2, shop.x + shop.w - 2, shop.y + 2, 14, d::ball(1));
    window(cr, {shop.x + 7, shop.y + 22, 16, shop.h - 28});
    d::roundedRect(cr, {shop.x + 30, shop.y + 20, 13, shop.h - 22}, 3);
    d::inkedFill(cr, d::darker(storeyWall(0), 0.35));
    for (double y : {h / 2 - 5, h / 2 + 3}) {
        d::roundedRect(cr, {73, y - 1.5, 16, 5}, 2);
        d::inkedFill(cr, d::kAccentDeep);
    }
    const double px = 104;
    cairo_rectangle(cr, px - 2, h * 0.12, 4, h * 0.8);
    d::inkedFill(cr, d::kPanelEdge);
    const d::Rect flag{px + 2, h * 0.14, 38, 26};
    cairo_move_to(cr, flag.x, flag.y);
    cairo_curve_to(cr, flag.x + 14, flag.y - 4, flag.x + 24, flag.y + 4, flag.x + flag.w, flag.y);
    cairo_line_to(cr, flag.x + flag.w, flag.y + flag.h);
    cairo_curve_to(cr, flag.x + 24, flag.y + flag.h + 4, flag.x + 14, flag.y + flag.h - 4, flag.x, flag.y + flag.h);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAlt);
    d::star(cr, {flag.cx() - 8, flag.cy() - 8, 16, 16}, true);
}

}  // namespace houseart

bool drawHouseArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace a = houseart;
    namespace d = draw;
    int storey = 0;
    if (std::sscanf(name.c_str(), "%df-ho.jpg", &storey) != 1 || name != std::to_string(storey) + "f-ho.jpg") storey = 0;
    static const char* const kNames[] = {"1f-ho.png", "wuding-ho.png", "zhuangxiu-ho.png", "suoding-ho.png", "lock-ho.png",
                                         "qiangti-ho.png", "taiyang-ho.png", "yun-ho.png", "HouseSmoke.png", "paizi-ho.png",
                                         "light-ho1.png", "light-ho2.png", "ice-ho.png", "fix-ho.png", "back-ho.png",
                                         "goumaijinbi-ho.png", "jinbi-ho.png", "tang-ho.png", "meidaguan2-ho.png"};
    // The floors' pictures, one a classic pack: "2f-ho.jpg" for pack 0 on.
    if (storey < 2 || storey > kClassicPackCount + 1) {
        storey = 0;
        if (std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; }) == std::end(kNames))
            return false;
    }
    // The house's back, gold-shop and gold-plate pieces stand where the dress-up shop's do: the same pictures.
    if (name == "back-ho.png" || name == "goumaijinbi-ho.png" || name == "jinbi-ho.png") {
        const std::string same = name == "back-ho.png" ? "fanhui-clo.png" : name == "jinbi-ho.png" ? "jinbi-clo.png" : "goumaijinbi-clo.png";
        *out = drawNamed(same, w, h, scale);
        return true;
    }
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const d::Rect all{0, 0, double(w), double(h)};
    if (storey) a::storey(cr, w, h, storey);
    else if (name == "1f-ho.png") a::groundFloor(cr, w, h);
    else if (name == "wuding-ho.png") a::roof(cr, w, h);
    else if (name == "zhuangxiu-ho.png") a::renovation(cr, w, h);
    else if (name == "suoding-ho.png") a::boarded(cr, w, h);
    else if (name == "lock-ho.png") d::lock(cr, all.inset(2));
    else if (name == "qiangti-ho.png") a::wallFrame(cr, w, h);
    else if (name == "taiyang-ho.png") a::sun(cr, w, h);
    else if (name == "yun-ho.png") a::cloud(cr, w, h, d::kTextLight, true);
    else if (name == "HouseSmoke.png") a::smokePuff(cr, w, h);
    else if (name == "paizi-ho.png") a::signBoard(cr, w, h);
    else if (name == "light-ho1.png") a::bulbs(cr, w, h, 0);
    else if (name == "light-ho2.png") a::bulbs(cr, w, h, 1);
    else if (name == "ice-ho.png") a::iceCream(cr, w, h);
    else if (name == "fix-ho.png") a::workSign(cr, w, h);
    else if (name == "tang-ho.png") a::lollipop(cr, w, h);
    else if (name == "meidaguan2-ho.png") a::floorIsWorld(cr, w, h);
    *out = c.picture();
    return true;
}

}  // namespace content

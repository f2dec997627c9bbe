#include "art/StreetArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"
#include "art/DressUpArt.h"
#include "street/StreetMainLayer.h"

namespace content {

namespace streetart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// One house front of the street: a wall, a roof, windows lit warm, a door on the ground.
void houseFront(cairo_t* cr, double x, double ground, double w, double h, d::Colour wall, d::Colour roof) {
    d::roundedRect(cr, {x, ground - h, w, h}, 3);
    d::inkedFill(cr, wall);
    // Shade on the right side: the light comes from the top left.
    cairo_rectangle(cr, x + w * 0.78, ground - h + 1, w * 0.22 - 1, h - 2);
    d::setSource(cr, d::withAlpha(d::kInk, 0.15));
    cairo_fill(cr);
    cairo_move_to(cr, x - 5, ground - h + 2);
    cairo_line_to(cr, x + w / 2, ground - h - w * 0.42);
    cairo_line_to(cr, x + w + 5, ground - h + 2);
    cairo_close_path(cr);
    d::inkedFill(cr, roof);
    const int cols = w > 70 ? 3 : 2;
    const double ww = w / (cols * 2.0), gap = (w - cols * ww) / (cols + 1);
    for (int row = 0; row * 34 + 44 < h; ++row)
        for (int c = 0; c < cols; ++c) {
            const d::Rect win{x + gap + c * (ww + gap), ground - h + 14 + row * 34, ww, 18};
            d::roundedRect(cr, win, 2);
            d::inkedFill(cr, (row + c) % 3 == 0 ? d::mix(d::kAccent, d::kPanel, 0.4) : d::mix(d::kAlt, d::kNight, 0.3));
        }
    d::roundedRect(cr, {x + w / 2 - 8, ground - 26, 16, 26}, 6);
    d::inkedFill(cr, d::darker(roof, 0.15));
}

// The street under a dusk sky: two rows of house fronts, lamps, and the cobbled road at the foot. The hub's
// title hangs over the upper left, the signs stand in the middle right.
void backdrop(cairo_t* cr, double w, double h) {
    d::vertical(cr, {0, 0, w, h}, d::lighter(d::kSkyTop, 0.1), d::kSkyBottom);
    // Stars in the upper sky.
    for (int i = 0; i < 24; ++i) {
        const double sx = std::fmod(i * 53.7, w), sy = std::fmod(i * 31.3, h * 0.3);
        cairo_arc(cr, sx, sy, i % 3 == 0 ? 1.4 : 0.8, 0, kTurn);
        d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
        cairo_fill(cr);
    }
    const double far = h * 0.72;
    const d::Colour farWall = d::mix(d::kSkyBottom, d::kMuted, 0.35);
    for (int i = 0; i < 5; ++i)
        houseFront(cr, -10 + i * 72, far, 60, 120 + (i % 2) * 40, farWall, d::mix(farWall, d::kNight, 0.4));
    const double near = h * 0.86;
    const d::Colour walls[4] = {d::mix(d::kPanel, d::kWarn, 0.25), d::mix(d::kPanel, d::kAlt, 0.3),
                                d::mix(d::kPanel, d::kGo, 0.3), d::mix(d::kPanel, d::kAccent, 0.35)};
    for (int i = 0; i < 4; ++i)
        houseFront(cr, -20 + i * 90, near, 78, 150 + (i % 2) * 30, walls[i], d::darker(walls[(i + 2) % 4], 0.35));
    // The road: cobbles in rows, lighter toward the top left.
    d::vertical(cr, {0, near, w, h - near}, d::mix(d::kMuted, d::kPanelEdge, 0.3), d::darker(d::kMuted, 0.3));
    cairo_move_to(cr, 0, near);
    cairo_line_to(cr, w, near);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    for (int row = 0; near + 8 + row * 12 < h; ++row)
        for (int c = -1; c * 26 < w; ++c) {
            d::roundedRect(cr, {c * 26.0 + (row % 2) * 13 + 2, near + 4 + row * 12, 22, 8}, 3);
            d::setSource(cr, d::withAlpha(d::kInk, 0.18));
            cairo_fill(cr);
        }
    // Two lamps with a warm glow.
    for (double lx : {w * 0.08, w * 0.92}) {
        cairo_rectangle(cr, lx - 2, near - 90, 4, 90);
        d::inkedFill(cr, d::kNight);
        d::glow(cr, {lx - 26, near - 118, 52, 52}, d::withAlpha(d::kAccent, 0.7));
        cairo_arc(cr, lx, near - 92, 7, 0, kTurn);
        d::inkedFill(cr, d::lighter(d::kAccent, 0.4));
    }
}

// The strip above or below the backdrop on a tall window: night sky (top) or road (bottom).
void tallStrip(cairo_t* cr, double w, double h, bool top) {
    if (top) {
        d::vertical(cr, {0, 0, w, h}, d::kNight, d::lighter(d::kSkyTop, 0.1));
        for (int i = 0; i < 10; ++i) {
            cairo_arc(cr, std::fmod(i * 41.3 + 7, w), std::fmod(i * 17.9, h), 1, 0, kTurn);
            d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
            cairo_fill(cr);
        }
        return;
    }
    d::vertical(cr, {0, 0, w, h}, d::darker(d::kMuted, 0.3), d::darker(d::kMuted, 0.5));
    for (int row = 0; row * 12 < h; ++row)
        for (int c = -1; c * 26 < w; ++c) {
            d::roundedRect(cr, {c * 26.0 + (row % 2) * 13 + 2, 3.0 + row * 12, 22, 8}, 3);
            d::setSource(cr, d::withAlpha(d::kInk, 0.18));
            cairo_fill(cr);
        }
}

// A little shop front for the hub's emblems: a wall, a striped awning in `c` and a door.
void miniShop(cairo_t* cr, d::Rect r, d::Colour c) {
    d::roundedRect(cr, {r.x + 1, r.y + r.h * 0.3, r.w - 2, r.h * 0.7}, 2);
    d::inkedFill(cr, d::mix(d::kPanel, c, 0.2));
    const int stripes = 3;
    const double sw = r.w / stripes;
    for (int k = 0; k < stripes; ++k) {
        cairo_move_to(cr, r.x + k * sw, r.y);
        cairo_line_to(cr, r.x + (k + 1) * sw, r.y);
        cairo_line_to(cr, r.x + (k + 1) * sw, r.y + r.h * 0.34);
        cairo_arc(cr, r.x + (k + 0.5) * sw, r.y + r.h * 0.34, sw / 2, 0, std::numbers::pi);
        cairo_close_path(cr);
        d::inkedFill(cr, k % 2 ? d::kPanel : c);
    }
    d::roundedRect(cr, {r.cx() - r.w * 0.15, r.y + r.h * 0.62, r.w * 0.3, r.h * 0.38}, 1.5);
    d::inkedFill(cr, d::darker(c, 0.3));
}

// The hub's title board: a gold marquee board on two chains. Its upper band carries the bulbs (the two
// light pictures, 8.25 points above the board's middle); the cream panel below shows the street itself,
// three little shops in the colours of the three signs between two stars.
void titleBoard(cairo_t* cr, double w, double h) {
    for (double cx : {w * 0.2, w * 0.8}) {
        cairo_move_to(cr, cx, 0);
        cairo_line_to(cr, cx, 16);
        d::inkedStroke(cr, d::kMuted, 2.5);
    }
    const d::Rect body{3, 14, w - 6 - d::kShadowDX, h - 14 - d::kShadowDY - 1};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::roundedRect(cr, body, d::kRadiusLarge);
    d::inkedFill(cr, d::kAccent);
    // The bulbs' band: a deeper gold strip with a socket under every bulb.
    const double bandY = h / 2 - 8.25;
    d::roundedRect(cr, {body.x + 6, bandY - 6, body.w - 12, 12}, 6);
    d::inkedFill(cr, d::kAccentDeep);
    for (int i = 0; i < 9; ++i) {
        cairo_arc(cr, 15 + i * 15.0, bandY, 2.2, 0, kTurn);
        d::setSource(cr, d::withAlpha(d::kInk, 0.45));
        cairo_fill(cr);
    }
    const d::Rect inner{body.x + 6, bandY + 9, body.w - 12, body.y + body.h - 7 - (bandY + 9)};
    d::roundedRect(cr, inner, d::kRadius);
    d::inkedFill(cr, d::kPanel);
    // The lower edge of the gold rim is deeper: lit from above.
    cairo_rectangle(cr, body.x + 8, body.y + body.h - 5, body.w - 16, 3);
    d::setSource(cr, d::withAlpha(d::kAccentDeep, 0.8));
    cairo_fill(cr);
    const double s = inner.h - 4;
    const d::Colour shops[3] = {d::kWarn, d::kAccentDeep, d::kGo};
    for (int k = 0; k < 3; ++k) miniShop(cr, {w / 2 - 1.5 * s - 6 + k * (s + 6), inner.y + 2, s, s}, shops[k]);
    for (double sx : {inner.x + 12, inner.x + inner.w - 12}) d::star(cr, {sx - 7, inner.cy() - 7, 14, 14}, true);
}

// The row of bulbs on the title board's band; each of the two pictures holds every other bulb. The picture
// sits 2.5 points left of the board's middle, the bulbs on the board's sockets.
void titleLights(cairo_t* cr, double w, double h, bool even) {
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        if ((i % 2 == 0) != even) continue;
        const double x = w / 2 + 2.5 - 60 + i * 15.0, y = h / 2;
        d::glow(cr, {x - 9, y - 9, 18, 18}, d::withAlpha(d::kAccent, 0.8));
        cairo_arc(cr, x, y, 3.5, 0, kTurn);
        d::inkedFill(cr, d::lighter(d::kAccent, 0.5));
    }
}

// The ornament on the title's top: a crown of three points with a gem. The picture sits 6.75 points right of
// the board's middle; the crown stands on the middle, its base on the board's top edge.
void titleTop(cairo_t* cr, double w, double h) {
    const double cx = w / 2 - 6.75, half = std::min(cx - 2, 20.0), base = h - 5;
    cairo_move_to(cr, cx - half, base);
    cairo_line_to(cr, cx - half + 2, 6);
    cairo_line_to(cr, cx - half * 0.45, base * 0.55);
    cairo_line_to(cr, cx, 3);
    cairo_line_to(cr, cx + half * 0.45, base * 0.55);
    cairo_line_to(cr, cx + half - 2, 6);
    cairo_line_to(cr, cx + half, base);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAccent);
    cairo_rectangle(cr, cx - half + 1, base - 5, 2 * half - 2, 4);
    d::setSource(cr, d::withAlpha(d::kAccentDeep, 0.8));
    cairo_fill(cr);
    cairo_arc(cr, cx, base * 0.62, 3.5, 0, kTurn);
    d::inkedFill(cr, d::kWarn);
}

// A sign board. The pictogram sits on a round seat at `seatOffset` from the picture's middle and 6 to 8
// points above it; the three signs' seats stand in one column on the screen. Each board runs from its seat to
// the right and ends, rounded, kSignMargin points inside the screen's right edge when the hub stands the
// picture's middle at `screenX` (the picture itself is wider than what stays on the screen).
constexpr double kSignMargin = 6;
void signBoard(cairo_t* cr, double w, double h, d::Colour base, double seatOffset, double screenX) {
    const double seatX = w / 2 + seatOffset, seatY = h / 2 - 6.5, seatR = 21.5;
    const double right = std::min(w - 2 - d::kShadowDX, 320 - kSignMargin - d::kShadowDX - (screenX - w / 2));
    const d::Rect body{seatX, 8, right - seatX, h - 12 - d::kShadowDY};
    d::dropShadow(cr, body, d::kRadius);
    d::roundedRect(cr, body, d::kRadius);
    d::inkedFill(cr, base);
    // Plank lines and the top light.
    for (double y = body.y + body.h / 3; y < body.y + body.h - 2; y += body.h / 3) {
        cairo_move_to(cr, body.x + 4, y);
        cairo_line_to(cr, body.x + body.w - 4, y);
        d::setSource(cr, d::withAlpha(d::kInk, 0.2));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    d::roundedRect(cr, {body.x + 3, body.y + 2, body.w - 6, 5}, 2.5);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
    cairo_fill(cr);
    // The round seat of the pictogram, ringed in the board's colour.
    cairo_arc(cr, seatX, seatY, seatR, 0, kTurn);
    d::inkedFill(cr, d::lighter(base, 0.25));
    cairo_arc(cr, seatX, seatY, seatR - 3.5, 0, kTurn);
    d::inkedFill(cr, d::kPanel);
    // Bolts near the board's right end.
    for (double by : {body.y + 8, body.y + body.h - 8}) {
        cairo_arc(cr, body.x + body.w - 8, by, 2.2, 0, kTurn);
        d::inkedFill(cr, d::kAccent);
    }
}

// The cream ribbon on a sign, stitched along its edges, carrying the sign's motif: the shop's part signs,
// the VIP bonuses' things or the house's little shops.
enum class Motif { Clothes, Bonuses, Shops };
void wordPlate(cairo_t* cr, double w, double h, d::Colour edge, Motif motif) {
    cairo_move_to(cr, 2, 3);
    cairo_line_to(cr, w - 2, 3);
    cairo_line_to(cr, w - 8, h / 2);
    cairo_line_to(cr, w - 2, h - 3);
    cairo_line_to(cr, 2, h - 3);
    cairo_line_to(cr, 8, h / 2);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kPanel);
    // Stitches along the top and bottom.
    const double dash[] = {3, 2.5};
    cairo_set_dash(cr, dash, 2, 0);
    for (double y : {6.5, h - 6.5}) {
        cairo_move_to(cr, 9, y);
        cairo_line_to(cr, w - 9, y);
    }
    d::setSource(cr, d::withAlpha(edge, 0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    const double s = h - 14, gap = 3, total = 4 * s + 3 * gap, x0 = w / 2 - total / 2;
    for (int k = 0; k < 4; ++k) {
        const d::Rect r{x0 + k * (s + gap), (h - s) / 2, s, s};
        if (motif == Motif::Clothes) dressupart::partSign(cr, k, r);
        else if (motif == Motif::Bonuses) dressupart::bonusSign(cr, k, r);
        else miniShop(cr, r.inset(0.5), d::ball(1 + (k * 2 + 1) % 7));
    }
}

// A dress on a hanger: the dress-up shop.
void dress(cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w / 2, 3);
    cairo_line_to(cr, w / 2, 9);
    cairo_move_to(cr, w * 0.22, 14);
    cairo_line_to(cr, w / 2, 8);
    cairo_line_to(cr, w * 0.78, 14);
    d::inkedStroke(cr, d::kMuted, 2);
    cairo_move_to(cr, w * 0.38, 12);
    cairo_line_to(cr, w * 0.62, 12);
    cairo_line_to(cr, w * 0.6, h * 0.45);
    cairo_line_to(cr, w * 0.86, h - 4);
    cairo_line_to(cr, w * 0.14, h - 4);
    cairo_line_to(cr, w * 0.4, h * 0.45);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
    cairo_move_to(cr, w * 0.4, h * 0.47);
    cairo_line_to(cr, w * 0.6, h * 0.47);
    d::inkedStroke(cr, d::kAccent, 2.5);
}

// A little house with a chimney: the house.
void house(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.66, h * 0.12, w * 0.1, h * 0.25);
    d::inkedFill(cr, d::kMuted);
    d::roundedRect(cr, {w * 0.2, h * 0.45, w * 0.6, h * 0.5}, 2);
    d::inkedFill(cr, d::kPanel);
    cairo_move_to(cr, w * 0.08, h * 0.5);
    cairo_line_to(cr, w / 2, h * 0.1);
    cairo_line_to(cr, w * 0.92, h * 0.5);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
    d::roundedRect(cr, {w * 0.42, h * 0.65, w * 0.16, h * 0.3}, 3);
    d::inkedFill(cr, d::kAlt);
}

// A round button with a pictogram: back (an arrow) or gold shop (a coin with a plus).
void roundButton(cairo_t* cr, double w, double h, bool back) {
    const d::Rect r{1, 1, w - 2 - d::kShadowDX, h - 2 - d::kShadowDY};
    d::button(cr, r, back ? d::kAlt : d::kGo, false, r.h / 2);
    const double s = r.h * 0.62;
    if (back) {
        d::arrow(cr, {r.cx() - s / 2, r.cy() - s / 2 - 1, s, s}, d::Direction::Left, d::kTextLight);
    } else {
        d::coin(cr, {r.cx() - s / 2 - 3, r.cy() - s / 2 - 1, s, s});
        cairo_move_to(cr, r.cx() + s / 2 + 1, r.cy() - 5);
        cairo_line_to(cr, r.cx() + s / 2 + 1, r.cy() + 3);
        cairo_move_to(cr, r.cx() + s / 2 - 3, r.cy() - 1);
        cairo_line_to(cr, r.cx() + s / 2 + 5, r.cy() - 1);
        d::inkedStroke(cr, d::kTextLight, 2.5);
    }
}

}  // namespace streetart

bool drawStreetArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace s = streetart;
    namespace d = draw;
    const bool known = name == "bj-vip.jpg" || name == "add-str-0.png" || name == "add-str-1.png" ||
                       name == "biaoti-sm.png" || name == "street_title_light1.png" ||
                       name == "street_title_light2.png" || name == "street_title_top.png" ||
                       name == "dzzb2-sm.png" || name == "vip2-sm.png" || name == "tgw2-sm.png" ||
                       name == "dzzb-sm.png" || name == "vip-sm.png" || name == "tgw-sm.png" ||
                       name == "neiyi-sm.png" || name == "lihe-sm.png" || name == "fz-sm.png" ||
                       name == "fanhui-sm.png" || name == "goumaijinbi-sm.png" || name == "freshtoclothes.png";
    if (!known) return false;
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (name == "bj-vip.jpg") s::backdrop(cr, w, h);
    else if (name == "add-str-0.png") s::tallStrip(cr, w, h, false);
    else if (name == "add-str-1.png") s::tallStrip(cr, w, h, true);
    else if (name == "biaoti-sm.png") s::titleBoard(cr, w, h);
    else if (name == "street_title_light1.png") s::titleLights(cr, w, h, true);
    else if (name == "street_title_light2.png") s::titleLights(cr, w, h, false);
    else if (name == "street_title_top.png") s::titleTop(cr, w, h);
    else if (name == "dzzb2-sm.png")
        s::signBoard(cr, w, h, d::mix(d::kWarn, d::kPanel, 0.25), -83.5, StreetMainLayer::signTarget(0, false).x);
    else if (name == "vip2-sm.png") s::signBoard(cr, w, h, d::kAccentDeep, -71, StreetMainLayer::signTarget(1, false).x);
    else if (name == "tgw2-sm.png")
        s::signBoard(cr, w, h, d::mix(d::kGo, d::kNight, 0.1), -58.75, StreetMainLayer::signTarget(2, false).x);
    else if (name == "dzzb-sm.png") s::wordPlate(cr, w, h, d::kWarn, s::Motif::Clothes);
    else if (name == "vip-sm.png") s::wordPlate(cr, w, h, d::kAccentDeep, s::Motif::Bonuses);
    else if (name == "tgw-sm.png") s::wordPlate(cr, w, h, d::kGo, s::Motif::Shops);
    else if (name == "neiyi-sm.png") s::dress(cr, w, h);
    else if (name == "lihe-sm.png") d::gift(cr, {3, 3, w - 6.0, h - 6.0}, d::kAlt);
    else if (name == "fz-sm.png") s::house(cr, w, h);
    else if (name == "fanhui-sm.png") s::roundButton(cr, w, h, true);
    else if (name == "goumaijinbi-sm.png") s::roundButton(cr, w, h, false);
    else d::arrow(cr, {2, 2, w - 4.0, h - 4.0}, d::Direction::Right, d::kAccent);
    *out = c.picture();
    return true;
}

}  // namespace content

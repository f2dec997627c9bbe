/*
 * Paints the pictures of a shop house as vector shapes with cairo. Control enters at drawHouseArt,
 * which recognises the file name, opens a canvas of the wanted size and scale, passes its cairo
 * context to a painter and hands back the finished picture. The painters work in points with y
 * down and place most parts as fractions of the width and height, so a drawing follows the size it
 * is given. Inside a painter the order of calls is the stacking order: later fills cover earlier
 * ones.
 */
#include "HouseArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>

#include "Draw.h"

namespace content {

namespace houseart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The wall colours of the ten shop floors, soft and apart from the ball colours.
d::Colour storeyWall(int n) {
    static const uint32_t walls[] = {0xF6D6B8, 0xCFE3F2, 0xF3E3A6, 0xE8C9E4, 0xC9E8C9,
                                     0xF5C9C0, 0xD8D2F0, 0xF0DDB0, 0xC4E4E0, 0xF2CFD8};
    // The double modulo keeps the index in 0 to 9 even for a negative n. Floors 2 to 9 use their
    // own number as index, floor 10 wraps to 0 and floor 11 to 1, so the ten floors get ten
    // different walls.
    return d::hex(walls[((n % 10) + 10) % 10]);
}

// Adds a full circle to the current path without painting it, so several circles can share one
// fill.
void circlePath(cairo_t* cr, double cx, double cy, double r) {
    // Without a new sub-path cairo_arc would draw a line from the last point to the circle's
    // start, joining separate circles.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, kTurn);
}

// A window with a light top-left pane.
void window(cairo_t* cr, d::Rect r) {
    d::roundedRect(cr, r, d::kRadiusSmall);
    d::inkedFill(cr, d::lighter(d::kAlt, 0.35));
    d::roundedRect(cr, {r.x + 3, r.y + 3, r.w * 0.4, r.h * 0.35}, 2);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
    cairo_fill(cr);
}

// A striped awning across the top of a shop front.
void awning(cairo_t* cr, double w, double top, double h, d::Colour c) {
    // Stripes are about 22 points wide, but a narrow front still gets four. They share the width
    // left by a 4-point margin at both sides: w = 228 gives 10 stripes of 22 points.
    const int stripes = std::max(4, static_cast<int>(w / 22));
    const double sw = (w - 8) / stripes;
    for (int k = 0; k < stripes; ++k) {
        const d::Rect s{4 + k * sw, top, sw, h};
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, s.x + s.w, s.y);
        // The straight sides stop half a stripe above the bottom, leaving room for the half
        // circle. With y down, the arc from 0 to pi runs from the right side through the lowest
        // point to the left, which makes the scallop hang down.
        cairo_line_to(cr, s.x + s.w, s.y + s.h - sw / 2);
        cairo_arc(cr, s.cx(), s.y + s.h - sw / 2, sw / 2, 0, std::numbers::pi);
        cairo_close_path(cr);
        d::inkedFill(cr, k % 2 ? d::kPanel : c);
    }
}

// Shop floor n (2 to 11): a wall, an awning, windows and a door.
void storey(cairo_t* cr, double w, double h, int n) {
    // The wall, the frame and the door take their shades from the same floor number, so a change
    // in storeyWall recolours the wall and the door together.
    d::vertical(cr, {0, 0, w, h}, d::lighter(storeyWall(n), 0.15), d::darker(storeyWall(n), 0.08));
    cairo_rectangle(cr, 0.75, 0.75, w - 1.5, h - 1.5);
    d::inkedStroke(cr, d::kInk, d::kOutline);
    // The awning's ball colour stays within 1 to 7: floor 2 takes colour 3, floor 7 takes colour
    // 1.
    awning(cr, w, 4, h * 0.22, d::ball(1 + n % 7));
    const double wy = h * 0.38, wh = h * 0.42, ww = w * 0.2;
    window(cr, {w * 0.08, wy, ww, wh});
    window(cr, {w * 0.72, wy, ww, wh});
    // The door starts 2 points above the windows and ends at h - 4, since (wy - 2) + (h - wy - 2)
    // = h - 4. It spans 0.42 to 0.58 of the width, midway between the windows.
    d::roundedRect(cr, {w * 0.42, wy - 2, w * 0.16, h - wy - 2}, d::kRadiusSmall);
    d::inkedFill(cr, d::darker(storeyWall(n), 0.35));
    circlePath(cr, w * 0.54, wy + (h - wy) * 0.5, 2);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
}

// The wall takes the upper 85% and a strip of ground the rest. The door starts at 0.3h and is
// 0.55h high, so its foot lands exactly on the strip at 0.85h; change these fractions together.
void groundFloor(cairo_t* cr, double w, double h) {
    d::vertical(cr, {0, 0, w, h * 0.85}, d::hex(0xE9B48F), d::hex(0xC98E6B));
    cairo_rectangle(cr, 0, h * 0.85, w, h * 0.15);
    d::inkedFill(cr, d::kMuted);
    d::roundedRect(cr, {w * 0.4, h * 0.3, w * 0.2, h * 0.55}, d::kRadiusSmall);
    d::inkedFill(cr, d::hex(0x7A4B3A));
    window(cr, {w * 0.1, h * 0.3, w * 0.2, h * 0.3});
    window(cr, {w * 0.7, h * 0.3, w * 0.2, h * 0.3});
}

// The chimney goes first and reaches down to 0.55h, so that the roof slope, whose ridge lies at
// 0.25h, hides its foot and no gap shows between them.
void roof(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.7, h * 0.05, w * 0.1, h * 0.5);
    d::inkedFill(cr, d::hex(0xB4655A));
    cairo_move_to(cr, 2, h - 2);
    cairo_line_to(cr, w * 0.2, h * 0.25);
    cairo_line_to(cr, w * 0.8, h * 0.25);
    cairo_line_to(cr, w - 2, h - 2);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
    cairo_move_to(cr, w * 0.22, h * 0.32);
    cairo_line_to(cr, w * 0.78, h * 0.32);
    d::inkedStroke(cr, d::lighter(d::kWarn, 0.4), 2);
}

// Planks and a ladder over a bare wall: a floor being done up.
void renovation(cairo_t* cr, double w, double h) {
    d::vertical(cr, {0, 0, w, h}, d::kPanel, d::kPanelEdge);
    cairo_rectangle(cr, 0.75, 0.75, w - 1.5, h - 1.5);
    d::inkedStroke(cr, d::kInk, d::kOutline);
    // The uprights come before the planks, so the planks cross in front of them.
    for (double x : {w * 0.15, w * 0.85}) {
        cairo_rectangle(cr, x - 3, 4, 6, h - 8);
        d::inkedFill(cr, d::kAccentDeep);
    }
    for (double y : {h * 0.3, h * 0.7}) {
        cairo_rectangle(cr, 6, y - 4, w - 12, 8);
        d::inkedFill(cr, d::kAccent);
    }
}

// Grey boards nailed across the front: the floor's world is not open yet.
void boarded(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    // The veil is only three quarters opaque, so whatever this picture is laid over still shows
    // through faintly.
    d::setSource(cr, d::withAlpha(d::kMuted, 0.75));
    cairo_fill(cr);
    // Steps of 2 give k = -1 and k = 1 only, one board for each diagonal.
    for (int k = -1; k <= 1; k += 2) {
        // The state is saved and restored in each round; otherwise the second board would start
        // from the first one's shifted and turned axes.
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        // atan2(h, w) is the slope of the picture's own diagonal, so the boards cross corner to
        // corner at any shape. At 80 by 60 the diagonal is 100, and the boards are 90 long and
        // tilted by about 37 degrees.
        cairo_rotate(cr, k * std::atan2(h, w));
        const double len = std::hypot(w, h) * 0.9;
        cairo_rectangle(cr, -len / 2, -h * 0.07, len, h * 0.14);
        d::inkedFill(cr, d::hex(0xB8A18A));
        cairo_restore(cr);
    }
}

// The wide stroke is centred 1.5 points in, so a width of 3 just reaches the picture's edge
// without being cut. The ink line follows, to lie on top of it.
void wallFrame(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    d::inkedStroke(cr, d::hex(0xB4655A), 3);
    cairo_rectangle(cr, 0.75, 0.75, w - 1.5, h - 1.5);
    d::inkedStroke(cr, d::kInk, d::kOutline);
}

void sun(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h);
    // The rays go first, so the disc covers the point where they meet.
    d::sunburst(cr, {0, 0, w, h}, w / 2, h / 2, s / 2, 12, 3, d::withAlpha(d::kAccent, 0.5));
    const d::Stop stops[] = {{0, d::lighter(d::kAccent, 0.5)}, {1, d::kAccent}};
    d::radialDisc(cr, {w / 2 - s * 0.28, h / 2 - s * 0.28, s * 0.56, s * 0.56}, stops, 2);
}

// The three circles and the flat base form one path with a single fill. They wind the same way, so
// the fill is their union, and a translucent colour, as smokePuff passes, does not darken where
// they overlap. The base ends at 0.9h, level with the bottoms of the side circles.
void cloud(cairo_t* cr, double w, double h, d::Colour c) {
    const double r = h * 0.3;
    circlePath(cr, w * 0.3, h * 0.6, r);
    circlePath(cr, w * 0.5, h * 0.42, r * 1.25);
    circlePath(cr, w * 0.7, h * 0.6, r);
    cairo_rectangle(cr, w * 0.3, h * 0.6, w * 0.4, r);
    d::setSource(cr, c);
    cairo_fill(cr);
}

void signBoard(cairo_t* cr, double w, double h) {
    d::roundedRect(cr, {3, 3, w - 6, h - 6}, d::kRadius);
    d::inkedFill(cr, d::hex(0xC98E6B));
    d::roundedRect(cr, {8, 8, w - 16, h - 16}, d::kRadiusSmall);
    d::inkedFill(cr, d::kPanel);
}

// A ring of bulbs around the sign; the two pictures light alternate bulbs.
void bulbs(cairo_t* cr, double w, double h, int phase) {
    const int across = 8;
    for (int k = 0; k < across; ++k) {
        // Phase 0 lights positions 0, 2, 4 and 6, phase 1 lights 1, 3, 5 and 7, so showing the two
        // pictures in turn makes the lights jump.
        if ((k + phase) % 2) continue;
        // Dividing by one less than the number of positions puts the first bulb at 6 and the last
        // at w - 6; at w = 152 they stand 20 points apart.
        const double x = 6 + k * (w - 12) / (across - 1);
        for (double y : {3.0, h - 3.0}) {
            d::glow(cr, {x - 4, y - 4, 8, 8}, d::kAccent);
            circlePath(cr, x, y, 2);
            d::setSource(cr, d::lighter(d::kAccent, 0.5));
            cairo_fill(cr);
        }
    }
}

// The cone comes before the scoop, whose lower part then covers the cone's straight top edge.
void iceCream(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h);
    cairo_move_to(cr, w / 2 - s * 0.2, h * 0.45);
    cairo_line_to(cr, w / 2, h - 3);
    cairo_line_to(cr, w / 2 + s * 0.2, h * 0.45);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAccentDeep);
    circlePath(cr, w / 2, h * 0.35, s * 0.24);
    d::inkedFill(cr, d::hex(0xF5C9C0));
}

void hammer(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Turning about the centre lets handle and head be written as upright boxes around (0, 0).
    // With y down a negative angle leans the hammer to the left, here by 36 degrees.
    cairo_rotate(cr, -std::numbers::pi / 5);
    const double s = std::min(w, h);
    cairo_rectangle(cr, -s * 0.08, -s * 0.1, s * 0.16, s * 0.55);
    d::inkedFill(cr, d::kAccentDeep);
    d::roundedRect(cr, {-s * 0.3, -s * 0.4, s * 0.6, s * 0.3}, 2);
    d::inkedFill(cr, d::kMuted);
    cairo_restore(cr);
}

void lollipop(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h);
    // The stick's top lies under the sweet, which is drawn over it.
    cairo_rectangle(cr, w / 2 - 1.5, h * 0.45, 3, h * 0.5);
    d::inkedFill(cr, d::kPanel);
    circlePath(cr, w / 2, h * 0.35, s * 0.3);
    d::inkedFill(cr, d::ball(5));
    circlePath(cr, w / 2, h * 0.35, s * 0.15);
    d::inkedStroke(cr, d::kPanel, 2);
}

void smokePuff(cairo_t* cr, double w, double h) {
    // The soft glow fills the whole picture and the cloud lies on it, so the puff has no hard
    // border.
    d::glow(cr, {0, 0, w, h}, d::hex(0xE8E4EE));
    cloud(cr, w, h, d::withAlpha(d::hex(0xF4F2F8), 0.85));
}

// The shopkeeper's face for the first-visit help.
void keeper(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h);
    circlePath(cr, w / 2, h / 2, s * 0.42);
    d::inkedFill(cr, d::hex(0xF6D6B8));
    // Both eyes are gathered in one path and filled together.
    circlePath(cr, w / 2 - s * 0.14, h / 2 - s * 0.05, s * 0.05);
    circlePath(cr, w / 2 + s * 0.14, h / 2 - s * 0.05, s * 0.05);
    d::setSource(cr, d::kInk);
    cairo_fill(cr);
    // Angles grow clockwise when y points down, so 0.15 to 0.85 of pi passes through the lowest
    // point and the mouth smiles.
    cairo_arc(cr, w / 2, h / 2 + s * 0.08, s * 0.16, 0.15 * std::numbers::pi, 0.85 * std::numbers::pi);
    d::inkedStroke(cr, d::kInk, d::kOutline);
}

}  // namespace houseart

// Returns false before any canvas is made when the name is unknown, and then leaves out as it was.
// The local storey hides nothing inside houseart because the painter is called as a::storey.
bool drawHouseArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace a = houseart;
    namespace d = draw;
    int storey = 0;
    // sscanf returns 1 once the number is read, whatever follows it. Building the name again from
    // the number and comparing rejects a wrong ending and forms such as "02f-ho.jpg".
    if (std::sscanf(name.c_str(), "%df-ho.jpg", &storey) != 1 || name != std::to_string(storey) + "f-ho.jpg") storey = 0;
    static const char* const kNames[] = {"1f-ho.png", "wuding-ho.png", "zhuangxiu-ho.png", "suoding-ho.png", "lock-ho.png",
                                         "qiangti-ho.png", "taiyang-ho.png", "yun-ho.png", "HouseSmoke.png", "paizi-ho.png",
                                         "light-ho1.png", "light-ho2.png", "ice-ho.png", "fix-ho.png", "back-ho.png",
                                         "goumaijinbi-ho.png", "jinbi-ho.png", "tang-ho.png", "meidaguan2-ho.png"};
    // Only floors 2 to 11 are numbered pictures, so "1f-ho.jpg" fails here while "1f-ho.png" is
    // found in the list. The list must match the branches below: a listed name without a branch
    // would give a blank picture and true, and a branch without a listed name would never run.
    if (storey < 2 || storey > 11) {
        storey = 0;
        if (std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; }) == std::end(kNames))
            return false;
    }
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const d::Rect all{0, 0, double(w), double(h)};
    if (storey) a::storey(cr, w, h, storey);
    else if (name == "1f-ho.png") a::groundFloor(cr, w, h);
    else if (name == "wuding-ho.png") a::roof(cr, w, h);
    else if (name == "zhuangxiu-ho.png") a::renovation(cr, w, h);
    else if (name == "suoding-ho.png") a::boarded(cr, w, h);
    else if (name == "lock-ho.png") d::lock(cr, all.inset(4));
    else if (name == "qiangti-ho.png") a::wallFrame(cr, w, h);
    else if (name == "taiyang-ho.png") a::sun(cr, w, h);
    else if (name == "yun-ho.png") a::cloud(cr, w, h, d::kTextLight);
    else if (name == "HouseSmoke.png") a::smokePuff(cr, w, h);
    else if (name == "paizi-ho.png") a::signBoard(cr, w, h);
    else if (name == "light-ho1.png") a::bulbs(cr, w, h, 0);
    else if (name == "light-ho2.png") a::bulbs(cr, w, h, 1);
    else if (name == "ice-ho.png") a::iceCream(cr, w, h);
    else if (name == "fix-ho.png") a::hammer(cr, w, h);
    else if (name == "back-ho.png") {
        d::button(cr, all.inset(1), d::kAlt, false);
        d::arrow(cr, all.inset(h * 0.25), d::Direction::Left, d::kTextLight);
    } else if (name == "goumaijinbi-ho.png") {
        d::button(cr, all.inset(1), d::kGo, false);
        // The coin's side is 0.6h and it starts 0.3h left of the middle, which centres it on the
        // button.
        d::coin(cr, {w / 2.0 - h * 0.3, h * 0.2, h * 0.6, h * 0.6});
    } else if (name == "jinbi-ho.png") {
        d::sunkenTray(cr, all.inset(2), d::kAccentDeep);
        // The coin sits at the right end of the tray: at 100 by 30 it starts at x = 72, is 26 wide
        // and ends 2 points before the edge.
        d::coin(cr, {w - h + 2.0, 2, h - 4.0, h - 4.0});
    } else if (name == "tang-ho.png") a::lollipop(cr, w, h);
    else if (name == "meidaguan2-ho.png") a::keeper(cr, w, h);
    *out = c.picture();
    return true;
}

}  // namespace content

#include "art/WorldPagesArt.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <string>

#include "app/LevelCounts.h"
#include "draw/Draw.h"
#include "art/MapStatusArt.h"

namespace content {

namespace worldart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// Each pack's ball colour, the ground of its page's tint and its box's emblem: one per pack.
constexpr int kBalls[] = {3, 4, 5, 6, 1, 2, 7, 4, 3, 5};
static_assert(std::size(kBalls) == kClassicPackCount,
              "kBalls (tools/content/kit/art/WorldPagesArt.cpp) holds one ball colour per classic pack: add the new "
              "pack's world page colour (1 to 7)");

// The packs' own colours: the ball colours softened towards the cream panel (never as vivid as a ball),
// then gold for the end page.
d::Colour worldTint(int world) {
    if (world < 0 || world >= kClassicPackCount) return d::kAccent;
    const d::Colour base = d::ball(kBalls[world]);
    return d::mix(base, d::kPanel, world >= 7 ? 0.45 : 0.3);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }
// The number after `head` up to the next non-digit, or -1.
int numberAfter(const std::string& s, const std::string& head) {
    if (!startsWith(s, head) || s.size() <= head.size() || !std::isdigit(static_cast<unsigned char>(s[head.size()]))) return -1;
    return std::atoi(s.c_str() + head.size());
}

// ---- grounds ----------------------------------------------------------------------------------------------

void hillLayer(cairo_t* cr, double w, double h, double base, d::Colour c, int bumps, uint32_t seed) {
    cairo_save(cr);
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, 0, base);
    for (int i = 0; i < bumps; ++i) {
        const double x0 = w * i / bumps, x1 = w * (i + 1) / bumps;
        const double lift = 16 + ((seed >> (i * 3)) % 5) * 7;
        cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, base - lift, x0 + (x1 - x0) * 0.7, base - lift, x1, base);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_clip_preserve(cr);
    d::vertical(cr, {0, base - 50, w, h - base + 50}, d::lighter(c, 0.15), d::darker(c, 0.2));
    // The crest line: light on the ridge.
    d::setSource(cr, d::withAlpha(d::kInk, 0.5));
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Where the world pages write the star total: its label's left end, and its middle under the picture's top.
constexpr double kStarCountX = 98.61, kStarCountTop = 480 - 409.095;

// The world pages' ground: a dusk sky with soft bubbles, a far ridge and a meadow at the foot.
void worldGround(cairo_t* cr, double w, double h) {
    d::backdrop(cr, {0, 0, w, h}, d::kSkyTop, d::mix(d::kSkyBottom, d::kSkyTop, 0.3), 0x5eed01u);
    // Little stars in the upper sky.
    for (int i = 0; i < 14; ++i) {
        const uint32_t s = 2654435761u * (i + 7);
        const double x = (s % 1000) / 1000.0 * w, y = ((s >> 10) % 1000) / 1000.0 * h * 0.3 + 6;
        const double r = 1.2 + (s >> 20) % 3 * 0.6;
        d::glow(cr, {x - r * 3, y - r * 3, r * 6, r * 6}, d::withAlpha(d::kTextLight, 0.35));
        cairo_arc(cr, x, y, r * 0.6, 0, kTurn);
        d::setSource(cr, d::withAlpha(d::kTextLight, 0.9));
        cairo_fill(cr);
    }
    hillLayer(cr, w, h, h * 0.74, d::mix(d::kSkyBottom, d::kAlt, 0.35), 3, 0x1234u);
    hillLayer(cr, w, h, h * 0.84, d::mix(d::kGo, d::kSkyBottom, 0.45), 4, 0x4321u);
    // The star total's plate: the game writes the count from the tray's left end (its label's left middle
    // stands at (98.61, 409.095) of the 480-point layout, that is 70.905 points under the top).
    drawStarPlate(cr, kStarCountX - 36, kStarCountTop - 17, 112, 34);
}

// A level grid's ground: the world's colour in the sky, a meadow of the world's green, soft bushes.
void gridGround(cairo_t* cr, double w, double h, int world) {
    const d::Colour tint = worldTint(world);
    d::backdrop(cr, {0, 0, w, h}, d::mix(tint, d::kSkyTop, 0.45), d::mix(tint, d::kSkyBottom, 0.5), 0x9000u + world);
    hillLayer(cr, w, h, h * 0.12, d::mix(d::kGo, tint, 0.35), 3, 0x77u + world);
    hillLayer(cr, w, h, h * 0.45, d::mix(d::darker(d::kGo, 0.1), tint, 0.25), 4, 0x99u + world);
    hillLayer(cr, w, h, h * 0.78, d::mix(d::darker(d::kGo, 0.2), tint, 0.2), 5, 0xabu + world);
    // Flowers in the meadow: small discs of the world's colour with a light centre.
    for (int i = 0; i < 26; ++i) {
        const uint32_t s = 2246822519u * (i + 3 + world * 31);
        const double x = (s % 1000) / 1000.0 * w, y = h * 0.2 + ((s >> 11) % 1000) / 1000.0 * h * 0.78;
        cairo_arc(cr, x, y, 2.2, 0, kTurn);
        d::setSource(cr, d::lighter(tint, 0.2));
        cairo_fill_preserve(cr);
        d::setSource(cr, d::withAlpha(d::kInk, 0.45));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_arc(cr, x - 0.5, y - 0.5, 0.8, 0, kTurn);
        d::setSource(cr, d::kPanel);
        cairo_fill(cr);
    }
}

// The strips above and below the 480-point picture on tall screens: sky with clouds above, ground below.
void borderStrip(cairo_t* cr, double w, double h, bool top, d::Colour tint) {
    if (top) {
        d::vertical(cr, {0, 0, w, h}, d::darker(d::mix(tint, d::kSkyTop, 0.5), 0.2), d::mix(tint, d::kSkyTop, 0.5));
        for (int i = 0; i < 4; ++i) {
            const double cx = w * (0.12 + 0.26 * i), cy = h * 0.62;
            for (int k = 0; k < 3; ++k) {
                cairo_arc(cr, cx + (k - 1) * 11, cy - (k == 1 ? 5 : 0), k == 1 ? 11 : 8, 0, kTurn);
                d::setSource(cr, d::withAlpha(d::kPanel, 0.55));
                cairo_fill(cr);
            }
        }
    } else {
        d::vertical(cr, {0, 0, w, h}, d::mix(d::darker(d::kGo, 0.25), tint, 0.2), d::darker(d::kGo, 0.55));
        cairo_move_to(cr, 0, 1);
        cairo_line_to(cr, w, 1);
        d::setSource(cr, d::withAlpha(d::kInk, 0.6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (int i = 0; i < 16; ++i) {  // tufts of grass
            const double x = w * (i + 0.5) / 16, y = h * 0.55 + (i % 3) * 4;
            cairo_move_to(cr, x - 4, y + 4);
            cairo_line_to(cr, x, y - 4);
            cairo_line_to(cr, x + 4, y + 4);
            d::setSource(cr, d::withAlpha(d::lighter(d::kGo, 0.2), 0.7));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    }
}

// ---- the world pages ----------------------------------------------------------------------------------------

// A world's big box: a chest of the world's colour with a lid, a ribbon crossing it and, on its front, an
// emblem: a ball of the world's colour (a crown of stars for the end page).
void worldBox(cairo_t* cr, double w, double h, int world) {
    const d::Colour tint = worldTint(world);
    const d::Rect body{6, h * 0.34, w - 14, h * 0.62};
    const d::Rect lid{2, h * 0.14, w - 6, h * 0.26};
    d::dropShadow(cr, {body.x, lid.y, body.w, body.y + body.h - lid.y}, d::kRadiusLarge);
    d::roundedRect(cr, body, d::kRadiusLarge);
    d::inkedFill(cr, tint);
    // The body's lower band, shaded: light from above.
    cairo_save(cr);
    d::roundedRect(cr, body, d::kRadiusLarge);
    cairo_clip(cr);
    cairo_rectangle(cr, body.x, body.y + body.h * 0.72, body.w, body.h * 0.28);
    d::setSource(cr, d::darker(tint, 0.15));
    cairo_fill(cr);
    cairo_restore(cr);
    d::roundedRect(cr, body, d::kRadiusLarge);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    // The lid, lighter, with a gloss line.
    d::roundedRect(cr, lid, d::kRadius);
    d::inkedFill(cr, d::lighter(tint, 0.18));
    cairo_move_to(cr, lid.x + 12, lid.y + 5);
    cairo_line_to(cr, lid.x + lid.w * 0.55, lid.y + 5);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.65));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The gold ribbon down the middle and its bow on the lid.
    const double rx = w / 2 - 9;
    cairo_rectangle(cr, rx, lid.y, 18, body.y + body.h - lid.y);
    d::inkedFill(cr, d::kAccent);
    cairo_rectangle(cr, rx + 3, lid.y + 1, 4, body.y + body.h - lid.y - 2);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.45));
    cairo_fill(cr);
    for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, w / 2 + side * 16, lid.y - 2);
        cairo_scale(cr, 18, 11);
        cairo_arc(cr, 0, 0, 1, 0, kTurn);
        cairo_restore(cr);
        d::inkedFill(cr, d::kAccent);
    }
    cairo_arc(cr, w / 2, lid.y - 1, 8, 0, kTurn);
    d::inkedFill(cr, d::kAccentDeep);
    // The emblem on the front, above the caption's place.
    const double ex = w / 2, ey = body.y + body.h * 0.3, er = std::min(w, h) * 0.13;
    if (world >= 0 && world < kClassicPackCount) {
        d::glow(cr, {ex - er * 2, ey - er * 2, er * 4, er * 4}, d::withAlpha(d::kTextLight, 0.5));
        d::ballShape(cr, {ex - er, ey - er, 2 * er, 2 * er}, kBalls[world]);
    } else {
        d::glow(cr, {ex - er * 2.2, ey - er * 2.2, er * 4.4, er * 4.4}, d::withAlpha(d::kTextLight, 0.6));
        for (int i = -1; i <= 1; ++i) {
            const double s = i == 0 ? er * 2.1 : er * 1.4;
            d::star(cr, {ex + i * er * 1.5 - s / 2, ey - s / 2 - (i == 0 ? er * 0.3 : 0), s, s}, true);
        }
    }
}

// A ribbon banner of the world's colour with the world's number on it in the number type (a star for the end
// page): the caption that tells the worlds apart by number and colour; the game writes nothing on it.
void ribbon(cairo_t* cr, double w, double h, d::Colour c, int number) {
    const double tail = h * 0.55, y0 = h * 0.12, bh = h * 0.7;
    for (int side : {-1, 1}) {  // the folded ends behind
        const double x = side < 0 ? 1 : w - 1;
        cairo_move_to(cr, x, y0 + bh * 0.25);
        cairo_line_to(cr, x + side * -tail, y0 + bh * 0.25);
        cairo_line_to(cr, x + side * -tail, y0 + bh * 1.2);
        cairo_line_to(cr, x, y0 + bh * 1.2);
        cairo_line_to(cr, x + side * -tail * 0.45, y0 + bh * 0.72);
        cairo_close_path(cr);
        d::inkedFill(cr, d::darker(c, 0.25));
    }
    d::roundedRect(cr, {tail * 0.6, y0, w - tail * 1.2, bh}, d::kRadiusSmall);
    d::inkedFill(cr, c);
    cairo_rectangle(cr, tail * 0.6 + 3, y0 + 3, w - tail * 1.2 - 6, bh * 0.22);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
    cairo_fill(cr);
    const double cy = y0 + bh / 2;
    if (number <= 0) {
        const double s = bh * 0.8;
        d::star(cr, {w / 2 - s / 2, cy - s / 2, s, s}, true);
        return;
    }
    // The number with a small star on each side.
    const double s = bh * 0.42;
    for (int side : {-1, 1}) d::star(cr, {w / 2 + side * bh * 0.95 - s / 2, cy - s / 2, s, s}, true);
    d::number(cr, std::to_string(number), {w / 2 - bh * 0.7, y0 - 1, bh * 1.4, bh + 2});
}

// A page dot: a small muted disc, or the current page's larger glowing disc of the world's colour.
void pageDot(cairo_t* cr, double w, double h, d::Colour c, double radius, bool current) {
    const double cx = w / 2, cy = h / 2;
    if (current) d::glow(cr, {cx - radius * 2, cy - radius * 2, radius * 4, radius * 4}, d::withAlpha(d::kTextLight, 0.6));
    cairo_arc(cr, cx, cy, radius, 0, kTurn);
    d::inkedFill(cr, c);
    cairo_arc(cr, cx - radius * 0.35, cy - radius * 0.35, radius * 0.3, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.75));
    cairo_fill(cr);
}

// The title plate of the world pages: a gold ribbon with a chain of three balls, in three colourings.
void titlePlate(cairo_t* cr, double w, double h, int variant) {
    const d::Colour c = variant == 1 ? d::kAccent : variant == 2 ? d::mix(d::kWarn, d::kPanel, 0.2) : d::mix(d::kAlt, d::kPanel, 0.2);
    ribbon(cr, w, h, c, 0);
    // Over the star: three small balls of a chain.
    const double r = h * 0.12;
    for (int i = 0; i < 3; ++i)
        d::ballShape(cr, {w / 2 + (i - 1) * r * 3.2 - r, h * 0.78 - r, 2 * r, 2 * r}, 1 + (i + variant) % 7);
}

// The needed-stars sign: a star with a small lock at its lower right.
void neededStars(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h) * 0.8;
    d::star(cr, {w / 2 - s / 2, h / 2 - s / 2, s, s}, true);
    d::lock(cr, {w / 2 + s * 0.15, h / 2 + s * 0.05, s * 0.45, s * 0.45});
}

// ---- the level grid ---------------------------------------------------------------------------------------

// A level cell: a round stepping pad of a colour with a rim and a lighter top.
void cell(cairo_t* cr, double w, double h, d::Colour c, bool gold, bool locked) {
    const d::Rect pad{4, 6, w - 9, h - 10};
    d::dropShadow(cr, pad, pad.h / 2);
    cairo_save(cr);
    cairo_translate(cr, pad.cx(), pad.cy());
    cairo_scale(cr, pad.w / 2, pad.h / 2);
    cairo_arc(cr, 0, 0, 1, 0, kTurn);
    cairo_restore(cr);
    d::inkedFill(cr, c);
    // The top face, lighter, with a gloss.
    const d::Rect top = pad.inset(4);
    cairo_save(cr);
    cairo_translate(cr, top.cx(), top.cy() - 1.5);
    cairo_scale(cr, top.w / 2, top.h / 2);
    cairo_arc(cr, 0, 0, 1, 0, kTurn);
    cairo_restore(cr);
    d::setSource(cr, d::lighter(c, 0.25));
    cairo_fill(cr);
    if (gold) {  // coins round the rim of a gold-mode level
        for (int i = 0; i < 8; ++i) {
            const double a = i * kTurn / 8;
            const double x = pad.cx() + std::cos(a) * (pad.w / 2 - 2.5), y = pad.cy() + std::sin(a) * (pad.h / 2 - 2.5);
            cairo_arc(cr, x, y, 2.2, 0, kTurn);
            d::inkedFill(cr, locked ? d::kMuted : d::kAccent);
        }
    }
    cairo_arc(cr, top.x + top.w * 0.28, top.y + top.h * 0.25, top.h * 0.12, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.7));
    cairo_fill(cr);
    if (locked) {
        const double s = std::min(w, h) * 0.46;
        d::lock(cr, {w / 2 - s / 2, h / 2 - s / 2 - 1, s, s});
    }
}

// The level cells' centres and the road pieces' places (480-point layout, y up), to turn each road piece
// along its way.
const double kCells[25][2] = {{56.25, 93.5},  {130, 91.5},    {206, 89.25},    {285, 106.25},  {242, 147},
                              {199, 138.25},  {176, 171.5},   {110, 192},      {39.75, 210.75}, {50.5, 257.5},
                              {112.75, 250},  {150.5, 269.25}, {176.25, 232},  {233.5, 206},   {280.75, 235},
                              {240, 282},     {177.25, 308},  {146, 338.5},    {112, 313.5},   {50.75, 326.5},
                              {69.5, 376.5},  {137.5, 383},   {207.5, 378.5},  {239, 350},     {278.5, 373.75}};
bool goldLevel(int n) { return n == 5 || n == 11 || n == 17 || n == 23; }
// The direction (picture space, y down) of road piece i: from the previous open level to the level it leads to.
void roadDirection(int piece, double* dx, double* dy) {
    int seen = -1, prev = 0;
    for (int n = 1; n < 25; ++n) {
        if (goldLevel(n)) continue;
        if (++seen == piece) {
            const double x = kCells[n][0] - kCells[prev][0], y = kCells[n][1] - kCells[prev][1];
            const double len = std::max(1e-6, std::hypot(x, y));
            *dx = x / len;
            *dy = -y / len;
            return;
        }
        prev = n;
    }
    *dx = 1;
    *dy = 0;
}

// A road piece: three stepping stones along its way, plain (outlined, thinly filled) or lit gold with a glow.
void roadPiece(cairo_t* cr, double w, double h, int piece, bool lit) {
    double dx = 1, dy = 0;
    roadDirection(piece, &dx, &dy);
    const double step = std::min(w, h) * 0.3;
    for (int i = -1; i <= 1; ++i) {
        const double x = w / 2 + dx * step * i, y = h / 2 + dy * step * i;
        const double r = std::min(w, h) * 0.13;
        if (lit) d::glow(cr, {x - r * 2.4, y - r * 2.4, r * 4.8, r * 4.8}, d::withAlpha(d::kAccent, 0.7));
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, std::atan2(dy, dx));
        cairo_scale(cr, r * 1.25, r);
        cairo_arc(cr, 0, 0, 1, 0, kTurn);
        cairo_restore(cr);
        // The plain stones lie over the lit ones (the grid draws them on top): thinly filled, so a lit way
        // shows through them in gold.
        d::inkedFill(cr, lit ? d::kAccent : d::withAlpha(d::mix(d::kPanelEdge, d::kMuted, 0.5), 0.3));
        cairo_arc(cr, x - r * 0.35, y - r * 0.35, r * 0.3, 0, kTurn);
        d::setSource(cr, d::withAlpha(d::kTextLight, lit ? 0.8 : 0.5));
        cairo_fill(cr);
    }
}

// The start bubble: a green pill with a tail pointing at the level (down for a bubble standing above it, up
// for one hanging below), pushed in when pressed.
void startBubble(cairo_t* cr, double w, double h, bool tailDown, bool pressed) {
    const double tail = h * 0.2;
    const d::Rect body{3, tailDown ? 3 : tail + 1, w - 7, h - tail - 5};
    const double tx = w / 2, ty = tailDown ? h - 1.5 : 1.5, by = tailDown ? body.y + body.h - 2 : body.y + 2;
    cairo_move_to(cr, tx - tail * 0.8, by);
    cairo_line_to(cr, tx, ty);
    cairo_line_to(cr, tx + tail * 0.8, by);
    cairo_close_path(cr);
    d::inkedFill(cr, pressed ? d::darker(d::kGo, 0.2) : d::kGo);
    d::button(cr, body, d::kGo, pressed, body.h * 0.45);
}

// A white play triangle: the start bubble's caption.
void playSign(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h) * 0.42;
    const double x = w / 2 - s * 0.36, y = h / 2;
    cairo_move_to(cr, x, y - s * 0.5);
    cairo_line_to(cr, x + s * 0.86, y);
    cairo_line_to(cr, x, y + s * 0.5);
    cairo_close_path(cr);
    d::whiteSign(cr, 2 * d::kOutline + 1, 0);
}

// The glowing marker round the selected level: a gold ring with a soft halo.
void marker(cairo_t* cr, double w, double h) {
    d::glow(cr, {0, 0, w, h}, d::withAlpha(d::kAccent, 0.8));
    d::ring(cr, {5, 7, w - 10, h - 12}, 3, d::lighter(d::kAccent, 0.3));
}

// One frame of a spinning coin (frame 0 face-on, frame 8 edge-on, frame 16 face-on again).
void spinningCoin(cairo_t* cr, double w, double h, int frame) {
    const double turn = std::cos(frame / 16.0 * std::numbers::pi);
    const double s = std::min(w, h) * 0.7, sx = std::max(0.12, std::fabs(turn));
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, sx, 1);
    d::coin(cr, {-s / 2, -s / 2, s, s});
    cairo_restore(cr);
}

// The street button: a blue round button with a little shop under an awning.
void streetButton(cairo_t* cr, double w, double h) {
    const d::Rect b{3, 3, w - 7, h - 7};
    d::button(cr, b, d::kAlt, false, b.h / 2);
    const double x = b.cx() - b.w * 0.26, y = b.cy() - b.h * 0.2, sw = b.w * 0.52, sh = b.h * 0.46;
    cairo_rectangle(cr, x, y + sh * 0.35, sw, sh * 0.65);
    d::inkedFill(cr, d::kPanel);
    cairo_rectangle(cr, x + sw * 0.38, y + sh * 0.6, sw * 0.24, sh * 0.4);
    d::inkedFill(cr, d::kAccentDeep);
    for (int i = 0; i < 4; ++i) {  // the striped awning
        cairo_rectangle(cr, x - 2 + i * (sw + 4) / 4, y, (sw + 4) / 4, sh * 0.36);
        d::inkedFill(cr, i % 2 ? d::kPanel : d::kWarn);
    }
}

// The need-key sign: a dress with a gold key over its lower right.
void dressWithKey(cairo_t* cr, double w, double h) {
    const double cx = w / 2 - 3, top = h * 0.15, bottom = h * 0.88;
    cairo_move_to(cr, cx - w * 0.12, top);
    cairo_line_to(cr, cx + w * 0.12, top);
    cairo_line_to(cr, cx + w * 0.16, top + (bottom - top) * 0.38);
    cairo_line_to(cr, cx + w * 0.32, bottom);
    cairo_line_to(cr, cx - w * 0.32, bottom);
    cairo_line_to(cr, cx - w * 0.16, top + (bottom - top) * 0.38);
    cairo_close_path(cr);
    d::inkedFill(cr, d::mix(d::kWarn, d::kPanel, 0.25));
    cairo_rectangle(cr, cx - w * 0.16, top + (bottom - top) * 0.34, w * 0.32, 3);
    d::inkedFill(cr, d::kAccent);
    // The key.
    const double kx = w * 0.68, ky = h * 0.62, kr = w * 0.09;
    cairo_move_to(cr, kx + kr, ky);
    cairo_line_to(cr, kx + kr + w * 0.22, ky + h * 0.2);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, kx + kr, ky);
    cairo_line_to(cr, kx + kr + w * 0.22, ky + h * 0.2);
    d::setSource(cr, d::kAccent);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_arc(cr, kx, ky, kr, 0, kTurn);
    d::inkedFill(cr, d::kAccent);
    cairo_arc(cr, kx, ky, kr * 0.4, 0, kTurn);
    d::inkedFill(cr, d::kAccentDeep);
}

// A light panel with a gold star halo on its left (the needed-stars pop-up's frame).
void starPanel(cairo_t* cr, double w, double h) {
    const d::Rect body{0, 0, w - d::kShadowDX - 1, h - d::kShadowDY - 1};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);
    d::sunburst(cr, body.inset(5), body.w * 0.3, body.h * 0.45, body.h * 0.6, 14, 40, d::withAlpha(d::kAccent, 0.35));
}

}  // namespace worldart

bool drawWorldPagesArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace a = worldart;
    namespace d = draw;
    const double W = w, H = h;
    int n = -1;
    auto make = [&](auto paint) {
        Canvas c(w, h, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    if (name == "bj-w.jpg") return make([&](cairo_t* cr) { a::worldGround(cr, W, H); });
    if ((n = a::numberAfter(name, "bj")) >= 0 && a::endsWith(name, "-l.jpg"))
        return make([&](cairo_t* cr) { a::gridGround(cr, W, H, n); });
    if (name == "add-world-0.png" || name == "add-world-1.png")
        return make([&](cairo_t* cr) { a::borderStrip(cr, W, H, name == "add-world-1.png", d::kAlt); });
    if ((n = a::numberAfter(name, "add-lv-")) >= 0)
        return make([&](cairo_t* cr) { a::borderStrip(cr, W, H, a::endsWith(name, "-1.png"), a::worldTint(n)); });
    if (name == "hezi_world_end.png") return make([&](cairo_t* cr) { a::worldBox(cr, W, H, -1); });
    if ((n = a::numberAfter(name, "hezi_world_")) >= 0) return make([&](cairo_t* cr) { a::worldBox(cr, W, H, n); });
    if (name == "txt_world_end.png") return make([&](cairo_t* cr) { a::ribbon(cr, W, H, d::kAccent, 0); });
    if ((n = a::numberAfter(name, "txt_world_")) >= 0)
        return make([&](cairo_t* cr) { a::ribbon(cr, W, H, a::worldTint(n), n + 1); });
    if (name == "d_world_end.png")
        return make([&](cairo_t* cr) { a::pageDot(cr, W, H, d::kAccent, std::min(W, H) * 0.32, true); });
    if ((n = a::numberAfter(name, "d_world_")) >= 0)
        return make([&](cairo_t* cr) { a::pageDot(cr, W, H, a::worldTint(n), std::min(W, H) * 0.32, true); });
    if (name == "d2-w.png") return make([&](cairo_t* cr) { a::pageDot(cr, W, H, d::kMuted, 5, false); });
    if (name == "suo-l.png") return make([&](cairo_t* cr) { d::lock(cr, {W / 2 - H * 0.45, H * 0.05, H * 0.9, H * 0.9}); });
    if (name == "new.png")
        return make([&](cairo_t* cr) {
            d::badge(cr, {0, 0, W, H}, d::kWarn);
            const double s = H * 0.6;
            d::star(cr, {W / 2 - s / 2, H / 2 - s / 2, s, s}, true);
        });
    if ((n = a::numberAfter(name, "t")) >= 1 && n <= 3 && a::endsWith(name, "-w.png"))
        return make([&](cairo_t* cr) { a::titlePlate(cr, W, H, n); });
    if (name == "xycm.png") return make([&](cairo_t* cr) { a::neededStars(cr, W, H); });
    if (name == "cm1-l.png")
        return make([&](cairo_t* cr) { d::star(cr, {W / 2 - 6.5, H / 2 - 6.5, 13, 13}, true); });
    if (name == "fh-w.png")
        return make([&](cairo_t* cr) {
            d::button(cr, {1, 1, W - 3, H - 3}, d::kAlt, false);
            d::arrow(cr, {W / 2 - H * 0.35, H * 0.18, H * 0.7, H * 0.6}, d::Direction::Left, d::kTextLight);
        });
    if (name == "kuang_locksur-m.png") return make([&](cairo_t* cr) { a::starPanel(cr, W, H); });
    if (name == "kuai1-levelsel.png") return make([&](cairo_t* cr) { a::cell(cr, W, H, d::kPanel, false, false); });
    if (name == "suo-levelsel.png") return make([&](cairo_t* cr) { a::cell(cr, W, H, d::kMuted, false, true); });
    if (name == "jlgk1-levelsel.png")
        return make([&](cairo_t* cr) { a::cell(cr, W, H, d::mix(d::kAccent, d::kPanel, 0.35), true, false); });
    if (name == "jlgk-no-levelsel.png")
        return make([&](cairo_t* cr) { a::cell(cr, W, H, d::mix(d::kMuted, d::kAccent, 0.2), true, true); });
    if (name == "magic-levelsel.png") return make([&](cairo_t* cr) { a::marker(cr, W, H); });
    if (name == "ksb1-levelsel.png" || name == "ksb1anxia-levelsel.png" || name == "ksb2-levelsel.png" ||
        name == "ksb2anxia-levelsel.png")
        return make([&](cairo_t* cr) {
            a::startBubble(cr, W, H, name.rfind("ksb1", 0) == 0, name.find("anxia") != std::string::npos);
        });
    if (name == "ksb-levelsel.png") return make([&](cairo_t* cr) { a::playSign(cr, W, H); });
    if (name == "tgwjq-levelsel.png") return make([&](cairo_t* cr) { a::streetButton(cr, W, H); });
    if (name == "zi-levelsel.png") return make([&](cairo_t* cr) { a::dressWithKey(cr, W, H); });
    if (name == "dui-levelsel.png")
        return make([&](cairo_t* cr) {
            d::button(cr, {2, 2, W - 5, H - 5}, d::kGo, false, (H - 5) / 2);
            d::tickSign(cr, {W * 0.2, H * 0.2, W * 0.6, H * 0.6});
        });
    if ((n = a::numberAfter(name, "guanqiajb_")) >= 0) return make([&](cairo_t* cr) { a::spinningCoin(cr, W, H, n); });
    if ((n = a::numberAfter(name, "g")) >= 1 && n <= 20 && a::endsWith(name, "-levelsel.png"))
        return make([&](cairo_t* cr) { a::roadPiece(cr, W, H, n - 1, true); });
    if ((n = a::numberAfter(name, "")) >= 1 && n <= 20 && name == std::to_string(n) + "-levelsel.png")
        return make([&](cairo_t* cr) { a::roadPiece(cr, W, H, n - 1, false); });
    return false;
}

}  // namespace content

#include "art/WinFailArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace winfailart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The tall backdrop (568 points high) of which the plain backdrop is the middle 480 and the border strips
// the 44 points above and below; the results board sits in the middle part, in its own points.
constexpr double kTallHeight = 568, kBorder = 44;
// The board in the 480-point backdrop, y down: from the top edge under the titles to above the buttons.
constexpr double kBoardTop = 96, kBoardBottom = 414;

// A four-pointed twinkle of a colour, centred at (cx, cy).
void twinkle(cairo_t* cr, double cx, double cy, double r, d::Colour c) {
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
    d::setSource(cr, c);
    cairo_fill(cr);
}

// The end screens' strawberries: seedless below 14 points, a faint glint on a muted one.
void strawberry(cairo_t* cr, d::Rect r, bool muted) { d::strawberry(cr, r, muted, 14, 0.45); }

// ---- the backdrop ----

// The whole tall backdrop in its own points (320 × 568, y down): a dusk sky with soft light bubbles, a fan
// of gold rays rising from behind the board's top, and the cream results board with a sunken well for the
// rows of captions and numbers. The 480-point backdrop is its middle (the board is in that part).
void tallBackdrop(cairo_t* cr) {
    const d::Rect all{0, 0, 320, kTallHeight};
    d::backdrop(cr, all, d::mix(d::kSkyTop, d::kAlt, 0.35), d::kSkyBottom, 46);
    const double cx = 160, cy = kBorder + kBoardTop + 10;
    d::sunburst(cr, all, cx, cy, 360, 18, 36, d::withAlpha(d::kAccent, 0.10));
    d::glow(cr, {cx - 170, cy - 150, 340, 260}, d::withAlpha(d::lighter(d::kAccent, 0.4), 0.35));
    // A soft floor of hills under the board, darker at the bottom.
    cairo_move_to(cr, 0, kTallHeight - 60);
    cairo_curve_to(cr, 90, kTallHeight - 100, 200, kTallHeight - 40, 320, kTallHeight - 86);
    cairo_line_to(cr, 320, kTallHeight);
    cairo_line_to(cr, 0, kTallHeight);
    cairo_close_path(cr);
    d::setSource(cr, d::withAlpha(d::kNight, 0.45));
    cairo_fill(cr);
    // The board.
    const d::Rect board{14, kBorder + kBoardTop, 292 - d::kShadowDX, kBoardBottom - kBoardTop};
    d::dropShadow(cr, board, d::kRadiusLarge);
    d::panel(cr, board, d::PanelKind::Light, d::kRadiusLarge);
    // The well where the result rows lie (the game lays them from about 80 to 270 points above the foot).
    const d::Rect well{board.x + 14, kBorder + 480 - 280, board.w - 28, 212};
    d::pressedWell(cr, well, 0.35, 0.45, 1, 0.7);
    // Stitching along the board's foot, and a pair of gold studs at its upper corners.
    d::stitching(cr, board.x + 22, board.x + board.w - 18, board.y + board.h - 8, 1.3, 0.95);
    for (double x : {board.x + 12, board.x + board.w - 12}) {
        d::circlePath(cr, x, board.y + 12, 3.2);
        d::inkedFill(cr, d::kAccent);
    }
}

// One slice of the tall backdrop: its rows from `top` (in the tall backdrop's points) drawn into a picture
// `height` points high.
void backdropSlice(cairo_t* cr, double top) {
    cairo_save(cr);
    cairo_translate(cr, 0, -top);
    tallBackdrop(cr);
    cairo_restore(cr);
}

// ---- titles ----

// A ribbon banner across the picture: a wide band with folded tails behind its ends, in a colour with a
// lighter top; the middle is left for the centrepiece the caller draws.
void ribbon(cairo_t* cr, double w, double h, d::Colour base, double droop) {
    const double bandTop = h * 0.30, bandH = h * 0.42, tail = w * 0.13;
    // The tails, behind the band, darker, with a notch.
    for (int side : {-1, 1}) {
        const double x0 = side < 0 ? 2 : w - 2, x1 = side < 0 ? 2 + tail * 1.5 : w - 2 - tail * 1.5;
        const double y0 = bandTop + h * 0.16 + droop;
        cairo_move_to(cr, x1, y0);
        cairo_line_to(cr, x0, y0);
        cairo_line_to(cr, x0 + side * -tail * 0.45, y0 + bandH * 0.5);
        cairo_line_to(cr, x0, y0 + bandH);
        cairo_line_to(cr, x1, y0 + bandH);
        cairo_close_path(cr);
        d::inkedFill(cr, d::darker(base, 0.25));
    }
    // The band, bowed a little (up when cheerful, down when drooping).
    const double l = tail, r = w - tail;
    cairo_move_to(cr, l, bandTop + droop);
    cairo_curve_to(cr, w * 0.35, bandTop - h * 0.08 - droop * 0.3, w * 0.65, bandTop - h * 0.08 - droop * 0.3, r, bandTop + droop);
    cairo_line_to(cr, r, bandTop + bandH + droop);
    cairo_curve_to(cr, w * 0.65, bandTop + bandH - h * 0.08 - droop * 0.3, w * 0.35, bandTop + bandH - h * 0.08 - droop * 0.3, l,
                   bandTop + bandH + droop);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    d::vertical(cr, {0, bandTop - h * 0.1, w, bandH + h * 0.2}, d::lighter(base, 0.25), d::darker(base, 0.1));
    cairo_restore(cr);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    // A light seam along the band's top and a dark one along its foot.
    for (int k = 0; k < 2; ++k) {
        const double y = k == 0 ? bandTop + 4 : bandTop + bandH - 4;
        cairo_move_to(cr, l + 6, y + droop);
        cairo_curve_to(cr, w * 0.35, y - h * 0.08 - droop * 0.3, w * 0.65, y - h * 0.08 - droop * 0.3, r - 6, y + droop);
        const double dash[] = {3, 3};
        cairo_set_dash(cr, dash, 2, 0);
        d::setSource(cr, k == 0 ? d::withAlpha(d::kTextLight, 0.55) : d::withAlpha(d::kInk, 0.3));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

// The medallion in the middle of a title: a round plate with a rim.
void medallion(cairo_t* cr, double cx, double cy, double r, d::Colour plate, d::Colour rim) {
    d::circlePath(cr, cx + d::kShadowDX, cy + d::kShadowDY, r);
    d::setSource(cr, d::withAlpha(d::kInk, d::kShadowAlpha));
    cairo_fill(cr);
    d::circlePath(cr, cx, cy, r);
    d::inkedFill(cr, rim);
    d::circlePath(cr, cx, cy, r * 0.8);
    d::inkedFill(cr, plate);
}

// Won: a gold ribbon with a gold medallion holding a shining strawberry, laurel sprigs and twinkles.
void winTitle(cairo_t* cr, double w, double h) {
    ribbon(cr, w, h, d::kAccent, 0);
    const double cx = w / 2, cy = h * 0.5, r = h * 0.46;
    // Laurel sprigs either side of the medallion.
    for (int side : {-1, 1})
        for (int k = 0; k < 4; ++k) {
            const double a = std::numbers::pi * (0.62 + 0.12 * k);
            const double lx = cx + side * std::cos(a) * -r * 1.12, ly = cy + std::sin(a) * r * 0.95 - r * 0.2;
            cairo_save(cr);
            cairo_translate(cr, lx, ly);
            cairo_rotate(cr, side * (0.9 - 0.3 * k));
            cairo_scale(cr, 0.42, 1);
            d::circlePath(cr, 0, 0, h * 0.09);
            cairo_restore(cr);
            d::inkedFill(cr, d::kLeaf);
        }
    medallion(cr, cx, cy, r, d::lighter(d::kAccent, 0.55), d::kAccentDeep);
    d::sunburst(cr, {cx - r * 0.8, cy - r * 0.8, r * 1.6, r * 1.6}, cx, cy, r, 12, 24, d::withAlpha(d::kAccent, 0.55));
    strawberry(cr, {cx - r * 0.66, cy - r * 0.66, r * 1.32, r * 1.32}, false);
    twinkle(cr, w * 0.2, h * 0.16, h * 0.11, d::kTextLight);
    twinkle(cr, w * 0.8, h * 0.2, h * 0.08, d::kTextLight);
    twinkle(cr, w * 0.72, h * 0.86, h * 0.07, d::lighter(d::kAccent, 0.5));
}

// Lost: a slate ribbon sagging in the middle, with a grey medallion holding a grey strawberry and a tear.
void failTitle(cairo_t* cr, double w, double h) {
    ribbon(cr, w, h, d::mix(d::kMuted, d::kAlt, 0.35), h * 0.06);
    const double cx = w / 2, cy = h * 0.52, r = h * 0.44;
    medallion(cr, cx, cy, r, d::mix(d::kPanel, d::kMuted, 0.35), d::mix(d::kMuted, d::kInk, 0.2));
    strawberry(cr, {cx - r * 0.62, cy - r * 0.6, r * 1.24, r * 1.24}, true);
    // A tear by the berry.
    const double tx = cx + r * 0.5, ty = cy + r * 0.05, tr = r * 0.16;
    cairo_move_to(cr, tx, ty - tr * 2.2);
    cairo_curve_to(cr, tx + tr * 0.3, ty - tr, tx + tr, ty - tr * 0.4, tx + tr, ty);
    cairo_arc(cr, tx, ty, tr, 0, std::numbers::pi);
    cairo_curve_to(cr, tx - tr, ty - tr * 0.4, tx - tr * 0.3, ty - tr, tx, ty - tr * 2.2);
    cairo_close_path(cr);
    d::inkedFill(cr, d::lighter(d::kAlt, 0.45));
    // A crack across the medallion's rim.
    cairo_move_to(cr, cx - r * 0.95, cy - r * 0.3);
    cairo_line_to(cr, cx - r * 0.78, cy - r * 0.18);
    cairo_line_to(cr, cx - r * 0.84, cy - r * 0.02);
    cairo_line_to(cr, cx - r * 0.7, cy + r * 0.1);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// Survival over, keep trying: a blue ribbon with a gold medallion holding a gold arrow rising, with speed
// lines and a spark at its tip.
void tryTitle(cairo_t* cr, double w, double h) {
    ribbon(cr, w, h, d::kAlt, 0);
    const double cx = w / 2, cy = h * 0.5, r = h * 0.46;
    medallion(cr, cx, cy, r, d::mix(d::kPanel, d::kAlt, 0.25), d::kAccentDeep);
    const d::Rect in{cx - r * 0.6, cy - r * 0.62, r * 1.2, r * 1.2};
    d::arrow(cr, {in.x, in.y + in.h * 0.05, in.w, in.h * 0.9}, d::Direction::Up, d::kAccent);
    twinkle(cr, cx + r * 0.5, cy - r * 0.62, r * 0.22, d::kTextLight);
    twinkle(cr, w * 0.18, h * 0.2, h * 0.09, d::kTextLight);
    twinkle(cr, w * 0.84, h * 0.84, h * 0.07, d::lighter(d::kAccent, 0.5));
}

// The titles' glint (added over them): a soft warm glow with a white four-pointed twinkle in the middle.
void titleGlint(cairo_t* cr, double w, double h) {
    d::glow(cr, {0, 0, w, h}, d::withAlpha(d::lighter(d::kAccent, 0.6), 0.8));
    twinkle(cr, w / 2, h / 2, std::min(w, h) * 0.42, d::withAlpha(d::kTextLight, 0.95));
    twinkle(cr, w / 2, h / 2, std::min(w, h) * 0.2, d::kTextLight);
}

// ---- caption plaques ----

enum class Sign { Flag, Clock, Chain, Burst, Coin, Trophy, Gift };

void flagSign(cairo_t* cr, d::Rect r) {
    const double px = r.x + r.w * 0.3;
    cairo_move_to(cr, px, r.y + r.h * 0.95);
    cairo_line_to(cr, px, r.y + r.h * 0.05);
    d::inkedStroke(cr, d::kAccentDeep, 1.8);
    cairo_move_to(cr, px + 1, r.y + r.h * 0.1);
    cairo_curve_to(cr, px + r.w * 0.3, r.y, px + r.w * 0.4, r.y + r.h * 0.3, px + r.w * 0.65, r.y + r.h * 0.18);
    cairo_line_to(cr, px + r.w * 0.6, r.y + r.h * 0.55);
    cairo_curve_to(cr, px + r.w * 0.4, r.y + r.h * 0.65, px + r.w * 0.3, r.y + r.h * 0.45, px + 1, r.y + r.h * 0.55);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
}

void clockSign(cairo_t* cr, d::Rect r) {
    const double cx = r.cx(), cy = r.cy() + r.h * 0.04, R = std::min(r.w, r.h) * 0.44;
    cairo_rectangle(cr, cx - R * 0.18, cy - R * 1.18, R * 0.36, R * 0.26);
    d::inkedFill(cr, d::kAccentDeep);
    d::circlePath(cr, cx, cy, R);
    d::inkedFill(cr, d::kAlt);
    d::circlePath(cr, cx, cy, R * 0.74);
    d::setSource(cr, d::kTextLight);
    cairo_fill(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - R * 0.55);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + R * 0.42, cy + R * 0.12);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Three balls in a row, touching, with a spark over them: a chain of hits.
void chainSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w * 0.42, r.h * 0.62);
    const int colours[] = {1, 2, 4};
    for (int k = 0; k < 3; ++k) d::ballShape(cr, {r.x + k * (r.w - s) / 2, r.cy() - s / 2 + r.h * 0.12, s, s}, colours[k]);
    twinkle(cr, r.cx(), r.y + r.h * 0.14, r.h * 0.18, d::kAccent);
}

// A ball bursting into a ring of gold sparks: the most balls cleared at once.
void burstSign(cairo_t* cr, d::Rect r) {
    const double cx = r.cx(), cy = r.cy(), R = std::min(r.w, r.h) / 2;
    for (int k = 0; k < 8; ++k) {
        const double a = k * kTurn / 8;
        cairo_move_to(cr, cx + std::cos(a) * R * 0.58, cy + std::sin(a) * R * 0.58);
        cairo_line_to(cr, cx + std::cos(a) * R * 0.95, cy + std::sin(a) * R * 0.95);
        d::inkedStroke(cr, d::kAccent, 1.6);
    }
    d::ballShape(cr, {cx - R * 0.5, cy - R * 0.5, R, R}, 5);
}

void trophySign(cairo_t* cr, d::Rect r) {
    const double cx = r.cx(), s = std::min(r.w, r.h);
    const double top = r.cy() - s * 0.42;
    // Handles.
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * s * 0.3, top + s * 0.22, s * 0.13, 0, kTurn);
        d::inkedStroke(cr, d::kAccentDeep, 1.6);
    }
    cairo_move_to(cr, cx - s * 0.34, top);
    cairo_line_to(cr, cx + s * 0.34, top);
    cairo_curve_to(cr, cx + s * 0.34, top + s * 0.4, cx + s * 0.12, top + s * 0.5, cx + s * 0.06, top + s * 0.56);
    cairo_line_to(cr, cx + s * 0.06, top + s * 0.7);
    cairo_line_to(cr, cx + s * 0.24, top + s * 0.8);
    cairo_line_to(cr, cx - s * 0.24, top + s * 0.8);
    cairo_line_to(cr, cx - s * 0.06, top + s * 0.7);
    cairo_line_to(cr, cx - s * 0.06, top + s * 0.56);
    cairo_curve_to(cr, cx - s * 0.12, top + s * 0.5, cx - s * 0.34, top + s * 0.4, cx - s * 0.34, top);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAccent);
    cairo_move_to(cr, cx - s * 0.2, top + s * 0.08);
    cairo_line_to(cr, cx - s * 0.18, top + s * 0.3);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.8));
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void sign(cairo_t* cr, Sign s, d::Rect r) {
    switch (s) {
    case Sign::Flag: flagSign(cr, r); break;
    case Sign::Clock: clockSign(cr, r); break;
    case Sign::Chain: chainSign(cr, r); break;
    case Sign::Burst: burstSign(cr, r); break;
    case Sign::Coin: d::coin(cr, r.inset(r.h * 0.08)); break;
    case Sign::Trophy: trophySign(cr, r); break;
    case Sign::Gift: d::gift(cr, r.inset(r.h * 0.04), d::kWarn); break;
    }
}

// A caption plaque: a gold-rimmed cream pill, the sign in a round gold socket at its left end and a dotted
// leader running to its right end, where the game's number follows.
void caption(cairo_t* cr, double w, double h, Sign s) {
    const d::Rect pill{1, 1, w - 3, h - 3};
    d::roundedRect(cr, pill, pill.h / 2);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    d::vertical(cr, pill, d::lighter(d::kPanelEdge, 0.35), d::kPanelEdge);
    cairo_restore(cr);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    const double sock = pill.h + 2;
    d::circlePath(cr, pill.x + sock / 2 - 1, pill.cy(), sock / 2 - 0.5);
    d::inkedFill(cr, d::kAccent);
    d::circlePath(cr, pill.x + sock / 2 - 1, pill.cy(), sock / 2 - 3);
    d::setSource(cr, d::lighter(d::kAccent, 0.55));
    cairo_fill(cr);
    const double in = sock * 0.16;
    sign(cr, s, {pill.x + in - 1, pill.y + in - 1, sock - 2 * in, sock - 2 * in});
    const double dash[] = {0.1, 5};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, pill.x + sock + 5, pill.cy() + 1);
    cairo_line_to(cr, pill.x + pill.w - pill.h * 0.5, pill.cy() + 1);
    d::setSource(cr, d::darker(d::kPanelEdge, 0.35));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// ---- buttons ----

void nextSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx() + s * 0.06, cy = r.cy();
    for (int k = 0; k < 2; ++k) {
        const double x = cx - s * 0.3 + k * s * 0.3;
        cairo_move_to(cr, x - s * 0.12, cy - s * 0.3);
        cairo_line_to(cr, x + s * 0.24, cy);
        cairo_line_to(cr, x - s * 0.12, cy + s * 0.3);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        d::inkedFill(cr, d::kTextLight);
    }
}

void replaySign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), R = s * 0.3, width = s * 0.12;
    const double from = -std::numbers::pi * 0.3, to = from + kTurn * 0.78;
    cairo_new_path(cr);
    cairo_arc(cr, r.cx(), r.cy(), R, from, to);
    d::inkedStroke(cr, d::kTextLight, width);
    const double hx = r.cx() + R * std::cos(to), hy = r.cy() + R * std::sin(to);
    const double tx = -std::sin(to), ty = std::cos(to), nx = std::cos(to), ny = std::sin(to);
    const double len = s * 0.24, half = s * 0.17;
    cairo_move_to(cr, hx + tx * len * 0.75, hy + ty * len * 0.75);
    cairo_line_to(cr, hx + nx * half - tx * len * 0.25, hy + ny * half - ty * len * 0.25);
    cairo_line_to(cr, hx - nx * half - tx * len * 0.25, hy - ny * half - ty * len * 0.25);
    cairo_close_path(cr);
    d::whiteSign(cr, 2 * d::kOutline + 1, 1);
}

// A map folded in three with a dashed route ending at a red pin.
void mapSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), x0 = r.cx() - s * 0.42, top = r.cy() - s * 0.28, low = s * 0.62;
    const double pw = s * 0.28;
    for (int k = 0; k < 3; ++k) {
        const double x = x0 + k * pw, dy = k % 2 ? s * 0.06 : 0;
        cairo_move_to(cr, x, top + dy);
        cairo_line_to(cr, x + pw, top + (k % 2 ? 0 : s * 0.06));
        cairo_line_to(cr, x + pw, top + low + (k % 2 ? 0 : s * 0.06));
        cairo_line_to(cr, x, top + low + dy);
        cairo_close_path(cr);
        d::inkedFill(cr, k % 2 ? d::kPanelEdge : d::kPanel);
    }
    const double dash[] = {s * 0.06, s * 0.06};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, x0 + s * 0.08, top + low * 0.8);
    cairo_curve_to(cr, x0 + s * 0.3, top + low * 0.95, x0 + s * 0.35, top + low * 0.3, x0 + s * 0.62, top + low * 0.55);
    d::setSource(cr, d::kAlt);
    cairo_set_line_width(cr, s * 0.045);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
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

// A podium of three steps (the middle one highest) with a gold star over it: the leaderboard.
void podiumSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), x0 = r.cx() - s * 0.42, foot = r.cy() + s * 0.38, step = s * 0.28;
    const double heights[] = {0.32, 0.5, 0.22};
    const int order[] = {1, 0, 2};  // second, first, third from the left
    for (int k = 0; k < 3; ++k) {
        const double hh = s * heights[k];
        d::roundedRect(cr, {x0 + k * step, foot - hh, step, hh}, 1.5);
        d::inkedFill(cr, order[k] == 0 ? d::kAccent : order[k] == 1 ? d::kPanel : d::kPanelEdge);
    }
    d::starPath(cr, {r.cx() - s * 0.17, foot - s * 0.5 - s * 0.36, s * 0.34, s * 0.34});
    d::inkedFill(cr, d::kAccent);
}

// A round button of a colour (raised, with its lip) and its sign riding on the face.
template <class Paint>
void roundButton(cairo_t* cr, double w, double h, d::Colour base, Paint paint) {
    const d::Rect all{0.5, 0.5, w - 1, h - 1};
    d::button(cr, all, base, false, std::min(w, h) / 2.0);
    const double lip = std::max(1.5, std::min(4.0, h / 10.0));
    paint(cr, d::Rect{0, 0, w, h - lip}.inset(w * 0.2));
}

// ---- the star bar ----

// The bar's frame: a gold-rimmed trough for the fill along the top, on a cream ledge where the small
// strawberries hang.
void barFrame(cairo_t* cr, double w, double h) {
    const d::Rect ledge{4, h * 0.35, w - 8 - d::kShadowDX, h * 0.62};
    d::dropShadow(cr, ledge, ledge.h / 2);
    d::roundedRect(cr, ledge, ledge.h / 2);
    d::inkedFill(cr, d::kPanelEdge);
    const d::Rect trough{1, 1, w - 3, 21};
    d::roundedRect(cr, trough, trough.h / 2);
    d::inkedFill(cr, d::kAccentDeep);
    d::barTrough(cr, trough.inset(2.5));
}

// The bar's fill (laid from the left over the frame's trough).
void barFillPicture(cairo_t* cr, double w, double h) {
    const d::Rect r{0.5, 0.5, w - 1, h - 1};
    d::barFill(cr, r, d::kAccent, 1.0);
}

}  // namespace winfailart

bool drawWinFailArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace winfailart;
    const double w = width, h = height;
    auto make = [&](auto paint) {
        Canvas c(width, height, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    struct CaptionName {
        const char* name;
        Sign sign;
    };
    static constexpr CaptionName kCaptions[] = {
        {"gkh.png", Sign::Flag},           {"zdlj.png", Sign::Chain},
        {"wf-benguandefen.png", Sign::Trophy}, {"yxys.png", Sign::Clock},
        {"zdhx.png", Sign::Burst},         {"hdjb.png", Sign::Coin},
        {"wf-nindeshijian.png", Sign::Clock}, {"wf-viplipinshu.png", Sign::Gift},
        {"wf-zuidalianjishu.png", Sign::Chain},
    };
    for (const CaptionName& c : kCaptions)
        if (name == c.name) return make([&](cairo_t* cr) { caption(cr, w, h, c.sign); });
    if (name == "bj.jpg") return make([&](cairo_t* cr) { backdropSlice(cr, kBorder); });
    if (name == "add-win-0.png") return make([&](cairo_t* cr) { backdropSlice(cr, kTallHeight - kBorder); });
    if (name == "add-win-1.png") return make([&](cairo_t* cr) { backdropSlice(cr, 0); });
    if (name == "win.png") return make([&](cairo_t* cr) { winTitle(cr, w, h); });
    if (name == "shibai.png") return make([&](cairo_t* cr) { failTitle(cr, w, h); });
    if (name == "nuli.png") return make([&](cairo_t* cr) { tryTitle(cr, w, h); });
    if (name == "gaoguang-.png") return make([&](cairo_t* cr) { titleGlint(cr, w, h); });
    if (name == "nexts.png") return make([&](cairo_t* cr) { roundButton(cr, w, h, draw::kGo, nextSign); });
    if (name == "replayfail.png") return make([&](cairo_t* cr) { roundButton(cr, w, h, draw::kGo, replaySign); });
    if (name == "menus.png") return make([&](cairo_t* cr) { roundButton(cr, w, h, draw::kAlt, mapSign); });
    if (name == "123s.png") return make([&](cairo_t* cr) { roundButton(cr, w, h, draw::kAlt, podiumSign); });
    if (name == "caomeibiaochi_dikuang.png") return make([&](cairo_t* cr) { barFrame(cr, w, h); });
    if (name == "caomeibiaochi_huang.png") return make([&](cairo_t* cr) { barFillPicture(cr, w, h); });
    if (name == "xiaocaomei_hui.png" || name == "xiaocaomei_cai.png")
        return make([&](cairo_t* cr) { strawberry(cr, {0.5, 0.5, w - 1, h - 1}, name == "xiaocaomei_hui.png"); });
    // The holes and the bar's marks are the stage start pop-up's hollow and the score bar's pins, so the
    // strawberries and their marks look the same wherever they are.
    if (name == "keng.png" || name == "keng1.png") {
        *out = drawNamed("ksjm_keng.png", width, height, scale);
        return true;
    }
    if (name == "chi_1.png" || name == "chi_2.png") {
        *out = drawNamed(name == "chi_1.png" ? "chi1.png" : "chi2.png", width, height, scale);
        return true;
    }
    return false;
}

}  // namespace content

#include "art/PauseHelpArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace pausehelpart {

namespace d = draw;
constexpr double kPi = std::numbers::pi;
using Sign = std::function<void(cairo_t*, d::Rect)>;

d::Rect square(d::Rect r) {
    const double s = std::min(r.w, r.h);
    return {r.cx() - s / 2, r.cy() - s / 2, s, s};
}

// A round thing's ink outline and its glint upper left (at 0.32 across, `glintY` down, of radius `glintR`, as
// parts of the thing's size).
void outlineWithGlint(cairo_t* cr, d::Rect b, double glintY, double glintR) {
    cairo_new_path(cr);
    cairo_arc(cr, b.cx(), b.cy(), b.w / 2, 0, 2 * kPi);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, b.x + b.w * 0.32, b.y + b.h * glintY, b.w * glintR, 0, 2 * kPi);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
    cairo_fill(cr);
}

// A large round button of a colour: a drop shadow, the disc with a lighter band on top, a gold rim, the
// sign in white over it.
void roundButton(cairo_t* cr, d::Rect r, d::Colour base, const Sign& sign) {
    const d::Rect disc = square(r).inset(3);
    d::dropShadow(cr, disc, disc.w / 2);
    const d::Stop stops[] = {{0, d::lighter(base, 0.25)}, {0.75, base}, {1, d::darker(base, 0.15)}};
    d::radialDisc(cr, disc, stops, 3);
    d::ring(cr, disc.inset(disc.w * 0.04), disc.w * 0.07, d::kAccent);
    outlineWithGlint(cr, disc, 0.28, 0.09);
    sign(cr, disc.inset(disc.w * 0.24));
}

// A folded map with a pin: back to the world map.
void mapSign(cairo_t* cr, d::Rect r) {
    const double s = r.w, x = r.x, y = r.y + s * 0.12, h = s * 0.76;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + h * 0.1);
    cairo_line_to(cr, x + s / 3, y);
    cairo_line_to(cr, x + 2 * s / 3, y + h * 0.1);
    cairo_line_to(cr, x + s, y);
    cairo_line_to(cr, x + s, y + h * 0.9);
    cairo_line_to(cr, x + 2 * s / 3, y + h);
    cairo_line_to(cr, x + s / 3, y + h * 0.9);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kPanel);
    // The middle panel of the fold in shade.
    cairo_new_path(cr);
    cairo_move_to(cr, x + s / 3, y);
    cairo_line_to(cr, x + 2 * s / 3, y + h * 0.1);
    cairo_line_to(cr, x + 2 * s / 3, y + h);
    cairo_line_to(cr, x + s / 3, y + h * 0.9);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kPanelEdge);
    // A path across it and the pin.
    cairo_new_path(cr);
    cairo_move_to(cr, x + s * 0.12, y + h * 0.75);
    cairo_curve_to(cr, x + s * 0.35, y + h * 0.45, x + s * 0.55, y + h * 0.85, x + s * 0.78, y + h * 0.45);
    d::setSource(cr, d::kWarn);
    cairo_set_line_width(cr, s * 0.05);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, x + s * 0.78, y + h * 0.3, s * 0.12, 0, 2 * kPi);
    d::inkedFill(cr, d::kWarn);
}

// An open book: the help pages.
void bookSign(cairo_t* cr, d::Rect r) {
    const double s = r.w, x = r.x, y = r.y + s * 0.15, h = s * 0.7;
    for (int side = 0; side < 2; ++side) {
        const double dir = side == 0 ? -1 : 1, mid = x + s / 2;
        cairo_new_path(cr);
        cairo_move_to(cr, mid, y + h * 0.12);
        cairo_curve_to(cr, mid + dir * s * 0.18, y, mid + dir * s * 0.36, y, mid + dir * s * 0.5, y + h * 0.06);
        cairo_line_to(cr, mid + dir * s * 0.5, y + h);
        cairo_curve_to(cr, mid + dir * s * 0.36, y + h * 0.92, mid + dir * s * 0.18, y + h * 0.92, mid, y + h);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kPanel);
        for (int k = 0; k < 3; ++k) {
            const double ly = y + h * (0.35 + 0.2 * k);
            cairo_new_path(cr);
            cairo_move_to(cr, mid + dir * s * 0.1, ly);
            cairo_line_to(cr, mid + dir * s * 0.4, ly);
            d::setSource(cr, d::kMuted);
            cairo_set_line_width(cr, s * 0.045);
            cairo_stroke(cr);
        }
    }
}

// A circular arrow: again.
void replaySign(cairo_t* cr, d::Rect r) {
    const double s = r.w, cx = r.cx(), cy = r.cy(), R = s * 0.34;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, R, -kPi * 0.35, kPi * 1.35);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    d::inkedStroke(cr, d::kTextLight, s * 0.14);
    // The head at the open end, pointing along the turn.
    const double a = -kPi * 0.35, hx = cx + R * std::cos(a), hy = cy + R * std::sin(a);
    cairo_new_path(cr);
    cairo_move_to(cr, hx + s * 0.2, hy - s * 0.02);
    cairo_line_to(cr, hx - s * 0.06, hy - s * 0.2);
    cairo_line_to(cr, hx - s * 0.02, hy + s * 0.16);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kTextLight);
}

// A play triangle: go on.
void playSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.3, cy - s * 0.38);
    cairo_line_to(cr, cx + s * 0.38, cy);
    cairo_line_to(cr, cx - s * 0.3, cy + s * 0.38);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    d::inkedFill(cr, d::kTextLight);
}

// A bottom-row button: raised, the sign on its face above the lip.
void rowButton(cairo_t* cr, int w, int h, d::Colour base, const Sign& sign) {
    d::button(cr, {0, 0, double(w), double(h)}, base, false);
    const double lip = std::max(1.5, std::min(4.0, h / 10.0));
    sign(cr, d::Rect{0, 0, double(w), h - lip}.inset(h * 0.2));
}

// The title ribbon: a gold band with folded tails and a star at each end (the game writes nothing on it).
void ribbon(cairo_t* cr, int w, int h) {
    const double tail = h * 0.6, top = h * 0.12, bottom = h * 0.86;
    for (int side = 0; side < 2; ++side) {
        const double x0 = side == 0 ? 2 : w - 2, dir = side == 0 ? 1 : -1;
        cairo_new_path(cr);
        cairo_move_to(cr, x0, top + h * 0.18);
        cairo_line_to(cr, x0 + dir * tail * 1.4, top + h * 0.18);
        cairo_line_to(cr, x0 + dir * tail * 1.4, bottom + h * 0.1);
        cairo_line_to(cr, x0, bottom + h * 0.1);
        cairo_line_to(cr, x0 + dir * tail * 0.45, (top + bottom) / 2 + h * 0.14);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kAccentDeep);
    }
    const d::Rect band{tail, top, w - 2 * tail, bottom - top};
    d::dropShadow(cr, band, d::kRadiusSmall);
    d::vertical(cr, band, d::lighter(d::kAccent, 0.2), d::kAccentDeep);
    d::roundedRect(cr, band, d::kRadiusSmall);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, band.x + 6, band.y + 4);
    cairo_line_to(cr, band.x + band.w - 6, band.y + 4);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.55));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const double st = band.h * 0.62;
    d::star(cr, {band.x + 6, band.cy() - st / 2, st, st}, true);
    d::star(cr, {band.x + band.w - 6 - st, band.cy() - st / 2, st, st}, true);
    // In the middle the help's own sign, the open book of the pause menu's help button, on a blue seal.
    const double seal = band.h * 1.05;
    const d::Rect disc{w / 2.0 - seal / 2, band.cy() - seal / 2, seal, seal};
    cairo_new_path(cr);
    cairo_arc(cr, disc.cx(), disc.cy(), seal / 2, 0, 2 * kPi);
    d::inkedFill(cr, d::kAlt);
    d::ring(cr, disc.inset(seal * 0.06), seal * 0.05, d::withAlpha(d::kTextLight, 0.5));
    bookSign(cr, disc.inset(seal * 0.17));
}

// A page dot: lit gold or a plain muted one.
void dot(cairo_t* cr, int w, int h, bool lit) {
    const d::Rect r = square({0, 0, double(w), double(h)}).inset(1);
    cairo_new_path(cr);
    cairo_arc(cr, r.cx(), r.cy(), r.w / 2, 0, 2 * kPi);
    d::inkedFill(cr, lit ? d::kAccent : d::kMuted);
}

// The round light tile that every help picture stands on, kHelpTileSide across with its outline in the
// picture's middle.
void tile(cairo_t* cr, d::Rect r) {
    const d::Rect t = square(r).inset((std::min(r.w, r.h) - kHelpTileSide) / 2 + d::kOutline / 2 + 0.25);
    cairo_new_path(cr);
    cairo_arc(cr, t.cx(), t.cy(), t.w / 2, 0, 2 * kPi);
    d::inkedFill(cr, d::kPanel);
    d::ring(cr, t.inset(t.w * 0.08), t.w * 0.05, d::kPanelEdge);
}

void ball(cairo_t* cr, d::Rect r, int colour) { d::ballShape(cr, square(r), colour); }

// A bomb: a dark ball with a fuse and a spark.
void bomb(cairo_t* cr, d::Rect r) {
    const double s = r.w;
    cairo_new_path(cr);
    cairo_arc(cr, r.cx() - s * 0.05, r.cy() + s * 0.08, s * 0.36, 0, 2 * kPi);
    d::inkedFill(cr, d::kNight);
    cairo_new_path(cr);
    cairo_arc(cr, r.cx() - s * 0.17, r.cy() - s * 0.04, s * 0.08, 0, 2 * kPi);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.5));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, r.cx() + s * 0.16, r.cy() - s * 0.2);
    cairo_curve_to(cr, r.cx() + s * 0.25, r.cy() - s * 0.4, r.cx() + s * 0.35, r.cy() - s * 0.3, r.cx() + s * 0.38, r.cy() - s * 0.42);
    d::setSource(cr, d::kAccentDeep);
    cairo_set_line_width(cr, s * 0.06);
    cairo_stroke(cr);
    d::star(cr, {r.cx() + s * 0.26, r.cy() - s * 0.54, s * 0.24, s * 0.24}, true);
}

// A short clock face with slow hands (slow down), or a snowflake over ice.
void clockSign(cairo_t* cr, d::Rect r, d::Colour face) {
    const double s = r.w;
    cairo_new_path(cr);
    cairo_arc(cr, r.cx(), r.cy(), s * 0.4, 0, 2 * kPi);
    d::inkedFill(cr, face);
    cairo_new_path(cr);
    cairo_move_to(cr, r.cx(), r.cy() - s * 0.28);
    cairo_line_to(cr, r.cx(), r.cy());
    cairo_line_to(cr, r.cx() + s * 0.2, r.cy() + s * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, s * 0.08);
    cairo_stroke(cr);
}

void snowflake(cairo_t* cr, d::Rect r) {
    const double s = r.w * 0.36;
    for (int k = 0; k < 3; ++k) {
        const double a = k * kPi / 3 + kPi / 2;
        cairo_new_path(cr);
        cairo_move_to(cr, r.cx() - s * std::cos(a), r.cy() - s * std::sin(a));
        cairo_line_to(cr, r.cx() + s * std::cos(a), r.cy() + s * std::sin(a));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        d::inkedStroke(cr, d::kTextLight, r.w * 0.09);
    }
}

// Two crossing arrows (shuffle), one arrow back (rewind), one turning (rotate).
void shuffle(cairo_t* cr, d::Rect r) {
    d::arrow(cr, {r.x, r.y, r.w, r.h * 0.55}, d::Direction::Right, d::ball(4));
    d::arrow(cr, {r.x, r.y + r.h * 0.45, r.w, r.h * 0.55}, d::Direction::Left, d::ball(6));
}

void turning(cairo_t* cr, d::Rect r, d::Colour c) {
    const double R = r.w * 0.34;
    cairo_new_path(cr);
    cairo_arc(cr, r.cx(), r.cy(), R, kPi * 0.1, kPi * 1.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    d::inkedStroke(cr, c, r.w * 0.13);
    const double a = kPi * 0.1, hx = r.cx() + R * std::cos(a), hy = r.cy() + R * std::sin(a);
    cairo_new_path(cr);
    cairo_move_to(cr, hx - r.w * 0.18, hy - r.w * 0.02);
    cairo_line_to(cr, hx + r.w * 0.16, hy - r.w * 0.06);
    cairo_line_to(cr, hx + r.w * 0.02, hy + r.w * 0.2);
    cairo_close_path(cr);
    d::inkedFill(cr, c);
}

// Pause bars over a ball.
void pauseBars(cairo_t* cr, d::Rect r) {
    for (int k = 0; k < 2; ++k) {
        d::roundedRect(cr, {r.cx() - r.w * 0.2 + k * r.w * 0.26, r.cy() - r.h * 0.24, r.w * 0.14, r.h * 0.48}, 2);
        d::inkedFill(cr, d::kTextLight);
    }
}

// A ball of bands of every colour.
void rainbowBall(cairo_t* cr, d::Rect r) {
    const d::Rect b = square(r).inset(r.w * 0.1);
    for (int k = 0; k < 6; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, b.cx(), b.cy());
        cairo_arc(cr, b.cx(), b.cy(), b.w / 2, k * kPi / 3, (k + 1) * kPi / 3);
        cairo_close_path(cr);
        d::setSource(cr, d::ball(k + 1));
        cairo_fill(cr);
    }
    outlineWithGlint(cr, b, 0.3, 0.12);
}

// A ball of two halves.
void twoColourBall(cairo_t* cr, d::Rect r) {
    const d::Rect b = square(r).inset(r.w * 0.1);
    for (int k = 0; k < 2; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, b.cx(), b.cy(), b.w / 2, kPi / 2 + k * kPi, kPi * 1.5 + k * kPi);
        cairo_close_path(cr);
        d::setSource(cr, d::ball(k == 0 ? 1 : 4));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, b.cx(), b.cy(), b.w / 2, 0, 2 * kPi);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

// A fan of aim lines: the wide angle.
void fan(cairo_t* cr, d::Rect r) {
    const double ox = r.cx(), oy = r.y + r.h * 0.9;
    cairo_new_path(cr);
    cairo_move_to(cr, ox, oy);
    cairo_arc(cr, ox, oy, r.h * 0.8, -kPi * 0.8, -kPi * 0.2);
    cairo_close_path(cr);
    d::inkedFill(cr, d::withAlpha(d::kAlt, 0.75));
    for (int k = -1; k <= 1; ++k) {
        const double a = -kPi / 2 + k * kPi * 0.2;
        cairo_new_path(cr);
        cairo_move_to(cr, ox, oy);
        cairo_line_to(cr, ox + r.h * 0.7 * std::cos(a), oy + r.h * 0.7 * std::sin(a));
        d::setSource(cr, d::kTextLight);
        cairo_set_line_width(cr, r.w * 0.05);
        cairo_stroke(cr);
    }
}

// A star with a plus or a minus badge.
void scoreStar(cairo_t* cr, d::Rect r, bool plus) {
    d::star(cr, r.inset(r.w * 0.04), true);
    const d::Rect b{r.x + r.w * 0.55, r.y + r.h * 0.55, r.w * 0.42, r.h * 0.42};
    cairo_new_path(cr);
    cairo_arc(cr, b.cx(), b.cy(), b.w / 2, 0, 2 * kPi);
    d::inkedFill(cr, plus ? d::kGo : d::kWarn);
    cairo_new_path(cr);
    cairo_move_to(cr, b.x + b.w * 0.25, b.cy());
    cairo_line_to(cr, b.x + b.w * 0.75, b.cy());
    if (plus) {
        cairo_move_to(cr, b.cx(), b.y + b.h * 0.25);
        cairo_line_to(cr, b.cx(), b.y + b.h * 0.75);
    }
    d::setSource(cr, d::kTextLight);
    cairo_set_line_width(cr, b.w * 0.18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A soft grey cloud (fog) or one with a rainbow under it.
void cloud(cairo_t* cr, d::Rect r, bool rainbow) {
    if (rainbow) {
        for (int k = 0; k < 4; ++k) {
            cairo_new_path(cr);
            cairo_arc(cr, r.cx(), r.y + r.h * 0.95, r.w * (0.46 - 0.07 * k), kPi, 2 * kPi);
            d::setSource(cr, d::ball(k + 1));
            cairo_set_line_width(cr, r.w * 0.07);
            cairo_stroke(cr);
        }
    }
    const double y = rainbow ? r.y + r.h * 0.35 : r.cy();
    cairo_new_path(cr);
    cairo_arc(cr, r.cx() - r.w * 0.2, y + r.h * 0.06, r.w * 0.18, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.cx() + r.w * 0.02, y - r.h * 0.06, r.w * 0.24, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.cx() + r.w * 0.24, y + r.h * 0.08, r.w * 0.16, 0, 2 * kPi);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    d::inkedFill(cr, rainbow ? d::kTextLight : d::mix(d::kMuted, d::kTextLight, 0.4));
}

// A cannon barrel with a slow clock beside it.
void slowCannon(cairo_t* cr, d::Rect r) {
    d::roundedRect(cr, {r.x + r.w * 0.32, r.y + r.h * 0.1, r.w * 0.3, r.h * 0.62}, 3);
    d::inkedFill(cr, d::kAlt);
    cairo_new_path(cr);
    cairo_arc(cr, r.x + r.w * 0.47, r.y + r.h * 0.76, r.w * 0.22, 0, 2 * kPi);
    d::inkedFill(cr, d::kAccentDeep);
    clockSign(cr, {r.x + r.w * 0.58, r.y + r.h * 0.5, r.w * 0.42, r.h * 0.42}, d::kPanel);
}

// A dark ball with a cross: the chain reaches the end.
void deathBall(cairo_t* cr, d::Rect r) {
    const d::Rect b = square(r).inset(r.w * 0.1);
    cairo_new_path(cr);
    cairo_arc(cr, b.cx(), b.cy(), b.w / 2, 0, 2 * kPi);
    d::inkedFill(cr, d::kNight);
    const double s = b.w * 0.2;
    cairo_new_path(cr);
    cairo_move_to(cr, b.cx() - s, b.cy() - s);
    cairo_line_to(cr, b.cx() + s, b.cy() + s);
    cairo_move_to(cr, b.cx() + s, b.cy() - s);
    cairo_line_to(cr, b.cx() - s, b.cy() + s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    d::inkedStroke(cr, d::kWarn, b.w * 0.14);
}

// A ball with a ring of its own colour round it: the same-colour ball.
void ringedBall(cairo_t* cr, d::Rect r, int colour) {
    d::ring(cr, square(r).inset(r.w * 0.04), r.w * 0.08, d::ball(colour));
    ball(cr, r.inset(r.w * 0.2), colour);
}

// A ball with a back arrow on it.
void rewindBall(cairo_t* cr, d::Rect r) {
    ball(cr, r, 3);
    d::arrow(cr, r.inset(r.w * 0.22), d::Direction::Left, d::kTextLight);
}

// The first page's caption: a gold drop bursting, and the words naming it: the drops that fall on the
// field give what the page's three pictures show.
void dropCaption(cairo_t* cr, int w, int h) {
    const d::Rect all{0, 0, double(w), double(h)};
    d::panel(cr, all.inset(2), d::PanelKind::Light, d::kRadius);
    const double s = h - 22, cy = h / 2.0;
    const d::Rect drop{12, cy - s / 2, s, s};
    d::sunburst(cr, all.inset(4), drop.cx(), drop.cy(), s * 0.78, 10, 30, d::withAlpha(d::kAccent, 0.55));
    d::coin(cr, drop);
    d::star(cr, {drop.x + s * 0.78, drop.y - s * 0.08, s * 0.36, s * 0.36}, true);
    d::star(cr, {drop.x - s * 0.16, drop.y + s * 0.72, s * 0.28, s * 0.28}, true);
    // The words, one a line, in the title type.
    for (int line = 0; line < 2; ++line) d::title(cr, kHelpCaptionWords[line], helpCaptionLineBox(line, w, h));
}

// The big gun: a wide gold barrel tilted up, a star flash at its muzzle.
void bigGun(cairo_t* cr, d::Rect r) {
    const double s = r.w;
    cairo_save(cr);
    cairo_translate(cr, r.cx() - s * 0.08, r.cy() + s * 0.12);
    cairo_rotate(cr, -kPi / 4);
    d::roundedRect(cr, {-s * 0.16, -s * 0.42, s * 0.32, s * 0.62}, s * 0.06);
    d::inkedFill(cr, d::kAccent);
    d::roundedRect(cr, {-s * 0.2, -s * 0.46, s * 0.4, s * 0.12}, s * 0.05);
    d::inkedFill(cr, d::kAccentDeep);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_arc(cr, r.x + s * 0.3, r.y + s * 0.78, s * 0.2, 0, 2 * kPi);
    d::inkedFill(cr, d::kAlt);
    d::star(cr, {r.x + s * 0.56, r.y - s * 0.06, s * 0.46, s * 0.46}, true);
}

// The paint ball: a drop of paint on a ball, its colour running out both ways.
void paintBall(cairo_t* cr, d::Rect r) {
    const double s = r.w, cy = r.cy() + s * 0.16;
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_arc(cr, r.cx() + side * s * 0.36, cy, s * 0.14, 0, 2 * kPi);
        d::inkedFill(cr, d::ball(3));
        d::arrow(cr, {r.cx() + (side < 0 ? -s * 0.5 : s * 0.5 - s * 0.26), cy - s * 0.42, s * 0.26, s * 0.22},
                 side < 0 ? d::Direction::Left : d::Direction::Right, d::ball(3));
    }
    ball(cr, {r.cx() - s * 0.21, cy - s * 0.21, s * 0.42, s * 0.42}, 3);
    // The drop over it.
    cairo_new_path(cr);
    cairo_move_to(cr, r.cx(), r.y);
    cairo_curve_to(cr, r.cx() + s * 0.16, r.y + s * 0.2, r.cx() + s * 0.14, r.y + s * 0.34, r.cx(), r.y + s * 0.34);
    cairo_curve_to(cr, r.cx() - s * 0.14, r.y + s * 0.34, r.cx() - s * 0.16, r.y + s * 0.2, r.cx(), r.y);
    cairo_close_path(cr);
    d::inkedFill(cr, d::ball(3));
}

const std::map<std::string, Sign>& helpIcons() {
    static const std::map<std::string, Sign> icons = {
        {"jiansu-hlp.png", [](cairo_t* cr, d::Rect r) { clockSign(cr, r, d::kAlt); }},
        {"chonglie-hlp.png", shuffle},
        {"bianshen-hlp.png", bigGun},
        {"baozha-hlp.png", bomb},
        {"houtui-hlp.png", rewindBall},
        {"zanting-hlp.png", [](cairo_t* cr, d::Rect r) { ball(cr, r, 4); pauseBars(cr, r); }},
        {"kuaiji--hlp.png", paintBall},
        {"caseqiu--hlp.png", rainbowBall},
        {"tongseqiu--hlp.png", [](cairo_t* cr, d::Rect r) { ringedBall(cr, r, 2); }},
        {"guangjiao--hlp.png", fan},
        {"jifenjiacheng-hlp.png", [](cairo_t* cr, d::Rect r) { scoreStar(cr, r, true); }},
        {"shuangseqiu--hlp.png", twoColourBall},
        {"jinbi-hlp.png", [](cairo_t* cr, d::Rect r) { d::coin(cr, r); }},
        {"bingdongqiu-hlp.png", [](cairo_t* cr, d::Rect r) { ball(cr, r, 8); snowflake(cr, r); }},
        {"xuanzhuan-hlp.png", [](cairo_t* cr, d::Rect r) { turning(cr, r, d::ball(6)); }},
        {"miwu-hlp.png", [](cairo_t* cr, d::Rect r) { cloud(cr, r, false); }},
        {"dapaojiansu-hlp.png", slowCannon},
        {"siwang-hlp.png", deathBall},
        {"caiyun-hlp.png", [](cairo_t* cr, d::Rect r) { cloud(cr, r, true); }},
        {"jianfen-hlp.png", [](cairo_t* cr, d::Rect r) { scoreStar(cr, r, false); }},
    };
    return icons;
}

}  // namespace pausehelpart

draw::Rect helpCaptionLineBox(int line, int width, int height) {
    // Right of the drop (a square of the card's height less 22 points, 12 from its left edge).
    const double left = 12 + (height - 22) + 10, right = width - 8.0, lineH = (height - 14) / 2.0;
    return {left, 6 + line * (lineH + 2), right - left, lineH};
}

bool drawPauseHelpArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace p = pausehelpart;
    namespace d = draw;
    const d::Rect all{0, 0, double(w), double(h)};
    const auto& icons = p::helpIcons();
    const auto icon = icons.find(name);
    const bool known = icon != icons.end() || name == "menu.png" || name == "shuoming.png" ||
                       name == "tangguojiequ.png" || name == "continue.png" || name == "fanhui-hlp.png" ||
                       name == "biaoti-hlp.png" || name == "dian1-hlp.png" || name == "dian2-hlp.png" ||
                       name == "daojushuoming-hlp.png";
    if (!known) return false;
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (icon != icons.end()) {
        p::tile(cr, all);
        // The sign fills the tile's middle, as 30 points filled a 46-point tile.
        icon->second(cr, p::square(all).inset((std::min(w, h) - kHelpTileSide * 30 / 46) / 2));
    } else if (name == "menu.png") {
        p::roundButton(cr, all, d::kAlt, p::mapSign);
    } else if (name == "shuoming.png") {
        p::roundButton(cr, all, d::kGo, p::bookSign);
    } else if (name == "tangguojiequ.png") {
        p::roundButton(cr, all, d::kWarn, p::replaySign);
    } else if (name == "continue.png") {
        p::rowButton(cr, w, h, d::kGo, p::playSign);
    } else if (name == "fanhui-hlp.png") {
        p::rowButton(cr, w, h, d::kGo, d::tickSign);
    } else if (name == "biaoti-hlp.png") {
        p::ribbon(cr, w, h);
    } else if (name == "dian1-hlp.png" || name == "dian2-hlp.png") {
        p::dot(cr, w, h, name == "dian1-hlp.png");
    } else {
        p::dropCaption(cr, w, h);
    }
    *out = c.picture();
    return true;
}

}  // namespace content

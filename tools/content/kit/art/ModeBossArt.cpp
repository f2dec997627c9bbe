// The bosses' pictures (see ModeArt.h). Each boss tells its attack by its shape: kind 1 is a spinning top
// (it turns the gun), kind 2 wears a cannon for a hat (it slows the shots), kind 3 is a ghost trailing fog,
// kind 4 is ice with a crown of crystals (it freezes balls), kind 5 is a storm cloud (it sends clouds).
#include "art/ModeArt.h"

#include "draw/Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace content {

namespace bossart {

namespace d = draw;

constexpr double kBossTurn = 2 * std::numbers::pi;

// Fills the current path lit from the top left and outlines only its outside (the outline is stroked
// first at twice the width, then the fill covers its inner half), so a shape made of several discs reads
// as one body.
void bodyFill(cairo_t* cr, double x, double y, double r, d::Colour c) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 2 * d::kOutline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.45, r * 0.1, x, y, r * 1.1);
    const d::Colour hi = d::lighter(c, 0.35), lo = d::darker(c, 0.22);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

constexpr d::GlintShape kBossGlint{0.42, 0.45, 0.26, 0.13, 0.8};

enum class Mood { Angry, Sleepy, Cold };

// Eyes, brows and mouth on a body centred at (x, y) of radius r.
void face(cairo_t* cr, double x, double y, double r, Mood mood) {
    for (const double s : {-1.0, 1.0}) {
        d::circlePath(cr, x + s * r * 0.36, y - r * 0.08, r * 0.23);
        d::inkedFill(cr, d::kTextLight);
        d::circlePath(cr, x + s * r * 0.31, y - r * 0.03, r * 0.11);
        d::setSource(cr, d::kInk);
        cairo_fill(cr);
        if (mood == Mood::Sleepy) {  // heavy lids over the upper half
            cairo_new_path(cr);
            cairo_arc(cr, x + s * r * 0.36, y - r * 0.08, r * 0.23, kBossTurn / 2, kBossTurn);
            cairo_close_path(cr);
            d::inkedFill(cr, d::mix(d::kMuted, d::kInk, 0.3));
        } else {  // brows low at the middle: a boss frowns
            cairo_move_to(cr, x + s * r * 0.1, y - r * 0.3);
            cairo_line_to(cr, x + s * r * 0.58, y - r * (mood == Mood::Cold ? 0.42 : 0.5));
            d::inkedStroke(cr, d::kInk, 1.6);
        }
    }
    cairo_new_path(cr);
    if (mood == Mood::Angry) {  // a grin with teeth
        cairo_move_to(cr, x - r * 0.3, y + r * 0.3);
        cairo_curve_to(cr, x - r * 0.15, y + r * 0.55, x + r * 0.15, y + r * 0.55, x + r * 0.3, y + r * 0.3);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kTextLight);
    } else if (mood == Mood::Cold) {  // a flat, tight mouth
        cairo_move_to(cr, x - r * 0.22, y + r * 0.4);
        cairo_line_to(cr, x + r * 0.22, y + r * 0.36);
        d::inkedStroke(cr, d::kInk, 1.6);
    } else {  // a small open "o"
        d::circlePath(cr, x, y + r * 0.4, r * 0.1);
        d::inkedFill(cr, d::kInk);
    }
}

// Kind 1: a spinning top with a swirl on its belly and a stem whirring under two curved arrows.
void spinner(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h * 0.55, r = w * 0.3;
    const d::Colour c = d::kWarn;
    // Motion arcs round the stem.
    for (const double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x, y - r * 1.2);
        cairo_scale(cr, r * 0.9, r * 0.3);
        if (s < 0) cairo_arc(cr, 0, 0, 1, kBossTurn * 0.55, kBossTurn * 0.85);
        else cairo_arc(cr, 0, 0, 1, kBossTurn * 0.05, kBossTurn * 0.35);
        cairo_restore(cr);
        d::inkedStroke(cr, d::kAccent, 2.2);
    }
    d::roundedRect(cr, {x - r * 0.14, y - r * 1.45, r * 0.28, r * 0.6}, r * 0.1);
    d::inkedFill(cr, d::kAccentDeep);
    // The top's body: a disc drawn out to a point below.
    cairo_new_path(cr);
    cairo_move_to(cr, x - r, y);
    cairo_arc(cr, x, y, r, kBossTurn / 2, kBossTurn);
    cairo_curve_to(cr, x + r, y + r * 0.5, x + r * 0.3, y + r * 1.1, x, y + r * 1.35);
    cairo_curve_to(cr, x - r * 0.3, y + r * 1.1, x - r, y + r * 0.5, x - r, y);
    cairo_close_path(cr);
    bodyFill(cr, x, y, r, c);
    // A band round its waist, and the swirl below the face.
    cairo_save(cr);
    cairo_translate(cr, x, y + r * 0.1);
    cairo_scale(cr, 1, 0.32);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, r * 0.98, 0, kBossTurn / 2);
    cairo_restore(cr);
    d::inkedStroke(cr, d::kAccent, 2);
    cairo_new_path(cr);
    for (int i = 0; i <= 24; ++i) {
        const double a = i * 0.45, rr = r * 0.05 + r * 0.011 * i;
        const double px = x + rr * std::cos(a), py = y + r * 0.72 + rr * std::sin(a) * 0.6;
        if (i == 0) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
    }
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.8));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    d::glint(cr, x, y, r, kBossGlint);
    face(cr, x, y - r * 0.05, r * 0.9, Mood::Angry);
}

// The cannon of kind 2, lying along +x from (0, 0) in its own turned frame: barrel, muzzle ring, bands.
void hatCannon(cairo_t* cr, double length, double bore) {
    d::roundedRect(cr, {0, -bore * 0.55, length, bore * 1.1}, bore * 0.3);
    d::inkedFill(cr, d::mix(d::kInk, d::kSkyTop, 0.45));
    d::roundedRect(cr, {length - bore * 0.45, -bore * 0.8, bore * 0.5, bore * 1.6}, bore * 0.2);
    d::inkedFill(cr, d::kAccentDeep);
    d::roundedRect(cr, {length * 0.25, -bore * 0.62, bore * 0.3, bore * 1.24}, bore * 0.1);
    d::inkedFill(cr, d::kAccent);
    cairo_move_to(cr, bore * 0.3, -bore * 0.25);
    cairo_line_to(cr, length - bore * 0.6, -bore * 0.25);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.5));
    cairo_set_line_width(cr, bore * 0.16);
    cairo_stroke(cr);
}

// Kind 2: a blue round boss with a cannon for a hat, aimed up and to the right.
void gunner(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h * 0.62, r = w * 0.3;
    cairo_save(cr);
    cairo_translate(cr, x - r * 0.3, y - r * 0.78);
    cairo_rotate(cr, -0.5);
    hatCannon(cr, r * 1.2, r * 0.4);
    cairo_restore(cr);
    // The hat's brim.
    cairo_save(cr);
    cairo_translate(cr, x, y - r * 0.82);
    cairo_scale(cr, r * 0.95, r * 0.2);
    cairo_new_path(cr);
    d::circlePath(cr, 0, 0, 1);
    cairo_restore(cr);
    d::inkedFill(cr, d::mix(d::kInk, d::kNight, 0.3));
    cairo_new_path(cr);
    d::circlePath(cr, x, y, r);
    bodyFill(cr, x, y, r, d::kAlt);
    d::glint(cr, x, y + r * 0.1, r * 0.9, kBossGlint);
    face(cr, x, y + r * 0.05, r, Mood::Angry);
}

// Kind 3: a pale ghost whose hem trails off into fog puffs.
void ghost(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h * 0.43, r = w * 0.3;
    const d::Colour c = d::mix(d::kMuted, d::kPanel, 0.45);
    // Fog under and beside it, behind the body.
    const double fog[][3] = {{-0.95, 1.15, 0.3}, {-0.4, 1.3, 0.32}, {0.25, 1.32, 0.3}, {0.85, 1.2, 0.28}, {1.15, 0.8, 0.22}, {-1.15, 0.7, 0.2}};
    cairo_new_path(cr);
    for (const auto& f : fog) d::circlePath(cr, x + f[0] * r, y + f[1] * r, f[2] * r);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    d::setSource(cr, d::withAlpha(d::kPanel, 0.7));
    cairo_fill(cr);
    // The body: a dome over a wavy hem of three scallops.
    cairo_new_path(cr);
    cairo_move_to(cr, x - r, y + r * 0.95);
    cairo_line_to(cr, x - r, y);
    cairo_arc(cr, x, y, r, kBossTurn / 2, kBossTurn);
    cairo_line_to(cr, x + r, y + r * 0.95);
    for (int k = 0; k < 3; ++k) {
        const double x0 = x + r - k * r * 2 / 3, x1 = x0 - r * 2 / 3;
        cairo_curve_to(cr, x0 - r * 0.1, y + r * 1.3, x1 + r * 0.1, y + r * 1.3, x1, y + r * 0.95);
    }
    cairo_close_path(cr);
    bodyFill(cr, x, y, r, c);
    d::glint(cr, x, y, r, kBossGlint);
    face(cr, x, y + r * 0.1, r, Mood::Sleepy);
}

// A six-armed snowflake of a radius.
void snowflake(cairo_t* cr, double x, double y, double r, d::Colour c, double width) {
    cairo_new_path(cr);
    for (int k = 0; k < 6; ++k) {
        const double a = k * kBossTurn / 6;
        const double ex = x + r * std::cos(a), ey = y + r * std::sin(a);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, ex, ey);
        for (const double s : {-1.0, 1.0}) {
            const double mx = x + r * 0.55 * std::cos(a), my = y + r * 0.55 * std::sin(a);
            cairo_move_to(cr, mx, my);
            cairo_line_to(cr, mx + r * 0.35 * std::cos(a + s * 0.8), my + r * 0.35 * std::sin(a + s * 0.8));
        }
    }
    d::setSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// An ice crystal: a long hexagonal shard from (x, y) pointing along angle a.
void shard(cairo_t* cr, double x, double y, double a, double len, double half) {
    const double ux = std::cos(a), uy = std::sin(a), vx = -uy, vy = ux;
    cairo_new_path(cr);
    cairo_move_to(cr, x + vx * half, y + vy * half);
    cairo_line_to(cr, x + ux * len * 0.75 + vx * half, y + uy * len * 0.75 + vy * half);
    cairo_line_to(cr, x + ux * len, y + uy * len);
    cairo_line_to(cr, x + ux * len * 0.75 - vx * half, y + uy * len * 0.75 - vy * half);
    cairo_line_to(cr, x - vx * half, y - vy * half);
    cairo_close_path(cr);
    d::inkedFill(cr, d::mix(d::kTextLight, d::kAlt, 0.25));
    cairo_move_to(cr, x + vx * half * 0.3, y + vy * half * 0.3);
    cairo_line_to(cr, x + ux * len * 0.8, y + uy * len * 0.8);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.9));
    cairo_set_line_width(cr, half * 0.5);
    cairo_stroke(cr);
}

// Kind 4: a faceted ice boss under a crown of crystals, a snowflake on its belly.
void iceBoss(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h * 0.55, r = w * 0.3;
    const double crown[][3] = {{-0.55, 0.8, 0.55}, {0.55, 0.8, 0.55}, {-0.25, 1.05, 0.7}, {0.25, 1.05, 0.7}, {0, 1.3, 0.9}};
    for (const auto& s : crown) {
        const double a = -kBossTurn / 4 + s[0] * 0.9;
        shard(cr, x + std::cos(a) * r * 0.85, y + std::sin(a) * r * 0.85, a, r * s[2] * 0.85, r * 0.13);
    }
    // A faceted body: a hexagon standing on a point, with a light facet upper left.
    auto hexagon = [&](double rr) {
        cairo_new_path(cr);
        for (int k = 0; k < 6; ++k) {
            const double a = -kBossTurn / 4 + k * kBossTurn / 6;
            if (k == 0) cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
            else cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        }
        cairo_close_path(cr);
    };
    hexagon(r * 1.12);
    bodyFill(cr, x, y, r, d::mix(d::kAlt, d::kTextLight, 0.45));
    cairo_new_path(cr);
    cairo_move_to(cr, x, y - r * 1.0);
    cairo_line_to(cr, x - r * 0.86, y - r * 0.5);
    cairo_line_to(cr, x - r * 0.55, y - r * 0.2);
    cairo_line_to(cr, x, y - r * 0.6);
    cairo_close_path(cr);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.45));
    cairo_fill(cr);
    // Frost along the lower right edge (a band parallel to it), and the belly's snowflake.
    cairo_save(cr);
    hexagon(r * 1.12 - 1);
    cairo_clip(cr);
    cairo_new_path(cr);
    d::circlePath(cr, x - r * 0.25, y - r * 0.3, r * 1.05);
    d::circlePath(cr, x, y, r * 2);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.55));
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_restore(cr);
    snowflake(cr, x + r * 0.55, y + r * 0.5, r * 0.2, d::kTextLight, 1.2);
    d::glint(cr, x, y, r, kBossGlint);
    face(cr, x, y, r, Mood::Cold);
}

// Kind 5: a storm cloud, grey-blue and darker below, with a lightning bolt and rain.
void stormCloud(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h * 0.45, r = w * 0.3;
    // Rain and the bolt, behind the cloud.
    for (int k = 0; k < 4; ++k) {
        const double rx = x - r * 0.9 + k * r * 0.55, ry = y + r * (k % 2 ? 1.05 : 1.25);
        cairo_new_path(cr);
        cairo_move_to(cr, rx, ry);
        cairo_line_to(cr, rx - r * 0.12, ry + r * 0.35);
        d::inkedStroke(cr, d::mix(d::kAlt, d::kTextLight, 0.3), 1.8);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, x + r * 0.35, y + r * 0.5);
    cairo_line_to(cr, x + r * 0.05, y + r * 1.15);
    cairo_line_to(cr, x + r * 0.35, y + r * 1.1);
    cairo_line_to(cr, x + r * 0.1, y + r * 1.55);
    cairo_line_to(cr, x + r * 0.75, y + r * 0.95);
    cairo_line_to(cr, x + r * 0.45, y + r * 0.98);
    cairo_line_to(cr, x + r * 0.7, y + r * 0.5);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAccent);
    // The cloud: five puffs on a flat-bottomed base.
    cairo_new_path(cr);
    const double puffs[][3] = {{-0.8, 0.25, 0.55}, {-0.3, -0.25, 0.7}, {0.35, -0.35, 0.75}, {0.9, 0.15, 0.55}, {0, 0.3, 0.7}};
    for (const auto& p : puffs) d::circlePath(cr, x + p[0] * r, y + p[1] * r, p[2] * r);
    d::roundedRect(cr, {x - r * 1.3, y + r * 0.1, r * 2.7, r * 0.7}, r * 0.35);
    bodyFill(cr, x, y - r * 0.2, r * 1.2, d::mix(d::kMuted, d::kSkyTop, 0.35));
    // A darker band along the bottom.
    cairo_save(cr);
    for (const auto& p : puffs) d::circlePath(cr, x + p[0] * r, y + p[1] * r, p[2] * r - 1);
    d::roundedRect(cr, {x - r * 1.3 + 1, y + r * 0.1 + 1, r * 2.7 - 2, r * 0.7 - 2}, r * 0.35);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, y + r * 0.5, w, h);
    d::setSource(cr, d::withAlpha(d::kNight, 0.3));
    cairo_fill(cr);
    cairo_restore(cr);
    d::glint(cr, x - r * 0.3, y - r * 0.2, r * 0.8, kBossGlint);
    face(cr, x, y, r * 0.9, Mood::Angry);
}

void boss(cairo_t* cr, double w, double h, int kind) {
    const d::Colour tint[5] = {d::kWarn, d::kAlt, d::kPanel, d::lighter(d::kAlt, 0.4), d::kMuted};
    const int k = std::clamp(kind, 1, 5);
    d::glow(cr, {w * 0.05, h * 0.08, w * 0.9, h * 0.9}, d::withAlpha(tint[k - 1], 0.4));
    switch (k) {
    case 1: spinner(cr, w, h); break;
    case 2: gunner(cr, w, h); break;
    case 3: ghost(cr, w, h); break;
    case 4: iceBoss(cr, w, h); break;
    default: stormCloud(cr, w, h); break;
    }
}

// A boss's icon: its picture on a small dark plate, the creature filling the plate.
void icon(cairo_t* cr, double w, double h, int kind) {
    const double s = std::min(w, h);
    d::circlePath(cr, w / 2, h / 2, s / 2 - d::kOutline - 0.5);
    d::inkedFill(cr, d::kPanelDark);
    cairo_save(cr);
    d::circlePath(cr, w / 2, h / 2, s / 2 - d::kOutline * 1.5 - 0.5);
    cairo_clip(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, s / 64, s / 64);
    cairo_translate(cr, -40, -44);
    boss(cr, 80, 80, kind);
    cairo_restore(cr);
}

// The life bar's fill (shrunk to the left by the game), inside a clear border where the trough's rim lies.
void lifeFill(cairo_t* cr, double w, double h) { d::barFill(cr, {3, 3, w - 6, h - 6}, d::kWarn, 1.0); }

// The life bar's trough under the fill, with a gold rim.
void lifeTrough(cairo_t* cr, double w, double h) {
    d::barTrough(cr, {1, 1, w - 2, h - 2});
    d::frame(cr, {0.5, 0.5, w - 1, h - 1}, d::kAccent, (h - 1) / 2);
}

// The hat cannon's blast (hung on the second boss's muzzle in its attack, where the shot leaves): a
// white-gold flash in a ring of smoke, in the middle of its picture.
void muzzleBlast(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h / 2, r = std::min(w, h) / 2 - 1;
    cairo_new_path(cr);
    for (int k = 0; k < 7; ++k) {
        const double a = k * kBossTurn / 7 + 0.2;
        d::circlePath(cr, x + std::cos(a) * r * 0.62, y + std::sin(a) * r * 0.62, r * 0.28);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    d::setSource(cr, d::withAlpha(d::mix(d::kMuted, d::kPanel, 0.4), 0.8));
    cairo_fill(cr);
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
        const double a = i * kBossTurn / 16, rr = i % 2 ? r * 0.3 : r * 0.85;
        if (i == 0) cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        else cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_close_path(cr);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    d::circlePath(cr, x, y, r * 0.3);
    d::setSource(cr, d::kTextLight);
    cairo_fill(cr);
}

// A band of frost: a pale pill with snowflakes along it.
void frostBand(cairo_t* cr, double w, double h) {
    d::roundedRect(cr, {1, 2, w - 2, h - 4}, (h - 4) / 2);
    d::inkedFill(cr, d::withAlpha(d::mix(d::kAlt, d::kTextLight, 0.6), 0.85));
    const int n = std::max(1, static_cast<int>(w / (h * 1.5)));
    for (int i = 0; i < n; ++i) snowflake(cr, w * (i + 0.5) / n, h / 2, h * 0.3, d::kTextLight, 1);
}

// ---- a boss's shot and its death burst (frame sequences, 40 × 40, clear of the edges) ----

// A pointed flame tongue from the edge of a round body of radius `base` at (x, y), pointing along `a` out to
// `length`, its tip swept back by `sweep` (radians) so the tongues swirl as they turn.
void flameTongue(cairo_t* cr, double x, double y, double a, double base, double length, double width, double sweep) {
    const double tipA = a - sweep;
    const double tx = x + std::cos(tipA) * length, ty = y + std::sin(tipA) * length;
    const double lx = x + std::cos(a - width) * base, ly = y + std::sin(a - width) * base;
    const double rx = x + std::cos(a + width) * base, ry = y + std::sin(a + width) * base;
    const double mid = (base + length) * 0.55;
    cairo_new_path(cr);
    cairo_move_to(cr, lx, ly);
    cairo_curve_to(cr, x + std::cos(a - width * 0.8) * mid, y + std::sin(a - width * 0.8) * mid,
                   x + std::cos(tipA - width * 0.2) * length * 0.9, y + std::sin(tipA - width * 0.2) * length * 0.9, tx, ty);
    cairo_curve_to(cr, x + std::cos(tipA + width * 0.5) * length * 0.8, y + std::sin(tipA + width * 0.5) * length * 0.8,
                   x + std::cos(a + width * 1.1) * mid, y + std::sin(a + width * 1.1) * mid, rx, ry);
    cairo_close_path(cr);
}

// A boss's shot, frame 0 to 30: a dark plum orb with a hot red-gold heart and a glint, wrapped in a soft red
// glow, and three flame tongues swirling round it. Over the 31 frames the tongues turn a third of a turn (so
// the last frame runs on into the first) and flicker longer and shorter.
void bossShot(cairo_t* cr, double w, double h, int frame) {
    const double x = w / 2, y = h / 2, R = std::min(w, h) / 2 - 1;
    const double phase = (frame % 31) / 31.0;
    d::glow(cr, {x - R * 0.95, y - R * 0.95, R * 1.9, R * 1.9}, d::withAlpha(d::kWarn, 0.55));
    const double orb = R * 0.38;
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < 3; ++k) {
            const double a = (phase / 3 + k / 3.0) * kBossTurn - std::numbers::pi / 2;
            const double flicker = 1 + 0.12 * std::sin(kBossTurn * (3 * phase + k * 0.37));
            if (layer == 0) {
                flameTongue(cr, x, y, a, orb * 0.95, R * 0.95 * flicker, 1.35, 0.9);
                d::inkedFill(cr, d::mix(d::kWarn, d::kAccentDeep, 0.25));
            } else {
                flameTongue(cr, x, y, a, orb * 0.85, R * 0.7 * flicker, 0.8, 0.75);
                d::setSource(cr, d::lighter(d::kAccent, 0.3));
                cairo_fill(cr);
            }
        }
    d::circlePath(cr, x, y, orb);
    bodyFill(cr, x, y, orb, d::mix(d::kInk, d::kWarn, 0.35));
    const d::Stop heart[] = {{0, d::withAlpha(d::lighter(d::kAccent, 0.6), 1)}, {0.5, d::withAlpha(d::kAccent, 0.8)},
                             {1, d::withAlpha(d::kWarn, 0)}};
    const double hr = orb * (0.62 + 0.08 * std::sin(kBossTurn * 3 * phase));
    d::radialDisc(cr, {x - hr, y - hr, hr * 2, hr * 2}, heart, 3);
    d::glint(cr, x, y, orb, kBossGlint);
}

// A four-pointed sparkle of a colour at (x, y).
void sparkle(cairo_t* cr, double x, double y, double r, d::Colour c) {
    cairo_new_path(cr);
    for (int k = 0; k < 8; ++k) {
        const double a = k * kBossTurn / 8 - std::numbers::pi / 2, rr = k % 2 ? r * 0.22 : r;
        if (k == 0) cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        else cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_close_path(cr);
    d::setSource(cr, c);
    cairo_fill(cr);
}

// A boss's death burst, frame 2 to 21 (20 frames): a white-gold flash swells and fades (2–7), a ring of light
// runs out and thins, eight shards of the bosses' colours fly out turning and shrinking, and sparkles twinkle
// out last; the final frame is nearly clear.
void bossBurst(cairo_t* cr, double w, double h, int frame) {
    const double x = w / 2, y = h / 2, R = std::min(w, h) / 2 - 1;
    const double t = (std::clamp(frame, 2, 21) - 2) / 19.0;  // 0 … 1
    {  // a warm glow that spreads and fades
        const double r = R * (0.55 + 0.4 * t);
        d::glow(cr, {x - r, y - r, r * 2, r * 2}, d::withAlpha(d::lighter(d::kAccent, 0.3), 0.75 * (1 - t)));
    }
    if (t < 0.35) {  // the flash
        const double u = t / 0.35, r = R * (0.35 + 0.5 * u);
        const d::Stop flash[] = {{0, d::withAlpha(d::kTextLight, 1 - 0.5 * u)},
                                 {0.45, d::withAlpha(d::lighter(d::kAccent, 0.5), 0.9 * (1 - u))},
                                 {1, d::withAlpha(d::kAccent, 0)}};
        d::radialDisc(cr, {x - r, y - r, r * 2, r * 2}, flash, 3);
    }
    {  // the ring
        const double r = R * (0.22 + 0.66 * std::sqrt(t)), width = R * (0.13 * (1 - t) + 0.04);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, 0, kBossTurn);
        d::setSource(cr, d::withAlpha(d::mix(d::lighter(d::kAccent, 0.6), d::kWarn, 0.8 * t), std::pow(1 - t, 0.7)));
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    const d::Colour shardColours[] = {d::kWarn, d::mix(d::kAlt, d::kTextLight, 0.3), d::kAccent,
                                      d::mix(d::ball(5), d::kMuted, 0.4)};
    const double fade = 1 - t * t;
    for (int k = 0; k < 8; ++k) {  // the shards
        const double a = k * kBossTurn / 8 + 0.25, out = R * (0.18 + 0.62 * std::pow(t, 0.7));
        const double size = R * 0.17 * (1 - 0.55 * t) * (k % 2 ? 0.8 : 1);
        cairo_save(cr);
        cairo_translate(cr, x + std::cos(a) * out, y + std::sin(a) * out);
        cairo_rotate(cr, a + t * 5 * (k % 2 ? 1 : -1));
        cairo_move_to(cr, 0, -size);
        cairo_line_to(cr, size * 0.55, 0);
        cairo_line_to(cr, 0, size);
        cairo_line_to(cr, -size * 0.55, 0);
        cairo_close_path(cr);
        cairo_restore(cr);
        d::setSource(cr, d::withAlpha(shardColours[k % 4], fade));
        cairo_fill_preserve(cr);
        d::setSource(cr, d::withAlpha(d::kInk, fade));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    if (t > 0.35) {  // the sparkles, twinkling out
        const double u = (t - 0.35) / 0.65;
        for (int k = 0; k < 6; ++k) {
            const double a = k * kBossTurn / 6 + 0.8, out = R * (0.35 + 0.45 * u) * (k % 2 ? 0.8 : 1);
            const double twinkle = std::fabs(std::sin((u * 3 + k * 0.3) * std::numbers::pi));
            sparkle(cr, x + std::cos(a) * out, y + std::sin(a) * out, R * 0.14 * twinkle * (1 - u * 0.6),
                    d::withAlpha(d::lighter(d::kAccent, 0.5), 1 - u * 0.7));
        }
    }
}

// The frame number of "<stem><n>.png" with n from `first` to `last`; −1 for other names.
int frameOf(const std::string& name, const std::string& stem, int first, int last) {
    if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - 4, 4, ".png") != 0)
        return -1;
    const std::string digits = name.substr(stem.size(), name.size() - stem.size() - 4);
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int n = std::stoi(digits);
    return n >= first && n <= last && std::to_string(n) == digits ? n : -1;
}

bool bossNumbered(const std::string& name, const char* stem, int* kind) {
    const std::string s = stem;
    if (name.size() != s.size() + 5 || name.compare(0, s.size(), s) != 0 || name.compare(s.size() + 1, 4, ".png") != 0)
        return false;
    const char c = name[s.size()];
    if (c < '1' || c > '5') return false;
    *kind = c - '0';
    return true;
}

}  // namespace bossart

bool drawModeBossArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace bossart;
    const double w = width, h = height;
    auto make = [&](auto paint) {
        Canvas c(width, height, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    int kind = 0;
    if (bossNumbered(name, "guoguantj_boss", &kind)) return make([&](cairo_t* cr) { boss(cr, w, h, kind); });
    if (bossNumbered(name, "boss_tubiao", &kind)) return make([&](cairo_t* cr) { icon(cr, w, h, kind); });
    if (name == "boss_xuetiao_s.png") return make([&](cairo_t* cr) { lifeFill(cr, w, h); });
    if (name == "moshilan.png") return make([&](cairo_t* cr) { lifeTrough(cr, w, h); });
    if (name == "boss_maozi_s.png") return make([&](cairo_t* cr) { muzzleBlast(cr, w, h); });
    if (name == "boss2_body.png") return make([&](cairo_t* cr) { frostBand(cr, w, h); });
    if (const int f = frameOf(name, "boss-zd_", 0, 30); f >= 0) return make([&](cairo_t* cr) { bossShot(cr, w, h, f); });
    if (const int f = frameOf(name, "boss-back-2-", 2, 21); f >= 0) return make([&](cairo_t* cr) { bossBurst(cr, w, h, f); });
    return false;
}

}  // namespace content

#include "art/DailyRewardArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace dailyrewardart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The tiles' two rows (their middles, from the panel's top) and the collect button's middle; the game
// places the tiles and the button there.
constexpr double kRowTop = 96, kRowLow = 180, kTileH = 76, kButtonMid = 258;

// The ladder's panel: a cream panel with a gold ribbon across its top carrying a gift between two coins,
// a sunken tray behind the two rows of days and a lighter well where the collect button sits.
void ladderPanel(cairo_t* cr, double w, double h) {
    const d::Rect body{0, 0, w - d::kShadowDX - 1, h - d::kShadowDY - 1};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);
    // The tray behind the days: sunk, its shade along the top edge (the light comes from above).
    const d::Rect tray{8, kRowTop - kTileH / 2 - 6, body.w - 16, kRowLow - kRowTop + kTileH + 12};
    d::roundedRect(cr, tray, d::kRadius);
    d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.6));
    cairo_fill(cr);
    d::roundedRect(cr, {tray.x + 1, tray.y + 1, tray.w - 2, 8}, d::kRadiusSmall);
    d::setSource(cr, d::withAlpha(d::darker(d::kPanelEdge, 0.25), 0.35));
    cairo_fill(cr);
    d::roundedRect(cr, tray, d::kRadius);
    d::setSource(cr, d::withAlpha(d::kInk, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A dotted path through the days, row by row, as on a board game.
    const double dash[] = {0.1, 6};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 30, kRowTop);
    cairo_line_to(cr, body.w - 30, kRowTop);
    cairo_curve_to(cr, body.w - 4, kRowTop, body.w - 4, kRowLow, body.w - 30, kRowLow);
    cairo_line_to(cr, 30, kRowLow);
    d::setSource(cr, d::withAlpha(d::kAccentDeep, 0.8));
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The ribbon: a gold band with folded ends tucked behind it.
    const double ry = 12, rh = 30, rx0 = body.w * 0.16, rx1 = body.w * 0.84;
    for (int side : {-1, 1}) {
        const double x = side < 0 ? rx0 : rx1, out = side * 22;
        cairo_move_to(cr, x, ry + 8);
        cairo_line_to(cr, x + out, ry + 8);
        cairo_line_to(cr, x + out - side * 7, ry + 8 + rh / 2);
        cairo_line_to(cr, x + out, ry + 8 + rh);
        cairo_line_to(cr, x, ry + 8 + rh);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kAccentDeep);
    }
    const d::Rect band{rx0, ry, rx1 - rx0, rh};
    d::roundedRect(cr, band, d::kRadiusSmall);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    d::vertical(cr, band, d::lighter(d::kAccent, 0.15), d::kAccentDeep);
    cairo_restore(cr);
    d::roundedRect(cr, band, d::kRadiusSmall);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    cairo_rectangle(cr, band.x + 4, band.y + 3, band.w - 8, 2);  // the gloss along its top
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.45));
    cairo_fill(cr);
    // On the ribbon: a gift between two coins, and sparkles.
    const double gs = 34;
    d::gift(cr, {body.w / 2 - gs / 2, ry - 6, gs, gs}, d::kWarn);
    d::coin(cr, {body.w / 2 - 52, ry + 5, 20, 20});
    d::coin(cr, {body.w / 2 + 32, ry + 5, 20, 20});
    d::sparkle(cr, body.w / 2 - 64, ry + 2, 5, 0.12, d::kTextLight);
    d::sparkle(cr, body.w / 2 + 64, ry + 26, 4, 0.12, d::kTextLight);
    // The collect button's well.
    const d::Rect well{body.w / 2 - 74, kButtonMid - 28, 148, 56};
    d::roundedRect(cr, well, 28);
    d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.45));
    cairo_fill(cr);
    d::roundedRect(cr, well, 28);
    d::setSource(cr, d::withAlpha(d::kInk, 0.25));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// A day's tile: a rounded card with a label strip at its foot (where the game writes the gold) and a round
// seat for the coin. `tone` colours the card; `seat` says whether the coin seat is drawn.
void dayTile(cairo_t* cr, d::Rect r, d::Colour card, d::Colour strip, bool seat) {
    d::dropShadow(cr, r, d::kRadius);
    d::roundedRect(cr, r, d::kRadius);
    d::inkedFill(cr, card);
    cairo_save(cr);
    d::roundedRect(cr, r.inset(d::kOutline / 2), d::kRadius - 1);
    cairo_clip(cr);
    cairo_rectangle(cr, r.x, r.y + r.h * 0.56, r.w, r.h);
    d::setSource(cr, strip);
    cairo_fill(cr);
    cairo_rectangle(cr, r.x, r.y + r.h * 0.56, r.w, 1.2);
    d::setSource(cr, d::withAlpha(d::kInk, 0.3));
    cairo_fill(cr);
    cairo_restore(cr);
    // The gloss along the top.
    d::roundedRect(cr, {r.x + 4, r.y + 3, r.w - 8, 3}, 1.5);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
    cairo_fill(cr);
    if (seat) {
        const double s = r.w * 0.5;
        cairo_new_path(cr);
        cairo_arc(cr, r.cx(), r.y + r.h * 0.32, s / 2, 0, kTurn);
        d::setSource(cr, d::withAlpha(d::darker(card, 0.18), 0.6));
        cairo_fill(cr);
    }
}

// Today: the card in gold light, with rays behind it and sparkles at its corners.
void todayTile(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    cairo_save(cr);
    for (int k = 0; k < 12; ++k) {
        const double a0 = kTurn * k / 12, a1 = a0 + kTurn / 30, len = std::max(w, h);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + len * std::cos(a0), cy + len * std::sin(a0));
        cairo_line_to(cr, cx + len * std::cos(a1), cy + len * std::sin(a1));
        cairo_close_path(cr);
    }
    cairo_clip(cr);
    const d::Stop rays[] = {{0.45, d::withAlpha(d::lighter(d::kAccent, 0.3), 0.95)}, {1, d::withAlpha(d::kAccent, 0)}};
    d::radialDisc(cr, {-w * 0.1, -h * 0.1, w * 1.2, h * 1.2}, rays, 2);
    cairo_restore(cr);
    const d::Rect card{(w - 62) / 2, (h - 76) / 2, 62 - d::kShadowDX, 76 - d::kShadowDY};
    // The halo: bands round the card, fading outwards.
    for (int i = 6; i >= 1; --i) {
        d::roundedRect(cr, card.inset(-1.6 * i), d::kRadius + 1.6 * i);
        d::setSource(cr, d::withAlpha(d::lighter(d::kAccent, 0.35), 0.16 + 0.05 * (6 - i)));
        cairo_set_line_width(cr, 3.2);
        cairo_stroke(cr);
    }
    dayTile(cr, card, d::lighter(d::kAccent, 0.55), d::kAccent, true);
    d::roundedRect(cr, card.inset(2.5), d::kRadius - 2);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.9));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    d::sparkle(cr, card.x + 2, card.y + 4, 5, 0.12, d::kTextLight);
    d::sparkle(cr, card.x + card.w - 1, card.y + card.h - 6, 4, 0.12, d::kTextLight);
}

// The collect button: the main button with a coin dropping into an open hand-shaped tray.
void collectButton(cairo_t* cr, double w, double h) {
    const d::Rect all{0, 0, w, h};
    d::button(cr, all, d::kGo, false);
    const double lip = std::max(1.5, std::min(4.0, h / 10.0));
    const double face = h - lip, s = face * 0.6;
    // A tray (a shallow bowl) and a coin falling into it, an arrow down on either side.
    const double cx = w / 2, bowlY = face * 0.62;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.9, bowlY);
    cairo_curve_to(cr, cx - s * 0.8, bowlY + s * 0.55, cx + s * 0.8, bowlY + s * 0.55, cx + s * 0.9, bowlY);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kPanelEdge);
    d::coin(cr, {cx - s * 0.38, face * 0.12, s * 0.76, s * 0.76});
    for (int side : {-1, 1}) {
        const double ax = cx + side * s * 1.55;
        d::arrow(cr, {ax - s * 0.3, face * 0.2, s * 0.6, s * 0.62}, d::Direction::Down, d::kTextLight);
    }
}

}  // namespace dailyrewardart

bool drawDailyRewardArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace a = dailyrewardart;
    namespace d = draw;
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const d::Rect tile{0, 0, w - d::kShadowDX - 1, h - d::kShadowDY - 1};
    if (name == "kuang_dljl.png") {
        a::ladderPanel(cr, w, h);
    } else if (name == "lingguo_kuang_dljl.png") {
        // Collected: the card muted and flat, the game's tick over it.
        a::dayTile(cr, tile, d::mix(d::kPanelEdge, d::kMuted, 0.45), d::mix(d::kPanelEdge, d::kMuted, 0.7), false);
    } else if (name == "wllq_dljl.png") {
        a::dayTile(cr, tile, d::kPanel, d::mix(d::kAlt, d::kInk, 0.2), true);
    } else if (name == "guang_dljm.png") {
        a::todayTile(cr, w, h);
    } else if (name == "jinbi_dljl.png") {
        d::coin(cr, {0, 0, double(w), double(h)});
    } else if (name == "dlngluanniu_dljl.png") {
        a::collectButton(cr, w, h);
    } else {
        return false;
    }
    *out = c.picture();
    return true;
}

}  // namespace content

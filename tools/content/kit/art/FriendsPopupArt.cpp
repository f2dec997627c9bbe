#include "art/FriendsPopupArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace friendspopupart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The two sides of the passed-friend pop-up: the player's warm rose, the friend's cool blue.
constexpr d::Colour kRose = d::hex(0xE99A9A);
constexpr d::Colour kBlue = d::hex(0x8FB2E6);

// A circle on a fresh path, closed: where it is outlined, its ends join instead of meeting in two caps.
void circlePath(cairo_t* cr, double cx, double cy, double r) {
    d::circlePath(cr, cx, cy, r, d::PathStart::Fresh);
    cairo_close_path(cr);
}

// A light panel with a shadow and a heading band of a colour across its top (rounded with the corners).
void bandedPanel(cairo_t* cr, double w, double h, double bandBottom, d::Colour band) {
    d::bandedPanel(cr, {0.5, 0.5, w - d::kShadowDX - 1.5, h - d::kShadowDY - 1.5}, bandBottom, band);
}

// A sunken well (darker along its top edge, where the light does not reach).
void well(cairo_t* cr, d::Rect r, double radius, d::Colour base) {
    d::roundedRect(cr, r, radius);
    d::setSource(cr, d::darker(base, 0.12));
    cairo_fill(cr);
    d::roundedRect(cr, {r.x + 1, r.y + 2.5, r.w - 2, r.h - 3}, std::max(0.0, radius - 1));
    d::setSource(cr, base);
    cairo_fill(cr);
    d::roundedRect(cr, r, radius);
    d::setSource(cr, d::withAlpha(d::kInk, 0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The pop-up's board (290 × 300): a light panel with a deep band on top holding a rising gold star
// between two small ones. The two cards and the OK button lie over its middle and foot.
void passBoard(cairo_t* cr, double w, double h) {
    const double band = 50;
    bandedPanel(cr, w, h, band, d::mix(d::kAlt, d::kInk, 0.35));
    const double cx = (w - d::kShadowDX) / 2;
    // Rays behind the star.
    cairo_save(cr);
    cairo_rectangle(cr, 2, 2, w - 4, band - 2);
    cairo_clip(cr);
    for (int i = 0; i < 10; ++i) {
        const double a = kTurn * i / 10 + 0.16;
        cairo_move_to(cr, cx, band * 0.55);
        cairo_line_to(cr, cx + 150 * std::cos(a - 0.09), band * 0.55 + 150 * std::sin(a - 0.09));
        cairo_line_to(cr, cx + 150 * std::cos(a + 0.09), band * 0.55 + 150 * std::sin(a + 0.09));
        cairo_close_path(cr);
    }
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.1));
    cairo_fill(cr);
    cairo_restore(cr);
    d::glow(cr, {cx - 40, 0, 80, band}, d::withAlpha(d::kAccent, 0.55));
    d::star(cr, {cx - 19, 5, 38, 38}, true);
    d::star(cr, {cx - 52, 17, 22, 22}, true);
    d::star(cr, {cx + 30, 17, 22, 22}, true);
    // The foot's shelf where the OK button stands.
    well(cr, {24, h - 62, w - 48 - d::kShadowDX, 40}, 12, d::mix(d::kPanel, d::kPanelEdge, 0.55));
}

// A card of one side (116 × 170): a tinted card with the rank's gold medal at its top, a framed well for
// the picture, a light strip for the name and a darker pill for the score.
void sideCard(cairo_t* cr, double w, double h, d::Colour tint, bool player) {
    const d::Rect body{1.5, 12, w - 3 - d::kShadowDX, h - 13.5 - d::kShadowDY};
    d::dropShadow(cr, body, d::kRadius);
    d::roundedRect(cr, body, d::kRadius);
    d::inkedFill(cr, tint);
    // The lit top edge and the inner rim.
    d::roundedRect(cr, body.inset(3), d::kRadius - 2);
    d::setSource(cr, d::withAlpha(d::lighter(tint, 0.45), 0.9));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The picture's well: 62 × 63 around the 56 × 57 picture.
    const double cx = w / 2;
    const d::Rect slot{cx - 31, 32, 62, 63};
    well(cr, slot.inset(-3), 8, d::darker(tint, 0.25));
    d::roundedRect(cr, slot, 6);
    d::setSource(cr, d::kPanel);
    cairo_fill(cr);
    // The name's strip and the score's pill.
    well(cr, {10, 99, w - 20 - d::kShadowDX, 20}, 10, d::lighter(tint, 0.55));
    d::badge(cr, {12, 127, w - 24 - d::kShadowDX, 26}, d::darker(tint, 0.35));
    // The rank's medal: a gold disc with a ribbon, over the card's top edge.
    const double mx = cx, my = 17, mr = 15;
    for (int side : {-1, 1}) {
        cairo_move_to(cr, mx + side * 4, my + 6);
        cairo_line_to(cr, mx + side * 13, my + 22);
        cairo_line_to(cr, mx + side * 6, my + 20);
        cairo_line_to(cr, mx + side * 2, my + 26);
        cairo_line_to(cr, mx - side * 3, my + 10);
        cairo_close_path(cr);
        d::inkedFill(cr, player ? d::kWarn : d::kAlt);
    }
    circlePath(cr, mx, my, mr);
    d::inkedFill(cr, d::kAccentDeep);
    circlePath(cr, mx, my - 0.5, mr - 3);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    circlePath(cr, mx - 5, my - 6, 3.5);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.7));
    cairo_fill(cr);
    if (player) {
        // The player's card wears a small crown on its medal's shoulder.
        const double x = mx + 23, y = my - 5;
        cairo_move_to(cr, x - 8, y + 6);
        cairo_line_to(cr, x - 9, y - 4);
        cairo_line_to(cr, x - 4, y + 1);
        cairo_line_to(cr, x, y - 6);
        cairo_line_to(cr, x + 4, y + 1);
        cairo_line_to(cr, x + 9, y - 4);
        cairo_line_to(cr, x + 8, y + 6);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kAccent);
    }
}

// The passing mark between the cards (36 × 36): a green disc with a white arrow rising.
void passArrow(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2 - d::kOutline;
    circlePath(cr, w / 2, h / 2, r);
    d::inkedFill(cr, d::kGo);
    circlePath(cr, w / 2 - r * 0.35, h / 2 - r * 0.4, r * 0.28);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
    cairo_fill(cr);
    d::arrow(cr, {w / 2 - r * 0.55, h / 2 - r * 0.62, r * 1.1, r * 1.2}, d::Direction::Up, d::kTextLight);
}

// A tick mark over a button's face.
void tick(cairo_t* cr, double x, double y, double s) {
    cairo_move_to(cr, x - s * 0.55, y);
    cairo_line_to(cr, x - s * 0.12, y + s * 0.42);
    cairo_line_to(cr, x + s * 0.62, y - s * 0.42);
    d::inkedStroke(cr, d::kTextLight, s * 0.24);
}

// The buttons (80 × 40): green OK with a tick; blue show-off with a share mark (three linked dots); green
// claim with a heart; blue select-all with two ticks.
void okButton(cairo_t* cr, double w, double h) {
    d::button(cr, {0.5, 0.5, w - 1, h - 1}, d::kGo, false);
    tick(cr, w / 2, h * 0.44, h * 0.5);
}

void showOffButton(cairo_t* cr, double w, double h) {
    d::button(cr, {0.5, 0.5, w - 1, h - 1}, d::kAlt, false);
    const double cx = w / 2, cy = h * 0.45, s = h * 0.22;
    const double pts[3][2] = {{cx + s, cy - s}, {cx - s, cy}, {cx + s, cy + s}};
    cairo_move_to(cr, pts[0][0], pts[0][1]);
    cairo_line_to(cr, pts[1][0], pts[1][1]);
    cairo_line_to(cr, pts[2][0], pts[2][1]);
    d::inkedStroke(cr, d::kTextLight, 2.5);
    for (const auto& p : pts) {
        circlePath(cr, p[0], p[1], s * 0.5);
        d::inkedFill(cr, d::kTextLight);
    }
}

void claimButton(cairo_t* cr, double w, double h) {
    d::button(cr, {0.5, 0.5, w - 1, h - 1}, d::kGo, false);
    const double s = h * 0.52;
    d::heart(cr, {w / 2 - s / 2, h * 0.44 - s / 2, s, s});
}

void selectAllButton(cairo_t* cr, double w, double h) {
    d::button(cr, {0.5, 0.5, w - 1, h - 1}, d::kAlt, false);
    tick(cr, w / 2 - 8, h * 0.44, h * 0.4);
    tick(cr, w / 2 + 8, h * 0.44, h * 0.4);
}

// The request list's frame (300 × 420): a light panel with a green band holding a heart in a gift's glow,
// and a sunken well where the rows scroll.
void listFrame(cairo_t* cr, double w, double h) {
    const double band = 52;
    bandedPanel(cr, w, h, band, d::mix(d::kGo, d::kInk, 0.3));
    const double cx = (w - d::kShadowDX) / 2;
    d::glow(cr, {cx - 45, 0, 90, band}, d::withAlpha(d::kAccent, 0.5));
    d::gift(cr, {cx - 46, 10, 32, 32}, d::kWarn);
    d::heart(cr, {cx - 17, 6, 38, 38});
    d::gift(cr, {cx + 24, 10, 32, 32}, d::kAlt);
    well(cr, {16, band + 14, w - 32 - d::kShadowDX, h - band - 92}, d::kRadius, d::mix(d::kPanel, d::kPanelEdge, 0.5));
}

// One request's strip (500 × 106): a cream strip with a rim, a round seat on the left for the framed
// picture, and a notch on the right for the check box.
void requestStrip(cairo_t* cr, double w, double h) {
    const d::Rect body{1.5, 2, w - 3 - d::kShadowDX, h - 4 - d::kShadowDY};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);
    circlePath(cr, 57, h / 2, 44);
    d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.6));
    cairo_fill(cr);
    circlePath(cr, w - 58, h / 2, 30);
    d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.45));
    cairo_fill(cr);
    // A thin gold line under the name.
    cairo_move_to(cr, 130, h * 0.72);
    cairo_line_to(cr, w - 110, h * 0.72);
    d::setSource(cr, d::withAlpha(d::kAccentDeep, 0.6));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The empty check box (50 × 50): the ticked box's light plate with an empty sunken seat.
void emptyBox(cairo_t* cr, double w, double h) {
    const d::Rect plate{2, 2, w - 5, h - 5};
    circlePath(cr, plate.cx(), plate.cy(), plate.w / 2);
    d::inkedFill(cr, d::kPanel);
    d::ring(cr, plate.inset(3), 2, d::kPanelEdge);
    const d::Rect seat = plate.inset(8);
    circlePath(cr, seat.cx(), seat.cy(), seat.w / 2);
    d::setSource(cr, d::mix(d::kPanelEdge, d::kMuted, 0.35));
    cairo_fill(cr);
    circlePath(cr, seat.cx(), seat.cy() + 1.5, seat.w / 2 - 2);
    d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.4));
    cairo_fill(cr);
    circlePath(cr, seat.cx(), seat.cy(), seat.w / 2);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

}  // namespace friendspopupart

bool drawFriendsPopupArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace friendspopupart;
    const double w = width, h = height;
    auto make = [&](auto paint) {
        Canvas c(width, height, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    if (name == "chaoyue_ban_cyhy.png") return make([&](cairo_t* cr) { passBoard(cr, w, h); });
    if (name == "fenban_cyhy.png") return make([&](cairo_t* cr) { sideCard(cr, w, h, kRose, true); });
    if (name == "lanban_cyhy.png") return make([&](cairo_t* cr) { sideCard(cr, w, h, kBlue, false); });
    if (name == "chaoyue_jiantou_cyhy.png") return make([&](cairo_t* cr) { passArrow(cr, w, h); });
    if (name == "queding_cyhy.png") return make([&](cairo_t* cr) { okButton(cr, w, h); });
    if (name == "xuanyao_cyhy.png") return make([&](cairo_t* cr) { showOffButton(cr, w, h); });
    if (name == "lingqu_sdzsjm.png") return make([&](cairo_t* cr) { claimButton(cr, w, h); });
    if (name == "quanxuan_sdzsjm.png") return make([&](cairo_t* cr) { selectAllButton(cr, w, h); });
    if (name == "ksjm-x.png") return make([&](cairo_t* cr) { d::closeButton(cr, {0, 0, w, h}); });
    if (name == "hyzs_ban_sdzsjm.png") return make([&](cairo_t* cr) { listFrame(cr, w, h); });
    if (name == "hyzs_tiao_sdzsjm.png") return make([&](cairo_t* cr) { requestStrip(cr, w, h); });
    if (name == "duigoukuang_sdzsjm.png") return make([&](cairo_t* cr) { emptyBox(cr, w, h); });
    return false;
}

}  // namespace content

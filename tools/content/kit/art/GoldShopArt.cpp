#include "art/GoldShopArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "draw/Draw.h"
#include "app/StoreProducts.h"

namespace content {

namespace goldshopart {

namespace d = draw;
constexpr double kShopTurn = 2 * std::numbers::pi;

// A gold gradient (light at the top) over the rectangle as the source.
void goldSource(cairo_t* cr, d::Rect r) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
    const d::Colour top = d::lighter(d::kAccent, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 0.5, d::kAccent.r, d::kAccent.g, d::kAccent.b);
    cairo_pattern_add_color_stop_rgb(g, 1, d::kAccentDeep.r, d::kAccentDeep.g, d::kAccentDeep.b);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
}

void inkOutline(cairo_t* cr) {
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

// The shop's wheel: a round cream board in a gold tyre, lit from the top left. It only slides (what it
// carries turns), so it is drawn the same all round but for the light.
void wheel(cairo_t* cr, double w, double h) {
    const double s = std::min(w - d::kShadowDX, h - d::kShadowDY) - 2;
    const double R = s / 2, cx = 1 + R, cy = 1 + R;
    d::dropShadow(cr, {cx - R, cy - R, 2 * R, 2 * R}, R);
    // The tyre.
    d::circlePath(cr, cx, cy, R - d::kOutline / 2);
    goldSource(cr, {0, cy - R, w, 2 * R});
    cairo_fill_preserve(cr);
    inkOutline(cr);
    // Bolts round the tyre, each a small gold stud.
    const double tyre = R * 0.085;
    for (int i = 0; i < 16; ++i) {
        const double a = i * kShopTurn / 16, rr = R - tyre * 0.55;
        d::circlePath(cr, cx + rr * std::cos(a), cy + rr * std::sin(a), tyre * 0.28);
        d::setSource(cr, d::lighter(d::kAccent, 0.55));
        cairo_fill_preserve(cr);
        d::setSource(cr, d::withAlpha(d::kInk, 0.55));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // The board: cream with a sunken rim ring and a lighter middle.
    const double board = R - tyre * 1.15;
    d::circlePath(cr, cx, cy, board);
    d::setSource(cr, d::kPanelEdge);
    cairo_fill_preserve(cr);
    inkOutline(cr);
    d::circlePath(cr, cx, cy, board - 5);
    d::setSource(cr, d::kPanel);
    cairo_fill(cr);
    // Faint rings on the board, as on a turned wooden plate.
    for (double k : {0.42, 0.74}) {
        d::circlePath(cr, cx, cy, board * k);
        d::setSource(cr, d::withAlpha(d::kPanelEdge, 0.55));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // Light: a gloss arc on the upper left of the tyre and the board, a shade on the lower right.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, R - tyre * 0.5, std::numbers::pi * 1.05, std::numbers::pi * 1.45);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.65));
    cairo_set_line_width(cr, tyre * 0.35);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, board - 9, std::numbers::pi * 1.0, std::numbers::pi * 1.5);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.7));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, board - 3, std::numbers::pi * 0.05, std::numbers::pi * 0.45);
    d::setSource(cr, d::withAlpha(d::darker(d::kPanelEdge, 0.3), 0.5));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A gold display: a dark sunken slot for the number with a coin on its left end.
void goldPlate(cairo_t* cr, double w, double h, double coinSize) {
    const d::Rect slot{coinSize * 0.6, h / 2 - h * 0.36, w - coinSize * 0.6 - d::kOutline - d::kShadowDX,
                       h * 0.72};
    d::dropShadow(cr, slot, slot.h / 2);
    d::roundedRect(cr, slot, slot.h / 2);
    d::setSource(cr, d::withAlpha(d::mix(d::kPanelDark, d::kInk, 0.35), 1));
    cairo_fill_preserve(cr);
    inkOutline(cr);
    // The inner shade along its top (sunken: the light falls on its lower lip).
    d::roundedRect(cr, slot.inset(2), (slot.h - 4) / 2);
    d::setSource(cr, d::withAlpha(d::kAccent, 0.55));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The coin keeps 2.5 points clear of the picture's left edge: the house stands its plate at the screen's.
    const double cy = h / 2 - 0.5, coin = coinSize - 2;
    d::coin(cr, {2.5, cy - coin / 2, coin, coin});
}

// A pack's buy button: the main green button with the pack's price on its face (the row beside it shows the
// gold the pack brings).
void buyButton(cairo_t* cr, double w, double h, int pack) {
    const d::Rect all{0, 0, w, h};
    d::button(cr, all, d::kGo, false);
    const double lip = std::max(1.5, std::min(4.0, h / 10.0));
    const d::Rect face = d::Rect{0, 0, w, h - lip}.inset(3);
    d::price(cr, {face.x, face.y + 1, face.w, face.h - 1}, d::Money::Store, storePriceText(pack + 1));
}

// A bonus seal: a red rosette with a gold star; the larger bonus has a second ring and two sparkles.
void bonusSeal(cairo_t* cr, double w, double h, bool larger) {
    const double R = std::min(w, h) / 2 - d::kOutline - 1, cx = w / 2 - 0.5, cy = h / 2 - 0.5;
    const int points = 18;
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * points; ++i) {
        const double a = -std::numbers::pi / 2 + i * kShopTurn / (2 * points), rr = i % 2 ? R * 0.84 : R;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    d::inkedFill(cr, d::kWarn);
    d::circlePath(cr, cx, cy, R * 0.7);
    d::setSource(cr, d::lighter(d::kWarn, 0.15));
    cairo_fill_preserve(cr);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    if (larger) {
        d::circlePath(cr, cx, cy, R * 0.58);
        d::setSource(cr, d::withAlpha(d::kAccent, 0.9));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
    const double st = R * (larger ? 0.9 : 0.95);
    d::star(cr, {cx - st / 2, cy - st / 2, st, st}, true);
    // A glint on the upper left of the rosette.
    cairo_save(cr);
    cairo_translate(cr, cx - R * 0.42, cy - R * 0.45);
    cairo_scale(cr, R * 0.16, R * 0.1);
    d::circlePath(cr, 0, 0, 1);
    cairo_restore(cr);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.7));
    cairo_fill(cr);
    if (larger) {
        for (int k = 0; k < 2; ++k) {
            const double sx = k ? cx + R * 0.78 : cx - R * 0.8, sy = k ? cy - R * 0.7 : cy + R * 0.62, a = R * 0.2;
            cairo_move_to(cr, sx, sy - a);
            cairo_curve_to(cr, sx, sy, sx, sy, sx + a, sy);
            cairo_curve_to(cr, sx, sy, sx, sy, sx, sy + a);
            cairo_curve_to(cr, sx, sy, sx, sy, sx - a, sy);
            cairo_curve_to(cr, sx, sy, sx, sy, sx, sy - a);
            cairo_close_path(cr);
            d::setSource(cr, d::kTextLight);
            cairo_fill_preserve(cr);
            d::setSource(cr, d::kInk);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
    }
}

// The title: a red ribbon with folded tails, carrying a heap of three coins.
void titleRibbon(cairo_t* cr, double w, double h) {
    const double bandH = h * 0.6, top = h * 0.12, tailW = w * 0.16;
    // The tails, behind and lower.
    for (int side = 0; side < 2; ++side) {
        const double x0 = side ? w - tailW - 1 : 1, x1 = side ? w - 1 : tailW + 1;
        const double inner = side ? x0 : x1, outer = side ? x1 : x0;
        cairo_move_to(cr, inner, top + h * 0.2);
        cairo_line_to(cr, outer, top + h * 0.2);
        cairo_line_to(cr, outer + (side ? -tailW * 0.35 : tailW * 0.35), top + h * 0.2 + bandH / 2);
        cairo_line_to(cr, outer, top + h * 0.2 + bandH);
        cairo_line_to(cr, inner, top + h * 0.2 + bandH);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        d::inkedFill(cr, d::darker(d::kWarn, 0.25));
    }
    // The band.
    const d::Rect band{tailW * 0.7, top, w - 2 * tailW * 0.7 - d::kShadowDX, bandH};
    d::dropShadow(cr, band, d::kRadiusSmall);
    d::roundedRect(cr, band, d::kRadiusSmall);
    d::inkedFill(cr, d::kWarn);
    cairo_rectangle(cr, band.x + 3, band.y + 3, band.w - 6, 2.5);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
    cairo_fill(cr);
    // Gold stitching along the band.
    const double dash[] = {3, 3};
    cairo_set_dash(cr, dash, 2, 0);
    for (double y : {band.y + 7.5, band.y + band.h - 4.5}) {
        cairo_move_to(cr, band.x + 6, y);
        cairo_line_to(cr, band.x + band.w - 6, y);
    }
    d::setSource(cr, d::withAlpha(d::kAccent, 0.9));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The coins: one big in the middle, two smaller behind it.
    const double c = h * 0.56, cs = c * 0.78, cy = band.cy() + 1;
    d::coin(cr, {w / 2 - c * 0.95 - cs / 2 + c * 0.3, cy - cs / 2 - 1, cs, cs});
    d::coin(cr, {w / 2 + c * 0.95 - cs / 2 - c * 0.3, cy - cs / 2 - 1, cs, cs});
    d::coin(cr, {w / 2 - c / 2, cy - c / 2 - 2, c, c});
}

// A cloud of five puffs, white with a blue-grey shade underneath.
void cloud(cairo_t* cr, double w, double h) {
    struct Puff {
        double x, y, r;
    };
    const Puff puffs[] = {{0.2, 0.62, 0.3}, {0.4, 0.42, 0.38}, {0.62, 0.38, 0.34}, {0.8, 0.58, 0.3}, {0.5, 0.66, 0.3}};
    auto path = [&](double grow) {
        for (const Puff& p : puffs) d::circlePath(cr, w * p.x, h * p.y, h * p.r + grow);
        d::roundedRect(cr, d::Rect{w * 0.14, h * 0.55, w * 0.72, h * 0.38}.inset(-grow), h * 0.19 + grow);
    };
    // The ink outline first (a fat stroke of the union), then the body over it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    path(d::kOutline);
    d::setSource(cr, d::kInk);
    cairo_fill(cr);
    path(0);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    const d::Colour shade = d::mix(d::kTextLight, d::kSkyTop, 0.22);
    cairo_pattern_add_color_stop_rgb(g, 0.45, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, shade.r, shade.g, shade.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Soft highlights on the upper left of the big puffs.
    for (int i = 1; i <= 2; ++i) {
        const Puff& p = puffs[i];
        cairo_save(cr);
        cairo_translate(cr, w * p.x - h * p.r * 0.35, h * p.y - h * p.r * 0.45);
        cairo_scale(cr, h * p.r * 0.35, h * p.r * 0.2);
        d::circlePath(cr, 0, 0, 1);
        cairo_restore(cr);
        d::setSource(cr, d::withAlpha(d::kTextLight, 0.9));
        cairo_fill(cr);
    }
}

// The shovel that digs up the promoted pack: a steel blade with a flat lip on top, a wooden shaft below.
void shovel(cairo_t* cr, double w, double h) {
    const double cx = w / 2, bladeW = w - 6, bladeH = h * 0.42, lip = 2;
    // The shaft first (the blade's socket covers its top).
    const d::Rect shaft{cx - w * 0.1, bladeH * 0.8, w * 0.2, h - bladeH * 0.8 - 2};
    d::roundedRect(cr, shaft, shaft.w / 2);
    d::inkedFill(cr, d::mix(d::kAccentDeep, d::kInk, 0.25));
    cairo_rectangle(cr, shaft.x + shaft.w * 0.22, shaft.y + 4, shaft.w * 0.2, shaft.h - 8);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.3));
    cairo_fill(cr);
    // The blade: straight lip on top, sides curving into the socket.
    const double x0 = cx - bladeW / 2, x1 = cx + bladeW / 2;
    cairo_move_to(cr, x0, lip);
    cairo_line_to(cr, x1, lip);
    cairo_curve_to(cr, x1, bladeH * 0.6, cx + w * 0.2, bladeH * 0.85, cx + w * 0.12, bladeH);
    cairo_line_to(cr, cx - w * 0.12, bladeH);
    cairo_curve_to(cr, cx - w * 0.2, bladeH * 0.85, x0, bladeH * 0.6, x0, lip);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
    const d::Colour steel = d::mix(d::kMuted, d::kTextLight, 0.45), dark = d::mix(d::kMuted, d::kInk, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 0, steel.r, steel.g, steel.b);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    inkOutline(cr);
    // The lip's shine and a glint on the left of the blade.
    cairo_move_to(cr, x0 + 4, lip + 3);
    cairo_line_to(cr, x1 - 4, lip + 3);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.75));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + 6, lip + 9);
    cairo_curve_to(cr, x0 + 6, bladeH * 0.55, cx - w * 0.15, bladeH * 0.75, cx - w * 0.08, bladeH * 0.86);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.5));
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The rivet holding the socket.
    d::circlePath(cr, cx, bladeH * 0.88, w * 0.05);
    d::inkedFill(cr, steel);
}

// The promoted pack: a light sign in a gold frame with an open chest full of coins, a red corner ribbon and a
// star.
void promotedSign(cairo_t* cr, double w, double h) {
    const d::Rect body{1, 1, w - 2 - d::kShadowDX, h - 2 - d::kShadowDY};
    d::dropShadow(cr, body, d::kRadius);
    d::panel(cr, body, d::PanelKind::Light, d::kRadius);
    d::frame(cr, body.inset(3), d::kAccent, d::kRadius - 2);
    // The chest.
    const double cw = h * 0.95, ch = h * 0.42, cx = body.cx() - w * 0.13, base = body.y + body.h - 9;
    const d::Rect box{cx - cw / 2, base - ch, cw, ch};
    // Coins heaped over the open chest.
    const double c = ch * 0.62;
    for (int i = 0; i < 5; ++i) {
        const double x = box.x + box.w * (0.12 + 0.19 * i) - c / 2 + 2;
        const double y = box.y - c * (i == 2 ? 0.95 : (i == 1 || i == 3 ? 0.7 : 0.42));
        d::coin(cr, {x, y, c, c});
    }
    d::roundedRect(cr, box, d::kRadiusSmall);
    d::inkedFill(cr, d::mix(d::kAccentDeep, d::kInk, 0.3));
    // Gold bands and lock plate.
    for (double fx : {0.18, 0.82}) {
        cairo_rectangle(cr, box.x + box.w * fx - 2.5, box.y + 1, 5, box.h - 2);
        d::setSource(cr, d::kAccent);
        cairo_fill_preserve(cr);
        d::setSource(cr, d::kInk);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, box.x + 1, box.y + box.h * 0.28, box.w - 2, 3);
    d::setSource(cr, d::withAlpha(d::kInk, 0.45));
    cairo_fill(cr);
    d::roundedRect(cr, {box.cx() - 5, box.y + box.h * 0.2, 10, 12}, 2);
    d::inkedFill(cr, d::kAccent);
    // The glow of the treasure above the chest.
    d::glow(cr, {box.x, box.y - ch * 0.9, box.w, ch * 1.2}, d::withAlpha(d::lighter(d::kAccent, 0.5), 0.35));
    // The corner ribbon on the upper right with a star.
    const double rx = body.x + body.w, ry = body.y, rs = h * 0.62;
    cairo_save(cr);
    d::roundedRect(cr, body, d::kRadius);
    cairo_clip(cr);
    cairo_move_to(cr, rx - rs, ry);
    cairo_line_to(cr, rx - rs * 0.55, ry);
    cairo_line_to(cr, rx, ry + rs * 0.45);
    cairo_line_to(cr, rx, ry + rs);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
    cairo_restore(cr);
    const double st = h * 0.36;
    d::star(cr, {rx - st - 2, ry + 2, st, st}, true);
    // The pack's price under the ribbon, right of the chest.
    const double ph = h * 0.3;
    d::price(cr, {box.x + box.w + 3, base - ph - 1, body.x + body.w - 6 - (box.x + box.w + 3), ph}, d::Money::Store,
             storePriceText(4));
}

// The back button: blue, with an arrow pointing left.
void backButton(cairo_t* cr, double w, double h) {
    const d::Rect all{0, 0, w, h};
    d::button(cr, all, d::kAlt, false);
    const double lip = std::max(1.5, std::min(4.0, h / 10.0));
    const d::Rect face = d::Rect{0, 0, w, h - lip}.inset(h * 0.2);
    d::arrow(cr, face, d::Direction::Left, d::kTextLight);
}

}  // namespace goldshopart

std::string storePriceText(int number) {
    const StoreProduct* p = nullptr;
    for (const StoreProduct& product : storeProducts())
        if (product.number == number) p = &product;
    if (!p) return {};
    const long hundredths = std::strtol(p->price, nullptr, 10);
    std::string out = std::to_string(hundredths / 100);
    if (const long cents = hundredths % 100) out += (cents < 10 ? ".0" : ".") + std::to_string(cents);
    return out;
}

bool drawGoldShopArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace g = goldshopart;
    const bool known = name == "yuanpan-iap.png" || name == "chanzi.png" || name == "cuxiao.png" ||
                       name == "yuncai-vip.png" || name == "jinbi-clo.png" || name == "jinbi2-iap.png" ||
                       name == "fen0-iap.png" || name == "fen1-iap.png" || name == "fen2-iap.png" ||
                       name == "8-iap.png" || name == "88-iap.png" || name == "goumaijinbi-iap.png" ||
                       name == "fanhui-clo.png";
    if (!known) return false;
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (name == "yuanpan-iap.png") g::wheel(cr, w, h);
    else if (name == "chanzi.png") g::shovel(cr, w, h);
    else if (name == "cuxiao.png") g::promotedSign(cr, w, h);
    else if (name == "yuncai-vip.png") g::cloud(cr, w, h);
    else if (name == "jinbi-clo.png") g::goldPlate(cr, w, h, h - 1);
    else if (name == "jinbi2-iap.png") g::goldPlate(cr, w, h, h - 4);
    else if (name == "8-iap.png" || name == "88-iap.png") g::bonusSeal(cr, w, h, name == "88-iap.png");
    else if (name == "goumaijinbi-iap.png") g::titleRibbon(cr, w, h);
    else if (name == "fanhui-clo.png") g::backButton(cr, w, h);
    else g::buyButton(cr, w, h, name[3] - '0');
    *out = c.picture();
    return true;
}

}  // namespace content

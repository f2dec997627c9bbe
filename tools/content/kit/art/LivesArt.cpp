#include "art/LivesArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"
#include "art/GoldShopArt.h"
#include "app/GameDataManager.h"

namespace content {

namespace livesart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;
// Where the gold frame's centre falls on the panel: right of the panel's centre, and up from its lower edge.
constexpr double kGoldFrameDX = 0.75, kGoldFrameUp = 20.5;
// The countdown plate's side margin.
constexpr double kCountdownPlateMargin = 2;

// The lives panel: a cream panel with a soft shadow; a pale rose halo where the big heart stands (the
// heart's point lies 100.5 points under the panel's top), a dotted rule under the heart's row and a
// sunken tray at the foot where the gold frame sits.
void livesPanel(cairo_t* cr, double w, double h) {
    const d::Rect body{0, 0, w - d::kShadowDX - 1, h - d::kShadowDY - 1};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);
    // The halo: rays of light rose behind the heart.
    const double hx = body.w / 2 - 0.75, hy = 100.5;
    d::sunburst(cr, {6, 6, body.w - 12, body.h - 12}, hx, hy, 62, 16, 40, d::withAlpha(d::mix(d::kPanel, d::kWarn, 0.35), 0.45));
    const d::Stop halo[] = {{0, d::withAlpha(d::mix(d::kPanel, d::kWarn, 0.3), 0.9)},
                            {0.7, d::withAlpha(d::mix(d::kPanel, d::kWarn, 0.15), 0.5)},
                            {1, d::withAlpha(d::kPanel, 0)}};
    d::radialDisc(cr, {hx - 52, hy - 50, 104, 100}, halo, 3);
    // The rule between the heart's row and the buttons.
    const double ruleY = 162;
    const double dash[] = {0.1, 6};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, body.w * 0.12, ruleY);
    cairo_line_to(cr, body.w * 0.88, ruleY);
    d::setSource(cr, d::darker(d::kPanelEdge, 0.12));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The tray at the foot: sunk, its shade along the top edge (the light comes from above). The gold frame
    // (120 x 26) is placed 0.75 right of the panel's centre and 20.5 above its lower edge, so the tray is
    // centred there with a little room round the frame.
    const double trayW = 150, trayH = 30;
    const double trayX = w / 2 + kGoldFrameDX, trayY = h - kGoldFrameUp;
    const d::Rect tray{trayX - trayW / 2, trayY - trayH / 2, trayW, trayH};
    d::sunkenTray(cr, tray, d::withAlpha(d::kInk, 0.4));
}

// A big heart with a glossy face (the count is written over its middle).
void bigHeart(cairo_t* cr, d::Rect r, d::Colour base) {
    const d::Rect b = r.inset(d::kOutline);
    d::heartPath(cr, {b.x + 1, b.y + 2, b.w, b.h - 1});  // its shadow, down and right
    d::setSource(cr, d::withAlpha(d::kInk, d::kShadowAlpha));
    cairo_fill(cr);
    const d::Rect face{b.x, b.y, b.w - 1, b.h - 2};
    d::heartPath(cr, face);
    d::setSource(cr, base);
    cairo_fill(cr);
    // A darker band parallel to the lower edges: the heart is round.
    cairo_save(cr);
    d::heartPath(cr, face);
    cairo_clip(cr);
    d::heartPath(cr, {face.x + face.w * 0.06, face.y - face.h * 0.1, face.w * 0.88, face.h * 0.98});
    cairo_rectangle(cr, face.x - 2, face.y - 2, face.w + 4, face.h + 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    d::setSource(cr, d::darker(base, 0.2));
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_restore(cr);
    d::heartPath(cr, face);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    // Glints on the upper left lobe.
    cairo_save(cr);
    cairo_translate(cr, face.x + face.w * 0.25, face.y + face.h * 0.22);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, face.w * 0.12, face.h * 0.07);
    cairo_arc(cr, 0, 0, 1, 0, kTurn);
    cairo_restore(cr);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.8));
    cairo_fill(cr);
    cairo_arc(cr, face.x + face.w * 0.14, face.y + face.h * 0.36, std::max(0.8, face.w * 0.03), 0, kTurn);
    cairo_fill(cr);
}

// A crown of gold with three points and a red gem: the VIP mark.
void crown(cairo_t* cr, d::Rect r) {
    const d::Rect b = r.inset(d::kOutline);
    const double x = b.x, y = b.y, w = b.w, h = b.h;
    const double base = y + h * 0.78;
    cairo_move_to(cr, x + w * 0.06, base);
    cairo_line_to(cr, x, y + h * 0.22);
    cairo_line_to(cr, x + w * 0.3, y + h * 0.5);
    cairo_line_to(cr, x + w * 0.5, y + h * 0.06);
    cairo_line_to(cr, x + w * 0.7, y + h * 0.5);
    cairo_line_to(cr, x + w, y + h * 0.22);
    cairo_line_to(cr, x + w * 0.94, base);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, base);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.93, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 0.6, d::kAccent.r, d::kAccent.g, d::kAccent.b);
    cairo_pattern_add_color_stop_rgb(g, 1, d::kAccentDeep.r, d::kAccentDeep.g, d::kAccentDeep.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The band under the points.
    d::roundedRect(cr, {x + w * 0.04, base - h * 0.02, w * 0.92, h * 0.22}, h * 0.08);
    d::inkedFill(cr, d::kAccentDeep);
    // Balls on the points and the gem in the middle of the band.
    for (double px : {0.0, 0.5, 1.0}) {
        const double py = px == 0.5 ? y + h * 0.06 : y + h * 0.22;
        cairo_arc(cr, x + w * px, py, std::max(1.2, h * 0.08), 0, kTurn);
        d::inkedFill(cr, d::kAccent);
    }
    cairo_arc(cr, x + w * 0.5, base + h * 0.09, std::max(1.2, h * 0.09), 0, kTurn);
    d::inkedFill(cr, d::kWarn);
    // A glint on the left point.
    cairo_move_to(cr, x + w * 0.12, y + h * 0.42);
    cairo_line_to(cr, x + w * 0.2, y + h * 0.62);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.8));
    cairo_set_line_width(cr, std::max(1.0, h * 0.06));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A dark pill with a gold rim: the frame a count or a countdown is written in.
void countFrame(cairo_t* cr, d::Rect r) {
    const d::Rect b = r.inset(d::kOutline / 2);
    d::roundedRect(cr, b, b.h / 2);
    d::setSource(cr, d::kPanelDark);
    cairo_fill(cr);
    d::roundedRect(cr, {b.x + 1.5, b.y + 1.5, b.w - 3, b.h * 0.4}, b.h * 0.2);  // the sunk top edge
    d::setSource(cr, d::withAlpha(d::kNight, 0.55));
    cairo_fill(cr);
    d::roundedRect(cr, b.inset(1.2), b.h / 2 - 1.2);
    d::setSource(cr, d::withAlpha(d::kAccent, 0.9));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    d::roundedRect(cr, b, b.h / 2);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

// The countdown's plate: a slim dark pill in the ink outline, its top sunk; no inner rim, so the countdown's
// digits have the whole pill.
void countdownPlate(cairo_t* cr, d::Rect r) {
    const d::Rect b = r.inset(d::kOutline / 2);
    d::roundedRect(cr, b, b.h / 2);
    d::setSource(cr, d::kPanelDark);
    cairo_fill(cr);
    d::roundedRect(cr, {b.x + 1.5, b.y + 0.8, b.w - 3, b.h * 0.4}, b.h * 0.2);  // the sunk top edge
    d::setSource(cr, d::withAlpha(d::kNight, 0.55));
    cairo_fill(cr);
    d::roundedRect(cr, b, b.h / 2);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

// A bell ringing over a small heart: the reminder that the lives are full.
void reminderSign(cairo_t* cr, d::Rect r) {
    const double s = r.h, bx = r.x + r.w * 0.36, by = r.y + s * 0.12;
    const double bw = s * 0.74, bh = s * 0.72;
    // The bell: a dome flaring to a rim, the clapper under it.
    cairo_move_to(cr, bx - bw / 2, by + bh);
    cairo_curve_to(cr, bx - bw * 0.32, by + bh * 0.7, bx - bw * 0.42, by, bx, by);
    cairo_curve_to(cr, bx + bw * 0.42, by, bx + bw * 0.32, by + bh * 0.7, bx + bw / 2, by + bh);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAccent);
    cairo_arc(cr, bx, by + bh + s * 0.06, s * 0.09, 0, kTurn);
    d::inkedFill(cr, d::kAccentDeep);
    cairo_arc(cr, bx - bw * 0.14, by + bh * 0.32, s * 0.06, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.8));
    cairo_fill(cr);
    // The ring marks.
    for (int side : {-1, 1}) {
        cairo_arc(cr, bx, by + bh * 0.5, bw * 0.7, side < 0 ? std::numbers::pi * 1.05 : -std::numbers::pi * 0.22,
                  side < 0 ? std::numbers::pi * 1.22 : -std::numbers::pi * 0.05);
        d::setSource(cr, d::kInk);
        cairo_set_line_width(cr, std::max(1.0, s * 0.07));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    // The heart to its right.
    d::heart(cr, {r.x + r.w * 0.6, r.y + s * 0.22, r.w * 0.38, s * 0.7});
}

// The reminder switch: a green track with the knob on the right (on) or a muted one with it on the left.
void pushSwitch(cairo_t* cr, d::Rect r, bool on) {
    const d::Rect b = r.inset(d::kOutline / 2 + 0.5);
    d::roundedRect(cr, b, b.h / 2);
    d::setSource(cr, on ? d::kGo : d::kMuted);
    cairo_fill(cr);
    d::roundedRect(cr, {b.x + 2, b.y + 1.5, b.w - 4, b.h * 0.35}, b.h * 0.17);  // sunk track: shade on top
    d::setSource(cr, d::withAlpha(d::kInk, 0.18));
    cairo_fill(cr);
    d::roundedRect(cr, b, b.h / 2);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    // A mark on the free side: a bar for on, a ring for off.
    const double knobR = b.h / 2 - 2;
    const double knobX = on ? b.x + b.w - b.h / 2 : b.x + b.h / 2, markX = on ? b.x + b.w * 0.3 : b.x + b.w * 0.7;
    if (on) {
        cairo_move_to(cr, markX, b.cy() - b.h * 0.22);
        cairo_line_to(cr, markX, b.cy() + b.h * 0.22);
        d::setSource(cr, d::kTextLight);
        cairo_set_line_width(cr, std::max(1.5, b.h * 0.14));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    } else {
        d::ring(cr, {markX - b.h * 0.2, b.cy() - b.h * 0.2, b.h * 0.4, b.h * 0.4}, std::max(1.2, b.h * 0.1),
                d::kTextLight);
    }
    // The knob: white, lit from the top left, its shadow down and right.
    cairo_arc(cr, knobX + 0.8, b.cy() + 1.2, knobR, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kInk, d::kShadowAlpha));
    cairo_fill(cr);
    cairo_arc(cr, knobX, b.cy(), knobR, 0, kTurn);
    d::inkedFill(cr, d::kTextLight);
    cairo_arc(cr, knobX - knobR * 0.3, b.cy() - knobR * 0.35, knobR * 0.3, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kPanelEdge, 0.9));
    cairo_fill(cr);
}

// A white arrow from right to left: what is paid (right) becomes what is bought (left).
void swapArrow(cairo_t* cr, d::Rect r) {
    const double y = r.cy(), hw = r.h * 0.32;
    cairo_move_to(cr, r.x, y);
    cairo_line_to(cr, r.x + r.w * 0.45, y - hw);
    cairo_line_to(cr, r.x + r.w * 0.45, y - hw * 0.45);
    cairo_line_to(cr, r.x + r.w, y - hw * 0.45);
    cairo_line_to(cr, r.x + r.w, y + hw * 0.45);
    cairo_line_to(cr, r.x + r.w * 0.45, y + hw * 0.45);
    cairo_line_to(cr, r.x + r.w * 0.45, y + hw);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kTextLight);
}

// An infinity loop in white over the heart's face.
void infinity(cairo_t* cr, d::Rect r, double width) {
    const double cx = r.cx(), cy = r.cy(), a = r.w / 2;
    for (int i = 0; i <= 64; ++i) {
        const double t = kTurn * i / 64, s = std::sin(t), c = std::cos(t);
        const double x = cx + a * c / (1 + s * s), y = cy + a * s * c / (1 + s * s) * (r.h / r.w) * 2;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, width + 2 * d::kOutline);
    cairo_stroke_preserve(cr);
    d::setSource(cr, d::kTextLight);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The three buy buttons: one life for gold (blue), five lives (green), unlimited lives (gold, VIP).
void buyButton(cairo_t* cr, double w, double h, int kind) {
    const d::Colour base = kind == 0 ? d::kAlt : kind == 1 ? d::kGo : d::mix(d::kAccent, d::kAccentDeep, 0.45);
    d::button(cr, {0, 0, w, h}, base, false);
    const double lip = std::max(1.5, std::min(4.0, h / 10));
    const d::Rect face{0, 0, w, h - lip};
    const double s = face.h * 0.78, top = face.cy() - s / 2;
    // What the button buys on its left, its price on its right: gold for one life, the store's money for
    // five lives or the unlimited period.
    const d::Rect priceBox{w * 0.6, top - s * 0.05, w * 0.36, s * 1.1};
    if (kind == 0) {
        // A heart for a coin: the heart, the swap arrow, then the price in gold.
        d::heart(cr, {w * 0.3 - s * 1.2, top, s, s});
        swapArrow(cr, {w * 0.3 + s * 0.05, top + s * 0.15, s * 1.1, s * 0.7});
        d::price(cr, priceBox, d::Money::Gold, std::to_string(GameDataManager::kOneLifePrice));
    } else if (kind == 1) {
        // Five hearts in a row.
        const double hs = s * 0.82, step = hs * 1.02, x0 = w * 0.31 - step * 2.5;
        for (int k = 0; k < 5; ++k) d::heart(cr, {x0 + k * step, top + (s - hs) / 2, hs, hs});
        d::price(cr, priceBox, d::Money::Store, storePriceText(5));
    } else {
        // A heart with the infinity loop, crowned (the crown inside the button's top edge).
        const double hs = s * 0.92, cx = w * 0.3;
        d::heart(cr, {cx - hs * 1.2, top + s * 0.12, hs, hs});
        infinity(cr, {cx + hs * 0.05, top + s * 0.28, hs * 1.2, s * 0.5}, std::max(1.6, s * 0.13));
        crown(cr, {cx - hs * 1.05, std::max(face.y + 1, top - s * 0.1), hs * 0.66, s * 0.36});
        d::price(cr, priceBox, d::Money::Store, storePriceText(6));
    }
}

// The note shown in place of the buy buttons when the lives are full: a dark notice with five full hearts
// and a green tick.
void fullNote(cairo_t* cr, double w, double h) {
    const d::Rect body{0, 0, w - d::kShadowDX - 1, h - d::kShadowDY - 1};
    d::dropShadow(cr, body, d::kRadius);
    d::panel(cr, body, d::PanelKind::Dark, d::kRadius);
    const double s = std::min(body.h * 0.42, body.w / 8), y = body.h * 0.5 - s / 2;
    const double step = s * 1.08, x0 = body.w / 2 - (step * 5 + s * 1.3) / 2;
    for (int k = 0; k < 5; ++k) d::heart(cr, {x0 + k * step, y, s, s});
    d::signal(cr, {x0 + 5 * step + s * 0.3, y, s, s}, true);
}

// The gold frame: a count frame with a coin at its left end.
void goldFrame(cairo_t* cr, double w, double h) {
    countFrame(cr, {h * 0.35, h * 0.1, w - h * 0.35, h * 0.8});
    d::coin(cr, {0, 0, h, h});
}

}  // namespace livesart

bool drawLivesArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace l = livesart;
    static const char* const kNames[] = {"kuang.png",       "tilizhi_taoxin.png", "tilizhi_taoxin2.png", "VIP.png",
                                         "time.png",        "mantishi.png",       "ON.png",              "off.png",
                                         "x99.png",         "6.png",              "12.png",              "tilizhi_x.png",
                                         "jieshuyouxi.png", "jb-levelsel.png"};
    if (std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; }) == std::end(kNames))
        return false;
    const draw::Rect all{0, 0, double(w), double(h)};
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (name == "kuang.png") l::livesPanel(cr, w, h);
    else if (name == "tilizhi_taoxin.png") l::bigHeart(cr, all, draw::kWarn);
    else if (name == "tilizhi_taoxin2.png") {
        // The lives counter's heart, centred under the count the game writes on it; its countdown plate's
        // pill ends above this picture.
        const double side = std::min(w * 0.8, double(h) * 1.3);
        l::bigHeart(cr, {w * kCounterHeartAtX - side / 2 + 0.5, 0.5, side, h - 0.5}, draw::kWarn);
    }
    else if (name == "VIP.png") l::crown(cr, all);
    else if (name == "time.png") {
        // The counter places this plate 0.5 points from the screen's left edge: a margin keeps its rim whole.
        l::countdownPlate(cr, {l::kCountdownPlateMargin, 0, w - 2 * l::kCountdownPlateMargin, kCountdownPlateDepth});
    }
    else if (name == "mantishi.png") l::reminderSign(cr, all);
    else if (name == "ON.png" || name == "off.png") l::pushSwitch(cr, all, name == "ON.png");
    else if (name == "x99.png") l::buyButton(cr, w, h, 0);
    else if (name == "6.png") l::buyButton(cr, w, h, 1);
    else if (name == "12.png") l::buyButton(cr, w, h, 2);
    else if (name == "tilizhi_x.png") draw::closeButton(cr, {0, 0, double(w), double(h)});
    else if (name == "jieshuyouxi.png") l::fullNote(cr, w, h);
    else l::goldFrame(cr, w, h);
    *out = c.picture();
    return true;
}

}  // namespace content

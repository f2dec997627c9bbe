#include "art/FriendsBoardArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace friendsboardart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The board under the strip: a cream panel across the screen with a sunken lane where the entries stand and
// a stitched seam along the rim around it.
void board(cairo_t* cr, double w, double h) {
    const d::Rect body{0, 0, w - d::kShadowDX - 0.5, h - d::kShadowDY - 0.5};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);
    // The lane: a band darker than the panel, darker still along its top edge (the light comes from above).
    const d::Rect lane = body.inset(9);
    const d::Colour laneColour = d::mix(d::kPanel, d::kPanelEdge, 0.85);
    d::roundedRect(cr, lane, d::kRadius);
    d::setSource(cr, laneColour);
    cairo_fill(cr);
    cairo_save(cr);
    d::roundedRect(cr, lane, d::kRadius);
    cairo_clip(cr);
    d::vertical(cr, {lane.x, lane.y, lane.w, 12}, d::withAlpha(d::darker(d::kPanelEdge, 0.35), 0.5),
                d::withAlpha(laneColour, 0));
    cairo_restore(cr);
    d::roundedRect(cr, lane, d::kRadius);
    d::setSource(cr, d::withAlpha(d::kInk, 0.55));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A light line along the lane's lower edge: its lip catches the light.
    cairo_move_to(cr, lane.x + d::kRadius, lane.y + lane.h + 1.2);
    cairo_line_to(cr, lane.x + lane.w - d::kRadius, lane.y + lane.h + 1.2);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.9));
    cairo_stroke(cr);
    // The seam: short stitches halfway between the rim and the lane, parallel to the edges.
    const d::Rect seam = body.inset(5.5);
    d::roundedRect(cr, seam, d::kRadiusLarge - 5.5);
    const double dash[] = {3, 3};
    cairo_set_dash(cr, dash, 2, 0);
    d::setSource(cr, d::withAlpha(d::kAccentDeep, 0.7));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A soft gold light behind one entry, brightest behind the picture, fading out towards the button.
void entryGlow(cairo_t* cr, double w, double h) {
    d::glow(cr, {0, 0, w, h}, d::withAlpha(d::kAccent, 0.9));
    d::glow(cr, {w * 0.08, 0, w * 0.84, h * 0.6}, d::withAlpha(d::lighter(d::kAccent, 0.55), 0.95));
}

// Two people side by side, the front one lighter: the friends.
void friendsSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h);
    auto person = [&](double cx, double cy, double k, d::Colour c) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy + s * 0.3 * k, s * 0.3 * k, kTurn / 2, kTurn);  // shoulders
        cairo_close_path(cr);
        d::inkedFill(cr, c);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy - s * 0.06 * k, s * 0.17 * k, 0, kTurn);  // head
        d::inkedFill(cr, c);
    };
    person(r.cx() + s * 0.2, r.cy() - s * 0.04, 0.85, d::mix(d::kAlt, d::kTextLight, 0.55));
    person(r.cx() - s * 0.12, r.cy() + s * 0.02, 1.0, d::kTextLight);
}

// The login button: a blue button with the friends on it and a small link mark.
void loginButton(cairo_t* cr, double w, double h) {
    const d::Rect all{0, 0, w, h};
    d::button(cr, all, d::kAlt, false);
    const double lip = std::max(1.5, std::min(4.0, h / 10));
    const d::Rect face{0, 0, w, h - lip};
    friendsSign(cr, {face.cx() - face.h * 0.75, face.y + face.h * 0.12, face.h * 0.8, face.h * 0.76});
    // Two linked rings: connect.
    const double rr = face.h * 0.15, cy = face.cy(), cx = face.cx() + face.h * 0.55;
    for (double dx : {-rr * 0.8, rr * 0.8}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + dx, cy, rr, 0, kTurn);
        d::setSource(cr, d::kInk);
        cairo_set_line_width(cr, rr * 0.55 + 2 * d::kOutline);
        cairo_stroke(cr);
    }
    for (double dx : {-rr * 0.8, rr * 0.8}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + dx, cy, rr, 0, kTurn);
        d::setSource(cr, d::kAccent);
        cairo_set_line_width(cr, rr * 0.55);
        cairo_stroke(cr);
    }
}

// The give-a-life button: green with a heart and a small arrow leaving it; once given, a muted button
// pushed in with the heart and a tick.
void giveLifeButton(cairo_t* cr, double w, double h, bool given) {
    const d::Rect all{0, 0, w, h};
    d::button(cr, all, given ? d::kMuted : d::kGo, given);
    const double lip = std::max(1.5, std::min(4.0, h / 10));
    const d::Rect face = given ? d::Rect{0, lip, w, h - lip} : d::Rect{0, 0, w, h - lip};
    const double s = face.h * 0.78;
    d::heart(cr, {face.cx() - s * 0.85, face.cy() - s / 2, s, s});
    const d::Rect mark{face.cx() + s * 0.25, face.cy() - s * 0.36, s * 0.72, s * 0.72};
    if (given) {
        // A tick.
        cairo_move_to(cr, mark.x + mark.w * 0.08, mark.cy());
        cairo_line_to(cr, mark.x + mark.w * 0.4, mark.y + mark.h * 0.82);
        cairo_line_to(cr, mark.x + mark.w * 0.95, mark.y + mark.h * 0.12);
        d::inkedStroke(cr, d::kTextLight, s * 0.16);
    } else {
        d::arrow(cr, mark, d::Direction::Right, d::kTextLight);
    }
}

// The photo frame: a gold rim with a clear middle where the picture shows.
void photoFrame(cairo_t* cr, double w, double h) {
    const d::Rect r{0, 0, w, h};
    const double rim = std::max(4.0, std::min(w, h) * 0.14);
    const d::Rect mid = r.inset(d::kOutline + rim / 2);
    d::roundedRect(cr, mid, d::kRadiusSmall + 1);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, rim + 2 * d::kOutline);
    cairo_stroke(cr);
    // The rim: deep gold below, light gold above (light from the top left).
    cairo_save(cr);
    d::roundedRect(cr, mid, d::kRadiusSmall + 1);
    cairo_set_line_width(cr, rim);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w * 0.6, h);
    cairo_pattern_add_color_stop_rgb(g, 0, d::kAccent.r, d::kAccent.g, d::kAccent.b);
    cairo_pattern_add_color_stop_rgb(g, 1, d::kAccentDeep.r, d::kAccentDeep.g, d::kAccentDeep.b);
    cairo_set_source(cr, g);
    cairo_stroke(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    // A glint on the upper left of the rim.
    cairo_new_path(cr);
    cairo_arc(cr, mid.x + 3, mid.y + 3, rim * 0.22, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.85));
    cairo_fill(cr);
    // The inner edge: a thin ink line where the picture meets the rim.
    d::roundedRect(cr, mid.inset(rim / 2), std::max(1.0, d::kRadiusSmall + 1 - rim / 2));
    d::setSource(cr, d::withAlpha(d::kInk, 0.6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The stand-in picture of someone without one: a neutral head-and-shoulders silhouette on a soft sky.
void standInPhoto(cairo_t* cr, double w, double h) {
    const d::Rect r{0, 0, w, h};
    d::vertical(cr, r, d::mix(d::kSkyTop, d::kTextLight, 0.55), d::mix(d::kSkyTop, d::kTextLight, 0.3));
    const d::Colour figure = d::mix(d::kMuted, d::kSkyBottom, 0.25);
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 1.02, w * 0.4, kTurn / 2, kTurn);  // shoulders
    cairo_close_path(cr);
    d::setSource(cr, figure);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.42, w * 0.2, 0, kTurn);  // head
    d::setSource(cr, figure);
    cairo_fill(cr);
    // A soft light on the head's upper left.
    cairo_new_path(cr);
    cairo_arc(cr, w * 0.44, h * 0.35, w * 0.06, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
    cairo_fill(cr);
}

// The spinner: a ring of eight dots fading round the circle; the game turns it.
void spinner(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h), cx = w / 2, cy = h / 2;
    const double radius = s * 0.33, dot = s * 0.1;
    for (int k = 0; k < 8; ++k) {
        // The brightest dot leads clockwise (the game turns the picture clockwise).
        const double a = -kTurn / 4 + k * kTurn / 8;
        const double t = k / 7.0;  // 0: the tail, 1: the head
        cairo_new_path(cr);
        cairo_arc(cr, cx + radius * std::cos(a), cy + radius * std::sin(a), dot * (0.55 + 0.45 * t), 0, kTurn);
        d::setSource(cr, d::withAlpha(d::kInk, 0.35 + 0.65 * t));
        cairo_set_line_width(cr, d::kOutline);
        cairo_stroke_preserve(cr);
        d::setSource(cr, d::withAlpha(d::mix(d::kTextLight, d::kAccent, t), 0.35 + 0.65 * t));
        cairo_fill(cr);
    }
}

}  // namespace friendsboardart

bool drawFriendsBoardArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace friendsboardart;
    const double w = width, h = height;
    void (*paint)(cairo_t*, double, double) = nullptr;
    if (name == "paihangbang_ban.png") paint = board;
    else if (name == "paihangb_guang.png") paint = entryGlow;
    else if (name == "paihangb_f.png") paint = loginButton;
    else if (name == "paihangb_zs.png") paint = [](cairo_t* cr, double pw, double ph) { giveLifeButton(cr, pw, ph, false); };
    else if (name == "paihangb_yzs.png") paint = [](cairo_t* cr, double pw, double ph) { giveLifeButton(cr, pw, ph, true); };
    else if (name == "map_kuang.png") paint = photoFrame;
    else if (name == "map_photo.png") paint = standInPhoto;
    else if (name == "ddh.png") paint = spinner;
    if (!paint) return false;
    Canvas c(width, height, scale);
    paint(c.cr, w, h);
    *out = c.picture();
    return true;
}

}  // namespace content

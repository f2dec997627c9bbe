#include "art/GuideArt.h"

#include "art/ModeArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "art/BallArt.h"
#include "draw/Draw.h"

namespace content {

namespace guideart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// ---- small shapes ----

// A play ball of a colour centred at (x, y).
void guideBall(cairo_t* cr, double x, double y, double r, int colour) { d::ballShape(cr, {x - r, y - r, 2 * r, 2 * r}, colour); }

// A white glint, upper left of a round shape.
constexpr d::GlintShape kGuideGlint{0.38, 0.42, 0.3, 0.16, 0.75, d::PathStart::Fresh};

// The shooter seen from above: a round base with its barrel pointing at `angle` (radians, 0 up, clockwise).
void shooter(cairo_t* cr, double x, double y, double s, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    d::roundedRect(cr, {-s * 0.2, -s * 0.95, s * 0.4, s * 0.8}, s * 0.12);
    d::inkedFill(cr, d::mix(d::kMuted, d::kInk, 0.25));
    d::circlePath(cr, 0, 0, s * 0.55, d::PathStart::Fresh);
    d::inkedFill(cr, d::kAlt);
    d::circlePath(cr, 0, 0, s * 0.3, d::PathStart::Fresh);
    d::setSource(cr, d::darker(d::kAlt, 0.3));
    cairo_fill(cr);
    cairo_restore(cr);
    d::glint(cr, x, y, s * 0.55, kGuideGlint);
}

// A dashed aiming line from (x0, y0) to (x1, y1).
void aimLine(cairo_t* cr, double x0, double y0, double x1, double y1) {
    const double dash[] = {3.5, 3.5};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    d::setSource(cr, d::withAlpha(d::kInk, 0.55));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A burst of short gold rays round (x, y): a match clears.
void burst(cairo_t* cr, double x, double y, double r0, double r1) {
    for (int k = 0; k < 8; ++k) {
        const double a = k * kTurn / 8 + kTurn / 16;
        cairo_move_to(cr, x + std::cos(a) * r0, y + std::sin(a) * r0);
        cairo_line_to(cr, x + std::cos(a) * r1, y + std::sin(a) * r1);
        d::inkedStroke(cr, d::kAccent, 2);
    }
}

// A curved arrow along a circle of radius r round (x, y) from angle a0 to a1 (radians, cairo's sense), its
// head at a1.
void curvedArrow(cairo_t* cr, double x, double y, double r, double a0, double a1, d::Colour c, double width) {
    cairo_new_path(cr);
    if (a1 > a0) cairo_arc(cr, x, y, r, a0, a1);
    else cairo_arc_negative(cr, x, y, r, a0, a1);
    d::inkedStroke(cr, c, width);
    // The head: a triangle along the tangent at a1.
    const double dir = a1 > a0 ? 1 : -1;
    const double hx = x + std::cos(a1) * r, hy = y + std::sin(a1) * r;
    const double tx = -std::sin(a1) * dir, ty = std::cos(a1) * dir;  // tangent
    const double nx = std::cos(a1), ny = std::sin(a1);
    const double h = width * 2.2;
    cairo_move_to(cr, hx + tx * h, hy + ty * h);
    cairo_line_to(cr, hx + nx * h * 0.8, hy + ny * h * 0.8);
    cairo_line_to(cr, hx - nx * h * 0.8, hy - ny * h * 0.8);
    cairo_close_path(cr);
    d::inkedFill(cr, c);
}

// A straight arrow from (x0, y0) to (x1, y1).
void straightArrow(cairo_t* cr, double x0, double y0, double x1, double y1, d::Colour c, double width) {
    const double len = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    const double h = width * 2.2;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1 - ux * h, y1 - uy * h);
    d::inkedStroke(cr, c, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x1 - ux * h - uy * h * 0.8, y1 - uy * h + ux * h * 0.8);
    cairo_line_to(cr, x1 - ux * h + uy * h * 0.8, y1 - uy * h - ux * h * 0.8);
    cairo_close_path(cr);
    d::inkedFill(cr, c);
}

// The dark glassy window of a magic ball: where the game lays a bad ball's face.
void faceWindow(cairo_t* cr, double x, double y, double r) {
    d::circlePath(cr, x, y, r, d::PathStart::Fresh);
    d::inkedFill(cr, d::mix(d::kNight, d::ball(5), 0.25));
    d::ring(cr, {x - r * 0.8, y - r * 0.8, r * 1.6, r * 1.6}, 1.2, d::withAlpha(d::kWarn, 0.8));
    d::glint(cr, x, y, r, kGuideGlint);
}

// A picture of the kit painted with its top-left corner at (x, y) points (the picture drawn at the canvas's
// scale), added (as the game adds the bad balls' light marks) or laid over.
void paintPicture(cairo_t* cr, const Picture& p, double x, double y, int scale, bool add) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col) {
            const uint8_t* q = p.at(col, row);
            const uint32_t a = q[3];
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(row) * stride)[col] =
                a << 24 | pre(q[0]) << 16 | pre(q[1]) << 8 | pre(q[2]);
        }
    cairo_surface_mark_dirty(s);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, s, 0, 0);
    if (add) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

// A bad ball as the chain shows it: the face window with the bad ball's red light mark (effect `code`).
void badBall(cairo_t* cr, double x, double y, int code, int scale) {
    faceWindow(cr, x, y, 14);
    const double half = kBallPoints / 2.0;
    paintPicture(cr, drawEffectOverlay(code, 0, scale), x - half, y - half, scale, true);
}

// A tap: two rings round a point.
void tapMark(cairo_t* cr, double x, double y, double r) {
    for (int k = 0; k < 2; ++k) {
        d::circlePath(cr, x, y, r * (1 + 0.55 * k), d::PathStart::Fresh);
        d::setSource(cr, d::withAlpha(d::kTextLight, 0.9 - 0.35 * k));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    d::circlePath(cr, x, y, r * 0.35, d::PathStart::Fresh);
    d::setSource(cr, d::kTextLight);
    cairo_fill(cr);
}

// The tutorials' tap (the finger of the in-level guides): the pointing hand with its fingertip at the
// picture's middle, so that the animation's place for the picture is the place tapped.
void tapHand(cairo_t* cr, double w, double h) { d::pointingHand(cr, w / 2, h / 2, std::min(w, h) * 0.46); }

// The ripple of a tap: a white ring in ink, spread by the animation from the fingertip.
void tapRipple(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2 - 3;
    d::circlePath(cr, w / 2, h / 2, r, d::PathStart::Fresh);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke_preserve(cr);
    d::setSource(cr, d::kTextLight);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// A chain of balls along a gentle arc from x0 to x1 at height y (sagging by `sag`), skipping the slots in
// `gaps`; answers the centres of every slot.
std::vector<std::pair<double, double>> chain(cairo_t* cr, double x0, double x1, double y, double sag, int slots,
                                             const std::vector<int>& colours, const std::vector<int>& gaps, double r) {
    std::vector<std::pair<double, double>> at;
    for (int i = 0; i < slots; ++i) {
        const double t = slots > 1 ? static_cast<double>(i) / (slots - 1) : 0.5;
        at.push_back({x0 + (x1 - x0) * t, y + sag * (1 - std::pow(2 * t - 1, 2))});
    }
    for (int i = 0; i < slots; ++i) {
        if (std::find(gaps.begin(), gaps.end(), i) != gaps.end()) continue;
        guideBall(cr, at[i].first, at[i].second, r, colours[static_cast<std::size_t>(i) % colours.size()]);
    }
    return at;
}

// ---- props ----

void bomb(cairo_t* cr, d::Rect b) {
    const double s = std::min(b.w, b.h), x = b.cx() - s * 0.05, y = b.cy() + s * 0.06, r = s * 0.36;
    cairo_move_to(cr, x + r * 0.5, y - r * 0.85);
    cairo_curve_to(cr, x + r * 0.8, y - r * 1.5, x + r * 1.2, y - r * 1.2, x + r * 1.25, y - r * 1.45);
    d::inkedStroke(cr, d::kAccentDeep, s * 0.05);
    d::circlePath(cr, x, y, r, d::PathStart::Fresh);
    d::inkedFill(cr, d::mix(d::kInk, d::kMuted, 0.3));
    d::glint(cr, x, y, r, kGuideGlint);
    d::glow(cr, {x + r * 1.25 - s * 0.16, y - r * 1.45 - s * 0.16, s * 0.32, s * 0.32}, d::kAccent);
    d::star(cr, {x + r * 1.25 - s * 0.09, y - r * 1.45 - s * 0.09, s * 0.18, s * 0.18}, true);
}

// The single-point gun: a bright beam from a small cannon.
void laser(cairo_t* cr, d::Rect b) {
    const double s = std::min(b.w, b.h), x = b.cx(), y = b.cy();
    cairo_move_to(cr, x - s * 0.05, y + s * 0.05);
    cairo_line_to(cr, x + s * 0.42, y - s * 0.42);
    d::setSource(cr, d::withAlpha(d::ball(3), 0.5));
    cairo_set_line_width(cr, s * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    d::setSource(cr, d::kTextLight);
    cairo_set_line_width(cr, s * 0.06);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, x - s * 0.12, y + s * 0.12);
    cairo_rotate(cr, kTurn / 8);
    d::roundedRect(cr, {-s * 0.13, -s * 0.1, s * 0.26, s * 0.38}, s * 0.06);
    d::inkedFill(cr, d::mix(d::kMuted, d::kInk, 0.2));
    cairo_restore(cr);
    d::circlePath(cr, x - s * 0.22, y + s * 0.22, s * 0.2, d::PathStart::Fresh);
    d::inkedFill(cr, d::kAlt);
    d::glint(cr, x - s * 0.22, y + s * 0.22, s * 0.2, kGuideGlint);
}

// The ball eater: a deep violet ball with an open mouth.
void eater(cairo_t* cr, d::Rect b) {
    const double s = std::min(b.w, b.h), x = b.cx(), y = b.cy(), r = s * 0.42;
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0.55, kTurn - 0.55);
    cairo_line_to(cr, x + r * 0.1, y);
    cairo_close_path(cr);
    d::inkedFill(cr, d::mix(d::ball(5), d::kInk, 0.35));
    d::circlePath(cr, x - r * 0.1, y - r * 0.5, r * 0.16, d::PathStart::Fresh);
    d::inkedFill(cr, d::kTextLight);
    d::glint(cr, x - r * 0.2, y, r * 0.7, kGuideGlint);
    guideBall(cr, x + r * 1.05, y, r * 0.3, 2);
}

// A stopwatch, with a plus when `plus`.
void stopwatch(cairo_t* cr, d::Rect b, bool plus) {
    const double s = std::min(b.w, b.h), x = b.cx(), y = b.cy() + s * 0.06, r = s * 0.38;
    d::roundedRect(cr, {x - s * 0.08, y - r - s * 0.14, s * 0.16, s * 0.12}, s * 0.03);
    d::inkedFill(cr, d::kAccentDeep);
    d::circlePath(cr, x, y, r, d::PathStart::Fresh);
    d::inkedFill(cr, d::kPanel);
    d::circlePath(cr, x, y, r * 0.78, d::PathStart::Fresh);
    d::setSource(cr, d::kPanelEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y - r * 0.62);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + r * 0.42, y + r * 0.1);
    d::inkedStroke(cr, d::kText, s * 0.04);
    if (plus) {
        const double px = x + r * 0.78, py = y + r * 0.62, a = s * 0.16;
        cairo_move_to(cr, px - a, py);
        cairo_line_to(cr, px + a, py);
        cairo_move_to(cr, px, py - a);
        cairo_line_to(cr, px, py + a);
        d::inkedStroke(cr, d::kGo, s * 0.08);
    }
}

// The fire cannon with a plus: one more charge.
void cannonCharge(cairo_t* cr, d::Rect b) {
    const double s = std::min(b.w, b.h), x = b.cx(), y = b.cy();
    d::glow(cr, {x - s * 0.45, y - s * 0.5, s * 0.9, s * 0.9}, d::withAlpha(d::ball(6), 0.8));
    cairo_move_to(cr, x, y - s * 0.4);
    cairo_curve_to(cr, x + s * 0.3, y - s * 0.1, x + s * 0.28, y + s * 0.3, x, y + s * 0.34);
    cairo_curve_to(cr, x - s * 0.28, y + s * 0.3, x - s * 0.3, y - s * 0.05, x - s * 0.05, y - s * 0.22);
    cairo_curve_to(cr, x - s * 0.02, y - s * 0.1, x + s * 0.02, y - s * 0.25, x, y - s * 0.4);
    d::inkedFill(cr, d::ball(6));
    d::circlePath(cr, x, y + s * 0.12, s * 0.14, d::PathStart::Fresh);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    const double px = x + s * 0.3, py = y + s * 0.3, a = s * 0.13;
    cairo_move_to(cr, px - a, py);
    cairo_line_to(cr, px + a, py);
    cairo_move_to(cr, px, py - a);
    cairo_line_to(cr, px, py + a);
    d::inkedStroke(cr, d::kGo, s * 0.08);
}

// Slow balls: a ball with falling chevrons behind it.
void slowBalls(cairo_t* cr, d::Rect b) {
    const double s = std::min(b.w, b.h), x = b.cx() + s * 0.12, y = b.cy();
    for (int k = 0; k < 2; ++k) {
        const double cx = x - s * (0.42 + 0.16 * k);
        cairo_move_to(cr, cx - s * 0.06, y - s * 0.14);
        cairo_line_to(cr, cx + s * 0.04, y);
        cairo_line_to(cr, cx - s * 0.06, y + s * 0.14);
        d::inkedStroke(cr, d::withAlpha(d::kAlt, 1 - 0.35 * k), s * 0.06);
    }
    guideBall(cr, x, y, s * 0.26, 4);
    cairo_move_to(cr, x - s * 0.12, y + s * 0.34);
    cairo_line_to(cr, x + s * 0.12, y + s * 0.34);
    d::inkedStroke(cr, d::kAlt, s * 0.05);
}

// Only up: an arrow rising from a chain.
void onlyUp(cairo_t* cr, d::Rect b) {
    const double s = std::min(b.w, b.h), x = b.cx(), y = b.cy();
    guideBall(cr, x - s * 0.22, y + s * 0.26, s * 0.14, 1);
    guideBall(cr, x + s * 0.04, y + s * 0.3, s * 0.14, 3);
    guideBall(cr, x + s * 0.3, y + s * 0.26, s * 0.14, 4);
    d::arrow(cr, {x - s * 0.2, y - s * 0.44, s * 0.4, s * 0.52}, d::Direction::Up, d::kGo);
}

// More of one colour: three balls of a colour in a row.
void sameColour(cairo_t* cr, d::Rect b) {
    const double s = std::min(b.w, b.h), x = b.cx(), y = b.cy();
    guideBall(cr, x - s * 0.27, y + s * 0.12, s * 0.16, 3);
    guideBall(cr, x + s * 0.27, y + s * 0.12, s * 0.16, 3);
    guideBall(cr, x, y - s * 0.08, s * 0.19, 3);
    d::star(cr, {x + s * 0.16, y - s * 0.46, s * 0.26, s * 0.26}, true);
}

// ---- the pictures ----

// The guide page: a light panel with a sunk well where the page's illustration sits, over the OK button's
// place at the bottom.
void guidePanel(cairo_t* cr, double w, double h) {
    d::dropShadow(cr, {2, 2, w - 6, h - 6}, d::kRadiusLarge);
    d::panel(cr, {2, 2, w - 6, h - 6}, d::PanelKind::Light, d::kRadiusLarge);
    const d::Rect well{14, 12, w - 28, h * 0.615};
    d::roundedRect(cr, well, d::kRadius);
    d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.45));
    cairo_fill_preserve(cr);
    d::setSource(cr, d::withAlpha(d::kInk, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The well's shade under its top edge (light comes from above).
    d::roundedRect(cr, {well.x + 1, well.y + 1, well.w - 2, 4}, 2);
    d::setSource(cr, d::withAlpha(d::kInk, 0.08));
    cairo_fill(cr);
    for (const double x : {w * 0.5 - 26.0, w * 0.5 + 26.0}) {
        d::circlePath(cr, x, h - 26, 2, d::PathStart::Fresh);
        d::setSource(cr, d::kPanelEdge);
        cairo_fill(cr);
    }
}

// The OK button: green, with a tick.
void okButton(cairo_t* cr, double w, double h) {
    d::button(cr, {0.5, 0.5, w - 1, h - 1}, d::kGo, false);
    const double s = h * 0.5, x = w / 2, y = h * 0.44;
    cairo_move_to(cr, x - s * 0.55, y);
    cairo_line_to(cr, x - s * 0.12, y + s * 0.42);
    cairo_line_to(cr, x + s * 0.62, y - s * 0.42);
    d::inkedStroke(cr, d::kTextLight, s * 0.24);
}

// The page illustrations (208 × 92 points, drawn in the panel's well).
void pageShoot(cairo_t* cr, double w, double h) {
    const auto at = chain(cr, 20, w - 20, h * 0.26, -8, 8, {1, 1, 4, 3, 3, 3, 2, 2}, {4}, 11);
    const double gx = at[4].first, gy = at[4].second;
    shooter(cr, w * 0.5, h * 0.84, 20, std::atan2(gx - w * 0.5, h * 0.84 - gy));
    aimLine(cr, w * 0.5, h * 0.84, gx, gy + 12);
    guideBall(cr, (w * 0.5 + gx) / 2, (h * 0.84 + gy) / 2 + 4, 11, 3);
    burst(cr, gx, gy, 14, 20);
}

void pageSwap(cairo_t* cr, double w, double h) {
    const double x = w / 2, y = h * 0.55;
    guideBall(cr, x - 52, y, 14, 2);
    guideBall(cr, x + 52, y, 14, 1);
    curvedArrow(cr, x, y + 6, 52, -2.7, -0.55, d::kAccent, 3.5);
    curvedArrow(cr, x, y - 6, 52, 0.45, 2.6, d::kAccent, 3.5);
    shooter(cr, x, y, 22, 0);
    tapMark(cr, x + 4, y + 4, 7);
}

void pageGunTurns(cairo_t* cr, double w, double h, int scale) {  // bad ball: the gun turns by itself
    const double x = w / 2 + 20, y = h * 0.56;
    shooter(cr, x, y, 22, 0.7);
    curvedArrow(cr, x, y, 34, -2.2, 0.4, d::kWarn, 3.5);
    curvedArrow(cr, x, y, 34, 0.95, 2.9, d::kWarn, 3.5);
    badBall(cr, 34, h * 0.5, 20, scale);
}

void pageSlowShots(cairo_t* cr, double w, double h, int scale) {  // bad ball: shots fly slowly
    const double x = w * 0.62, y = h * 0.82;
    shooter(cr, x, y, 18, 0);
    aimLine(cr, x, y - 18, x, 8);
    guideBall(cr, x, h * 0.34, 11, 4);
    for (int k = 0; k < 3; ++k) {
        const double cy = h * 0.58 - k * 9;
        cairo_move_to(cr, x + 20, cy - 4);
        cairo_line_to(cr, x + 26, cy + 2);
        cairo_line_to(cr, x + 32, cy - 4);
        d::inkedStroke(cr, d::withAlpha(d::kWarn, 1 - 0.25 * k), 3);
    }
    badBall(cr, 40, h * 0.5, 15, scale);
}

void pageDemon(cairo_t* cr, double w, double h, int scale) {  // bad ball: the chain rushes on
    const auto at = chain(cr, 52, w - 34, h * 0.55, 0, 6, {2, 4, 4, 1, 3, 3}, {}, 11);
    for (int k = 0; k < 3; ++k) {
        cairo_move_to(cr, 12 + k * 4, h * 0.36 + k * 10);
        cairo_line_to(cr, 30 + k * 4, h * 0.36 + k * 10);
        d::inkedStroke(cr, d::withAlpha(d::kTextLight, 0.95), 2.5);
    }
    badBall(cr, at.back().first + 2, at.back().second, 13, scale);
    straightArrow(cr, 60, h * 0.18, w - 50, h * 0.18, d::kWarn, 3.5);
    d::circlePath(cr, w - 14, h * 0.55, 10, d::PathStart::Fresh);
    d::inkedFill(cr, d::mix(d::kNight, d::kInk, 0.5));
}

void pageScoreLoss(cairo_t* cr, double w, double h, int scale) {  // bad ball: the score drops
    badBall(cr, 34, h * 0.5, 17, scale);
    d::barTrough(cr, {64, h * 0.5 - 8, w - 90, 16});
    d::barFill(cr, {64, h * 0.5 - 8, w - 90, 16}, d::kAccent, 0.45);
    straightArrow(cr, w - 60, h * 0.5 - 26, w - 98, h * 0.5 - 26, d::kWarn, 3.5);
    d::star(cr, {w - 40, h * 0.5 - 36, 20, 20}, false);
}

void pageBadBalls(cairo_t* cr, double w, double holderA, double holderB, double y) {
    const std::vector<int> colours{3, 1, 0, 4, 2, 0, 4, 1};
    std::vector<int> gaps;
    for (int i = 0; i < 8; ++i)
        if (colours[static_cast<std::size_t>(i)] == 0) gaps.push_back(i);
    chain(cr, 22, w - 18, y, 0, 8, {3, 1, 1, 4, 2, 2, 4, 1}, gaps, 11);
    faceWindow(cr, holderA, y, 13);
    faceWindow(cr, holderB, y, 13);
    d::signal(cr, {w / 2 - 11, 6, 22, 22}, false);
    for (const double x : {holderA, holderB}) {
        cairo_move_to(cr, x, y - 17);
        cairo_line_to(cr, x, y - 24);
        d::inkedStroke(cr, d::kWarn, 2.5);
    }
}

void pageGifts(cairo_t* cr, double w, double h) {  // a drop falls from a gift point: shoot it
    d::gift(cr, {w * 0.62, h * 0.12, 32, 32}, d::kWarn);
    shooter(cr, w * 0.3, h * 0.8, 18, 0.9);
    aimLine(cr, w * 0.3 + 14, h * 0.8 - 12, w * 0.62 + 10, h * 0.12 + 30);
    burst(cr, w * 0.62 + 16, h * 0.12 + 16, 20, 26);
}

void pageMagic(cairo_t* cr, double w, double h) {  // a magic ball stops the chain
    const auto at = chain(cr, 24, w - 24, h * 0.55, 0, 7, {1, 2, 4, 5, 3, 3, 2}, {3}, 11);
    d::circlePath(cr, at[3].first, at[3].second, 12, d::PathStart::Fresh);
    d::inkedFill(cr, d::ball(5));
    faceWindow(cr, at[3].first, at[3].second, 8);
    d::glow(cr, {at[3].first - 24, at[3].second - 24, 48, 48}, d::withAlpha(d::kAccent, 0.6));
    straightArrow(cr, w - 60, h * 0.18, 60, h * 0.18, d::kGo, 3.5);
}

void pageIce(cairo_t* cr, double w, double h) {  // an iced ball takes two hits
    const double x = w / 2, y = h * 0.5;
    guideBall(cr, x, y, 18, 4);
    d::circlePath(cr, x, y, 20, d::PathStart::Fresh);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.45));
    cairo_fill_preserve(cr);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    straightArrow(cr, x - 80, y, x - 28, y, d::kAlt, 3);
    straightArrow(cr, x - 80, y + 16, x - 30, y + 10, d::kAlt, 3);
}

void pageFog(cairo_t* cr, double w, double h) {  // fog hides a ball's colour
    chain(cr, 24, w - 24, h * 0.55, 0, 7, {1, 2, 4, 5, 3, 3, 2}, {}, 11);
    for (int k = 0; k < 3; ++k) {
        d::circlePath(cr, w / 2 - 12 + 12 * k, h * 0.5 + (k == 1 ? -6 : 2), 14, d::PathStart::Fresh);
        d::setSource(cr, d::mix(d::kPanel, d::kMuted, 0.3));
        cairo_fill(cr);
    }
}

void pageBoss(cairo_t* cr, double w, double h) {  // balls of its colours hurt the boss
    const double x = w * 0.7, y = h * 0.5;
    d::circlePath(cr, x, y, 24, d::PathStart::Fresh);
    d::inkedFill(cr, d::kWarn);
    for (const double ex : {x - 8.0, x + 8.0}) {
        d::circlePath(cr, ex, y - 5, 4.5, d::PathStart::Fresh);
        d::inkedFill(cr, d::kTextLight);
    }
    guideBall(cr, w * 0.22, y, 11, 1);
    straightArrow(cr, w * 0.3, y, x - 30, y, d::kWarn, 3);
    burst(cr, x - 22, y, 6, 12);
}

// A prop guide's card (150 × 80): the prop on a dark panel, an arrow pointing down at its button in the
// bar (the card's lower left, 30 points from its left edge).
void propCard(cairo_t* cr, double w, double h, int type) {
    const d::Rect card{2, 2, w - 6, h - 26};
    d::dropShadow(cr, card, d::kRadius);
    d::panel(cr, card, d::PanelKind::Dark, d::kRadius);
    const d::Rect icon{w * 0.34, 6, 50, 48};
    d::glow(cr, icon.inset(-6), d::withAlpha(d::kAccent, 0.45));
    if (type == 5) bomb(cr, icon);
    if (type == 7) laser(cr, icon);
    if (type == 9) eater(cr, icon);
    tapMark(cr, w * 0.86, 30, 7);
    straightArrow(cr, 30, h - 40, 30, h - 3, d::kAccent, 5);
}

// The goal pictures (220 × 120) on a light card: clear the chain before the hole; gold for cleared balls;
// before the clock runs out; the boss's life bar emptied (the game puts the boss in two holders).
void goalCard(cairo_t* cr, double w, double h) {
    d::dropShadow(cr, {3, 3, w - 8, h - 8}, d::kRadiusLarge);
    d::panel(cr, {3, 3, w - 8, h - 8}, d::PanelKind::Light, d::kRadiusLarge);
}

void goalCommon(cairo_t* cr, double w, double h) {
    goalCard(cr, w, h);
    const double y = h * 0.52;
    cairo_save(cr);
    cairo_translate(cr, w - 42, y);
    cairo_scale(cr, 22, 13);
    d::circlePath(cr, 0, 0, 1, d::PathStart::Fresh);
    cairo_restore(cr);
    d::inkedFill(cr, d::mix(d::kNight, d::kInk, 0.5));
    chain(cr, 26, w - 92, y, 0, 6, {1, 3, 4, 2, 4, 1}, {}, 12);
    // No ball reaches the hole: a red bar stands before it.
    d::roundedRect(cr, {w - 74, y - 22, 7, 44}, 3);
    d::inkedFill(cr, d::kWarn);
    d::signal(cr, {w / 2 - 14, 10, 28, 28}, true);
}

void goalGold(cairo_t* cr, double w, double h) {
    goalCard(cr, w, h);
    const double y = h * 0.55;
    chain(cr, 26, 92, y, 0, 3, {2, 2, 2}, {}, 12);
    burst(cr, 59, y, 16, 22);
    straightArrow(cr, 104, y, 132, y, d::kAccentDeep, 4);
    for (int k = 0; k < 3; ++k) d::coin(cr, {150 + k * 6.0, y - 20 - k * 8.0 + 8, 30, 30});
    d::coin(cr, {176, y - 6, 26, 26});
}

void goalTime(cairo_t* cr, double w, double h) {
    goalCard(cr, w, h);
    stopwatch(cr, {18, 14, 84, 84}, false);
    chain(cr, 112, w - 26, h * 0.55, 0, 4, {4, 4, 1, 1}, {}, 12);
    burst(cr, 138, h * 0.55, 16, 22);
}

void goalBoss(cairo_t* cr, double w, double h) {
    goalCard(cr, w, h);
    // Life bars under the two holders: full on the left, emptied on the right.
    d::barTrough(cr, {20, h - 30, 70, 12});
    d::barFill(cr, {20, h - 30, 70, 12}, d::kWarn, 1.0);
    d::barTrough(cr, {w - 90, h - 30, 70, 12});
    straightArrow(cr, 96, h * 0.42, 124, h * 0.42, d::kAccentDeep, 4);
    d::signal(cr, {w - 34, h - 40, 22, 22}, true);
}

// A start prop's picture (50 × 50): the prop on a round light plate. The prop panel puts a coin and the
// price on the plate's lower part, so the plate's lower band (kPropPriceBand of its height) is a tray of
// the rim's colour and the prop stands above it; the coin picture is a plain coin.
void propPicture(cairo_t* cr, double w, double h, const std::string& which) {
    if (which == "jb") {
        d::coin(cr, {0, 0, w, h});
        return;
    }
    const d::Rect plate{2, 2, w - 5, h - 5};
    d::circlePath(cr, plate.cx(), plate.cy(), plate.w / 2, d::PathStart::Fresh);
    d::inkedFill(cr, d::kPanel);
    const double trayTop = h * (1 - kPropPriceBand);
    if (which != "gou") {
        // The tray: the plate below trayTop, inside its ring, pressed in under a darker line.
        cairo_save(cr);
        d::circlePath(cr, plate.cx(), plate.cy(), plate.w / 2 - 3, d::PathStart::Fresh);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, trayTop, w, h - trayTop);
        d::setSource(cr, d::mix(d::kPanel, d::kPanelEdge, 0.55));
        cairo_fill(cr);
        cairo_move_to(cr, 0, trayTop + 0.5);
        cairo_line_to(cr, w, trayTop + 0.5);
        d::setSource(cr, d::withAlpha(d::kInk, 0.25));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    d::ring(cr, plate.inset(3), 2, d::kPanelEdge);
    if (which == "gou") {
        d::signal(cr, plate.inset(6), true);
        return;
    }
    // The prop: a square centred over the tray, from under the ring's top to a point above the tray.
    const double top = plate.y + 3, side = trayTop - 1.5 - top;
    const d::Rect inner{w / 2 - 0.5 - side / 2, top, side, side};
    if (which == "ycsj") stopwatch(cr, inner, true);
    else if (which == "gjjy") cannonCharge(cr, inner);
    else if (which == "qsjm") slowBalls(cr, inner);
    else if (which == "wldz") bomb(cr, inner);
    else if (which == "zzbj") onlyUp(cr, inner);
    else if (which == "zqpp") sameColour(cr, inner);
}

// The help bubble's pieces: corners (1 top, 4 bottom; the game flips them for the right side) and edges
// (2 top, 3 bottom: one pixel wide; 5 left: one pixel high), the bubble's fill inside a rim.
void bubblePiece(cairo_t* cr, double w, double h, int piece) {
    const d::Colour fill{kBubbleFill[0] / 255.0, kBubbleFill[1] / 255.0, kBubbleFill[2] / 255.0, 1};
    const d::Colour rim{kBubbleRim[0] / 255.0, kBubbleRim[1] / 255.0, kBubbleRim[2] / 255.0, 1};
    // A two-point rim lies on whole pixels at both scales, so corners and edges meet without a seam.
    const double line = 2, half = line / 2, radius = std::min(w, h) * 0.75;
    d::Rect shape;
    switch (piece) {
    case 1: shape = {half, half, w * 3, h * 3}; break;                 // top left
    case 4: shape = {half, -h * 2, w * 3, h * 3 - half}; break;        // bottom left
    case 2: shape = {-w * 2, half, w * 5, h * 3}; break;               // top
    case 3: shape = {-w * 2, -h * 2, w * 5, h * 3 - half}; break;      // bottom
    default: shape = {half, -h * 2, w * 3, h * 5}; break;              // left
    }
    d::roundedRect(cr, shape, piece == 1 || piece == 4 ? radius : 0);
    d::setSource(cr, fill);
    cairo_fill_preserve(cr);
    d::setSource(cr, rim);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    // A light line inside the top rim.
    if (piece == 1 || piece == 2) {
        cairo_new_path(cr);
        if (piece == 1) {
            cairo_arc(cr, half + radius, half + radius, radius - 2, kTurn / 2, kTurn * 0.75);
            cairo_line_to(cr, w, half + 2);
        } else {
            cairo_move_to(cr, 0, half + 2);
            cairo_line_to(cr, w, half + 2);
        }
        d::setSource(cr, d::withAlpha(d::kTextLight, 0.7));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

bool guideNameStarts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace guideart

bool drawGuideArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace guideart;
    const double w = width, h = height;
    auto make = [&](auto paint) {
        Canvas c(width, height, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    if (name == "xsjc.png") return make([&](cairo_t* cr) { guidePanel(cr, w, h); });
    if (name == "xsjc-qd.png") return make([&](cairo_t* cr) { okButton(cr, w, h); });
    if (name == "xsjc_hand.png") return make([&](cairo_t* cr) { tapHand(cr, w, h); });
    if (name == "xsjc_tap.png") return make([&](cairo_t* cr) { tapRipple(cr, w, h); });
    if (guideNameStarts(name, "xsjc_t")) {
        const std::string t = name.substr(6, name.size() - 6 - 4);
        if (t == "0") return make([&](cairo_t* cr) { pageShoot(cr, w, h); });
        if (t == "3") return make([&](cairo_t* cr) { pageSwap(cr, w, h); });
        if (t == "4") return make([&](cairo_t* cr) { pageBoss(cr, w, h); });
        if (t == "6") return make([&](cairo_t* cr) { pageMagic(cr, w, h); });
        if (t == "8") return make([&](cairo_t* cr) { pageGifts(cr, w, h); });
        if (t == "10") return make([&](cairo_t* cr) { pageGunTurns(cr, w, h, scale); });
        if (t == "11") return make([&](cairo_t* cr) { pageFog(cr, w, h); });
        if (t == "12") return make([&](cairo_t* cr) { pageSlowShots(cr, w, h, scale); });
        if (t == "13") return make([&](cairo_t* cr) { pageDemon(cr, w, h, scale); });
        if (t == "14") return make([&](cairo_t* cr) { pageIce(cr, w, h); });
        if (t == "15") return make([&](cairo_t* cr) { pageScoreLoss(cr, w, h, scale); });
        // The bad-ball page: its two holders (7, 8) sit on the chain, where the faces are drawn here.
        if (t == "16") return make([&](cairo_t* cr) { pageBadBalls(cr, w, kBadBallHolderX[0], kBadBallHolderX[1], kBadBallHolderY); });
        if (t == "5" || t == "7" || t == "9") return make([&](cairo_t* cr) { propCard(cr, w, h, std::stoi(t)); });
        return false;
    }
    if (name == "ggtj_pic0.png") return make([&](cairo_t* cr) { goalCommon(cr, w, h); });
    if (name == "ggtj_pic1.png") return make([&](cairo_t* cr) { goalGold(cr, w, h); });
    if (name == "ggtj_pic2.png") return make([&](cairo_t* cr) { goalTime(cr, w, h); });
    if (name == "ggtj_pic3.png") return make([&](cairo_t* cr) { goalBoss(cr, w, h); });
    // The bosses are the mode pictures' (the level goal shows the same creatures the boss levels do).
    if (guideNameStarts(name, "guoguantj_boss")) return drawModeBossArt(name, width, height, scale, out);
    if (guideNameStarts(name, "kajm_djxz_")) {
        const std::string which = name.substr(10, name.size() - 10 - 4);
        for (const char* p : {"ycsj", "gjjy", "qsjm", "wldz", "zzbj", "zqpp", "jb", "gou"})
            if (which == p) return make([&](cairo_t* cr) { propPicture(cr, w, h, which); });
        return false;
    }
    if (name == "tilizhi_guang.png")
        return make([&](cairo_t* cr) {
            const d::Stop stops[] = {{0, d::withAlpha(d::kTextLight, 0.95)}, {0.35, d::withAlpha(d::kAccent, 0.7)},
                                     {1, d::withAlpha(d::kAccent, 0)}};
            d::radialDisc(cr, {0, 0, w, h}, stops, 3);
        });
    if (guideNameStarts(name, "freshhelpbg") && name.size() == 16 && name[11] >= '1' && name[11] <= '5')
        return make([&](cairo_t* cr) { bubblePiece(cr, w, h, name[11] - '0'); });
    return false;
}

}  // namespace content

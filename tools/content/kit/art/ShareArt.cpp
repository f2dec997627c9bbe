#include "art/ShareArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace shareart {

namespace d = draw;
constexpr double kPi = std::numbers::pi;

// A white shape with the ink outline around it: the signs ride on coloured buttons.
void whiteInked(cairo_t* cr) { d::inkedFill(cr, d::kTextLight); }

// A thick cross: close.
void crossSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h) * 0.3, cx = r.cx(), cy = r.cy();
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s, cy - s);
    cairo_line_to(cr, cx + s, cy + s);
    cairo_move_to(cr, cx + s, cy - s);
    cairo_line_to(cr, cx - s, cy + s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    d::inkedStroke(cr, d::kTextLight, std::min(r.w, r.h) * 0.2);
}

// A speech bubble's path: a rounded body with a tail at the lower left (or right).
void bubblePath(cairo_t* cr, d::Rect body, bool tailLeft) {
    d::roundedRect(cr, body, std::min(body.w, body.h) * 0.45);
    const double tx = tailLeft ? body.x + body.w * 0.22 : body.x + body.w * 0.78;
    const double dir = tailLeft ? -1 : 1;
    cairo_move_to(cr, tx - dir * body.w * 0.1, body.y + body.h - 0.5);
    cairo_line_to(cr, tx + dir * body.w * 0.12, body.y + body.h + body.h * 0.34);
    cairo_line_to(cr, tx + dir * body.w * 0.14, body.y + body.h - 0.5);
    cairo_close_path(cr);
}

// A speech bubble sending out waves: posting to the micro-blog.
void broadcastSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h);
    const d::Rect body{r.cx() - s * 0.42, r.cy() - s * 0.3, s * 0.62, s * 0.46};
    cairo_new_path(cr);
    bubblePath(cr, body, true);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    whiteInked(cr);
    // An eye-like dot in the bubble, the post.
    cairo_new_path(cr);
    cairo_arc(cr, body.cx(), body.cy(), s * 0.08, 0, 2 * kPi);
    d::setSource(cr, d::kInk);
    cairo_fill(cr);
    // Two waves to the upper right, the message going out.
    for (int k = 0; k < 2; ++k) {
        const double rad = s * (0.16 + 0.12 * k);
        cairo_new_path(cr);
        cairo_arc(cr, body.x + body.w * 0.92, body.y + body.h * 0.1, rad, -kPi * 0.42, kPi * 0.02);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        d::inkedStroke(cr, d::kTextLight, s * 0.07);
    }
}

// Two overlapping speech bubbles: a chat with a friend.
void chatSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h);
    const d::Rect back{r.cx() - s * 0.44, r.cy() - s * 0.36, s * 0.56, s * 0.42};
    const d::Rect front{r.cx() - s * 0.08, r.cy() - s * 0.08, s * 0.5, s * 0.38};
    cairo_new_path(cr);
    bubblePath(cr, back, true);
    whiteInked(cr);
    cairo_new_path(cr);
    bubblePath(cr, front, false);
    d::inkedFill(cr, d::mix(d::kTextLight, d::kPanelEdge, 0.35));
    // Eyes in each bubble.
    for (const d::Rect& b : {back, front}) {
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            cairo_arc(cr, b.cx() + side * b.w * 0.17, b.cy() - b.h * 0.04, s * 0.035, 0, 2 * kPi);
            d::setSource(cr, d::kInk);
            cairo_fill(cr);
        }
    }
}

// A camera aperture of six blades: the moments (a circle of pictures).
void apertureSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), R = s * 0.4, cx = r.cx(), cy = r.cy();
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, R, 0, 2 * kPi);
    whiteInked(cr);
    // The blades: from each of six points on the rim a line into the middle, turning round the hole.
    const double hole = R * 0.38;
    cairo_set_line_width(cr, std::max(1.0, s * 0.05));
    d::setSource(cr, d::kInk);
    for (int k = 0; k < 6; ++k) {
        const double a = kPi / 3 * k - kPi / 2;
        cairo_move_to(cr, cx + R * std::cos(a), cy + R * std::sin(a));
        cairo_line_to(cr, cx + hole * std::cos(a + kPi / 3 * 1.4), cy + hole * std::sin(a + kPi / 3 * 1.4));
    }
    cairo_stroke(cr);
    cairo_new_path(cr);
    for (int k = 0; k < 6; ++k) {
        const double a = kPi / 3 * k - kPi / 2 + kPi / 3 * 1.4;
        if (k == 0) cairo_move_to(cr, cx + hole * std::cos(a), cy + hole * std::sin(a));
        else cairo_line_to(cr, cx + hole * std::cos(a), cy + hole * std::sin(a));
    }
    cairo_close_path(cr);
    d::setSource(cr, d::mix(d::kAlt, d::kInk, 0.3));
    cairo_fill(cr);
    // A glint on the glass, upper left.
    cairo_new_path(cr);
    cairo_arc(cr, cx - R * 0.45, cy - R * 0.45, s * 0.06, 0, 2 * kPi);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.9));
    cairo_fill(cr);
}

// The question's box: a cream panel with a soft shadow and a gold inner rim.
void questionBox(cairo_t* cr, double w, double h) {
    d::linedPanel(cr, w, h, d::withAlpha(d::kAccentDeep, 0.55));
}

// Not enough gold, without a word: two coins, then two empty places where coins should be, and a red
// warning badge.
void notEnoughGold(cairo_t* cr, double w, double h) {
    const double s = std::min(h - 2, w / 4.4);
    const double y = (h - s) / 2, x0 = (w - 4 * s * 0.86 - s * 0.35) / 2;
    for (int k = 0; k < 4; ++k) {
        const d::Rect c{x0 + k * s * 0.86, y, s, s};
        if (k < 2) {
            d::coin(cr, c);
            continue;
        }
        // An empty place: a dashed muted ring.
        const double dash[] = {s * 0.1, s * 0.08};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_new_path(cr);
        cairo_arc(cr, c.cx(), c.cy(), s / 2 - d::kOutline * 1.5, 0, 2 * kPi);
        d::setSource(cr, d::kMuted);
        cairo_set_line_width(cr, d::kOutline * 1.3);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    const double b = s * 0.7;
    d::signal(cr, {x0 + 3 * s * 0.86 + s * 0.45, h - b - 0.5, b, b}, false);
}

// A round button of a colour with a sign on its face (down with the face when pressed).
template <class Sign>
void roundButton(cairo_t* cr, int w, int h, d::Colour base, Sign sign) {
    const d::Rect all{0, 0, double(w), double(h)};
    // Clipped to the disc: the gloss band along the top would otherwise show past the round corners.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0, 0, 2 * kPi);
    cairo_clip(cr);
    d::button(cr, all, base, false, std::min(w, h) / 2.0);
    cairo_restore(cr);
    const double lip = std::max(1.5, std::min(4.0, h / 10.0));
    sign(cr, d::Rect{0, 0, double(w), h - lip}.inset(std::min(w, h) * 0.2));
}

// A wide answer button (OK, close) with its sign in the middle.
template <class Sign>
void answerButton(cairo_t* cr, int w, int h, d::Colour base, Sign sign) {
    const d::Rect all{0, 0, double(w), double(h)};
    d::button(cr, all, base, false);
    const double lip = std::max(1.5, std::min(4.0, h / 10.0));
    const double side = h - lip - 2 * 5;
    sign(cr, d::Rect{(w - side) / 2, 5, side, side});
}

}  // namespace shareart

bool drawShareArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace s = shareart;
    namespace d = draw;
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (name == "k1-ho.png") {
        s::questionBox(cr, w, h);
    } else if (name == "jinbibuzu-clo.png") {
        s::notEnoughGold(cr, w, h);
    } else if (name == "queding1-clo.png") {
        s::answerButton(cr, w, h, d::kGo, d::tickSign);
    } else if (name == "x-clo.png") {
        s::answerButton(cr, w, h, d::kWarn, s::crossSign);
    } else if (name == "xy_xlwb.png" || name == "sina.png") {
        s::roundButton(cr, w, h, d::kWarn, s::broadcastSign);
    } else if (name == "xy_wxhy.png") {
        s::roundButton(cr, w, h, d::kGo, s::chatSign);
    } else if (name == "xy_pyq.png") {
        s::roundButton(cr, w, h, d::kAlt, s::apertureSign);
    } else if (name == "xy_fanhui.png") {
        s::roundButton(cr, w, h, d::kMuted, [](cairo_t* g, d::Rect r) {
            d::arrow(g, r.inset(r.w * 0.08), d::Direction::Left, d::kTextLight);
        });
    } else {
        return false;
    }
    *out = c.picture();
    return true;
}

}  // namespace content

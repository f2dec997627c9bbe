#include "art/HousePopupArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"
#include "art/ShareArt.h"

namespace content {

namespace housepopupart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// A little house: a wall with a door and a window under a red roof.
void houseSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy() + s * 0.06;
    d::roundedRect(cr, {cx - s * 0.32, cy - s * 0.08, s * 0.64, s * 0.44}, s * 0.04);
    d::inkedFill(cr, d::kPanel);
    cairo_move_to(cr, cx - s * 0.46, cy - s * 0.04);
    cairo_line_to(cr, cx, cy - s * 0.44);
    cairo_line_to(cr, cx + s * 0.46, cy - s * 0.04);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
    d::roundedRect(cr, {cx - s * 0.08, cy + s * 0.1, s * 0.16, s * 0.26}, s * 0.03);
    d::inkedFill(cr, d::ball(7));
    d::roundedRect(cr, {cx + s * 0.13, cy + s * 0.02, s * 0.12, s * 0.12}, s * 0.02);
    d::inkedFill(cr, d::lighter(d::kAlt, 0.4));
}

// A pencil lying on a slant, point down-left.
void pencilSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -std::numbers::pi / 4);
    const double len = s * 0.9, th = s * 0.24;
    cairo_rectangle(cr, -len / 2 + th, -th / 2, len - th * 1.6, th);
    d::inkedFill(cr, d::kAccent);
    cairo_rectangle(cr, len / 2 - th * 0.6, -th / 2, th * 0.6, th);
    d::inkedFill(cr, d::kWarn);
    cairo_move_to(cr, -len / 2 + th, -th / 2);
    cairo_line_to(cr, -len / 2, 0);
    cairo_line_to(cr, -len / 2 + th, th / 2);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kPanelEdge);
    cairo_restore(cr);
}

// A gold title ribbon with a sign in its middle.
template <class Sign>
void ribbon(cairo_t* cr, double w, double h, Sign sign) {
    const double tail = std::min(18.0, w * 0.12), bh = h - 6;
    for (int side : {-1, 1}) {
        const double x = side < 0 ? tail : w - tail, out = side * (tail - 2);
        cairo_move_to(cr, x, 5);
        cairo_line_to(cr, x + out, 5);
        cairo_line_to(cr, x + out - side * 6, 5 + bh / 2 - 1);
        cairo_line_to(cr, x + out, h - 3);
        cairo_line_to(cr, x, h - 3);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kAccentDeep);
    }
    const d::Rect band{tail, 1, w - 2 * tail, bh};
    d::roundedRect(cr, band, d::kRadiusSmall);
    cairo_save(cr);
    cairo_clip(cr);
    d::vertical(cr, band, d::lighter(d::kAccent, 0.2), d::kAccentDeep);
    cairo_restore(cr);
    d::roundedRect(cr, band, d::kRadiusSmall);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    cairo_rectangle(cr, band.x + 4, band.y + 2.5, band.w - 8, 1.6);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.5));
    cairo_fill(cr);
    sign(cr, band);
}

// The entry box: white (the game tints it red when the name is too long), sunk, a soft shade under its top
// edge, round ends.
void entryBox(cairo_t* cr, double w, double h) {
    const d::Rect r{d::kOutline / 2, d::kOutline / 2, w - d::kOutline, h - d::kOutline};
    d::roundedRect(cr, r, h * 0.3);
    d::setSource(cr, d::kTextLight);
    cairo_fill(cr);
    cairo_save(cr);
    d::roundedRect(cr, r, h * 0.3);
    cairo_clip(cr);
    d::vertical(cr, {r.x, r.y, r.w, h * 0.35}, d::withAlpha(d::kMuted, 0.45), d::withAlpha(d::kMuted, 0));
    cairo_restore(cr);
    d::roundedRect(cr, r, h * 0.3);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

// The locked-floor notice's content: a padlock beside a star on a flag (finish the stages first).
void lockedNote(cairo_t* cr, double w, double h) {
    const double s = std::min(h - 6, w / 2.8);
    d::lock(cr, {w / 2 - s - 6, (h - s) / 2, s, s});
    // The flag: a pole and a blue cloth with a star.
    const double px = w / 2 + 4, top = (h - s) / 2 + 2, bottom = top + s - 2;
    cairo_rectangle(cr, px, top, 4, bottom - top);
    d::inkedFill(cr, d::kPanelEdge);
    cairo_move_to(cr, px + 4, top + 2);
    cairo_curve_to(cr, px + s * 0.35, top - 4, px + s * 0.5, top + 10, px + s * 0.85, top + 4);
    cairo_line_to(cr, px + s * 0.85, top + s * 0.52);
    cairo_curve_to(cr, px + s * 0.5, top + s * 0.58, px + s * 0.35, top + s * 0.44, px + 4, top + s * 0.5);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAlt);
    const double ss = s * 0.34;
    d::star(cr, {px + s * 0.46 - ss / 2, top + s * 0.26 - ss / 2, ss, ss}, true);
}

// The ready bubble: a white cloud, a small tail down to the floor.
void cloudBubble(cairo_t* cr, double w, double h) {
    const double bw = w - d::kShadowDX - 2, bh = h - 10;
    cairo_new_path(cr);
    const double puffs[][3] = {{0.22, 0.55, 0.2}, {0.4, 0.35, 0.24}, {0.62, 0.35, 0.22}, {0.8, 0.55, 0.19},
                               {0.5, 0.62, 0.3}};
    for (const auto& p : puffs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 1 + bw * p[0], 1 + bh * p[1], bh * p[2] * 1.45, 0, kTurn);
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, bw * 0.44, bh * 0.85);
    cairo_line_to(cr, bw * 0.5, h - 2);
    cairo_line_to(cr, bw * 0.6, bh * 0.85);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_path_t* path = cairo_copy_path(cr);
    // Ink first, thick, then the white over it: one outline around the whole cloud.
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 2 * d::kOutline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    d::setSource(cr, d::kTextLight);
    cairo_fill(cr);
    // A pale shade on the lower right puffs.
    cairo_append_path(cr, path);
    cairo_save(cr);
    cairo_clip(cr);
    d::vertical(cr, {0, bh * 0.55, double(w), bh * 0.5}, d::withAlpha(d::kSkyTop, 0), d::withAlpha(d::kSkyTop, 0.22));
    cairo_restore(cr);
    cairo_path_destroy(path);
    cairo_new_path(cr);
}

// An up arrow with a hammer beside it: the floor can be opened.
void openSign(cairo_t* cr, double w, double h) {
    const double s = std::min(w * 0.45, h - 2);
    d::arrow(cr, {w / 2 - s - 1, (h - s) / 2, s, s}, d::Direction::Up, d::kGo);
    // The hammer: a handle and a head, slanted.
    cairo_save(cr);
    cairo_translate(cr, w / 2 + s * 0.55, h / 2);
    cairo_rotate(cr, std::numbers::pi / 6);
    cairo_rectangle(cr, -s * 0.08, -s * 0.2, s * 0.16, s * 0.62);
    d::inkedFill(cr, d::ball(7));
    d::roundedRect(cr, {-s * 0.34, -s * 0.44, s * 0.68, s * 0.28}, s * 0.05);
    d::inkedFill(cr, d::kMuted);
    cairo_restore(cr);
}

// The notice's box: a light panel with a blue band down its left side. Its contents (the note 4 to 8 points
// left of the picture's centre, the OK button 96.75 points right of it) lie right of the middle, and the
// house's first-visit help places the picture's centre only 85.5 points from the screen's left edge: the
// panel leaves the picture's left 41 points clear, so it begins on the screen and still holds the button.
void noticeBox(cairo_t* cr, double w, double h) {
    const double left = std::min(41.0, w * 0.2);
    cairo_save(cr);
    cairo_translate(cr, left, 0);
    d::linedPanel(cr, w - left, h, d::withAlpha(d::kAlt, 0.6));
    cairo_restore(cr);
}

// A round button with a tick.
void tickButton(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h) - 2;
    d::signal(cr, {(w - s) / 2, (h - s) / 2, s, s}, true);
}

// The key that opens a floor beside the house: "open this floor" without a word.
void keySign(cairo_t* cr, d::Rect r) {
    const double s = r.h * 0.8, cy = r.cy(), x0 = r.cx() - s * 1.1;
    cairo_new_path(cr);
    cairo_arc(cr, x0 + s * 0.3, cy, s * 0.28, 0, kTurn);
    d::inkedFill(cr, d::kAccent);
    cairo_new_path(cr);
    cairo_arc(cr, x0 + s * 0.3, cy, s * 0.1, 0, kTurn);
    d::setSource(cr, d::kAccentDeep);
    cairo_fill(cr);
    cairo_rectangle(cr, x0 + s * 0.56, cy - s * 0.08, s * 0.9, s * 0.16);
    d::inkedFill(cr, d::kAccent);
    cairo_rectangle(cr, x0 + s * 1.2, cy + s * 0.06, s * 0.12, s * 0.2);
    d::inkedFill(cr, d::kAccent);
    houseSign(cr, {r.cx() + s * 0.5, r.y, s * 1.1, r.h});
}

}  // namespace housepopupart

bool drawHousePopupArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace a = housepopupart;
    namespace d = draw;
    // The open-floor offer sits on the same box as the other questions.
    if (name == "k2-ho.png") return drawShareArt("k1-ho.png", w, h, scale, out);
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (name == "mingzi-ho.png") {
        a::ribbon(cr, w, h, [](cairo_t* g, d::Rect r) {
            const double s = r.h + 4;
            a::houseSign(g, {r.cx() - s - 2, r.y - 2, s, s});
            a::pencilSign(g, {r.cx() + 2, r.y - 2, s, s});
        });
    } else if (name == "kaizhang--ho.png") {
        // The key and the house on the left: the game writes the price to the right of the middle, 14.5
        // points under the frame's centre, so the icons stand on that row.
        const double row = h / 2.0 + 14.5, signH = 26;
        a::keySign(cr, {0, row - signH / 2, w * 0.46, signH});
    } else if (name == "wenbenkuang-ho.png") {
        a::entryBox(cr, w, h);
    } else if (name == "kuang-ho.png") {
        a::noticeBox(cr, w, h);
    } else if (name == "meidaguan-ho.png") {
        a::lockedNote(cr, w, h);
    } else if (name == "queding-ho.png") {
        a::tickButton(cr, w, h);
    } else if (name == "gaidianmian-ho.png") {
        a::openSign(cr, w, h);
    } else if (name == "yuncai-ho.png") {
        a::cloudBubble(cr, w, h);
    } else {
        return false;
    }
    *out = c.picture();
    return true;
}

}  // namespace content

// The main menu's pictures: its buttons ("_a" normal, "_b" pressed), the two captions drawn inside the
// logout and help buttons, the logout decoration and the sound and music switches ("1" on, "2" off). A
// button carries an icon, never a word.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "draw/Draw.h"
#include "art/LoadingArt.h"

namespace content {

namespace menuart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;

// The play sign: a rounded triangle pointing right.
void playSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h) * 0.78;
    const double x = r.cx() - s * 0.36, y = r.cy();
    cairo_move_to(cr, x, y - s * 0.48);
    cairo_line_to(cr, x + s * 0.86, y);
    cairo_line_to(cr, x, y + s * 0.48);
    cairo_close_path(cr);
    d::whiteSign(cr, 2 * d::kOutline + 2, 2);
}

// Two linked rings: connect with friends.
void linkSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), rad = s * 0.3;
    cairo_new_path(cr);
    cairo_arc(cr, r.cx() - rad * 0.6, r.cy(), rad, 0, kTurn);
    d::inkedStroke(cr, d::kTextLight, s * 0.13);
    cairo_new_path(cr);
    cairo_arc(cr, r.cx() + rad * 0.6, r.cy(), rad, 0, kTurn);
    d::inkedStroke(cr, d::kAccent, s * 0.13);
}

// A door with an arrow leaving it: log out.
void exitSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h);
    d::roundedRect(cr, {r.cx() - s * 0.45, r.cy() - s * 0.45, s * 0.5, s * 0.9}, s * 0.06);
    d::inkedFill(cr, d::mix(d::kAccentDeep, d::kInk, 0.3));
    d::arrow(cr, {r.cx() - s * 0.15, r.cy() - s * 0.22, s * 0.62, s * 0.44}, d::Direction::Right, d::kTextLight);
}

// A lifebuoy: help.
void helpSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), R = s * 0.42, band = s * 0.2;
    cairo_new_path(cr);
    cairo_arc(cr, r.cx(), r.cy(), R - band / 2, 0, kTurn);
    d::inkedStroke(cr, d::kTextLight, band);
    d::setSource(cr, d::kWarn);
    cairo_set_line_width(cr, band);
    for (int k = 0; k < 4; ++k) {
        const double a = k * kTurn / 4 - kTurn / 16;
        cairo_new_path(cr);
        cairo_arc(cr, r.cx(), r.cy(), R - band / 2, a, a + kTurn / 8);
        cairo_stroke(cr);
    }
}

// A loudspeaker, with waves when on and a cross when off.
void soundSign(cairo_t* cr, d::Rect r, bool on) {
    const double s = std::min(r.w, r.h), x = r.cx() - s * 0.3, y = r.cy();
    cairo_move_to(cr, x - s * 0.18, y - s * 0.14);
    cairo_line_to(cr, x, y - s * 0.14);
    cairo_line_to(cr, x + s * 0.22, y - s * 0.36);
    cairo_line_to(cr, x + s * 0.22, y + s * 0.36);
    cairo_line_to(cr, x, y + s * 0.14);
    cairo_line_to(cr, x - s * 0.18, y + s * 0.14);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kTextLight);
    if (on) {
        for (int k = 1; k <= 2; ++k) {
            cairo_new_path(cr);
            cairo_arc(cr, x + s * 0.22, y, s * 0.18 * k, -0.8, 0.8);
            d::inkedStroke(cr, d::kTextLight, s * 0.08);
        }
    } else {
        cairo_move_to(cr, x + s * 0.36, y - s * 0.18);
        cairo_line_to(cr, x + s * 0.68, y + s * 0.18);
        cairo_move_to(cr, x + s * 0.68, y - s * 0.18);
        cairo_line_to(cr, x + s * 0.36, y + s * 0.18);
        d::inkedStroke(cr, d::kWarn, s * 0.1);
    }
}

// Two joined quavers, with a cross when off.
void musicSign(cairo_t* cr, d::Rect r, bool on) {
    const double s = std::min(r.w, r.h), x = r.cx() - s * 0.16, y = r.cy();
    cairo_move_to(cr, x, y + s * 0.26);
    cairo_line_to(cr, x, y - s * 0.34);
    cairo_line_to(cr, x + s * 0.42, y - s * 0.44);
    cairo_line_to(cr, x + s * 0.42, y + s * 0.16);
    d::inkedStroke(cr, d::kTextLight, s * 0.08);
    for (const double hx : {x - s * 0.09, x + s * 0.33}) {
        const double hy = hx < x ? y + s * 0.28 : y + s * 0.18;
        cairo_save(cr);
        cairo_translate(cr, hx, hy);
        cairo_scale(cr, s * 0.13, s * 0.1);
        cairo_arc(cr, 0, 0, 1, 0, kTurn);
        cairo_restore(cr);
        d::inkedFill(cr, d::kTextLight);
    }
    if (!on) {
        cairo_move_to(cr, x - s * 0.3, y - s * 0.4);
        cairo_line_to(cr, x + s * 0.6, y + s * 0.4);
        d::inkedStroke(cr, d::kWarn, s * 0.1);
    }
}

// The logout decoration: a short gold rod with round ends.
void rod(cairo_t* cr, d::Rect r) {
    cairo_move_to(cr, r.x + r.h * 0.4, r.cy());
    cairo_line_to(cr, r.x + r.w - r.h * 0.4, r.cy());
    d::inkedStroke(cr, d::kAccentDeep, r.h * 0.22);
    for (const double x : {r.x + r.h * 0.4, r.x + r.w - r.h * 0.4}) {
        cairo_arc(cr, x, r.cy(), r.h * 0.2, 0, kTurn);
        d::inkedFill(cr, d::kAccent);
    }
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

}  // namespace menuart

bool drawMenuArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace m = menuart;
    const draw::Rect all{0, 0, double(w), double(h)};
    // The face of a button: what stays above the lip (normal) or below it (pressed).
    auto face = [&](bool pressed) {
        const double lip = std::max(1.5, std::min(4.0, h / 10.0));
        return draw::Rect{0, pressed ? lip : 0, double(w), h - lip}.inset(4);
    };
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const bool pressed = name.find("_b.png") != std::string::npos;
    if (name == "zcd_play_a.png" || name == "zcd_play_b.png") {
        draw::button(cr, all, draw::kGo, pressed);
        m::playSign(cr, face(pressed));
    } else if (name == "zcd_connect_a.png" || name == "zcd_connect_b.png") {
        draw::button(cr, all, draw::kAlt, pressed);
        m::linkSign(cr, face(pressed));
    } else if (name == "Logout_a.png" || name == "Logout_b.png") {
        draw::button(cr, all, draw::kWarn, pressed);
    } else if (name == "Help_a.png" || name == "Help_b.png") {
        draw::button(cr, all, draw::kAlt, pressed);
    } else if (name == "zcd_Logout.png") {
        m::exitSign(cr, all.inset(6));
    } else if (name == "zcd_Help.png") {
        m::helpSign(cr, all.inset(5));
    } else if (name == "Logout_gunzi.png") {
        m::rod(cr, {0, h * 0.25, double(w), h * 0.5});
    } else if (m::startsWith(name, "sound") || m::startsWith(name, "music")) {
        // "1" on, "2" off; the pause menu's sheet names its "on" looks without the digit.
        const bool on = name == "sound1.png" || name == "music1.png" || name == "sound.png" || name == "music.png";
        if (!on && name != "sound2.png" && name != "music2.png") return false;
        draw::button(cr, all, on ? draw::kAlt : draw::kMuted, false);
        if (m::startsWith(name, "sound")) m::soundSign(cr, face(false), on);
        else m::musicSign(cr, face(false), on);
    } else {
        return false;
    }
    *out = c.picture();
    return true;
}

}  // namespace content

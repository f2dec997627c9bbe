#include "art/PlayArt.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace {

constexpr double kPlayPi = std::numbers::pi;

// The level screen's colours, from the shared palette: the one ink outline, gold for rewards and lit
// marks, and a steel blue of the play pieces' own for the gun, so the balls stay the most vivid things.
RGB playRgb(draw::Colour c) {
    return {static_cast<uint8_t>(std::lround(c.r * 255)), static_cast<uint8_t>(std::lround(c.g * 255)),
            static_cast<uint8_t>(std::lround(c.b * 255))};
}
const RGB kPlayInk = playRgb(draw::kInk);
const RGB kGold = playRgb(draw::kAccent), kGoldDark = playRgb(draw::kAccentDeep);
constexpr RGB kSteelLight{150, 190, 230}, kSteel{62, 104, 160}, kSteelDark{30, 50, 92};

void source(cairo_t* cr, RGB c, double a = 1.0) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, a); }

RGB playMix(RGB a, RGB b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}
RGB playLighter(RGB c, double t) { return playMix(c, {255, 255, 255}, t); }
RGB playDarker(RGB c, double t) { return playMix(c, {0, 0, 0}, t); }

// Strokes the current path in the outline's ink, `width` points wide; the path is used up.
void inkStroke(cairo_t* cr, double width) {
    source(cr, kPlayInk);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Fills the current path with a colour and strokes it in ink; the path is used up.
void fillInked(cairo_t* cr, RGB fill, double width) {
    source(cr, fill);
    cairo_fill_preserve(cr);
    inkStroke(cr, width);
}

// A vertical three-stop gradient (light at the top, as the light comes from the top left).
cairo_pattern_t* shade(double y0, double y1, RGB top, RGB mid, RGB bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 0.5, mid.r / 255.0, mid.g / 255.0, mid.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
    return g;
}

// Fills the current path with a shade and strokes it with the outline.
void fillOutlined(cairo_t* cr, cairo_pattern_t* fill, double outline) {
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    inkStroke(cr, outline);
}

// A soft white gloss over the upper left of a round shape.
void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPlayPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

// ---- gun ------------------------------------------------------------------------------------------------

struct GunLook {
    RGB light, body, dark, trim;
};

GunLook gunLook(const std::string& stem) {
    if (stem.rfind("sandanpao", 0) == 0) return {{255, 196, 140}, {222, 104, 48}, {120, 44, 20}, kGold};
    if (stem.rfind("jiguangpao", 0) == 0) return {{200, 170, 255}, {112, 72, 196}, {52, 30, 104}, {120, 240, 255}};
    if (stem.rfind("dpxl", 0) == 0) return {{255, 150, 110}, {190, 40, 32}, {90, 16, 16}, {255, 200, 60}};
    return {kSteelLight, kSteel, kSteelDark, kGold};
}

// The gun body, muzzle down: a ring around the ready ball at the muzzle, a ring around the next ball at
// the back, joined by a body with side fins; the rings' middles are left clear so both balls show.
void paintGunBody(cairo_t* cr, int w, int h, const GunLook& look, int barrels) {
    const GunSeat ready = gunReadySeat(w, h), next = gunNextSeat(w, h);
    const double cx = w / 2.0, ringOut = kGunSeatClear + 4.2;
    cairo_push_group(cr);
    // Fins, body and rings as one outlined shape.
    cairo_new_path(cr);
    const double top = next.y, bottom = ready.y;
    const double mid = (top + bottom) / 2;
    cairo_move_to(cr, cx - 16, top + 6);
    cairo_line_to(cr, cx - 27, mid - 6);
    cairo_line_to(cr, cx - 27, mid + 8);
    cairo_line_to(cr, cx - 17, bottom - 8);
    cairo_line_to(cr, cx + 17, bottom - 8);
    cairo_line_to(cr, cx + 27, mid + 8);
    cairo_line_to(cr, cx + 27, mid - 6);
    cairo_line_to(cr, cx + 16, top + 6);
    cairo_close_path(cr);
    cairo_pattern_t* side = cairo_pattern_create_linear(cx - 27, 0, cx + 27, 0);
    cairo_pattern_add_color_stop_rgb(side, 0, look.light.r / 255.0, look.light.g / 255.0, look.light.b / 255.0);
    cairo_pattern_add_color_stop_rgb(side, 0.45, look.body.r / 255.0, look.body.g / 255.0, look.body.b / 255.0);
    cairo_pattern_add_color_stop_rgb(side, 1, look.dark.r / 255.0, look.dark.g / 255.0, look.dark.b / 255.0);
    fillOutlined(cr, side, 1.6);
    // Extra barrels of the triple gun along the sides of the muzzle.
    for (int b = 0; b < barrels; ++b) {
        const double bx = cx + (b == 0 ? -20 : 20);
        roundedRect(cr, bx - 4.5, mid - 2, 9, bottom - mid + 8, 3);
        fillOutlined(cr, shade(mid, bottom + 6, look.light, look.body, look.dark), 1.4);
    }
    for (int k = 0; k < 2; ++k) {
        const GunSeat s = k ? ready : next;
        const double r = k ? ringOut + 0.6 : ringOut;
        draw::circlePath(cr, s.x, s.y, r);
        cairo_pattern_t* g = cairo_pattern_create_radial(s.x - r * 0.4, s.y - r * 0.5, 1, s.x, s.y, r);
        cairo_pattern_add_color_stop_rgb(g, 0, look.light.r / 255.0, look.light.g / 255.0, look.light.b / 255.0);
        cairo_pattern_add_color_stop_rgb(g, 0.7, look.body.r / 255.0, look.body.g / 255.0, look.body.b / 255.0);
        cairo_pattern_add_color_stop_rgb(g, 1, look.dark.r / 255.0, look.dark.g / 255.0, look.dark.b / 255.0);
        fillOutlined(cr, g, 1.6);
    }
    // Trim: a bright band inside each ring and two rivets on the fins.
    for (const GunSeat& s : {next, ready}) {
        draw::circlePath(cr, s.x, s.y, kGunSeatClear + 1.6);
        source(cr, look.trim);
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
    for (double side2 : {-1.0, 1.0}) {
        draw::circlePath(cr, cx + side2 * 21.5, mid + 1, 1.8);
        fillInked(cr, look.trim, 0.8);
    }
    // A gloss stripe down the upper left of the body.
    roundedRect(cr, cx - 22, mid - 4, 3, 10, 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    // The seats: clear middles with a dark inner edge.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (const GunSeat& s : {next, ready}) {
        draw::circlePath(cr, s.x, s.y, kGunSeatClear);
        cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const GunSeat& s : {next, ready}) {
        draw::circlePath(cr, s.x, s.y, kGunSeatClear + 0.5);
        inkStroke(cr, 1.0);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

Picture drawGunPicture(const std::string& stem, int w, int h, int scale) {
    Canvas c(w, h, scale);
    paintGunBody(c.cr, w, h, gunLook(stem), stem.rfind("sandanpao", 0) == 0 ? 2 : 0);
    return c.picture();
}

// The glow under the muzzle (the gun's mask, drawn under the balls): a soft halo in the gun's trim colour
// around the place of the ready ball.
Picture drawGunGlow(const std::string& stem, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const GunLook look = gunLook(stem);
    // The mask's anchor puts the ready ball 0.345 points right of its centre and 6.45 above it (y down).
    const double x = w / 2.0 + 0.345, y = h / 2.0 + 26.91 - 27.37;
    const double r = std::min({x, w - x, y, h - y}) - 0.5;
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, look.dark.r / 255.0, look.dark.g / 255.0, look.dark.b / 255.0, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 0.62, look.dark.r / 255.0, look.dark.g / 255.0, look.dark.b / 255.0, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 0.75, look.trim.r / 255.0, look.trim.g / 255.0, look.trim.b / 255.0, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 1, look.trim.r / 255.0, look.trim.g / 255.0, look.trim.b / 255.0, 0);
    draw::circlePath(cr, x, y, r);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    return c.picture();
}

// The gun's shadow on the board: a soft dark oval, a little down and to the right.
Picture drawGunShadow(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_translate(cr, w * 0.53, h * 0.54);
    cairo_scale(cr, w * 0.42, h * 0.44);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.08, 0.04, 0.12, 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0.08, 0.04, 0.12, 0.32);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.08, 0.04, 0.12, 0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPlayPi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    return c.picture();
}

// ---- aim pointer, big gun, fire cannon ------------------------------------------------------------------

// The aim beam (white, tinted by the game): bright at the gun, fading out along its length, soft at its
// sides, with a round tip. It is stretched along its height to the aimed ball.
Picture drawAimBeam(int w, int h, int scale, bool thin) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0;
    cairo_pattern_t* across = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(across, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(across, thin ? 0.3 : 0.25, 1, 1, 1, thin ? 0.5 : 0.35);
    cairo_pattern_add_color_stop_rgba(across, 0.5, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(across, thin ? 0.7 : 0.75, 1, 1, 1, thin ? 0.5 : 0.35);
    cairo_pattern_add_color_stop_rgba(across, 1, 1, 1, 1, 0);
    cairo_pattern_t* along = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(along, 0, 0, 0, 0, 0.15);
    cairo_pattern_add_color_stop_rgba(along, 1, 0, 0, 0, 0.95);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_set_source(cr, across);
    cairo_mask(cr, along);
    cairo_pattern_destroy(across);
    cairo_pattern_destroy(along);
    cairo_reset_clip(cr);
    if (!thin) {  // the tip
        draw::circlePath(cr, cx, w / 2.0, w / 2.0 - 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
        cairo_fill(cr);
    }
    return c.picture();
}

// The big gun's barrel (white, tinted red by the game, anchored at its foot): a tapered tube with bands.
Picture drawBigGunBarrel(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0;
    cairo_move_to(cr, cx - w * 0.28, h - 1);
    cairo_line_to(cr, cx - w * 0.4, 3);
    cairo_line_to(cr, cx + w * 0.4, 3);
    cairo_line_to(cr, cx + w * 0.28, h - 1);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.85, 0.85, 0.88);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.55, 0.6);
    fillOutlined(cr, g, 1.4);
    for (double y : {8.0, h * 0.45, h - 8.0}) {
        cairo_rectangle(cr, cx - w * 0.42, y - 2, w * 0.84, 4);
        fillInked(cr, {200, 200, 210}, 1);
    }
    return c.picture();
}

// The big gun's base: a round turret plate.
Picture drawBigGunBase(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, w / 2.0 - 1.5, h / 2.0 - 1.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPlayPi);
    cairo_restore(cr);
    fillOutlined(cr, shade(0, h, playLighter(kSteel, 0.4), kSteel, kSteelDark), 1.6);
    draw::circlePath(cr, w / 2.0, h / 2.0, std::min(w, h) * 0.28);
    fillOutlined(cr, shade(h * 0.2, h * 0.8, {255, 140, 120}, {210, 50, 40}, {110, 20, 20}), 1.4);
    gloss(cr, w * 0.36, h * 0.3, w * 0.16, h * 0.1, 0.35);
    return c.picture();
}

// The big gun's wave: a bright crescent (flipped by the game), rising and growing from the muzzle.
Picture drawBigGunWave(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h - 2);
    cairo_scale(cr, w / 2.0 - 2, h - 4);
    cairo_arc(cr, 0, 0, 1, kPlayPi, 2 * kPlayPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 0.85, 0.8, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return c.picture();
}

// The fireball: a white-hot core in orange and red, with flame tongues trailing behind (up).
Picture drawFireball(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0, cy = h * 0.6, r = std::min(w, h) * 0.3;
    for (int i = 0; i < 7; ++i) {  // flame tongues
        const double a = -kPlayPi / 2 + (i - 3) * 0.32, len = r * (2.0 - std::abs(i - 3) * 0.28);
        cairo_move_to(cr, cx + r * 0.8 * std::cos(a - 0.5), cy + r * 0.8 * std::sin(a - 0.5));
        cairo_curve_to(cr, cx + len * 0.7 * std::cos(a - 0.2), cy + len * 0.7 * std::sin(a - 0.2),
                       cx + len * std::cos(a), cy + len * std::sin(a), cx + len * std::cos(a), cy + len * std::sin(a));
        cairo_curve_to(cr, cx + len * 0.7 * std::cos(a + 0.2), cy + len * 0.7 * std::sin(a + 0.2),
                       cx + r * 0.8 * std::cos(a + 0.5), cy + r * 0.8 * std::sin(a + 0.5), cx, cy);
        cairo_close_path(cr);
    }
    cairo_pattern_t* flame = cairo_pattern_create_radial(cx, cy, r * 0.3, cx, cy, r * 2.1);
    cairo_pattern_add_color_stop_rgba(flame, 0, 1, 0.85, 0.3, 1);
    cairo_pattern_add_color_stop_rgba(flame, 0.5, 0.98, 0.42, 0.1, 0.95);
    cairo_pattern_add_color_stop_rgba(flame, 1, 0.75, 0.1, 0.05, 0.6);
    cairo_set_source(cr, flame);
    cairo_fill(cr);
    cairo_pattern_destroy(flame);
    draw::circlePath(cr, cx, cy, r);
    cairo_pattern_t* core = cairo_pattern_create_radial(cx - r * 0.25, cy - r * 0.25, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(core, 0, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgb(core, 0.45, 1, 0.85, 0.3);
    cairo_pattern_add_color_stop_rgb(core, 1, 0.95, 0.35, 0.08);
    cairo_set_source(cr, core);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(core);
    source(cr, {140, 30, 10});
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    return c.picture();
}

// ---- score bar ------------------------------------------------------------------------------------------

// The bar's panel across the bottom (a dark panel whose lower edge runs off the picture), with one well
// behind the level number (from x 173.75) and the score (centred on 227.25), long enough for a six-figure
// score and ending under the pause button.
Picture drawBarPanel(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    draw::panel(cr, {0, 1, double(w), h + 20.0}, draw::PanelKind::Dark, draw::kRadiusLarge);
    draw::roundedRect(cr, {162, 18, 112, 22}, 10);
    draw::setSource(cr, draw::withAlpha(draw::kNight, 0.6));
    cairo_fill_preserve(cr);
    draw::setSource(cr, draw::withAlpha(draw::kTextLight, 0.18));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return c.picture();
}

// The progress bar's trough (under the filling), its gold filling, and its frame over both (a rim with a
// clear middle).
Picture drawBarTrough(int w, int h, int scale) {
    Canvas c(w, h, scale);
    draw::barTrough(c.cr, {0, 0, double(w), double(h)});
    return c.picture();
}

Picture drawBarRim(int w, int h, int scale) {
    Canvas c(w, h, scale);
    draw::frame(c.cr, {0, 0, double(w), double(h)}, draw::kPanelEdge, h / 2.0);
    return c.picture();
}

Picture drawBarFill(int w, int h, int scale) {
    Canvas c(w, h, scale);
    draw::barFill(c.cr, {0, 0, double(w), double(h)}, draw::kAccent, 1.0);
    return c.picture();
}

// The pointer at a star's place on the bar: a small pin, gold when lit, muted when not.
Picture drawBarPin(int w, int h, int scale, bool lit) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0;
    cairo_move_to(cr, cx - 3.5, 2);
    cairo_line_to(cr, cx + 3.5, 2);
    cairo_line_to(cr, cx + 3.5, h * 0.55);
    cairo_line_to(cr, cx, h - 2);
    cairo_line_to(cr, cx - 3.5, h * 0.55);
    cairo_close_path(cr);
    const RGB base = lit ? kGold : playRgb(draw::kMuted);
    fillOutlined(cr, shade(2, h - 2, playLighter(base, 0.5), base, playDarker(base, 0.3)), draw::kOutline * 0.8);
    return c.picture();
}

// A star mark: the library's star, filled when lit.
Picture drawStarMark(int w, int h, int scale, bool lit) {
    Canvas c(w, h, scale);
    draw::star(c.cr, {0, 0, double(w), double(h)}, lit);
    return c.picture();
}

// The pause button: a round gold button with two bars.
Picture drawPauseButton(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double r = std::min(w, h) / 2.0;
    draw::button(cr, {0, 0, double(w), double(h)}, draw::kAccentDeep, false, r);
    for (double dx : {-r * 0.26, r * 0.26}) {
        draw::roundedRect(cr, {w / 2.0 + dx - r * 0.12, h / 2.0 - r * 0.45, r * 0.24, r * 0.8}, r * 0.08);
        draw::setSource(cr, draw::kTextLight);
        cairo_fill_preserve(cr);
        draw::setSource(cr, draw::kInk);
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
    }
    return c.picture();
}

// ---- words ----------------------------------------------------------------------------------------------

// The magic names by code (8 is shown as 7), the gift-hit names by kind, the praise words.
const char* magicName(int code) {
    switch (code) {
        case 1: return "Slow";
        case 3: return "Stop";
        case 4: return "Back";
        case 5: return "Bomb!";
        case 6: return "Aim";
        case 7: return "Double";
        case 9: return "Laser";
        case 10: return "Copy";
        case 11: return "Twin";
        case 23: return "Thaw";
        default: return "Magic";
    }
}
const char* giftName(int kind) { return kind == 4 ? "Recolor" : kind == 5 ? "Rainbow" : "Big gun"; }
constexpr const char* kPraise[] = {"Great!", "Super!", "Amazing!", "Awesome!", "Fantastic!", "Excellent!", "Wonderful!"};

// A word label of a colour in the display face, shaded from light to the colour, with the ink outline
// and shadow; the number the game puts on it goes in the space to the right of `textWidth`. A point of
// margin keeps the smoothing inside the picture.
Picture drawWord(const std::string& text, int w, int h, int scale, RGB colour, double textWidth, double outline) {
    Canvas c(w, h, scale);
    draw::TextStyle st;
    const draw::Colour tint{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1};
    st.top = draw::lighter(tint, 0.6);
    st.bottom = tint;
    st.outline = outline / 2;
    draw::text(c.cr, text, {1, 1, textWidth - 2, h - 2.0}, st);
    return c.picture();
}

// One win letter: big, gold, the library's title.
Picture drawWinLetter(const std::string& glyph, int w, int h, int scale) {
    Canvas c(w, h, scale);
    draw::title(c.cr, glyph, {1, 1, w - 2.0, h - 2.0});
    return c.picture();
}

// ---- field pieces ---------------------------------------------------------------------------------------

// A balloon of a ball colour with its knot and string.
Picture drawBalloon(int index, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const RGB base = ballColor(index % 7 + 1);
    const double cx = w / 2.0, bh = h * 0.72, r = w / 2.0 - 1.5;
    cairo_move_to(cr, cx, bh + 2);
    cairo_curve_to(cr, cx - 3, bh + 6, cx + 3, bh + 9, cx - 1, h - 1);
    source(cr, kPlayInk, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, bh - 1);
    cairo_line_to(cr, cx + 2.5, bh + 3);
    cairo_line_to(cr, cx - 2.5, bh + 3);
    cairo_close_path(cr);
    fillOutlined(cr, shade(bh, bh + 3, base, base, playDarker(base, 0.3)), 1);
    cairo_save(cr);
    cairo_translate(cr, cx, bh / 2.0 + 0.5);
    cairo_scale(cr, r, bh / 2.0 - 0.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPlayPi);
    cairo_restore(cr);
    fillOutlined(cr, shade(1, bh, playLighter(base, 0.45), base, playDarker(base, 0.3)), 1.3);
    gloss(cr, cx - r * 0.38, bh * 0.3, r * 0.22, bh * 0.13, 0.6);
    return c.picture();
}

// A bonus drop: a gold orb with the sign of its kind.
Picture drawDrop(int kind, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 1.2;
    draw::coin(cr, {0, 0, double(w), double(h)});
    const RGB ink{110, 56, 8};
    source(cr, ink);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double s = r * 0.45;
    switch (kind) {
        case 0:  // balls back: an arrow turning back
            cairo_arc_negative(cr, cx, cy + 1, s, 0.2, kPlayPi * 1.2);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - s * 1.35, cy - s * 0.1);
            cairo_line_to(cr, cx - s * 0.85, cy - s * 0.9);
            cairo_line_to(cr, cx - s * 0.3, cy - s * 0.15);
            cairo_stroke(cr);
            break;
        case 1:  // slow: an hourglass
            cairo_move_to(cr, cx - s * 0.7, cy - s);
            cairo_line_to(cr, cx + s * 0.7, cy - s);
            cairo_line_to(cr, cx - s * 0.7, cy + s);
            cairo_line_to(cr, cx + s * 0.7, cy + s);
            cairo_close_path(cr);
            cairo_stroke(cr);
            break;
        case 2:  // stop: two bars
            for (double dx : {-s * 0.45, s * 0.45}) {
                cairo_move_to(cr, cx + dx, cy - s * 0.8);
                cairo_line_to(cr, cx + dx, cy + s * 0.8);
            }
            cairo_stroke(cr);
            break;
        case 3:  // aim line: a crosshair
            draw::circlePath(cr, cx, cy, s * 0.75);
            cairo_move_to(cr, cx, cy - s * 1.2);
            cairo_line_to(cr, cx, cy + s * 1.2);
            cairo_move_to(cr, cx - s * 1.2, cy);
            cairo_line_to(cr, cx + s * 1.2, cy);
            cairo_stroke(cr);
            break;
        case 4:  // recolour: three coloured dots
            for (int k = 0; k < 3; ++k) {
                const double a = -kPlayPi / 2 + k * 2 * kPlayPi / 3;
                draw::circlePath(cr, cx + s * 0.7 * std::cos(a), cy + s * 0.7 * std::sin(a), s * 0.45);
                source(cr, ballColor(k * 2 + 1));
                cairo_fill_preserve(cr);
                source(cr, ink);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
            break;
        case 5:  // rainbow ball: a rainbow arc
            cairo_set_line_width(cr, 1.6);
            for (int k = 0; k < 4; ++k) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy + s * 0.6, s * (1.3 - k * 0.3), kPlayPi, 2 * kPlayPi);
                source(cr, ballColor(k + 1));
                cairo_stroke(cr);
            }
            break;
        default:  // big gun: a bolt
            cairo_move_to(cr, cx + s * 0.3, cy - s * 1.2);
            cairo_line_to(cr, cx - s * 0.6, cy + s * 0.15);
            cairo_line_to(cr, cx + s * 0.05, cy + s * 0.15);
            cairo_line_to(cr, cx - s * 0.3, cy + s * 1.2);
            cairo_line_to(cr, cx + s * 0.6, cy - s * 0.15);
            cairo_line_to(cr, cx - s * 0.05, cy - s * 0.15);
            cairo_close_path(cr);
            source(cr, {255, 250, 230});
            cairo_fill_preserve(cr);
            source(cr, ink);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            break;
    }
    return c.picture();
}

// An end head: a butterfly seen from above, its wings open at frame 0 and nearly shut at frame 4.
Picture drawButterfly(int frame, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0, cy = h / 2.0, open = 1.0 - 0.18 * frame;
    const RGB wing{250, 120, 190}, wingDark{170, 50, 130};
    for (double side : {-1.0, 1.0}) {
        for (int k = 0; k < 2; ++k) {  // fore and hind wing
            cairo_save(cr);
            cairo_translate(cr, cx, cy + (k ? 2.5 : -1.5));
            cairo_scale(cr, side * open, 1);
            cairo_translate(cr, k ? 4.8 : 5.6, 0);
            cairo_scale(cr, k ? 4.6 : 5.8, k ? 4.2 : 5.6);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPlayPi);
            cairo_restore(cr);
            fillOutlined(cr, shade(1, h - 1, playLighter(wing, 0.45), wing, wingDark), 1.1);
        }
        draw::circlePath(cr, cx + side * open * 6, cy - 1.8, 1.5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_fill(cr);
    }
    roundedRect(cr, cx - 1.4, cy - 6, 2.8, 12, 1.4);
    fillOutlined(cr, shade(cy - 6, cy + 6, {120, 80, 110}, {70, 40, 70}, {40, 20, 40}), 0.8);
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, cx, cy - 5.5);
        cairo_line_to(cr, cx + side * 3, cy - 8.5);
    }
    inkStroke(cr, 0.8);
    return c.picture();
}

// The animations sheet's own frame (the sheet is loaded with the level; its effects are drawn elsewhere): a
// small gold twinkle in a soft glow, a four-pointed white star with a gold rim, clear of the edges.
Picture drawTwinkle(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 1;
    draw::glow(cr, {cx - r, cy - r, 2 * r, 2 * r}, draw::withAlpha(draw::kAccent, 0.75));
    for (int pass = 0; pass < 2; ++pass) {
        const double R = pass == 0 ? r * 0.92 : r * 0.62, in = R * 0.2;
        cairo_new_path(cr);
        for (int k = 0; k < 8; ++k) {
            const double a = k * kPlayPi / 4 - kPlayPi / 2, rr = k % 2 ? in : R;
            if (k == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(cr);
        draw::setSource(cr, pass == 0 ? draw::kAccent : draw::kTextLight);
        cairo_fill(cr);
    }
    return c.picture();
}

// The end-hole warning: the library's "not good" signal.
Picture drawWarning(int w, int h, int scale) {
    Canvas c(w, h, scale);
    draw::signal(c.cr, {0, 0, double(w), double(h)}, false);
    return c.picture();
}

// The swap picture: a ring of the ball's colour (a rainbow for 8) with two arrows chasing round it.
Picture drawSwap(int colour, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 3.5;
    for (int k = 0; k < 2; ++k) {
        const double a0 = k * kPlayPi + 0.35, a1 = a0 + kPlayPi - 0.7;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, a0, a1);
        source(cr, kPlayInk);
        cairo_set_line_width(cr, 4.6);
        cairo_stroke_preserve(cr);
        source(cr, colour == 8 ? ballColor(k * 3 + 1) : playLighter(ballColor(colour), 0.2));
        cairo_set_line_width(cr, 2.6);
        cairo_stroke(cr);
        // Arrow head at the end of the arc.
        const double ex = cx + r * std::cos(a1), ey = cy + r * std::sin(a1);
        const double tx = -std::sin(a1), ty = std::cos(a1);  // direction of travel
        const double nx = std::cos(a1), ny = std::sin(a1);
        cairo_move_to(cr, ex + tx * 4, ey + ty * 4);
        cairo_line_to(cr, ex - tx * 1.5 + nx * 3.6, ey - ty * 1.5 + ny * 3.6);
        cairo_line_to(cr, ex - tx * 1.5 - nx * 3.6, ey - ty * 1.5 - ny * 3.6);
        cairo_close_path(cr);
        fillInked(cr, colour == 8 ? ballColor(k * 3 + 1) : playLighter(ballColor(colour), 0.2), 1);
    }
    return c.picture();
}

// A clear spark (particle texture): a four-pointed star of a ball colour with a white heart.
Picture drawSpark(int colour, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
    const RGB base = colour == 8 ? RGB{190, 235, 255} : playLighter(ballColor(colour), 0.15);
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        const double a = -kPlayPi / 2 + i * kPlayPi / 4, rr = i % 2 ? r * 0.28 : r * 0.98;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.3, base.r / 255.0, base.g / 255.0, base.b / 255.0, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, base.r / 255.0, base.g / 255.0, base.b / 255.0, 0.2);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    return c.picture();
}

bool playStartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

std::string playStem(const std::string& name) {
    std::string s = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    const std::size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

}  // namespace

const char* endLetter(const std::string& name) {
    // The four letters pop in one after the other and read as one word: the level is done.
    static constexpr const char* kLetters[][2] = {
        {"end-guan.png", "D"}, {"end-ka.png", "O"}, {"end-wan.png", "N"}, {"end-cheng.png", "E"}};
    for (const auto& l : kLetters)
        if (name == l[0]) return l[1];
    return nullptr;
}

GunSeat gunReadySeat(int width, int height) { return {width / 2.0, height / 2.0 + 27.37}; }
GunSeat gunNextSeat(int width, int height) { return {width / 2.0, height / 2.0 - 19.32}; }

bool drawPlayArt(const std::string& name, int w, int h, int scale, Picture* out) {
    const std::string stem = playStem(name);
    int a = 0, b = 0;
    char tail = 0;
    if (stem == "pao" || stem == "sandanpao" || stem == "jiguangpao" || stem == "dpxl_dapao")
        return *out = drawGunPicture(stem, w, h, scale), true;
    if (stem == "pao2" || stem == "sandanpao2" || stem == "jiguangpao2" || stem == "dpxl_dapao2")
        return *out = drawGunGlow(stem, w, h, scale), true;
    if (stem == "touying") return *out = drawGunShadow(w, h, scale), true;
    if (stem == "pointer" || stem == "xian") return *out = drawAimBeam(w, h, scale, stem == "xian"), true;
    if (stem == "bigGun") return *out = drawBigGunBarrel(w, h, scale), true;
    if (stem == "bigGunBase") return *out = drawBigGunBase(w, h, scale), true;
    if (stem == "bigGunWave") return *out = drawBigGunWave(w, h, scale), true;
    if (stem == "dpxl_huoqiu") return *out = drawFireball(w, h, scale), true;
    if (stem == "blue") return *out = drawBarPanel(w, h, scale), true;
    if (stem == "jindu3") return *out = drawBarTrough(w, h, scale), true;
    if (stem == "jindu1") return *out = drawBarRim(w, h, scale), true;
    if (stem == "jindu2") return *out = drawBarFill(w, h, scale), true;
    if (stem == "chi1" || stem == "chi2") return *out = drawBarPin(w, h, scale, stem == "chi1"), true;
    if (stem == "caomei1" || stem == "caomei2") return *out = drawStarMark(w, h, scale, stem == "caomei1"), true;
    if (stem == "pause") return *out = drawPauseButton(w, h, scale), true;
    if (std::sscanf(stem.c_str(), "lim%d-%d%c", &a, &b, &tail) == 2)
        return *out = drawWord(magicName(a), w, h, scale, ballColor(b), w, 2.4), true;
    // The combo, chain and gap pictures carry their number to the right of the word.
    if (std::sscanf(stem.c_str(), "ljjf%d%c", &b, &tail) == 1)
        return *out = drawWord("Combo", w, h, scale, ballColor(b), w / 2.0 + 27, 2.4), true;
    if (std::sscanf(stem.c_str(), "zh%d%c", &b, &tail) == 1)
        return *out = drawWord("Chain", w, h, scale, ballColor(b), w / 2.0 + 14, 2.2), true;
    if (std::sscanf(stem.c_str(), "qkjf%d%c", &b, &tail) == 1)
        return *out = drawWord("Gap", w, h, scale, ballColor(b), w / 2.0 + 13, 2.4), true;
    if (std::sscanf(stem.c_str(), "lom%d-%d%c", &a, &b, &tail) == 2)
        return *out = drawWord(giftName(a), w, h, scale, ballColor(b), w, 2.4), true;
    if (std::sscanf(stem.c_str(), "wLabel-%d%c", &a, &tail) == 1 && a >= 0 && a < 7)
        return *out = drawWord(kPraise[a], w, h, scale, ballColor(a + 1), w, 3.0), true;
    if (playStartsWith(stem, "end-")) {
        const char* letter = endLetter(stem + ".png");
        if (!letter) return false;
        return *out = drawWinLetter(letter, w, h, scale), true;
    }
    if (std::sscanf(stem.c_str(), "balloon%d%c", &a, &tail) == 1) return *out = drawBalloon(a, w, h, scale), true;
    if (std::sscanf(stem.c_str(), "om%d%c", &a, &tail) == 1) return *out = drawDrop(a, w, h, scale), true;
    if (std::sscanf(stem.c_str(), "butterfly_%d%c", &a, &tail) == 1)
        return *out = drawButterfly(std::clamp(a, 0, 4), w, h, scale), true;
    if (stem == "endWaring") return *out = drawWarning(w, h, scale), true;
    if (stem == "donghua") return *out = drawTwinkle(w, h, scale), true;
    if (std::sscanf(stem.c_str(), "replaceBall%d%c", &a, &tail) == 1) return *out = drawSwap(a, w, h, scale), true;
    if (std::sscanf(stem.c_str(), "c1-%d%c", &a, &tail) == 1) return *out = drawSpark(a, w, h, scale), true;
    return false;
}

}  // namespace content

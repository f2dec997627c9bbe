#include "art/BallArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace {

constexpr double kPi = std::numbers::pi;

// How one colour's ball is dressed. The body keeps the display colour; what differs by colour is how light
// the body is shaded, whether the band is light or dark, and how wide: the pairs that collapse for
// colour-blind players (orange–brown, green–orange, blue–purple, red–orange) then still differ in lightness
// and in pattern. Dark-banded balls also carry a thin light seam in the middle of the band (a shape cue).
struct BallLook {
    double body;        // multiplies the lit body colour
    double bandHalf;    // half the band's width (unit sphere)
    RGB bandTo;         // the colour the band goes towards
    double bandMix;     // and how far
    bool seam;          // a thin light line along the middle of the band (dark bands)
    double spotRadius;  // the spot on one side (squared radius on the unit sphere)
    double hoopHalf;    // half the width of the hoop round the turning axis (0: none); it stays in place
    RGB hoopTo;         // the colour the hoop goes towards
    double hoopMix;     // and how far
    RGB spotTo;         // the spot's colour and how far it goes there
    double spotMix;
};

constexpr RGB kWhite{255, 255, 255}, kBlack{0, 0, 0};

BallLook lookOf(int colour) {
    switch (colour) {
        case 1: return {0.93, 0.22, {230, 195, 255}, 0.60, false, 0.12, 0.12, {220, 190, 255}, 0.55, kBlack, 0.65};   // red: pale pink band, lilac hoop
        case 2: return {1.00, 0.18, kWhite, 0.60, false, 0.12, 0.0, kWhite, 0.0, kBlack, 0.65};                       // yellow
        case 3: return {1.04, 0.30, kWhite, 0.72, false, 0.12, 0.16, kWhite, 0.60, kBlack, 0.65};                     // green: wide light band and hoop
        case 4: return {1.04, 0.26, kWhite, 0.70, false, 0.12, 0.12, kWhite, 0.55, kBlack, 0.65};                     // blue: light band and hoop
        case 5: return {0.92, 0.24, kBlack, 0.55, true, 0.12, 0.10, kBlack, 0.45, kWhite, 0.5};                       // purple: dark band
        case 6: return {1.00, 0.16, {255, 240, 200}, 0.80, false, 0.12, 0.10, kWhite, 0.5, kBlack, 0.65};             // orange: bright band and hoop
        case 7: return {0.78, 0.26, kBlack, 0.62, true, 0.16, 0.14, kBlack, 0.60, kBlack, 0.5};                       // brown: dark band, hoop and spot
        default: return {1.00, 0.22, kWhite, 0.65, false, 0.12, 0.0, kWhite, 0.0, kBlack, 0.65};
    }
}

struct Shade {
    double r, g, b;
};

// Sphere lighting of a point (x, y on the picture, unit radius) lit from the upper left: diffuse factor and
// the highlight's added light (0..255).
void lightAt(double x, double y, double z, double* diffuse, double* specular) {
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    const double lambert = std::max(0.0, x * lx + y * ly + z * lz);
    *diffuse = 0.32 + 0.72 * lambert;
    const double hx = lx, hy = ly, hz = lz + 1.0;  // half vector towards the viewer
    const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double h1 = std::max(0.0, (x * hx + y * hy + z * hz) / hn);
    const double h2 = h1 * h1, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8, h32 = h16 * h16;
    *specular = h32 * h8 * 210;
}

// Renders a sphere of the picture's size with 3 × 3 samples a pixel; `surface` gives the colour of the point
// (x, y, z) of the unit sphere as seen (before lighting). A thin dark rim outlines the ball.
Picture sphere(int size, int scale, const std::function<Shade(double, double, double)>& surface) {
    Picture p(size, size);
    const double radius = size / 2.0 - 0.5 * scale;
    const int sub = 3;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < sub; ++sy) {
                for (int sx = 0; sx < sub; ++sx) {
                    const double x = (px + (sx + 0.5) / sub - size / 2.0) / radius;
                    const double y = (py + (sy + 0.5) / sub - size / 2.0) / radius;
                    const double d2 = x * x + y * y;
                    if (d2 > 1.0) continue;
                    const double z = std::sqrt(1.0 - d2);
                    Shade c = surface(x, y, z);
                    double diffuse = 0, specular = 0;
                    lightAt(x, y, z, &diffuse, &specular);
                    // The outline: the last 6 % of the radius goes towards the library's ink.
                    const double rim = 0.5 * std::clamp((std::sqrt(d2) - 0.94) / 0.06, 0.0, 1.0);
                    r += std::min(255.0, c.r * diffuse + specular) * (1 - rim) + 255 * draw::kInk.r * rim;
                    g += std::min(255.0, c.g * diffuse + specular) * (1 - rim) + 255 * draw::kInk.g * rim;
                    b += std::min(255.0, c.b * diffuse + specular) * (1 - rim) + 255 * draw::kInk.b * rim;
                    a += 1;
                }
            }
            if (a == 0) continue;
            uint8_t* o = p.at(px, py);
            o[0] = static_cast<uint8_t>(std::lround(r / a));
            o[1] = static_cast<uint8_t>(std::lround(g / a));
            o[2] = static_cast<uint8_t>(std::lround(b / a));
            o[3] = static_cast<uint8_t>(std::lround(255.0 * a / (sub * sub)));
        }
    }
    return p;
}

// The surface colour of a ball of `colour` turned by `angle` about the x axis: body, band and spot.
Shade ballSurface(int colour, double angle, double x, double y, double z) {
    const RGB base = ballColor(colour);
    const BallLook look = lookOf(colour);
    const double ca = std::cos(angle), sa = std::sin(angle);
    // The point on the turned ball: rotate the view normal back about the x axis.
    const double by = y * ca - z * sa, bz = y * sa + z * ca;
    Shade c{base.r * look.body, base.g * look.body, base.b * look.body};
    auto towards = [](Shade c, RGB to, double m) {
        return Shade{c.r * (1 - m) + to.r * m, c.g * (1 - m) + to.g * m, c.b * (1 - m) + to.b * m};
    };
    const double band = std::fabs(by);
    if (band < look.bandHalf) {
        c = towards(c, look.bandTo, look.bandMix);
        if (look.seam && band < look.bandHalf * 0.22) c = towards(c, kWhite, 0.5);
    }
    if (std::fabs(x) < look.hoopHalf) c = towards(c, look.hoopTo, look.hoopMix);  // the hoop round the axis
    const double sx0 = x, sy0 = by - 0.62, sz0 = bz - 0.78;  // the spot on one side
    if (sx0 * sx0 + sy0 * sy0 + sz0 * sz0 < look.spotRadius) {
        c = towards(c, look.spotTo, look.spotMix);
    }
    return c;
}

void setRGBA(cairo_t* cr, double r, double g, double b, double a) { cairo_set_source_rgba(cr, r, g, b, a); }

// A stroked path drawn as light: a wide faint pass, then the line itself (for additive overlays).
void glowStroke(cairo_t* cr, double width, double r, double g, double b, double a = 1.0) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width * 2.6);
    setRGBA(cr, r, g, b, 0.25 * a);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    setRGBA(cr, r, g, b, a);
    cairo_stroke(cr);
}

void glowFill(cairo_t* cr, double r, double g, double b, double a = 1.0) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2.4);
    setRGBA(cr, r, g, b, 0.25 * a);
    cairo_stroke_preserve(cr);
    setRGBA(cr, r, g, b, a);
    cairo_fill(cr);
}

// An arrow head at (x, y) pointing along `angle`.
void arrowHead(cairo_t* cr, double x, double y, double angle, double size) {
    cairo_move_to(cr, x + std::cos(angle) * size, y + std::sin(angle) * size);
    cairo_line_to(cr, x + std::cos(angle + 2.5) * size, y + std::sin(angle + 2.5) * size);
    cairo_line_to(cr, x + std::cos(angle - 2.5) * size, y + std::sin(angle - 2.5) * size);
    cairo_close_path(cr);
}

// A "×n" multiplier mark drawn from strokes (a cross and a digit 2 or 3), centred.
void multiplierMark(cairo_t* cr, int n, double cx, double cy, double h) {
    const double s = h / 2;
    cairo_move_to(cr, cx - s * 1.25, cy - s * 0.35);
    cairo_line_to(cr, cx - s * 0.55, cy + s * 0.35);
    cairo_move_to(cr, cx - s * 0.55, cy - s * 0.35);
    cairo_line_to(cr, cx - s * 1.25, cy + s * 0.35);
    const double dx = cx + s * 0.45, top = cy - s, w = s * 0.8;
    if (n == 2) {
        cairo_move_to(cr, dx - w / 2, top + s * 0.4);
        cairo_curve_to(cr, dx - w / 2, top - s * 0.05, dx + w / 2, top - s * 0.05, dx + w / 2, top + s * 0.45);
        cairo_curve_to(cr, dx + w / 2, top + s * 0.9, dx - w / 2, top + s * 1.4, dx - w / 2, cy + s);
        cairo_line_to(cr, dx + w / 2 + s * 0.05, cy + s);
    } else {
        cairo_move_to(cr, dx - w / 2, top + s * 0.2);
        cairo_curve_to(cr, dx - w / 4, top - s * 0.1, dx + w / 2, top, dx + w / 2, top + s * 0.45);
        cairo_curve_to(cr, dx + w / 2, cy - s * 0.1, dx, cy, dx - w / 6, cy);
        cairo_move_to(cr, dx - w / 6, cy);
        cairo_curve_to(cr, dx + w * 0.6, cy, dx + w * 0.6, cy + s, dx, cy + s);
        cairo_curve_to(cr, dx - w / 4, cy + s, dx - w / 2, cy + s * 0.9, dx - w / 2, cy + s * 0.75);
    }
}

// The light marks of the effects (drawn additively over the magic face). `t` runs 0 → 1 over the frames;
// frame 0 (t = 0) is the mark at rest, the one a ball shows between runs.
void effectMark(cairo_t* cr, int code, double t, double w) {
    const double c = w / 2, u = w / 26.0;  // u: one point of the 26-point ball
    const double pulse = std::sin(t * kPi);
    switch (code) {
        case 1: {  // slow: a gauge whose needle falls back
            cairo_arc(cr, c, c + 2 * u, 8 * u, kPi * 1.05, kPi * 1.95);
            glowStroke(cr, 1.6 * u, 0.75, 0.95, 1.0);
            const double a = kPi * (1.55 - 0.4 * pulse - 0.1);
            cairo_move_to(cr, c, c + 2 * u);
            cairo_line_to(cr, c + std::cos(a) * 7 * u, c + 2 * u + std::sin(a) * 7 * u);
            glowStroke(cr, 1.8 * u, 1, 1, 1);
            draw::circlePath(cr, c, c + 2 * u, 1.6 * u);
            glowFill(cr, 1, 1, 1);
            break;
        }
        case 3: {  // stop: two bars in a ring
            draw::circlePath(cr, c, c, (8.5 + 1.0 * pulse) * u);
            glowStroke(cr, 1.4 * u, 1.0, 0.85, 0.85);
            for (double dx : {-2.6, 2.6}) {
                cairo_rectangle(cr, c + dx * u - 1.3 * u, c - 4.5 * u, 2.6 * u, 9 * u);
                glowFill(cr, 1, 1, 1);
            }
            break;
        }
        case 4: {  // back: an arrow running back round the ball
            const double turn = -t * 2 * kPi;
            cairo_arc_negative(cr, c, c, 7 * u, turn - 0.3, turn - 0.3 - 1.6 * kPi);
            glowStroke(cr, 2.0 * u, 0.85, 1.0, 0.85);
            const double end = turn - 0.3 - 1.6 * kPi;
            arrowHead(cr, c + std::cos(end) * 7 * u, c + std::sin(end) * 7 * u, end - kPi / 2, 4.2 * u);
            glowFill(cr, 1, 1, 1);
            break;
        }
        case 5: {  // big bomb: a round bomb, its fuse and a spark
            draw::circlePath(cr, c - 1 * u, c + 1.5 * u, 6 * u);
            glowStroke(cr, 1.6 * u, 1.0, 0.9, 0.7);
            cairo_move_to(cr, c + 3 * u, c - 3 * u);
            cairo_curve_to(cr, c + 4 * u, c - 5 * u, c + 4.5 * u, c - 5 * u, c + 5 * u, c - 6 * u);
            glowStroke(cr, 1.3 * u, 1, 1, 0.9);
            const double s = (1.6 + 1.4 * pulse) * u;
            for (int k = 0; k < 4; ++k) {
                const double a = k * kPi / 4 + t * kPi;
                cairo_move_to(cr, c + 5 * u - std::cos(a) * s, c - 6 * u - std::sin(a) * s);
                cairo_line_to(cr, c + 5 * u + std::cos(a) * s, c - 6 * u + std::sin(a) * s);
            }
            glowStroke(cr, 1.0 * u, 1, 0.95, 0.5);
            break;
        }
        case 6: {  // aim line: a sight and its line
            draw::circlePath(cr, c, c, 6 * u);
            glowStroke(cr, 1.4 * u, 0.8, 1.0, 0.9);
            const double reach = (9 + 2 * pulse) * u;
            cairo_move_to(cr, c, c - reach);
            cairo_line_to(cr, c, c + reach);
            cairo_move_to(cr, c - reach, c);
            cairo_line_to(cr, c + reach, c);
            glowStroke(cr, 1.2 * u, 1, 1, 1);
            draw::circlePath(cr, c, c, 1.4 * u);
            glowFill(cr, 1, 1, 1);
            break;
        }
        case 7:
        case 8:  // double and triple score
            multiplierMark(cr, code == 7 ? 2 : 3, c + 0.5 * u, c, 11 * u);
            glowStroke(cr, 2.0 * u, 1.0, 1.0, 0.8);
            break;
        case 9: {  // same-colour laser: a beam with rays
            const double half = (1.6 + 1.2 * pulse) * u;
            cairo_rectangle(cr, c - half, c - 10 * u, 2 * half, 20 * u);
            glowFill(cr, 1.0, 0.75, 1.0, 0.9);
            cairo_rectangle(cr, c - half * 0.4, c - 10 * u, half * 0.8, 20 * u);
            glowFill(cr, 1, 1, 1);
            for (int k = 0; k < 3; ++k) {
                const double y = c + (k - 1) * 5.5 * u;
                cairo_move_to(cr, c - half - 1.5 * u, y);
                cairo_line_to(cr, c - half - (3.5 + 2 * pulse) * u, y - 1.5 * u);
                cairo_move_to(cr, c + half + 1.5 * u, y);
                cairo_line_to(cr, c + half + (3.5 + 2 * pulse) * u, y - 1.5 * u);
            }
            glowStroke(cr, 1.0 * u, 1, 0.9, 1);
            break;
        }
        case 10: {  // printer: a drop of paint spreading both ways
            cairo_move_to(cr, c, c - 6 * u);
            cairo_curve_to(cr, c + 4.5 * u, c - 0.5 * u, c + 4 * u, c + 5 * u, c, c + 5 * u);
            cairo_curve_to(cr, c - 4 * u, c + 5 * u, c - 4.5 * u, c - 0.5 * u, c, c - 6 * u);
            glowFill(cr, 1, 1, 1);
            const double out = (7.5 + 2.5 * pulse) * u;
            for (double sgn : {-1.0, 1.0}) {
                cairo_move_to(cr, c + sgn * 5 * u, c + 1 * u);
                cairo_line_to(cr, c + sgn * out, c + 1 * u);
                glowStroke(cr, 1.4 * u, 0.9, 1.0, 1.0);
                arrowHead(cr, c + sgn * out, c + 1 * u, sgn > 0 ? 0 : kPi, 2.8 * u);
                glowFill(cr, 1, 1, 1);
            }
            break;
        }
        case 11: {  // two colours: two arrows chasing round
            const double turn = t * kPi;
            for (int k = 0; k < 2; ++k) {
                const double a0 = turn + k * kPi + 0.35, a1 = a0 + kPi - 0.7;
                cairo_arc(cr, c, c, 7 * u, a0, a1);
                glowStroke(cr, 1.8 * u, 1, 1, 1);
                arrowHead(cr, c + std::cos(a1) * 7 * u, c + std::sin(a1) * 7 * u, a1 + kPi / 2, 3.6 * u);
                glowFill(cr, 1, 1, 1);
            }
            break;
        }
        case 13: {  // demon: horns and slanted eyes, the eyes glowing up
            cairo_move_to(cr, c - 7 * u, c - 2 * u);
            cairo_curve_to(cr, c - 8 * u, c - 7 * u, c - 6 * u, c - 9 * u, c - 4 * u, c - 10 * u);
            cairo_curve_to(cr, c - 5 * u, c - 7 * u, c - 4 * u, c - 5 * u, c - 3 * u, c - 4 * u);
            cairo_move_to(cr, c + 7 * u, c - 2 * u);
            cairo_curve_to(cr, c + 8 * u, c - 7 * u, c + 6 * u, c - 9 * u, c + 4 * u, c - 10 * u);
            cairo_curve_to(cr, c + 5 * u, c - 7 * u, c + 4 * u, c - 5 * u, c + 3 * u, c - 4 * u);
            glowStroke(cr, 1.6 * u, 1.0, 0.45, 0.35);
            const double e = 0.6 + 0.4 * pulse;
            for (double sgn : {-1.0, 1.0}) {
                cairo_move_to(cr, c + sgn * 1.2 * u, c + 0.5 * u);
                cairo_line_to(cr, c + sgn * 6 * u, c - 1.8 * u);
                cairo_line_to(cr, c + sgn * 4.5 * u, c + 2.0 * u);
                cairo_close_path(cr);
                glowFill(cr, 1.0, 0.6 * e, 0.3 * e);
            }
            cairo_move_to(cr, c - 4 * u, c + 5.5 * u);
            cairo_line_to(cr, c - 2 * u, c + 4.5 * u);
            cairo_line_to(cr, c, c + 6 * u);
            cairo_line_to(cr, c + 2 * u, c + 4.5 * u);
            cairo_line_to(cr, c + 4 * u, c + 5.5 * u);
            glowStroke(cr, 1.3 * u, 1.0, 0.55, 0.4);
            break;
        }
        case 15: {  // slow shots: a shot with falling chevrons
            draw::circlePath(cr, c, c - 5 * u, 3 * u);
            glowFill(cr, 1.0, 0.7, 0.5);
            const double drop = 2.5 * pulse * u;
            for (int k = 0; k < 2; ++k) {
                const double y = c + (1 + 4.5 * k) * u + drop;
                cairo_move_to(cr, c - 5 * u, y - 2.5 * u);
                cairo_line_to(cr, c, y + 1.5 * u);
                cairo_line_to(cr, c + 5 * u, y - 2.5 * u);
            }
            glowStroke(cr, 2.0 * u, 1.0, 0.5, 0.4);
            break;
        }
        case 17: {  // score loss: a minus in a ring
            draw::circlePath(cr, c, c, 8 * u);
            glowStroke(cr, 1.4 * u, 1.0, 0.5, 0.4);
            cairo_rectangle(cr, c - 5.5 * u, c - 1.5 * u, 11 * u, 3 * u);
            glowFill(cr, 1.0, 0.75, 0.7);
            break;
        }
        case 20: {  // gun rotation: a spiral that winds round
            const double turn = t * 2 * kPi;
            cairo_move_to(cr, c, c);
            for (int k = 1; k <= 40; ++k) {
                const double a = turn + k * 0.42, r = k * 0.22 * u;
                cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
            }
            glowStroke(cr, 1.5 * u, 1.0, 0.55, 0.9);
            break;
        }
        case 24: {  // extra time: a watch whose hand goes round, and a plus
            draw::circlePath(cr, c - 1.5 * u, c + 1.5 * u, 7 * u);
            glowStroke(cr, 1.6 * u, 0.8, 1.0, 0.8);
            cairo_rectangle(cr, c - 3 * u, c - 8.5 * u, 3 * u, 2 * u);
            glowFill(cr, 0.9, 1.0, 0.9);
            const double a = -kPi / 2 + t * 2 * kPi;
            cairo_move_to(cr, c - 1.5 * u, c + 1.5 * u);
            cairo_line_to(cr, c - 1.5 * u + std::cos(a) * 5 * u, c + 1.5 * u + std::sin(a) * 5 * u);
            glowStroke(cr, 1.4 * u, 1, 1, 1);
            cairo_move_to(cr, c + 6.5 * u, c - 8.5 * u);
            cairo_line_to(cr, c + 6.5 * u, c - 4.5 * u);
            cairo_move_to(cr, c + 4.5 * u, c - 6.5 * u);
            cairo_line_to(cr, c + 8.5 * u, c - 6.5 * u);
            glowStroke(cr, 1.6 * u, 1, 1, 0.7);
            break;
        }
        default: break;
    }
}

// The gold of a gold ball (drawn normally over the face): a thick metal rim in the library's gold, with
// studs and a glint, and the library's coin in the middle, so the ball's own colour still shows in between
// on every colour.
Picture drawGold(int w, int scale) {
    Canvas cv(w, w, scale);
    cairo_t* cr = cv.cr;
    const double c = w / 2.0, u = w / 26.0;
    // The rim: a ring from 0.66 to 1.0 of the radius, lit from the upper left.
    cairo_pattern_t* metal = cairo_pattern_create_linear(c - 10 * u, c - 10 * u, c + 10 * u, c + 10 * u);
    const draw::Colour stops[4] = {draw::lighter(draw::kAccent, 0.4), draw::kAccent, draw::kAccentDeep,
                                   draw::darker(draw::kAccentDeep, 0.35)};
    for (int k = 0; k < 4; ++k) cairo_pattern_add_color_stop_rgb(metal, k / 3.0, stops[k].r, stops[k].g, stops[k].b);
    draw::circlePath(cr, c, c, 12.4 * u);
    draw::circlePath(cr, c, c, 8.6 * u);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source(cr, metal);
    cairo_fill(cr);
    cairo_pattern_destroy(metal);
    draw::setSource(cr, draw::kInk);
    draw::circlePath(cr, c, c, 12.4 * u);
    cairo_set_line_width(cr, draw::kOutline * u);
    cairo_stroke(cr);
    draw::circlePath(cr, c, c, 8.6 * u);
    cairo_set_line_width(cr, 0.8 * u);
    cairo_stroke(cr);
    // Studs round the rim catch the light.
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4 + kPi / 8;
        draw::circlePath(cr, c + std::cos(a) * 10.5 * u, c + std::sin(a) * 10.5 * u, 0.9 * u);
        draw::setSource(cr, draw::withAlpha(draw::lighter(draw::kAccent, 0.7), 0.95));
        cairo_fill(cr);
    }
    // The coin in the middle.
    draw::coin(cr, {c - 5.2 * u, c - 5.2 * u, 10.4 * u, 10.4 * u});
    // The glint on the upper left of the rim.
    cairo_arc(cr, c, c, 10.5 * u, kPi * 1.1, kPi * 1.4);
    cairo_set_line_width(cr, 1.4 * u);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setRGBA(cr, 1, 1, 0.95, 0.95);
    cairo_stroke(cr);
    return cv.picture();
}

// A magic face: the ball of its colour (band turned half-way, so it does not look rolled), a dark glassy
// window in the middle where the effect's light mark shows on every colour, and a bright ring round it.
Picture drawFace(int colour, int scale) {
    const int size = kBallPoints * scale;
    const double window = 0.66;
    return sphere(size, scale, [&](double x, double y, double z) {
        Shade c = ballSurface(colour, kPi / 3, x, y, z);
        const double r = std::sqrt(x * x + y * y);
        if (r < window) {
            const double k = 0.38 + 0.25 * (r / window);  // darker in the middle
            c = {c.r * k, c.g * k, c.b * k};
        } else if (r < window + 0.08) {
            c = {c.r * 0.5 + 255 * 0.5, c.g * 0.5 + 255 * 0.5, c.b * 0.5 + 255 * 0.5};
        }
        return c;
    });
}

// The ball eater: a dark ball with a mouth; `open` 0 (shut) … 1 (wide), pointing right (local +x).
Picture drawEater(double open, int scale) {
    const int size = kBallPoints * scale;
    const double half = 0.08 + 0.5 * open;  // half the mouth's angle (radians)
    return sphere(size, scale, [&](double x, double y, double z) {
        (void)z;
        const double a = std::atan2(y, x);
        if (std::fabs(a) < half && x > 0.05) {  // inside the mouth: dark red, teeth on its lips
            const double edge = half - std::fabs(a);
            if (edge < 0.16 && std::sqrt(x * x + y * y) > 0.45 && std::fmod(std::sqrt(x * x + y * y) * 9, 1.0) < 0.55)
                return Shade{250, 250, 240};
            return Shade{70, 8, 20};
        }
        Shade c{90, 60, 130};  // the body, a deep violet that is none of the seven colours
        const double ex = x + 0.05, ey = y + 0.45;  // the eye
        if (ex * ex + ey * ey < 0.05) c = {255, 255, 255};
        const double px = x + 0.0, py = y + 0.47;
        if (px * px + py * py < 0.015) c = {10, 10, 10};
        return c;
    });
}

Picture drawRainbow(int scale) {
    const int size = kBallPoints * scale;
    return sphere(size, scale, [&](double x, double y, double z) {
        (void)z;
        // Seven stripes of the ball colours, slanting, so it reads as "any colour".
        const double s = (x * 0.6 + y * 0.8 + 1.0) / 2.0;  // 0..1 across
        const int k = std::clamp(static_cast<int>(s * 7), 0, 6);
        static const int kOrder[7] = {1, 6, 2, 3, 4, 5, 7};
        const RGB c = ballColor(kOrder[k]);
        return Shade{c.r * 1.0, c.g * 1.0, c.b * 1.0};
    });
}

Picture radial(int w, int h, int scale, std::initializer_list<draw::Stop> stops) {
    Canvas cv(w, h, scale);
    draw::radialDisc(cv.cr, {0, 0, double(w), double(h)}, stops.begin(), static_cast<int>(stops.size()));
    return cv.picture();
}

// The aimed ball's highlight (added over the ball): a bright ring just outside the ball's edge.
Picture drawHighlight(int w, int scale) {
    const draw::Colour glow = draw::lighter(draw::kAccent, 0.8);
    return radial(w, w, scale,
                  {{0, draw::withAlpha(glow, 0)}, {0.62, draw::withAlpha(glow, 0)}, {0.80, draw::withAlpha(glow, 0.85)},
                   {0.88, draw::withAlpha(glow, 0.9)}, {1, draw::withAlpha(glow, 0)}});
}

// The flash of the back and fast effects (added over the ball): a white glow filling the ball.
Picture drawFlash(int w, int scale) {
    const draw::Colour white = draw::kTextLight;
    return radial(w, w, scale, {{0, draw::withAlpha(white, 0.95)}, {0.6, draw::withAlpha(white, 0.7)},
                                {0.87, draw::withAlpha(white, 0.4)}, {1, draw::withAlpha(white, 0)}});
}

// The soft shadow under a ball, in the library's shadow alpha at its rim.
Picture drawBallShadow(int w, int h, int scale) {
    return radial(w, h, scale, {{0, draw::withAlpha(draw::kInk, 0.6)}, {0.7, draw::withAlpha(draw::kInk, draw::kShadowAlpha + 0.1)},
                                {1, draw::withAlpha(draw::kInk, 0)}});
}

// The tutorial's shade over a ball (shown at about half opacity, centred on the ball): nearly solid ink over
// the ball, so the shaded balls read clearly darker than the two the player is to shoot between, fading out
// in a soft round edge past it, no outline.
Picture drawFreshShadow(int w, int h, int scale) {
    return radial(w, h, scale, {{0, draw::withAlpha(draw::kInk, 0.95)}, {0.42, draw::withAlpha(draw::kInk, 0.95)},
                                {0.7, draw::withAlpha(draw::kInk, 0.4)}, {1, draw::withAlpha(draw::kInk, 0)}});
}

// The ice over a frozen ball (drawn normally): a pale blue shell with facets, clear enough for the ball's
// colour to show, and white glints.
Picture drawIce(int w, int scale) {
    Canvas cv(w, w, scale);
    cairo_t* cr = cv.cr;
    const double c = w / 2.0, u = w / 30.0;
    const int n = 9;
    for (int k = 0; k < n; ++k) {  // a faceted outline, slightly uneven
        const double a = k * 2 * kPi / n - kPi / 2, r = (k % 2 ? 13.2 : 14.2) * u;
        if (k == 0) cairo_move_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
        else cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(c - 12 * u, c - 12 * u, c + 12 * u, c + 12 * u);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.92, 0.98, 1.0, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 0.70, 0.88, 1.0, 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.55, 0.75, 0.95, 0.65);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 1.2 * u);
    setRGBA(cr, 0.95, 1, 1, 0.95);
    cairo_stroke(cr);
    // Facet lines from the middle.
    for (int k = 0; k < n; k += 2) {
        const double a = k * 2 * kPi / n - kPi / 2;
        cairo_move_to(cr, c + std::cos(a) * 4 * u, c + std::sin(a) * 4 * u);
        cairo_line_to(cr, c + std::cos(a) * 13 * u, c + std::sin(a) * 13 * u);
    }
    cairo_set_line_width(cr, 0.7 * u);
    setRGBA(cr, 1, 1, 1, 0.6);
    cairo_stroke(cr);
    // Glints on the upper left.
    cairo_move_to(cr, c - 8 * u, c - 3 * u);
    cairo_line_to(cr, c - 3 * u, c - 9 * u);
    cairo_set_line_width(cr, 1.8 * u);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setRGBA(cr, 1, 1, 1, 0.95);
    cairo_stroke(cr);
    draw::circlePath(cr, c - 9.5 * u, c + 1 * u, 1 * u);
    cairo_fill(cr);
    return cv.picture();
}

// The mark of a bad ball (turned continuously by the game): a ring of hooked red spikes round the ball.
Picture drawBadMark(int w, int scale) {
    Canvas cv(w, w, scale);
    cairo_t* cr = cv.cr;
    const double c = w / 2.0, u = w / 30.0;
    const int n = 8;
    for (int k = 0; k < n; ++k) {
        const double a = k * 2 * kPi / n;
        cairo_move_to(cr, c + std::cos(a - 0.22) * 12.0 * u, c + std::sin(a - 0.22) * 12.0 * u);
        cairo_line_to(cr, c + std::cos(a + 0.18) * 14.8 * u, c + std::sin(a + 0.18) * 14.8 * u);
        cairo_line_to(cr, c + std::cos(a + 0.2) * 12.0 * u, c + std::sin(a + 0.2) * 12.0 * u);
        cairo_close_path(cr);
    }
    draw::setSource(cr, draw::kWarn);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.8 * u);
    draw::setSource(cr, draw::kInk);
    cairo_stroke(cr);
    draw::circlePath(cr, c, c, 12.2 * u);
    cairo_set_line_width(cr, 1.2 * u);
    const double dash[2] = {3 * u, 2 * u};
    cairo_set_dash(cr, dash, 2, 0);
    setRGBA(cr, 0.95, 0.2, 0.25, 0.95);
    cairo_stroke(cr);
    return cv.picture();
}

// A fog puff over a ball: grey-white, opaque enough to hide its colour.
Picture drawFog(int w, int scale) {
    Canvas cv(w, w, scale);
    cairo_t* cr = cv.cr;
    const double c = w / 2.0, u = w / 30.0;
    const double puffs[][3] = {{-5, 2, 7}, {5, 2, 7}, {0, -3, 8}, {-7, -2, 5}, {7, -2, 5}, {0, 5, 7}};
    for (const auto& p : puffs) draw::circlePath(cr, c + p[0] * u, c + p[1] * u, p[2] * u);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, c - 10 * u, 0, c + 12 * u);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.97, 0.97, 1.0, 0.97);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.70, 0.72, 0.80, 0.95);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    return cv.picture();
}

bool parse(const std::string& stem, const char* format, int* a, int* b) {
    char tail = 0;
    return std::sscanf(stem.c_str(), format, a, b, &tail) == 2;
}

}  // namespace

RGB ballColor(int colour) {
    const draw::Colour c = draw::ball(colour);
    auto to = [](double u) { return static_cast<uint8_t>(std::lround(std::clamp(u, 0.0, 1.0) * 255)); };
    return {to(c.r), to(c.g), to(c.b)};
}

Picture drawBall(int colour, int frame, int scale) {
    const double angle = frame * 2 * kPi / kRollFrames;
    return sphere(kBallPoints * scale, scale, [&](double x, double y, double z) { return ballSurface(colour, angle, x, y, z); });
}

Picture drawBallFace(int colour, int scale) { return drawFace(colour, scale); }

Picture drawEffectOverlay(int code, int frame, int scale) {
    if (code == 48) return drawGold(kBallPoints, scale);
    if (code == 23) {  // the eater: frames 0 and 1 shut and open; 2–7 its closing bites
        static const double kOpen[8] = {0.15, 0.85, 1.0, 0.5, 0.0, 0.6, 0.2, 0.0};
        return drawEater(kOpen[std::clamp(frame, 0, 7)], scale);
    }
    const int frames = effectFrames(code);
    Canvas cv(kBallPoints, kBallPoints, scale);
    const double t = frames > 1 ? std::clamp(frame, 0, frames - 1) / double(frames - 1) : 0.0;
    effectMark(cv.cr, code, t, kBallPoints);
    return cv.picture();
}

int effectFrames(int code) {
    switch (code) {
        case 1: case 5: case 10: case 11: return 10;
        case 4: return 12;
        case 3: case 6: case 9: return 11;
        case 13: case 15: case 20: case 24: return 9;
        case 23: return 8;
        case 7: case 8: case 17: case 48: return 1;
        default: return 0;
    }
}

bool drawBallArt(const std::string& stem, int w, int h, int scale, Picture* out) {
    int a = 0, b = 0;
    if (w == kBallPoints && h == kBallPoints) {
        if (parse(stem, "%d_%d%c", &a, &b) && a >= 1 && a <= 8 && b >= 0 && b < kRollFrames) {
            *out = drawBall(a, b, scale);
            return true;
        }
        if (parse(stem, "im%d_%d%c", &a, &b) && b >= 0 && b < effectFrames(a)) {
            *out = drawEffectOverlay(a, b, scale);
            return true;
        }
        if (std::sscanf(stem.c_str(), "mb%d", &a) == 1 && stem == "mb" + std::to_string(a) && a >= 1 && a <= 7) {
            *out = drawBallFace(a, scale);
            return true;
        }
        if (stem == "rainbow") {
            *out = drawRainbow(scale);
            return true;
        }
    }
    if (stem == "shadow") *out = drawBallShadow(w, h, scale);
    else if (stem == "freshShadow") *out = drawFreshShadow(w, h, scale);
    else if (stem == "ballHighLight" && w == h) *out = drawHighlight(w, scale);
    else if (stem == "ballHighLight2" && w == h) *out = drawFlash(w, scale);
    else if (stem == "im16_0" && w == h) *out = drawIce(w, scale);
    else if (stem == "im18_0" && w == h) *out = drawFog(w, scale);
    else if (stem == "xe" && w == h) *out = drawBadMark(w, scale);
    else return false;
    return true;
}

}  // namespace content

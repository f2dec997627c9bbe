/*
 * Draws panels, controls, icons, backdrops and lettering on a cairo context. Path builders such as
 * roundedRect and starPath add to the current path; a fill or stroke then paints that path and
 * uses it up, so a picture is built in layers from back to front. Many shapes do not clear the
 * path first, so one left over from an earlier call would be painted along with them. Lettering
 * runs from laidOut through inkOf into text, on which title, number, price and placeholder rest.
 * Source colour, line width and line join may stay changed after a call.
 */
#include "draw/Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "play/BallColor.h"

namespace content::draw {

namespace {

constexpr double kPi = std::numbers::pi;

// Uses up the current path, so a shape that also needs an outline has to build its path again
// afterwards.
void fillWith(cairo_t* cr, Colour c) {
    setSource(cr, c);
    cairo_fill(cr);
}

// Keeps the path after stroking. Callers that are done with the shape must clear it, or the next
// shape would be joined to it.
void outlinePreserved(cairo_t* cr, double width = kOutline) {
    setSource(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
}

// Limits a corner radius to half the shorter side, where two corners meet: a 40 × 10 box with
// radius 8 gets 5. Negative radii become 0.
double clampRadius(Rect r, double radius) { return std::max(0.0, std::min({radius, r.w / 2, r.h / 2})); }

// The largest square centred in the rectangle.
Rect squareIn(Rect r) {
    const double s = std::min(r.w, r.h);
    return {r.cx() - s / 2, r.cy() - s / 2, s, s};
}

void ellipsePath(cairo_t* cr, Rect r) {
    cairo_save(cr);
    cairo_translate(cr, r.cx(), r.cy());
    // A scale of zero would put the cairo context into an error state, after which it draws
    // nothing more; the tiny minimum keeps an empty box harmless.
    cairo_scale(cr, std::max(r.w / 2, 1e-6), std::max(r.h / 2, 1e-6));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The finished path survives the restore, while the scale does not. A later stroke therefore
    // has the same width all round instead of being stretched with the ellipse.
    cairo_restore(cr);
}

// Turns 0..1 into a byte, rounding to the nearest: 0.5 gives 127.5 and so 128.
uint8_t channel(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

// Blends all four channels, alpha included; t = 0 gives a and t = 1 gives b. t is not clamped, so
// values outside 0..1 go past the two colours.
Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// mix would also pull the alpha towards the opaque white, so the colour's own alpha is put back.
// darker does the same with black.
Colour lighter(Colour c, double t) { return withAlpha(mix(c, {1, 1, 1, 1}, t), c.a); }
Colour darker(Colour c, double t) { return withAlpha(mix(c, {0, 0, 0, 1}, t), c.a); }
Colour withAlpha(Colour c, double a) { return {c.r, c.g, c.b, a}; }
void setSource(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
// The spread between the strongest and the weakest channel: 0 for any grey, 1 for a pure red.
double chroma(Colour c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

Colour ball(int colour) {
    // Colour 8 (no colour) is drawn as ice; the playable colours are the game's own display colours.
    if (colour == 8) return hex(0xB4E6FF);
    if (colour < 1 || colour > 8) return hex(0x808080);
    const ccColor3B c = ballColor3B(colour);
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1};
}

// The list is built at the first call and lives until the program ends, so the reference stays
// valid.
const std::vector<NamedColour>& interfaceColours() {
    static const std::vector<NamedColour> all = {
        {"ink", kInk},         {"sky top", kSkyTop}, {"sky bottom", kSkyBottom}, {"night", kNight},
        {"panel", kPanel},     {"panel edge", kPanelEdge}, {"dark panel", kPanelDark}, {"text", kText},
        {"accent", kAccent},   {"accent deep", kAccentDeep}, {"go", kGo}, {"alt", kAlt},
        {"warn", kWarn},       {"muted", kMuted},
    };
    return all;
}

// ---- paths ----

void roundedRect(cairo_t* cr, Rect r, double radius) {
    radius = clampRadius(r, radius);
    // Starts a separate subpath, so no line runs in from an earlier point. Each arc is then joined
    // to the one before by a straight edge, clockwise from the top right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.x + r.w - radius, r.y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, r.x + r.w - radius, r.y + r.h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, r.x + radius, r.y + r.h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Fresh drops the current path and SubPath keeps it as a separate piece. With any other start the
// arc is joined by a line to the current point, if there is one.
void circlePath(cairo_t* cr, double cx, double cy, double r, PathStart start) {
    if (start == PathStart::Fresh) cairo_new_path(cr);
    else if (start == PathStart::SubPath) cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

// Builds a unit circle in a scaled space. Unlike the version taking a Rect, it sets no minimum, so
// both radii must be other than zero.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, PathStart start) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    circlePath(cr, 0, 0, 1, start);
    cairo_restore(cr);
}

void disc(cairo_t* cr, double cx, double cy, double r, Colour c) {
    circlePath(cr, cx, cy, r, PathStart::Fresh);
    setSource(cr, c);
    cairo_fill(cr);
}

// A four-pointed star whose sides bend in towards the centre. Both control points of a side
// coincide at r * pinch from the centre on each axis: with r = 10 and pinch 0.2 they sit 2 away,
// and a smaller pinch gives thinner arms.
void sparkle(cairo_t* cr, double x, double y, double r, double pinch, Colour c, PathStart start) {
    // Without Fresh the path already present stays and is filled in the same colour.
    if (start == PathStart::Fresh) cairo_new_path(cr);
    const double p = r * pinch;
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x + p, y - p, x + p, y - p, x + r, y);
    cairo_curve_to(cr, x + p, y + p, x + p, y + p, x, y + r);
    cairo_curve_to(cr, x - p, y + p, x - p, y + p, x - r, y);
    cairo_curve_to(cr, x - p, y - p, x - p, y - p, x, y - r);
    cairo_close_path(cr);
    setSource(cr, c);
    cairo_fill(cr);
}

void glint(cairo_t* cr, double x, double y, double r, const GlintShape& g) {
    cairo_save(cr);
    // The offsets are fractions of r, so the highlight keeps its place on a shape of any size.
    cairo_translate(cr, x - r * g.left, y - r * g.up);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, r * g.width, r * g.height);
    circlePath(cr, 0, 0, 1, g.start);
    cairo_restore(cr);
    setSource(cr, withAlpha(kTextLight, g.alpha));
    cairo_fill(cr);
}

void starPath(cairo_t* cr, Rect box) {
    // The star's points lie on a circle of radius R; its height is R (1 + cos 36°) and its width 2 R sin 72°,
    // so R is the largest that fits both, and the star is centred on its own height.
    const double spanH = 1 + std::cos(kPi / 5), spanW = 2 * std::sin(2 * kPi / 5);
    // In a 100 × 100 box the width decides: R is about 52.6, where the height alone would allow
    // 55.3. The circle's centre then lies about 5 below the middle of the box, because the star
    // reaches further up than down.
    const double R = std::min(box.w / spanW, box.h / spanH), inner = R * 0.48;
    const double cx = box.cx(), cy = box.cy() - R * spanH / 2 + R;
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting at the top; the odd ones lie on the inner circle.
        const double a = -kPi / 2 + i * kPi / 5, rad = i % 2 ? inner : R;
        const double x = cx + rad * std::cos(a), y = cy + rad * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Runs from the bottom tip up the left side, over the left lobe to the notch at a fifth of the
// height, and back down the right. The right half mirrors the left, each pair of x fractions
// adding up to 1, so a change on one side needs its partner on the other.
void heartPath(cairo_t* cr, Rect r) {
    const double x = r.x, y = r.y, w = r.w, h = r.h;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + w / 2, y + h);
    cairo_curve_to(cr, x + w * 0.38, y + h * 0.86, x, y + h * 0.62, x, y + h * 0.32);
    cairo_curve_to(cr, x, y + h * 0.08, x + w * 0.2, y, x + w * 0.28, y);
    cairo_curve_to(cr, x + w * 0.4, y, x + w * 0.48, y + h * 0.1, x + w / 2, y + h * 0.2);
    cairo_curve_to(cr, x + w * 0.52, y + h * 0.1, x + w * 0.6, y, x + w * 0.72, y);
    cairo_curve_to(cr, x + w * 0.8, y, x + w, y + h * 0.08, x + w, y + h * 0.32);
    cairo_curve_to(cr, x + w, y + h * 0.62, x + w * 0.62, y + h * 0.86, x + w / 2, y + h);
    cairo_close_path(cr);
}

// ---- light ----

void dropShadow(cairo_t* cr, Rect r, double radius) {
    // Three widening layers of a faint ink: a soft edge without a blur filter.
    for (int i = 2; i >= 0; --i) {
        // Each step outwards adds 0.6 on every side and to the radius, so the corners stay
        // parallel. Where the three layers overlap, their alphas build up to nearly kShadowAlpha;
        // outside, fewer layers give the fading edge.
        roundedRect(cr, {r.x + kShadowDX - i * 0.6, r.y + kShadowDY - i * 0.6, r.w + i * 1.2, r.h + i * 1.2},
                    radius + i * 0.6);
        fillWith(cr, withAlpha(kInk, kShadowAlpha / 3));
    }
}

// Colours run from the centre (stop 0) to the rim (stop 1). The gradient is made for a unit circle
// and stretched with it, so it follows the ellipse in a box that is not square.
void radialDisc(cairo_t* cr, Rect r, const Stop* stops, int count) {
    cairo_save(cr);
    cairo_translate(cr, r.cx(), r.cy());
    cairo_scale(cr, std::max(r.w / 2, 1e-6), std::max(r.h / 2, 1e-6));
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    for (int i = 0; i < count; ++i)
        cairo_pattern_add_color_stop_rgba(g, stops[i].at, stops[i].c.r, stops[i].c.g, stops[i].c.b, stops[i].c.a);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The pattern is fixed to the transformation in force when it is set, so this must happen
    // before the restore.
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern; this gives back only ours.
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void glow(cairo_t* cr, Rect r, Colour c) {
    // Alpha falls to 45 percent at 45 percent of the radius and to nothing at the rim: a colour
    // with alpha 0.8 has 0.36 there. The colour itself stays the same, so the glow does not darken
    // on its way out.
    const Stop stops[] = {{0, c}, {0.45, withAlpha(c, c.a * 0.45)}, {1, withAlpha(c, 0)}};
    radialDisc(cr, r, stops, 3);
}

void vertical(cairo_t* cr, Rect r, Colour top, Colour bottom) {
    // The gradient spans exactly the height of the rectangle, so its end colours fall on the top
    // and bottom edges.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// ---- panels and controls ----

void panel(cairo_t* cr, Rect r, PanelKind kind, double radius) {
    const bool light = kind == PanelKind::Light;
    // Moves the edge in by half the line width, so the outline, which is centred on the edge, ends
    // exactly at r.
    const Rect body = r.inset(kOutline / 2);
    roundedRect(cr, body, radius);
    fillWith(cr, light ? kPanel : kPanelDark);
    // The inner rim and the highlight run parallel to the edges, inside the corner caps.
    const double rim = std::max(1.0, std::min(3.0, std::min(r.w, r.h) / 12));
    // Half the outline and half the rim further in, so the rim starts where the ink ends.
    roundedRect(cr, body.inset(rim / 2 + kOutline / 2), std::max(0.0, radius - rim));
    setSource(cr, light ? kPanelEdge : withAlpha(lighter(kPanelDark, 0.25), 0.9));
    cairo_set_line_width(cr, rim);
    cairo_stroke(cr);
    // The highlight spans only the straight part of the top edge, so it needs the radius really
    // used after clamping.
    const double rr = clampRadius(body, radius);
    cairo_move_to(cr, body.x + rr, body.y + kOutline + rim + 0.5);
    cairo_line_to(cr, body.x + body.w - rr, body.y + kOutline + rim + 0.5);
    setSource(cr, withAlpha(kTextLight, light ? 0.9 : 0.25));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The outline comes last, to cover the edges of the fill and the rim.
    roundedRect(cr, body, radius);
    setSource(cr, light ? kInk : withAlpha(lighter(kPanelDark, 0.6), 0.9));
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
}

// A tick in the square middle of the box, drawn as one line with three points; inkedStroke gives
// it its dark edge.
void tickSign(cairo_t* cr, Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.36, cy + s * 0.02);
    cairo_line_to(cr, cx - s * 0.1, cy + s * 0.3);
    cairo_line_to(cr, cx + s * 0.4, cy - s * 0.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    inkedStroke(cr, kTextLight, s * 0.2);
}

void sunkenTray(cairo_t* cr, Rect r, Colour rim) {
    // Half the height as radius makes the ends full half circles, provided the tray is at least as
    // wide as it is high.
    roundedRect(cr, r, r.h / 2);
    setSource(cr, mix(kPanel, kPanelEdge, 0.65));
    cairo_fill(cr);
    // The shade covers the upper 45 percent, as if the edge above threw it, and so makes the tray
    // look sunken.
    roundedRect(cr, {r.x + 1, r.y + 1, r.w - 2, r.h * 0.45}, r.h / 4);
    setSource(cr, withAlpha(darker(kPanelEdge, 0.25), 0.35));
    cairo_fill(cr);
    roundedRect(cr, r, r.h / 2);
    setSource(cr, rim);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void sunburst(cairo_t* cr, Rect clip, double cx, double cy, double radius, int count, double widthDivisor, Colour c) {
    constexpr double turn = 2 * std::numbers::pi;
    cairo_save(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
    cairo_clip(cr);
    for (int k = 0; k < count; ++k) {
        // count sets the distance between rays and widthDivisor the width of each: 12 rays with a
        // divisor of 24 are 15 degrees wide with gaps of 15. A divisor no larger than count leaves
        // no gaps.
        const double a0 = turn * k / count, a1 = a0 + turn / widthDivisor;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + radius * std::cos(a0), cy + radius * std::sin(a0));
        cairo_line_to(cr, cx + radius * std::cos(a1), cy + radius * std::sin(a1));
        cairo_close_path(cr);
    }
    setSource(cr, c);
    // All rays are filled in one go, so a translucent colour does not build up where they meet at
    // the centre.
    cairo_fill(cr);
    cairo_restore(cr);
}

// bandBottom is a y position in the same coordinates as body, not a height.
void bandedPanel(cairo_t* cr, Rect body, double bandBottom, Colour band, double topLight) {
    dropShadow(cr, body, kRadiusLarge);
    panel(cr, body, PanelKind::Light, kRadiusLarge);
    // The band: clipped to the panel's inside so its top follows the corners.
    const Rect inside = body.inset(kOutline);
    cairo_save(cr);
    roundedRect(cr, inside, kRadiusLarge - kOutline);
    cairo_clip(cr);
    cairo_rectangle(cr, inside.x, inside.y, inside.w, bandBottom - inside.y);
    setSource(cr, band);
    cairo_fill(cr);
    cairo_rectangle(cr, inside.x, inside.y, inside.w, 3);  // light from above along its top
    setSource(cr, withAlpha(kTextLight, topLight));
    cairo_fill(cr);
    // Ends the clip, so the two lines along the band's lower edge are drawn whole.
    cairo_restore(cr);
    // The band's lower edge: ink with a gold line under it.
    cairo_move_to(cr, inside.x, bandBottom);
    cairo_line_to(cr, inside.x + inside.w, bandBottom);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
    cairo_move_to(cr, inside.x, bandBottom + 1.5);
    cairo_line_to(cr, inside.x + inside.w, bandBottom + 1.5);
    setSource(cr, kAccent);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void frame(cairo_t* cr, Rect r, Colour rim, double radius) {
    // A fifth of the shorter side, between 1.5 and 4: a side of 15 gives 3.
    const double width = std::max(1.5, std::min(4.0, std::min(r.w, r.h) / 5));
    // The ink stroke below is wider than the rim by kOutline on each side; with this inset its
    // outer edge falls on r.
    const Rect mid = r.inset(kOutline + width / 2);
    roundedRect(cr, mid, radius);
    setSource(cr, kInk);
    cairo_set_line_width(cr, width + 2 * kOutline);
    cairo_stroke(cr);
    roundedRect(cr, mid, radius);
    setSource(cr, rim);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    roundedRect(cr, {mid.x, mid.y - width / 4, mid.w, mid.h}, radius);
    setSource(cr, withAlpha(lighter(rim, 0.6), 0.8));
    cairo_set_line_width(cr, width / 3);
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, mid.y + 0.5);  // the light edge only along the top
    cairo_clip(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A negative radius asks for the default, 30 percent of the shorter side.
void button(cairo_t* cr, Rect r, Colour base, bool pressed, double radius) {
    if (radius < 0) radius = std::min(r.w, r.h) * 0.3;
    // Normal: a lip of the darker colour under the face. Pressed: the face sits down on the lip, darker.
    const double lip = std::max(1.5, std::min(4.0, r.h / 10));
    const Rect outer = r.inset(kOutline / 2);
    const Rect face = pressed ? Rect{outer.x, outer.y + lip, outer.w, outer.h - lip}
                              : Rect{outer.x, outer.y, outer.w, outer.h - lip};
    const Colour top = pressed ? darker(base, 0.22) : base;
    if (!pressed) {
        roundedRect(cr, outer, radius);
        fillWith(cr, darker(base, 0.38));
    }
    roundedRect(cr, face, radius);
    fillWith(cr, top);
    // A gloss along the top edge, within the corner band: light from above.
    const double gloss = std::max(1.0, std::min(face.h * 0.28, clampRadius(face, radius)));
    roundedRect(cr, {face.x + 2, face.y + 1.5, face.w - 4, gloss}, gloss / 2);
    fillWith(cr, withAlpha(kTextLight, pressed ? 0.12 : 0.35));
    roundedRect(cr, outer, radius);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
}

void badge(cairo_t* cr, Rect r, Colour base) {
    const Rect b = r.inset(kOutline / 2 + 0.75);
    roundedRect(cr, b, std::min(b.w, b.h) / 2);
    fillWith(cr, base);
    // The light ring runs 1.25 inside the edge with a radius smaller by the same amount, so both
    // curves share their centres.
    roundedRect(cr, b.inset(1.25), std::min(b.w, b.h) / 2 - 1.25);
    setSource(cr, withAlpha(kTextLight, 0.85));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    roundedRect(cr, b, std::min(b.w, b.h) / 2);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
}

// The empty part of a progress bar. barFill draws into the same rectangle, further in than the
// outline here, so the trough has to be drawn first.
void barTrough(cairo_t* cr, Rect r) {
    const Rect b = r.inset(kOutline / 2);
    const double radius = b.h / 2;
    roundedRect(cr, b, radius);
    fillWith(cr, withAlpha(kNight, 0.8));
    // The trough is sunk: its shade falls along the top inner edge.
    roundedRect(cr, {b.x + 1, b.y + 1, b.w - 2, b.h - 2}, radius - 1);
    setSource(cr, withAlpha(darker(kNight, 0.5), 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    roundedRect(cr, b, radius);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
}

void barFill(cairo_t* cr, Rect r, Colour c, double fraction) {
    // A fraction that is not a finite number counts as 0 and the rest is limited to 0..1, so the
    // bar cannot run past its trough.
    fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    if (fraction <= 0) return;
    const Rect b = r.inset(kOutline + 0.5);
    cairo_save(cr);
    // The bar is drawn at full length and cut off at the fraction: its left end stays round at any
    // value, and the moving edge is straight. At 0.25 a bar 100 wide shows its left 25.
    cairo_rectangle(cr, b.x, b.y, b.w * fraction, b.h);
    cairo_clip(cr);
    roundedRect(cr, b, b.h / 2);
    fillWith(cr, c);
    // The lit upper third, and the shaded lowest row: both parallel to the bar.
    roundedRect(cr, {b.x + b.h * 0.25, b.y + b.h * 0.12, b.w - b.h * 0.5, b.h * 0.3}, b.h * 0.15);
    fillWith(cr, withAlpha(kTextLight, 0.45));
    cairo_rectangle(cr, b.x, b.y + b.h * 0.78, b.w, b.h * 0.22);
    // This clip narrows the first one rather than replacing it, so the shade also stops at the
    // fraction. The restore ends both.
    cairo_clip(cr);
    roundedRect(cr, b, b.h / 2);
    fillWith(cr, withAlpha(darker(c, 0.45), 0.6));
    cairo_restore(cr);
}

// ---- icons ----

void star(cairo_t* cr, Rect r, bool filled) {
    const Rect b = r.inset(kOutline);
    starPath(cr, b);
    if (filled) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, b.y, 0, b.y + b.h);
        cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.93, 0.55);
        cairo_pattern_add_color_stop_rgb(g, 0.55, kAccent.r, kAccent.g, kAccent.b);
        cairo_pattern_add_color_stop_rgb(g, 1, kAccentDeep.r, kAccentDeep.g, kAccentDeep.b);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
    } else {
        setSource(cr, withAlpha(darker(kMuted, 0.45), 0.85));
        cairo_fill_preserve(cr);
    }
    outlinePreserved(cr);
    cairo_new_path(cr);
    if (filled) {  // a glint on the upper left arm
        const double s = std::min(b.w, b.h);
        ellipsePath(cr, {b.cx() - s * 0.2, b.cy() - s * 0.16, s * 0.14, s * 0.1});
        fillWith(cr, withAlpha(kTextLight, 0.8));
    }
}

void coin(cairo_t* cr, Rect r) {
    const Rect b = squareIn(r).inset(kOutline);
    ellipsePath(cr, b);
    fillWith(cr, kAccentDeep);
    // Drawing the face 8 percent smaller from the same top left corner leaves a crescent of the
    // darker colour at the lower right, which reads as thickness.
    ellipsePath(cr, {b.x, b.y, b.w - b.w * 0.08, b.h - b.h * 0.08});  // the face, the rim showing lower right
    fillWith(cr, kAccent);
    ring(cr, b.inset(b.w * 0.2), std::max(0.75, b.w * 0.06), withAlpha(kAccentDeep, 0.8));
    ellipsePath(cr, {b.x + b.w * 0.22, b.y + b.h * 0.16, b.w * 0.22, b.h * 0.14});
    fillWith(cr, withAlpha(kTextLight, 0.75));
    ellipsePath(cr, b);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
}

void heart(cairo_t* cr, Rect r) {
    const Rect s = squareIn(r).inset(kOutline);
    // The heart is a tenth lower than it is wide and stays centred in its square.
    const Rect b{s.x, s.y + s.h * 0.05, s.w, s.h * 0.9};
    heartPath(cr, b);
    fillWith(cr, kWarn);
    ellipsePath(cr, {b.x + b.w * 0.14, b.y + b.h * 0.14, b.w * 0.2, b.h * 0.16});
    fillWith(cr, withAlpha(kTextLight, 0.7));
    heartPath(cr, b);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
}

void priceTag(cairo_t* cr, Rect r) {
    const Rect s = squareIn(r).inset(kOutline);
    cairo_save(cr);
    cairo_translate(cr, s.cx(), s.cy());
    // Tilts the tag by 20 degrees, its left end down. From here on all coordinates are measured
    // from its centre.
    cairo_rotate(cr, -kPi / 9);
    const double w = s.w * 0.92, h = s.h * 0.56, point = w * 0.3;
    cairo_new_path(cr);
    cairo_move_to(cr, -w / 2, 0);
    cairo_line_to(cr, -w / 2 + point, -h / 2);
    cairo_line_to(cr, w / 2 - h * 0.15, -h / 2);
    cairo_arc(cr, w / 2 - h * 0.15, -h / 2 + h * 0.15, h * 0.15, -kPi / 2, 0);
    cairo_arc(cr, w / 2 - h * 0.15, h / 2 - h * 0.15, h * 0.15, 0, kPi / 2);
    cairo_line_to(cr, -w / 2 + point, h / 2);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fillWith(cr, kPanel);
    // The fill has used up the path, so the outline is traced again in two pieces: first the point
    // at the left, then the body with its two rounded corners.
    cairo_move_to(cr, -w / 2 + point, -h / 2);
    cairo_line_to(cr, -w / 2, 0);
    cairo_line_to(cr, -w / 2 + point, h / 2);
    cairo_move_to(cr, -w / 2 + point, -h / 2);
    cairo_line_to(cr, w / 2 - h * 0.15, -h / 2);
    cairo_arc(cr, w / 2 - h * 0.15, -h / 2 + h * 0.15, h * 0.15, -kPi / 2, 0);
    cairo_arc(cr, w / 2 - h * 0.15, h / 2 - h * 0.15, h * 0.15, 0, kPi / 2);
    cairo_line_to(cr, -w / 2 + point, h / 2);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
    // The hole near the point, and a band of gold across the tag's body.
    cairo_new_path(cr);
    cairo_arc(cr, -w / 2 + point * 0.62, 0, h * 0.13, 0, 2 * kPi);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline * 0.8);
    cairo_stroke(cr);
    cairo_rectangle(cr, -w / 2 + point * 1.25, -h / 2 + h * 0.3, w * 0.5, h * 0.4);
    setSource(cr, withAlpha(kAccent, 0.9));
    cairo_fill(cr);
    cairo_restore(cr);
}

void lock(cairo_t* cr, Rect r) {
    const Rect s = squareIn(r).inset(kOutline);
    // The shackle: an arch over the body.
    const double sw = s.w * 0.12;
    cairo_new_path(cr);
    // The arc goes from the left over the top to the right and continues into the right leg; the
    // left leg is a piece of its own.
    cairo_arc(cr, s.cx(), s.y + s.h * 0.38, s.w * 0.22, kPi, 2 * kPi);
    cairo_line_to(cr, s.cx() + s.w * 0.22, s.y + s.h * 0.5);
    cairo_move_to(cr, s.cx() - s.w * 0.22, s.y + s.h * 0.5);
    cairo_line_to(cr, s.cx() - s.w * 0.22, s.y + s.h * 0.38);
    setSource(cr, kInk);
    cairo_set_line_width(cr, sw + 2 * kOutline);
    // One path is stroked twice: the wide ink first, then the narrower metal over it, which leaves
    // kOutline of ink on either side.
    cairo_stroke_preserve(cr);
    setSource(cr, lighter(kMuted, 0.3));
    cairo_set_line_width(cr, sw);
    cairo_stroke(cr);
    // The body starts at 44 percent of the height and the legs end at 50, so their open ends
    // disappear behind it.
    const Rect body{s.x + s.w * 0.14, s.y + s.h * 0.44, s.w * 0.72, s.h * 0.54};
    roundedRect(cr, body, s.w * 0.1);
    fillWith(cr, kAccent);
    roundedRect(cr, {body.x + 1.5, body.y + 1.5, body.w - 3, body.h * 0.3}, s.w * 0.06);
    fillWith(cr, withAlpha(kTextLight, 0.4));
    // The keyhole.
    cairo_arc(cr, body.cx(), body.y + body.h * 0.42, body.w * 0.1, 0, 2 * kPi);
    // The slot runs clockwise like the circle above it. With opposite directions the overlap would
    // stay unfilled.
    cairo_move_to(cr, body.cx() - body.w * 0.05, body.y + body.h * 0.45);
    cairo_line_to(cr, body.cx() + body.w * 0.05, body.y + body.h * 0.45);
    cairo_line_to(cr, body.cx() + body.w * 0.07, body.y + body.h * 0.78);
    cairo_line_to(cr, body.cx() - body.w * 0.07, body.y + body.h * 0.78);
    cairo_close_path(cr);
    fillWith(cr, kInk);
    roundedRect(cr, body, s.w * 0.1);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
}

void gift(cairo_t* cr, Rect r, Colour box) {
    const Rect s = squareIn(r).inset(kOutline);
    const Rect body{s.x + s.w * 0.1, s.y + s.h * 0.42, s.w * 0.8, s.h * 0.56};
    const Rect lid{s.x + s.w * 0.04, s.y + s.h * 0.28, s.w * 0.92, s.h * 0.18};
    const double ribbon = s.w * 0.16;
    // The bow: two loops above the lid.
    for (int side = -1; side <= 1; side += 2) {
        // The left loop spans -0.30 to -0.02 of the width from the middle and the right one 0.02
        // to 0.30, leaving a small gap between them. The lid, drawn later, covers their lower
        // ends.
        ellipsePath(cr, {s.cx() + (side < 0 ? -s.w * 0.3 : s.w * 0.02), s.y + s.h * 0.06, s.w * 0.28, s.h * 0.24});
        setSource(cr, kAccent);
        cairo_fill_preserve(cr);
        outlinePreserved(cr);
        cairo_new_path(cr);
    }
    // The body comes first so that the lid overlaps its top edge. The two are told apart by their
    // y.
    for (const Rect& part : {body, lid}) {
        roundedRect(cr, part, s.w * 0.05);
        fillWith(cr, part.y == lid.y ? lighter(box, 0.12) : box);
        cairo_rectangle(cr, part.cx() - ribbon / 2, part.y, ribbon, part.h);
        fillWith(cr, kAccent);
        roundedRect(cr, part, s.w * 0.05);
        setSource(cr, kInk);
        cairo_set_line_width(cr, kOutline);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, lid.x + 2, lid.y + 1.5, lid.w - 4, lid.h * 0.28);
    fillWith(cr, withAlpha(kTextLight, 0.4));
}

void inkedStroke(cairo_t* cr, Colour c, double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setSource(cr, kInk);
    cairo_set_line_width(cr, width + 2 * kOutline);
    cairo_stroke_preserve(cr);
    setSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// Fills and outlines the current path, then leaves it empty. Half of the outline lies over the
// fill, so the colour shows slightly smaller than the path.
void inkedFill(cairo_t* cr, Colour c) {
    setSource(cr, c);
    cairo_fill_preserve(cr);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void arrow(cairo_t* cr, Rect r, Direction d, Colour c) {
    cairo_save(cr);
    cairo_translate(cr, r.cx(), r.cy());
    const bool sideways = d == Direction::Left || d == Direction::Right;
    // Drawn pointing right in a box of length × breadth, then turned.
    const double len = (sideways ? r.w : r.h) - 2 * kOutline, wide = (sideways ? r.h : r.w) - 2 * kOutline;
    // Cairo's y axis points down, so a positive quarter turn leads from right to down.
    const double angle = d == Direction::Right ? 0 : d == Direction::Down ? kPi / 2 : d == Direction::Left ? kPi : -kPi / 2;
    cairo_rotate(cr, angle);
    // The head begins slightly past the middle, at 5 percent of the length, and the shaft is 44
    // percent as wide as the head.
    const double hx = len * 0.05, shaft = wide * 0.22;
    cairo_new_path(cr);
    cairo_move_to(cr, len / 2, 0);
    cairo_line_to(cr, hx, -wide / 2);
    cairo_line_to(cr, hx, -shaft);
    cairo_line_to(cr, -len / 2, -shaft);
    cairo_line_to(cr, -len / 2, shaft);
    cairo_line_to(cr, hx, shaft);
    cairo_line_to(cr, hx, wide / 2);
    cairo_close_path(cr);
    cairo_restore(cr);
    setSource(cr, c);
    cairo_fill_preserve(cr);
    outlinePreserved(cr);
    cairo_new_path(cr);
}

void closeButton(cairo_t* cr, Rect r) {
    // Leaves room for the outline and half a pixel more on every side.
    const double R = std::min(r.w, r.h) / 2 - kOutline - 0.5;
    const double cx = r.cx(), cy = r.cy();
    // Hides the free function of the same name: this one only builds a path and leaves the
    // painting to the caller.
    const auto disc = [cr](double x, double y, double radius) {
        cairo_new_path(cr);
        cairo_arc(cr, x, y, radius, 0, 2 * kPi);
        cairo_close_path(cr);
    };
    disc(cx + kShadowDX * 0.5, cy + kShadowDY * 0.5, R);
    setSource(cr, withAlpha(kInk, kShadowAlpha));
    cairo_fill(cr);
    disc(cx, cy, R);
    inkedFill(cr, kWarn);
    disc(cx - R * 0.3, cy - R * 0.38, R * 0.3);
    setSource(cr, withAlpha(kTextLight, 0.35));
    cairo_fill(cr);
    const double a = R * 0.42;
    // The two strokes of the cross are separate pieces of one path, so the ink lies under both and
    // neither crosses the other with a dark edge.
    cairo_move_to(cr, cx - a, cy - a);
    cairo_line_to(cr, cx + a, cy + a);
    cairo_move_to(cr, cx + a, cy - a);
    cairo_line_to(cr, cx - a, cy + a);
    inkedStroke(cr, kTextLight, R * 0.26);
}

void signal(cairo_t* cr, Rect r, bool good) {
    // From the outside in: the ink outline, a white ring, the coloured disc.
    const Rect outer = squareIn(r).inset(kOutline / 2);
    const double white = std::max(1.0, outer.w * 0.05);
    // Goes in by the inner half of the outline and the ring's width, so a ring of at least 1 stays
    // visible between the ink and the colour.
    const Rect b = outer.inset(kOutline / 2 + white);
    const double R = b.w / 2, cx = b.cx(), cy = b.cy();
    ellipsePath(cr, outer);
    fillWith(cr, kTextLight);
    ellipsePath(cr, outer);
    setSource(cr, kInk);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
    ellipsePath(cr, b);
    fillWith(cr, good ? kGo : kWarn);
    setSource(cr, kTextLight);
    cairo_set_line_width(cr, R * 0.28);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (good) {
        cairo_move_to(cr, cx - R * 0.45, cy + R * 0.02);
        cairo_line_to(cr, cx - R * 0.1, cy + R * 0.36);
        cairo_line_to(cr, cx + R * 0.48, cy - R * 0.38);
        cairo_stroke(cr);
    } else {
        // The exclamation mark is a stroke with a dot; the dot is filled with the white source set
        // above.
        cairo_move_to(cr, cx, cy - R * 0.52);
        cairo_line_to(cr, cx, cy + R * 0.1);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy + R * 0.46, R * 0.15, 0, 2 * kPi);
        cairo_fill(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void ring(cairo_t* cr, Rect r, double width, Colour c) {
    // Half the width further in, so the ring's outer edge touches r instead of going past it.
    ellipsePath(cr, r.inset(width / 2));
    setSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// tipX and tipY are where the fingertip points; the hand turns about this spot and hangs to the
// lower right, about one length long.
void pointingHand(cairo_t* cr, double tipX, double tipY, double length) {
    // Drawn pointing straight up in units of the length (the tip at the origin, y down), then turned.
    const double u = length;
    cairo_save(cr);
    cairo_translate(cr, tipX, tipY);
    cairo_rotate(cr, -0.42);
    const Colour glove = kTextLight, shade = mix(kPanel, kPanelEdge, 0.55);
    // Sizes are multiplied by the length here instead of scaling the context, so the ink outline
    // is kOutline wide on a hand of any size. The parts are painted from back to front, and their
    // order decides which covers which.
    auto part = [&](Rect r, double radius, Colour c) {
        roundedRect(cr, {r.x * u, r.y * u, r.w * u, r.h * u}, radius * u);
        fillWith(cr, c);
        roundedRect(cr, {r.x * u, r.y * u, r.w * u, r.h * u}, radius * u);
        setSource(cr, kInk);
        cairo_set_line_width(cr, kOutline);
        cairo_stroke(cr);
    };
    // The palm, shaded along its right side (the light comes from the top left).
    part({-0.16, 0.4, 0.6, 0.46}, 0.16, glove);
    roundedRect(cr, {0.33 * u, 0.48 * u, 0.08 * u, 0.3 * u}, 0.04 * u);
    fillWith(cr, withAlpha(shade, 0.8));
    // The three folded fingers lie across the palm's front, one under the other.
    for (int k = 0; k < 3; ++k) part({0.0, 0.4 + 0.115 * k, 0.45 - 0.03 * k, 0.13}, 0.065, glove);
    // The thumb, folded up across the palm's left towards the index finger.
    cairo_save(cr);
    cairo_translate(cr, -0.05 * u, 0.66 * u);
    cairo_rotate(cr, -1.05);
    part({-0.07, -0.02, 0.3, 0.14}, 0.07, glove);
    cairo_restore(cr);
    // The index finger, shaded along its right.
    part({-0.1, 0, 0.2, 0.58}, 0.1, glove);
    roundedRect(cr, {0.04 * u, 0.08 * u, 0.035 * u, 0.4 * u}, 0.017 * u);
    fillWith(cr, withAlpha(shade, 0.9));
    // The cuff at the wrist.
    part({-0.17, 0.8, 0.62, 0.2}, 0.06, kAlt);
    roundedRect(cr, {-0.13 * u, 0.83 * u, 0.54 * u, 0.04 * u}, 0.02 * u);
    fillWith(cr, withAlpha(kTextLight, 0.45));
    cairo_restore(cr);
}

// seedsFrom is the smallest side at which seeds are drawn, so small pictures stay clear.
// mutedGlint is the highlight's alpha on a muted berry, with 0 for none.
void strawberry(cairo_t* cr, Rect r, bool muted, double seedsFrom, double mutedGlint) {
    const double s = std::min(r.w, r.h);
    // All measures derive from the shorter side, so the berry keeps its shape in any box.
    const double cx = r.cx(), top = r.cy() - s * 0.30, bottom = r.cy() + s * 0.44, half = s * 0.36;
    auto disc = [cr](double x, double y, double radius) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, radius, 0, 2 * kPi);
    };
    cairo_move_to(cr, cx, bottom);
    cairo_curve_to(cr, cx - half * 0.6, bottom - s * 0.08, cx - half * 1.25, top + s * 0.30, cx - half * 0.95, top + s * 0.05);
    cairo_curve_to(cr, cx - half * 0.7, top - s * 0.08, cx - half * 0.2, top - s * 0.04, cx, top + s * 0.02);
    cairo_curve_to(cr, cx + half * 0.2, top - s * 0.04, cx + half * 0.7, top - s * 0.08, cx + half * 0.95, top + s * 0.05);
    cairo_curve_to(cr, cx + half * 1.25, top + s * 0.30, cx + half * 0.6, bottom - s * 0.08, cx, bottom);
    cairo_close_path(cr);
    inkedFill(cr, muted ? kMuted : kBerry);
    // Seeds in rows.
    if (!muted && s >= seedsFrom)
        for (int row = 0; row < 3; ++row)
            for (int k = -1; k <= 1; ++k) {
                // The middle row is shifted by a quarter of the half width, so the seeds stand
                // staggered.
                const double x = cx + k * half * 0.5 + (row % 2 ? half * 0.25 : 0), y = top + s * (0.16 + row * 0.15);
                // Lower rows have less room as the berry narrows. The right seed of the middle
                // row, 0.27 s from the centre with a limit of 0.238 s, is left out, which makes
                // rows of 3, 2 and 3 seeds.
                if (std::fabs(x - cx) > half * 0.8 - row * s * 0.05) continue;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 1, 1.6);
                disc(0, 0, s * 0.022);
                cairo_restore(cr);
                setSource(cr, kAccent);
                cairo_fill(cr);
            }
    // The glint upper left.
    if (!muted || mutedGlint > 0) {
        cairo_save(cr);
        cairo_translate(cr, cx - half * 0.5, top + s * 0.12);
        cairo_rotate(cr, -0.6);
        cairo_scale(cr, 1, 0.55);
        disc(0, 0, s * 0.08);
        cairo_restore(cr);
        setSource(cr, withAlpha(kTextLight, muted ? mutedGlint : 0.75));
        cairo_fill(cr);
    }
    // The crown: five leaves.
    for (int k = 0; k < 5; ++k) {
        // The leaves fan out about straight up in steps of 0.55 radians, roughly 63 degrees to
        // either side.
        const double a = -kPi / 2 + (k - 2) * 0.55;
        const double lx = cx + std::cos(a) * s * 0.16, ly = top + s * 0.02 + std::sin(a) * s * 0.1;
        cairo_save(cr);
        cairo_translate(cr, lx, ly);
        // Turns the leaf's long axis to its own direction, so it points away from the crown's
        // middle. The restore comes before inkedFill, which keeps the outline even.
        cairo_rotate(cr, a + kPi / 2);
        cairo_scale(cr, 0.45, 1);
        disc(0, 0, s * 0.11);
        cairo_restore(cr);
        inkedFill(cr, muted ? lighter(kMuted, 0.2) : kLeaf);
    }
}

// Paints the current path as a white sign with an ink edge and uses it up. Each stroke covers part
// of the one before: widths of 5 and 2 leave 1.5 of ink on each side. With whiteWidth 0 the white
// fills only the shape itself.
void whiteSign(cairo_t* cr, double inkWidth, double whiteWidth) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setSource(cr, kInk);
    cairo_set_line_width(cr, inkWidth);
    cairo_stroke_preserve(cr);
    setSource(cr, kTextLight);
    if (whiteWidth > 0) {
        cairo_set_line_width(cr, whiteWidth);
        cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
}

void pressedWell(cairo_t* cr, Rect r, double shade, double rimAlpha, double rimWidth, double lineAlpha) {
    roundedRect(cr, r, kRadius);
    setSource(cr, mix(kPanel, kPanelEdge, shade));
    cairo_fill_preserve(cr);
    setSource(cr, withAlpha(kInk, rimAlpha));
    cairo_set_line_width(cr, rimWidth);
    cairo_stroke(cr);
    // The dark line under the top edge, between the corners, makes the surface look pressed in.
    cairo_move_to(cr, r.x + kRadius, r.y + 2.5);
    cairo_line_to(cr, r.x + r.w - kRadius, r.y + 2.5);
    setSource(cr, withAlpha(darker(kPanelEdge, 0.25), lineAlpha));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void stitching(cairo_t* cr, double from, double to, double y, double radius, double alpha) {
    // A dot every 12 units, with the end left out: from 10 to 40 they stand at 10, 22 and 34.
    // Nothing is drawn when from is not below to.
    for (double x = from; x < to; x += 12) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, radius, 0, 2 * kPi);
        setSource(cr, withAlpha(kPanelEdge, alpha));
        cairo_fill(cr);
    }
}

void ribbon(cairo_t* cr, Rect band, RibbonEnds ends, double radius, double glossInset, double glossY, double glossWidth) {
    const double cx = band.cx();
    for (int side : {-1, 1}) {
        // side mirrors every x distance, so one set of ends describes both tails. They are painted
        // before the band, which covers the ink where they join it.
        const double ex = cx + side * band.w / 2;
        cairo_move_to(cr, ex, band.y + ends.top);
        cairo_line_to(cr, ex + side * ends.reach, band.y + ends.top);
        // A notch smaller than reach cuts the tail's end inwards between its two tips.
        cairo_line_to(cr, ex + side * ends.notch, band.y + ends.middle);
        cairo_line_to(cr, ex + side * ends.reach, band.y + ends.bottom);
        cairo_line_to(cr, ex, band.y + ends.bottom);
        cairo_close_path(cr);
        inkedFill(cr, kAccentDeep);
    }
    roundedRect(cr, band, radius);
    inkedFill(cr, kAccent);
    cairo_move_to(cr, cx - band.w / 2 + glossInset, band.y + glossY);
    cairo_line_to(cr, cx + band.w / 2 - glossInset, band.y + glossY);
    setSource(cr, withAlpha(kTextLight, 0.6));
    cairo_set_line_width(cr, glossWidth);
    cairo_stroke(cr);
}

void linedPanel(cairo_t* cr, double w, double h, Colour line) {
    // The panel starts at the origin and is smaller than the given size, leaving room at the right
    // and bottom for the shadow's offset.
    const Rect body{0, 0, w - kShadowDX - 1, h - kShadowDY - 1};
    dropShadow(cr, body, kRadiusLarge);
    panel(cr, body, PanelKind::Light, kRadiusLarge);
    roundedRect(cr, body.inset(6), kRadiusLarge - 5);
    setSource(cr, line);
    cairo_set_line_width(cr, 1.25);
    cairo_stroke(cr);
}

void ballShape(cairo_t* cr, Rect r, int colour) {
    const Rect b = squareIn(r);
    const Colour c = ball(colour);
    const double R = b.w / 2, x = b.cx(), y = b.cy();
    // Lit from the top left: the bright side there, the dark rim lower right.
    cairo_pattern_t* g = cairo_pattern_create_radial(x - R * 0.35, y - R * 0.35, R * 0.1, x, y, R);
    const Colour hi = lighter(c, 0.45), lo = darker(c, 0.5);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_arc(cr, x, y, R, 0, 2 * kPi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    ellipsePath(cr, {x - R * 0.58, y - R * 0.62, R * 0.46, R * 0.36});
    fillWith(cr, withAlpha(kTextLight, 0.75));
}

// ---- backgrounds ----

void backdrop(cairo_t* cr, Rect r, Colour top, Colour bottom, uint32_t seed) {
    vertical(cr, r, top, bottom);
    // A state of 0 would stay 0 for ever in this generator, so the lowest bit is set. Seeds 4 and
    // 5 therefore give the same picture.
    uint32_t s = seed | 1;
    auto next = [&s]() {
        // Each call changes the shared state, so the order of the calls below is part of the
        // picture: one more or one fewer moves everything after it.
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return (s % 10000) / 10000.0;
    };
    for (int i = 0; i < 14; ++i) {
        // Centres lie inside r and radii run from 10 to just under 60, so a circle can reach past
        // the edge.
        const double x = r.x + next() * r.w, y = r.y + next() * r.h, rad = 10 + next() * 50;
        cairo_arc(cr, x, y, rad, 0, 2 * kPi);
        setSource(cr, withAlpha(kTextLight, 0.05 + next() * 0.08));
        cairo_fill(cr);
    }
}

// Derives a colour from the name alone, so the same name has the same tint in every run.
// Saturation and brightness are fixed and only the hue varies.
Colour tintOf(const std::string& name) {
    uint32_t h = 2166136261u;
    // Goes through unsigned char so that bytes above 127 count the same on every platform; the
    // product wraps at 32 bits.
    for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
    const double hue = (h % 360) / 60.0, s = 0.5, v = 0.82;
    // With these settings c and m are both 0.41. A hash whose remainder is 90 gives hue 1.5 and x
    // = 0.205, so the colour is 0.615, 0.82, 0.41, or bytes 157, 209, 105.
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    // Rounded to bytes, so a tint is the same colour wherever it is stored.
    return {channel(r + m) / 255.0, channel(g + m) / 255.0, channel(b + m) / 255.0, 1};
}

// Stands in for a picture: a tinted shape with its name on it, an ellipse or a rounded box
// depending on `round`.
void placeholder(cairo_t* cr, Rect r, const std::string& name, bool round) {
    const Colour tint = tintOf(name);
    const Rect b = r.inset(0.75);
    if (round) ellipsePath(cr, b);
    else roundedRect(cr, b, std::min(r.w, r.h) * 0.22);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
    const Colour top = lighter(tint, 0.25), bottom = darker(tint, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setSource(cr, withAlpha(kInk, 0.9));
    cairo_set_line_width(cr, std::max(0.75, std::min(r.w, r.h) / 24.0));
    cairo_stroke(cr);
    // The stem of the name (no folder, no extension), so the contact sheet tells placeholders apart.
    std::string stem = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    // "art/balls/red.png" leaves "red". A name that is only an extension leaves nothing, and text
    // then draws nothing.
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
    TextStyle style;
    style.face = Face::Body;
    style.shadow = false;
    text(cr, stem, {r.x + r.w * 0.06, r.y + r.h * 0.08, r.w * 0.88, r.h * 0.84}, style);
}

// ---- type ----

const char* family(Face face) { return face == Face::Display ? "Comfortaa" : "Quicksand"; }

// Without hinting, glyph shapes and advances are not snapped to whole pixels, so lettering grows
// evenly with its size. Grey antialiasing avoids coloured fringes. The caller owns the layout and
// releases it with g_object_unref.
PangoLayout* unhintedLayout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    return layout;
}

namespace {

// Prepares one text at one size; as with unhintedLayout, the caller must release the result.
PangoLayout* laidOut(cairo_t* cr, const std::string& s, Face face, double size, double letterSpacing) {
    PangoLayout* layout = unhintedLayout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family(face));
    pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    // An absolute size is in device units rather than points, so it does not depend on the screen
    // resolution Pango assumes.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (letterSpacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        // The list takes over the attribute, and the layout keeps its own reference to the list,
        // so only the list is released here.
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, s.c_str(), -1);
    return layout;
}

// Returns the box of the painted glyphs rather than the line box with its ascent and descent. Its
// x and y are the offset from the layout's origin, which text subtracts when placing it.
Rect inkOf(PangoLayout* layout) {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    return {ink.x / double(PANGO_SCALE), ink.y / double(PANGO_SCALE), ink.width / double(PANGO_SCALE),
            ink.height / double(PANGO_SCALE)};
}

// A negative outline means automatic, a ninth of the size but at least 0.75: size 36 gives 4 and
// size 5 gives 0.75. The value is the part visible outside the glyph.
double outlineFor(const TextStyle& st, double size) { return st.outline < 0 ? std::max(0.75, size / 9) : st.outline; }

}  // namespace

// Gives the size of the bare ink; text needs more room for its outline and shadow.
Rect measure(cairo_t* cr, const std::string& s, Face face, double size, double letterSpacing) {
    PangoLayout* layout = laidOut(cr, s, face, size, letterSpacing);
    const Rect ink = inkOf(layout);
    g_object_unref(layout);
    return {0, 0, ink.w, ink.h};
}

Rect text(cairo_t* cr, const std::string& s, Rect box, const TextStyle& st) {
    // With nothing to draw, the answer is an empty rectangle in the middle of the box, so a caller
    // can still place something by it.
    if (s.empty() || box.w <= 0 || box.h <= 0) return {box.cx(), box.cy(), 0, 0};
    // Without a given size the search starts at the box's height.
    double size = st.size > 0 ? st.size : box.h;
    PangoLayout* layout = nullptr;
    Rect ink;
    // Shrink until the ink, its outline on both sides and the shadow's offset fit the box.
    for (;; size *= 0.92) {
        // Each try makes a new layout, so the one before is released; the last one is kept for
        // drawing.
        if (layout) g_object_unref(layout);
        layout = laidOut(cr, s, st.face, size, st.letterSpacing);
        ink = inkOf(layout);
        const double o = outlineFor(st, size), sx = st.shadow ? kShadowDX : 0, sy = st.shadow ? kShadowDY : 0;
        // A size of 3 or less ends the search even if the text still does not fit, so it can then
        // run past the box. From 40 the sizes go 36.8, 33.9 and so on.
        if ((ink.w + 2 * o + sx <= box.w && ink.h + 2 * o + sy <= box.h) || size <= 3) break;
    }
    const double o = outlineFor(st, size), sx = st.shadow ? kShadowDX : 0, sy = st.shadow ? kShadowDY : 0;
    // Centres ink and shadow as one block. The outline is the same on all sides and does not shift
    // the middle.
    const double left = box.cx() - (ink.w + sx) / 2, topY = box.cy() - (ink.h + sy) / 2;
    // Cairo places the layout's origin, so the ink's own offset is taken off to bring the visible
    // glyphs to left and topY.
    const double x = left - ink.x, y = topY - ink.y;
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (st.shadow) {
        cairo_move_to(cr, x + sx, y + sy);
        pango_cairo_layout_path(cr, layout);
        if (o > 0) {
            setSource(cr, withAlpha(kInk, kShadowAlpha * 1.4));
            cairo_set_line_width(cr, 2 * o);
            cairo_stroke_preserve(cr);
        }
        fillWith(cr, withAlpha(kInk, kShadowAlpha * 1.4));
    }
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    if (o > 0) {
        setSource(cr, st.outlineColour);
        // The stroke is centred on the glyph's edge and the fill then covers its inner half, so it
        // needs twice the wanted width.
        cairo_set_line_width(cr, 2 * o);
        cairo_stroke_preserve(cr);
    }
    // The gradient spans the ink rather than the box, so short and tall texts both show the full
    // change of colour.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, topY, 0, topY + ink.h);
    cairo_pattern_add_color_stop_rgba(g, 0, st.top.r, st.top.g, st.top.b, st.top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, st.bottom.r, st.bottom.g, st.bottom.b, st.bottom.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    g_object_unref(layout);
    return {left, topY, ink.w, ink.h};
}

Rect title(cairo_t* cr, const std::string& s, Rect box) {
    TextStyle st;
    st.top = hex(0xFFF3B0);
    st.bottom = kAccentDeep;
    return text(cr, s, box, st);
}

Rect number(cairo_t* cr, const std::string& s, Rect box) {
    TextStyle st;
    st.bottom = hex(0xDDE8FF);
    return text(cr, s, box, st);
}

// Draws a sign as wide as the box is high, then the amount, and centres the two together. How wide
// the amount becomes is known only after number has fitted it, so it is first drawn into a group
// and moved afterwards.
void price(cairo_t* cr, Rect box, Money money, const std::string& amount) {
    // The amount is set first on its own, so that sign and amount can stand together in the box's middle.
    const double gap = box.h * 0.08;
    cairo_push_group(cr);
    // The amount gets the width left beside the sign and the gap: in a 100 × 20 box the gap is 1.6
    // and 78.4 remain.
    const Rect ink = number(cr, amount, {box.x + box.h + gap, box.y, box.w - box.h - gap, box.h});
    cairo_pattern_t* amountPicture = cairo_pop_group(cr);
    const double o = ink.h * 0.16;  // about the outline of the number's size
    // number reports the bare ink, so the outline on both sides and the shadow are added here.
    const double inkLeft = ink.x - o, inkWidth = ink.w + 2 * o + kShadowDX;
    // If sign and amount are wider than the box they start at its left edge instead of running out
    // on both sides.
    const double left = box.x + std::max(0.0, (box.w - (box.h + gap + inkWidth)) / 2);
    const Rect sign{left, box.y, box.h, box.h};
    if (money == Money::Gold) coin(cr, sign);
    else priceTag(cr, sign);
    cairo_save(cr);
    // Moves the stored picture so that its ink begins just after the gap. The shift must come
    // before the source is set, since the pattern takes its place from the transformation at that
    // moment.
    cairo_translate(cr, left + box.h + gap - inkLeft, 0);
    cairo_set_source(cr, amountPicture);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(amountPicture);
}

}  // namespace content::draw

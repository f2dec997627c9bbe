/*
 * Draws the pictures shown before the game starts: launch image, logo, loading background with its
 * borders, tip cards and loading letters. drawFirstScreenArt matches the file name and calls one
 * drawing function, which makes its own canvas, paints from back to front and returns the picture.
 * Small helpers for gradients, glows, balls and text are shared by these functions. They use the
 * canvas's current path and source, so each shape must be filled or stroked before the next helper
 * is called. Scattered details come from fixed arithmetic, not random numbers, so repeated runs
 * place them alike.
 */
#include "LoadingArt.h"

#include <numbers>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace content {

namespace {


// Components run from 0 to 1 as cairo expects, unlike the 0 to 255 of RGB; leaving out the fourth
// value means opaque.
struct Colour {
    double r, g, b, a = 1.0;
};

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Fills from the origin, so it paints a whole picture and covers what was there; call it first.
void verticalGradient(cairo_t* cr, double w, double h, Colour top, Colour bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this only gives up ours. Leaving it
    // out would leak one pattern per call.
    cairo_pattern_destroy(g);
}

// Paints a round light that fades to nothing at the radius. The path must be empty on entry, since
// cairo_arc would join an existing current point to the circle.
void glow(cairo_t* cr, double x, double y, double radius, Colour c) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
    // The outer stop keeps the same colour and drops only the alpha, so the rim fades without
    // changing hue.
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A shaded ball of a game colour (1–7), lit from the upper left.
void ball(cairo_t* cr, double x, double y, double r, int colour) {
    const RGB c = ballColor(colour);
    const double R = c.r / 255.0, G = c.g / 255.0, B = c.b / 255.0;
    // The small inner circle is moved up and left while the outer one matches the ball, which
    // pulls the bright spot to that side and leaves the dark edge widest at the lower right.
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.35, r * 0.1, x, y, r);
    // Adding 0.45 can pass 1, so channels are capped: 0.8 becomes 1.0, not 1.25.
    cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, R + 0.45), std::min(1.0, G + 0.45), std::min(1.0, B + 0.45));
    cairo_pattern_add_color_stop_rgb(g, 0.55, R, G, B);
    cairo_pattern_add_color_stop_rgb(g, 1, R * 0.45, G * 0.45, B * 0.45);
    cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The white spot is a separate fill on top, since the gradient alone gives only a soft sheen.
    cairo_arc(cr, x - r * 0.35, y - r * 0.4, r * 0.22, 0, 2 * std::numbers::pi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

// Text laid out by Pango, centred on (cx, cy), filled with a vertical gradient and ringed by an outline.
void text(cairo_t* cr, const std::string& s, const char* font, double size, double cx, double cy, Colour top,
          Colour bottom, Colour outline, double outlineWidth, double letterSpacing = 0) {
    // The layout belongs to this function and is released by the g_object_unref at the end.
    PangoLayout* layout = unhintedLayout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(font);
    // An absolute size is in device units times PANGO_SCALE, so the font resolution does not alter
    // the text's size.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    // The layout has copied the description, so it can be freed at once.
    pango_font_description_free(desc);
    if (letterSpacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        // The list takes over the attribute, which must not be freed here; the list itself is
        // released after the layout has taken its own reference.
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, s.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Centring uses the ink box, the marks really drawn, not the logical box with its room for
    // ascenders and descenders. With ink.x = 2, a width of 40 and cx = 160, x is 138 and the ink
    // runs from 140 to 180.
    const double x = cx - ink.x - ink.width / 2.0, y = cy - ink.y - ink.height / 2.0;
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    if (outlineWidth > 0) {
        setColour(cr, outline);
        // A stroke lies half inside the letters, and the fill painted after it hides that half.
        // The line is therefore doubled: an outline of 3 is stroked at 6 and shows 3 outside.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The path is kept for the gradient fill below.
        cairo_stroke_preserve(cr);
    }
    // The gradient spans just the ink height, so short and tall text both show the full change
    // from top to bottom colour.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - ink.height / 2.0, 0, cy + ink.height / 2.0);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    g_object_unref(layout);
}

const Colour kGoldTop{1.0, 0.96, 0.62}, kGoldBottom{1.0, 0.62, 0.12}, kInk{0.16, 0.07, 0.02};

// The launch image: a deep sea-blue evening, the game's name over a winding chain of balls.
Picture drawLaunch(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    verticalGradient(cr, w, h, {0.05, 0.18, 0.36}, {0.02, 0.05, 0.14});
    glow(cr, w * 0.5, h * 0.36, w * 0.7, {0.25, 0.55, 0.85, 0.45});
    for (int i = 0; i < 40; ++i) {  // a few quiet stars
        // Multiples wrapped by fmod scatter the stars evenly enough: at a width of 320, star 5
        // stands at 366.5 - 320 = 46.5. The second wrap keeps them in the upper half.
        const double sx = std::fmod(i * 73.3, w), sy = std::fmod(i * 41.7, h * 0.5);
        cairo_arc(cr, sx, sy, 0.6 + (i % 3) * 0.3, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, 1, 1, 0.9, 0.35 + (i % 4) * 0.1);
        cairo_fill(cr);
    }
    // The chain: balls along a gentle S below the title, into a golden hole.
    const double baseY = h * 0.66;
    cairo_set_line_width(cr, 22);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The curve begins 20 points left of the picture, so the chain seems to come in from outside.
    cairo_move_to(cr, -20, baseY - 40);
    cairo_curve_to(cr, w * 0.35, baseY - 110, w * 0.55, baseY + 80, w * 0.82, baseY + 10);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_stroke(cr);
    // The hole is painted after the track, to cover its round end, and before the balls.
    glow(cr, w * 0.84, baseY + 8, 26, {1.0, 0.8, 0.3, 0.8});
    cairo_arc(cr, w * 0.84, baseY + 8, 13, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(cr, 0.08, 0.04, 0.02);
    cairo_fill(cr);
    // The order needs at least as many entries as the loop below has rounds, and each must be a
    // ball colour from 1 to 7.
    const int order[] = {1, 1, 4, 3, 3, 3, 2, 5, 5, 6, 2, 2, 7, 4};
    for (int i = 0; i < 14; ++i) {
        // Ball 0 sits at t = 0.06 and ball 13 at 0.866, so the chain stops short of the hole at
        // the curve's end.
        const double t = 0.06 + i * 0.062;
        // The two formulas repeat the control points of the curve stroked above. Moving that curve
        // means changing them as well, or the balls leave their track.
        const double u = 1 - t;
        // The cubic above at t.
        const double x = u * u * u * -20 + 3 * u * u * t * w * 0.35 + 3 * u * t * t * w * 0.55 + t * t * t * w * 0.82;
        const double y = u * u * u * (baseY - 40) + 3 * u * u * t * (baseY - 110) + 3 * u * t * t * (baseY + 80) +
                         t * t * t * (baseY + 10);
        ball(cr, x, y, 11, order[i]);
    }
    text(cr, "OBEL", "DejaVu Sans Bold", 64, w / 2.0, h * 0.3, kGoldTop, kGoldBottom, kInk, 3, 4);
    text(cr, "shoot \xc2\xb7 match \xc2\xb7 clear", "DejaVu Sans Bold", 14, w / 2.0, h * 0.3 + 50, {0.85, 0.93, 1.0},
         {0.6, 0.78, 0.95}, {0, 0, 0, 0.6}, 1.2, 1);
    return c.picture();
}

// The maker's mark: a plum roundel with a white "V" over warm paper, "Velmora" and "GAMES" below.
Picture drawLogo(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    verticalGradient(cr, w, h, {0.99, 0.97, 0.93}, {0.95, 0.91, 0.84});
    // The mark sits 40 points above the middle to leave room for the two lines of text; the other
    // parts are placed from this centre and move with it.
    const double cx = w / 2.0, cy = h / 2.0 - 40;
    glow(cr, cx, cy, 90, {0.85, 0.6, 0.95, 0.35});
    cairo_arc(cr, cx, cy, 54, 0, 2 * std::numbers::pi);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 18, cy - 22, 6, cx, cy, 54);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.27, 0.64);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.26, 0.09, 0.33);
    cairo_set_source(cr, g);
    // The circle is kept after the fill so that the gold ring can be stroked along the same edge.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 0.93, 0.74, 0.3);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The "V": two broad strokes meeting low, the right one longer, like a written tick.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - 26, cy - 24);
    cairo_line_to(cr, cx - 3, cy + 26);
    cairo_line_to(cr, cx + 28, cy - 30);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 11);
    cairo_stroke(cr);
    // This arc begins a new path because the stroke before it has cleared the old one.
    cairo_arc(cr, cx + 28, cy - 30, 5, 0, 2 * std::numbers::pi);  // a gold dot on the stroke's end
    cairo_set_source_rgb(cr, 0.98, 0.8, 0.32);
    cairo_fill(cr);
    // An outline width of 0 skips the stroke altogether, so the outline colour passed here has no
    // effect.
    text(cr, "Velmora", "DejaVu Serif Bold", 40, cx, cy + 92, {0.36, 0.14, 0.44}, {0.22, 0.07, 0.28}, {1, 1, 1, 0}, 0, 1);
    cairo_move_to(cr, cx - 70, cy + 122);
    cairo_line_to(cr, cx + 70, cy + 122);
    cairo_set_source_rgba(cr, 0.75, 0.55, 0.2, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    text(cr, "GAMES", "DejaVu Sans", 13, cx, cy + 138, {0.45, 0.32, 0.2}, {0.45, 0.32, 0.2}, {0, 0, 0, 0}, 0, 6);
    return c.picture();
}

// The loading screen's background: night blue with a soft light where the tip sits and a floor for the letters.
Picture drawLoadingBackground(int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    verticalGradient(cr, w, h, {0.1, 0.2, 0.42}, {0.03, 0.07, 0.18});
    glow(cr, w * 0.5, h * 0.38, w * 0.62, {0.35, 0.6, 0.95, 0.4});
    for (int i = 0; i < 9; ++i) {  // faint bubbles
        // The same wrapping as for the launch stars, with starting offsets; the lowest tenth of
        // the height gets no bubble centres.
        const double bx = std::fmod(37.0 + i * 91.7, w), by = std::fmod(60.0 + i * 157.3, h * 0.9);
        cairo_arc(cr, bx, by, 6 + (i % 4) * 5, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, 0.7, 0.85, 1.0, 0.06);
        cairo_fill(cr);
    }
    // The strip under the letters (their centres stand about 35 points above the bottom edge).
    cairo_pattern_t* g = cairo_pattern_create_linear(0, h - 64, 0, h);
    // Black from clear to 45% over the bottom 64 points, so the strip has no visible upper edge.
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.45);
    cairo_rectangle(cr, 0, h - 64, w, 64);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // One ball of each colour from 1 to 7, at x = 22 to 148. They follow the strip's shading so
    // that it does not dim them.
    for (int i = 0; i < 7; ++i) ball(cr, 22 + i * 21, h - 30, 8, i + 1);
    return c.picture();
}

// A border strip above (top) or below the 480-point background on tall windows.
Picture drawLoadingBorder(int w, int h, int scale, bool top) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    // The top border ends in exactly the colour with which the loading background begins, so the
    // two meet without a step. If one is changed, change the other.
    verticalGradient(cr, w, h, top ? Colour{0.07, 0.12, 0.28} : Colour{0.02, 0.05, 0.13},
                     top ? Colour{0.1, 0.2, 0.42} : Colour{0.01, 0.02, 0.07});
    // The gold line lies 3 points from the side that touches the background: the lower side of the
    // top border, the upper side of the bottom one.
    const double edge = top ? h - 3 : 3;
    cairo_move_to(cr, 0, edge);
    cairo_line_to(cr, w, edge);
    cairo_set_source_rgb(cr, 0.93, 0.74, 0.3);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int i = 0; i < 16; ++i) {
        // Dots stand at 10, 30 and so on up to 310, which fills a width of 320; the spacing does
        // not follow w.
        const double x = 10 + i * 20;
        cairo_arc(cr, x, top ? h / 2.0 - 2 : h / 2.0 + 2, 3, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, 0.93, 0.74, 0.3, i % 2 ? 0.5 : 0.9);
        cairo_fill(cr);
    }
    return c.picture();
}

// A tip's picture: a card with a small scene of chain and gun, different for every tip, and its number.
Picture drawTip(int n, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    roundedRect(cr, 2, 2, w - 4, h - 4, 14);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.98, 0.95, 0.86, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.88, 0.8, 0.62, 0.95);
    cairo_set_source(cr, g);
    // The card's outline is kept for the brown border stroked after the fill.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 0.55, 0.33, 0.12);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The chain along a wave, with three of one colour in the middle (the match) shining.
    const int colours[] = {1 + n % 7, 1 + (n + 3) % 7, 1 + (n + 1) % 7, 1 + (n + 1) % 7, 1 + (n + 1) % 7, 1 + (n + 5) % 7, 1 + (n + 2) % 7};
    // Three equal entries stand in the middle, and their neighbours use other offsets modulo 7, so
    // the match is exactly three long for any tip. Tip file 2 gives 3, 6, 4, 4, 4, 1, 5.
    const double r = 11;
    for (int i = 0; i < 7; ++i) {
        // Centres are 23 points apart for balls 22 wide, so they nearly touch. Adding n to the
        // sine shifts the wave from tip to tip.
        const double x = 78 + i * 23, y = h * 0.58 + std::sin(i * 0.9 + n) * 9;
        // The glow comes before its own ball so that it shines from behind.
        if (i >= 2 && i <= 4) glow(cr, x, y, r * 2, {1, 0.95, 0.5, 0.7});
        ball(cr, x, y, r, colours[i]);
    }
    // The gun at the left, aiming at the match.
    cairo_save(cr);
    // From here until the restore, the gun's pivot is the origin, so barrel and ball turn
    // together.
    cairo_translate(cr, 36, h * 0.6);
    // The tilt takes three values, 0.25, 0.35 and 0.45 radians; negative angles raise the muzzle
    // because y points down.
    cairo_rotate(cr, -0.25 - (n % 3) * 0.1);
    roundedRect(cr, -14, -10, 34, 20, 8);
    cairo_set_source_rgb(cr, 0.3, 0.5, 0.25);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.08);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The loaded ball has the colour of the three shining ones and peeps out at the muzzle, whose
    // end is at x = 20.
    ball(cr, 22, 0, 7, 1 + (n + 1) % 7);
    cairo_restore(cr);
    // The badge with the tip's number.
    roundedRect(cr, 10, 8, 58, 24, 12);
    cairo_set_source_rgb(cr, 0.45, 0.2, 0.5);
    cairo_fill(cr);
    char label[16];
    // The files count from 2 but the badges from 1: "fresh_2" shows TIP 1 and "fresh_15" shows TIP
    // 14.
    std::snprintf(label, sizeof label, "TIP %d", n - 1);
    text(cr, label, "DejaVu Sans Bold", 12, 39, 20, {1, 1, 1}, {0.95, 0.88, 1}, {0, 0, 0, 0}, 0, 0.5);
    return c.picture();
}

// Letter i of "LOADING...": a bold golden capital (or dot) centred in its box.
Picture drawLoadingLetter(int i, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    // The index is not checked here; the caller lets through only 0 to 9, the ten characters of
    // the text.
    const char ch = kLoadingLetters[i];
    if (ch == '.') {
        const double x = w / 2.0, y = h / 2.0, r = 3.4;
        // A dark disc of radius 4.7 under a gold one of 3.4 leaves a ring of 1.3, close to the
        // outline that the letters get.
        cairo_arc(cr, x, y, r + 1.3, 0, 2 * std::numbers::pi);
        setColour(cr, kInk);
        cairo_fill(cr);
        cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
        cairo_set_source_rgb(cr, 1.0, 0.78, 0.25);
        cairo_fill(cr);
    } else {
        text(cr, std::string(1, ch), "DejaVu Sans Condensed Bold", 22, w / 2.0, h / 2.0, kGoldTop, kGoldBottom, kInk, 1.6);
    }
    return c.picture();
}

}  // namespace

// Returns false for a name it does not know and then leaves out unchanged; on success out holds
// the new picture.
bool drawFirstScreenArt(const std::string& name, int w, int h, int scale, Picture* out) {
    int n = 0;
    // sscanf does not tell whether literal text after its last conversion matched. Reading the
    // final "g" into tail makes the count 2 only when ".pn" was found as well, so a name that
    // breaks off after the number is refused.
    char tail = 0;
    if (name == "Default.png" || name == "Default-568h@2x.png") {
        *out = drawLaunch(w, h, scale);
    } else if (name == "velmora.png" || name == "velmora-568h@2x.png") {
        *out = drawLogo(w, h, scale);
    } else if (name == "loadingbj.jpg") {
        *out = drawLoadingBackground(w, h, scale);
    } else if (name == "add-loading-0.png" || name == "add-loading-1.png") {
        *out = drawLoadingBorder(w, h, scale, name == "add-loading-1.png");
    } else if (std::sscanf(name.c_str(), "fresh_%d.pn%c", &n, &tail) == 2 && tail == 'g' && n >= 2 && n <= 15) {
        *out = drawTip(n, w, h, scale);
    } else if (std::sscanf(name.c_str(), "loading-%d.pn%c", &n, &tail) == 2 && tail == 'g' && n >= 0 && n <= 9) {
        *out = drawLoadingLetter(n, w, h, scale);
    } else {
        return false;
    }
    return true;
}

}  // namespace content

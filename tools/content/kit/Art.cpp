/*
 * Draws pictures in code, picked by file name, and turns them into PNG or JPEG bytes. drawNamed is
 * the dispatcher: it tries a fixed order of name and size tests and hands over to the first
 * drawing that matches. Except for the ball, which is computed pixel by pixel, the drawings here
 * paint with cairo on a Canvas in points, and Canvas::picture then copies the pixels out as
 * straight-alpha RGBA. Tints and scattered details come from stableHash of the name, so a name
 * gets the same look on each run. Finished pictures can be laid over others with blit or blend,
 * then encoded.
 */
#include "Art.h"

#include "LoadingArt.h"
#include "PlayArt.h"

#include <numbers>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/RasterImage.h"
#include "play/BallColor.h"

namespace content {

// Only adds the outline to the path; the caller fills or strokes it. The radius is cut to half the
// shorter side, so a caller may pass one that is too large and get a pill: a 100 × 20 box with r =
// 30 is drawn with r = 10.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, cairo_arc would first draw a line from the current point to the
    // start of the arc. The straight sides come from that same joining between the four corner
    // arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

// The caller owns the layout returned and must release it with g_object_unref.
PangoLayout* unhintedLayout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Hinting and subpixel positions off: the same text gives the same pixels at every scale and run.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    return layout;
}

namespace {

// Writes `text` centred in the box, shrinking the font until it fits (down to a floor).
void centredText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, RGB colour) {
    PangoLayout* layout = unhintedLayout(cr);
    pango_layout_set_text(layout, text.c_str(), -1);
    // The first size tried is 60% of the box height, but at most 14: a box 20 high starts at 12,
    // one 40 high at 14.
    double size = std::min(h * 0.6, 14.0);
    int tw = 0, th = 0;
    // Each try is 10% smaller (14, 12.6, 11.34 and so on) and is measured anew. When even the last
    // size above 3 is too wide, the text keeps that size and the clip below cuts off what sticks
    // out.
    for (; size > 3.0; size *= 0.9) {
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold");
        // An absolute size is in the canvas's own units, so the font resolution set on the machine
        // does not change it. Pango measures in 1/PANGO_SCALE units, hence the divisions by it
        // below.
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_get_size(layout, &tw, &th);
        if (tw / double(PANGO_SCALE) <= w * 0.92 && th / double(PANGO_SCALE) <= h * 0.95) break;
    }
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_move_to(cr, x + (w - tw / double(PANGO_SCALE)) / 2, y + (h - th / double(PANGO_SCALE)) / 2);
    // A dark rim keeps the text legible on any fill.
    pango_cairo_layout_path(cr, layout);
    // The rim is stroked first and the fill painted over it, so only the outer half of the stroke
    // stays visible and the letters keep their full weight. The path must be preserved between the
    // two.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_set_line_width(cr, std::max(0.6, size / 7));
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_fill(cr);
    cairo_restore(cr);
    g_object_unref(layout);
}

// Converts HSV to RGB with a fixed saturation and brightness, so names differ in hue alone. For
// example hash 120 gives h = 2, c = 0.4675, x = 0 and m = 0.3825, which is the colour {98, 217,
// 98}.
RGB hueColour(uint32_t hash) {
    const double h = (hash % 360) / 60.0, s = 0.55, v = 0.85;
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    // h is at least 0 and below 6, so the default case is exactly the sixth sector, from magenta
    // back to red.
    switch (static_cast<int>(h)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    auto to = [m](double u) { return static_cast<uint8_t>(std::lround((u + m) * 255)); };
    return {to(r), to(g), to(b)};
}

// A text shorter than the prefix compares unequal, so it gives false without a length check.
bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// The stem of a name, without folder and extension.
std::string stemOf(const std::string& name) {
    // The folder is cut off first, so a dot in a folder name does not count as the extension. Only
    // the last dot ends the stem: "a/b.c.png" gives "b.c".
    std::string s = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    const std::size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

// The gun: a rounded body with its muzzle at the bottom (local −y), the ready-ball seat and the label.
Picture drawGun(const std::string& name, int w, int h, int scale) {
    Canvas c(w, h, scale);
    const RGB tint = hueColour(stableHash(name));
    cairo_t* cr = c.cr;
    roundedRect(cr, w * 0.15, h * 0.05, w * 0.7, h * 0.62, w * 0.3);
    cairo_set_source_rgb(cr, tint.r / 255.0, tint.g / 255.0, tint.b / 255.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.15, 0.1, 0.05);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The body ends at 0.67 of the height and the barrel starts at 0.55, so the barrel has to be
    // painted second to cover the body's lower edge.
    roundedRect(cr, w * 0.33, h * 0.55, w * 0.34, h * 0.43, 4);  // barrel, pointing down
    cairo_set_source_rgb(cr, 0.35, 0.3, 0.3);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_stroke(cr);
    centredText(cr, stemOf(name), 0, h * 0.1, w, h * 0.3, {255, 255, 255});
    return c.picture();
}

// An arrow pointing up (local +y) along the picture's height.
Picture drawPointer(const std::string& name, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    cairo_move_to(cr, w / 2.0, 0);
    // The head's height depends on the width alone, so it keeps its shape whatever the length. At
    // 20 × 100 the head is 24 high and the shaft runs from x = 7 to 13. The picture must be taller
    // than 1.2 times its width for a shaft to show.
    cairo_line_to(cr, w, w * 1.2);
    cairo_line_to(cr, w * 0.65, w * 1.2);
    cairo_line_to(cr, w * 0.65, h);
    cairo_line_to(cr, w * 0.35, h);
    cairo_line_to(cr, w * 0.35, w * 1.2);
    cairo_line_to(cr, 0, w * 1.2);
    cairo_close_path(cr);
    const RGB tint = name == "xian.png" ? RGB{255, 255, 255} : RGB{255, 90, 60};
    cairo_set_source_rgba(cr, tint.r / 255.0, tint.g / 255.0, tint.b / 255.0, 0.85);
    cairo_fill(cr);
    return c.picture();
}

// The offset runs from 0 at the centre to 1 at the edge; colour and alpha parts are also from 0 to
// 1, not 0 to 255.
struct GradientStop {
    double offset, r, g, b, a;
};

// A disc filling the picture, painted with a radial gradient from its centre to its edge.
Picture drawRadialDisc(int w, int h, int scale, std::initializer_list<GradientStop> stops) {
    Canvas c(w, h, scale);
    // The radius is half the width, also when the height differs.
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, w / 2.0);
    for (const GradientStop& s : stops) cairo_pattern_add_color_stop_rgba(g, s.offset, s.r, s.g, s.b, s.a);
    cairo_set_source(c.cr, g);
    // Cairo carries the last stop on beyond the radius, so the corners of the picture take that
    // colour. The last stop must have alpha 0 for the corners to stay clear.
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
    return c.picture();
}

// A soft dark disc.
Picture drawShadow(int w, int h, int scale) {
    return drawRadialDisc(w, h, scale, {{0, 0, 0, 0, 0.55}, {0.8, 0, 0, 0, 0.35}, {1, 0, 0, 0, 0}});
}

// A soft white dot (particle texture, tinted by the emitters).
Picture drawGlow(int w, int h, int scale) {
    return drawRadialDisc(w, h, scale, {{0, 1, 1, 1, 1}, {0.4, 1, 1, 1, 0.6}, {1, 1, 1, 1, 0}});
}

// A bar picture filled from left to right in one tint, labelled.
Picture drawBar(const std::string& name, int w, int h, int scale) {
    Canvas c(w, h, scale);
    const RGB tint = hueColour(stableHash(name));
    // The gradient goes from a lightened tint at the top to a darkened one at the bottom. The sum
    // is capped at 1: a channel of 217 would reach 1.15 and becomes 1 at the top, and 0.54 at the
    // bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, tint.r / 255.0 + 0.3), std::min(1.0, tint.g / 255.0 + 0.3),
                                     std::min(1.0, tint.b / 255.0 + 0.3));
    cairo_pattern_add_color_stop_rgb(g, 1, tint.r / 400.0, tint.g / 400.0, tint.b / 400.0);
    roundedRect(c.cr, 0.5, 0.5, w - 1, h - 1, h / 2.0);
    cairo_set_source(c.cr, g);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
    centredText(c.cr, stemOf(name), 0, 0, w, h, {255, 255, 255});
    return c.picture();
}

// A bar's frame drawn over its filling: a rim with a clear middle, so the filling shows through.
Picture drawBarFrame(int w, int h, int scale) {
    Canvas c(w, h, scale);
    // The line is 2 wide and centred 1.5 from the border, so it covers 0.5 to 2.5 and is not cut
    // off at the picture's edge.
    roundedRect(c.cr, 1.5, 1.5, w - 3, h - 3, (h - 3) / 2.0);
    cairo_set_source_rgb(c.cr, 0.95, 0.9, 0.75);
    cairo_set_line_width(c.cr, 2.0);
    cairo_stroke(c.cr);
    return c.picture();
}

// The overlay's alert box: a light panel with rounded corners and a hairline rim, drawn to be cut into nine
// parts (12-point corners, the middle one flat colour).
Picture drawAlertBox(int w, int h, int scale) {
    Canvas c(w, h, scale);
    // Centred half a point inside, the 1-point rim covers exactly the outermost point and stays
    // sharp. The corners end 10.5 points from the border, inside the 12-point parts.
    roundedRect(c.cr, 0.5, 0.5, w - 1, h - 1, 10);
    cairo_set_source_rgba(c.cr, 0.97, 0.97, 0.97, 0.98);
    cairo_fill_preserve(c.cr);
    cairo_set_line_width(c.cr, 1);
    cairo_set_source_rgba(c.cr, 0.70, 0.70, 0.74, 1);
    cairo_stroke(c.cr);
    return c.picture();
}

// The dark translucent panels of the library's notices and message box, cut into nine parts by their users
// (caps of 8 × 25 for the notice, 142 × 31 for the message box): rounded corners, a light rim.
Picture drawNoticePanel(int w, int h, int scale, double radius) {
    Canvas c(w, h, scale);
    roundedRect(c.cr, 1, 1, w - 2, h - 2, radius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.22, 0.24, 0.30, 0.94);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.08, 0.09, 0.12, 0.94);
    cairo_set_source(c.cr, g);
    cairo_fill_preserve(c.cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(c.cr, 1.5);
    cairo_set_source_rgba(c.cr, 0.85, 0.87, 0.92, 0.9);
    cairo_stroke(c.cr);
    return c.picture();
}

// The notice icons: a green disc with a tick (normal) or a red disc with an exclamation mark (error).
Picture drawNoticeIcon(int w, int h, int scale, bool error) {
    Canvas c(w, h, scale);
    // The 2-wide white ring is centred on this radius and reaches one point beyond it, so the
    // margin of 2 leaves one clear point around the disc.
    const double r = std::min(w, h) / 2.0 - 2;
    cairo_arc(c.cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
    if (error) cairo_set_source_rgb(c.cr, 0.85, 0.20, 0.18);
    else cairo_set_source_rgb(c.cr, 0.20, 0.70, 0.30);
    cairo_fill_preserve(c.cr);
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
    cairo_set_line_width(c.cr, r * 0.28);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    if (error) {
        // Cairo's y grows downwards, so subtracting from the middle goes up: the bar stands above
        // the dot, and the tick below ends at its upper right.
        cairo_move_to(c.cr, w / 2.0, h / 2.0 - r * 0.55);
        cairo_line_to(c.cr, w / 2.0, h / 2.0 + r * 0.12);
        cairo_stroke(c.cr);
        // The stroke above has cleared the path, so no line joins the bar to the dot.
        cairo_arc(c.cr, w / 2.0, h / 2.0 + r * 0.5, r * 0.14, 0, 2 * M_PI);
        cairo_fill(c.cr);
    } else {
        cairo_move_to(c.cr, w / 2.0 - r * 0.5, h / 2.0);
        cairo_line_to(c.cr, w / 2.0 - r * 0.12, h / 2.0 + r * 0.4);
        cairo_line_to(c.cr, w / 2.0 + r * 0.55, h / 2.0 - r * 0.45);
        cairo_stroke(c.cr);
    }
    return c.picture();
}

}  // namespace

// The size is given in points, while width and height hold pixels: 30 × 20 at scale 2 makes a
// surface of 60 × 40. The scale set on the context lets the drawing code keep to points.
Canvas::Canvas(int w, int h, int scale) : width(w * scale), height(h * scale) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Cairo stores each pixel as one 32-bit word with alpha in the top byte and the colours already
// multiplied by it. This divides the alpha out again and writes the bytes in R, G, B, A order. The
// result is a copy, so it outlives the canvas.
Picture Canvas::picture() {
    // Drawing still pending must be finished before the pixel memory is read directly.
    cairo_surface_flush(surface);
    Picture p(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the stride in bytes, since cairo may pad a row beyond its pixels.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = row[x], a = v >> 24;
            uint8_t* o = p.at(x, y);
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = (v >> (16 - 8 * k)) & 255;
                // Half the alpha is added to round to nearest: c = 64 at a = 128 gives (16320 +
                // 64) / 128 = 128. A fully clear pixel becomes 0, which also avoids dividing by
                // zero.
                o[k] = static_cast<uint8_t>(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0);
            }
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return p;
}

// The 32-bit FNV-1a hash: each byte is xored in, then multiplied, wrapping modulo 2^32. Unlike
// std::hash its result is the same with any library, and changing it would change the tints and
// backdrops drawn from names. The loop reads unsigned char so that bytes above 127 are not
// sign-extended.
uint32_t stableHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}

RGB ballColor(int colour) {
    // Colour 8 (no colour) is drawn as ice; the playable colours are the game's own display colours.
    if (colour == 8) return RGB{180, 230, 255};
    // 8 has already returned above, so only 1 to 7 reach ballColor3B; other numbers give a neutral
    // grey.
    if (colour < 1 || colour > 8) return RGB{128, 128, 128};
    const ccColor3B c = ballColor3B(colour);
    return RGB{c.r, c.g, c.b};
}

// Treats each sample of the square as a point on a unit sphere seen from the front. The pattern is
// looked up on the sphere turned by the frame's angle, while the light stays in place, so a
// sequence of frames looks like a ball rolling under a fixed lamp. A step is 1/kRollFrames of a
// full turn, so the sequence closes on itself.
Picture drawBall(int colour, int frame, int scale) {
    const int size = kBallPoints * scale;
    Picture p(size, size);
    const RGB base = ballColor(colour);
    const double angle = frame * 2 * std::numbers::pi / kRollFrames;
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double radius = size / 2.0 - 0.5 * scale;
    // The light comes from the upper left, slightly in front.
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    const int sub = 3;  // 3 × 3 samples a pixel
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < sub; ++sy) {
                for (int sx = 0; sx < sub; ++sx) {
                    // Maps the sample's centre (1/6, 1/2 or 5/6 into the pixel) to a disc of
                    // radius 1 around the middle. Samples outside it are skipped, and those inside
                    // get their depth towards the viewer from the sphere equation.
                    const double x = (px + (sx + 0.5) / sub - size / 2.0) / radius;
                    const double y = (py + (sy + 0.5) / sub - size / 2.0) / radius;
                    const double d2 = x * x + y * y;
                    if (d2 > 1.0) continue;
                    const double z = std::sqrt(1.0 - d2);
                    // The point on the turned ball: rotate the view normal back about the x axis.
                    const double by = y * ca - z * sa, bz = y * sa + z * ca;
                    double cr = base.r, cg = base.g, cb = base.b;
                    // At frame 0 by equals y and the band crosses the middle of the disc. After a
                    // quarter turn by is −z, so the band lies along the rim.
                    if (std::fabs(by) < 0.22) {  // the band: a great circle through the x axis
                        cr = cr * 0.35 + 255 * 0.65, cg = cg * 0.35 + 255 * 0.65, cb = cb * 0.35 + 255 * 0.65;
                    }
                    // The band looks the same after half a turn; the spot is what tells those two
                    // frames apart. Its centre (0, 0.62, 0.78) lies almost on the sphere and its
                    // radius is the root of 0.12, about 0.35.
                    const double sx0 = x - 0.0, sy0 = by - 0.62, sz0 = bz - 0.78;  // a dark spot on one side
                    if (sx0 * sx0 + sy0 * sy0 + sz0 * sz0 < 0.12) cr *= 0.35, cg *= 0.35, cb *= 0.35;
                    // The light vector's squared length is 0.995, near enough to 1 for this
                    // product to serve as the cosine without normalising.
                    const double lambert = std::max(0.0, x * lx + y * ly + z * lz);
                    // The side away from the light keeps 35% of its colour. Facing the light the
                    // factor reaches about 1.1, which is why the sums below are capped at 255.
                    const double shade = 0.35 + 0.75 * lambert;
                    const double hx = lx, hy = ly, hz = lz + 1.0;  // half vector towards the viewer
                    const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
                    // The highlight: cos^40 of the angle to the half vector, by squaring.
                    const double h1 = std::max(0.0, (x * hx + y * hy + z * hz) / hn);
                    const double h2 = h1 * h1, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8, h32 = h16 * h16;
                    // Adds up to 200 to all three channels alike, so the highlight turns towards
                    // white whatever the ball's colour.
                    const double spec = h32 * h8 * 200;
                    r += std::min(255.0, cr * shade + spec);
                    g += std::min(255.0, cg * shade + spec);
                    b += std::min(255.0, cb * shade + spec);
                    a += 1;
                }
            }
            if (a == 0) continue;
            uint8_t* o = p.at(px, py);
            // The colour is averaged over the samples that hit the ball, not over all nine, and
            // coverage goes into alpha alone. This is straight alpha and keeps the rim from
            // darkening: with 5 hits of 9 the colour is undimmed and alpha is 142.
            o[0] = static_cast<uint8_t>(std::lround(r / a));
            o[1] = static_cast<uint8_t>(std::lround(g / a));
            o[2] = static_cast<uint8_t>(std::lround(b / a));
            o[3] = static_cast<uint8_t>(std::lround(255.0 * a / (sub * sub)));
        }
    }
    return p;
}

Picture drawLabelled(const std::string& name, int w, int h, int scale, bool round) {
    Canvas c(w, h, scale);
    const RGB tint = hueColour(stableHash(name));
    cairo_t* cr = c.cr;
    const double inset = 0.75;
    if (round) {
        // The unit circle is built under a scaled transform, which makes it an ellipse when the
        // sides differ. The transform is restored before the stroke, since otherwise it would
        // scale the outline's width too; the path itself survives the restore.
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, w / 2.0 - inset, h / 2.0 - inset);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
    } else {
        roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, std::min(w, h) * 0.22);
    }
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, tint.r / 255.0 + 0.25), std::min(1.0, tint.g / 255.0 + 0.25),
                                     std::min(1.0, tint.b / 255.0 + 0.25));
    cairo_pattern_add_color_stop_rgb(g, 1, tint.r / 320.0, tint.g / 320.0, tint.b / 320.0);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0.1, 0.08, 0.06, 0.9);
    // The outline is 0.75 wide up to a shorter side of 18 and grows from there: 48 gives 2.
    cairo_set_line_width(cr, std::max(0.75, std::min(w, h) / 24.0));
    cairo_stroke(cr);
    centredText(cr, stemOf(name), w * 0.06, h * 0.08, w * 0.88, h * 0.84, {255, 255, 255});
    return c.picture();
}

// Paints on the caller's context, so a larger drawing can start with this backdrop; drawBackdrop
// wraps it for a picture of its own.
void paintBackdrop(cairo_t* cr, const std::string& title, int w, int h, RGB top, RGB bottom, uint32_t seed) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // The generator below would stay at 0 for ever if started there, so the lowest bit is set.
    // Seeds 6 and 7 therefore give the same circles.
    uint32_t s = seed | 1;
    auto next = [&s]() {
        // A 32-bit xorshift step; the result is taken as a fraction from 0 to 0.9999.
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return (s % 10000) / 10000.0;
    };
    for (int i = 0; i < 14; ++i) {
        // Each circle takes four numbers in this order: x, y, radius (10 to 60) and then opacity
        // (0.05 to 0.13). One more or one fewer call would move all the circles after it.
        const double x = next() * w, y = next() * h, r = 10 + next() * 50;
        cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + next() * 0.08);
        cairo_fill(cr);
    }
    centredText(cr, title, 10, h * 0.02, w - 20, 26, {255, 255, 255});
}

Picture drawBackdrop(const std::string& title, int w, int h, int scale, RGB top, RGB bottom, uint32_t seed) {
    Canvas c(w, h, scale);
    paintBackdrop(c.cr, title, w, h, top, bottom, seed);
    return c.picture();
}

// A stretchable frame for the library's buttons and badge: a rounded border and a plain fill, so
// that the one row and column the caps leave in the middle repeat evenly.
Picture drawCapped(const std::string& stem, int w, int h, int scale) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    RGB fill{60, 70, 110}, edge{230, 230, 245};
    // The words are looked for anywhere in the stem and the first hit wins; other stems keep the
    // dark blue fill.
    if (stem.find("button_default") != std::string::npos) fill = {70, 140, 230};
    else if (stem.find("button_other") != std::string::npos) fill = {120, 120, 130};
    else if (stem.find("badge") != std::string::npos) fill = {220, 40, 40};
    const double r = std::min(w, h) * 0.45;
    roundedRect(cr, 1, 1, w - 2, h - 2, r);
    cairo_set_source_rgba(cr, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, edge.r / 255.0, edge.g / 255.0, edge.b / 255.0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return c.picture();
}

// The first test that matches decides, so narrow rules have to stand before the broad ones they
// overlap. A name that matches none still gets a picture, the labelled shape at the end.
Picture drawNamed(const std::string& name, int w, int h, int scale) {
    if (Picture first; drawFirstScreenArt(name, w, h, scale, &first)) return first;
    if (Picture piece; drawPlayArt(name, w, h, scale, &piece)) return piece;
    const std::string stem = stemOf(name);
    int colour = 0, frame = 0;
    char tail = 0;
    // The extra %c catches trailing characters: "3_2" reads two values and can be a ball, "3_2x"
    // reads three and cannot. The size must be the ball's own as well, otherwise the name falls
    // through to the later rules.
    if (std::sscanf(stem.c_str(), "%d_%d%c", &colour, &frame, &tail) == 2 && colour >= 1 && colour <= 8 &&
        frame >= 0 && frame < kRollFrames && w == kBallPoints && h == kBallPoints)
        return drawBall(colour, frame, scale);
    if (stem == "shadow") return drawShadow(w, h, scale);
    if (stem == "kx_ui_view_border") return drawAlertBox(w, h, scale);
    if (stem == "kx_gamecenter_boarder") return drawNoticePanel(w, h, scale, 8);
    if (stem == "kx_pm_view_border" || stem == "kx_pm_button_default") return drawNoticePanel(w, h, scale, 6);
    if (stem == "kx_gamecenter_icon_error" || stem == "kx_gamecenter_icon_normal")
        return drawNoticeIcon(w, h, scale, stem == "kx_gamecenter_icon_error");
    if (stem == "particle" || stem == "ae_glow") return drawGlow(w, h, scale);
    if (startsWith(stem, "kx_ui_button") || startsWith(stem, "kx_ui_badge")) return drawCapped(stem, w, h, scale);
    // Tested before the .jpg rule, so these two keep their own gradients with that extension too.
    if (stem == "wbfxbj_bt") return drawBackdrop("", w, h, scale, {140, 200, 255}, {250, 240, 200}, stableHash(name));
    if (stem == "wbfxbj_ws") return drawBackdrop("", w, h, scale, {20, 30, 80}, {70, 40, 110}, stableHash(name));
    if (stem == "pao" || stem == "sandanpao" || stem == "jiguangpao") return drawGun(name, w, h, scale);
    if (stem == "pointer" || stem == "xian") return drawPointer(name, w, h, scale);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
        return drawBackdrop(stem, w, h, scale, hueColour(stableHash(name)), {20, 24, 40}, stableHash(name));
    // Must come before the "jindu" prefix below, which would draw this frame as a filling.
    if (stem == "jindu1") return drawBarFrame(w, h, scale);
    if (startsWith(stem, "jindu") || startsWith(stem, "dpxl_xulitiao") || startsWith(stem, "caomeibiaochi_huang") ||
        startsWith(stem, "boss_xuetiao"))
        return drawBar(name, w, h, scale);
    // Only square pictures become discs; with unequal sides the same names get the rounded
    // rectangle.
    const bool round = w == h && (startsWith(stem, "mb") || startsWith(stem, "im") || startsWith(stem, "om") ||
                                  startsWith(stem, "rainbow") || startsWith(stem, "replaceBall") ||
                                  startsWith(stem, "ballHighLight") || startsWith(stem, "c1-") ||
                                  startsWith(stem, "dot") || stem == "xe" || startsWith(stem, "balloon"));
    return drawLabelled(name, w, h, scale, round);
}

// Replaces the destination's pixels, alpha included, so clear source pixels punch holes; blend is
// the one that mixes. Parts outside the destination are skipped, so x and y may be negative: a
// source 10 wide at x = −3 fills columns 0 to 6.
void blit(const Picture& src, Picture* dst, int x, int y) {
    for (int row = 0; row < src.height; ++row) {
        if (y + row < 0 || y + row >= dst->height) continue;
        for (int col = 0; col < src.width; ++col) {
            if (x + col < 0 || x + col >= dst->width) continue;
            std::copy_n(src.at(col, row), 4, dst->at(x + col, y + row));
        }
    }
}

// Lays the source over the destination by the source's alpha, clipped as in blit.
void blend(const Picture& src, Picture* dst, int x, int y) {
    for (int row = 0; row < src.height; ++row) {
        if (y + row < 0 || y + row >= dst->height) continue;
        for (int col = 0; col < src.width; ++col) {
            if (x + col < 0 || x + col >= dst->width) continue;
            const uint8_t* s = src.at(col, row);
            uint8_t* d = dst->at(x + col, y + row);
            const int a = s[3];
            // Adding 127 rounds the division by 255 to nearest: 200 at alpha 128 over 100 gives
            // 38427 / 255 = 150. The destination's colour is weighted as if it were opaque.
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * a + d[k] * (255 - a) + 127) / 255);
            // Alpha accumulates: 128 over a clear pixel stays 128, and over an opaque one it gives
            // 255.
            d[3] = static_cast<uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
        }
    }
}

std::vector<uint8_t> encodePNG(const Picture& p) {
    std::vector<uint8_t> out;
    platform::RasterImage::encodePNG(p.width, p.height, p.rgba.data(), out);
    return out;
}

std::vector<uint8_t> encodeJPEG(const Picture& p, int quality) {
    std::vector<uint8_t> out;
    platform::RasterImage::encodeJPEG(p.width, p.height, p.rgba.data(), quality, out);
    return out;
}

// Uses the same case-sensitive ".jpg" test as drawNamed, so names drawn as backdrops by that rule
// are also stored as JPEG. JPEG has no alpha, so transparency survives only under other names.
std::vector<uint8_t> encodeFor(const std::string& name, const Picture& p) {
    const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    return jpeg ? encodeJPEG(p) : encodePNG(p);
}

// Puts "-hd" before the extension: "ui/ball.png" becomes "ui/ball-hd.png".
std::string hdName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder, so "v1.2/ball" counts as having no
    // extension and becomes "v1.2/ball-hd".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "-hd";
    return name.substr(0, dot) + "-hd" + name.substr(dot);
}

}  // namespace content

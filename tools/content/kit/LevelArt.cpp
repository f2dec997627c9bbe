/*
 * Turns a generated level into pictures, with its tracks drawn from the anchor points as Bézier
 * curves over a painted backdrop. Anchors are in design coordinates, and toPicture scales them and
 * flips y before they reach cairo. The tunnel pictures are separate labelled placeholders that
 * take their sizes from the same level.
 */
#include "LevelArt.h"

namespace content {

namespace {

// The design point on the 320 × 480 window, y down (picture rows).
void toPicture(Point p, double* x, double* y) {
    *x = p.x * 0.47 - 20.48;
    *y = 480 - (p.y * 0.47 - 0.64);
}

}  // namespace

Picture drawLevelBackground(const Level& level, int scale) {
    const std::string title = "level " + std::to_string(level.pack) + "-" + std::to_string(level.level) + " " +
                              level.shapeName;
    // The hash depends only on the title, so a level gets the same seed at each run.
    const uint32_t h = stableHash(title);
    static const RGB kTops[10] = {{70, 120, 170}, {90, 150, 90}, {150, 100, 60}, {110, 80, 150}, {60, 140, 140},
                                  {160, 80, 100}, {120, 120, 60}, {60, 90, 160}, {140, 110, 140}, {80, 80, 80}};
    Canvas canvas(320, 480, scale);
    cairo_t* cr = canvas.cr;
    paintBackdrop(cr, title, 320, 480, kTops[level.pack % 10], {25, 30, 40}, h);
    // The tracks: a dark groove with a light rim along every path, so players see where the chain runs.
    for (const auto& a : level.anchors) {
        // Index 0 is skipped, index 1 is the start and each further three points add a curve, so
        // five is the fewest that draws one.
        if (a.size() < 5) continue;
        double x, y;
        // The design point (384, 512) lands on (160, 240), the middle of the picture.
        toPicture(a[1], &x, &y);
        cairo_move_to(cr, x, y);
        for (std::size_t i = 2; i + 2 < a.size(); i += 3) {
            double x1, y1, x2, y2, x3, y3;
            toPicture(a[i], &x1, &y1);
            toPicture(a[i + 1], &x2, &y2);
            toPicture(a[i + 2], &x3, &y3);
            cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 32);
        // Keeping the path lets the 27-point groove cover the 32-point line, leaving a rim of 2.5
        // points on each side.
        cairo_stroke_preserve(cr);
        cairo_set_source_rgba(cr, 0.05, 0.04, 0.08, 0.75);
        cairo_set_line_width(cr, 27);
        cairo_stroke(cr);
        // The end hole.
        toPicture(a.back(), &x, &y);
        cairo_arc(cr, x, y, 15, 0, 2 * 3.14159265358979323846);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
    }
    return canvas.picture();
}

Picture drawTunnelPicture(const Level& level, int k, int scale) {
    // at() throws when k has no size in the level, negative values included.
    const auto [w, h] = level.tunnelPictureSizes.at(static_cast<std::size_t>(k));
    return drawLabelled("tunnel " + std::to_string(k), w, h, scale, false);
}

}  // namespace content

#include "art/BulletinArt.h"

#include "draw/Draw.h"

namespace content {

namespace bulletinart {

namespace d = draw;

// The board's bands, in points from its top (the game puts the title label on the band and the text
// label in the well; the OK button stands on the foot).
constexpr double kBandTop = 14, kBandBottom = 58;
constexpr double kWellTop = 68, kWellBottom = 236;

void board(cairo_t* cr, double w, double h) {
    const d::Rect body{0.5, 0.5, w - d::kShadowDX - 1.5, h - d::kShadowDY - 1.5};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);

    // The title band: gold, lighter at its top edge, inked all round.
    const d::Rect band{12, kBandTop, body.w - 23, kBandBottom - kBandTop};
    d::roundedRect(cr, band, d::kRadius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, band.y, 0, band.y + band.h);
    cairo_pattern_add_color_stop_rgb(g, 0, d::lighter(d::kAccent, 0.25).r, d::lighter(d::kAccent, 0.25).g,
                                     d::lighter(d::kAccent, 0.25).b);
    cairo_pattern_add_color_stop_rgb(g, 1, d::kAccent.r, d::kAccent.g, d::kAccent.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    // Light along the band's top.
    cairo_rectangle(cr, band.x + d::kRadius, band.y + 2.5, band.w - 2 * d::kRadius, 2);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.45));
    cairo_fill(cr);

    // The text well: sunken, darker along its top where the light does not reach.
    const d::Rect well{18, kWellTop, body.w - 35, kWellBottom - kWellTop};
    d::roundedRect(cr, well, d::kRadius);
    d::setSource(cr, d::darker(d::kPanel, 0.06));
    cairo_fill_preserve(cr);
    d::setSource(cr, d::kPanelEdge);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    cairo_rectangle(cr, well.x + d::kRadius, well.y + 1.5, well.w - 2 * d::kRadius, 2.5);
    d::setSource(cr, d::withAlpha(d::kPanelEdge, 0.8));
    cairo_fill(cr);

    // Two gold studs on the foot, either side of where the OK button stands.
    for (double x : {body.w * 0.16, body.w * 0.84}) {
        const double r = 5;
        d::coin(cr, {x - r, h - 38 - r, 2 * r, 2 * r});
    }
}

// The OK button: the main button's green with a white tick.
void okButton(cairo_t* cr, double w, double h) {
    d::button(cr, {0.5, 0.5, w - 1, h - 1}, d::kGo, false);
    const double cx = w / 2, cy = h * 0.44, s = h * 0.5;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.5, cy);
    cairo_line_to(cr, cx - s * 0.12, cy + s * 0.36);
    cairo_line_to(cr, cx + s * 0.55, cy - s * 0.38);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    d::inkedStroke(cr, d::kTextLight, 4);
}

}  // namespace bulletinart

bool drawBulletinArt(const std::string& name, int w, int h, int scale, Picture* out) {
    using namespace bulletinart;
    auto make = [&](auto paint) {
        Canvas c(w, h, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    if (name == "gonggao_ban.png") return make([&](cairo_t* cr) { board(cr, w, h); });
    if (name == "ksjm-qd.png") return make([&](cairo_t* cr) { okButton(cr, w, h); });
    return false;
}

}  // namespace content

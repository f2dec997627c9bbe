// Draws the style sheet: the palette's swatches, a panel, a button normal and pressed, a badge, a bar, the
// icons and the type samples, all through the drawing library, as one PNG at scale 2.
//
//   stylesheet --out FILE.png [--stamp FILE]
#include <cstdio>
#include <string>

#include "art/Art.h"
#include "draw/Draw.h"
#include "util/Output.h"

using namespace content;
namespace d = content::draw;

namespace {

// Draws a small flat label in a box 12 high: equal top and bottom colours leave no gradient, and
// the outline and shadow are turned off. Callers pass the y just below the sample they name.
void caption(cairo_t* cr, const std::string& s, double x, double y, double w) {
    d::TextStyle st;
    st.face = d::Face::Body;
    st.size = 9;
    st.top = st.bottom = d::kText;
    st.outline = 0;
    st.shadow = false;
    d::text(cr, s, {x, y, w, 12}, st);
}

// Lays the sheet out with fixed coordinates in a 480 × 560 space, and the canvas takes the scale
// of 2. Later drawing covers earlier drawing, so backgrounds come before what stands on them. A
// section that grows needs those below it moved by hand.
Picture drawSheet() {
    constexpr int W = 480, H = 560;
    Canvas c(W, H, 2);
    cairo_t* cr = c.cr;
    d::vertical(cr, {0, 0, W, H}, d::hex(0xFBF6EC), d::hex(0xEFE6D4));
    // Palette: the seven balls first (the strongest colours), then the interface colours.
    const std::vector<d::NamedColour>& ui = d::interfaceColours();
    // Each ball and its flat swatch share a column 66 wide. The seventh ball starts at 12 + 6 × 66
    // = 408 and its swatch ends at 464, inside the width of 480.
    for (int i = 1; i <= 7; ++i) {
        d::ballShape(cr, {12.0 + (i - 1) * 66, 10, 30, 30}, i);
        cairo_rectangle(cr, 46.0 + (i - 1) * 66, 14, 22, 22);
        d::setSource(cr, d::ball(i));
        cairo_fill(cr);
    }
    // Fourteen colours fill two rows of seven. Index 13 lands at x 406, y 90, and its caption ends
    // at 125; a third row would start at 130 and run into the panels at 140.
    for (int i = 0; i < static_cast<int>(ui.size()) && i < 14; ++i) {
        const double x = 10 + (i % 7) * 66, y = 50 + (i / 7) * 40;
        d::roundedRect(cr, {x, y, 56, 22}, d::kRadiusSmall);
        d::setSource(cr, ui[i].c);
        // The path must survive the fill, because the stroke below outlines the same shape; a
        // plain cairo_fill would clear it.
        cairo_fill_preserve(cr);
        d::setSource(cr, d::withAlpha(d::kInk, 0.4));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        caption(cr, ui[i].name, x - 4, y + 23, 64);
    }
    // Panels, a frame, buttons, a badge, a bar.
    d::dropShadow(cr, {10, 140, 150, 100}, d::kRadius);
    d::panel(cr, {10, 140, 150, 100}, d::PanelKind::Light);
    caption(cr, "panel (light)", 10, 244, 150);
    d::dropShadow(cr, {170, 140, 150, 100}, d::kRadius);
    d::panel(cr, {170, 140, 150, 100}, d::PanelKind::Dark);
    caption(cr, "panel (dark)", 170, 244, 150);
    // The gradient is inset by 6 on each side of the frame's rectangle and painted first, so the
    // frame goes over it.
    d::vertical(cr, {336, 146, 128, 88}, d::kSkyTop, d::kSkyBottom);
    d::frame(cr, {330, 140, 140, 100}, d::kAccent, d::kRadius);
    caption(cr, "frame", 330, 244, 140);
    d::button(cr, {10, 266, 110, 44}, d::kGo, false);
    d::button(cr, {130, 266, 110, 44}, d::kGo, true);
    d::button(cr, {250, 266, 110, 44}, d::kAlt, false);
    d::button(cr, {370, 266, 100, 44}, d::kWarn, false);
    caption(cr, "button: normal, pressed, alt, warn", 10, 312, 460);
    d::badge(cr, {10, 332, 30, 30}, d::kWarn);
    d::badge(cr, {48, 332, 50, 30}, d::kGo);
    d::barTrough(cr, {110, 336, 230, 22});
    d::barFill(cr, {110, 336, 230, 22}, d::kGo, 0.62);
    d::barTrough(cr, {350, 336, 120, 22});
    d::barFill(cr, {350, 336, 120, 22}, d::kAccent, 0.3);
    caption(cr, "badges, bars (trough and fill)", 10, 364, 460);
    // Icons.
    const double iy = 384, is = 40;
    double ix = 10;
    // From here ix is a running cursor: the comma expression moves it by 44, an icon of 40 and a
    // gap of 4, after each draw.
    d::star(cr, {ix, iy, is, is}, true), ix += 44;
    d::star(cr, {ix, iy, is, is}, false), ix += 44;
    d::coin(cr, {ix, iy, is, is}), ix += 44;
    d::heart(cr, {ix, iy, is, is}), ix += 44;
    d::lock(cr, {ix, iy, is, is}), ix += 44;
    d::gift(cr, {ix, iy, is, is}, d::kWarn), ix += 44;
    // The box is 12 shorter across the arrow's direction and shifted by 6, which keeps it centred
    // in its 40 × 40 cell.
    d::arrow(cr, {ix, iy + 6, is, is - 12}, d::Direction::Right), ix += 44;
    d::arrow(cr, {ix + 6, iy, is - 12, is}, d::Direction::Up, d::kAlt), ix += 44;
    d::signal(cr, {ix, iy, is, is}, true), ix += 44;
    d::signal(cr, {ix, iy, is, is}, false);
    d::glow(cr, {ix + 44, iy - 4, 40, 48}, d::withAlpha(d::kAccent, 0.9));
    caption(cr, "star, empty star, coin, heart, lock, gift, arrows, signals, glow", 10, iy + is + 2, 460);
    // Type.
    d::vertical(cr, {0, 444, W, H - 444}, d::kSkyTop, d::kSkyBottom);
    d::title(cr, "Obel", {10, 448, 220, 60});
    d::number(cr, "12 345", {240, 452, 230, 50});
    d::TextStyle body;
    body.face = d::Face::Body;
    body.size = 16;
    body.outline = 0;
    body.shadow = false;
    d::text(cr, "Match three balls of one colour.", {10, 512, 460, 20}, body);
    // The style is reused, so size 16 and the missing outline and shadow carry over; only the
    // colour changes.
    body.top = body.bottom = d::kAccent;
    d::text(cr, std::string("Display: ") + d::family(d::Face::Display) + " Bold   Body: " + d::family(d::Face::Body) +
                    " Bold",
            {10, 534, 460, 18}, body);
    return c.picture();
}

}  // namespace

// Returns 2 for a bad command line, 1 when the picture can't be written and 0 on success.
int main(int argc, char** argv) {
    const char* usage = "usage: stylesheet --out FILE.png [--stamp FILE]\n";
    std::string out, stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Both options take a value, and a repeated option keeps its last one.
        std::string* value = arg == "--out" ? &out : arg == "--stamp" ? &stamp : nullptr;
        if (!value) {
            std::fprintf(stderr, "stylesheet: unknown option %s\n%s", arg.c_str(), usage);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "stylesheet: %s needs FILE\n%s", arg.c_str(), usage);
            return 2;
        }
        *value = argv[++i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "stylesheet: --out needs FILE\n%s", usage);
        return 2;
    }
    if (!writeOutput(out, encodePNG(drawSheet()))) return 1;
    // Stamped only after the picture is written, so a failed write leaves the stamp untouched.
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}

#include "art/PropBarArt.h"

#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

// The prop icons of the guide pages: the bar and the pop-up show the same bomb, gun and eater.
namespace guideart {
void bomb(cairo_t* cr, draw::Rect b);
void laser(cairo_t* cr, draw::Rect b);
void eater(cairo_t* cr, draw::Rect b);
}  // namespace guideart

namespace propbarart {

namespace d = draw;

void propIcon(cairo_t* cr, int kind, d::Rect r) {
    if (kind == 0) guideart::bomb(cr, r);
    if (kind == 1) guideart::laser(cr, r);
    if (kind == 2) guideart::eater(cr, r);
}

// A bar button: a round cream socket with a gold rim, its prop inside.
void slot(cairo_t* cr, double w, double h) {
    const d::Rect all{0, 0, w, h};
    const d::Rect well = all.inset(2);
    d::dropShadow(cr, well, well.w / 2);
    const d::Stop stops[] = {{0, d::lighter(d::kPanel, 0.3)}, {0.75, d::kPanel}, {1, d::kPanelEdge}};
    d::radialDisc(cr, well, stops, 3);
    d::ring(cr, well.inset(1), 2.5, d::kAccent);
    cairo_new_path(cr);
    cairo_arc(cr, well.cx(), well.cy(), well.w / 2, 0, 2 * std::numbers::pi);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
}

void propButton(cairo_t* cr, int kind, double w, double h) {
    slot(cr, w, h);
    propIcon(cr, kind, d::Rect{0, 0, w, h}.inset(w * 0.17));
}

// A prop not open yet: a muted socket with a lock.
void closedButton(cairo_t* cr, double w, double h) {
    const d::Rect well = d::Rect{0, 0, w, h}.inset(2);
    d::dropShadow(cr, well, well.w / 2);
    const d::Stop stops[] = {{0, d::lighter(d::kMuted, 0.35)}, {1, d::darker(d::kMuted, 0.15)}};
    d::radialDisc(cr, well, stops, 2);
    cairo_new_path(cr);
    cairo_arc(cr, well.cx(), well.cy(), well.w / 2, 0, 2 * std::numbers::pi);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    d::lock(cr, well.inset(well.w * 0.24));
}

// Laid over a locked or disabled button: a dark translucent disc the size of the socket.
void darkFrame(cairo_t* cr, double w, double h) {
    const d::Rect well = d::Rect{0, 0, w, h}.inset(2);
    cairo_new_path(cr);
    cairo_arc(cr, well.cx(), well.cy(), well.w / 2 + 0.5, 0, 2 * std::numbers::pi);
    d::setSource(cr, d::withAlpha(d::kNight, 0.6));
    cairo_fill(cr);
}

// The count's badge: a small round pill, red when none is left (the game writes nothing over it) and
// green under the count.
void countBadge(cairo_t* cr, double w, double h, bool empty) {
    const d::Rect all = d::Rect{0, 0, w, h}.inset(1);
    d::badge(cr, all, empty ? d::kWarn : d::kGo);
    if (!empty) return;
    // An empty badge carries a small white bar: none left.
    const double bw = all.w * 0.46, bh = std::max(1.5, all.h * 0.14);
    d::roundedRect(cr, {all.cx() - bw / 2, all.cy() - bh / 2, bw, bh}, bh / 2);
    d::setSource(cr, d::kTextLight);
    cairo_fill(cr);
}

// The pack on the pop-up: three of the prop on a gold-rimmed tray, the middle one raised.
void packPicture(cairo_t* cr, int kind, double w, double h) {
    const d::Rect tray{w * 0.06, h * 0.56, w * 0.88, h * 0.34};
    d::dropShadow(cr, tray, d::kRadius);
    d::roundedRect(cr, tray, d::kRadius);
    d::inkedFill(cr, d::kAccentDeep);
    d::roundedRect(cr, tray.inset(3), d::kRadiusSmall);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    d::glow(cr, {w * 0.2, 0, w * 0.6, h * 0.8}, d::withAlpha(d::kAccent, 0.7));
    const double s = std::min(w * 0.34, h * 0.62);
    propIcon(cr, kind, {w * 0.2 - s / 2, h * 0.66 - s * 0.7, s, s});
    propIcon(cr, kind, {w * 0.8 - s / 2, h * 0.66 - s * 0.7, s, s});
    const double m = s * 1.15;
    propIcon(cr, kind, {w * 0.5 - m / 2, h * 0.58 - m * 0.72, m, m});
}

// The buy button: a round green button with a gold coin.
void buyButton(cairo_t* cr, double w, double h) {
    const d::Rect b = d::Rect{0, 0, w, h}.inset(4);
    d::dropShadow(cr, b, b.w / 2);
    d::button(cr, b, d::kGo, false, b.w / 2);
    d::coin(cr, b.inset(b.w * 0.24));
}

// The delivery's confirmation: a green tick disc in a gold glow.
void deliveredMark(cairo_t* cr, double w, double h) {
    d::glow(cr, {0, 0, w, h}, d::withAlpha(d::kAccent, 0.9));
    d::signal(cr, d::Rect{0, 0, w, h}.inset(w * 0.2), true);
}

int packKind(const std::string& stem) {
    if (stem == "djgm_zdq") return 0;
    if (stem == "djgm_jgq") return 1;
    if (stem == "djgm_cdq") return 2;
    return -1;
}

}  // namespace propbarart

bool drawPropBarArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace propbarart;
    const double w = width, h = height;
    auto make = [&](auto paint) {
        Canvas c(width, height, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    if (name == "zhadan_c.png") return make([&](cairo_t* cr) { propButton(cr, 0, w, h); });
    if (name == "jiguang_c.png") return make([&](cairo_t* cr) { propButton(cr, 1, w, h); });
    if (name == "chidouqiu_c.png") return make([&](cairo_t* cr) { propButton(cr, 2, w, h); });
    if (name == "wjs1_kuang.png") return make([&](cairo_t* cr) { closedButton(cr, w, h); });
    if (name == "hei_kuang.png") return make([&](cairo_t* cr) { darkFrame(cr, w, h); });
    if (name == "hongj1_sfdjl.png") return make([&](cairo_t* cr) { countBadge(cr, w, h, true); });
    if (name == "lvquan1_sfdjl.png") return make([&](cairo_t* cr) { countBadge(cr, w, h, false); });
    if (name == "djgm-6.png") return make([&](cairo_t* cr) { buyButton(cr, w, h); });
    if (name == "djgm_ok.png") return make([&](cairo_t* cr) { deliveredMark(cr, w, h); });
    const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    if (const int kind = packKind(stem); kind >= 0 && name.ends_with(".png"))
        return make([&](cairo_t* cr) { packPicture(cr, kind, w, h); });
    return false;
}

}  // namespace content

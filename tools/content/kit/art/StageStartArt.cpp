#include "art/StageStartArt.h"

#include <algorithm>
#include <cmath>

#include "draw/Draw.h"

namespace content {

namespace stagestartart {

namespace d = draw;

// The shared pop-up panel: a cream panel with a soft shadow, a gold title plaque across the top, a
// sunken tray in the middle and a stitched foot where the buttons sit. Other pop-ups lay their own
// pieces over it, so it carries no picture of its own subject.
void panel(cairo_t* cr, double w, double h) {
    const d::Rect body{1, 1, w - d::kShadowDX - 3, h - d::kShadowDY - 3};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);
    // The tray: a band of the rim colour, pressed in (a darker line on its top, a light one below).
    const d::Rect tray{body.x + 14, body.y + 58, body.w - 28, body.h - 58 - 62};
    d::pressedWell(cr, tray, 0.45, 0.55, d::kOutline, 0.8);
    // Little dots along the foot, the panel's stitching.
    d::stitching(cr, body.x + 24, body.x + body.w - 20, body.y + body.h - 10, 1.4, 0.9);
    // The title plaque: gold, with a glint along its top.
    const d::Rect plaque{w / 2 - 86, body.y + 12, 172, 34};
    d::dropShadow(cr, plaque, plaque.h * 0.45);
    d::roundedRect(cr, plaque, plaque.h * 0.45);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    d::vertical(cr, plaque, d::kAccent, d::kAccentDeep);
    cairo_restore(cr);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, d::kOutline);
    cairo_stroke(cr);
    cairo_move_to(cr, plaque.x + 14, plaque.y + 6);
    cairo_line_to(cr, plaque.x + plaque.w - 14, plaque.y + 6);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The start button: the main green button with a play triangle.
void startButton(cairo_t* cr, double w, double h) {
    const d::Rect r{1, 1, w - 3, h - 3};
    d::button(cr, r, d::kGo, false);
    const double s = r.h * 0.42, cx = r.cx() + s * 0.12, cy = r.cy() - 1.5;
    cairo_move_to(cr, cx - s * 0.5, cy - s * 0.6);
    cairo_line_to(cr, cx + s * 0.6, cy);
    cairo_line_to(cr, cx - s * 0.5, cy + s * 0.6);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kTextLight);
}

// The stage card's strawberries (the game's stars) carry seeds at every size and no glint when muted.
void strawberry(cairo_t* cr, d::Rect r, bool muted) { d::strawberry(cr, r, muted); }

// The empty place of a strawberry: a sunken round hollow with a pale berry in it.
void hollow(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2 - 2;
    d::circlePath(cr, w / 2, h / 2, r);
    d::inkedFill(cr, d::mix(d::kPanelEdge, d::kInk, 0.12));
    d::circlePath(cr, w / 2 + 1, h / 2 + 1.5, r - 3);
    d::setSource(cr, d::withAlpha(d::kPanel, 0.6));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_push_group(cr);
    strawberry(cr, {w * 0.2, h * 0.2, w * 0.6, h * 0.6}, true);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.55);
    cairo_restore(cr);
}

// A target plaque: a rosette of a number of strawberries (1–3) or of coins (0), on a rounded card.
void targetCard(cairo_t* cr, double w, double h, int berries) {
    const d::Rect card{1, 1, w - 3, h - 3};
    d::roundedRect(cr, card, d::kRadius);
    d::inkedFill(cr, d::mix(d::kPanel, d::kAlt, 0.18));
    d::roundedRect(cr, card.inset(3), d::kRadiusSmall);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.55));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // A flag on a pole on the left: the target.
    const double px = card.x + 12;
    cairo_move_to(cr, px, card.y + card.h - 6);
    cairo_line_to(cr, px, card.y + 6);
    d::inkedStroke(cr, d::kAccentDeep, 2.2);
    cairo_move_to(cr, px + 1, card.y + 7);
    cairo_line_to(cr, px + 13, card.y + 11);
    cairo_line_to(cr, px + 1, card.y + 16);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
    const d::Rect room{card.x + 20, card.y + 4, card.w - 24, card.h - 8};
    if (berries <= 0) {
        for (int k = 0; k < 3; ++k) {
            const double s = room.h * 0.55;
            d::coin(cr, {room.x + room.w / 2 - s * 0.9 + k * s * 0.45, room.y + room.h - s - 2 - (k % 2) * 5, s, s});
        }
        return;
    }
    const double s = std::min(room.h, room.w / berries + 4);
    const double x0 = room.cx() - (berries - 1) * s * 0.38;
    for (int k = 0; k < berries; ++k) strawberry(cr, {x0 + k * s * 0.76 - s / 2, room.cy() - s / 2, s, s}, false);
}

// The mode badges: a round badge of a colour with the mode's sign.
void modeBadge(cairo_t* cr, double w, double h, int mode) {
    const d::Rect r{2, 2, w - 5, h - 5};
    const d::Colour base = mode == 1 ? d::kAccentDeep : mode == 2 ? d::kAlt : mode == 3 ? d::kWarn : d::kGo;
    d::circlePath(cr, r.cx(), r.cy(), r.w / 2);
    d::inkedFill(cr, base);
    d::ring(cr, r.inset(2.5), 1.6, d::withAlpha(d::kTextLight, 0.55));
    const d::Rect in = r.inset(r.w * 0.22);
    switch (mode) {
    case 0:  // three balls of a chain
        for (int k = 0; k < 3; ++k) {
            const double s = in.w * 0.42;
            d::ballShape(cr, {in.x + k * in.w * 0.29, in.cy() - s / 2 + (k == 1 ? -3 : 2), s, s}, k == 0 ? 4 : k == 1 ? 2 : 1);
        }
        break;
    case 1: d::coin(cr, in); break;
    case 2: {  // a clock face
        d::circlePath(cr, in.cx(), in.cy(), in.w / 2);
        d::inkedFill(cr, d::kTextLight);
        cairo_move_to(cr, in.cx(), in.cy());
        cairo_line_to(cr, in.cx(), in.y + in.h * 0.2);
        cairo_move_to(cr, in.cx(), in.cy());
        cairo_line_to(cr, in.x + in.w * 0.75, in.cy() + in.h * 0.1);
        d::setSource(cr, d::kInk);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        break;
    }
    default: {  // a horned head
        for (int side : {-1, 1}) {
            cairo_move_to(cr, in.cx() + side * in.w * 0.2, in.y + in.h * 0.35);
            cairo_line_to(cr, in.cx() + side * in.w * 0.48, in.y - 1);
            cairo_line_to(cr, in.cx() + side * in.w * 0.42, in.y + in.h * 0.45);
            cairo_close_path(cr);
            d::inkedFill(cr, d::kPanel);
        }
        d::circlePath(cr, in.cx(), in.cy() + in.h * 0.1, in.w * 0.4);
        d::inkedFill(cr, d::kPanelDark);
        for (int side : {-1, 1}) {
            d::circlePath(cr, in.cx() + side * in.w * 0.16, in.cy() + in.h * 0.05, in.w * 0.08);
            d::setSource(cr, d::kAccent);
            cairo_fill(cr);
        }
        break;
    }
    }
}

// The gold heap of a gold-mode stage: coins piled on a cream cushion.
void goldHeap(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h - 9);
    cairo_scale(cr, w / 2 - 6, 7);
    d::circlePath(cr, 0, 0, 1);
    cairo_restore(cr);
    d::inkedFill(cr, d::kPanelEdge);
    const double s = 20;
    const int rows[] = {5, 4, 2};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < rows[row]; ++k) {
            const double x = w / 2 + (k - (rows[row] - 1) / 2.0) * s * 0.9 - s / 2;
            const double y = h - 12 - s - row * s * 0.55;
            d::coin(cr, {x, y, s, s});
        }
}

// The lock of a prop not opened yet: a muted round plate with a lock.
void lockedProp(cairo_t* cr, double w, double h) {
    const d::Rect plate{2, 2, w - 5, h - 5};
    d::circlePath(cr, plate.cx(), plate.cy(), plate.w / 2);
    d::inkedFill(cr, d::mix(d::kPanel, d::kMuted, 0.45));
    d::ring(cr, plate.inset(3), 2, d::withAlpha(d::kMuted, 0.7));
    d::lock(cr, plate.inset(plate.w * 0.26));
}

// A prop's description strip: a dark rounded strip; the prop's plate sits at its left end (blended in by
// the caller), its strength as a row of gold pips, and the general one shows three empty places and
// a tick, "up to three".
void introduceStrip(cairo_t* cr, double w, double h, int prop) {
    const d::Rect r{1, 1, w - 3, h - 3};
    d::roundedRect(cr, r, r.h * 0.45);
    d::inkedFill(cr, d::kPanelDark);
    d::roundedRect(cr, r.inset(3), r.h * 0.38);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.18));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    if (prop < 0) {
        for (int k = 0; k < 3; ++k) {
            const d::Rect slot{r.x + 22 + k * 38, r.cy() - 13, 26, 26};
            d::circlePath(cr, slot.cx(), slot.cy(), 13);
            d::inkedFill(cr, d::withAlpha(d::kPanel, 0.25));
            d::signal(cr, slot.inset(3), true);
        }
        d::arrow(cr, {r.x + 138, r.cy() - 9, 24, 18}, d::Direction::Right, d::kAccent);
        d::coin(cr, {r.x + 172, r.cy() - 12, 24, 24});
        d::coin(cr, {r.x + 192, r.cy() - 12, 24, 24});
        return;
    }
    // Pips: the dearer the prop, the more.
    const int pips = prop + 1;
    for (int k = 0; k < 6; ++k) {
        d::starPath(cr, {r.x + 60 + k * 26, r.cy() - 10, 20, 20});
        d::inkedFill(cr, k < pips ? d::kAccent : d::withAlpha(d::kMuted, 0.6));
    }
}

}  // namespace stagestartart

bool drawStageStartArt(const std::string& name, int width, int height, int scale, Picture* out) {
    using namespace stagestartart;
    const double w = width, h = height;
    auto make = [&](auto paint) {
        Canvas c(width, height, scale);
        paint(c.cr);
        *out = c.picture();
        return true;
    };
    if (name == "ksjm.png") return make([&](cairo_t* cr) { panel(cr, w, h); });
    if (name == "ksjm-x.png") return make([&](cairo_t* cr) { d::closeButton(cr, {0, 0, w, h}); });
    if (name == "ksjm-ks.png") return make([&](cairo_t* cr) { startButton(cr, w, h); });
    if (name == "ksjm_keng.png") return make([&](cairo_t* cr) { hollow(cr, w, h); });
    if (name == "caomei-1.png") return make([&](cairo_t* cr) { strawberry(cr, {1, 1, w - 3, h - 3}, false); });
    if (name == "ksjm_mb_1x.png") return make([&](cairo_t* cr) { targetCard(cr, w, h, 1); });
    if (name == "ksjm_mb_2x.png") return make([&](cairo_t* cr) { targetCard(cr, w, h, 2); });
    if (name == "ksjm_mb_3x.png") return make([&](cairo_t* cr) { targetCard(cr, w, h, 3); });
    if (name == "ksjm_mb_jb.png") return make([&](cairo_t* cr) { targetCard(cr, w, h, 0); });
    if (name == "ksjm_pt.png") return make([&](cairo_t* cr) { modeBadge(cr, w, h, 0); });
    if (name == "ksjm_jb.png") return make([&](cairo_t* cr) { modeBadge(cr, w, h, 1); });
    if (name == "ksjm_xs.png") return make([&](cairo_t* cr) { modeBadge(cr, w, h, 2); });
    if (name == "ksjm_boss.png") return make([&](cairo_t* cr) { modeBadge(cr, w, h, 3); });
    if (name == "ksjm_yiduijinbi.png") return make([&](cairo_t* cr) { goldHeap(cr, w, h); });
    if (name == "kajm_suo2.png") return make([&](cairo_t* cr) { lockedProp(cr, w, h); });
    if (name == "kajm_djxz_bt.png") {
        // The prop panel's title on the plaque: three of the props' own plates side by side, the middle one
        // raised, with a tick on the last (the panel is where start props are chosen).
        make([](cairo_t*) {});
        static constexpr const char* kShown[3] = {"ycsj", "wldz", "zqpp"};
        const int side = height - 2;
        for (int k = 0; k < 3; ++k) {
            const Picture plate = drawNamed(std::string("kajm_djxz_") + kShown[k] + ".png", side, side, scale);
            blend(plate, out, (width / 2 - side / 2 + (k - 1) * (side + 8)) * scale, (k == 1 ? 0 : 2) * scale);
        }
        Canvas tick(12, 12, scale);
        d::signal(tick.cr, {0, 0, 12, 12}, true);
        blend(tick.picture(), out, (width / 2 + side / 2 + side + 8 - 10) * scale, (height - 13) * scale);
        return true;
    }
    if (name == "kajm_djxz_z.png") return make([&](cairo_t* cr) { introduceStrip(cr, w, h, -1); });
    if (name.size() == 16 && name.rfind("kajm_djxz_z", 0) == 0 && name[11] >= '1' && name[11] <= '6' &&
        name.compare(12, 4, ".png") == 0) {
        const int prop = name[11] - '1';
        static constexpr const char* kProps[6] = {"ycsj", "gjjy", "qsjm", "wldz", "zzbj", "zqpp"};
        make([&](cairo_t* cr) { introduceStrip(cr, w, h, prop); });
        // The prop's own plate at the strip's left end, drawn by its painter.
        const int side = height - 6;
        const Picture plate = drawNamed(std::string("kajm_djxz_") + kProps[prop] + ".png", side, side, scale);
        blend(plate, out, 5 * scale, 3 * scale);
        return true;
    }
    return false;
}

}  // namespace content

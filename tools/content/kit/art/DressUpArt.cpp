/*
 * Turns a picture's file name into a cairo drawing. drawDressUpArt at the end matches the name
 * against its tables, opens a Canvas of the wanted size and calls one painter from the dressupart
 * namespace. Painters of whole pictures take a width and height and lay out their own rectangles.
 * The smaller signs take a rectangle instead, so partSign and bonusSign can put the same bow or
 * lamp on several pictures. Order matters inside a painter, since later shapes cover earlier ones.
 * The painters share nothing but the context they are given and a few constants.
 */
#include "art/DressUpArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/Draw.h"

namespace content {

namespace dressupart {

namespace d = draw;
// A full circle in radians, the unit cairo_arc takes.
constexpr double kTurn = 2 * std::numbers::pi;

const d::Colour kPink = d::hex(0xE889B5);
const d::Colour kWood = d::hex(0xB9804A);

// ---- the six part signs, each fitted in a square ---------------------------------------------------------

// A bow (head ornament).
void bowSign(cairo_t* cr, d::Rect r) {
    // The signs work in fractions of s, the shorter side, measured from the centre, so they keep
    // their proportions in a rectangle of any shape. In a 40 by 20 rectangle s is 20 and the wing
    // tips reach 9.2 to either side of the middle.
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    // Side mirrors the x offsets, so one set of numbers draws both wings; they meet in a point at
    // the centre.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + side * s * 0.46, cy - s * 0.3);
        cairo_line_to(cr, cx + side * s * 0.46, cy + s * 0.3);
        cairo_close_path(cr);
        d::inkedFill(cr, kPink);
    }
    // The knot comes last because it has to hide the point where the wings meet.
    d::ellipsePath(cr, cx, cy, s * 0.12, s * 0.14, d::PathStart::Joined);
    d::inkedFill(cr, d::lighter(kPink, 0.3));
}

// A short-sleeved top (garment).
void shirtSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    // One closed outline: from the left of the collar down the left sleeve and side, along the
    // hem, and up the right side in mirror image.
    cairo_move_to(cr, cx - s * 0.16, cy - s * 0.4);
    cairo_line_to(cr, cx - s * 0.46, cy - s * 0.2);
    cairo_line_to(cr, cx - s * 0.34, cy);
    cairo_line_to(cr, cx - s * 0.24, cy - s * 0.06);
    cairo_line_to(cr, cx - s * 0.24, cy + s * 0.42);
    cairo_line_to(cr, cx + s * 0.24, cy + s * 0.42);
    cairo_line_to(cr, cx + s * 0.24, cy - s * 0.06);
    cairo_line_to(cr, cx + s * 0.34, cy);
    cairo_line_to(cr, cx + s * 0.46, cy - s * 0.2);
    cairo_line_to(cr, cx + s * 0.16, cy - s * 0.4);
    // The neckline closes the outline from right to left. Both control points lie 0.12 s below the
    // collar ends, and a curve's middle goes three quarters of the way to them, so the neck dips
    // 0.09 s, or 9 points when s is 100.
    cairo_curve_to(cr, cx + s * 0.1, cy - s * 0.28, cx - s * 0.1, cy - s * 0.28, cx - s * 0.16, cy - s * 0.4);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kAlt);
}

// A dress (suit).
void dressSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    cairo_move_to(cr, cx - s * 0.14, cy - s * 0.44);
    cairo_line_to(cr, cx + s * 0.14, cy - s * 0.44);
    cairo_line_to(cr, cx + s * 0.16, cy - s * 0.06);
    cairo_line_to(cr, cx + s * 0.42, cy + s * 0.42);
    cairo_line_to(cr, cx - s * 0.42, cy + s * 0.42);
    cairo_line_to(cr, cx - s * 0.16, cy - s * 0.06);
    cairo_close_path(cr);
    d::inkedFill(cr, kPink);
    // The belt goes over the waist, where the bodice turns into the skirt at 0.06 s above the
    // centre. It reaches 0.17 s to each side against the waist's 0.16 s, so the corner in the
    // outline is covered.
    cairo_rectangle(cr, cx - s * 0.17, cy - s * 0.1, s * 0.34, s * 0.07);
    d::inkedFill(cr, d::kAccent);
}

// A pair of round glasses.
void glassesSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    for (int side : {-1, 1}) {
        // cairo_arc draws a line from the current point to its start if there is one; a new
        // sub-path prevents that.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * s * 0.24, cy, s * 0.2, 0, kTurn);
        d::inkedFill(cr, d::withAlpha(d::lighter(d::kAlt, 0.6), 0.9));
    }
    // The lenses have their centres 0.24 s out and a radius of 0.2 s, which leaves a gap from
    // -0.04 s to 0.04 s. The bridge runs from -0.05 s to 0.05 s, so it overlaps both rims a little
    // and shows no break.
    cairo_move_to(cr, cx - s * 0.05, cy - s * 0.02);
    cairo_curve_to(cr, cx - s * 0.02, cy - s * 0.08, cx + s * 0.02, cy - s * 0.08, cx + s * 0.05, cy - s * 0.02);
    d::inkedStroke(cr, d::kInk, 2);
}

// A head of hair with a fringe.
void hairSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    // A single closed shape: the outer curves go up the left, over the crown and down the right,
    // then the inner curves come back along the fringe. The face area lies outside the shape, so
    // whatever is behind the sign shows there.
    cairo_move_to(cr, cx - s * 0.4, cy + s * 0.44);
    cairo_curve_to(cr, cx - s * 0.5, cy - s * 0.2, cx - s * 0.3, cy - s * 0.46, cx, cy - s * 0.46);
    cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.46, cx + s * 0.5, cy - s * 0.2, cx + s * 0.4, cy + s * 0.44);
    cairo_line_to(cr, cx + s * 0.24, cy + s * 0.44);
    cairo_curve_to(cr, cx + s * 0.26, cy, cx + s * 0.1, cy - s * 0.12, cx - s * 0.02, cy - s * 0.14);
    cairo_curve_to(cr, cx - s * 0.16, cy - s * 0.08, cx - s * 0.26, cy, cx - s * 0.24, cy + s * 0.44);
    cairo_close_path(cr);
    d::inkedFill(cr, d::hex(0xB5562F));
}

// A smiling face with rosy cheeks.
void faceSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    cairo_arc(cr, cx, cy, s * 0.42, 0, kTurn);
    d::inkedFill(cr, d::hex(0xFFE0C8));
    // Each pass paints an eye and then a cheek on one side. The head has to be painted before
    // them, or it would cover both.
    for (int side : {-1, 1}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * s * 0.15, cy - s * 0.06, s * 0.05, 0, kTurn);
        d::setSource(cr, d::kInk);
        cairo_fill(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * s * 0.25, cy + s * 0.1, s * 0.07, 0, kTurn);
        d::setSource(cr, d::withAlpha(kPink, 0.7));
        cairo_fill(cr);
    }
    // Cairo's y axis points down, so angles grow clockwise and an arc from 0.15 pi to 0.85 pi
    // passes through the lowest point of the circle, which makes a smile. Swapping the two angles
    // would draw the rest of the circle instead.
    cairo_arc(cr, cx, cy + s * 0.08, s * 0.14, 0.15 * std::numbers::pi, 0.85 * std::numbers::pi);
    d::inkedStroke(cr, d::kInk, 1.6);
}

// The numbers are the tab positions used by shopPanel and by the tabs table in drawDressUpArt, so
// all three must keep the same order. A number outside 0 to 4 gives the face.
void partSign(cairo_t* cr, int type, d::Rect r) {
    switch (type) {
        case 0: bowSign(cr, r); break;
        case 1: shirtSign(cr, r); break;
        case 2: dressSign(cr, r); break;
        case 3: glassesSign(cr, r); break;
        case 4: hairSign(cr, r); break;
        default: faceSign(cr, r); break;
    }
}

// The chosen tab: a raised gold tab with the part's sign.
void tab(cairo_t* cr, double w, double h, int type) {
    const d::Rect body{2, 2, w - 4, h - 4};
    d::dropShadow(cr, body, d::kRadius);
    d::roundedRect(cr, body, d::kRadius);
    // cairo_clip uses up the path, so the rounded rectangle is built again below for the outline.
    // The restore must come before that stroke, as the clip would cut off the outer half of the
    // line.
    cairo_save(cr);
    cairo_clip(cr);
    d::vertical(cr, body, d::lighter(d::kAccent, 0.25), d::kAccentDeep);
    cairo_restore(cr);
    d::roundedRect(cr, body, d::kRadius);
    d::inkedStroke(cr, d::kInk, d::kOutline);
    // A square of side h - 10, centred across the tab and starting 5 points down. A tab 40 high
    // gets a sign of 30, with 5 points left above and below.
    partSign(cr, type, {body.cx() - (h - 10) / 2, 5, h - 10, h - 10});
}

// ---- the shop's panel and overlays ------------------------------------------------------------------------

// The panel: a cream board with the tab bar along its top (the six signs in their slots at the tabs'
// places) and a sunken tray for the icon strip below.
void shopPanel(cairo_t* cr, double w, double h) {
    const d::Rect body{3, 3, w - 6, h - 8};
    d::dropShadow(cr, body, d::kRadiusLarge);
    d::panel(cr, body, d::PanelKind::Light, d::kRadiusLarge);
    // In panel points: the panel's centre stands at (160.5, 343.75) on the screen.
    const double left = 160.5 - w / 2, top = 343.75 + h / 2;
    const double tabY = top - 398, tabH = 28;
    const d::Rect bar{10, tabY - tabH / 2 - 3, w - 20, tabH + 6};
    d::sunkenTray(cr, bar, d::kPanelEdge);
    // The tabs' centres in screen x, unevenly spaced; left is subtracted to get picture x. In a
    // panel 300 wide the first one lands at 62.75 - 10.5 = 52.25. If the tabs move on the screen,
    // these numbers have to follow.
    const double tabsX[6] = {62.75, 103.75, 137.25, 174.25, 215.75, 255.25};
    for (int t = 0; t < 6; ++t) {
        const double x = tabsX[t] - left;
        d::roundedRect(cr, {x - 17, tabY - 13, 34, 26}, d::kRadiusSmall);
        d::inkedFill(cr, d::lighter(d::kPanelEdge, 0.5));
        // The loop index doubles as the part type, and the sign is a 20 point square on the same
        // centre as its 34 by 26 slot.
        partSign(cr, t, {x - 10, tabY - 10, 20, 20});
    }
    // The strip: 240 × 100 from (40, 282) on the screen.
    const d::Rect strip{40 - left - 4, top - 382 - 4, 248, 108};
    d::sunkenTray(cr, strip, d::kPanelEdge);
}

// The highlight round an icon: a gold ring with a soft halo.
void highlight(cairo_t* cr, double w, double h) {
    // The 3 points taken off the radius are room for the halo: its line is 3 wide and centred 1.5
    // outside r, so it covers r to r + 3 and ends exactly at the shorter side's edge. In a 60 by
    // 60 picture r is 27 and the halo ends at 30.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
    // A soft outer halo, the middle left clear for the icon.
    cairo_arc(cr, cx, cy, r + 1.5, 0, kTurn);
    d::setSource(cr, d::withAlpha(d::kAccent, 0.45));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The ink and the gold follow the same circle. The ink line is 4.5 wide and the gold over it
    // 2.5, so 1 point of ink stays visible on both sides of the gold.
    cairo_arc(cr, cx, cy, r, 0, kTurn);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r, 0, kTurn);
    d::setSource(cr, d::kAccent);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// The buy hint on an icon not owned: a coin badge at the lower left with a plus.
void buyHint(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h) * 0.42;
    d::coin(cr, {1, h - s - 1, s, s});
    // The plus badge overlaps the coin's upper right. In a 50 by 50 picture s is 21, the coin
    // starts at (1, 28) and the badge is 9.45 wide and starts at (11.55, 22.7).
    const d::Rect p{s * 0.55, h - s * 1.3, s * 0.45, s * 0.45};
    cairo_arc(cr, p.cx(), p.cy(), p.w / 2, 0, kTurn);
    d::inkedFill(cr, d::kGo);
    d::setSource(cr, d::kTextLight);
    // Both bars go into one path before the fill. They run in the same direction, so under cairo's
    // default winding rule the crossing is filled and not left as a hole.
    cairo_rectangle(cr, p.cx() - p.w * 0.28, p.cy() - 1, p.w * 0.56, 2);
    cairo_rectangle(cr, p.cx() - 1, p.cy() - p.w * 0.28, 2, p.w * 0.56);
    cairo_fill(cr);
}

// The worn check mark: a green disc with a tick at the lower right.
void wornCheck(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h) * 0.44;
    // The disc keeps 1 point clear of the right and bottom edges, opposite the corner buyHint uses
    // for its coin.
    const d::Rect disc{w - s - 1, h - s - 1, s, s};
    cairo_arc(cr, disc.cx(), disc.cy(), s / 2, 0, kTurn);
    d::inkedFill(cr, d::kGo);
    d::tickSign(cr, {disc.x + 2, disc.y + 2, disc.w - 4, disc.h - 4});
}

// The girl's shadow on the floor.
void floorShadow(cairo_t* cr, double w, double h) {
    // The gradient is made for a circle of radius 1 at the origin, dark in the middle and fully
    // clear at the rim, so the shadow has no hard edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.23, 0.13, 0.25, 0.75);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.23, 0.13, 0.25, 0);
    cairo_save(cr);
    // Move first, then scale: the other way round the shift would be multiplied too. After both
    // calls the unit circle is an ellipse that just fills the picture. Neither side may be zero,
    // since cairo_scale by zero puts the context into an error state.
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, kTurn);
    // A source is tied to the transform in force when it is set, so it must be set after the
    // scaling to stretch with the circle.
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_restore(cr);
    // The context holds its own reference to a pattern set as source; this gives back the one
    // taken when the pattern was created.
    cairo_pattern_destroy(p);
}

// The price tag: a gold tag with a hole and a coin; the price goes on its lower half.
void priceTag(cairo_t* cr, double w, double h) {
    const d::Rect body{3, 2, w - 6, h - 5};
    d::dropShadow(cr, body, d::kRadius);
    cairo_move_to(cr, body.x + 12, body.y);
    cairo_line_to(cr, body.x + body.w - d::kRadius, body.y);
    // Each arc is joined to the point before it by a straight line, so the top and right edges
    // need only the arcs that round their corners. The left side has no arcs and runs to a point
    // at half height.
    cairo_arc(cr, body.x + body.w - d::kRadius, body.y + d::kRadius, d::kRadius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, body.x + body.w - d::kRadius, body.y + body.h - d::kRadius, d::kRadius, 0, std::numbers::pi / 2);
    cairo_line_to(cr, body.x + 12, body.y + body.h);
    cairo_line_to(cr, body.x, body.y + body.h / 2);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kPanel);
    cairo_arc(cr, body.x + 9, body.y + body.h / 2, 2.5, 0, kTurn);
    d::inkedFill(cr, d::kAccentDeep);
    d::sunkenTray(cr, {body.x + 16, body.y + body.h * 0.5, body.w - 22, body.h * 0.42}, d::kPanelEdge);
    // The coin takes 0.4 of the height from 3 points down and the tray starts at 0.5. In a body 40
    // high the coin ends at 19 and the tray begins at 20; below a height of 30 they would overlap.
    const double s = body.h * 0.4;
    d::coin(cr, {body.x + body.w / 2 + 3 - s / 2, body.y + 3, s, s});
}

// The purchase question's title: a gold ribbon with a coin turning into a top.
void buyTitle(cairo_t* cr, double w, double h) {
    const d::Rect band{10, 3, w - 20, h - 8};
    // The ribbon's tails come before the band, which covers their inner 4 points. They reach 8
    // points past the band on each side, so of its margin of 10 they leave 2 free at the picture's
    // edge.
    for (int side : {-1, 1}) {
        const double x = side < 0 ? band.x + 4 : band.x + band.w - 4;
        cairo_move_to(cr, x, band.y + 5);
        cairo_line_to(cr, x + side * 12, band.y + 5);
        cairo_line_to(cr, x + side * 7, band.y + band.h / 2 + 3);
        cairo_line_to(cr, x + side * 12, band.y + band.h + 3);
        cairo_line_to(cr, x, band.y + band.h + 3);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kAccentDeep);
    }
    d::roundedRect(cr, band, d::kRadiusSmall);
    cairo_save(cr);
    cairo_clip(cr);
    d::vertical(cr, band, d::lighter(d::kAccent, 0.2), d::kAccentDeep);
    cairo_restore(cr);
    d::roundedRect(cr, band, d::kRadiusSmall);
    d::inkedStroke(cr, d::kInk, d::kOutline);
    const double s = band.h - 4;
    // The row is laid out from the middle: the arrow takes 6 points to each side, then comes a gap
    // of 2, then the coin on the left and the top on the right, both of size s.
    d::coin(cr, {band.cx() - s - 8, band.y + 2, s, s});
    d::arrow(cr, {band.cx() - 6, band.y + 4, 12, s - 4}, d::Direction::Right, d::kTextLight);
    shirtSign(cr, {band.cx() + 8, band.y + 2, s, s});
}

// The buy-gold button: a green button with a coin and a plus.
void buyGoldButton(cairo_t* cr, double w, double h) {
    const d::Rect body{2, 2, w - 4, h - 6};
    d::button(cr, body, d::kGo, false);
    const double s = body.h * 0.62;
    // The coin spans -0.8 s to 0.2 s from the centre and the plus 0.15 s to 0.75 s, so the pair
    // looks centred and the plus just overlaps the coin's edge.
    d::coin(cr, {body.cx() - s * 0.8, body.y + (body.h - s) / 2 - 1, s, s});
    const double px = body.cx() + s * 0.45, py = body.y + body.h / 2 - 1, a = s * 0.3;
    cairo_rectangle(cr, px - a, py - 2, 2 * a, 4);
    cairo_rectangle(cr, px - 2, py - a, 4, 2 * a);
    d::inkedFill(cr, d::kTextLight);
}

// The share ("show off") button: a blue button with an arrow rising out of an open tray.
void shareButton(cairo_t* cr, double w, double h) {
    const d::Rect body{2, 2, w - 4, h - 6};
    d::button(cr, body, d::kAlt, false);
    const double s = body.h * 0.66, x = body.cx() - s / 2, y = body.y + (body.h - s) / 2 - 1;
    // The path stays open at the top, which makes the tray; closing it would draw a lid across the
    // arrow.
    cairo_move_to(cr, x, y + s * 0.45);
    cairo_line_to(cr, x, y + s);
    cairo_line_to(cr, x + s, y + s);
    cairo_line_to(cr, x + s, y + s * 0.45);
    // At least 2 points wide so that the tray stays readable on a small button: at h = 26, s is
    // 13.2 and 0.14 s would give only 1.85. Width, cap and join remain set on the context after
    // the call, but drawDressUpArt opens a Canvas for each picture.
    cairo_set_line_width(cr, std::max(2.0, s * 0.14));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    d::setSource(cr, d::kTextLight);
    cairo_stroke(cr);
    d::arrow(cr, {x + s * 0.22, y - s * 0.08, s * 0.56, s * 0.78}, d::Direction::Up, d::kTextLight);
}

// The gate hint: a gold arrow pointing up at the key part's icon.
void gateHint(cairo_t* cr, double w, double h) {
    d::glow(cr, {0, 0, w, h}, d::withAlpha(d::kAccent, 0.5));
    d::arrow(cr, {w * 0.18, h * 0.1, w * 0.64, h * 0.8}, d::Direction::Up, d::kAccent);
}

// ---- the VIP screen ---------------------------------------------------------------------------------------

// A desk lamp.
void lampSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    // The light goes first so that the shade and stand are painted over it.
    d::glow(cr, {cx - s * 0.5, cy - s * 0.5, s, s * 0.7}, d::withAlpha(d::kAccent, 0.5));
    cairo_move_to(cr, cx - s * 0.32, cy - s * 0.02);
    cairo_line_to(cr, cx - s * 0.16, cy - s * 0.4);
    cairo_line_to(cr, cx + s * 0.16, cy - s * 0.4);
    cairo_line_to(cr, cx + s * 0.32, cy - s * 0.02);
    cairo_close_path(cr);
    d::inkedFill(cr, kPink);
    cairo_rectangle(cr, cx - s * 0.04, cy - s * 0.02, s * 0.08, s * 0.34);
    d::inkedFill(cr, d::kPanelEdge);
    d::ellipsePath(cr, cx, cy + s * 0.36, s * 0.26, s * 0.08, d::PathStart::Joined);
    d::inkedFill(cr, d::kAccentDeep);
}

// A high-heeled shoe.
void shoeSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    cairo_move_to(cr, cx - s * 0.42, cy + s * 0.12);
    cairo_curve_to(cr, cx - s * 0.42, cy - s * 0.06, cx - s * 0.24, cy - s * 0.1, cx - s * 0.1, cy - s * 0.02);
    cairo_curve_to(cr, cx + s * 0.04, cy + s * 0.06, cx + s * 0.22, cy - s * 0.24, cx + s * 0.38, cy - s * 0.3);
    cairo_line_to(cr, cx + s * 0.42, cy - s * 0.18);
    cairo_line_to(cr, cx + s * 0.36, cy + s * 0.36);
    cairo_line_to(cr, cx + s * 0.28, cy + s * 0.36);
    cairo_line_to(cr, cx + s * 0.26, cy + s * 0.06);
    cairo_curve_to(cr, cx + s * 0.1, cy + s * 0.2, cx - s * 0.2, cy + s * 0.22, cx - s * 0.42, cy + s * 0.12);
    cairo_close_path(cr);
    d::inkedFill(cr, d::kWarn);
}

// A perfume bottle.
void perfumeSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    d::roundedRect(cr, {cx - s * 0.3, cy - s * 0.12, s * 0.6, s * 0.52}, s * 0.14);
    d::inkedFill(cr, d::withAlpha(d::lighter(kPink, 0.35), 0.95));
    cairo_rectangle(cr, cx - s * 0.08, cy - s * 0.26, s * 0.16, s * 0.14);
    d::inkedFill(cr, d::kAccent);
    cairo_arc(cr, cx, cy - s * 0.34, s * 0.1, 0, kTurn);
    d::inkedFill(cr, d::kAlt);
    // A pale strip down the left of the glass, painted after the bottle as a reflection.
    cairo_rectangle(cr, cx - s * 0.2, cy - s * 0.02, s * 0.06, s * 0.26);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.7));
    cairo_fill(cr);
}

// A beckoning lucky cat holding a coin.
void luckyCatSign(cairo_t* cr, d::Rect r) {
    const double s = std::min(r.w, r.h), cx = r.cx(), cy = r.cy();
    // The cat is built from back to front: body, ears, head over the ears' lower parts, eyes,
    // collar, coin and raised paw. The collar crosses the bottom of the head, so it has to follow
    // it.
    d::ellipsePath(cr, cx, cy + s * 0.16, s * 0.3, s * 0.26, d::PathStart::Joined);
    d::inkedFill(cr, d::kTextLight);
    for (int side : {-1, 1}) {
        cairo_move_to(cr, cx + side * s * 0.3, cy - s * 0.14);
        cairo_line_to(cr, cx + side * s * 0.3, cy - s * 0.44);
        cairo_line_to(cr, cx + side * s * 0.1, cy - s * 0.3);
        cairo_close_path(cr);
        d::inkedFill(cr, d::kTextLight);
    }
    d::ellipsePath(cr, cx, cy - s * 0.14, s * 0.3, s * 0.24, d::PathStart::Joined);
    d::inkedFill(cr, d::kTextLight);
    for (int side : {-1, 1}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * s * 0.11, cy - s * 0.16, s * 0.035, 0, kTurn);
        d::setSource(cr, d::kInk);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, cx - s * 0.26, cy + s * 0.04, s * 0.52, s * 0.05);
    d::inkedFill(cr, d::kWarn);
    d::coin(cr, {cx - s * 0.14, cy + s * 0.1, s * 0.28, s * 0.28});
    d::ellipsePath(cr, cx + s * 0.34, cy - s * 0.1, s * 0.08, s * 0.14, d::PathStart::Joined);
    d::inkedFill(cr, d::kTextLight);
}

// The numbers are positions in drawDressUpArt's bonusButtons and bonusNotes tables. A number
// outside 0 to 2 gives the cat.
void bonusSign(cairo_t* cr, int bonus, d::Rect r) {
    switch (bonus) {
        case 0: lampSign(cr, r); break;
        case 1: shoeSign(cr, r); break;
        case 2: perfumeSign(cr, r); break;
        default: luckyCatSign(cr, r); break;
    }
}

// A bonus button: a gift-box stand with the bonus's thing on it.
void bonusButton(cairo_t* cr, double w, double h, int bonus) {
    const d::Rect base{6, h * 0.62, w - 12, h * 0.34};
    d::dropShadow(cr, base, d::kRadiusSmall);
    d::roundedRect(cr, base, d::kRadiusSmall);
    cairo_save(cr);
    cairo_clip(cr);
    d::vertical(cr, base, d::lighter(d::kAlt, 0.3), d::darker(d::kAlt, 0.2));
    cairo_restore(cr);
    d::roundedRect(cr, base, d::kRadiusSmall);
    d::inkedStroke(cr, d::kInk, d::kOutline);
    cairo_rectangle(cr, base.cx() - 4, base.y, 8, base.h);
    d::setSource(cr, d::kAccent);
    cairo_fill(cr);
    // The thing reaches down over the front of the box so that it seems to stand on it. With w =
    // 100 and h = 100 the box starts at 62 and the sign, 70 high from 1, ends at 71.
    const double s = std::min(w - 8, h * 0.7);
    bonusSign(cr, bonus, {w / 2 - s / 2, 1, s, s});
}

// What a bonus does, as a picture for the cloud: the thing, an arrow and a ball or coin it brings.
void bonusNote(cairo_t* cr, double w, double h, int bonus) {
    // Centred across: the thing, a gap, the arrow, a gap, the gain.
    const double s = h - 8, x0 = std::max(0.0, (w - (2 * s + 20)) / 2);
    bonusSign(cr, bonus, {x0, 4, s, s});
    d::arrow(cr, {x0 + s + 2, h * 0.3, 14, h * 0.4}, d::Direction::Right, d::kAccentDeep);
    // Smaller than the thing by 6 and lower by 3, which keeps both on the same centre line.
    const d::Rect gain{x0 + s + 20, 7, s - 6, s - 6};
    // The cat brings a coin, the shoe a star, the perfume a heart and the lamp a ball. Here the
    // last branch belongs to bonus 0, while in bonusSign it belongs to 3, so a new number needs a
    // case in both.
    if (bonus == 3) {
        d::coin(cr, gain);
    } else if (bonus == 1) {
        d::star(cr, gain, true);
    } else if (bonus == 2) {
        d::heart(cr, gain);
    } else {
        d::ballShape(cr, gain, 4);
    }
}

// The VIP choice's check mark: a green disc with a tick.
void vipCheck(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h) - 4;
    cairo_arc(cr, w / 2, h / 2, s / 2, 0, kTurn);
    d::inkedFill(cr, d::kGo);
    // The tick's square has a half side of 0.36 s, so its corners are about 0.51 s from the
    // centre, right at the disc's rim of 0.5 s.
    d::tickSign(cr, {w / 2 - s * 0.36, h / 2 - s * 0.36, s * 0.72, s * 0.72});
}

// The VIP table: a wooden cabinet with two shelves the bonus buttons stand on.
void vipTable(cairo_t* cr, double w, double h) {
    const d::Rect body{8, 6, w - 16, h - 10};
    d::dropShadow(cr, body, d::kRadius);
    d::roundedRect(cr, body, d::kRadius);
    cairo_save(cr);
    cairo_clip(cr);
    d::vertical(cr, body, d::lighter(kWood, 0.15), d::darker(kWood, 0.2));
    cairo_restore(cr);
    d::roundedRect(cr, body, d::kRadius);
    d::inkedStroke(cr, d::kInk, d::kOutline);
    // Two shelves: their tops about where the rows of buttons stand.
    for (double top : {h * 0.18, h * 0.62}) {
        const d::Rect back{body.x + 10, top - h * 0.12, body.w - 20, h * 0.26};
        d::roundedRect(cr, back, d::kRadiusSmall);
        d::setSource(cr, d::darker(kWood, 0.35));
        cairo_fill(cr);
        cairo_rectangle(cr, body.x + 4, top + h * 0.14, body.w - 8, 7);
        d::inkedFill(cr, d::lighter(kWood, 0.35));
    }
}

// ---- the share picture's backgrounds ----------------------------------------------------------------------

// A stage for the girl: sky, a big round light (sun or moon), soft spots, and a pink rug under her feet.
void shareBackground(cairo_t* cr, double w, double h, bool day) {
    const d::Rect all{0, 0, w, h};
    if (day) d::vertical(cr, all, d::hex(0x8CC8F2), d::hex(0xFFF0C8));
    else d::vertical(cr, all, d::kNight, d::hex(0x4A2F6E));
    // Soft circles of light, fixed places.
    const double spots[][3] = {{0.12, 0.2, 0.09}, {0.36, 0.1, 0.06}, {0.9, 0.42, 0.1}, {0.2, 0.6, 0.07}, {0.78, 0.72, 0.06}};
    for (const auto& sp : spots) {
        cairo_arc(cr, w * sp[0], h * sp[1], w * sp[2], 0, kTurn);
        d::setSource(cr, d::withAlpha(d::kTextLight, day ? 0.22 : 0.12));
        cairo_fill(cr);
    }
    // The sun or the moon at the top left, where the light comes from.
    const double lx = w * 0.16, ly = h * 0.16, lr = w * 0.08;
    d::glow(cr, {lx - lr * 2.2, ly - lr * 2.2, lr * 4.4, lr * 4.4}, d::withAlpha(day ? d::kAccent : d::kTextLight, 0.45));
    cairo_arc(cr, lx, ly, lr, 0, kTurn);
    d::inkedFill(cr, day ? d::kAccent : d::hex(0xF6F0D0));
    if (!day) {
        // A dark disc shifted right and up covers part of the moon and leaves a crescent at the
        // lower left. It is plain paint, not a cut-out, so it also covers the glow next to the
        // moon.
        cairo_arc(cr, lx + lr * 0.5, ly - lr * 0.3, lr * 0.85, 0, kTurn);
        d::setSource(cr, d::hex(0x1A2040));
        cairo_fill(cr);
        const double stars[][2] = {{0.5, 0.1}, {0.62, 0.26}, {0.86, 0.14}, {0.3, 0.34}, {0.7, 0.46}, {0.1, 0.44}};
        // Only the positions scale with the picture; the stars stay 10 by 10, and the 5 taken off
        // centres them on their points.
        for (const auto& st : stars) d::star(cr, {w * st[0] - 5, h * st[1] - 5, 10, 10}, true);
    }
    // The rug: the girl's feet stand near y = h − 120 + her half height; the rug lies round the bottom.
    d::ellipsePath(cr, w / 2, h * 0.93, w * 0.36, h * 0.07, d::PathStart::Joined);
    d::inkedFill(cr, day ? d::lighter(kPink, 0.2) : d::darker(kPink, 0.2));
    d::ellipsePath(cr, w / 2, h * 0.93, w * 0.28, h * 0.045, d::PathStart::Joined);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.3));
    cairo_fill(cr);
}

}  // namespace dressupart

// An unknown name returns false before a Canvas is opened and leaves out untouched. The width,
// height and scale are passed on as they come, so the caller has to give usable sizes.
bool drawDressUpArt(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace a = dressupart;
    // The position in this table is the type handed to partSign, so the order is fixed.
    static const char* const tabs[6] = {"toushi-clo.png", "fuzhuang-clo.png", "zhengtao-clo.png",
                                        "yanjing-clo.png", "faxing-clo.png", "lian-clo.png"};
    // The two bonus tables run in parallel: the same position means the same bonus in both.
    static const char* const bonusButtons[4] = {"dg-vip.png", "ggx-vip.png", "hzp-vip.png", "zcm-vip.png"};
    static const char* const bonusNotes[4] = {"tgdg-vip.png", "gaogenxie-vip.png", "fd-vip.png", "zhaocaimao-vip.png"};
    int tab = -1, button = -1, note = -1;
    for (int i = 0; i < 6; ++i)
        if (name == tabs[i]) tab = i;
    for (int i = 0; i < 4; ++i) {
        if (name == bonusButtons[i]) button = i;
        if (name == bonusNotes[i]) note = i;
    }
    // A name added here also needs its own branch below. The last branch takes whatever is left,
    // so a name without one would be painted as the night background.
    static const char* const own[] = {"kuangzi--clo.png", "gaoliang-clo.png", "djgm-clo.png", "duigou-clo.png", "yingzi-clo.png",
                                      "jiage-clo.png", "querengoumai-clo.png", "goumaijinbi-clo.png", "zbt.png", "duigou1-vip.png",
                                      "zhuozi-vip.png", "wbfxbj_bt.png", "wbfxbj_ws.png", "xuanyao.png"};
    // std::find compares each entry with a std::string, so the text is compared and not the
    // pointers.
    const bool known = tab >= 0 || button >= 0 || note >= 0 || std::find(std::begin(own), std::end(own), name) != std::end(own);
    if (!known) return false;
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr;
    if (tab >= 0) a::tab(cr, w, h, tab);
    else if (button >= 0) a::bonusButton(cr, w, h, button);
    else if (note >= 0) a::bonusNote(cr, w, h, note);
    else if (name == "kuangzi--clo.png") a::shopPanel(cr, w, h);
    else if (name == "gaoliang-clo.png") a::highlight(cr, w, h);
    else if (name == "djgm-clo.png") a::buyHint(cr, w, h);
    else if (name == "duigou-clo.png") a::wornCheck(cr, w, h);
    else if (name == "yingzi-clo.png") a::floorShadow(cr, w, h);
    else if (name == "jiage-clo.png") a::priceTag(cr, w, h);
    else if (name == "querengoumai-clo.png") a::buyTitle(cr, w, h);
    else if (name == "goumaijinbi-clo.png") a::buyGoldButton(cr, w, h);
    else if (name == "xuanyao.png") a::shareButton(cr, w, h);
    else if (name == "zbt.png") a::gateHint(cr, w, h);
    else if (name == "duigou1-vip.png") a::vipCheck(cr, w, h);
    else if (name == "zhuozi-vip.png") a::vipTable(cr, w, h);
    else a::shareBackground(cr, w, h, name == "wbfxbj_bt.png");
    *out = c.picture();
    return true;
}

}  // namespace content

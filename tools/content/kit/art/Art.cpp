#include "art/Art.h"

#include "art/BallArt.h"

#include "draw/Draw.h"
#include "art/EndLayerArt.h"
#include "art/FriendsBoardArt.h"
#include "art/FriendsPopupArt.h"
#include "art/GoldShopArt.h"
#include "art/GuideArt.h"
#include "art/LevelArt.h"
#include "art/LivesArt.h"
#include "art/LoadingArt.h"
#include "art/TitleMenuArt.h"
#include "art/ModeArt.h"
#include "art/PlayArt.h"
#include "art/ShareArt.h"
#include "art/StoreArt.h"
#include "art/ReviveArt.h"
#include "art/PauseHelpArt.h"
#include "art/PropBarArt.h"
#include "art/BulletinArt.h"
#include "art/DailyRewardArt.h"
#include "art/DressUpArt.h"
#include "art/HouseArt.h"
#include "art/HousePopupArt.h"
#include "art/IconArt.h"
#include "art/MapStatusArt.h"
#include "art/MapArt.h"
#include "art/StageStartArt.h"
#include "art/WorldPagesArt.h"
#include "art/WinFailArt.h"
#include "art/StreetArt.h"

#include <numbers>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "util/Hash.h"

namespace content {

namespace {

// Writes `text` centred in the box in the body face, shrinking it until it fits.
void centredText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, RGB colour) {
    draw::TextStyle style;
    style.face = draw::Face::Body;
    style.top = style.bottom = draw::Colour{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1};
    style.shadow = false;
    draw::text(cr, text, {x, y, w, h}, style);
}

RGB rgbOf(draw::Colour c) {
    auto to = [](double u) { return static_cast<uint8_t>(std::lround(std::clamp(u, 0.0, 1.0) * 255)); };
    return {to(c.r), to(c.g), to(c.b)};
}

// The placeholder tint of a name.
RGB tintRGB(const std::string& name) { return rgbOf(draw::tintOf(name)); }

bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// The stem of a name, without folder and extension.
std::string stemOf(const std::string& name) {
    std::string s = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    const std::size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

// The gun: a rounded body with its muzzle at the bottom (local −y), the ready-ball seat and the label.
Picture drawGun(const std::string& name, int w, int h, int scale) {
    Canvas c(w, h, scale);
    const RGB tint = tintRGB(name);
    cairo_t* cr = c.cr;
    roundedRect(cr, w * 0.15, h * 0.05, w * 0.7, h * 0.62, w * 0.3);
    cairo_set_source_rgb(cr, tint.r / 255.0, tint.g / 255.0, tint.b / 255.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.15, 0.1, 0.05);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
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

// A soft white dot (particle texture, tinted by the emitters).
Picture drawGlow(int w, int h, int scale) {
    Canvas c(w, h, scale);
    const draw::Stop stops[] = {{0, {1, 1, 1, 1}}, {0.4, {1, 1, 1, 0.6}}, {1, {1, 1, 1, 0}}};
    draw::radialDisc(c.cr, {0, 0, double(w), double(h)}, stops, 3);
    return c.picture();
}

// A bar's filling, full from left to right in one tint (the game clips it to the value it shows).
Picture drawBar(const std::string& name, int w, int h, int scale) {
    Canvas c(w, h, scale);
    const RGB tint = tintRGB(name);
    draw::barFill(c.cr, {0, 0, double(w), double(h)}, {tint.r / 255.0, tint.g / 255.0, tint.b / 255.0, 1}, 1.0);
    return c.picture();
}

// A bar's frame drawn over its filling: a rim with a clear middle, so the filling shows through.
Picture drawBarFrame(int w, int h, int scale) {
    Canvas c(w, h, scale);
    draw::frame(c.cr, {0, 0, double(w), double(h)}, draw::kAccent, h / 2.0);
    return c.picture();
}

// The overlay's alert box: a light panel, cut into nine parts by the overlay (12-point caps; the corners
// and rims lie inside them, the middle is one flat colour).
Picture drawAlertBox(int w, int h, int scale) {
    Canvas c(w, h, scale);
    draw::panel(c.cr, {0, 0, double(w), double(h)}, draw::PanelKind::Light, 10);
    return c.picture();
}

// The dark translucent panels of the library's notices and message box, cut into nine parts by their users
// (caps of 8 × 25 for the notice, 142 × 31 for the message box).
Picture drawNoticePanel(int w, int h, int scale, double radius) {
    Canvas c(w, h, scale);
    draw::panel(c.cr, {0, 0, double(w), double(h)}, draw::PanelKind::Dark, radius);
    return c.picture();
}

// The notice icons: a green disc with a tick (normal) or a red disc with an exclamation mark (error).
Picture drawNoticeIcon(int w, int h, int scale, bool error) {
    Canvas c(w, h, scale);
    draw::signal(c.cr, {0, 0, double(w), double(h)}, !error);
    return c.picture();
}

}  // namespace

Picture drawLabelled(const std::string& name, int w, int h, int scale, bool round) {
    Canvas c(w, h, scale);
    draw::placeholder(c.cr, {0, 0, double(w), double(h)}, name, round);
    return c.picture();
}

void paintBackdrop(cairo_t* cr, const std::string& title, int w, int h, RGB top, RGB bottom, uint32_t seed) {
    auto colour = [](RGB c) { return draw::Colour{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1}; };
    draw::backdrop(cr, {0, 0, double(w), double(h)}, colour(top), colour(bottom), seed);
    if (!title.empty()) centredText(cr, title, 10, h * 0.02, w - 20, 26, {255, 255, 255});
}

Picture drawBackdrop(const std::string& title, int w, int h, int scale, RGB top, RGB bottom, uint32_t seed) {
    Canvas c(w, h, scale);
    paintBackdrop(c.cr, title, w, h, top, bottom, seed);
    return c.picture();
}

// The library's stretchable buttons (the preferred one green, the other blue) and its badge (red): the
// caps hold the corners, the lip and the gloss; the middle row and column are flat.
Picture drawCapped(const std::string& stem, int w, int h, int scale) {
    Canvas c(w, h, scale);
    const draw::Rect all{0, 0, double(w), double(h)};
    if (stem.find("badge") != std::string::npos) draw::badge(c.cr, all, draw::kWarn);
    else draw::button(c.cr, all, stem.find("button_default") != std::string::npos ? draw::kGo : draw::kAlt, false);
    return c.picture();
}

Picture drawNamed(const std::string& name, int w, int h, int scale) {
    if (Picture first; drawFirstScreenArt(name, w, h, scale, &first)) return first;
    if (Picture level; drawLevelArt(name, w, h, scale, &level)) return level;
    if (Picture piece; drawPlayArt(name, w, h, scale, &piece)) return piece;
    if (Picture guide; drawGuideArt(name, w, h, scale, &guide)) return guide;
    if (Picture mode; drawModeArt(name, w, h, scale, &mode)) return mode;
    if (Picture end; drawEndLayerArt(name, w, h, scale, &end)) return end;
    if (Picture board; drawFriendsBoardArt(name, w, h, scale, &board)) return board;
    if (Picture friends; drawFriendsPopupArt(name, w, h, scale, &friends)) return friends;
    if (Picture store; drawStoreArt(name, w, h, scale, &store)) return store;
    if (Picture share; drawShareArt(name, w, h, scale, &share)) return share;
    if (Picture lives; drawLivesArt(name, w, h, scale, &lives)) return lives;
    if (Picture shop; drawGoldShopArt(name, w, h, scale, &shop)) return shop;
    if (Picture p0; drawReviveArt(name, w, h, scale, &p0)) return p0;
    if (Picture p1; drawPauseHelpArt(name, w, h, scale, &p1)) return p1;
    if (Picture p2; drawPropBarArt(name, w, h, scale, &p2)) return p2;
    if (Picture p3; drawBulletinArt(name, w, h, scale, &p3)) return p3;
    if (Picture p4; drawDailyRewardArt(name, w, h, scale, &p4)) return p4;
    if (Picture p5; drawHousePopupArt(name, w, h, scale, &p5)) return p5;
    if (Picture house; drawHouseArt(name, w, h, scale, &house)) return house;
    if (Picture p6; drawMapStatusArt(name, w, h, scale, &p6)) return p6;
    if (Picture p7; drawStageStartArt(name, w, h, scale, &p7)) return p7;
    if (Picture p8; drawMapArt(name, w, h, scale, &p8)) return p8;
    if (Picture p8; drawWorldPagesArt(name, w, h, scale, &p8)) return p8;
    if (Picture p8; drawWinFailArt(name, w, h, scale, &p8)) return p8;
    if (Picture p8; drawTitleMenuArt(name, w, h, scale, &p8)) return p8;
    if (Picture street; drawStreetArt(name, w, h, scale, &street)) return street;
    if (Picture p10; drawDressUpArt(name, w, h, scale, &p10)) return p10;
    if (Picture mark; drawIconArt(name, w, h, scale, &mark)) return mark;
    const std::string stem = stemOf(name);
    if (Picture ball; drawBallArt(stem, w, h, scale, &ball)) return ball;
    if (stem == "kx_ui_view_border") return drawAlertBox(w, h, scale);
    if (stem == "kx_gamecenter_boarder") return drawNoticePanel(w, h, scale, 6);  // inside its 8-point caps
    if (stem == "kx_pm_view_border") return drawNoticePanel(w, h, scale, draw::kRadius);
    if (stem == "kx_pm_button_default") return drawCapped(stem, w, h, scale);
    if (stem == "kx_gamecenter_icon_error" || stem == "kx_gamecenter_icon_normal")
        return drawNoticeIcon(w, h, scale, stem == "kx_gamecenter_icon_error");
    if (stem == "particle" || stem == "ae_glow") return drawGlow(w, h, scale);
    if (startsWith(stem, "kx_ui_button") || startsWith(stem, "kx_ui_badge")) return drawCapped(stem, w, h, scale);
    if (Picture share; (stem == "wbfxbj_bt" || stem == "wbfxbj_ws") && drawDressUpArt(stem + ".png", w, h, scale, &share)) return share;
    if (stem == "pao" || stem == "sandanpao" || stem == "jiguangpao") return drawGun(name, w, h, scale);
    if (stem == "pointer" || stem == "xian") return drawPointer(name, w, h, scale);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
        return drawBackdrop(stem, w, h, scale, tintRGB(name), {20, 24, 40}, stableHash(name));
    if (stem == "jindu1") return drawBarFrame(w, h, scale);
    if (startsWith(stem, "jindu") || startsWith(stem, "dpxl_xulitiao") || startsWith(stem, "caomeibiaochi_huang") ||
        startsWith(stem, "boss_xuetiao"))
        return drawBar(name, w, h, scale);
    const bool round = w == h && (startsWith(stem, "mb") || startsWith(stem, "im") || startsWith(stem, "om") ||
                                  startsWith(stem, "rainbow") || startsWith(stem, "replaceBall") ||
                                  startsWith(stem, "ballHighLight") || startsWith(stem, "c1-") ||
                                  startsWith(stem, "dot") || stem == "xe" || startsWith(stem, "balloon"));
    return drawLabelled(name, w, h, scale, round);
}

}  // namespace content

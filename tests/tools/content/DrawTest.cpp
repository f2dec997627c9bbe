// The drawing library: nine-slice readiness of its stretchable shapes, the pressed look of buttons, icons
// and text staying inside their boxes, bar fills, the palette rule and repeatable bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>
#include <string>

#include "art/Art.h"
#include "draw/Draw.h"
#include "art/LoadingArt.h"

namespace drawtest {

using content::Canvas;
using content::Picture;
namespace d = content::draw;

using Painter = std::function<void(cairo_t*, d::Rect)>;

Picture paint(int w, int h, int scale, const Painter& p) {
    Canvas c(w, h, scale);
    p(c.cr, {0, 0, double(w), double(h)});
    return c.picture();
}

bool samePixel(const Picture& p, int x0, int y0, int x1, int y1) {
    for (int k = 0; k < 4; ++k)
        if (p.at(x0, y0)[k] != p.at(x1, y1)[k]) return false;
    return true;
}

// The first pixel (x, y) of the picture's middle, between caps of capX and capY pixels, whose row or column
// differs from the middle's first one; {-1, -1} when the middle is uniform along both directions: every
// row of the middle band is the same across the middle columns, every column the same down the middle rows
// (so a nine-slice stretches it without a seam).
std::pair<int, int> firstSeam(const Picture& p, int capX, int capY) {
    for (int y = 0; y < p.height; ++y)
        for (int x = capX + 1; x < p.width - capX; ++x)
            if (!samePixel(p, x, y, capX, y)) return {x, y};
    for (int x = 0; x < p.width; ++x)
        for (int y = capY + 1; y < p.height - capY; ++y)
            if (!samePixel(p, x, y, x, capY)) return {x, y};
    return {-1, -1};
}

// Any pixel with alpha outside the box (x0, y0, x1, y1) in pixels.
bool inkOutside(const Picture& p, int x0, int y0, int x1, int y1) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if ((x < x0 || x >= x1 || y < y0 || y >= y1) && p.at(x, y)[3] != 0) return true;
    return false;
}

double meanLuma(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = p.at(x, y);
            sum += (0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) * c[3] / 255.0;
            ++n;
        }
    return n ? sum / n : 0;
}

int opaqueCount(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y)[3] != 0;
    return n;
}

TEST(ContentDraw, StretchableShapesHaveAUniformMiddle) {
    struct Case {
        const char* name;
        int w, h, capX, capY;  // points
        Painter paint;
        bool clearMiddle = false;
    };
    const Case cases[] = {
        {"light panel", 120, 80, 12, 12, [](cairo_t* cr, d::Rect r) { d::panel(cr, r, d::PanelKind::Light); }},
        {"dark panel", 120, 80, 12, 12, [](cairo_t* cr, d::Rect r) { d::panel(cr, r, d::PanelKind::Dark); }},
        {"large-radius panel", 100, 100, 18, 18,
         [](cairo_t* cr, d::Rect r) { d::panel(cr, r, d::PanelKind::Light, d::kRadiusLarge); }},
        {"frame", 100, 70, 12, 12, [](cairo_t* cr, d::Rect r) { d::frame(cr, r, d::kAccent); }, true},
        // A button's caps hold its corner radius (0.3 of its height) and its lip: 13.2 + 4 points here.
        {"button", 100, 44, 18, 18, [](cairo_t* cr, d::Rect r) { d::button(cr, r, d::kGo, false); }},
        {"pressed button", 100, 44, 18, 18, [](cairo_t* cr, d::Rect r) { d::button(cr, r, d::kGo, true); }},
        // Pills stretch along their length only: their caps are half their height.
        {"badge", 60, 24, 13, 12, [](cairo_t* cr, d::Rect r) { d::badge(cr, r, d::kWarn); }},
        {"bar trough", 120, 20, 11, 10, [](cairo_t* cr, d::Rect r) { d::barTrough(cr, r); }},
        {"full bar fill", 120, 20, 11, 10, [](cairo_t* cr, d::Rect r) { d::barFill(cr, r, d::kGo, 1.0); }},
    };
    for (const Case& c : cases)
        for (int scale = 1; scale <= 2; ++scale) {
            const Picture p = paint(c.w, c.h, scale, c.paint);
            const auto seam = firstSeam(p, c.capX * scale, c.capY * scale);
            EXPECT_EQ(seam, std::make_pair(-1, -1)) << c.name << " at scale " << scale;
            EXPECT_EQ(p.at(p.width / 2, p.height / 2)[3] == 0, c.clearMiddle) << c.name << ": the middle";
        }
}

// The pictures cut into nine parts by their users, at the caps those users give.
TEST(ContentDraw, OverlayAndNoticePicturesStretchAtTheirUsersCaps) {
    struct Case {
        const char* name;
        int w, h, capX, capY;
    };
    const Case cases[] = {
        {"kx_ui_view_border.png", 285, 63, 12, 12},
        {"kx_pm_view_border.png", 300, 120, 142, 31},
        {"kx_gamecenter_boarder.png", 40, 65, 8, 25},
    };
    for (const Case& c : cases)
        for (int scale = 1; scale <= 2; ++scale) {
            const Picture p = content::drawNamed(c.name, c.w, c.h, scale);
            EXPECT_EQ(firstSeam(p, c.capX * scale, c.capY * scale), std::make_pair(-1, -1)) << c.name << " " << scale;
        }
}

// The test of the seam finder itself: a vertical gradient (the old alert box's kind of fill) has seams.
TEST(ContentDraw, TheSeamFinderSeesAGradientMiddle) {
    const Picture p = paint(60, 60, 1, [](cairo_t* cr, d::Rect r) { d::vertical(cr, r, d::kPanel, d::kText); });
    EXPECT_NE(firstSeam(p, 12, 12), std::make_pair(-1, -1));
}

TEST(ContentDraw, APressedButtonIsDarkerAndSitsLower) {
    for (const d::Colour base : {d::kGo, d::kAlt, d::kWarn}) {
        const Picture up = paint(90, 40, 2, [&](cairo_t* cr, d::Rect r) { d::button(cr, r, base, false); });
        const Picture down = paint(90, 40, 2, [&](cairo_t* cr, d::Rect r) { d::button(cr, r, base, true); });
        ASSERT_NE(up.rgba, down.rgba);
        // The face's middle is darker pressed.
        EXPECT_LT(meanLuma(down, 40, 30, 140, 50), meanLuma(up, 40, 30, 140, 50) - 10);
        // Its top edge moves down: the first row of the face's colour under the outline comes later.
        auto faceTop = [](const Picture& p) {
            for (int y = 0; y < p.height; ++y)
                if (p.at(p.width / 2, y)[3] == 255 && meanLuma(p, p.width / 2, y, p.width / 2 + 1, y + 1) > 60) return y;
            return p.height;
        };
        EXPECT_GT(faceTop(down), faceTop(up));
    }
}

TEST(ContentDraw, IconsStayInsideTheirBoxes) {
    struct Case {
        const char* name;
        std::function<void(cairo_t*, d::Rect)> paint;
    };
    const Case cases[] = {
        {"star", [](cairo_t* cr, d::Rect r) { d::star(cr, r, true); }},
        {"empty star", [](cairo_t* cr, d::Rect r) { d::star(cr, r, false); }},
        {"coin", [](cairo_t* cr, d::Rect r) { d::coin(cr, r); }},
        {"heart", [](cairo_t* cr, d::Rect r) { d::heart(cr, r); }},
        {"lock", [](cairo_t* cr, d::Rect r) { d::lock(cr, r); }},
        {"gift", [](cairo_t* cr, d::Rect r) { d::gift(cr, r, d::kWarn); }},
        {"arrow right", [](cairo_t* cr, d::Rect r) { d::arrow(cr, r, d::Direction::Right); }},
        {"arrow up", [](cairo_t* cr, d::Rect r) { d::arrow(cr, r, d::Direction::Up); }},
        {"tick", [](cairo_t* cr, d::Rect r) { d::signal(cr, r, true); }},
        {"mark", [](cairo_t* cr, d::Rect r) { d::signal(cr, r, false); }},
        {"ring", [](cairo_t* cr, d::Rect r) { d::ring(cr, r, 3, d::kAccent); }},
        {"ball", [](cairo_t* cr, d::Rect r) { d::ballShape(cr, r, 3); }},
        {"glow", [](cairo_t* cr, d::Rect r) { d::glow(cr, r, d::kAccent); }},
    };
    // Square and long boxes, odd offsets: a 60 × 60 picture with the box inside it and nothing outside.
    const d::Rect boxes[] = {{10, 10, 40, 40}, {5.5, 17, 49, 26}, {21, 3, 18, 54}, {28, 28, 6, 6}};
    for (const Case& c : cases)
        for (const d::Rect& box : boxes) {
            const Picture p = paint(60, 60, 2, [&](cairo_t* cr, d::Rect) { c.paint(cr, box); });
            EXPECT_GT(opaqueCount(p), 0) << c.name;
            EXPECT_FALSE(inkOutside(p, int(std::floor(box.x * 2)), int(std::floor(box.y * 2)),
                                    int(std::ceil((box.x + box.w) * 2)), int(std::ceil((box.y + box.h) * 2))))
                << c.name << " in " << box.x << "," << box.y << " " << box.w << "x" << box.h;
        }
}

TEST(ContentDraw, TextWithOutlineAndShadowFitsItsBoxAndShrinksToFit) {
    struct Case {
        const char* text;
        d::Rect box;
        d::Face face;
        double size;
    };
    const Case cases[] = {
        {"Obel", {20, 10, 200, 60}, d::Face::Display, 0},
        {"12 345", {5, 5, 60, 20}, d::Face::Display, 0},
        {"a long line of words that cannot fit", {10, 30, 80, 16}, d::Face::Body, 0},
        {"Wg", {30, 30, 40, 40}, d::Face::Display, 90},  // asked too large: shrunk
    };
    for (const Case& c : cases) {
        d::TextStyle st;
        st.face = c.face;
        st.size = c.size;
        d::Rect ink;
        const Picture p = paint(240, 100, 2, [&](cairo_t* cr, d::Rect) { ink = d::text(cr, c.text, c.box, st); });
        EXPECT_GT(opaqueCount(p), 20) << c.text;
        EXPECT_FALSE(inkOutside(p, int(c.box.x * 2), int(c.box.y * 2), int((c.box.x + c.box.w) * 2),
                                int((c.box.y + c.box.h) * 2)))
            << c.text;
        EXPECT_GT(ink.w, 0) << c.text;
        EXPECT_LE(ink.x + ink.w, c.box.x + c.box.w) << c.text;
        EXPECT_GE(ink.x, c.box.x) << c.text;
    }
    // A box of nothing draws nothing.
    const Picture none = paint(40, 40, 1, [](cairo_t* cr, d::Rect) { d::text(cr, "x", {10, 10, 0, 0}, {}); });
    EXPECT_EQ(opaqueCount(none), 0);
}

TEST(ContentDraw, ABarFillCoversItsFractionFromTheLeft) {
    struct Case {
        double fraction;
        bool leftPainted, rightPainted;
    };
    const Case cases[] = {{0.0, false, false},
                          {-1.0, false, false},
                          {std::numeric_limits<double>::quiet_NaN(), false, false},
                          {0.5, true, false},
                          {1.0, true, true},
                          {7.0, true, true}};
    const d::Rect bar{0, 0, 100, 16};
    for (const Case& c : cases) {
        const Picture p = paint(100, 16, 1, [&](cairo_t* cr, d::Rect) { d::barFill(cr, bar, d::kGo, c.fraction); });
        EXPECT_EQ(p.at(20, 8)[3] != 0, c.leftPainted) << c.fraction;
        EXPECT_EQ(p.at(80, 8)[3] != 0, c.rightPainted) << c.fraction;
        if (c.fraction == 0.5) {  // up to the middle of the inner bar and not beyond
            EXPECT_NE(p.at(49, 8)[3], 0);
            EXPECT_EQ(p.at(52, 8)[3], 0);
        }
    }
}

TEST(ContentDraw, BallsAreTheGameColoursAndMoreVividThanTheInterface) {
    double mean = 0;
    for (int c = 1; c <= 7; ++c) {
        const d::Colour b = d::ball(c);
        const content::RGB want = content::ballColor(c);
        EXPECT_EQ(std::lround(b.r * 255), want.r) << c;
        EXPECT_EQ(std::lround(b.g * 255), want.g) << c;
        EXPECT_EQ(std::lround(b.b * 255), want.b) << c;
        mean += d::chroma(b) / 7;
    }
    ASSERT_GT(mean, 0.5);
    for (const d::NamedColour& n : d::interfaceColours()) EXPECT_LT(d::chroma(n.c), mean) << n.name;
    EXPECT_EQ(d::interfaceColours().size(), 14u);
}

TEST(ContentDraw, TheSameCallGivesTheSameBytesAndTheTwinIsTwiceTheSize) {
    const Painter all = [](cairo_t* cr, d::Rect r) {
        d::panel(cr, {r.x, r.y, r.w, r.h / 2}, d::PanelKind::Light);
        d::button(cr, {r.x, r.h / 2, r.w / 2, r.h / 4}, d::kAlt, true);
        d::star(cr, {r.w / 2, r.h / 2, r.w / 4, r.h / 4}, true);
        d::title(cr, "Obel", {r.x, r.y, r.w, r.h / 2});
        d::placeholder(cr, {r.x, r.h * 0.75, r.w, r.h / 4}, "shop_gold.png", false);
    };
    const Picture a = paint(120, 120, 1, all), b = paint(120, 120, 1, all);
    EXPECT_EQ(a.rgba, b.rgba);
    const Picture hd = paint(120, 120, 2, all);
    EXPECT_EQ(hd.width, 240);
    EXPECT_EQ(hd.height, 240);
    EXPECT_EQ(hd.rgba, paint(120, 120, 2, all).rgba);
    // Placeholders of different names are told apart by their tint.
    const d::Colour one = d::tintOf("a.png"), two = d::tintOf("b.png");
    EXPECT_TRUE(one.r != two.r || one.g != two.g || one.b != two.b);
}

}  // namespace drawtest

namespace drawtest {

// Every finished first-screen and menu name is drawn by its own painter, not as a placeholder; the pressed
// ("_b") look of each menu button is darker than its normal ("_a") one.
TEST(ContentFirstScreens, EveryNameHasItsPictureAndPressedButtonsAreDarker) {
    struct Case {
        const char* name;
        int w, h;
    };
    const Case cases[] = {{"Default.png", 320, 480},     {"Default-568h@2x.png", 320, 568}, {"velmora.png", 320, 480},
                          {"velmora-568h@2x.png", 320, 568}, {"loadingbj.jpg", 320, 480},     {"add-loading-0.png", 320, 44},
                          {"add-loading-1.png", 320, 44}, {"add-main-0.png", 320, 44},      {"add-main-1.png", 320, 44},
                          {"fresh_2.png", 260, 100},     {"fresh_15.png", 260, 100},       {"loading-0.png", 28, 34},
                          {"loading-9.png", 28, 34},     {"zcd_play_a.png", 90, 40},       {"zcd_Help.png", 90, 40},
                          {"Logout_gunzi.png", 90, 40},  {"sound2.png", 90, 40},           {"music1.png", 90, 40}};
    for (const Case& c : cases) {
        content::Picture p;
        ASSERT_TRUE(content::drawFirstScreenArt(c.name, c.w, c.h, 1, &p)) << c.name;
        EXPECT_EQ(p.width, c.w) << c.name;
        EXPECT_EQ(p.height, c.h) << c.name;
        EXPECT_NE(p.rgba, content::drawLabelled(c.name, c.w, c.h, 1, false).rgba) << c.name;
    }
    content::Picture none;
    for (const char* other : {"fresh_1.png", "fresh_16.png", "loading-10.png", "sound3.png", "zcd_play_c.png", "shop.png"})
        EXPECT_FALSE(content::drawFirstScreenArt(other, 40, 40, 1, &none)) << other;
    for (const char* stem : {"zcd_play", "zcd_connect", "Logout", "Help"}) {
        content::Picture a, b;
        ASSERT_TRUE(content::drawFirstScreenArt(std::string(stem) + "_a.png", 90, 40, 2, &a));
        ASSERT_TRUE(content::drawFirstScreenArt(std::string(stem) + "_b.png", 90, 40, 2, &b));
        EXPECT_LT(meanLuma(b, 0, 0, b.width, b.height), meanLuma(a, 0, 0, a.width, a.height)) << stem;
    }
    // The tips are fourteen different scenes.
    std::set<std::vector<uint8_t>> tips;
    for (int n = 2; n <= 15; ++n) {
        content::Picture p;
        ASSERT_TRUE(content::drawFirstScreenArt("fresh_" + std::to_string(n) + ".png", 260, 100, 1, &p));
        tips.insert(p.rgba);
    }
    EXPECT_EQ(tips.size(), 14u);
}

// The intro movie's title scene starts without its chain and title and ends on the launch image itself.
TEST(ContentFirstScreens, TheTitleSceneRevealsIntoTheLaunchImage) {
    content::Picture launch;
    ASSERT_TRUE(content::drawFirstScreenArt("Default.png", 320, 480, 1, &launch));
    EXPECT_EQ(content::drawTitleFrame(320, 480, 1, 1.0).rgba, launch.rgba);
    const content::Picture start = content::drawTitleFrame(160, 240, 1, 0.0), end = content::drawTitleFrame(160, 240, 1, 1.0);
    ASSERT_EQ(start.width, 160);
    ASSERT_EQ(start.height, 240);
    // The title's band (the top third) changes most: the name is not there at the start.
    EXPECT_GT(std::abs(meanLuma(end, 0, 20, 160, 80) - meanLuma(start, 0, 20, 160, 80)), 5.0);
}

}  // namespace drawtest

namespace drawtest {

// The path's elements as letters (M move, L line, C curve, Z close) and its first point.
struct PathShape {
    std::string kinds;
    double firstX = 0, firstY = 0;
};
PathShape shapeOfPath(cairo_t* cr) {
    PathShape shape;
    cairo_path_t* path = cairo_copy_path(cr);
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& e = path->data[i];
        if (i == 0) shape.firstX = path->data[i + 1].point.x, shape.firstY = path->data[i + 1].point.y;
        shape.kinds += e.header.type == CAIRO_PATH_MOVE_TO ? 'M' : e.header.type == CAIRO_PATH_LINE_TO ? 'L'
                       : e.header.type == CAIRO_PATH_CURVE_TO ? 'C' : 'Z';
    }
    cairo_path_destroy(path);
    return shape;
}

// A round path after a point already on the path: a fresh one drops it, a sub-path keeps it apart, a joined
// one draws a line from it (the painters' ellipses and circles rely on each of the three).
TEST(ContentDraw, RoundPathsStartAsAsked) {
    struct Case {
        d::PathStart start;
        bool ellipse;
        const char* prefix;  // the path's first letters
        double firstX;
    };
    const Case cases[] = {
        {d::PathStart::Fresh, false, "MC", 15},    {d::PathStart::SubPath, false, "MLMC", 1},
        {d::PathStart::Joined, false, "MLLC", 1},  {d::PathStart::Fresh, true, "MC", 14},
        {d::PathStart::SubPath, true, "MLMC", 1},  {d::PathStart::Joined, true, "MLLC", 1},
    };
    for (const Case& c : cases) {
        content::Canvas canvas(20, 20, 1);
        cairo_move_to(canvas.cr, 1, 1);
        cairo_line_to(canvas.cr, 3, 1);
        if (c.ellipse) d::ellipsePath(canvas.cr, 10, 10, 4, 2, c.start);
        else d::circlePath(canvas.cr, 10, 10, 5, c.start);
        const PathShape shape = shapeOfPath(canvas.cr);
        SCOPED_TRACE(shape.kinds);
        EXPECT_EQ(shape.kinds.rfind(c.prefix, 0), 0u) << static_cast<int>(c.start) << " ellipse " << c.ellipse;
        EXPECT_NEAR(shape.firstX, c.firstX, 1e-9);
        EXPECT_NE(shape.kinds.find('C'), std::string::npos);
    }
}

// A sparkle's sides pass `pinch` × r off its centre: a fat one covers a pixel beside the centre on the
// diagonal that the thinnest one leaves clear; a fresh sparkle does not fill the path that was there.
TEST(ContentDraw, SparklesPinchAndStartFresh) {
    auto alphaAt = [](double pinch, bool withSquare, d::PathStart start, int x, int y) {
        content::Canvas canvas(40, 40, 1);
        if (withSquare) cairo_rectangle(canvas.cr, 0, 0, 4, 4);
        d::sparkle(canvas.cr, 20, 20, 16, pinch, d::kInk, start);
        return static_cast<int>(canvas.picture().at(x, y)[3]);
    };
    EXPECT_EQ(alphaAt(0, false, d::PathStart::Fresh, 24, 16), 0);
    EXPECT_EQ(alphaAt(0.5, false, d::PathStart::Fresh, 24, 16), 255);
    EXPECT_EQ(alphaAt(0, false, d::PathStart::Fresh, 20, 18), 255);  // the top arm, near the centre
    EXPECT_EQ(alphaAt(0.12, true, d::PathStart::Fresh, 1, 1), 0);
    EXPECT_EQ(alphaAt(0.12, true, d::PathStart::SubPath, 1, 1), 255);
}

}  // namespace drawtest

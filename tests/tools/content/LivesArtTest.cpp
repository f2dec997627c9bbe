// The lives pop-up's and counter's pictures: every name the manifest lists for them is drawn by their
// painter (none left a placeholder) at its size and scale, the hearts are red, the switch is green when on
// and grey when off, the three buy buttons are told apart by their colour, and the same call gives the same
// bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <utility>
#include <set>
#include <cmath>
#include <string>
#include <vector>

#include "art/Art.h"
#include "art/LivesArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"
#include "menu/CountDownLayer.h"
#include "platform/ImageIO.h"

using content::Picture;

namespace {

std::vector<content::Entry> livesEntries() {
    // The pop-up's and the counter's own names (other screens' pictures share the manifest's issue).
    return paintercheck::manifestPictures([](const content::Entry& e) {
        static const std::set<std::string> names = {"kuang.png", "tilizhi_taoxin.png", "VIP.png", "time.png",
                                                    "mantishi.png", "ON.png", "off.png", "x99.png", "6.png", "12.png",
                                                    "tilizhi_x.png", "jieshuyouxi.png", "jb-levelsel.png",
                                                    "tilizhi_taoxin2.png"};
        return e.kind == "image" && names.count(e.name) > 0;
    });
}

Picture livesDraw(const std::string& name, int w, int h, int scale) {
    return paintercheck::drawWith(content::drawLivesArt, name, w, h, scale);
}


}  // namespace

TEST(LivesArt, EveryLivesPictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = livesEntries();
    // Panel, two hearts, badge, countdown frame, reminder sign, two switch looks, three buy buttons, close,
    // full-lives note, gold frame.
    ASSERT_EQ(entries.size(), 14u);
    paintercheck::expectDrawsEveryEntry(content::drawLivesArt, entries);
    Picture none;
    EXPECT_FALSE(content::drawLivesArt("kuang2.png", 10, 10, 1, &none));
}

TEST(LivesArt, HeartsAreRedTheSwitchGreenWhenOnAndTheBuyButtonsApart) {
    for (const char* heart : {"tilizhi_taoxin.png", "tilizhi_taoxin2.png"}) {
        const paintercheck::MeanColour m = paintercheck::meanColourOf(livesDraw(heart, 80, 72, 1));
        EXPECT_GT(m.r, m.g + 60) << heart;
        EXPECT_GT(m.r, m.b + 60) << heart;
    }
    const paintercheck::MeanColour on = paintercheck::meanColourOf(livesDraw("ON.png", 52, 24, 1));
    const paintercheck::MeanColour off = paintercheck::meanColourOf(livesDraw("off.png", 52, 24, 1));
    EXPECT_GT(on.g, on.r + 20);
    EXPECT_LT(std::abs(off.g - off.r), 25);
    // One life for gold is blue, five lives green, unlimited lives gold.
    const paintercheck::MeanColour one = paintercheck::meanColourOf(livesDraw("x99.png", 170, 32, 1));
    const paintercheck::MeanColour five = paintercheck::meanColourOf(livesDraw("6.png", 170, 32, 1));
    const paintercheck::MeanColour unlimited = paintercheck::meanColourOf(livesDraw("12.png", 170, 32, 1));
    EXPECT_GT(one.b, one.r + 30);
    EXPECT_GT(five.g, five.b + 30);
    EXPECT_GT(unlimited.r, unlimited.b + 60);
}

namespace {

bool livesPixelDiffers(const Picture& p, int x, int y, const uint8_t* ref) {
    const uint8_t* q = p.at(x, y);
    for (int k = 0; k < 4; ++k)
        if (std::abs(int(q[k]) - int(ref[k])) > 12) return true;
    return false;
}

}  // namespace

// The gold frame is placed 0.75 points right of the panel's centre and 20.5 points above the panel's lower
// edge (the pop-up's layout): the tray painted at the panel's foot must sit round that point, inside the panel.
TEST(LivesArt, TheTrayAtThePanelsFootSitsRoundTheGoldFrame) {
    constexpr int w = 290, h = 356, scale = 2;
    const Picture p = livesDraw("kuang.png", w, h, scale);
    const double frameX = (w / 2.0 + 0.75) * scale, frameY = (h - 20.5) * scale;
    const int column = int(frameX);
    const uint8_t* cream = p.at(column, 280 * scale);  // plain panel between the rule and the tray
    // The tray's upper rim lies a little above the frame's top (the frame is 26 points high) ...
    int top = -1;
    for (int y = 280 * scale; y < p.height && top < 0; ++y)
        if (livesPixelDiffers(p, column, y, cream)) top = y;
    ASSERT_GE(top, 0) << "no tray under the rule";
    const double frameTop = frameY - 13 * scale;
    EXPECT_LE(top, frameTop - 1 * scale);
    EXPECT_GE(top, frameTop - 6 * scale);
    // ... and the tray goes on under the frame's lower edge.
    for (int y = top; y <= int(frameY + 13 * scale); ++y)
        EXPECT_TRUE(livesPixelDiffers(p, column, y, cream)) << "row " << y;
    const int row = int(frameY);
    int left = -1, right = -1;
    for (int x = 20 * scale; x < p.width - 20 * scale; ++x)
        if (livesPixelDiffers(p, x, row, cream)) {
            if (left < 0) left = x;
            right = x;
        }
    ASSERT_GE(left, 0);
    EXPECT_NEAR((left + right + 1) / 2.0, frameX, 1.5 * scale);
    EXPECT_GE(right - left + 1, 120 * scale);
}

namespace {

// The first and last picture rows (or columns) holding a pixel more opaque than a trace.
bool livesOpaqueAt(const Picture& p, int x, int y) { return p.at(x, y)[3] > 20; }

// The ink of a bitmap font's glyphs, from the built "-hd" font: each glyph's inked rows below the top of its
// line, in points, and the line's height.
struct LivesGlyphInk {
    double top = 0, bottom = 0;
};
struct LivesFontInk {
    double lineHeight = 0;
    std::map<char, LivesGlyphInk> glyphs;
};

LivesFontInk livesFontInk(const std::string& font, const std::string& characters) {
    LivesFontInk out;
    const std::string dir = OBEL_CONTENT_BUNDLE_DIR;
    platform::Image page;
    std::string error;
    EXPECT_TRUE(platform::readPNG(dir + "/" + font + "-hd.png", page, &error)) << error;
    std::ifstream in(dir + "/" + font + "-hd.fnt");
    std::string line;
    while (std::getline(in, line)) {
        int v = 0, id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0;
        if (std::sscanf(line.c_str(), "common lineHeight=%d", &v) == 1) out.lineHeight = v / 2.0;
        if (std::sscanf(line.c_str(), "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d", &id, &x, &y, &w, &h,
                        &xo, &yo) != 7 ||
            characters.find(static_cast<char>(id)) == std::string::npos || page.empty())
            continue;
        int first = -1, last = -1;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (page.pixel(x + c, y + r)[3] > 20) {
                    if (first < 0) first = r;
                    last = r;
                }
        if (first >= 0) out.glyphs[static_cast<char>(id)] = {(yo + first) / 2.0, (yo + last + 1) / 2.0};
    }
    EXPECT_EQ(out.glyphs.size(), characters.size()) << font;
    EXPECT_GT(out.lineHeight, 0) << font;
    return out;
}

// The screen rows (points, y up) of a one-line label of these characters centred at `centreY` and scaled.
std::pair<double, double> livesLabelInk(const LivesFontInk& font, double centreY, double scale) {
    double top = 1e9, bottom = -1e9;
    for (const auto& [ch, ink] : font.glyphs) {
        top = std::min(top, ink.top);
        bottom = std::max(bottom, ink.bottom);
    }
    const double lineTop = centreY + scale * font.lineHeight / 2;
    return {lineTop - scale * top, lineTop - scale * bottom};
}

// A picture's opaque rows on the screen (points, y up) when centred at `centreY`.
std::pair<double, double> livesOpaqueRows(const Picture& p, int scale, double centreY) {
    int first = -1, last = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (livesOpaqueAt(p, x, y)) {
                if (first < 0) first = y;
                last = y;
            }
    const double top = centreY + p.height / (2.0 * scale);
    return {top - first / double(scale), top - (last + 1) / double(scale)};
}

}  // namespace

// The lives counter of the level grid, as the game lays it out: the countdown plate at x 28.5 and its text at
// half size on it; 19 points lower the heart, with the count written at 0.4 of its width and 0.6 of its
// height. The plate's rim stays on the screen; the countdown's ink (every character a countdown shows)
// stays on the plate; the heart and the count (every digit) stay below the plate's lower edge.
TEST(LivesArt, TheCountersPlateHoldsItsCountdownAndTheHeartAndItsCountStayBelowIt) {
    constexpr int scale = 2;
    const auto sizes = paintercheck::manifestPicturesNamed({CountDownLayer::kTimeImage, CountDownLayer::kHeartImage});
    ASSERT_EQ(sizes.size(), 2u);
    const bool timeFirst = sizes[0].name == CountDownLayer::kTimeImage;
    const content::Entry& plateSize = timeFirst ? sizes[0] : sizes[1];
    const content::Entry& heartSize = timeFirst ? sizes[1] : sizes[0];
    const Picture plate = livesDraw(plateSize.name, plateSize.width, plateSize.height, scale);
    // The plate's left edge falls 0.5 points from the screen's edge: 1 point more of margin keeps the rim.
    for (int x = 0; x < 1 * scale; ++x)
        for (int y = 0; y < plate.height; ++y) EXPECT_FALSE(livesOpaqueAt(plate, x, y)) << x << "," << y;
    int plateLeft = -1;
    for (int x = 0; x < plate.width && plateLeft < 0; ++x)
        for (int y = 0; y < plate.height; ++y)
            if (livesOpaqueAt(plate, x, y)) plateLeft = x;
    EXPECT_LE(plateLeft, 3 * scale);  // but the plate still fills its picture

    const auto [plateTop, plateBottom] = livesOpaqueRows(plate, scale, CountDownLayer::kTimeY);
    const LivesFontInk countdownFont = livesFontInk("clothesTotalGold", "0123456789:-");
    const auto [textTop, textBottom] = livesLabelInk(countdownFont, CountDownLayer::kTimeY, CountDownLayer::kCountdownScale);
    EXPECT_LE(textTop, plateTop);
    EXPECT_GE(textBottom, plateBottom);

    const Picture heart = livesDraw(heartSize.name, heartSize.width, heartSize.height, scale);
    const auto heartRows = livesOpaqueRows(heart, scale, CountDownLayer::kHeartY);
    EXPECT_LT(heartRows.first, plateBottom - 0.25);
    const double countY = CountDownLayer::kHeartY - heartSize.height / 2.0 + CountDownLayer::kCountAtY * heartSize.height;
    const LivesFontInk countFont = livesFontInk("clothesTotalGold", "0123456789");
    const auto countRows = livesLabelInk(countFont, countY, 1);
    EXPECT_LT(countRows.first, plateBottom - 0.25);
    // The heart stands round the count: its opaque rows reach above and below the count's middle.
    EXPECT_GT(heartRows.first, (countRows.first + countRows.second) / 2 + 5);
    EXPECT_LT(heartRows.second, (countRows.first + countRows.second) / 2 - 5);
}

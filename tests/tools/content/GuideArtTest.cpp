// The start overlays' and tutorials' pictures: every name the manifest lists for them is drawn (none left a
// placeholder), the help bubble's pieces carry the game's fill inside an ink rim and meet edge to edge, the
// edges are one pixel thin at both scales, the OK button is a green button with a white tick and no word, the
// bad-ball page leaves its two holder places dark, and the same call gives the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "art/Art.h"
#include "bundle/BundleData.h"
#include "draw/Draw.h"
#include "art/GuideArt.h"
#include "util/Manifest.h"
#include "map/WorldModeStartLayer.h"

using content::Picture;

namespace {

Picture guideDraw(const std::string& name, int w, int h, int scale) {
    Picture p;
    EXPECT_TRUE(content::drawGuideArt(name, w, h, scale, &p)) << name;
    return p;
}

// The manifest's pictures that this painter owns.
std::vector<content::Entry> guideEntries() {
    content::Manifest m;
    std::string error;
    EXPECT_TRUE(content::readManifest(OBEL_SOURCE_DIR "/tools/content/manifest.txt", &m, &error)) << error;
    std::vector<content::Entry> out;
    for (const content::Entry& e : m.entries) {
        if (e.kind != "image") continue;
        const std::string& n = e.name;
        const bool prop = n.rfind("kajm_djxz_", 0) == 0 &&
                          (n == "kajm_djxz_ycsj.png" || n == "kajm_djxz_gjjy.png" || n == "kajm_djxz_qsjm.png" ||
                           n == "kajm_djxz_wldz.png" || n == "kajm_djxz_zzbj.png" || n == "kajm_djxz_zqpp.png");
        if (n.rfind("xsjc", 0) == 0 || n.rfind("ggtj_pic", 0) == 0 || n.rfind("guoguantj_boss", 0) == 0 ||
            n.rfind("freshhelpbg", 0) == 0 || n == "tilizhi_guang.png" || prop)
            out.push_back(e);
    }
    return out;
}

bool sameColour(const uint8_t* p, const uint8_t* rgb, int tolerance) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(int(p[k]) - int(rgb[k])) > tolerance) return false;
    return true;
}

}  // namespace

TEST(GuideArt, EveryGuidePictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = guideEntries();
    // Panel, button, 15 illustrations, the finger and its ripple, 4 goal pictures, 5 bosses, 6 props, the
    // glow and 5 bubble pieces.
    ASSERT_EQ(entries.size(), 2u + 15u + 2u + 4u + 5u + 6u + 1u + 5u);
    for (const content::Entry& e : entries) {
        Picture p;
        ASSERT_TRUE(content::drawGuideArt(e.name, e.width, e.height, 1, &p)) << e.name;
        EXPECT_EQ(p.width, e.width) << e.name;
        EXPECT_EQ(p.height, e.height) << e.name;
        // Something is drawn, and the dispatch of the kit reaches this painter.
        int opaque = 0;
        for (int i = 0; i < p.width * p.height; ++i) opaque += p.rgba[static_cast<std::size_t>(i) * 4 + 3] > 40;
        EXPECT_GT(opaque, p.width * p.height / 20) << e.name;
        EXPECT_EQ(content::drawNamed(e.name, e.width, e.height, 1).rgba, p.rgba) << e.name;
    }
    Picture none;
    EXPECT_FALSE(content::drawGuideArt("xsjc_t99.png", 208, 92, 1, &none));
    EXPECT_FALSE(content::drawGuideArt("kajm_djxz_z1.png", 50, 50, 1, &none));
    EXPECT_FALSE(content::drawGuideArt("freshhelpbg6.png", 8, 8, 1, &none));
}

// The prop panel writes a coin and the price over the lower part of each prop's picture: that band is the
// same tray in all six pictures (no part of a prop reaches into it), and the coin stands inside it.
TEST(GuideArt, EveryStartPropLeavesTheBandOfItsCoinAndPriceToTheTray) {
    const content::Entry* coin = nullptr;
    const auto entries = guideEntries();
    content::Manifest m;
    std::string error;
    ASSERT_TRUE(content::readManifest(OBEL_SOURCE_DIR "/tools/content/manifest.txt", &m, &error)) << error;
    for (const content::Entry& e : m.entries)
        if (e.name == WorldModeStartLayer::kCoinImage) coin = &e;
    ASSERT_NE(coin, nullptr);
    const int side = 50;
    // The coin's top, from the picture's foot, lies inside the band.
    EXPECT_LE(WorldModeStartLayer::kCoinAtY * side + coin->height, content::kPropPriceBand * side);
    EXPECT_LT(WorldModeStartLayer::kPriceAtY, content::kPropPriceBand);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        std::vector<Picture> props;
        for (const char* name : WorldModeStartLayer::kPropImages) props.push_back(guideDraw(name, side, side, scale));
        const int bandTop = static_cast<int>(std::ceil((1 - content::kPropPriceBand) * side * scale));
        for (std::size_t k = 1; k < props.size(); ++k) {
            int differing = 0, above = 0;
            for (int y = 0; y < side * scale; ++y)
                for (int x = 0; x < side * scale; ++x) {
                    const bool same = std::equal(props[k].at(x, y), props[k].at(x, y) + 4, props[0].at(x, y));
                    if (y >= bandTop) differing += !same;
                    else above += !same;
                }
            EXPECT_EQ(differing, 0) << WorldModeStartLayer::kPropImages[k];
            // Above the band each prop is its own.
            EXPECT_GT(above, side * side * scale * scale / 20) << WorldModeStartLayer::kPropImages[k];
        }
    }
    // The coin beside the price is a coin of its own, not a prop's plate.
    const Picture c = guideDraw(WorldModeStartLayer::kCoinImage, coin->width, coin->height, 2);
    const Picture plate = content::drawNamed("kajm_djxz_ycsj.png", coin->width, coin->height, 2);
    EXPECT_NE(c.rgba, plate.rgba);
    const uint8_t* middle = c.at(c.width / 2, c.height / 2 + 2);
    EXPECT_GT(middle[0], middle[2] + 60);  // gold, not the plate's cream
}

TEST(GuideArt, TheBubblePiecesCarryTheFillInsideAnInkRimAndMeet) {
    const uint8_t* fill = content::kBubbleFill;
    const uint8_t* rim = content::kBubbleRim;
    for (int scale : {1, 2}) {
        const Picture topLeft = guideDraw("freshhelpbg1.png", 15, 13, scale);
        const Picture top = guideDraw("freshhelpbg2.png", 1, 13, scale);
        const Picture bottom = guideDraw("freshhelpbg3.png", 1, 13, scale);
        const Picture bottomLeft = guideDraw("freshhelpbg4.png", 15, 13, scale);
        const Picture left = guideDraw("freshhelpbg5.png", 15, 1, scale);
        // The corner's inner corner touches the fill; its outer corner is clear.
        EXPECT_TRUE(sameColour(topLeft.at(topLeft.width - 1, topLeft.height - 1), fill, 2)) << scale;
        EXPECT_EQ(topLeft.at(0, 0)[3], 0) << scale;
        EXPECT_TRUE(sameColour(bottomLeft.at(bottomLeft.width - 1, 0), fill, 2)) << scale;
        EXPECT_EQ(bottomLeft.at(0, bottomLeft.height - 1)[3], 0) << scale;
        // Each edge: rim on its outer side, fill on its inner side.
        EXPECT_TRUE(sameColour(top.at(0, 0), rim, 40)) << scale;
        EXPECT_TRUE(sameColour(top.at(0, top.height - 1), fill, 2)) << scale;
        EXPECT_TRUE(sameColour(bottom.at(0, bottom.height - 1), rim, 40)) << scale;
        EXPECT_TRUE(sameColour(bottom.at(0, 0), fill, 2)) << scale;
        EXPECT_TRUE(sameColour(left.at(0, 0), rim, 40)) << scale;
        EXPECT_TRUE(sameColour(left.at(left.width - 1, 0), fill, 2)) << scale;
        // The corners continue the edges: the same pixels where they meet (the corner's last column is the
        // top edge's, its last row the left edge's).
        for (int y = 0; y < top.height; ++y)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(topLeft.at(topLeft.width - 1, y)[k], top.at(0, y)[k], 3) << scale << " row " << y;
        for (int x = 0; x < left.width; ++x)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(topLeft.at(x, topLeft.height - 1)[k], left.at(x, 0)[k], 3) << scale << " column " << x;
    }
}

TEST(GuideArt, TheEdgesAreOnePixelThinAtEveryScale) {
    for (const content::Entry& e : guideEntries()) {
        if (e.name.rfind("freshhelpbg", 0) != 0) continue;
        const bool edge = e.name == "freshhelpbg2.png" || e.name == "freshhelpbg3.png" || e.name == "freshhelpbg5.png";
        for (int scale : {1, 2}) {
            const content::PixelSize s = content::pixelSize(e, scale);
            EXPECT_EQ(std::min(s.width, s.height), edge ? 1 : 13 * scale) << e.name << " at " << scale;
        }
    }
}

TEST(GuideArt, TheOKButtonIsAGreenButtonWithAWhiteTick) {
    const Picture p = guideDraw("xsjc-qd.png", 80, 34, 2);
    int green = 0, white = 0;
    for (int i = 0; i < p.width * p.height; ++i) {
        const uint8_t* px = p.rgba.data() + static_cast<std::size_t>(i) * 4;
        if (px[3] < 250) continue;
        green += px[1] > px[0] + 40 && px[1] > px[2] + 40;
        white += px[0] > 240 && px[1] > 240 && px[2] > 240;
    }
    EXPECT_GT(green, p.width * p.height / 3);
    EXPECT_GT(white, 40);
    // The tick's stroke crosses the button's middle; the corners stay clear of it.
    EXPECT_EQ(p.at(0, 0)[3], 0);
}

TEST(GuideArt, TheBadBallPageLeavesItsHolderPlacesDark) {
    const Picture p = guideDraw("xsjc_t16.png", 208, 92, 1);
    for (double x : content::kBadBallHolderX) {
        const uint8_t* c = p.at(static_cast<int>(x), static_cast<int>(content::kBadBallHolderY) + 4);
        EXPECT_LT(c[0] + c[1] + c[2], 3 * 90) << x;
        EXPECT_EQ(c[3], 255) << x;
    }
    // Between them the chain carries a lit ball.
    const uint8_t* ball = p.at(static_cast<int>(content::kBadBallHolderX[0]) + 24, static_cast<int>(content::kBadBallHolderY) + 4);
    EXPECT_GT(ball[0] + ball[1] + ball[2], 3 * 90);
}

// The in-level guides' finger: its tip at the picture's middle (the animation's place of the picture is the
// place tapped), the hand below and right of it, nothing above or left of the tip; the ripple a white ring
// in ink, clear in its middle and outside.
TEST(GuideArt, TheFingerTouchesThePicturesMiddleAndTheRippleIsARing) {
    for (int scale : {1, 2}) {
        const Picture hand = guideDraw("xsjc_hand.png", 80, 80, scale);
        const int c = 40 * scale;
        auto alphaAt = [&](const Picture& p, double x, double y) {
            return p.at(static_cast<int>(x * scale), static_cast<int>(y * scale))[3];
        };
        // The fingertip: ink at the middle, a clear pixel two points above it and two to its left.
        EXPECT_GT(hand.at(c, c + scale)[3], 200) << scale;
        EXPECT_LT(alphaAt(hand, 40, 37), 20) << scale;
        EXPECT_LT(alphaAt(hand, 37, 40), 20) << scale;
        // The upper left quarter is clear but for the tip; the hand fills the lower right.
        int upperLeft = 0, lowerRight = 0;
        for (int y = 0; y < hand.height; ++y)
            for (int x = 0; x < hand.width; ++x) {
                const bool opaque = hand.at(x, y)[3] > 40;
                upperLeft += opaque && x < c - 2 * scale && y < c - 2 * scale;
                lowerRight += opaque && x >= c && y >= c;
            }
        EXPECT_EQ(upperLeft, 0) << scale;
        EXPECT_GT(lowerRight, 300 * scale * scale) << scale;
        // A white glove in an ink outline: white pixels inside it.
        int white = 0;
        for (int i = 0; i < hand.width * hand.height; ++i) {
            const uint8_t* px = hand.rgba.data() + static_cast<std::size_t>(i) * 4;
            white += px[3] == 255 && px[0] > 245 && px[1] > 245 && px[2] > 245;
        }
        EXPECT_GT(white, 100 * scale * scale) << scale;

        const Picture ring = guideDraw("xsjc_tap.png", 48, 48, scale);
        EXPECT_EQ(alphaAt(ring, 24, 24), 0) << "clear middle";
        EXPECT_EQ(alphaAt(ring, 0.5, 0.5), 0) << "clear corner";
        const uint8_t* rim = ring.at(24 * scale, static_cast<int>((24 - 21) * scale));
        EXPECT_EQ(rim[3], 255) << scale;
        EXPECT_GT(rim[0] + rim[1] + rim[2], 3 * 240) << "white on the ring's line";
    }
}

TEST(GuideArt, TheSameCallGivesTheSameBytes) {
    for (const char* name : {"xsjc.png", "xsjc_t0.png", "ggtj_pic3.png", "guoguantj_boss4.png", "freshhelpbg1.png"}) {
        Picture a, b;
        ASSERT_TRUE(content::drawGuideArt(name, 60, 40, 2, &a));
        ASSERT_TRUE(content::drawGuideArt(name, 60, 40, 2, &b));
        EXPECT_EQ(a.rgba, b.rgba) << name;
    }
}

// The help bubbles' texts, in both languages, are short lines that fit inside their bubbles at the game's
// size (11 points of the words' face): the customer bubble (138.885 wide, text 5 points right of centre),
// the swap bubble (103.73) and the clearing bubble (138.885), with their rims.
TEST(GuideArt, TheBubbleTextsFitTheirBubbles) {
    struct Bubble {
        const char* key;
        double width, offset;
    };
    const Bubble bubbles[] = {{"fresh_help_customer", 138.885, 5}, {"fresh_swap", 103.73, 0}, {"fresh_clear", 138.885, 0}};
    content::Canvas canvas(10, 10, 1);
    for (const char* language : {"en", "zh-Hans"}) {
        const Value table = content::stringsTable(language);
        for (const Bubble& b : bubbles) {
            const std::string text = table[b.key].asString();
            ASSERT_FALSE(text.empty()) << language << " " << b.key;
            EXPECT_EQ(text.find('\n'), std::string::npos) << text;
            const content::draw::Rect ink = content::draw::measure(canvas.cr, text, content::draw::Face::Body, 11);
            // The text starts at the box's left (half the width left of its place) and must end before the
            // right rim (3 points inside the bubble's right edge).
            EXPECT_LT(ink.w + b.offset, b.width - 3) << language << " " << b.key << ": " << text;
        }
    }
}

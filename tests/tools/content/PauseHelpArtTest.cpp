// The pause menu's and the help pages' pictures: every one of the manifest is drawn by their painter at
// its size and both scales, no two are the same, the lit page dot is gold and the plain one is not, and
// other names are left to other painters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "art/Art.h"
#include "draw/Draw.h"
#include "draw/Picture.h"
#include "art/LoadingArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"
#include "art/PauseHelpArt.h"
#include "menu/HelpLayer.h"

using content::Picture;

namespace {

std::vector<content::Entry> pauseHelpEntries() {
    static const std::set<std::string> pauseNames = {"continue.png", "menu.png", "shuoming.png", "tangguojiequ.png"};
    return paintercheck::manifestPictures([](const content::Entry& e) {
        return e.kind == "frame" && (e.container == "helppack1" || (e.container == "pack1" && pauseNames.count(e.name)));
    });
}


}  // namespace

TEST(PauseHelpArt, EveryPictureOfTheManifestIsDrawnAtItsSizeAndNoTwoAreAlike) {
    const auto entries = pauseHelpEntries();
    // The help sheet's 25 frames and the pause menu's continue and three circle buttons.
    ASSERT_EQ(entries.size(), 29u);
    std::set<std::vector<uint8_t>> seen;
    for (const content::Entry& e : entries) {
        for (int scale : {1, 2}) {
            Picture p;
            ASSERT_TRUE(content::drawPauseHelpArt(e.name, e.width, e.height, scale, &p)) << e.name;
            EXPECT_EQ(p.width, e.width * scale) << e.name;
            EXPECT_EQ(p.height, e.height * scale) << e.name;
            if (scale == 1) {
                EXPECT_TRUE(seen.insert(p.rgba).second) << e.name << " looks like another picture";
            }
        }
    }
}

TEST(PauseHelpArt, TheLitDotIsGoldAndThePlainOneGrey) {
    Picture lit, plain;
    ASSERT_TRUE(content::drawPauseHelpArt("dian1-hlp.png", 10, 10, 2, &lit));
    ASSERT_TRUE(content::drawPauseHelpArt("dian2-hlp.png", 10, 10, 2, &plain));
    const paintercheck::MeanColour a = paintercheck::meanColourOf(lit), b = paintercheck::meanColourOf(plain);
    EXPECT_GT(a.r, a.b + 60) << "gold has far more red than blue";
    EXPECT_LT(std::abs(b.r - b.b), 40) << "the plain dot is a grey";
}

TEST(PauseHelpArt, OtherNamesAreLeftToOtherPainters) {
    Picture p;
    for (const char* name : {"pause.png", "sound.png", "menus.png", "hlp.png", "fanhui-clo.png"})
        EXPECT_FALSE(content::drawPauseHelpArt(name, 40, 40, 1, &p)) << name;
}

// The help title's ribbon is not an empty band: its middle carries the help's seal, the blue disc of the book,
// where its ends are the band's gold.
TEST(PauseHelpArt, TheTitleRibbonCarriesTheHelpSealInItsMiddle) {
    const content::Picture title = paintercheck::drawWith(content::drawPauseHelpArt, "biaoti-hlp.png", 220, 48, 1);
    auto blueShare = [&](int x0) {
        int blue = 0;
        for (int y = 8; y < 40; ++y)
            for (int x = x0; x < x0 + 32; ++x) {
                const uint8_t* c = title.at(x, y);
                blue += c[3] > 200 && c[2] > c[0] + 40;
            }
        return blue / (32.0 * 32.0);
    };
    EXPECT_GT(blueShare(94), 0.25) << "the seal in the middle";
    EXPECT_LT(blueShare(50), 0.02) << "gold towards the ends";
}

// The help pages' dots stand on the row of the loading background's balls (the help's background): the row
// ends left of the first dot, with room between them.
TEST(PauseHelpArt, ThePageDotsStandClearOfTheBackgroundsBallRow) {
    const CGPoint firstDot = HelpLayer::dotPosition(0, 320);
    const double dotRadius = 5;  // the dots are 10 points across
    const double rowRight = content::kBallRowLeft + (content::kBallRowCount - 1) * content::kBallRowStep + content::kBallRowSize;
    // The dots do stand on the balls' line, so the row's end is what keeps them apart.
    EXPECT_NEAR(firstDot.y, content::kBallRowCentre, content::kBallRowSize / 2 + dotRadius);
    EXPECT_LT(rowRight + 4, firstDot.x - dotRadius);
    // The background draws its balls where the figures say: each ball's middle is its own vivid colour.
    const content::Picture bg = content::drawNamed("loadingbj.jpg", 320, 480, 1);
    for (int i = 0; i < content::kBallRowCount; ++i) {
        SCOPED_TRACE(i);
        const int x = static_cast<int>(content::kBallRowLeft + i * content::kBallRowStep + content::kBallRowSize / 2);
        const int y = static_cast<int>(480 - content::kBallRowCentre);
        const uint8_t* c = bg.at(x, y);
        const content::draw::Colour want = content::draw::ball(i + 1);
        EXPECT_NEAR(c[0], want.r * 255, 70);
        EXPECT_NEAR(c[1], want.g * 255, 70);
        EXPECT_NEAR(c[2], want.b * 255, 70);
    }
}

namespace {

// The relative luminance of an sRGB colour (channels 0-255), and the contrast of two luminances.
double luminance(double r, double g, double b) {
    const auto lin = [](double c) {
        c /= 255;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

}  // namespace

// The help pages write their dark blue text on the loading background beside pictures from 68 to 345 points
// up the 480-point screen: across the text's box, the background stands off that blue by at least the
// contrast large text needs (3 : 1) at every picture's height, down to the lowest line over the hills.
TEST(PauseHelpArt, TheHelpTextReadsOnTheLoadingBackgroundAtEveryLine) {
    const content::Picture bg = content::drawNamed("loadingbj.jpg", 320, 480, 1);
    const double text = luminance(HelpLayer::kTextColour[0], HelpLayer::kTextColour[1], HelpLayer::kTextColour[2]);
    const int left = static_cast<int>(181.75f - HelpLayer::kTextWidth / 2), right = static_cast<int>(181.75f + HelpLayer::kTextWidth / 2);
    // Every picture's height on the five pages (window points, y up); a line of text is about 20 points high.
    for (double y : {68.0, 90.0, 116.5, 132.0, 154.0, 196.0, 200.5, 218.0, 281.0, 283.5, 344.0, 345.0}) {
        SCOPED_TRACE(y);
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int row = static_cast<int>(480 - y - 10); row < static_cast<int>(480 - y + 10); ++row)
            for (int x = left; x < right; ++x) {
                const uint8_t* c = bg.at(x, row);
                r += c[0], g += c[1], b += c[2], ++n;
            }
        EXPECT_GE(contrast(luminance(r / n, g / n, b / n), text), 3.0);
    }
}

// Every help picture on a round tile ends, at its place on its page, 4 points or more before the page's text
// begins (the text is set left-aligned in its box), and its tile is as wide as the kit says.
TEST(PauseHelpArt, EveryHelpTileEndsBeforeItsPagesText) {
    constexpr int scale = 2;
    int tiles = 0;
    for (const HelpLayer::PageLayout& page : HelpLayer::pageLayouts()) {
        const double textLeft = page.textX - HelpLayer::kTextWidth / 2;
        for (const HelpLayer::PagePicture& pic : page.pictures) {
            if (std::string(pic.frame) == "daojushuoming-hlp.png") continue;  // the caption, above the text
            SCOPED_TRACE(pic.frame);
            const auto found = paintercheck::manifestPicturesNamed({pic.frame});
            ASSERT_EQ(found.size(), 1u);
            const content::Entry& e = found.front();
            const Picture p = paintercheck::drawWith(content::drawPauseHelpArt, e.name, e.width, e.height, scale);
            int left = p.width, right = -1;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    if (p.at(x, y)[3] > 20) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, 0);
            EXPECT_NEAR((right + 1 - left) / double(scale), content::kHelpTileSide, 1.0);
            const double tileRight = pic.x - e.width / 2.0 + (right + 1) / double(scale);
            EXPECT_LE(tileRight + 4, textLeft) << "the tile's right edge " << tileRight << ", the text at " << textLeft;
            ++tiles;
        }
    }
    EXPECT_EQ(tiles, 3 + 5 + 5 + 5 + 2);
}

// The first page's caption carries its words in the title type beside the bursting drop: the right part of
// the card is the words drawn by the kit's title, the left part the drop.
TEST(PauseHelpArt, TheFirstPagesCaptionCarriesItsWords) {
    const auto found = paintercheck::manifestPicturesNamed({"daojushuoming-hlp.png"});
    ASSERT_EQ(found.size(), 1u);
    const content::Entry& e = found.front();
    const Picture card = paintercheck::drawWith(content::drawPauseHelpArt, e.name, e.width, e.height, 2);
    EXPECT_EQ(std::string(content::kHelpCaptionWords[0]) + " " + content::kHelpCaptionWords[1], "Bonus drops");
    // Each word, drawn alone in the title type in its line's box, is on the card where its ink is solid.
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        content::Canvas alone(e.width, e.height, 2);
        content::draw::title(alone.cr, content::kHelpCaptionWords[line], content::helpCaptionLineBox(line, e.width, e.height));
        const Picture word = alone.picture();
        int solid = 0, same = 0;
        for (int y = 0; y < word.height; ++y)
            for (int x = 0; x < word.width; ++x) {
                const uint8_t* w = word.at(x, y);
                if (w[3] < 255) continue;
                ++solid;
                const uint8_t* c = card.at(x, y);
                same += std::abs(c[0] - w[0]) + std::abs(c[1] - w[1]) + std::abs(c[2] - w[2]) < 6;
            }
        EXPECT_GT(solid, 400);
        EXPECT_EQ(same, solid);
    }
    // The words' half holds no coin gold beyond the title's own: the drop stands left of them.
    int coinLeft = 0;
    for (int y = 0; y < card.height; ++y)
        for (int x = 0; x < card.width / 3; ++x) {
            const uint8_t* c = card.at(x, y);
            coinLeft += c[3] > 200 && c[0] > 200 && c[1] > 150 && c[2] < 120;
        }
    EXPECT_GT(coinLeft, 200);
}

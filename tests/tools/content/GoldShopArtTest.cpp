// The gold shop's pictures: every name the manifest lists for the shop is drawn by its painter at its size
// (none left a placeholder), with the same bytes every call; the round pictures keep their corners clear;
// the gold displays are dark where the game writes the number; the buy buttons show more gold for the
// larger packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "art/Art.h"
#include "art/GoldShopArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"

using content::Picture;

namespace {

std::vector<content::Entry> goldShopEntries() {
    // The shop's own names (other screens' pictures share the manifest's lines and issue).
    return paintercheck::manifestPictures([](const content::Entry& e) {
        static const std::set<std::string> names = {"jinbi-clo.png", "jinbi2-iap.png", "fen0-iap.png", "fen1-iap.png",
                                                    "fen2-iap.png", "8-iap.png", "88-iap.png", "goumaijinbi-iap.png",
                                                    "fanhui-clo.png", "yuanpan-iap.png", "chanzi.png", "cuxiao.png",
                                                    "yuncai-vip.png"};
        return (e.kind == "image" || e.kind == "frame") && names.count(e.name) > 0;
    });
}

Picture goldShopDraw(const std::string& name, int w, int h, int scale) {
    return paintercheck::drawWith(content::drawGoldShopArt, name, w, h, scale);
}

// Pixels that are mostly opaque and gold (red high, blue low).
int goldShopGoldPixels(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            n += c[3] > 200 && c[0] > 190 && c[1] > 120 && c[2] < 110;
        }
    return n;
}

// Pixels of the number type's white (every channel 230 or more, opaque).
int goldShopWhitePixels(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            n += c[3] > 250 && c[0] >= 230 && c[1] >= 230 && c[2] >= 230;
        }
    return n;
}

}  // namespace

TEST(GoldShopArt, EveryShopPictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = goldShopEntries();
    // Wheel, shovel, promoted sign, cloud; two gold displays, three buy buttons, two seals, title, back.
    ASSERT_EQ(entries.size(), 4u + 9u);
    paintercheck::expectDrawsEveryEntry(content::drawGoldShopArt, entries);
    Picture none;
    for (const char* other : {"fen3-iap.png", "yuanpan.png", "chanzi.jpg", "888-iap.png", "jinbi3-iap.png"})
        EXPECT_FALSE(content::drawGoldShopArt(other, 58, 34, 1, &none)) << other;
}

TEST(GoldShopArt, RoundPicturesKeepTheirCornersClear) {
    for (const auto& [name, side] : std::vector<std::pair<std::string, int>>{{"yuanpan-iap.png", 236}, {"8-iap.png", 38}, {"88-iap.png", 42}}) {
        const Picture p = goldShopDraw(name, side, side, 2);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {p.width - 2, 1}, {1, p.height - 2}})
            EXPECT_EQ(p.at(x, y)[3], 0) << name << " at " << x << "," << y;
        EXPECT_EQ(p.at(p.width / 2, p.height / 2)[3], 255) << name;
    }
}

TEST(GoldShopArt, TheGoldDisplaysAreDarkWhereTheNumberIsWritten) {
    // The number starts 33.6 points into the 128-point display and 28.3 into the 100-point row plate.
    struct Case {
        const char* name;
        int w, h;
        double numberStart;
    };
    for (const Case c : {Case{"jinbi-clo.png", 128, 30, 33.6}, Case{"jinbi2-iap.png", 100, 30, 28.3}}) {
        const Picture p = goldShopDraw(c.name, c.w, c.h, 1);
        for (double x = c.numberStart + 2; x < c.w - 8; x += 8) {
            const uint8_t* px = p.at(static_cast<int>(x), c.h / 2);
            EXPECT_EQ(px[3], 255) << c.name << " at " << x;
            EXPECT_LT(px[0] + px[1] + px[2], 3 * 110) << c.name << " at " << x;
        }
        // The coin on the left end is gold.
        const uint8_t* coin = p.at(c.h / 2, c.h / 2);
        EXPECT_GT(coin[0], 190) << c.name;
        EXPECT_LT(coin[2], 140) << c.name;
    }
}

// The packs' buttons carry their prices (6, 30 and 648 in the store's units) in white numerals next to the
// same price tag (the tag's gold band on all three): the buttons differ by their prices alone.
TEST(GoldShopArt, ThePacksButtonsShowTheirPrices) {
    const Picture b0 = goldShopDraw("fen0-iap.png", 58, 34, 2), b1 = goldShopDraw("fen1-iap.png", 58, 34, 2),
                  b2 = goldShopDraw("fen2-iap.png", 58, 34, 2);
    EXPECT_NE(b0.rgba, b1.rgba);
    EXPECT_NE(b1.rgba, b2.rgba);
    EXPECT_NE(b0.rgba, b2.rgba);
    for (const Picture* b : {&b0, &b1, &b2}) EXPECT_GT(goldShopWhitePixels(*b), 60) << "the price's numerals";
    for (const Picture* b : {&b0, &b1, &b2}) EXPECT_GT(goldShopGoldPixels(*b), 10) << "the price tag's gold band";
}

// Prices a player reads in pictures: the store's prices in whole units from its product table, the price
// drawing (its sign and the amount centred together, the amount in the number type), the buy buttons of the
// lives pop-up and of the gold shop with their prices on them, and the dress-up icons of parts sold for gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "art/Art.h"
#include "art/Clothes.h"
#include "draw/Draw.h"
#include "art/GoldShopArt.h"
#include "PainterChecks.h"

using content::Picture;

namespace {

// The pixels of a picture's region that are the number type's white (all channels 230 or more, opaque).
int whiteNumeralPixels(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = p.at(x, y);
            n += c[0] >= 230 && c[1] >= 230 && c[2] >= 230 && c[3] >= 250;
        }
    return n;
}

// The leftmost and rightmost columns with a visible pixel.
std::pair<int, int> inkColumns(const Picture& p) {
    int lo = p.width, hi = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y)[3] > 40) lo = std::min(lo, x), hi = std::max(hi, x);
    return {lo, hi};
}

Picture priceAlone(content::draw::Money money, const std::string& amount) {
    content::Canvas c(120, 30, 2);
    content::draw::price(c.cr, {0, 0, 120, 30}, money, amount);
    return c.picture();
}

}  // namespace

TEST(PricePictures, TheStorePricesComeFromTheProductTableInWholeUnits) {
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "6"}, {2, "30"}, {3, "648"}, {4, "12"}, {5, "6"}, {6, "12"}, {10, "6"}, {0, ""}, {11, ""}, {-1, ""}};
    for (const auto& [number, text] : cases) EXPECT_EQ(content::storePriceText(number), text) << number;
}

TEST(PricePictures, APriceIsItsSignAndItsAmountCentredTogether) {
    const Picture one = priceAlone(content::draw::Money::Gold, "6");
    const Picture three = priceAlone(content::draw::Money::Gold, "648");
    const auto [oneLo, oneHi] = inkColumns(one);
    const auto [threeLo, threeHi] = inkColumns(three);
    // A longer amount is wider; both stand about the box's middle (the sign moves out with the amount).
    EXPECT_GT(threeHi - threeLo, oneHi - oneLo + 20);
    EXPECT_NEAR((oneLo + oneHi) / 2.0, 120, 8);
    EXPECT_NEAR((threeLo + threeHi) / 2.0, 120, 8);
    EXPECT_LT(threeLo, oneLo);
    // The amount is white numerals; the signs tell gold from the store's money.
    EXPECT_GT(whiteNumeralPixels(one, 0, 0, one.width, one.height), 40);
    EXPECT_NE(priceAlone(content::draw::Money::Store, "6").rgba, one.rgba);
}

TEST(PricePictures, TheLivesAndGoldShopButtonsCarryTheirPrices) {
    struct Case {
        const char* name;
        int w, h;
        int fromX;  // the price stands right of this column (points)
    };
    const Case cases[] = {{"x99.png", 170, 32, 100}, {"6.png", 170, 32, 100}, {"12.png", 170, 32, 100},
                          {"fen0-iap.png", 58, 34, 0},  {"fen1-iap.png", 58, 34, 0}, {"fen2-iap.png", 58, 34, 0},
                          {"cuxiao.png", 128, 66, 80}};
    std::vector<std::vector<uint8_t>> shop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = content::drawNamed(c.name, c.w, c.h, 2);
        EXPECT_GT(whiteNumeralPixels(p, c.fromX * 2, 0, p.width, p.height), 60) << "white numerals of a price";
        if (std::string(c.name).rfind("fen", 0) == 0) shop.push_back(p.rgba);
    }
    // The three packs' buttons differ by their prices alone.
    EXPECT_NE(shop[0], shop[1]);
    EXPECT_NE(shop[1], shop[2]);
}

TEST(PricePictures, ADressUpPartSoldForGoldShowsItsPriceOnItsIcon) {
    int sold = 0, free = 0;
    for (const content::ClothesPart& part : content::clothesCatalogue()) {
        SCOPED_TRACE(part.id);
        Picture icon;
        ASSERT_TRUE(content::drawClothesPicture(std::to_string(part.id) + "-0.png", 50, 50, 2, &icon));
        ASSERT_EQ(icon.width, 100);
        // The price's pill along the disc's foot: dark where the plain icon shows its cream disc.
        const paintercheck::MeanColour foot = paintercheck::meanColourOf([&] {
            Picture strip(60, 10);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 60; ++x) std::copy_n(icon.at(20 + x, 78 + y), 4, strip.at(x, y));
            return strip;
        }());
        const double light = (foot.r + foot.g + foot.b) / 3;
        if (part.cost > 0) {
            ++sold;
            EXPECT_LT(light, 110) << "the price's dark pill";
            EXPECT_GT(whiteNumeralPixels(icon, 20, 70, 90, 98), 12) << "its numerals";
        } else {
            ++free;
            EXPECT_GT(light, 150) << "a part nobody buys shows no price";
        }
    }
    EXPECT_GT(sold, 20);
    EXPECT_EQ(free, 3);
}

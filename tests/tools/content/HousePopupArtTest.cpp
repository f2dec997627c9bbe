// The open-floor offer's title frame: the key and the house stand on the row where the game writes the
// price (14.5 points under the frame's centre, written from 74 points right of the frame's left edge on),
// so the price reads beside them, and nothing is drawn where the price goes.
#include <gtest/gtest.h>

#include <algorithm>

#include "Art.h"
#include "HousePopupArt.h"
#include "Manifest.h"
#include "PainterChecks.h"

TEST(HousePopupArt, TheOfferFramesIconsStandOnThePriceRow) {
    const auto entries = paintercheck::manifestPicturesNamed({"kaizhang--ho.png"});
    ASSERT_EQ(entries.size(), 1u);
    const int w = entries[0].width, h = entries[0].height, scale = 2;
    const content::Picture p = paintercheck::drawWith(content::drawHousePopupArt, "kaizhang--ho.png", w, h, scale);
    int top = p.height, bottom = -1, right = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y)[3] > 40) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    const double priceRow = (h / 2.0 + 14.5) * scale;
    EXPECT_NEAR((top + bottom + 1) / 2.0, priceRow, 2.0 * scale);
    EXPECT_LT(right, 72 * scale);
}

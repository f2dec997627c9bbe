// The open-floor offer's title frame: the key and the house stand on the row where the game writes the
// price (14.5 points under the frame's centre, written from 74 points right of the frame's left edge on),
// so the price reads beside them, and nothing is drawn where the price goes.
#include <gtest/gtest.h>

#include <algorithm>

#include "art/Art.h"
#include "art/HousePopupArt.h"
#include "util/Manifest.h"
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

// The notice box is placed with its centre 85.5 points from the screen's left edge by the house's first-visit
// help, and both that help and the locked-floor notice put their OK button (40 points) 96.75 points right of
// the box's centre: the panel begins on the screen and reaches past the button.
TEST(HousePopupArt, TheNoticeBoxBeginsOnTheScreenAndHoldsItsOkButton) {
    const auto entries = paintercheck::manifestPicturesNamed({"kuang-ho.png"});
    ASSERT_EQ(entries.size(), 1u);
    const int w = entries[0].width, h = entries[0].height, scale = 2;
    const content::Picture p = paintercheck::drawWith(content::drawHousePopupArt, "kuang-ho.png", w, h, scale);
    int left = p.width, right = -1;
    const int row = p.height / 2;
    for (int x = 0; x < p.width; ++x)
        if (p.at(x, row)[3] > 40) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << "nothing drawn";
    const double screenEdge = (w / 2.0 - 85.5) * scale;  // the screen's left edge in picture columns
    EXPECT_GE(left, screenEdge);
    EXPECT_LE(left, screenEdge + 4 * scale);  // the panel still reaches the note's left end
    EXPECT_GE(right, (w / 2.0 + 96.75 + 20) * scale);
}

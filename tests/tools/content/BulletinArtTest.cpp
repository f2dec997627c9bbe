// The bulletin panel's pictures: the board and the OK button are drawn at their manifest sizes at both
// scales through the kit's dispatch; the board is opaque inside and clear beyond its rounded corners, and
// the title band stands out from the text well below it; the OK button is the main button's green; a name of
// another painter is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "art/Art.h"
#include "art/BulletinArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"

namespace bulletinarttest {

using content::Picture;

const std::set<std::string> kBulletinNames = {"gonggao_ban.png", "ksjm-qd.png"};

TEST(BulletinArt, EveryPictureOfThePanelIsDrawnAtItsSizeThroughTheKit) {
    const auto entries = paintercheck::manifestPicturesNamed(kBulletinNames);
    ASSERT_EQ(entries.size(), kBulletinNames.size());
    paintercheck::expectDrawsEveryEntry(&content::drawBulletinArt, entries);
}

TEST(BulletinArt, TheBoardIsOpaqueInsideClearBeyondItsCornersWithAGoldBandOverAPaleWell) {
    const Picture p = paintercheck::drawWith(&content::drawBulletinArt, "gonggao_ban.png", 264, 316, 1);
    ASSERT_EQ(p.width, 264);
    EXPECT_EQ(p.at(0, 0)[3], 0) << "the top-left corner is rounded off";
    EXPECT_EQ(p.at(263, 315)[3], 0) << "so is the bottom-right one";
    EXPECT_EQ(p.at(132, 290)[3], 255) << "the foot is solid";
    const uint8_t* band = p.at(132, 40);   // the title band
    const uint8_t* well = p.at(132, 150);  // the text well
    EXPECT_GT(band[0], band[2] + 60) << "the band is gold (red well above blue)";
    EXPECT_LT(std::abs(well[0] - well[2]), 60) << "the well is a pale cream";
    EXPECT_GT(well[2], band[2] + 60);
}

TEST(BulletinArt, TheOkButtonIsGreenAndOtherNamesAreRefused) {
    const Picture ok = paintercheck::drawWith(&content::drawBulletinArt, "ksjm-qd.png", 70, 40, 1);
    const uint8_t* side = ok.at(12, 20);
    EXPECT_GT(side[1], side[0] + 30) << "green over red";
    EXPECT_GT(side[1], side[2] + 30) << "green over blue";
    Picture none;
    for (const char* other : {"ksjm-ks.png", "ksjm-x.png", "ksjm.png", "gonggao_ban"})
        EXPECT_FALSE(content::drawBulletinArt(other, 70, 40, 1, &none)) << other;
}

}  // namespace bulletinarttest

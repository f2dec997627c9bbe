// The dress-up shop's and VIP screen's pictures and the share backgrounds: every name the manifest lists
// for them is drawn by their painter (none left a placeholder) at its size and scale, the overlays that sit
// on an icon leave its middle clear, and the day background is light and blue-topped where the night one is
// dark.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "art/Art.h"
#include "art/DressUpArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"

namespace {

std::vector<content::Entry> dressUpEntries(bool overlays) {
    static const std::set<std::string> sparse = {"gaoliang-clo.png", "djgm-clo.png", "duigou-clo.png", "zbt.png", "yingzi-clo.png"};
    return paintercheck::manifestPictures([overlays](const content::Entry& e) {
        // The street's other screens (hub, house) list their pictures under the same issue: the painter's own
        // names are the ones it answers for.
        content::Picture probe;
        const bool ours = ((e.issue == "49" && (e.kind == "frame" || e.kind == "image")) ||
                           (e.kind == "bundleimage" && (e.name == "wbfxbj_bt.png" || e.name == "wbfxbj_ws.png"))) &&
                          content::drawDressUpArt(e.name, 8, 8, 1, &probe);
        return ours && (sparse.count(e.name) > 0) == overlays;
    });
}

}  // namespace

TEST(DressUpArt, EveryPictureOfTheShopTheVipScreenAndTheShareBackgroundsIsDrawnByThePainter) {
    const auto solid = dressUpEntries(false);
    const auto sparse = dressUpEntries(true);
    // Six tabs, the price tag, the purchase title, the gold button; four bonus stands, four notes, the check
    // mark; the cabinet and the panel; two backgrounds; the share button. And five overlays.
    ASSERT_EQ(solid.size(), 23u);
    ASSERT_EQ(sparse.size(), 5u);
    paintercheck::expectDrawsEveryEntry(content::drawDressUpArt, solid, 0.12);
    paintercheck::expectDrawsEveryEntry(content::drawDressUpArt, sparse, 0.03);
    content::Picture none;
    EXPECT_FALSE(content::drawDressUpArt("toushi-clo2.png", 10, 10, 1, &none));
    EXPECT_FALSE(content::drawDressUpArt("wbfx_logo.png", 10, 10, 1, &none));
}

TEST(DressUpArt, TheIconOverlaysLeaveTheIconsMiddleClear) {
    for (const char* name : {"gaoliang-clo.png", "djgm-clo.png", "duigou-clo.png"}) {
        const content::Picture p = paintercheck::drawWith(content::drawDressUpArt, name, 50, 50, 1);
        EXPECT_LT(p.at(25, 25)[3], 40) << name;
    }
}

TEST(DressUpArt, TheDaySkyIsLightAndBlueAndTheNightSkyDark) {
    const content::Picture day = paintercheck::drawWith(content::drawDressUpArt, "wbfxbj_bt.png", 320, 320, 1);
    const content::Picture night = paintercheck::drawWith(content::drawDressUpArt, "wbfxbj_ws.png", 320, 320, 1);
    const uint8_t* d = day.at(300, 4);
    const uint8_t* n = night.at(300, 4);
    EXPECT_GT(d[0] + d[1] + d[2], 3 * 160);
    EXPECT_GT(d[2], d[0]);
    EXPECT_LT(n[0] + n[1] + n[2], 3 * 90);
}

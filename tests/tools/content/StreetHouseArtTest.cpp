// The street hub's and the house's pictures: every name the manifest lists for them is drawn by its painter at
// its size and scale; the floors are opaque (they are JPEGs) and the boards cover a whole floor; the floors'
// frame is clear in its middle and solid on its pillars; the signs' ribbons and the title board carry a motif
// rather than a bare cream plate, where the game writes no word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "app/LevelCounts.h"
#include "art/Art.h"
#include "art/HouseArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"
#include "art/StreetArt.h"
#include "street/StreetMainLayer.h"

namespace {

const std::set<std::string> kStreetHubNames = {"bj-vip.jpg", "add-str-0.png", "add-str-1.png", "biaoti-sm.png", "dzzb2-sm.png",
                                               "vip2-sm.png", "tgw2-sm.png", "dzzb-sm.png", "vip-sm.png", "tgw-sm.png",
                                               "neiyi-sm.png", "lihe-sm.png", "fz-sm.png", "fanhui-sm.png",
                                               "goumaijinbi-sm.png", "freshtoclothes.png"};
// Bulbs, the crown: mostly clear pictures.
const std::set<std::string> kStreetHubSparse = {"street_title_light1.png", "street_title_light2.png", "street_title_top.png"};

// A floor's picture: "2f-ho.jpg" for pack 0's floor up to the last pack's.
std::string houseFloorPicture(int pack) { return std::to_string(pack + 2) + "f-ho.jpg"; }
const std::set<std::string> kHouseNames = [] {
    std::set<std::string> names = {"1f-ho.png",   "wuding-ho.png", "zhuangxiu-ho.png",   "suoding-ho.png", "lock-ho.png",
                                   "taiyang-ho.png", "yun-ho.png", "paizi-ho.png",       "ice-ho.png",     "fix-ho.png",
                                   "back-ho.png", "goumaijinbi-ho.png", "jinbi-ho.png",  "tang-ho.png",    "meidaguan2-ho.png"};
    for (int pack = 0; pack < kClassicPackCount; ++pack) names.insert(houseFloorPicture(pack));
    return names;
}();
// The floors' frame (pillars and ledge only), the bulbs, the smoke puff.
const std::set<std::string> kHouseSparse = {"qiangti-ho.png", "light-ho1.png", "light-ho2.png", "HouseSmoke.png"};

content::Entry streetHouseEntry(const std::string& name) {
    const auto found = paintercheck::manifestPicturesNamed({name});
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? content::Entry{} : found.front();
}

// The share of a picture's opaque pixels that are not the cream of the plates (kPanel #FFF4DE) in the box.
double streetHouseNotCream(const content::Picture& p, int x0, int y0, int x1, int y1) {
    int opaque = 0, other = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = p.at(x, y);
            if (c[3] < 200) continue;
            ++opaque;
            other += std::abs(c[0] - 0xFF) + std::abs(c[1] - 0xF4) + std::abs(c[2] - 0xDE) > 40;
        }
    return opaque ? static_cast<double>(other) / opaque : 0;
}

}  // namespace

TEST(StreetHouseArt, EveryHubAndHousePictureIsDrawnByItsPainter) {
    const auto hub = paintercheck::manifestPicturesNamed(kStreetHubNames);
    const auto hubSparse = paintercheck::manifestPicturesNamed(kStreetHubSparse);
    const auto house = paintercheck::manifestPicturesNamed(kHouseNames);
    const auto houseSparse = paintercheck::manifestPicturesNamed(kHouseSparse);
    ASSERT_EQ(hub.size(), kStreetHubNames.size());
    ASSERT_EQ(hubSparse.size(), kStreetHubSparse.size());
    ASSERT_EQ(house.size(), kHouseNames.size());
    ASSERT_EQ(houseSparse.size(), kHouseSparse.size());
    paintercheck::expectDrawsEveryEntry(content::drawStreetArt, hub, 0.12);
    paintercheck::expectDrawsEveryEntry(content::drawStreetArt, hubSparse, 0.02);
    paintercheck::expectDrawsEveryEntry(content::drawHouseArt, house, 0.12);
    paintercheck::expectDrawsEveryEntry(content::drawHouseArt, houseSparse, 0.02);
    content::Picture none;
    EXPECT_FALSE(content::drawHouseArt(houseFloorPicture(kClassicPackCount), 10, 10, 1, &none)) << "one floor past the last pack's";
    EXPECT_FALSE(content::drawHouseArt("1f-ho.jpg", 10, 10, 1, &none));
    EXPECT_FALSE(content::drawStreetArt("biaoti-hlp.png", 10, 10, 1, &none));
}

TEST(StreetHouseArt, FloorsAreOpaqueAndBoardsCoverTheWholeFloor) {
    for (const std::string& name : {houseFloorPicture(0), houseFloorPicture(kClassicPackCount - 1), std::string("zhuangxiu-ho.png"),
                                   std::string("suoding-ho.png")}) {
        const content::Entry e = streetHouseEntry(name);
        const content::Picture p = paintercheck::drawWith(content::drawHouseArt, name, e.width, e.height, 2);
        int thin = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) thin += p.at(x, y)[3] < 150;
        EXPECT_EQ(thin, 0) << name << ": a floor's picture covers it wholly";
    }
    // The boards are the floor's size: they are laid over the finished picture.
    EXPECT_EQ(streetHouseEntry("suoding-ho.png").width, streetHouseEntry("2f-ho.jpg").width);
    EXPECT_EQ(streetHouseEntry("suoding-ho.png").height, streetHouseEntry("2f-ho.jpg").height);
    EXPECT_EQ(streetHouseEntry("zhuangxiu-ho.png").width, streetHouseEntry("2f-ho.jpg").width);
}

TEST(StreetHouseArt, TheFloorsFrameIsClearInTheMiddleAndSolidOnItsPillarsAndLedge) {
    const content::Entry e = streetHouseEntry("qiangti-ho.png");
    const content::Picture p = paintercheck::drawWith(content::drawHouseArt, e.name, e.width, e.height, 1);
    EXPECT_EQ(p.at(e.width / 2, e.height / 2)[3], 0) << "the floor shows through";
    for (int y : {10, e.height / 2, e.height - 2}) {
        EXPECT_EQ(p.at(5, y)[3], 255) << "left pillar at " << y;
        EXPECT_EQ(p.at(e.width - 5, y)[3], 255) << "right pillar at " << y;
    }
    EXPECT_EQ(p.at(e.width / 2, 3)[3], 255) << "the ledge over the floor";
}

TEST(StreetHouseArt, TheSignsRibbonsAndTheTitleBoardCarryAMotif) {
    for (const std::string name : {"dzzb-sm.png", "vip-sm.png", "tgw-sm.png"}) {
        const content::Entry e = streetHouseEntry(name);
        const content::Picture p = paintercheck::drawWith(content::drawStreetArt, name, e.width, e.height, 2);
        EXPECT_GT(streetHouseNotCream(p, p.width / 5, p.height / 4, p.width * 4 / 5, p.height * 3 / 4), 0.3) << name;
    }
    const content::Entry t = streetHouseEntry("biaoti-sm.png");
    const content::Picture board = paintercheck::drawWith(content::drawStreetArt, t.name, t.width, t.height, 2);
    // The panel under the bulbs' band: the lower half of the board, inside its gold rim.
    EXPECT_GT(streetHouseNotCream(board, board.width / 4, board.height * 3 / 5, board.width * 3 / 4, board.height * 4 / 5), 0.3);
}

namespace {

// The leftmost and rightmost columns of a picture with a visible pixel (alpha above 40).
std::pair<int, int> streetHouseInkColumns(const content::Picture& p) {
    int lo = p.width, hi = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y)[3] > 40) lo = std::min(lo, x), hi = std::max(hi, x);
    return {lo, hi};
}

}  // namespace

// Where the hub stands each sign (its picture's middle), the board ends inside the screen, its shadow too,
// with a margin; the picture is wider, clear past the board's end.
TEST(StreetHouseArt, TheHubsSignsEndInsideTheScreen) {
    const char* const signs[3] = {"dzzb2-sm.png", "vip2-sm.png", "tgw2-sm.png"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(signs[i]);
        const content::Entry e = streetHouseEntry(signs[i]);
        const content::Picture p = paintercheck::drawWith(content::drawStreetArt, signs[i], e.width, e.height, 1);
        const float left = StreetMainLayer::signTarget(i, false).x - e.width / 2.0f;
        const auto [lo, hi] = streetHouseInkColumns(p);
        EXPECT_LE(left + hi + 1, 320 - 4) << "the board runs off the screen";
        EXPECT_GE(left + lo, 0);
        EXPECT_GT(hi, e.width / 2 + 40) << "the board still carries its ribbon right of the middle";
    }
}

// The first-visit help's picture stands inside the help's box on both screens: the box's panel begins 41
// points into its picture, which the house centres 85.5 (480-point) or 95.5 (568-point) points from the
// screen's left edge, and the picture stands at 77.5.
TEST(StreetHouseArt, TheFirstVisitHelpsPictureStaysInsideItsBox) {
    const content::Entry girl = streetHouseEntry("meidaguan2-ho.png");
    const content::Picture p = paintercheck::drawWith(content::drawHouseArt, "meidaguan2-ho.png", girl.width, girl.height, 2);
    const auto [lo, hi] = streetHouseInkColumns(p);
    const double pictureLeft = 77.5 - girl.width / 2.0;
    for (double boxX : {85.5, 95.5}) {
        const double panelLeft = boxX - 250 / 2.0 + 41;
        EXPECT_GE(pictureLeft + lo / 2.0, panelLeft + 2) << boxX;
    }
    EXPECT_GE(pictureLeft + lo / 2.0, 4) << "clear of the screen's edge";
    EXPECT_LE(hi / 2.0, girl.width - 2);
}

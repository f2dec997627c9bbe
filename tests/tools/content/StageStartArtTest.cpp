// The stage start pop-up's pictures and the shared pop-up panel: every name the manifest gives them is drawn
// at its size (none left a placeholder) and reached through the kit's dispatch; the panel is opaque inside
// and clear outside its rounded corners; a prop's description carries the prop's own plate at its left end;
// a name of another painter is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "art/Art.h"
#include "util/Manifest.h"
#include "PainterChecks.h"
#include "art/StageStartArt.h"

using content::Picture;

namespace {

// The manifest's pictures of the pop-up (those of image.ar whose names it draws).
std::vector<content::Entry> stageStartEntries() {
    return paintercheck::manifestPictures([](const content::Entry& e) {
        if (e.kind != "image") return false;
        const std::string& n = e.name;
        const bool description = n.rfind("kajm_djxz_z", 0) == 0 && n.size() <= 16;
        return (n.rfind("ksjm", 0) == 0 && n != "ksjm-qd.png") || n == "caomei-1.png" || n == "kajm_suo2.png" || description;
    });
}

int stageStartAlphaAt(const Picture& p, int x, int y) { return p.at(x, y)[3]; }

}  // namespace

TEST(StageStartArt, EveryPictureOfThePopUpIsDrawnAtItsSizeThroughTheKit) {
    const auto entries = stageStartEntries();
    // The panel, close, start, hollow, strawberry, four targets, four mode badges, the gold heap, the lock and
    // seven descriptions.
    ASSERT_EQ(entries.size(), 1u + 1u + 1u + 2u + 4u + 4u + 1u + 1u + 7u);
    // The strawberry's hollow and the lock leave much of their square clear.
    paintercheck::expectDrawsEveryEntry(content::drawStageStartArt, entries, 1.0 / 10);
}

TEST(StageStartArt, ThePanelIsClosedInsideAndClearBeyondItsCorners) {
    Picture p;
    ASSERT_TRUE(content::drawStageStartArt("ksjm.png", 280, 300, 1, &p));
    EXPECT_EQ(stageStartAlphaAt(p, 0, 0), 0);
    EXPECT_EQ(stageStartAlphaAt(p, 279, 0), 0);
    EXPECT_EQ(stageStartAlphaAt(p, 0, 299), 0);
    for (auto [x, y] : {std::pair{140, 150}, std::pair{20, 150}, std::pair{140, 280}, std::pair{260, 20}})
        EXPECT_EQ(stageStartAlphaAt(p, x, y), 255) << x << "," << y;
}

TEST(StageStartArt, APropsDescriptionCarriesThePropsPlateAndOthersAreRefused) {
    Picture strip, plate;
    ASSERT_TRUE(content::drawStageStartArt("kajm_djxz_z4.png", 240, 44, 1, &strip));
    plate = content::drawNamed("kajm_djxz_wldz.png", 38, 38, 1);
    // The plate's middle pixel stands at the strip's (5 + 19, 3 + 19) where the plate is opaque.
    ASSERT_EQ(plate.at(19, 19)[3], 255);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(strip.at(24, 22)[k], plate.at(19, 19)[k]) << k;
    Picture none;
    EXPECT_FALSE(content::drawStageStartArt("kajm_djxz_z7.png", 240, 44, 1, &none));
    EXPECT_FALSE(content::drawStageStartArt("kajm_djxz_wldz.png", 50, 50, 1, &none));
    EXPECT_FALSE(content::drawStageStartArt("ksjm-qd.png", 70, 40, 1, &none));
}

// The prop panel's title fills the plaque of the shared panel with the props' own plates (the panel where the
// start props are chosen), not a bare gold band: three of the six props' pictures stand in it.
TEST(StageStartArt, ThePropPanelsTitleShowsThreePropPlates) {
    const auto title = paintercheck::manifestPicturesNamed({"kajm_djxz_bt.png"});
    ASSERT_EQ(title.size(), 1u);
    paintercheck::expectDrawsEveryEntry(content::drawStageStartArt, title, 0.3);
    const content::Entry& e = title.front();
    const Picture p = paintercheck::drawWith(content::drawStageStartArt, e.name, e.width, e.height, 1);
    // The middle plate is the big bomb's ("wldz"), drawn by its own painter.
    const int side = e.height - 2;
    const Picture bomb = content::drawNamed("kajm_djxz_wldz.png", side, side, 1);
    int same = 0, opaque = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint8_t* b = bomb.at(x, y);
            if (b[3] < 250) continue;
            ++opaque;
            const uint8_t* t = p.at(e.width / 2 - side / 2 + x, y);
            same += std::abs(t[0] - b[0]) + std::abs(t[1] - b[1]) + std::abs(t[2] - b[2]) < 12;
        }
    EXPECT_GT(same, opaque * 9 / 10);
}

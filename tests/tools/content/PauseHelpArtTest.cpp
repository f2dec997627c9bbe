// The pause menu's and the help pages' pictures: every one of the manifest is drawn by their painter at
// its size and both scales, no two are the same, the lit page dot is gold and the plain one is not, and
// other names are left to other painters.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Art.h"
#include "Manifest.h"
#include "PainterChecks.h"
#include "PauseHelpArt.h"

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

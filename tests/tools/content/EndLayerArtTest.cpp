// The extra-score flash's star: the one "jsjm_" picture the manifest lists is drawn by its painter (no
// placeholder) at its size, gold, and the same call gives the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/Art.h"
#include "art/EndLayerArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"

using content::Picture;

TEST(EndLayerArt, TheExtraScoreStarIsDrawnByThePainterInGold) {
    const auto entries = paintercheck::manifestPictures(
        [](const content::Entry& e) { return e.kind == "image" && e.name.rfind("jsjm_", 0) == 0; });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "jsjm_star_on.png");
    paintercheck::expectDrawsEveryEntry(content::drawEndLayerArt, entries);
    const paintercheck::MeanColour m =
        paintercheck::meanColourOf(paintercheck::drawWith(content::drawEndLayerArt, "jsjm_star_on.png", 46, 46, 1));
    EXPECT_GT(m.r, m.b + 60) << "gold";
    Picture none;
    for (const char* other : {"jsjm_star_off.png", "jsjm_panel.png", "jsjm_map_a.png", "jsjm_star.png"})
        EXPECT_FALSE(content::drawEndLayerArt(other, 46, 46, 1, &none)) << other;
}

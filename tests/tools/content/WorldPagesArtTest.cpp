// The classic world pages' pictures: the ground carries the star total's plate where the game writes the
// total (a star left of a dark tray), and each world's caption carries the world's number, so no two captions
// are alike and none is an empty band.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/LevelCounts.h"
#include "art/Art.h"
#include "PainterChecks.h"
#include "art/WorldPagesArt.h"
#include "app/LevelCounts.h"

using content::Picture;

namespace {

paintercheck::MeanColour worldMeanOf(const Picture& p, int x0, int y0, int w, int h) {
    Picture part(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::copy_n(p.at(x0 + x, y0 + y), 4, part.at(x, y));
    return paintercheck::meanColourOf(part);
}

}  // namespace

TEST(WorldPagesArt, TheStarTotalStandsOnAPlateWithAStar) {
    const Picture ground = paintercheck::drawWith(content::drawWorldPagesArt, "bj-w.jpg", 320, 480, 1);
    // The total's label starts at x 98.61, 70.9 points under the top: right of it the dark tray, left of it
    // the gold star.
    const paintercheck::MeanColour tray = worldMeanOf(ground, 110, 66, 40, 10);
    const paintercheck::MeanColour star = worldMeanOf(ground, 76, 66, 10, 8);
    const paintercheck::MeanColour sky = worldMeanOf(ground, 230, 66, 40, 10);
    EXPECT_LT(tray.r + tray.g + tray.b, 3 * 70) << "a dark tray under the number";
    EXPECT_GT(star.r, star.b + 60) << "a gold star";
    EXPECT_GT(sky.b, sky.r) << "the sky elsewhere on that row";
}

TEST(WorldPagesArt, EachWorldsCaptionCarriesItsNumber) {
    std::set<std::vector<uint8_t>> seen;
    // Every pack's caption and the end page's, after the last pack.
    for (int w = 0; w <= kClassicPackCount; ++w) {
        const bool end = w == kClassicPackCount;
        const std::string name = end ? "txt_world_end.png" : "txt_world_" + std::to_string(w) + ".png";
        SCOPED_TRACE(name);
        const Picture caption = paintercheck::drawWith(content::drawWorldPagesArt, name, 150, 36, 2);
        EXPECT_TRUE(seen.insert(caption.rgba).second) << "alike another caption";
        // The band's middle is no flat colour: the number (or the end page's star) is drawn there.
        int white = 0;
        for (int y = 8; y < 64; ++y)
            for (int x = 120; x < 180; ++x) {
                const uint8_t* c = caption.at(x, y);
                white += c[0] >= 230 && c[1] >= 230 && c[2] >= 230;
            }
        if (!end) {
            EXPECT_GT(white, 80) << "the world's number in white numerals";
        }
    }
}

// The end page stands after the last pack's page: a page number past the packs' colour table draws the end
// page's box (a crown of stars on gold, no ball) and dot, never a colour read from beyond that table.
TEST(WorldPagesArt, ThePageAfterTheLastPackIsDrawnAsTheEndPage) {
    const std::string past = std::to_string(kClassicPackCount), last = std::to_string(kClassicPackCount - 1);
    const struct {
        std::string end, pastName, lastName;
        int w, h;
    } pictures[] = {
        {"hezi_world_end.png", "hezi_world_" + past + ".png", "hezi_world_" + last + ".png", 210, 200},
        {"d_world_end.png", "d_world_" + past + ".png", "d_world_" + last + ".png", 22, 22},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.pastName);
        const Picture end = paintercheck::drawWith(content::drawWorldPagesArt, p.end, p.w, p.h, 2);
        EXPECT_EQ(paintercheck::drawWith(content::drawWorldPagesArt, p.pastName, p.w, p.h, 2).rgba, end.rgba);
        EXPECT_NE(paintercheck::drawWith(content::drawWorldPagesArt, p.lastName, p.w, p.h, 2).rgba, end.rgba)
            << "the last pack's page has its own colour";
    }
}

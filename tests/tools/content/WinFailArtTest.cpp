// The end screens' and the star bar's pictures: every name the manifest gives them is drawn by their
// painter at its size and scale; the three titles are told apart by colour (gold won, slate lost, blue
// keep trying); the go-on buttons are green and the others blue; and the tall screen's two border strips
// continue the backdrop across its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "art/Art.h"
#include "util/Manifest.h"
#include "PainterChecks.h"
#include "art/WinFailArt.h"

using content::Picture;

namespace {

// The pictures this painter owns (the strawberry "caomei-1.png" of the same issue is the stage start
// pop-up's).
std::vector<content::Entry> winFailEntries(bool sparse) {
    static const std::set<std::string> kSparse = {"gaoguang-.png", "chi_1.png", "chi_2.png", "xiaocaomei_hui.png",
                                                  "xiaocaomei_cai.png"};
    return paintercheck::manifestPictures([&](const content::Entry& e) {
        const bool mine = (e.issue == "46" && e.kind != "anim" && e.name != "caomei-1.png") || e.name == "bj.jpg";
        return mine && kSparse.count(e.name) == (sparse ? 1u : 0u);
    });
}

Picture winFailDraw(const std::string& name, int w, int h) {
    return paintercheck::drawWith(content::drawWinFailArt, name, w, h, 1);
}

// The mean absolute difference of two rows of pictures of the same width (each channel, 0 to 255).
double winFailRowDifference(const Picture& a, int rowA, const Picture& b, int rowB) {
    double sum = 0;
    for (int x = 0; x < a.width; ++x)
        for (int c = 0; c < 3; ++c) sum += std::abs(int(a.at(x, rowA)[c]) - int(b.at(x, rowB)[c]));
    return sum / (a.width * 3.0);
}

}  // namespace

TEST(WinFailArt, EveryEndScreenPictureOfTheManifestIsDrawnByThePainter) {
    const auto solid = winFailEntries(false), sparse = winFailEntries(true);
    // Backdrop and its two strips, three titles, nine captions, the holes (two sizes), four buttons, the
    // bar's frame and fill; the glint, two marks, two small strawberries.
    EXPECT_EQ(solid.size(), 23u);
    EXPECT_EQ(sparse.size(), 5u);
    paintercheck::expectDrawsEveryEntry(content::drawWinFailArt, solid);
    paintercheck::expectDrawsEveryEntry(content::drawWinFailArt, sparse, 0.1);
    Picture none;
    EXPECT_FALSE(content::drawWinFailArt("win2.png", 10, 10, 1, &none));
    EXPECT_FALSE(content::drawWinFailArt("caomei-1.png", 36, 36, 1, &none));
}

TEST(WinFailArt, TitlesAndButtonsAreToldApartByColour) {
    const paintercheck::MeanColour won = paintercheck::meanColourOf(winFailDraw("win.png", 210, 64));
    const paintercheck::MeanColour lost = paintercheck::meanColourOf(winFailDraw("shibai.png", 210, 64));
    const paintercheck::MeanColour trying = paintercheck::meanColourOf(winFailDraw("nuli.png", 210, 64));
    EXPECT_GT(won.r, won.b + 60) << "gold";
    EXPECT_LT(std::abs(lost.r - lost.b), 40) << "slate";
    EXPECT_LT(lost.r, won.r - 40);
    EXPECT_GT(trying.b, trying.r + 30) << "blue";
    for (const char* go : {"nexts.png", "replayfail.png"}) {
        const paintercheck::MeanColour m = paintercheck::meanColourOf(winFailDraw(go, 58, 58));
        EXPECT_GT(m.g, m.r + 20) << go;
        EXPECT_GT(m.g, m.b + 20) << go;
    }
    for (const char* other : {"menus.png", "123s.png"}) {
        const paintercheck::MeanColour m = paintercheck::meanColourOf(winFailDraw(other, 48, 48));
        EXPECT_GT(m.b, m.r + 30) << other;
    }
}

TEST(WinFailArt, TheTallScreensStripsContinueTheBackdrop) {
    const Picture bj = winFailDraw("bj.jpg", 320, 480);
    const Picture below = winFailDraw("add-win-0.png", 320, 44);  // under the backdrop
    const Picture above = winFailDraw("add-win-1.png", 320, 44);  // over it
    // Across each seam the rows differ as little as two neighbouring rows inside the backdrop do; the strips
    // the other way round do not join.
    const double inside = winFailRowDifference(bj, 100, bj, 101);
    EXPECT_LT(winFailRowDifference(bj, 479, below, 0), inside + 4);
    EXPECT_LT(winFailRowDifference(above, 43, bj, 0), inside + 4);
    EXPECT_GT(winFailRowDifference(bj, 479, above, 0), inside + 4);
}

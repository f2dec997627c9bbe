// The friends' leaderboard pictures: every name the manifest lists for them is drawn by their painter (none
// left a placeholder) at its size and at both scales, the same call gives the same bytes, the give-a-life
// button is green and its given look grey and pushed in, the photo frame's middle is clear where the
// picture shows, the stand-in photo covers its whole square, and the spinner's middle is empty.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "art/Art.h"
#include "art/FriendsBoardArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"

using content::Picture;

namespace {

const std::set<std::string> kBoardNames = {"paihangbang_ban.png", "paihangb_guang.png", "paihangb_f.png",
                                           "paihangb_zs.png",     "paihangb_yzs.png",   "map_kuang.png",
                                           "map_photo.png",       "ddh.png"};

std::vector<content::Entry> boardEntries() {
    return paintercheck::manifestPictures(
        [](const content::Entry& e) { return e.kind == "image" && kBoardNames.count(e.name) > 0; });
}

Picture boardDraw(const std::string& name, int w, int h, int scale) {
    return paintercheck::drawWith(content::drawFriendsBoardArt, name, w, h, scale);
}

// Pixels of the box whose alpha is above the threshold.
int boardOpaque(const Picture& p, int x0, int y0, int x1, int y1, int above = 200) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += p.at(x, y)[3] > above;
    return n;
}

}  // namespace

TEST(FriendsBoardArt, EveryLeaderboardPictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = boardEntries();
    std::set<std::string> seen;
    for (const content::Entry& e : entries) seen.insert(e.name);
    // The spinner's spokes and the photo frame leave much of their square clear.
    paintercheck::expectDrawsEveryEntry(content::drawFriendsBoardArt, entries, 1.0 / 8);
    EXPECT_EQ(seen, kBoardNames);
    Picture none;
    for (const char* other : {"paihangbang-srp.png", "map_kuang2.png", "xuanyao_cyhy.png", "queding_cyhy.png", "ddh"})
        EXPECT_FALSE(content::drawFriendsBoardArt(other, 40, 40, 1, &none)) << other;
}

TEST(FriendsBoardArt, TheGiveButtonIsGreenAndItsGivenLookGrey) {
    const Picture open = boardDraw("paihangb_zs.png", 56, 24, 1);
    const Picture given = boardDraw("paihangb_yzs.png", 56, 24, 1);
    // A point on the face near the left end, away from the heart.
    const uint8_t* g = open.at(5, 9);
    const uint8_t* m = given.at(5, 12);
    EXPECT_GT(g[1], g[0] + 40);
    EXPECT_GT(g[1], g[2] + 40);
    EXPECT_LT(std::abs(m[0] - m[2]), 40) << "grey, not green";
    EXPECT_LT(m[1], g[1]);
}

TEST(FriendsBoardArt, TheFrameIsClearInTheMiddleAndTheStandInPhotoFillsItsSquare) {
    const Picture frame = boardDraw("map_kuang.png", 40, 40, 2);
    EXPECT_EQ(boardOpaque(frame, 30, 30, 50, 50), 0) << "the picture shows through";
    EXPECT_GT(boardOpaque(frame, 0, 38, 12, 42), 30) << "the rim";
    const Picture photo = boardDraw("map_photo.png", 34, 34, 1);
    EXPECT_EQ(boardOpaque(photo, 0, 0, 34, 34), 34 * 34);
    // The frame's opening is smaller than the photo, so the photo's square edges sit under the rim.
    int clearRow = 0;
    for (int x = 0; x < 80; ++x) clearRow += frame.at(x, 40)[3] < 20;
    EXPECT_LT(clearRow, 34 * 2);
}

TEST(FriendsBoardArt, TheSpinnerIsARingWithAnEmptyMiddle) {
    const Picture p = boardDraw("ddh.png", 40, 40, 2);
    EXPECT_EQ(boardOpaque(p, 32, 32, 48, 48, 0), 0);
    EXPECT_EQ(p.at(0, 0)[3], 0);
    // Dots all round: each quarter holds some; the leading dot (upper left) is the strongest.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{40, 0}, std::pair{0, 40}, std::pair{40, 40}})
        EXPECT_GT(boardOpaque(p, x, y, x + 40, y + 40, 40), 20) << x << "," << y;
    EXPECT_GT(boardOpaque(p, 0, 0, 40, 40), boardOpaque(p, 40, 40, 80, 80));
}

// How the content checks shrink a screenshot into a sheet's cell: by whole factors, averaging a block or
// taking its top-left pixel, never reading past the shot.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "checks/ScreenGrab.h"

namespace {

// A shot whose pixel (x, y) has red x, green y, blue x + 10 y and alpha 0 (the cell is opaque all the same).
platform::Image gradientShot(int w, int h) {
    platform::Image shot{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = shot.rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x + 10 * y), p[3] = 0;
        }
    return shot;
}

struct GrabCase {
    const char* what;
    int shotW, shotH, cellW, cellH;
    content::Shrink how;
    bool made;
    int x, y;               // a cell pixel
    uint8_t r, g, b;        // its colour
};

const GrabCase kGrabCases[] = {
    // Factor 2 by 2: the block of (2,2)…(3,3) averages to 2.5 → 2 (rounded down), 2.5, 27.5.
    {"average of a block, rounded down", 8, 8, 4, 4, content::Shrink::Average, true, 1, 1, 2, 2, 27},
    {"sample takes the block's top left", 8, 8, 4, 4, content::Shrink::Sample, true, 1, 1, 2, 2, 22},
    // 9 wide into 4: the factor is 2 (not 2.25 rounded up); column 8 is never read.
    {"a leftover column is not read", 9, 8, 4, 4, content::Shrink::Average, true, 3, 0, 6, 0, 11},
    {"factor 1 copies (average)", 4, 4, 4, 4, content::Shrink::Average, true, 3, 2, 3, 2, 23},
    {"factor 1 copies (sample)", 4, 4, 4, 4, content::Shrink::Sample, true, 3, 2, 3, 2, 23},
    // 7 into 4: factor 1, the last three columns left over.
    {"just under factor 2", 7, 4, 4, 4, content::Shrink::Sample, true, 3, 0, 3, 0, 3},
    // One pixel smaller than the cell on either side: nothing, in both ways.
    {"one column short (average)", 3, 4, 4, 4, content::Shrink::Average, false, 0, 0, 0, 0, 0},
    {"one column short (sample)", 3, 4, 4, 4, content::Shrink::Sample, false, 0, 0, 0, 0, 0},
    {"one row short (sample)", 4, 3, 4, 4, content::Shrink::Sample, false, 0, 0, 0, 0, 0},
    {"one row short (average)", 4, 3, 4, 4, content::Shrink::Average, false, 0, 0, 0, 0, 0},
    {"an empty cell", 4, 4, 0, 4, content::Shrink::Average, false, 0, 0, 0, 0, 0},
};

}  // namespace

TEST(ScreenGrab, ShrinksByWholeFactors) {
    for (const GrabCase& c : kGrabCases) {
        SCOPED_TRACE(c.what);
        const std::optional<content::Picture> cell =
            content::shrinkShot(gradientShot(c.shotW, c.shotH), c.cellW, c.cellH, c.how);
        ASSERT_EQ(cell.has_value(), c.made);
        if (!cell) continue;
        ASSERT_EQ(cell->width, c.cellW);
        ASSERT_EQ(cell->height, c.cellH);
        const uint8_t* p = cell->at(c.x, c.y);
        EXPECT_EQ(p[0], c.r);
        EXPECT_EQ(p[1], c.g);
        EXPECT_EQ(p[2], c.b);
        for (int y = 0; y < c.cellH; ++y)
            for (int x = 0; x < c.cellW; ++x) ASSERT_EQ(cell->at(x, y)[3], 255) << x << "," << y;
    }
}

// Every cell pixel of an average is the mean of exactly its own block: a shot of one bright block in a dark
// field lights that cell alone, and a quarter-lit block gives a quarter of the light.
TEST(ScreenGrab, AnAverageReadsOnlyItsOwnBlock) {
    platform::Image shot{6, 6, std::vector<uint8_t>(6 * 6 * 4, 0)};
    shot.rgba[(static_cast<std::size_t>(2) * 6 + 2) * 4] = 200;  // (2, 2): the top-left of block (1, 1)
    const std::optional<content::Picture> cell = content::shrinkShot(shot, 3, 3, content::Shrink::Average);
    ASSERT_TRUE(cell);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(cell->at(x, y)[0], x == 1 && y == 1 ? 50 : 0) << x << "," << y;
    const std::optional<content::Picture> sampled = content::shrinkShot(shot, 3, 3, content::Shrink::Sample);
    ASSERT_TRUE(sampled);
    EXPECT_EQ(sampled->at(1, 1)[0], 200);
    EXPECT_EQ(sampled->at(0, 0)[0], 0);
}

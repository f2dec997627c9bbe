#include <gtest/gtest.h>

#include "platform/ImageIO.h"

namespace thumbtest {

platform::Image ramp(int w, int h) {
    platform::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                img.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(10 * x + 40 * y + c);
    return img;
}

// Each thumbnail pixel is the mean of its box, channel by channel, truncated; a remainder at the right or
// bottom edge is dropped; a divisor below 1 or an empty picture gives an empty thumbnail.
TEST(BoxThumbnail, MeansOfWholeBoxesOnly) {
    const platform::Image small = platform::boxThumbnail(ramp(5, 3), 2);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 1);
    // Box (0..1, 0..1): x 0,1 and y 0,1 → mean 10 × 0.5 + 40 × 0.5 = 25, plus the channel.
    EXPECT_EQ(small.pixel(0, 0)[0], 25);
    EXPECT_EQ(small.pixel(0, 0)[3], 28);
    // Box (2..3, 0..1): 10 × 2.5 + 20 = 45.
    EXPECT_EQ(small.pixel(1, 0)[0], 45);
    EXPECT_EQ(platform::boxThumbnail(ramp(4, 4), 1).rgba, ramp(4, 4).rgba);
    EXPECT_TRUE(platform::boxThumbnail(ramp(4, 4), 0).empty());
    EXPECT_TRUE(platform::boxThumbnail(platform::Image{}, 4).empty());
    EXPECT_TRUE(platform::boxThumbnail(ramp(3, 3), 4).empty());
}

}  // namespace thumbtest

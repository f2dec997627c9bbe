// Screenshots of harness runs against golden pictures: a PNG is box-filtered to a thumbnail a quarter of
// its size and compared with the golden within a per-channel tolerance, so the runs stay exact while
// rasteriser rounding across machines is absorbed. OBEL_UPDATE_GOLDEN=1 writes missing goldens.
//
//   harnessshots::expectMatchesGolden(dir + "/end.png", data + "/golden/flow_end_phone.png");
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ImageIO.h"

namespace harnessshots {

inline constexpr int kThumbDivisor = 4;
inline constexpr int kTolerance = 12;

// The two profiles every run is checked at: the 480-point phone and the 568-point tall phone. `shift`: how
// many points the parts a screen keeps in its middle stand off their places on the 480-point screen.
struct Profile {
    const char* name;
    int height;  // of the window in points
    int shift;
};
inline constexpr Profile kProfiles[] = {{"phone", 480, 0}, {"tall", 568, 44}};

// The box-filtered thumbnail of a PNG (empty, with a failure, when it cannot be read).
inline platform::Image thumbnail(const std::string& file) {
    platform::Image full, small;
    std::string error;
    EXPECT_TRUE(platform::readPNG(file, full, &error)) << file << ": " << error;
    if (full.empty()) return small;
    return platform::boxThumbnail(full, kThumbDivisor);
}

// The shot's thumbnail matches the golden picture at `goldenPath`.
inline void expectMatchesGolden(const std::string& shot, const std::string& goldenPath) {
    const platform::Image small = thumbnail(shot);
    ASSERT_FALSE(small.empty()) << shot;
    EXPECT_EQ(small.width, 320 / kThumbDivisor);
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(small, goldenPath, kTolerance, &message)) << goldenPath << ": " << message;
}

}  // namespace harnessshots

// Screenshots of headless tests: where they are written (OBEL_SCREENSHOT_DIR, else the test's temporary
// folder) and how much two pictures differ.
//
//   obeltest::writeShot(img, "clear-1.png");                     // a PNG under shotPath("clear-1.png")
//   EXPECT_GT(obeltest::differingPixels(before, after), 200);
//   EXPECT_GT(obeltest::differingPixels(before, after, 75, 225, 250, 270), 3000);  // within a box
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/ImageIO.h"

namespace obeltest {

inline std::string shotPath(const std::string& name) {
    const char* dir = std::getenv("OBEL_SCREENSHOT_DIR");
    return std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/" + name;
}

// Writes the picture as a PNG under `shotPath(name)`.
inline void writeShot(const platform::Image& img, const std::string& name) {
    std::string error;
    EXPECT_TRUE(platform::writePNG(shotPath(name), img, &error)) << error;
}

// Pixels that differ by more than a few steps in some colour channel, within the box x0 ≤ x < x1,
// y0 ≤ y < y1 (image rows from the top; the whole picture by default).
inline int differingPixels(const platform::Image& a, const platform::Image& b, int x0 = 0, int y0 = 0,
                           int x1 = INT_MAX, int y1 = INT_MAX) {
    int n = 0;
    for (int y = y0; y < y1 && y < a.height && y < b.height; ++y)
        for (int x = x0; x < x1 && x < a.width && x < b.width; ++x) {
            const uint8_t* p = a.pixel(x, y);
            const uint8_t* q = b.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > 6) {
                    ++n;
                    break;
                }
        }
    return n;
}

}  // namespace obeltest

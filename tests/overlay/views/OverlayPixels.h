// Reading an overlay test's picture back: one read of the frame drawn, pixels by view point (scale 1, origin
// at the top left), and a few measures the drawing tests share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "math/CGGeometry.h"
#include "platform/ImageIO.h"

namespace overlaypixels {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline Rgb rgbAt(const platform::Image& img, int x, int y) {
    x = std::clamp(x, 0, img.width - 1), y = std::clamp(y, 0, img.height - 1);
    const uint8_t* p = img.pixel(x, y);
    return {p[0], p[1], p[2]};
}

inline int luma(const Rgb& c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

inline int channelDistance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The pixels of a rectangle (view points, whole pixels inside it) for which the test answers true.
template <class Test>
int countIn(const CGRect& r, Test test) {
    int n = 0;
    for (int y = int(std::ceil(r.origin.y)); y < int(r.origin.y + r.size.height); ++y)
        for (int x = int(std::ceil(r.origin.x)); x < int(r.origin.x + r.size.width); ++x) n += test(x, y) ? 1 : 0;
    return n;
}

}  // namespace overlaypixels

#include "platform/WindowLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

float windowScaleToFit(int pointsWidth, int pointsHeight, int availableWidth, int availableHeight) {
    if (pointsWidth <= 0 || pointsHeight <= 0 || availableWidth <= 0 || availableHeight <= 0) return 1.0f;
    // Whole numbers of half steps, so that 1.5 × 320 is compared exactly.
    const long byWidth = 2L * availableWidth / pointsWidth;
    const long byHeight = 2L * availableHeight / pointsHeight;
    const long halves = std::min(byWidth, byHeight);
    if (halves >= 1) return static_cast<float>(halves) / 2.0f;
    return std::min(static_cast<float>(availableWidth) / static_cast<float>(pointsWidth),
                    static_cast<float>(availableHeight) / static_cast<float>(pointsHeight));
}

PictureRect fitPicture(int drawableWidth, int drawableHeight, int frameWidth, int frameHeight) {
    PictureRect r;
    if (drawableWidth <= 0 || drawableHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return r;
    // Compare the two aspect ratios by cross-multiplying: the side that matches is exact, the other one
    // is rounded, so a window of the picture's own shape gets no bar of a stray pixel.
    const long long wide = static_cast<long long>(drawableWidth) * frameHeight;
    const long long tall = static_cast<long long>(drawableHeight) * frameWidth;
    if (wide >= tall) {
        // Wider than the picture (or the same shape): full height, bars left and right.
        r.height = drawableHeight;
        r.width = static_cast<int>(std::min<long long>(drawableWidth, (tall + frameHeight / 2) / frameHeight));
    } else {
        r.width = drawableWidth;
        r.height = static_cast<int>(std::min<long long>(drawableHeight, (wide + frameWidth / 2) / frameWidth));
    }
    r.width = std::max(r.width, 1);
    r.height = std::max(r.height, 1);
    r.x = (drawableWidth - r.width) / 2;
    r.y = (drawableHeight - r.height) / 2;
    return r;
}

bool WindowGeometry::toPoints(float windowX, float windowY, float* pointX, float* pointY) const {
    float x = 0, y = 0;
    bool inside = false;
    const PictureRect r = picture();
    if (r.width > 0 && r.height > 0 && contentScale > 0 && std::isfinite(windowX) && std::isfinite(windowY)) {
        // Window coordinates to drawable pixels (the two differ on a high-density screen).
        const float dx = windowWidth > 0 ? windowX * static_cast<float>(drawableWidth) / static_cast<float>(windowWidth)
                                         : windowX;
        const float dy = windowHeight > 0
                             ? windowY * static_cast<float>(drawableHeight) / static_cast<float>(windowHeight)
                             : windowY;
        // Drawable pixels to framebuffer pixels through the picture's place and scale.
        float fx = (dx - static_cast<float>(r.x)) * static_cast<float>(frameWidth) / static_cast<float>(r.width);
        float fy = (dy - static_cast<float>(r.y)) * static_cast<float>(frameHeight) / static_cast<float>(r.height);
        inside = fx >= 0 && fy >= 0 && fx < static_cast<float>(frameWidth) && fy < static_cast<float>(frameHeight);
        fx = std::clamp(fx, 0.0f, static_cast<float>(frameWidth));
        fy = std::clamp(fy, 0.0f, static_cast<float>(frameHeight));
        x = fx / contentScale;
        y = fy / contentScale;
    }
    if (pointX) *pointX = x;
    if (pointY) *pointY = y;
    return inside;
}

}  // namespace platform

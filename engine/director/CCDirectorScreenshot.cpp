// Screen capture: the window's pixels as an image (a debugging aid; nothing in the game calls it).
#include <algorithm>
#include <cmath>

#include "director/CCDirector.h"
#include "platform/GL.h"
#include "platform/ImageIO.h"
#include "render/ccQuadBatch.h"

platform::Image CCDirector::takeScreenAsImage() {
    return takeScreenAsImage(CGRectMake(0, 0, _winSizeInPixels.width, _winSizeInPixels.height));
}

platform::Image CCDirector::takeScreenAsImage(CGRect pixelRect) {
    if (!hasGL()) return {};
    return readFramebufferRect(pixelRect, _winSizeInPixels);
}

platform::Image CCDirector::readFramebufferRect(CGRect pixelRect, CGSize windowPixels) {
    platform::Image image;
    const int winW = static_cast<int>(windowPixels.width);
    const int winH = static_cast<int>(windowPixels.height);
    if (winW <= 0 || winH <= 0) return image;
    // Clip the rectangle to the window: a larger one must not read or write past either buffer.
    const double x0 = std::max(0.0, std::floor(static_cast<double>(pixelRect.origin.x)));
    const double y0 = std::max(0.0, std::floor(static_cast<double>(pixelRect.origin.y)));
    const double x1 = std::min<double>(winW, std::floor(static_cast<double>(pixelRect.origin.x) + pixelRect.size.width));
    const double y1 = std::min<double>(winH, std::floor(static_cast<double>(pixelRect.origin.y) + pixelRect.size.height));
    if (!(x1 > x0) || !(y1 > y0)) return image;
    const int x = static_cast<int>(x0), y = static_cast<int>(y0);
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);

    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    ccQuadBatchFlush();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL gives the bottom row first; the image is top row first.
    image.width = w;
    image.height = h;
    image.rgba.resize(rows.size());
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int r = 0; r < h; ++r)
        std::copy_n(rows.data() + static_cast<size_t>(h - 1 - r) * stride, stride, image.rgba.data() + r * stride);
    return image;
}

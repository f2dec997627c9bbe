// A headless OpenGL ES context (EGL surfaceless on Mesa, drawing into an offscreen framebuffer), made
// current, for tests that draw without a view or director; an orthographic projection and a test texture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/GLContext.h"
#include "render/CCTexture2D.h"

namespace obeltest {

inline std::unique_ptr<platform::GLContext> headlessGL(int w = 64, int h = 64) {
    platform::GLContextOptions o;
    o.width = w;
    o.height = h;
    o.headless = true;
    std::string err;
    auto c = platform::GLContext::create(o, &err);
    EXPECT_NE(c, nullptr) << err;
    if (c) c->makeCurrent();
    return c;
}

// An orthographic projection of w × h points with the origin at the lower left.
inline void loadOrtho(float w, float h) {
    kmMat4 ortho;
    mat4MakeOrthographic(&ortho, 0, w, 0, h, -1024, 1024);
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixLoadMatrix(&ortho);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixLoadIdentity();
}

// A w × h RGBA image: four quadrants red (top-left), green (top-right), blue (bottom-left), white.
inline std::vector<uint8_t> quadrantPixels(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int q = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
            for (int c = 0; c < 4; ++c) px[(static_cast<size_t>(y) * w + x) * 4 + c] = colours[q][c];
        }
    return px;
}

// That image as a straight-alpha RGBA8888 texture (autoreleased).
inline CCTexture2D* quadrantTexture(int w, int h) {
    const auto px = quadrantPixels(w, h);
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), CGSizeMake(static_cast<float>(w), static_cast<float>(h)));
    });
}

}  // namespace obeltest

// Shared helpers of the sprite tests: a headless GL context, textures and PNG files made in code,
// sheets written as property lists in a temporary folder, and a guard for the content scale.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "math/CGGeometry.h"
#include "math/ccMatrixStack.h"
#include "platform/GL.h"
#include "math/kmMat4.h"
#include "platform/CCDirector.h"
#include "HeadlessGL.h"
#include "ScaleGuard.h"
#include "platform/GLContext.h"
#include "render/CCShaderCache.h"
#include "platform/ImageIO.h"
#include "render/CCTexture2D.h"
#include "support/Foundation.h"
#include "support/PropertyList.h"
#include "support/ccGlobals.h"

namespace spritetest {

using obeltest::headlessGL;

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

inline CCTexture2D* makeTexture(int w, int h) {
    auto px = quadrantPixels(w, h);
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(w),
                               static_cast<unsigned>(h),
                               CGSizeMake(static_cast<float>(w), static_cast<float>(h)));
    });
}

inline std::string tempDir(const std::string& name) {
    const std::string dir = ::testing::TempDir() + "/sprites_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline bool writeQuadrantPNG(const std::string& path, int w, int h) {
    platform::Image img{w, h, quadrantPixels(w, h)};
    return platform::writePNG(path, img);
}

inline bool writePlist(const std::string& path, NSDictionary* dict) { return dict && dict->writeToFile(path, true); }

inline NSString* str(const std::string& s) { return NSString::stringWithUTF8String(std::string_view(s)); }
inline NSNumber* num(double v) { return NSNumber::numberWithDouble(v); }
inline NSNumber* integer(long long v) { return NSNumber::numberWithLongLong(v); }
inline NSNumber* boolean(bool v) { return NSNumber::numberWithBool(v); }

using obeltest::ScaleGuard;

// An orthographic projection of w × h points with the origin at the lower left.
inline void loadOrtho(float w, float h) {
    kmMat4 ortho;
    mat4MakeOrthographic(&ortho, 0, w, 0, h, -1024, 1024);
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixLoadMatrix(&ortho);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixLoadIdentity();
}

}  // namespace spritetest

// Shared helpers of the sprite tests: a headless GL context, textures and PNG files made in code,
// sheets written as property lists in a temporary folder, and a guard for the content scale.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "ScaleGuard.h"
#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "support/Foundation.h"
#include "support/PropertyList.h"
#include "support/ccGlobals.h"

namespace spritetest {

using obeltest::headlessGL;

using obeltest::quadrantPixels;

inline CCTexture2D* makeTexture(int w, int h) { return obeltest::quadrantTexture(w, h); }

// A fresh folder of this process: the cases of a suite may run in parallel processes.
inline std::string tempDir(const std::string& name) {
    const std::string dir = ::testing::TempDir() + "/sprites_" + name + "_" + std::to_string(::getpid());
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

using obeltest::loadOrtho;

}  // namespace spritetest

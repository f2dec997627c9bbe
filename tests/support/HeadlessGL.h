// A headless OpenGL ES context (EGL surfaceless on Mesa, drawing into an offscreen framebuffer), made
// current, for tests that draw without a view or director.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/GLContext.h"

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

}  // namespace obeltest

// What the drawing benchmarks share: a headless GL context of w × h pixels, current, drawing into its
// framebuffer with an orthographic projection of w × h points (origin at the lower left).
#pragma once

#include <memory>

#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/GL.h"
#include "platform/GLContext.h"

namespace obelbench {

// nullptr when no context can be made (the benchmarks then skip with an error).
inline std::unique_ptr<platform::GLContext> headlessContext(int w, int h) {
    platform::GLContextOptions o;
    o.width = w;
    o.height = h;
    o.headless = true;
    auto gl = platform::GLContext::create(o, nullptr);
    if (!gl) return gl;
    gl->makeCurrent();
    gl->bindDefaultFramebuffer();
    glViewport(0, 0, w, h);
    kmMat4 ortho;
    mat4MakeOrthographic(&ortho, 0, static_cast<float>(w), 0, static_cast<float>(h), -1024, 1024);
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixLoadMatrix(&ortho);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixLoadIdentity();
    return gl;
}

}  // namespace obelbench

// Prints the GL error pending after an operation, if any, naming the operation and the line:
//
//   glBufferData(...);
//   ccCheckGLError("-[CCDrawNode init]", __LINE__);
//
// Reading the error clears it, so the next check reports only what came after.
#pragma once

#include <cstdio>

#include "platform/GL.h"

inline void ccCheckGLError(const char* operation, int line) {
    const GLenum error = glGetError();
    if (error) std::printf("OpenGL error 0x%04X in %s %d\n", static_cast<unsigned>(error), operation, line);
}

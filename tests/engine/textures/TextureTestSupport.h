// Shared helpers of the texture tests: a headless GL context, PVR and PNG fixtures made in code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/GL.h"
#include "HeadlessGL.h"
#include "platform/GLContext.h"
#include "render/CCTexture2D.h"

namespace textest {

using obeltest::headlessGL;

inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    b[at + 2] = static_cast<uint8_t>(v >> 16);
    b[at + 3] = static_cast<uint8_t>(v >> 24);
}

// A version 2 file: 52-byte header, then `dataLength` bytes of level data (filled with a pattern).
inline std::vector<uint8_t> pvrV2(uint32_t width, uint32_t height, uint32_t pixelType, uint32_t dataLength,
                                  uint32_t alphaMask = 0xFF, uint32_t claimedLength = UINT32_MAX) {
    std::vector<uint8_t> b(52 + dataLength, 0);
    put32(b, 0, 52);
    put32(b, 4, height);
    put32(b, 8, width);
    put32(b, 16, pixelType);
    put32(b, 20, claimedLength == UINT32_MAX ? dataLength : claimedLength);
    put32(b, 40, alphaMask);
    std::memcpy(&b[44], "PVR!", 4);
    put32(b, 48, 1);
    for (uint32_t i = 0; i < dataLength; ++i) b[52 + i] = static_cast<uint8_t>(i * 7);
    return b;
}

// A version 3 file with the 64-bit pixel format (low, high), `mipmaps` levels and `dataLength` bytes after the
// metadata.
inline std::vector<uint8_t> pvrV3(uint32_t width, uint32_t height, uint32_t low, uint32_t high, uint32_t mipmaps,
                                  uint32_t flags, uint32_t dataLength, uint32_t metadata = 0) {
    std::vector<uint8_t> b(52 + metadata + dataLength, 0);
    put32(b, 0, 0x03525650);
    put32(b, 4, flags);
    put32(b, 8, low);
    put32(b, 12, high);
    put32(b, 24, height);
    put32(b, 28, width);
    put32(b, 32, 1);
    put32(b, 36, 1);
    put32(b, 40, 1);
    put32(b, 44, mipmaps);
    put32(b, 48, metadata);
    for (uint32_t i = 0; i < dataLength; ++i) b[52 + metadata + i] = static_cast<uint8_t>(255 - (i & 0xFF));
    return b;
}

inline std::string writeTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace textest

namespace textest {

// The texels of an RGBA-family texture, read through a framebuffer it is attached to (top row = GL row 0).
inline std::vector<uint8_t> readTexture(unsigned name, int w, int h) {
    GLint oldFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFbo);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0xCD);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    } else {
        ADD_FAILURE() << "texture " << name << " is not colour-renderable";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFbo));
    glDeleteFramebuffers(1, &fbo);
    return px;
}

// Caps of a device at a given OS version with NPOT support.
inline CCTextureDeviceCaps deviceCaps(uint32_t os = 0x06010000, int maxSize = 4096) {
    CCTextureDeviceCaps c;
    c.OSVersion = os;
    c.maxTextureSize = maxSize;
    return c;
}

// Restores the class-wide texture settings and the device caps when a test ends.
struct TextureSettingsGuard {
    ~TextureSettingsGuard() {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
        CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
        ccSetTextureDeviceCapsOverride(nullptr);
    }
};

}  // namespace textest

namespace textest {

// A textured, vertex-coloured program with attributes 0 position, 1 colour, 2 texture coordinate and an
// orthographic projection of w × h pixels (origin bottom-left), for drawing without the shader cache.
struct TestProgram {
    GLuint program = 0;
    TestProgram(int w, int h, bool useColor) {
        const char* vs =
            "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
            "uniform mat4 u_mvp; varying vec4 v_color; varying vec2 v_tex;\n"
            "void main() { gl_Position = u_mvp * a_position; v_color = a_color; v_tex = a_texCoord; }\n";
        const char* fsColor =
            "precision mediump float; varying vec4 v_color; varying vec2 v_tex; uniform sampler2D u_texture;\n"
            "void main() { gl_FragColor = v_color * texture2D(u_texture, v_tex); }\n";
        const char* fsPlain =
            "precision mediump float; varying vec4 v_color; varying vec2 v_tex; uniform sampler2D u_texture;\n"
            "void main() { gl_FragColor = texture2D(u_texture, v_tex); }\n";
        auto compile = [](GLenum type, const char* src) {
            GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            return s;
        };
        GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, useColor ? fsColor : fsPlain);
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_color");
        glBindAttribLocation(program, 2, "a_texCoord");
        glLinkProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        EXPECT_EQ(ok, GL_TRUE);
        glUseProgram(program);
        const float m[16] = {2.f / w, 0, 0, 0, 0, 2.f / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp"), 1, GL_FALSE, m);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        if (!useColor) glVertexAttrib4f(1, 1, 1, 1, 1);
    }
    ~TestProgram() {
        glUseProgram(0);
        glDeleteProgram(program);
    }
};

}  // namespace textest

/*
 * Checks headless GL contexts with real GL calls: cleared and drawn pixels, row order, presenting,
 * resizing, switching contexts, extension loading and texture sharing. Every test gets its context
 * from headless(), and the plain gl* calls then act on whichever context is current, so one must
 * be alive and current before them. Tests that draw bind the default framebuffer first, because a
 * headless context draws into a framebuffer object, not framebuffer 0. readPixels() returns four
 * bytes a pixel, RGBA, top row first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"

namespace {

// A failed create() is recorded here with its message, but null is still returned: the ASSERT
// macros cannot be used in a function that returns a value. Callers must therefore assert on the
// result before using it.
std::unique_ptr<platform::GLContext> headless(int w, int h, int depth = 0, int stencil = 0) {
    platform::GLContextOptions o;
    o.width = w;
    o.height = h;
    o.depthBits = depth;
    o.stencilBits = stencil;
    o.headless = true;
    std::string err;
    auto c = platform::GLContext::create(o, &err);
    EXPECT_NE(c, nullptr) << err;
    return c;
}

TEST(HeadlessGLContext, ClearsAndReadsBackTheClearColour) {
    auto gl = headless(64, 32);
    ASSERT_TRUE(gl);
    EXPECT_TRUE(gl->isHeadless());
    EXPECT_NE(gl->defaultFramebuffer(), 0u);
    gl->bindDefaultFramebuffer();
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    gl->present();
    auto px = gl->readPixels();
    ASSERT_EQ(px.size(), 64u * 32u * 4u);
    for (size_t i = 0; i < px.size(); i += 4) {
        // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153; the tolerance of 1 leaves room for rounding
        // in the driver.
        ASSERT_NEAR(px[i + 0], 51, 1) << "pixel " << i / 4;
        ASSERT_NEAR(px[i + 1], 102, 1);
        ASSERT_NEAR(px[i + 2], 153, 1);
        ASSERT_EQ(px[i + 3], 255);
    }
}

TEST(HeadlessGLContext, ReadPixelsGivesTopRowFirst) {
    auto gl = headless(8, 8);
    ASSERT_TRUE(gl);
    gl->bindDefaultFramebuffer();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Paint GL's bottom two rows red with a drawn quad.
    const char* vs = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER), p = glCreateProgram();
    glShaderSource(v, 1, &vs, nullptr);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(v);
    glCompileShader(f);
    glAttachShader(p, v);
    glAttachShader(p, f);
    // An attribute's location is fixed when the program links, so this must come before
    // glLinkProgram.
    glBindAttribLocation(p, 0, "a_position");
    glLinkProgram(p);
    glUseProgram(p);
    // Eight rows span y from -1 to 1, 0.25 each, so a strip 0.5 high covers exactly two.
    const float quad[] = {-1, -1, 1, -1, -1, -0.5f, 1, -0.5f};  // y from -1 to -0.5: the bottom two rows
    glEnableVertexAttribArray(0);
    // With no buffer bound, GL reads the vertices straight from this array at draw time, so it
    // must outlive glDrawArrays.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    auto px = gl->readPixels();
    ASSERT_EQ(px.size(), 8u * 8u * 4u);
    EXPECT_EQ(px[0], 0);  // top-left: black
    // Row 5 from the top starts at byte 5 * 8 * 4 = 160. Were the rows in GL's own bottom-up
    // order, the red would be at px[0] instead.
    EXPECT_EQ(px[5 * 8 * 4], 0);      // third row from the bottom: black
    EXPECT_EQ(px[6 * 8 * 4], 255);    // second row from the bottom: red
    EXPECT_EQ(px[7 * 8 * 4], 255);    // bottom-left: red
}

// Presenting waits for the frame presented before (at most two frames are being drawn): frame after frame
// of full-screen clears and draws is presented without a read-back in between, the last frame reads back
// as drawn, and a context destroyed right after presenting (its frame still drawing) goes away cleanly.
TEST(HeadlessGLContext, FramesPresentedOneAfterAnotherKeepTheirOrder) {
    for (int round = 0; round < 2; ++round) {
        auto gl = headless(256, 256);
        ASSERT_TRUE(gl);
        gl->bindDefaultFramebuffer();
        for (int frame = 0; frame < 40; ++frame) {
            // The level cycles through 0, 0.25, 0.5, 0.75 and 1. Frame 39 has 39 % 5 = 4, so the
            // last frame is full red with no green, unlike the four before it.
            const float level = static_cast<float>(frame % 5) / 4.0f;
            glClearColor(level, 1.0f - level, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            gl->present();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        if (round == 1) continue;  // destroyed with its last frame handed over
        const auto px = gl->readPixels();
        ASSERT_EQ(px.size(), 256u * 256u * 4u);
        EXPECT_NEAR(px[0], 255, 1) << "the last frame (level 1) is the one read back";
        EXPECT_NEAR(px[1], 0, 1);
        // The blue of the very last pixel: 0.5 of 255 is 127.5, which may round either way.
        EXPECT_NEAR(px[(256 * 256 - 1) * 4 + 2], 128, 1);
    }
}

TEST(HeadlessGLContext, ResizeReallocatesTheFramebuffer) {
    auto gl = headless(16, 16, 24, 8);
    ASSERT_TRUE(gl);
    EXPECT_EQ(gl->depthBits(), 24);
    EXPECT_EQ(gl->stencilBits(), 8);
    gl->resize(40, 20);
    EXPECT_EQ(gl->width(), 40);
    EXPECT_EQ(gl->height(), 20);
    // The status and stencil queries below describe the bound framebuffer, so the resized one has
    // to be bound first.
    gl->bindDefaultFramebuffer();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(gl->readPixels().size(), 40u * 20u * 4u);
}

TEST(HeadlessGLContext, TwoContextsKeepTheirOwnFramebuffers) {
    auto a = headless(4, 4);
    auto b = headless(4, 4);
    ASSERT_TRUE(a && b);
    // Creating a context makes it current, so the one made last is expected here.
    EXPECT_EQ(platform::GLContext::current(), b.get());
    a->makeCurrent();
    a->bindDefaultFramebuffer();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    b->makeCurrent();
    b->bindDefaultFramebuffer();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    a->makeCurrent();
    a->bindDefaultFramebuffer();
    // Red is still 255 after the green clear in b; had the two shared a framebuffer, it would be
    // 0.
    EXPECT_EQ(a->readPixels()[0], 255);
    b.reset();  // destroying the other context keeps this one current
    EXPECT_EQ(platform::GLContext::current(), a.get());
    EXPECT_EQ(a->readPixels()[0], 255);
}

TEST(HeadlessGLContext, LoadsTheVertexArrayObjectExtension) {
    auto gl = headless(4, 4);
    ASSERT_TRUE(gl);
    ASSERT_TRUE(platform::glext::hasVertexArrayObjects());
    GLuint vao = 0;
    glGenVertexArraysOES(1, &vao);
    EXPECT_NE(vao, 0u);
    glBindVertexArrayOES(vao);
    // A generated name becomes a vertex array object only once bound, so this holds only after the
    // bind above.
    EXPECT_TRUE(glIsVertexArrayOES(vao));
    glBindVertexArrayOES(0);
    glDeleteVertexArraysOES(1, &vao);
    // Mesa has no APPLE multisample: its entry points stay unset.
    EXPECT_EQ(platform::glext::ResolveMultisampleFramebufferAPPLE, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(HeadlessGLContext, SharedContextSeesTextures) {
    auto gl = headless(4, 4);
    ASSERT_TRUE(gl);
    auto shared = gl->createSharedContext();
    ASSERT_TRUE(shared);
    GLuint tex = 0;
    ASSERT_TRUE(shared->makeCurrent());
    glGenTextures(1, &tex);
    // The first bind turns the reserved name into a texture; without it glIsTexture would answer
    // false in either context.
    glBindTexture(GL_TEXTURE_2D, tex);
    // Completes the commands of this context before the other one looks at the texture.
    glFinish();
    shared->clearCurrent();
    gl->makeCurrent();
    EXPECT_TRUE(glIsTexture(tex));
    glDeleteTextures(1, &tex);
}

}  // namespace

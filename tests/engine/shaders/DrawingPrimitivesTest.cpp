/*
 * Strokes segments and fills a polygon in a small headless GL view, then judges the result by
 * pixels read back, by the draw call and uniform call counters, and by the retain count of the
 * program behind the strokes. The stroke code takes a reference to that program at its first
 * segment and keeps it until ccReleaseDrawShader or the director's end gives it back. Counters and
 * retain counts carry over from earlier work, so the tests compare them before and after a step
 * instead of expecting absolute numbers.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ShaderTestSupport.h"
#include "platform/GL.h"
#include "render/CCDrawingPrimitives.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"
#include "support/ccGlobals.h"
#include "ScreenshotFiles.h"

namespace {

class DrawingPrimitives : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(env.view, nullptr);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Runs while env, a member, still exists. After the test that ends the director this is a
    // second release, with nothing left to give back.
    void TearDown() override { ccReleaseDrawShader(); }
    HeadlessDirectorView env{200, 100};
};

TEST_F(DrawingPrimitives, StrokedSegmentIsWhiteAlongItsLine) {
    const unsigned long calls = ccDrawCallCount;
    ccStrokeSegment(CGPoint(10, 10), CGPoint(100, 10));
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    const platform::Image img = env.view->readPixels();
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 100);
    // Samples x = 12, 17, ... 97, which stays 2 pixels clear of the ends at 10 and 100.
    for (int x = 12; x < 98; x += 5) {
        SCOPED_TRACE(x);
        // The line covers row 9 or 10 of GL (pixel centres at 9.5, 10.5).
        const uint8_t* a = env.pixelAtGL(img, x, 10);
        const uint8_t* b = env.pixelAtGL(img, x, 9);
        EXPECT_TRUE((a[0] == 255 && a[1] == 255 && a[2] == 255) || (b[0] == 255 && b[1] == 255 && b[2] == 255));
    }
    // Beyond its ends and away from it: untouched.
    EXPECT_EQ(env.pixelAtGL(img, 150, 10)[0], 0);
    EXPECT_EQ(env.pixelAtGL(img, 50, 50)[0], 0);
    EXPECT_EQ(env.pixelAtGL(img, 50, 20)[0], 0);
}

TEST_F(DrawingPrimitives, FilledPolygonThroughTheUniformColourProgram) {
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    ASSERT_NE(p, nullptr);
    p->use();
    p->setUniformsForBuiltins();
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    p->setUniformLocationWith4fv(p->uniformLocationForName("u_color"), orange, 1);
    ccApplyBlendFunc(GL_ONE, GL_ZERO);
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position);
    const float pentagon[] = {120, 20, 180, 20, 190, 60, 150, 90, 110, 60};
    // With no buffer bound, GL takes the pointer below as an address in client memory, so the
    // array must live until the draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, pentagon);
    // Five vertices make three triangles around (120, 20); the fan fills the shape correctly
    // because the pentagon is convex.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 5);
    ccStrokeSegment(CGPoint(10, 80), CGPoint(90, 20));
    const platform::Image img = env.view->readPixels();
    const uint8_t* inside = env.pixelAtGL(img, 150, 50);
    EXPECT_EQ(inside[0], 255);
    // 0.5 * 255 = 127.5, so either 127 or 128 is a correct rounding.
    EXPECT_NEAR(inside[1], 128, 1);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(env.pixelAtGL(img, 115, 85)[0], 0);  // outside the pentagon's top-left edge
    // The diagonal segment passes (50, 50): one of the pixels around it is white.
    int white = 0;
    // Green tells the colours apart: white gives 255, the orange set earlier on the same program
    // about 128. The stroke must therefore set its own colour.
    for (int y = 48; y <= 52; ++y) white += env.pixelAtGL(img, 50, y)[1] == 255;
    EXPECT_GE(white, 1);
    obeltest::writeShot(img, "primitives_frame.png");  // for a look: OBEL_SCREENSHOT_DIR
}

TEST_F(DrawingPrimitives, SecondSegmentNeedsNoPreparationAndNoUniformCall) {
    ccStrokeSegment(CGPoint(0, 0), CGPoint(10, 10));
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    // Read after the first segment, which has already taken the reference and sent the colour and
    // matrices.
    const uint32_t held = p->retainCount();
    const unsigned long uniforms = CCGLProgram::uniformCallCount();
    ccStrokeSegment(CGPoint(20, 20), CGPoint(30, 30));
    EXPECT_EQ(p->retainCount(), held);
    EXPECT_EQ(CCGLProgram::uniformCallCount(), uniforms);  // same colour, same matrices
}

TEST_F(DrawingPrimitives, DegenerateSegmentStillCountsOneDrawCall) {
    const unsigned long calls = ccDrawCallCount;
    ccStrokeSegment(CGPoint(40, 40), CGPoint(40, 40));
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawingPrimitives, ReleaseGivesTheProgramBackAndTheNextSegmentTakesItAgain) {
    ccStrokeSegment(CGPoint(0, 0), CGPoint(10, 10));
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    const uint32_t held = p->retainCount();
    ccReleaseDrawShader();
    // The cache still holds its own reference, so p stays valid here.
    EXPECT_EQ(p->retainCount(), held - 1);
    ccStrokeSegment(CGPoint(0, 0), CGPoint(10, 10));
    EXPECT_EQ(p->retainCount(), held);
}

TEST_F(DrawingPrimitives, DirectorEndReleasesTheDrawShader) {
    ccStrokeSegment(CGPoint(0, 0), CGPoint(10, 10));
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    // Our own reference keeps p readable after the end drops the other two.
    p->retain();
    const uint32_t held = p->retainCount();
    CCDirector::sharedDirector()->end();
    // The end released the cache's and the primitives' references.
    EXPECT_EQ(p->retainCount(), held - 2);
    p->release();
}

}  // namespace

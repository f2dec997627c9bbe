// Reading the window back as an upright image, on a headless GL context; a rectangle larger than the
// window is clipped to it.
#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "director/CCDirector.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"

namespace {

using obeltest::headlessGL;

// Black window with a red square at GL (4..8, 0..4) (lower right) and a green one at (0..4, 4..8).
void paint() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(4, 0, 4, 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 4, 4, 4);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

bool is(const platform::Image& img, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t* p = img.pixel(x, y);
    return p[0] == r && p[1] == g && p[2] == b && p[3] == 255;
}

}  // namespace

TEST(DirectorScreenshot, WholeWindowIsUpright) {
    auto gl = headlessGL(8, 8);
    ASSERT_TRUE(gl);
    gl->bindDefaultFramebuffer();
    paint();
    const platform::Image img = CCDirector::readFramebufferRect(CGRectMake(0, 0, 8, 8), CGSizeMake(8, 8));
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 8);
    EXPECT_TRUE(is(img, 0, 0, 0, 255, 0));  // top left: green
    EXPECT_TRUE(is(img, 7, 7, 255, 0, 0));  // bottom right: red
    EXPECT_TRUE(is(img, 7, 0, 0, 0, 0));
    EXPECT_TRUE(is(img, 0, 7, 0, 0, 0));
}

TEST(DirectorScreenshot, RectangleIsMeasuredFromTheLowerLeftAndClippedToTheWindow) {
    auto gl = headlessGL(8, 8);
    ASSERT_TRUE(gl);
    gl->bindDefaultFramebuffer();
    paint();
    const platform::Image part = CCDirector::readFramebufferRect(CGRectMake(4, 0, 4, 4), CGSizeMake(8, 8));
    ASSERT_EQ(part.width, 4);
    ASSERT_EQ(part.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_TRUE(is(part, x, y, 255, 0, 0)) << x << "," << y;

    // Larger than the window and partly outside it: only the window's part is read.
    const platform::Image big = CCDirector::readFramebufferRect(CGRectMake(-100, 2, 1000, 1000), CGSizeMake(8, 8));
    ASSERT_EQ(big.width, 8);
    ASSERT_EQ(big.height, 6);
    EXPECT_TRUE(is(big, 0, 0, 0, 255, 0));  // GL row 7, left: green
    EXPECT_TRUE(is(big, 7, 5, 255, 0, 0));  // GL row 2, right: red

    EXPECT_TRUE(CCDirector::readFramebufferRect(CGRectMake(20, 20, 5, 5), CGSizeMake(8, 8)).empty());
    EXPECT_TRUE(CCDirector::readFramebufferRect(CGRectMake(0, 0, 5, 5), CGSizeZero).empty());
}

TEST(DirectorScreenshot, WithoutAViewThereIsNothingToTake) {
    CCDirector* d = CCDirector::sharedDirector();
    d->setWinSizeWithoutView(CGSizeMake(320, 480));
    EXPECT_TRUE(d->takeScreenAsImage().empty());
}

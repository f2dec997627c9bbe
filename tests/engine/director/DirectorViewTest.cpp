// The director with a real (headless) GL view: window sizes from the view, the retina switch, the
// projection reaching the pixels, and the frame drawing a scene into the view's framebuffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "nodes/CCScene.h"
#include "platform/DeviceProfile.h"
#include "platform/GL.h"
#include "platform/ImageIO.h"
#include "render/CCDrawingPrimitives.h"
#include "support/ccGlobals.h"

namespace {

// Strokes a horizontal line across the node's local y = 10, from x = 0 to its width.
class LineNode : public CCNode {
public:
    void draw() override { ccStrokeSegment(ccp(0, 10), ccp(_contentSize.width, 10)); }
};

class DirectorView : public ::testing::Test {
protected:
    void SetUp() override { CCGLView::setContextDefaults(true, "test"); }
};

bool isWhite(const platform::Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}
bool isBlack(const platform::Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return p[0] < 30 && p[1] < 30 && p[2] < 30;
}

}  // namespace

TEST_F(DirectorView, SizesComeFromTheViewAndRetinaDoublesThePixels) {
    platform::ScopedDeviceProfile profile("phone@2x");
    CCDirector* d = CCDirector::sharedDirector();
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
    ASSERT_NE(view, nullptr);
    d->setView(view);
    EXPECT_EQ(d->view(), view);
    EXPECT_EQ(d->winSize(), CGSizeMake(320, 480));
    EXPECT_EQ(d->winSizeInPixels(), CGSizeMake(320, 480));
    EXPECT_TRUE(d->enableRetinaDisplay(true));
    EXPECT_EQ(ccContentScale, 2.f);
    EXPECT_EQ(view->contentScaleFactor(), 2.f);
    EXPECT_EQ(d->winSize(), CGSizeMake(320, 480));
    EXPECT_EQ(d->winSizeInPixels(), CGSizeMake(640, 960));
    EXPECT_EQ(view->surfaceSize(), CGSizeMake(640, 960));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 960);
    EXPECT_TRUE(d->enableRetinaDisplay(true));  // already 2
    const std::string desc = d->description();
    EXPECT_NE(desc.find(" | Size: 320 x 480, view = <CCGLView"), std::string::npos) << desc;
    d->end();
    EXPECT_EQ(d->view(), nullptr);
    EXPECT_EQ(d->winSize(), CGSizeZero);
}

TEST_F(DirectorView, RetinaIsRefusedOnAOneTimesScreen) {
    platform::ScopedDeviceProfile profile("phone");
    CCDirector* d = CCDirector::sharedDirector();
    d->setView(CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480)));
    EXPECT_TRUE(d->enableRetinaDisplay(false));  // already 1
    EXPECT_FALSE(d->enableRetinaDisplay(true));
    EXPECT_EQ(ccContentScale, 1.f);
    d->end();
}

TEST_F(DirectorView, AFrameDrawsTheSceneThroughTheTwoDimensionalProjection) {
    platform::ScopedDeviceProfile profile("phone@2x");
    CCDirector* d = CCDirector::sharedDirector();
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
    d->setView(view);
    d->enableRetinaDisplay(true);
    d->setProjection(kCCDirectorProjection2D);
    view->layoutSubviews();

    CCScene* scene = CCScene::node();
    auto* line = CCNode::node<LineNode>();
    line->setContentSize(CGSizeMake(100, 20));
    line->setPosition(ccp(50, 100));  // the line runs at y = 110 points, x 50 … 150
    scene->addChild(line);
    d->runWithScene(scene);

    const platform::Image img = d->takeScreenAsImage();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 960);
    // GL y = 110 points = pixel row 220 from the bottom = row 960 − 1 − 220 from the top (±1 for the
    // rasteriser's choice of row).
    const int row = 960 - 1 - 220;
    auto whiteNear = [&](int x) { return isWhite(img, x, row) || isWhite(img, x, row - 1) || isWhite(img, x, row + 1); };
    EXPECT_TRUE(whiteNear(200));   // 100 points
    EXPECT_TRUE(whiteNear(280));   // 140 points
    EXPECT_FALSE(whiteNear(320));  // 160 points: past the end
    EXPECT_TRUE(isBlack(img, 200, 100));
    EXPECT_TRUE(isBlack(img, 10, 950));
    if (const char* dir = std::getenv("OBEL_TEST_OUTPUT")) platform::writePNG(std::string(dir) + "/director_line.png", img);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    d->end();
}

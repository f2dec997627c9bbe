// The director as the display, with a window size given without a GL view: projections, window sizes
// at content scale 1 and 2, conversions between view and GL coordinates, and the eye distance.
#include <gtest/gtest.h>

#include "director/CCDirector.h"
#include "math/ccMatrixStack.h"
#include "support/ccGlobals.h"

namespace {

// Delegate that records what the director tells it, so a test can compare counts before and after
// a call. It accepts orientation 1 only, which makes its answer distinguishable from the yes the
// director gives without a delegate.
class CountingDelegate : public CCDirectorDelegate {
public:
    void updateProjection() override { ++projections; }
    void directorDidReshapeProjection(CCDirector* d) override {
        ++reshapes;
        lastDirector = d;
    }
    bool shouldAutorotateToInterfaceOrientation(int orientation) override { return orientation == 1; }
    int projections = 0;
    int reshapes = 0;
    CCDirector* lastDirector = nullptr;
};

void expectPointNear(CGPoint actual, CGPoint expected, float eps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

// One row of the conversion table: the window size in points, the content scale to apply to it,
// and a name that labels failures.
struct Window {
    const char* name;
    CGSize points;
    float scale;
};

}  // namespace

TEST(DirectorDisplay, WindowSizesFollowTheContentScale) {
    CCDirector* d = CCDirector::sharedDirector();
    // Other tests leave the scale at 2, so this holds only if the shared state is back at its
    // defaults when a test starts.
    EXPECT_EQ(ccContentScale, 1.f);
    d->setWinSizeWithoutView(CGSizeMake(320, 480));
    EXPECT_EQ(d->winSize(), CGSizeMake(320, 480));
    EXPECT_EQ(d->winSizeInPixels(), CGSizeMake(320, 480));
    d->setContentScaleFactor(2);
    EXPECT_EQ(ccContentScale, 2.f);
    EXPECT_EQ(d->contentScaleFactor(), 2.f);
    // Only the pixel size follows the scale: 320 × 2 = 640 and 480 × 2 = 960, while the size in
    // points stays put.
    EXPECT_EQ(d->winSize(), CGSizeMake(320, 480));
    EXPECT_EQ(d->winSizeInPixels(), CGSizeMake(640, 960));
    d->setContentScaleFactor(1);
    EXPECT_EQ(d->winSizeInPixels(), CGSizeMake(320, 480));
}

TEST(DirectorDisplay, TwoDimensionalProjectionMapsOnePointToOneUnit) {
    CCDirector* d = CCDirector::sharedDirector();
    d->setWinSizeWithoutView(CGSizeMake(320, 480));
    // Scale 2 separates points from pixels: a projection built from pixels would give 2 / 640 in
    // the first element instead of 2 / 320.
    d->setContentScaleFactor(2);
    d->setProjection(kCCDirectorProjection2D);
    EXPECT_EQ(d->projection(), kCCDirectorProjection2D);
    kmMat4 p, mv;
    ccMatrixGet(CC_GL_PROJECTION, &p);
    ccMatrixGet(CC_GL_MODELVIEW, &mv);
    // x from 0 to 320 and y from 0 to 480 fill −1 … 1.
    EXPECT_FLOAT_EQ(p.mat[0], 2.f / 320);
    EXPECT_FLOAT_EQ(p.mat[5], 2.f / 480);
    // Depth is scaled so that 2048 units span the clip range of 2.
    EXPECT_FLOAT_EQ(p.mat[10], -2.f / 2048);
    // The matrix is column-major, so elements 12 and 13 are the translation: x = 320 maps to 320 ·
    // 2 / 320 − 1 = 1, and x = 0 to −1.
    EXPECT_FLOAT_EQ(p.mat[12], -1);
    EXPECT_FLOAT_EQ(p.mat[13], -1);
    // Indices 0, 5, 10 and 15 are the diagonal, so this expects an identity modelview: the 2D
    // projection places no camera.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mv.mat[i], (i % 5 == 0) ? 1.f : 0.f);
}

TEST(DirectorDisplay, ConversionsFlipYByTheWindowHeight) {
    const Window windows[] = {
        {"320x480 @1", {320, 480}, 1},
        {"320x480 @2", {320, 480}, 2},
        {"320x568 @2", {320, 568}, 2},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        CCDirector* d = CCDirector::sharedDirector();
        d->setContentScaleFactor(w.scale);
        d->setWinSizeWithoutView(w.points);
        d->setProjection(kCCDirectorProjection2D);
        // The flip uses the height in points at either scale: y = 20 becomes 460 in a 480 window
        // and 548 in a 568 one.
        const float h = w.points.height;
        expectPointNear(d->convertToGL(ccp(10, 20)), ccp(10, h - 20), 1e-4f);
        expectPointNear(d->convertToUI(ccp(10, h - 20)), ccp(10, 20), 1e-4f);
        expectPointNear(d->convertToGL(ccp(0, 0)), ccp(0, h), 1e-4f);
        expectPointNear(d->convertToGL(ccp(320, h)), ccp(320, 0), 1e-4f);
    }
}

TEST(DirectorDisplay, ThreeDimensionalConversionsSeeTheWindowAtDepthZero) {
    CCDirector* d = CCDirector::sharedDirector();
    d->setContentScaleFactor(2);
    d->setWinSizeWithoutView(CGSizeMake(320, 480));
    d->setProjection(kCCDirectorProjection3D);
    // The centre is exact; elsewhere the eye distance (height ÷ 1.1566, a rounded 2·tan 30°) shows the
    // window about 0.2 % smaller than the 2D projection does.
    // (single-precision inversion of the clip matrix leaves a few hundredths)
    expectPointNear(d->convertToGL(ccp(160, 240)), ccp(160, 240), 0.1f);
    // The shrink pulls points towards the centre: 220 points above it become about 219.63, so the
    // result is near (10.25, 459.63) and needs the wider tolerance.
    expectPointNear(d->convertToGL(ccp(10, 20)), ccp(10, 460), 0.5f);
    // Going there and back cancels the shrink, so the tight tolerance applies again.
    expectPointNear(d->convertToUI(d->convertToGL(ccp(10, 20))), ccp(10, 20), 0.1f);
    const CGPoint corner = d->convertToGL(ccp(0, 0));
    EXPECT_GT(corner.x, 0);  // the visible half-height z·tan(0.52359) is below 240
    EXPECT_LT(corner.y, 480);
}

TEST(DirectorDisplay, EyeDistanceIsTheHeightInPointsOver1_1566) {
    CCDirector* d = CCDirector::sharedDirector();
    d->setWinSizeWithoutView(CGSizeMake(320, 480));
    EXPECT_NEAR(d->getZEye(), 415.0095f, 1e-3f);  // "about 415.01"
    d->setContentScaleFactor(2);
    // 480 ÷ 1.1566 again; taking the height in pixels, 960, would double the distance.
    EXPECT_NEAR(d->getZEye(), 415.0095f, 1e-3f);  // "about 415.01"
    d->setWinSizeWithoutView(CGSizeMake(320, 568));
    EXPECT_NEAR(d->getZEye(), 568 / 1.1566f, 1e-3f);
}

TEST(DirectorDisplay, ThreeDimensionalProjectionShowsTheSameWindowAtDepthZero) {
    CCDirector* d = CCDirector::sharedDirector();
    d->setWinSizeWithoutView(CGSizeMake(320, 480));
    d->setProjection(kCCDirectorProjection3D);
    kmMat4 p, mv;
    ccMatrixGet(CC_GL_PROJECTION, &p);
    ccMatrixGet(CC_GL_MODELVIEW, &mv);
    EXPECT_NEAR(p.mat[5], 1.7320861f, 1e-5);  // cot(30°) as the matrix routine computes it
    // The horizontal term is divided by the aspect ratio, 320 / 480, giving about 2.598.
    EXPECT_NEAR(p.mat[0], 1.7320861f / (320.f / 480.f), 1e-5);
    // The eye sits over the window's centre at the eye distance, so the modelview moves (160, 240,
    // 0) to (0, 0, −zEye).
    EXPECT_NEAR(mv.mat[12], -160, 1e-3);
    EXPECT_NEAR(mv.mat[13], -240, 1e-3);
    EXPECT_NEAR(mv.mat[14], -d->getZEye(), 1e-3);
}

TEST(DirectorDisplay, SettingTheCurrentScaleDoesNothing) {
    CCDirector* d = CCDirector::sharedDirector();
    CountingDelegate delegate;
    d->setDelegate(&delegate);
    d->setWinSizeWithoutView(CGSizeMake(320, 480));
    // The custom projection is the one that hands the work to the delegate, so its counter shows
    // each time the projection is set again.
    d->setProjection(kCCDirectorProjectionCustom);
    EXPECT_EQ(delegate.projections, 1);
    d->setContentScaleFactor(1);  // the current value: no projection reset
    EXPECT_EQ(delegate.projections, 1);
    d->setContentScaleFactor(2);
    EXPECT_EQ(delegate.projections, 2);
    // The delegate lives on this test's stack, so the shared director must let go of it before the
    // test returns.
    d->setDelegate(nullptr);
}

TEST(DirectorDisplay, ReshapeReadsTheSizeAgainAndTellsTheDelegate) {
    CCDirector* d = CCDirector::sharedDirector();
    CountingDelegate delegate;
    d->setDelegate(&delegate);
    d->setContentScaleFactor(2);
    d->setWinSizeWithoutView(CGSizeMake(320, 568));
    // The setup calls above may already have reported a reshape; zeroing the count isolates the
    // call under test.
    delegate.reshapes = 0;
    d->reshapeProjection(CGSizeMake(1, 1));  // the argument is ignored
    EXPECT_EQ(delegate.reshapes, 1);
    EXPECT_EQ(delegate.lastDirector, d);
    EXPECT_EQ(d->winSize(), CGSizeMake(320, 568));
    EXPECT_EQ(d->winSizeInPixels(), CGSizeMake(640, 1136));
    EXPECT_TRUE(d->shouldAutorotateToInterfaceOrientation(1));
    EXPECT_FALSE(d->shouldAutorotateToInterfaceOrientation(2));
    d->setDelegate(nullptr);
    EXPECT_TRUE(d->shouldAutorotateToInterfaceOrientation(2));  // no delegate: yes
}

TEST(DirectorDisplay, RetinaAnswersAtOnceWhenTheScaleMatchesAndNoWithoutAView) {
    CCDirector* d = CCDirector::sharedDirector();
    EXPECT_TRUE(d->enableRetinaDisplay(false));  // already 1
    EXPECT_FALSE(d->enableRetinaDisplay(true));  // no view to scale
    EXPECT_EQ(ccContentScale, 1.f);
    // Setting the scale directly needs no view, so the next call finds 2 in place and says yes
    // where it refused before.
    d->setContentScaleFactor(2);
    EXPECT_TRUE(d->enableRetinaDisplay(true));  // already 2
}

TEST(DirectorDisplay, WithoutAnyWindowTheFrameStillRuns) {
    CCDirector* d = CCDirector::sharedDirector();
    EXPECT_EQ(d->view(), nullptr);
    // No window size has been given at this point, so setting the projection has to cope without
    // one.
    d->setProjection(kCCDirectorProjection2D);
    d->drawScene();  // no view, no scene: nothing to do, nothing breaks
    // The frame is counted even though nothing was drawn; exactly 1 also requires that no earlier
    // test's frames carry over.
    EXPECT_EQ(d->totalFrames(), 1u);
}

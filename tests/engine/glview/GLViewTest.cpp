/*
 * Drives CCGLView through creation, layout, swapping, touches and window events, checking both
 * what the view reports and the GL state behind it. The fixture sets the context defaults before a
 * view is made and resets the global content scale afterwards. Sizes go in as points; the scale
 * turns them into surface pixels, which the reshape callback hears. Some tests reach through
 * renderer() to look at the buffers themselves, and one leaves the callback out and checks the
 * director instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "director/CCConfiguration.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "nodes/CCTouchDelegateProtocol.h"
#include "platform/DeviceProfile.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "support/ccGlobals.h"

namespace {

// Takes the profile's size in points and leaves its scale out: "phone@2x" gives 320 × 480 here,
// not 640 × 960.
CGRect framePoints(const platform::DeviceProfile& p) {
    return CGRectMake(0, 0, static_cast<float>(p.pointsWidth), static_cast<float>(p.pointsHeight));
}

class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override { CCGLView::setContextDefaults(true, "test"); }
    void TearDown() override { ccContentScale = 1; }
};

// Pixels are points times scale: 320 × 568 at 2 gives 640 × 1136. They are written out rather than
// computed, so the test does not repeat the view's own arithmetic.
struct SizeCase {
    const char* profile;
    float scale;
    float pointsW, pointsH, pixelsW, pixelsH;
};
// Uses WithParamInterface because GLViewTest already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class ViewSizes : public GLViewTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ViewSizes, BoundsInPointsSurfaceInPixels) {
    const auto& c = GetParam();
    // Must come before the view is made, since framePoints reads the current profile.
    platform::ScopedDeviceProfile profile(c.profile);
    CCGLView* view = CCGLView::viewWithFrame(framePoints(platform::currentProfile()), kEAGLColorFormatRGB565, 0, false,
                                             nullptr, false, 0);
    ASSERT_NE(view, nullptr);
    std::vector<CGSize> reshapes;
    // Set before the scale and the layout so that no report is missed. It captures a local by
    // reference, so it must not be called after this test returns.
    view->setReshapeCallback([&](CGSize s) { reshapes.push_back(s); });
    view->setContentScaleFactor(c.scale);
    view->layoutSubviews();
    EXPECT_EQ(view->bounds().size.width, c.pointsW);
    EXPECT_EQ(view->bounds().size.height, c.pointsH);
    EXPECT_EQ(view->surfaceSize().width, c.pixelsW);
    EXPECT_EQ(view->surfaceSize().height, c.pixelsH);
    // Only the last report is checked, which leaves room for the scale change and the layout to
    // each send one.
    ASSERT_FALSE(reshapes.empty());
    EXPECT_EQ(reshapes.back().width, c.pixelsW);
    EXPECT_EQ(reshapes.back().height, c.pixelsH);
    // The context and the pixels read back must agree with the reported surface size, so a view
    // that only did the sums would fail.
    EXPECT_EQ(view->context()->width(), static_cast<int>(c.pixelsW));
    EXPECT_EQ(view->readPixels().width, static_cast<int>(c.pixelsW));
}

INSTANTIATE_TEST_SUITE_P(Profiles, ViewSizes,
                         ::testing::Values(SizeCase{"phone", 1, 320, 480, 320, 480},
                                           SizeCase{"phone@2x", 2, 320, 480, 640, 960},
                                           SizeCase{"tall@2x", 2, 320, 568, 640, 1136},
                                           SizeCase{"tablet", 1, 768, 1024, 768, 1024},
                                           SizeCase{"tablet@2x", 2, 768, 1024, 1536, 2048}));

TEST_F(GLViewTest, ConvertPixelFormat) {
    EXPECT_EQ(CCGLView::convertPixelFormat("EAGLColorFormat565"), static_cast<unsigned>(GL_RGB565));
    EXPECT_EQ(CCGLView::convertPixelFormat("EAGLColorFormatRGBA8"), static_cast<unsigned>(GL_RGBA8_OES));
    EXPECT_EQ(CCGLView::convertPixelFormat(""), static_cast<unsigned>(GL_RGBA8_OES));
    // One character longer than the 565 name: a prefix comparison would wrongly give GL_RGB565.
    EXPECT_EQ(CCGLView::convertPixelFormat("EAGLColorFormat5650"), static_cast<unsigned>(GL_RGBA8_OES));
}

TEST_F(GLViewTest, DefaultInitialiserReportsTheRequestedFormatAndNoDepth) {
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 32, 48));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pixelFormat(), "EAGLColorFormat565");
    EXPECT_EQ(view->depthFormat(), 0u);
    EXPECT_EQ(view->contentScaleFactor(), 1.0f);
    EXPECT_FALSE(view->isMultiSampling());
    // The discard question came from the configuration, read with the new context current.
    EXPECT_EQ(view->discardFramebufferSupported(), CCConfiguration::sharedConfiguration()->supportsDiscardFramebuffer());
}

TEST_F(GLViewTest, DepthStencilFormatGivesAStencilledFramebufferThatSurvivesSwaps) {
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 16, 16), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(view, nullptr);
    view->setReshapeCallback([](CGSize) {});
    view->layoutSubviews();
    // The cast is unchecked, so it holds only while the view's renderer is a CCES2Renderer.
    auto* r = static_cast<CCES2Renderer*>(view->renderer());
    EXPECT_NE(r->depthBuffer(), 0u);
    // The packed format keeps 24 depth bits and 8 stencil bits in one buffer, hence the two
    // numbers expected below. Starting from 0 makes a failed query fail the test.
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view->swapBuffers();  // discards depth only: colour stays readable
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    auto img = view->readPixels();
    // Channel 2 is blue: 0.6 × 255 = 153, with 1 allowed for rounding. The clear filled the whole
    // surface, so the choice of pixel does not matter.
    EXPECT_NEAR(img.pixel(3, 3)[2], 153, 1);
}

TEST_F(GLViewTest, MultisamplingUsesTheLesserSampleCount) {
    // The smaller number wins whichever side it is on, and a zero means no multisampling.
    EXPECT_EQ(CCES2Renderer::samplesFor(8, 4), 4u);
    EXPECT_EQ(CCES2Renderer::samplesFor(2, 4), 2u);
    EXPECT_EQ(CCES2Renderer::samplesFor(4, 0), 0u);
    // Mesa has no multisampled render buffers of this kind: a request draws without samples.
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 8, 8), kEAGLColorFormatRGBA8, 0, false, nullptr, true, 4);
    ASSERT_NE(view, nullptr);
    auto* r = static_cast<CCES2Renderer*>(view->renderer());
    EXPECT_EQ(r->samplesToUse(), 0u);
    EXPECT_FALSE(r->isMultiSampling());
    // GL never hands out 0 as the name of a generated framebuffer, so 0 shows that none was made.
    EXPECT_EQ(r->msaaFrameBuffer(), 0u);
}

// Notes each call as a number, 0 to 3 for began, moved, ended and cancelled, so one comparison
// checks both the routing and the order. It ignores its arguments, which lets the test pass null
// for them.
struct RecordingTouchDelegate : CCTouchDelegate {
    std::vector<int> calls;
    void touchesBegan(NSSet*, UIEvent*) override { calls.push_back(0); }
    void touchesMoved(NSSet*, UIEvent*) override { calls.push_back(1); }
    void touchesEnded(NSSet*, UIEvent*) override { calls.push_back(2); }
    void touchesCancelled(NSSet*, UIEvent*) override { calls.push_back(3); }
};

TEST_F(GLViewTest, TouchesGoToTheDelegateOrAreDropped) {
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 8, 8));
    ASSERT_NE(view, nullptr);
    view->touchesBegan(nullptr, nullptr);  // no delegate: dropped
    RecordingTouchDelegate d;
    view->setTouchDelegate(&d);
    view->touchesBegan(nullptr, nullptr);
    view->touchesMoved(nullptr, nullptr);
    view->touchesEnded(nullptr, nullptr);
    view->touchesCancelled(nullptr, nullptr);
    EXPECT_EQ(d.calls, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(GLViewTest, WindowEventsReachTheirCallbacks) {
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    ASSERT_NE(view, nullptr);
    std::vector<std::string> seen;
    CCGLView::WindowCallbacks cb;
    cb.focusLost = [&] { seen.push_back("lost"); };
    cb.focusGained = [&] { seen.push_back("gained"); };
    cb.minimized = [&] { seen.push_back("min"); };
    cb.closeRequested = [&] { seen.push_back("close"); };
    cb.pointer = [&](const platform::WindowEvent& e) { seen.push_back("pointer " + std::to_string(int(e.x))); };
    view->setWindowCallbacks(cb);
    std::vector<CGSize> reshapes;
    view->setReshapeCallback([&](CGSize s) { reshapes.push_back(s); });
    using T = platform::WindowEvent::Type;
    // Puts an event on the context's queue for processEvents to deliver. The defaults let each
    // call give only the fields its type uses.
    auto push = [&](T t, float x = 0, int w = 0, int h = 0) {
        platform::WindowEvent e{t};
        e.x = x;
        e.width = w;
        e.height = h;
        view->context()->pushEvent(e);
    };
    push(T::FocusLost);
    push(T::Minimized);
    push(T::PointerDown, 7);
    push(T::Resized, 0, 20, 30);
    push(T::FocusGained);
    // True means keep running; the close request further down turns it to false. The callbacks run
    // in the order of the pushes, and the resize between the pointer and the focus event leaves no
    // entry in the list.
    EXPECT_TRUE(view->processEvents());
    EXPECT_EQ(seen, (std::vector<std::string>{"lost", "min", "pointer 7", "gained"}));
    // A resized window fits the view's picture into itself: the view's points and pixels stay.
    EXPECT_TRUE(reshapes.empty());
    EXPECT_EQ(view->bounds().size.width, 10);
    EXPECT_EQ(view->surfaceSize().height, 10);
    EXPECT_EQ(view->context()->height(), 10);
    push(T::CloseRequested);
    EXPECT_FALSE(view->processEvents());
    EXPECT_EQ(seen.back(), "close");
}

TEST_F(GLViewTest, LayoutTellsTheDirectorTheNewSize) {
    platform::ScopedDeviceProfile profile("phone@2x");
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
    ASSERT_NE(view, nullptr);
    CCDirector* director = CCDirector::sharedDirector();
    // No reshape callback is set in this test, so the size has to reach the director by the view's
    // own route. The director needs the view before it can be asked for the retina scale.
    director->setView(view);
    ASSERT_TRUE(director->enableRetinaDisplay(true));
    view->layoutSubviews();
    EXPECT_EQ(view->surfaceSize().width, 640);
    // The director keeps points and pixels apart: the width stays 320 points, while the height of
    // 480 points becomes 960 pixels.
    EXPECT_EQ(director->winSize().width, 320);
    EXPECT_EQ(director->winSizeInPixels().height, 960);
    // The director is shared and outlives this test, so it has to let go of the view here.
    director->setView(nullptr);
}

TEST_F(GLViewTest, SurfaceConversions) {
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 100, 200));
    ASSERT_NE(view, nullptr);
    view->setReshapeCallback([](CGSize) {});
    view->setContentScaleFactor(2);
    // At scale 2 the point (10, 20) becomes (20, 40). The y axis is not flipped: on this 400 pixel
    // high surface a flip would give 360.
    const CGPoint p = view->convertPointFromViewToSurface(CGPoint(10, 20));
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 40);
    // The size scales along with the origin, so 3 × 4 points become 6 × 8 pixels.
    const CGRect r = view->convertRectFromViewToSurface(CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(r.size.width, 6);
    EXPECT_EQ(r.size.height, 8);
}

}  // namespace

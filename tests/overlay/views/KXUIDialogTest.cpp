/*
 * Steps the overlay's clock by hand to take a dialog through showing, shaking, fading and
 * dismissal, reading its alpha, scale and place on the overlay as it goes. Running animations are
 * counted through the overlay's tasks, so a count of zero means that nothing is still moving. The
 * dimming and the orientation table are tested without an overlay: one is painted into a cairo
 * image and read back, the other is a plain function of orientation and bounds.
 */
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "KXDialogFixture.h"
#include "KXUIDialog.h"

namespace {

using KXUIDialogWindow = KXDialogFixture;

// Counts instead of asking for presence, so a dialog added twice gives 2 and fails the check for
// exactly 1.
int overlayCount(OverlayRoot* overlay, UIView* v) {
    int n = 0;
    for (UIView* s : overlay->subviews()) n += s == v;
    return n;
}

TEST_F(KXUIDialogWindow, SecondShowChangesNothing) {
    Ref<KXUIDialog> d(KXUIDialog::create());
    d->show(true);
    // Stops in the middle of the animation: a second show that started over would put the scale
    // back to 0.25 and the alpha to 0.
    step(0.1);
    const float alpha = d->alpha(), scale = d->contentScale();
    const std::size_t tasks = overlay->taskCount();
    d->show(true);
    d->show(false);
    EXPECT_EQ(overlayCount(overlay, d.get()), 1);
    EXPECT_FLOAT_EQ(d->alpha(), alpha);
    EXPECT_FLOAT_EQ(d->contentScale(), scale);
    EXPECT_EQ(overlay->taskCount(), tasks);
    EXPECT_TRUE(d->isModal());
}

TEST_F(KXUIDialogWindow, DismissWhenNotShownDoesNothing) {
    Ref<KXUIDialog> d(KXUIDialog::create());
    d->dismiss(true);
    EXPECT_EQ(overlay->taskCount(), 0u);
    EXPECT_FALSE(d->shown());
    d->show(false);
    d->dismiss(false);
    EXPECT_FALSE(d->shown());
    d->dismiss(true);  // after a dismissal
    EXPECT_EQ(overlay->taskCount(), 0u);
    EXPECT_EQ(d->parent(), nullptr);
}

TEST_F(KXUIDialogWindow, WithoutAnimationShowsAtOnceAndLeavesAlphaOnDismiss) {
    Ref<KXUIDialog> d(KXUIDialog::create());
    d->show(false);
    EXPECT_TRUE(d->shown());
    EXPECT_TRUE(onOverlay(d.get()));
    EXPECT_FLOAT_EQ(d->alpha(), 1);
    EXPECT_FLOAT_EQ(d->contentScale(), 1);
    EXPECT_EQ(overlay->taskCount(), 0u);  // no shake
    EXPECT_FLOAT_EQ(d->frame().size.width, 320);
    EXPECT_FLOAT_EQ(d->frame().size.height, 480);
    d->dismiss(false);
    EXPECT_FALSE(d->shown());
    EXPECT_FALSE(onOverlay(d.get()));
    EXPECT_FLOAT_EQ(d->alpha(), 1);
    d->show(false);  // shown again: a new child of the overlay
    EXPECT_TRUE(onOverlay(d.get()));
}

TEST_F(KXUIDialogWindow, AnimatedDismissReleasesOnlyWhenTheFadeFinished) {
    Ref<KXUIDialog> d(KXUIDialog::create());
    d->show(false);
    d->dismiss(true);
    step(0.1);
    // The fade is linear over 0.25 s: after 0.1 s the alpha is 1 - 0.1 / 0.25 = 0.6, and the next
    // 0.15 s reach the end.
    EXPECT_NEAR(d->alpha(), 0.6f, 1e-4);
    EXPECT_TRUE(d->shown());
    step(0.15);
    EXPECT_FALSE(d->shown());
    EXPECT_FALSE(onOverlay(d.get()));
    EXPECT_NEAR(d->alpha(), 0, 1e-6);
}

TEST_F(KXUIDialogWindow, InterruptedDismissLeavesTheDialogShownAtTheAlphaReached) {
    Ref<KXUIDialog> d(KXUIDialog::create());
    d->show(false);
    d->dismiss(true);
    step(0.05);
    overlay->cancelAll(d.get());  // the fade reports that it did not finish
    EXPECT_TRUE(d->shown());
    EXPECT_TRUE(onOverlay(d.get()));
    EXPECT_NEAR(d->alpha(), 0.8f, 1e-4);
    step(1);
    EXPECT_TRUE(d->shown());
    EXPECT_NEAR(d->alpha(), 0.8f, 1e-4);
}

TEST_F(KXUIDialogWindow, ShakeAndFadeFollowTheTimeline) {
    Ref<KXUIDialog> d(KXUIDialog::create());
    d->show(true);
    EXPECT_FLOAT_EQ(d->contentScale(), 0.25f);
    EXPECT_FLOAT_EQ(d->alpha(), 0);
    // The scale expected once `at` seconds have been stepped. It stays at 0.25 for the first step,
    // rises to 1.05 by 0.20, falls to 0.9 by 0.30 and returns to 1 by 0.40.
    struct Sample {
        double at;
        float scale;
    };
    // Fixed steps of 0.05 s; each stage starts when the one before completes.
    const std::vector<Sample> samples = {{0.05, 0.25f}, {0.10, 0.25f + 0.8f / 3}, {0.20, 1.05f}, {0.25, 0.975f},
                                         {0.30, 0.9f},  {0.35, 0.95f},             {0.40, 1.0f}};
    double now = 0;
    for (const Sample& s : samples) {
        // Adding 0.05 repeatedly can land a hair below s.at; the 1e-9 keeps that from costing an
        // extra step.
        while (now + 1e-9 < s.at) {
            step(0.05);
            now += 0.05;
        }
        EXPECT_NEAR(d->contentScale(), s.scale, 1e-3) << "at " << s.at;
        if (s.at == 0.25) {
            EXPECT_FLOAT_EQ(d->alpha(), 1);
        }
        if (s.at == 0.10) {
            EXPECT_GT(d->alpha(), 0.1f);
            EXPECT_LT(d->alpha(), 0.9f);
        }
    }
    step(0.05);
    EXPECT_EQ(overlay->taskCount(), 0u);
    EXPECT_FLOAT_EQ(d->contentScale(), 1);
}

TEST(KXUIDialogDim, RadialGradientFromClearToDark) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 480);
    cairo_t* cr = cairo_create(s);
    KXUIDialog::drawRect(cr, CGRectMake(0, 0, 320, 480));
    cairo_destroy(cr);
    // Cairo may hold drawing back, so the surface is flushed before its bytes are read directly.
    cairo_surface_flush(s);
    const unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    auto alphaAt = [&](int x, int y) {
        // An ARGB32 pixel is one 32-bit word in the machine's byte order with alpha in the top
        // byte, so the shift works on either order.
        uint32_t v;
        std::memcpy(&v, px + y * stride + x * 4, 4);
        return int(v >> 24);
    };
    EXPECT_LE(alphaAt(160, 240), 1);                        // the centre is clear
    EXPECT_NEAR(alphaAt(160 + 144, 240), 0.35 * 255, 2.0);  // half the radius of 288.44
    EXPECT_NEAR(alphaAt(0, 0), 0.6 * 255, 2.0);             // the corners: the end circle
    // The top edge lies 240 / 288.44 = 0.832 of the way out, between the 0.35 and 0.6 stops: about
    // 0.516 of full alpha.
    EXPECT_NEAR(alphaAt(160, 0), 0.35 * 255 + (240 / 288.44 - 0.5) * 2 * 0.25 * 255, 3.0);
    cairo_surface_destroy(s);
}

struct OrientationCase {
    long orientation;
    float width, height, rotation;
};
class KXUIDialogOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(KXUIDialogOrientation, FollowsTheTable) {
    const auto& c = GetParam();
    const auto l = KXUIDialog::orientationLayout(c.orientation, CGRectMake(0, 0, 320, 480));
    EXPECT_FLOAT_EQ(l.bounds.size.width, c.width);
    EXPECT_FLOAT_EQ(l.bounds.size.height, c.height);
    EXPECT_NEAR(l.rotation, c.rotation, 1e-5);
}

// Orientations 3 and 4 swap width and height; 0 and 5, outside 1 to 4, get the same layout as 1.
INSTANTIATE_TEST_SUITE_P(Table, KXUIDialogOrientation,
                         ::testing::Values(OrientationCase{1, 320, 480, 0}, OrientationCase{2, 320, 480, -3.1415927f},
                                           OrientationCase{3, 480, 320, -4.712389f},
                                           OrientationCase{4, 480, 320, -1.5707964f}, OrientationCase{0, 320, 480, 0},
                                           OrientationCase{5, 320, 480, 0}));

}  // namespace

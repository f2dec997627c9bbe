/*
 * Checks that a web view controller hands its address to the platform's URL opener, how its
 * activity indicator follows the load, and which popover size goes with a system version. The
 * fixture swaps the opener for one that records addresses in a vector, so a test can compare what
 * got through. The popover table needs no window and runs without that fixture.
 */
#include <string>
#include <vector>

#include "KXUtility/KXVersion.h"
#include "KXWebViewController.h"
#include "OverlayFixture.h"
#include "platform/URLOpener.h"

namespace {

class KXWebViewControllerTest : public OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        // The lambda holds this, so TearDown must replace the backend before the fixture goes.
        // Returning true reports the address as opened.
        platform::setURLOpenerBackend([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        platform::setURLOpenerBackend({});
        OverlayFixture::TearDown();
    }
    std::vector<std::string> opened;
};

TEST_F(KXWebViewControllerTest, TheAddressReachesTheOpenerAndTheLoadEndsAtOnce) {
    KXWebViewController* c = KXWebViewController::controllerWithURL("https://obel.example/news");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://obel.example/news"});
    EXPECT_FALSE(c->webView()->isLoading());
    EXPECT_FALSE(c->activityIndicatorView()->isAnimating());
    EXPECT_TRUE(c->activityIndicatorView()->isHidden());
    EXPECT_TRUE(c->webView()->scalesPageToFit());
}

TEST_F(KXWebViewControllerTest, FileAddressIsRefusedAndTheIndicatorKeepsTurning) {
    KXWebViewController* c = KXWebViewController::controllerWithURL("file:///etc/passwd");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(c->activityIndicatorView()->isAnimating());  // only a finished load stops it
}

TEST_F(KXWebViewControllerTest, LoadViewCentresTheIndicatorAndFollowsResizes) {
    KXWebViewController* c = KXWebViewController::controllerWithURL("https://obel.example/");
    EXPECT_EQ(c->controllerView(), nullptr);
    c->loadView();
    EXPECT_EQ(c->controllerView(), c->webView());
    EXPECT_EQ(c->activityIndicatorView()->superview(), c->webView());
    // The web view has no size yet, so centring the 20 × 20 indicator gives 0 - 10 = -10 on both
    // axes.
    EXPECT_TRUE(CGRectEqualToRect(c->activityIndicatorView()->frame(), CGRectMake(-10, -10, 20, 20)));
    // Resizing alone must move the indicator: 320 / 2 - 10 = 150 and 460 / 2 - 10 = 220.
    c->webView()->setFrame(CGRectMake(0, 0, 320, 460));
    EXPECT_TRUE(CGRectEqualToRect(c->activityIndicatorView()->frame(), CGRectMake(150, 220, 20, 20)));
}

struct PopoverCase {
    const char* version;
    float width, height;
};
class KXWebViewPopover : public ::testing::TestWithParam<PopoverCase> {};

TEST_P(KXWebViewPopover, SizeFromSystemVersion) {
    AutoreleasePool pool;
    const CGSize s = KXWebViewController::popoverSizeForSystemVersion(KXVersion::versionWithGunVersion(GetParam().version));
    EXPECT_FLOAT_EQ(s.width, GetParam().width);
    EXPECT_FLOAT_EQ(s.height, GetParam().height);
}

// The size changes between 3.1.9, which gives zero, and 3.2.0. The 6.1 row shows that the major
// number decides first, although its minor number is below 2.
INSTANTIATE_TEST_SUITE_P(Table, KXWebViewPopover,
                         ::testing::Values(PopoverCase{"3.1.9", 0, 0}, PopoverCase{"3.2.0", 320, 460},
                                           PopoverCase{"3.2.1", 320, 460}, PopoverCase{"6.1", 320, 460},
                                           PopoverCase{"2.0", 0, 0}));

}  // namespace

/*
 * Exercises the small overlay views one group at a time: badge, grid, paging strip, shadowed
 * image, link label, battery, time label and badged bar button. Outside sources are replaced
 * through hooks: a recording URL opener, a battery reader or folder, and a clock function for the
 * time labels. Polling and ticking run on the overlay's clock, so they advance only when a test
 * calls step. The URL and battery hooks are shared by the whole process, and the fixtures that set
 * them clear them again in TearDown.
 */
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "KXDialogFixture.h"
#include "KXUIViews.h"
#include "TempAppHome.h"
#include "platform/RasterImage.h"
#include "platform/URLOpener.h"
#include "support/NSNotificationCenter.h"

namespace {

// Each byte is 200, alpha included; the tests use these images only for their size and identity.
// The cast to size_t comes first so that the product is not computed in 32 bits.
UIImage* solidImage(uint32_t w, uint32_t h) {
    return UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(w, h, std::vector<uint8_t>(std::size_t(w) * h * 4, 200)));
}

// Views with the fixed metrics: bold 14 is 7 points a character (setFont changes it).
using KXUIViewsTest = KXDialogFixture;

// A plain zero is ignored and the earlier number stays; the second argument lets zero through.
// Negative numbers are shown as they are.
TEST_F(KXUIViewsTest, BadgeNumberZeroKeepsTheOldTextUnlessShownWhenZero) {
    KXUIBadgeView* b = KXUIBadgeView::viewWithFrame(CGRectMake(0, 0, 60, 40));
    b->setBadgeNumber(5);
    EXPECT_EQ(b->labelText()->text(), "5");
    b->setBadgeNumber(0);
    EXPECT_EQ(b->labelText()->text(), "5");
    b->setBadgeNumber(0, true);
    EXPECT_EQ(b->labelText()->text(), "0");
    b->setBadgeNumber(-2);
    EXPECT_EQ(b->labelText()->text(), "-2");
}

TEST_F(KXUIViewsTest, BadgeWithoutTextHasZeroFrames) {
    KXUIBadgeView* b = KXUIBadgeView::viewWithFrame(CGRectMake(0, 0, 60, 40));
    // A text is set first, so the zero frames below come from clearing it and not from a badge
    // that was never laid out.
    b->setBadgeText("7");
    b->setBadgeText("");
    EXPECT_TRUE(CGRectEqualToRect(b->labelText()->frame(), CGRectZero));
    EXPECT_TRUE(CGRectEqualToRect(b->imageViewBackground()->frame(), CGRectZero));
}

struct BadgeWidthCase {
    float fontSize;
    const char* text;
    float labelWidth, backgroundWidth;
};
class KXUIBadgeWidth : public KXUIViewsTest, public ::testing::WithParamInterface<BadgeWidthCase> {};

// The background is as wide as the text plus 19.5, but at least 26. One character at size 12 is 6
// wide: 25.5 becomes 26. At 13 the sum is exactly 26, and at 14 it passes the minimum with 26.5.
// The result is centred in the 100 point view.
TEST_P(KXUIBadgeWidth, BackgroundIs26OrTextPlus19AndAHalf) {
    const auto& c = GetParam();
    KXUIBadgeView* b = KXUIBadgeView::viewWithFrame(CGRectMake(0, 0, 100, 40));
    b->labelText()->setFont("Helvetica-Bold", c.fontSize);
    b->setBadgeText(c.text);
    EXPECT_FLOAT_EQ(b->labelText()->frame().size.width, c.labelWidth);
    EXPECT_FLOAT_EQ(b->imageViewBackground()->frame().size.width, c.backgroundWidth);
    EXPECT_FLOAT_EQ(b->imageViewBackground()->frame().size.height, KXUIBadgeView::kBadgeImageHeight);
    EXPECT_FLOAT_EQ(b->imageViewBackground()->frame().origin.x, (100 - c.backgroundWidth) / 2);
}

INSTANTIATE_TEST_SUITE_P(Table, KXUIBadgeWidth,
                         ::testing::Values(BadgeWidthCase{12, "5", 6, 26}, BadgeWidthCase{13, "5", 6.5f, 26},
                                           BadgeWidthCase{14, "5", 7, 26.5f}, BadgeWidthCase{10, "12345678", 40, 59.5f},
                                           BadgeWidthCase{10, "1234567890", 50, 69.5f}));

TEST_F(KXUIViewsTest, BadgeTextWiderThanTheLimitIsCutInTheMiddle) {
    KXUIBadgeView* b = KXUIBadgeView::viewWithFrame(CGRectMake(0, 0, 100, 40));
    b->labelText()->setFont("Helvetica-Bold", 10);
    b->setBadgeText("ABCDEFGHIJKLMNOPQRST");  // 100 points
    EXPECT_EQ(b->labelText()->text(), "ABCDE\u2026QRST");  // ten characters: 50 points
    EXPECT_FLOAT_EQ(b->labelText()->frame().size.width, 50);
    EXPECT_EQ(b->badgeText(), "ABCDEFGHIJKLMNOPQRST");
    // Thirty points hold six characters: the ellipsis, three from the start and two from the end,
    // so the start gets the odd one. The new cut is made at once and from the full text, not from
    // the one already shortened.
    b->setMaxTextWidth(30);
    EXPECT_EQ(b->labelText()->text(), "ABC\u2026ST");
}

TEST_F(KXUIViewsTest, GridCentresByRowAndColumn) {
    KXUIGridView* g = KXUIGridView::viewWithFrame(CGRectMake(0, 0, 320, 200));
    EXPECT_EQ(g->columns(), 1u);
    EXPECT_EQ(g->rows(), 0u);
    g->setColumns(3);
    for (int i = 0; i < 7; ++i) g->addGridSubview(UIView::viewWithFrame(CGRectMake(0, 0, 30, 20)));
    // Rows are rounded up: seven views in three columns fill two rows and start a third.
    EXPECT_EQ(g->rows(), 3u);
    g->layoutSubviews();
    const std::vector<UIView*> v = g->subviews();
    // These centres fit three cells 44 wide with four equal gaps of (320 - 132) / 4 = 47: the
    // first is 47 + 22 = 69 and each next one is 91 further right.
    const float xs[3] = {69, 160, 251};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(v[std::size_t(i)]->center().x, xs[i % 3]) << i;
        EXPECT_FLOAT_EQ(v[std::size_t(i)]->center().y, 22 + 44 * (i / 3)) << i;
        EXPECT_FLOAT_EQ(v[std::size_t(i)]->frame().size.width, 30);  // sizes unchanged
    }
    EXPECT_FLOAT_EQ(v[6]->center().y, 110);
    g->reset();
    EXPECT_TRUE(g->subviews().empty());
    EXPECT_EQ(g->rows(), 3u);  // not recounted
    // Adding a view recounts the rows from the views now present, so the old count of 3 gives way
    // to 1.
    g->addGridSubview(UIView::viewWithFrame(CGRectMake(0, 0, 30, 20)));
    EXPECT_EQ(g->rows(), 1u);
}

struct PagingCase {
    float offset;
    int32_t page;
};
class KXUIPagingTrack : public KXUIViewsTest, public ::testing::WithParamInterface<PagingCase> {};

// The nearest page wins, and a tie goes to the later one. With pages 320 wide, 159 is still page 0
// and 160 is page 1; 479 is page 1 and 480 is page 2.
TEST_P(KXUIPagingTrack, PageSwitchesHalfWay) {
    KXUIPagingView* p = KXUIPagingView::viewWithFrame(CGRectMake(0, 0, 320, 220));
    for (int i = 0; i < 3; ++i) p->addPage(UIView::viewWithFrame(CGRectMake(0, 0, 100, 100)));
    p->layoutSubviews();
    p->scrollView()->setContentOffset(CGPointMake(GetParam().offset, 0));
    EXPECT_EQ(p->pageControl()->currentPage(), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(Table, KXUIPagingTrack,
                         ::testing::Values(PagingCase{150, 0}, PagingCase{159, 0}, PagingCase{160, 1}, PagingCase{170, 1},
                                           PagingCase{479, 1}, PagingCase{480, 2}, PagingCase{0, 0}));

TEST_F(KXUIViewsTest, PagingLayoutAndThePageControl) {
    KXUIPagingView* p = KXUIPagingView::viewWithFrame(CGRectMake(0, 0, 320, 220));
    for (int i = 0; i < 3; ++i) p->addPage(UIView::viewWithFrame(CGRectMake(0, 0, 100, 100)));
    p->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(p->scrollView()->frame(), CGRectMake(0, 0, 320, 200)));
    EXPECT_TRUE(CGRectEqualToRect(p->pageControl()->frame(), CGRectMake(0, 200, 320, 20)));
    EXPECT_FLOAT_EQ(p->scrollView()->scrollContentSize().width, 960);
    // Each page is centred in its own 320 × 200 slot: x is (320 - 100) / 2 = 110 plus one page
    // width, y is (200 - 100) / 2 = 50.
    EXPECT_TRUE(CGRectEqualToRect(p->pages()[1]->frame(), CGRectMake(110 + 320, 50, 100, 100)));
    EXPECT_EQ(p->pageControl()->numberOfPages(), 3);
    // Page 5 of 3: nowhere to go, but the control is in charge now.
    p->pageControl()->setCurrentPage(5);
    // The control's page is taken as the target. The flag that puts the control in charge is set
    // even when the page is out of range, while the offset stays at 0.
    p->didChangePage(p->pageControl());
    EXPECT_TRUE(p->usingPageControl());
    EXPECT_FLOAT_EQ(p->scrollView()->contentOffset().x, 0);
    p->pageControl()->setCurrentPage(2);
    p->didChangePage(p->pageControl());
    EXPECT_FLOAT_EQ(p->scrollView()->contentOffset().x, 640);
    EXPECT_EQ(p->pageControl()->currentPage(), 2);  // scrolling does not move the control while it leads
    // A drag by the user hands the lead back to the strip; until then scrolling would not update
    // the current page.
    p->scrollViewWillBeginDragging();
    EXPECT_FALSE(p->usingPageControl());
    p->removeAllPages();
    EXPECT_TRUE(p->pages().empty());
    EXPECT_EQ(p->pageControl()->numberOfPages(), 3);  // left as it was
}

// The strip's node is as big as its frame, like every view's node, and the scrolled size is a size of its
// own: a page is drawn where its frame says, and a new frame of the strip keeps how far it can be dragged.
TEST_F(KXUIViewsTest, PagingStripKeepsItsNodeSizeApartFromTheScrolledSize) {
    KXUIPagingView* p = KXUIPagingView::viewWithFrame(CGRectMake(0, 0, 320, 220));
    for (int i = 0; i < 3; ++i) p->addPage(UIView::viewWithFrame(CGRectMake(0, 0, 100, 100)));
    p->layoutSubviews();
    KXUIPagingScrollView* strip = p->scrollView();
    // Read through the node base, contentSize is the size of the strip's node, which must not be
    // mixed up with scrollContentSize.
    const CCNode* stripNode = strip;
    EXPECT_FLOAT_EQ(stripNode->contentSize().width, 320);
    EXPECT_FLOAT_EQ(stripNode->contentSize().height, 200);
    EXPECT_FLOAT_EQ(strip->scrollContentSize().width, 960);
    EXPECT_FLOAT_EQ(strip->scrollContentSize().height, 200);
    // Page 1's frame is (430, 50, 100, 100) in the strip, the strip's (0, 0, 320, 200) in the 220 high
    // paging view: the page's lower-left corner lies at (430, 220 - 200 + 200 - 50 - 100) = (430, 70) there.
    const CGPoint corner = p->pages()[1]->convertToWorldSpace(CGPointZero);
    const CGPoint expected = p->convertToWorldSpace(CGPointMake(430, 70));
    EXPECT_FLOAT_EQ(corner.x, expected.x);
    EXPECT_FLOAT_EQ(corner.y, expected.y);

    strip->setFrame(CGRectMake(0, 0, 300, 180));
    EXPECT_FLOAT_EQ(stripNode->contentSize().width, 300);
    EXPECT_FLOAT_EQ(stripNode->contentSize().height, 180);
    EXPECT_FLOAT_EQ(strip->scrollContentSize().width, 960);
    // A drag far to the left stops at the last page: 960 - 300.
    ASSERT_TRUE(strip->touchBegan(CGPointMake(290, 90)));
    // The finger goes 2290 points left, far more than the strip can scroll, so the offset is held
    // at its upper limit.
    strip->touchMoved(CGPointMake(-2000, 90));
    EXPECT_FLOAT_EQ(strip->contentOffset().x, 660);
    // The same touch, now far to the right of where it began: the offset stops at 0 and does not
    // go negative.
    strip->touchMoved(CGPointMake(2000, 90));
    EXPECT_FLOAT_EQ(strip->contentOffset().x, 0);
}

TEST_F(KXUIViewsTest, ShadowedImageSizesByTheOffset) {
    KXUIShadowedImageView* v = KXUIShadowedImageView::viewWithImage(solidImage(100, 50));
    EXPECT_FLOAT_EQ(v->frame().size.width, 102);
    EXPECT_FLOAT_EQ(v->frame().size.height, 52);
    EXPECT_TRUE(CGRectEqualToRect(v->imageRect(), CGRectMake(0, 2, 100, 50)));
    v->setShadowOffset(CGSizeMake(-3, 4));
    // The size grows by the absolute value of each offset: 100 + 3 and 50 + 4. In the image
    // rectangle a negative dx becomes the x, whereas a positive one leaves it at 0; the y is dy.
    EXPECT_FLOAT_EQ(v->frame().size.width, 103);
    EXPECT_FLOAT_EQ(v->frame().size.height, 54);
    EXPECT_TRUE(CGRectEqualToRect(v->imageRect(), CGRectMake(-3, 4, 100, 50)));
    EXPECT_FLOAT_EQ(v->shadowBlur(), 1);
}

// Records both callbacks separately, the click and the question whether to open the address, and
// gives the same answer to each question.
class LinkDelegate : public KXUIURLLabelDelegate {
public:
    explicit LinkDelegate(bool answers) : _answers(answers) {}
    void didClickInside(KXUIURLLabel*) override { ++clicks; }
    bool label(KXUIURLLabel*, const std::string& url) override {
        asked.push_back(url);
        return _answers;
    }
    int clicks = 0;
    std::vector<std::string> asked;

private:
    bool _answers;
};
// Leaves label() to the base class, so the tests see what happens when a delegate takes clicks but
// never answers the question.
class SilentLinkDelegate : public KXUIURLLabelDelegate {
public:
    void didClickInside(KXUIURLLabel*) override { ++clicks; }
    int clicks = 0;
};

class KXUIURLLabelTest : public KXUIViewsTest {
protected:
    void SetUp() override {
        KXUIViewsTest::SetUp();
        // Catches addresses in a list instead of handing them to the system. Returning true
        // reports each one as opened.
        platform::setURLOpenerBackend([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        link = KXUIURLLabel::labelWithText("obel.example", "Helvetica", 14);
        link->setFrame(CGRectMake(0, 0, 120, 20));
        link->setUrl("https://obel.example/help");
        link->setUserInteractionEnabled(true);
    }
    void TearDown() override {
        // The recorder captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        platform::setURLOpenerBackend({});
        KXUIViewsTest::TearDown();
    }
    std::vector<std::string> opened;
    KXUIURLLabel* link = nullptr;
};

TEST_F(KXUIURLLabelTest, OpensOnlyWhenTheDelegateAgrees) {
    LinkDelegate yes(true);
    link->setDelegate(&yes);
    ASSERT_TRUE(link->touchBegan(CGPointMake(10, 10)));
    link->touchEnded(CGPointMake(11, 10));
    EXPECT_EQ(opened, std::vector<std::string>{"https://obel.example/help"});
    EXPECT_EQ(yes.clicks, 1);
    EXPECT_FALSE(link->clicking());
    LinkDelegate no(false);
    link->setDelegate(&no);
    link->touchBegan(CGPointMake(10, 10));
    link->touchEnded(CGPointMake(10, 10));
    // The refusing delegate was asked, so the address was held back by its answer and not by a
    // missed touch.
    EXPECT_EQ(no.asked.size(), 1u);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(KXUIURLLabelTest, TouchEndingOutsideOpensNothing) {
    LinkDelegate yes(true);
    link->setDelegate(&yes);
    link->touchBegan(CGPointMake(10, 10));
    EXPECT_TRUE(link->clicking());
    // The label is only 20 high, so y 40 is outside. The click is dropped before the delegate
    // hears of it, and the clicking state still ends.
    link->touchEnded(CGPointMake(10, 40));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(yes.clicks, 0);
    EXPECT_FALSE(link->clicking());
}

TEST_F(KXUIURLLabelTest, DelegateWithoutTheAnswerNeverOpens) {
    SilentLinkDelegate silent;
    link->setDelegate(&silent);
    link->touchBegan(CGPointMake(10, 10));
    link->touchEnded(CGPointMake(10, 10));
    EXPECT_EQ(silent.clicks, 1);
    EXPECT_TRUE(opened.empty());
}

TEST_F(KXUIURLLabelTest, NoTouchesUntilSwitchedOnAndOnlyWebAddresses) {
    LinkDelegate yes(true);
    link->setDelegate(&yes);
    link->setUserInteractionEnabled(false);
    EXPECT_FALSE(link->touchBegan(CGPointMake(10, 10)));
    link->setUserInteractionEnabled(true);
    // The delegate would agree, so the empty list shows that the address itself is refused when it
    // is not a web address.
    link->setUrl("file:///etc/passwd");
    link->touchBegan(CGPointMake(10, 10));
    link->touchEnded(CGPointMake(10, 10));
    EXPECT_TRUE(opened.empty());
}

class BatteryPictures : public KXUIBatteryViewImageSource {
public:
    UIImage* batteryBorderImage() override { return border.get(); }
    UIImage* batteryLevelImage() override { return level.get(); }
    // The area of a full level bar. The view keeps its x of 3 and scales its width of 40 by the
    // level.
    CGRect boundsOfBatteryLevelImage(const CGRect&) override { return CGRectMake(3, 2, 40, 16); }
    UIImage* batteryStateChargingImage() override { return charging.get(); }
    UIImage* batteryStateFullImage() override { return full.get(); }
    // Held for the life of the object, so the tests can compare image pointers with what the view
    // shows.
    Ref<UIImage> border{solidImage(50, 20)}, level{solidImage(40, 16)}, charging{solidImage(10, 12)}, full{solidImage(12, 12)};
};

struct BatteryCase {
    float level;
    int32_t state;
    float levelWidth;
    int stateImage;  // 0 none, 1 charging, 2 full
};
class KXUIBatteryTable : public KXUIViewsTest, public ::testing::WithParamInterface<BatteryCase> {
protected:
    void TearDown() override {
        // The reader is global; left in place, it would feed this row's values to later tests.
        KXSetBatteryReader({});
        KXUIViewsTest::TearDown();
    }
};

TEST_P(KXUIBatteryTable, LevelBarAndStateImage) {
    const auto& c = GetParam();
    // Installed before the view is made, so the view's first reading already gives this row's
    // values. The lambda keeps its own copy of the row.
    KXSetBatteryReader([c] { return KXBatteryStatus{c.level, c.state}; });
    BatteryPictures pics;
    KXUIBatteryView* v = KXUIBatteryView::viewWithFrame(CGRectMake(0, 0, 50, 20));
    v->setImageSource(&pics);
    EXPECT_FLOAT_EQ(v->imageViewBatteryLevel()->frame().size.width, c.levelWidth);
    EXPECT_FLOAT_EQ(v->imageViewBatteryLevel()->frame().origin.x, 3);
    UIImage* expected = c.stateImage == 1 ? pics.charging.get() : c.stateImage == 2 ? pics.full.get() : nullptr;
    EXPECT_EQ(v->imageViewBatteryState()->image(), expected);
    // Without a source the view has no pictures to show, and those it had are taken away at once.
    v->setImageSource(nullptr);
    EXPECT_EQ(v->imageViewBatteryState()->image(), nullptr);
    EXPECT_EQ(v->imageViewBatteryBorder()->image(), nullptr);
}

// The bar is 40 times the level: 0.5 gives 20 and 0.25 gives 10, while the unknown level -1 gives
// 0 and not a negative width. State 2 shows the charging image, 3 the full one, and 0 and 1 none.
INSTANTIATE_TEST_SUITE_P(Table, KXUIBatteryTable,
                         ::testing::Values(BatteryCase{-1, 0, 0, 0}, BatteryCase{0.5f, 1, 20, 0}, BatteryCase{1, 3, 40, 2},
                                           BatteryCase{0.25f, 2, 10, 1}, BatteryCase{0, 2, 0, 1}));

// The battery from a fixture folder standing in for the system's power-supply folder.
class KXUIBatteryFolder : public KXUIViewsTest {
protected:
    void SetUp() override {
        KXUIViewsTest::SetUp();
        std::filesystem::create_directories(folder());
        KXSetPowerSupplyFolder(folder());
    }
    void TearDown() override {
        // The setting outlives a single test, so it is reset here and does not keep pointing into
        // this fixture's temporary home.
        KXSetPowerSupplyFolder("");
        KXUIViewsTest::TearDown();
    }
    std::string folder() const { return home.root() + "/power_supply"; }
    // Writes one battery as a folder of small text files, each ending in a newline. Calling it
    // again replaces the values, which is how the tests simulate a change.
    void battery(const std::string& capacity, const std::string& status) {
        const std::string b = folder() + "/BAT0";
        std::filesystem::create_directories(b);
        put(b + "/type", "Battery\n");
        put(b + "/capacity", capacity + "\n");
        put(b + "/status", status + "\n");
    }
    TempAppHome home;
};

TEST_F(KXUIBatteryFolder, UnknownWithoutABattery) {
    // An entry that is no battery is passed over, and the reading stays unknown: level -1 and
    // state 0.
    put(folder() + "/AC", "");
    EXPECT_FLOAT_EQ(KXCurrentBattery().level, -1);
    EXPECT_EQ(KXCurrentBattery().state, 0);
    // A folder that does not exist reads the same as one without a battery.
    KXSetPowerSupplyFolder(folder() + "/none");
    EXPECT_FLOAT_EQ(KXCurrentBattery().level, -1);
}

TEST_F(KXUIBatteryFolder, TheViewShowsTheFoldersBatteryAndFollowsItsChanges) {
    battery("75", "Charging");
    EXPECT_FLOAT_EQ(KXCurrentBattery().level, 0.75f);
    EXPECT_EQ(KXCurrentBattery().state, 2);
    BatteryPictures pics;
    KXUIBatteryView* v = KXUIBatteryView::viewWithFrame(CGRectMake(0, 0, 50, 20));
    // Making the view is enough to switch monitoring on; the test never asks for it.
    EXPECT_TRUE(KXBatteryMonitoringEnabled());
    v->setImageSource(&pics);
    EXPECT_FLOAT_EQ(v->imageViewBatteryLevel()->frame().size.width, 30);  // 0.75 of 40
    EXPECT_EQ(v->imageViewBatteryState()->image(), pics.charging.get());
    // The device reads the battery again every 5 s of the overlay's clock and tells what changed.
    battery("100", "Full");
    step(kBatteryPollSeconds - 0.01);
    // The files have changed, but the interval is 0.01 s short of complete, so the view still
    // shows the old level.
    EXPECT_FLOAT_EQ(v->imageViewBatteryLevel()->frame().size.width, 30);
    step(0.01);
    EXPECT_FLOAT_EQ(v->imageViewBatteryLevel()->frame().size.width, 40);
    EXPECT_EQ(v->imageViewBatteryState()->image(), pics.full.get());
    battery("40", "Discharging");
    step(kBatteryPollSeconds);
    EXPECT_FLOAT_EQ(v->imageViewBatteryLevel()->frame().size.width, 16);
    // Discharging has no picture of its own, so the full image is removed and not kept.
    EXPECT_EQ(v->imageViewBatteryState()->image(), nullptr);
}

TEST_F(KXUIBatteryFolder, MonitoringPostsOnlyWhatChanged) {
    battery("50", "Discharging");
    int levels = 0, states = 0;
    NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
    NSObject* l = c->addObserverForName(kUIDeviceBatteryLevelDidChangeNotification, nullptr, [&](NSNotification*) { ++levels; });
    NSObject* s = c->addObserverForName(kUIDeviceBatteryStateDidChangeNotification, nullptr, [&](NSNotification*) { ++states; });
    KXSetBatteryMonitoringEnabled(true);
    step(kBatteryPollSeconds);
    // The values present when monitoring was switched on count as already known, so the first poll
    // has nothing to tell.
    EXPECT_EQ(levels + states, 0);
    battery("49", "Discharging");
    step(kBatteryPollSeconds);
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(states, 0);
    battery("49", "Charging");
    step(kBatteryPollSeconds);
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(states, 1);
    // Switched off, nothing more is read or told.
    KXSetBatteryMonitoringEnabled(false);
    EXPECT_FALSE(KXBatteryMonitoringEnabled());
    battery("10", "Discharging");
    step(kBatteryPollSeconds * 2);
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(states, 1);
    // The observers' lambdas refer to the local counters, so they must be gone before the test
    // returns.
    c->removeObserver(l);
    c->removeObserver(s);
}

// The formatter's styles, in the C locale, at 14:07:09 on Tuesday 5 March 2024 (local time).
struct TimeStyleCase {
    const char* name;
    // Style numbers for each part: 0 none, 1 short, 2 medium, 3 long, 4 full.
    uint32_t date, time;
    const char* text;
};
class KXUITimeLabelStyles : public KXUIViewsTest, public ::testing::WithParamInterface<TimeStyleCase> {
protected:
    static std::time_t moment() {
        std::tm tm{};
        // tm counts years from 1900 and months from 0, so 124 is 2024 and 2 is March.
        tm.tm_year = 124, tm.tm_mon = 2, tm.tm_mday = 5, tm.tm_hour = 14, tm.tm_min = 7, tm.tm_sec = 9;
        // Lets mktime decide on daylight saving. As the fields are local time, the expected texts
        // hold in whatever zone the tests run.
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }
    KXUITimeLabel* label() {
        KXUITimeLabel* l = KXUITimeLabel::labelWithFrame(CGRectMake(0, 0, 200, 20), 1);
        // A locale of its own keeps month names and field order independent of the user's
        // settings, and the fixed clock below makes the text repeatable.
        l->setLocale("C");
        l->setClock([] { return moment(); });
        l->update();
        return l;
    }
};

TEST_P(KXUITimeLabelStyles, TheDateThenTheTime) {
    const auto& c = GetParam();
    KXUITimeLabel* l = label();
    EXPECT_EQ(l->text(), "14:07") << "no date and the short time at first";
    l->setDateStyle(c.date);
    l->setTimeStyle(c.time);
    EXPECT_EQ(l->text(), "14:07") << "the setters do not redraw";
    // One second is this label's interval, so this step brings the tick that applies the new
    // styles.
    step(1);
    EXPECT_EQ(l->text(), c.text);
}

// With both styles set, the date comes first and a space joins the two; a part with style 0 leaves
// no stray space. A style above 4 counts as none, so date 5 with time 1 gives only "14:07".
INSTANTIATE_TEST_SUITE_P(Table, KXUITimeLabelStyles,
                         ::testing::Values(TimeStyleCase{"ShortTime", 0, 1, "14:07"}, TimeStyleCase{"MediumTime", 0, 2, "14:07:09"},
                                           TimeStyleCase{"ShortDate", 1, 0, "03/05/24"},
                                           TimeStyleCase{"MediumDate", 2, 0, "Mar 5, 2024"},
                                           TimeStyleCase{"LongDate", 3, 0, "March 5, 2024"},
                                           TimeStyleCase{"FullDate", 4, 0, "Tuesday, March 5, 2024"},
                                           TimeStyleCase{"ShortBoth", 1, 1, "03/05/24 14:07"},
                                           TimeStyleCase{"MediumBoth", 2, 2, "Mar 5, 2024 14:07:09"},
                                           TimeStyleCase{"Neither", 0, 0, ""},
                                           TimeStyleCase{"BeyondFullIsNone", 5, 1, "14:07"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KXUITimeLabelStyles, LongAndFullTimesNameTheZone) {
    KXUITimeLabel* l = label();
    l->setTimeStyle(KXUITimeLabel::kStyleLong);
    l->update();
    // The zone's name depends on the machine, so the test asks only that something follows the
    // seconds.
    ASSERT_GT(l->text().size(), std::string("14:07:09 ").size());
    EXPECT_EQ(l->text().substr(0, 9), "14:07:09 ");
    const std::string longText = l->text();
    l->setTimeStyle(KXUITimeLabel::kStyleFull);
    l->update();
    EXPECT_EQ(l->text(), longText);
}

// A locale change reaches the label: it redraws at once (before its next tick) in the user's locale, unless
// it has a locale of its own; a label that is gone leaves no registration behind.
TEST_F(KXUITimeLabelStyles, ALocaleChangeRedrawsALabelFollowingTheUsersLocale) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    const std::size_t before = center->observerCount();
    {
        // The pool's end releases both labels, which is what lets the observer count return to its
        // starting value.
        AutoreleasePool pool;
        std::time_t now = moment();
        KXUITimeLabel* user = KXUITimeLabel::labelWithFrame(CGRectMake(0, 0, 200, 20), 60);
        KXUITimeLabel* own = label();
        EXPECT_EQ(center->observerCount(), before + 2) << "each label registers once";
        user->setClock([&now] { return now; });
        own->setClock([&now] { return now; });
        user->update();
        own->update();
        const std::string userAt1407 = user->text(), ownAt1407 = own->text();
        EXPECT_EQ(ownAt1407, "14:07");
        now += 3600;  // 15:07; neither label ticks in between
        center->postNotificationName(kNSCurrentLocaleDidChangeNotification, nullptr);
        // The user's locale may write the time in any form, so the label is compared only with its
        // own earlier text.
        EXPECT_NE(user->text(), userAt1407) << "redrawn at the change";
        EXPECT_FALSE(user->useCustomLocale());
        const std::string redrawn = user->text();
        user->update();
        EXPECT_EQ(user->text(), redrawn) << "in the locale it follows";
        EXPECT_EQ(own->text(), ownAt1407) << "a label with its own locale keeps it and waits for its tick";
        // Another notification reaches neither.
        now += 3600;
        center->postNotificationName("SomethingElseDidChange", nullptr);
        EXPECT_EQ(user->text(), redrawn);
    }
    EXPECT_EQ(center->observerCount(), before) << "released labels unregister";
    // Posted once more with the labels gone: a registration left behind would be called here for a
    // freed label.
    center->postNotificationName(kNSCurrentLocaleDidChangeNotification, nullptr);
}

TEST_F(KXUITimeLabelStyles, APatternAndAStyleReplaceEachOther) {
    KXUITimeLabel* l = label();
    l->setFormat("%Y");
    l->update();
    EXPECT_EQ(l->text(), "2024");
    // Setting one style drops the pattern and brings both styles back; the time style was never
    // changed, so it is still short.
    l->setDateStyle(KXUITimeLabel::kStyleShort);  // the styles again: short date, short time
    l->update();
    EXPECT_EQ(l->text(), "03/05/24 14:07");
    EXPECT_EQ(l->format(), "%m/%d/%y %H:%M");
    l->setFormat("%H");
    l->update();
    EXPECT_EQ(l->text(), "14");
    // A pattern overrides the styles without erasing them: the date style set earlier can still be
    // read.
    EXPECT_EQ(l->dateStyle(), KXUITimeLabel::kStyleShort);
}

TEST_F(KXUIViewsTest, TimeLabelRefreshesOnTheClockAndEndsWithTheLabel) {
    std::time_t t = 1700000000;
    const std::size_t tasks = overlay->taskCount();
    KXUITimeLabel* l = nullptr;
    {
        AutoreleasePool pool;
        l = KXUITimeLabel::labelWithFrame(CGRectMake(0, 0, 100, 20), 1);
        // The pool drops its reference at the end of the block, leaving this one as the only one.
        // The release further down therefore really frees the label.
        l->retain();
    }
    ASSERT_EQ(l->retainCount(), 1u);
    l->setClock([&t] { return t; });
    // "%s" prints the seconds since the epoch, so the text shows the clock's value directly,
    // whatever the time zone.
    l->setFormat("%s");
    l->update();
    EXPECT_EQ(l->text(), "1700000000");
    EXPECT_EQ(overlay->taskCount(), tasks + 1);
    t += 60;
    // Half of the 1 s interval: the clock has moved on by a minute, but the label does not look at
    // it before its tick.
    step(0.5);
    EXPECT_EQ(l->text(), "1700000000");
    step(0.5);
    EXPECT_EQ(l->text(), "1700000060");
    l->setLocale("C");
    EXPECT_TRUE(l->useCustomLocale());
    l->release();  // freed: its ticker goes with it
    step(1);
    EXPECT_EQ(overlay->taskCount(), tasks);
}

TEST_F(KXUIViewsTest, BadgedBarButtonPlacesItsBadgeAtTheButtonsRightEdge) {
    int taps = 0;
    KXUIBadgedBarButtonItem* item = KXUIBadgedBarButtonItem::itemWithImage(solidImage(30, 24), [&] { ++taps; });
    KXUIBadgedBarButtonItemView* v = item->customView();
    v->setFrame(CGRectMake(0, 0, 44, 44));
    v->layoutSubviews();
    // The button takes the image's size and is centred: (44 - 30) / 2 = 7 and (44 - 24) / 2 = 10.
    EXPECT_TRUE(CGRectEqualToRect(v->button()->frame(), CGRectMake(7, 10, 30, 24)));
    EXPECT_TRUE(CGRectEqualToRect(item->badgeView()->frame(), CGRectMake(30, 10, 0, 0)));
    ASSERT_TRUE(v->touchBegan(CGPointMake(20, 20)));
    v->touchEnded(CGPointMake(20, 20));
    EXPECT_EQ(taps, 1);
    // This point is inside the 44 × 44 view but outside the button, which starts at (7, 10), so
    // the touch is not taken.
    EXPECT_FALSE(v->touchBegan(CGPointMake(2, 2)));
}

}  // namespace

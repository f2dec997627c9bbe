#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCUIExhibitionLayer.h"
#include "nodes/CCLayer.h"

namespace exhibitiontest {

constexpr float kFrame = 1.0f / 60;

// Every delegate operation, recorded in order as "<event> <index>".
class EventRecorder : public KXCUIExhibitionLayerDelegate {
public:
    void scrollLayerRollingWillBegin(KXCUIScrollLayer*) override { events.push_back("willBegin"); }
    void scrollLayerRollingDidEnd(KXCUIScrollLayer*) override { events.push_back("scrollEnd"); }
    void willStartRollPage(KXCUIExhibitionLayer* l) override { add("willStart", l->currentPageIndex()); }
    void didEndRollPage(KXCUIExhibitionLayer* l) override { add("end", l->currentPageIndex()); }
    void didChangePageIndex(KXCUIExhibitionLayer* l) override { add("change", l->currentPageIndex()); }
    void didTapInPage(KXCUIExhibitionLayer*, int i) override { add("tap", i); }
    void didTouchDownInside(KXCUIExhibitionLayer*, int i) override { add("down", i); }
    void didTouchMovedInside(KXCUIExhibitionLayer*, int i) override { add("moved", i); }
    void add(const char* what, long i) { events.push_back(std::string(what) + " " + std::to_string(i)); }
    size_t count(const std::string& e) const {
        size_t n = 0;
        for (const auto& x : events) n += x == e;
        return n;
    }
    std::vector<std::string> events;
};

// A carousel of `pages` colour pages of the given size.
KXCUIExhibitionLayer* makeCarousel(float margin, float scale, int pages, CGSize pageSize) {
    auto* c = KXCUIExhibitionLayer::layerWithMargin(margin, scale);
    for (int i = 0; i < pages; ++i)
        c->addPageNode(CCLayerColor::layerWithColor(ccc4(uint8_t(40 * i), 80, 160, 255), pageSize.width, pageSize.height));
    return c;
}

class ExhibitionLayerTest : public ctltest::ControlsFixture {
protected:
    // Adds the carousel to the running scene and lets it roll onto `page` (state 5).
    void restOn(KXCUIExhibitionLayer* c, uint32_t page) {
        c->setDelegate(&recorder);
        c->setCurrentPageIndex(page);
        scene->addChild(c);
        if (!started) {
            start();
            started = true;
        }
        tick(kFrame, 60);
        ASSERT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateOnPage);
        ASSERT_EQ(c->currentPageIndex(), page);
        ASSERT_NEAR(c->contentLayer()->position().x, c->positionForPage(page).x, 0.04f);
        recorder.events.clear();
    }
    // A tap at a GL point, then frames enough for any roll to rest; clock advanced well apart.
    void tap(float x, float y) {
        down(x, y, clock);
        up(x, y, clock + 0.05);
        clock += 1.0;
        tick(kFrame, 30);
    }
    EventRecorder recorder;
    double clock = 10.0;
    bool started = false;
};

// Construction: indicators off, the direction left as both axes (setDirection is ignored), impulses 25, page 0,
// rolling model 0, and a transparent black colour layer as content.
TEST_F(ExhibitionLayerTest, StartsWithTheDefaultsAndIgnoresSetDirection) {
    auto* c = KXCUIExhibitionLayer::layerWithMargin(235, 0.9f);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->showScrollIndicator());
    EXPECT_EQ(c->direction(), 3);
    c->setDirection(2);
    EXPECT_EQ(c->direction(), 3);
    EXPECT_EQ(c->pullBackImpulse(), 25);
    EXPECT_EQ(c->turnMinimumImpulse(), 25);
    EXPECT_EQ(c->currentPageIndex(), 0u);
    EXPECT_EQ(c->pageRollingModel(), 0);
    EXPECT_EQ(c->pageAlignment(), 0);
    EXPECT_EQ(c->margin(), 235);
    EXPECT_EQ(c->scaleUnFocus(), 0.9f);
    auto* colour = dynamic_cast<CCLayerColor*>(c->contentLayer());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->parent(), c);
    EXPECT_EQ(colour->opacity(), 0);
    EXPECT_EQ(colour->color().r + colour->color().g + colour->color().b, 0);
    EXPECT_EQ(c->pageCount(), 0u);
    EXPECT_EQ(c->contentLayer()->contentSize().width, kWidth);  // no pages: as wide as the view
}

// A margin that is no positive number falls back to the view's width instead of dividing by zero.
TEST_F(ExhibitionLayerTest, AMarginThatIsNoDistanceFallsBackToTheViewWidth) {
    for (float bad : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        auto* c = makeCarousel(bad, 1, 3, CGSizeMake(100, 100));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->margin(), kWidth) << bad;
        EXPECT_EQ(c->indexOfPageWithPosition(CGPointMake(-kWidth, 0)), 1u) << bad;
    }
}

// Pages are laid out a margin apart in a content layer of (view width + margin × (n - 1), view height);
// the alignment puts them in the middle, on the bottom edge or (any other value) on the top edge.
TEST_F(ExhibitionLayerTest, LayoutPlacesPagesAMarginApartWithTheAlignment) {
    struct Case {
        int32_t alignment;
        CGPoint anchor;
        float y;            // the node's position
        float drawnBottom;  // at scale 0.8
    };
    for (const Case& k : {Case{0, ccp(0.5f, 0.5f), 90, 120}, Case{2, ccp(0.5f, 0), 0, 0},
                          Case{1, ccp(0.5f, 1), 180, 240}, Case{7, ccp(0.5f, 1), 180, 240}}) {
        auto* c = KXCUIExhibitionLayer::layerWithMargin(200, 0.8f);
        c->setPageAlignment(k.alignment);
        for (int i = 0; i < 3; ++i) c->addPageNode(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 255), 150, 300));
        EXPECT_EQ(c->contentLayer()->contentSize().width, 320 + 400) << k.alignment;
        EXPECT_EQ(c->contentLayer()->contentSize().height, 480) << k.alignment;
        for (uint32_t i = 0; i < 3; ++i) {
            CCNode* p = c->pageAt(i);
            EXPECT_EQ(p->position().x, 85 + 200 * i) << k.alignment;
            EXPECT_EQ(p->position().y, k.y) << k.alignment;
            EXPECT_EQ(p->anchorPoint().x, k.anchor.x) << k.alignment;
            EXPECT_EQ(p->anchorPoint().y, k.anchor.y) << k.alignment;
            EXPECT_EQ(p->scale(), 0.8f);
            EXPECT_FLOAT_EQ(c->positionOfCCLayerColor(p).y, k.drawnBottom) << k.alignment;
            EXPECT_FLOAT_EQ(c->centerOfCCLayerColor(p).x, 160 + 200 * i) << k.alignment;
        }
    }
}

// insertPageNode puts a page at an index below the count and appends otherwise; every page goes into the
// content layer at z 1 with the unfocused scale; the layout follows at once.
TEST_F(ExhibitionLayerTest, InsertingPutsThePageInPlaceAndLaysOutAtOnce) {
    auto* c = makeCarousel(100, 0.5f, 2, CGSizeMake(50, 50));
    auto* first = CCLayerColor::layerWithColor(ccc4(1, 0, 0, 255), 50, 50);
    auto* last = CCLayerColor::layerWithColor(ccc4(2, 0, 0, 255), 50, 50);
    auto* beyond = CCLayerColor::layerWithColor(ccc4(3, 0, 0, 255), 50, 50);
    c->insertPageNode(first, 0);
    c->insertPageNode(last, 3);  // equal to the count: appended
    c->insertPageNode(beyond, 99);
    ASSERT_EQ(c->pageCount(), 5u);
    EXPECT_EQ(c->pageAt(0), first);
    EXPECT_EQ(c->pageAt(3), last);
    EXPECT_EQ(c->pageAt(4), beyond);
    EXPECT_EQ(c->pageAt(5), nullptr);
    EXPECT_TRUE(c->needRelayout());
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(c->pageAt(i)->parent(), c->contentLayer());
        EXPECT_EQ(c->pageAt(i)->zOrder(), 1);
        EXPECT_EQ(c->pageAt(i)->scale(), 0.5f);
        EXPECT_EQ(c->pageAt(i)->position().x, 160 + 100 * i - 25);
    }
    EXPECT_EQ(c->contentLayer()->contentSize().width, 320 + 400);
}

// The page whose slot holds the middle of the view: (0.5 - x / margin) truncated, clamped to the pages.
TEST_F(ExhibitionLayerTest, PageOfAContentPositionAtItsLimits) {
    auto* c = makeCarousel(200, 1, 3, CGSizeMake(100, 100));
    struct Case {
        float x;
        uint32_t page;
    };
    for (const Case& k : {Case{100, 0}, Case{150, 0}, Case{0, 0}, Case{-99.9f, 0}, Case{-100, 1}, Case{-299.9f, 1},
                          Case{-300, 2}, Case{-10000, 2}, Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        EXPECT_EQ(c->indexOfPageWithPosition(CGPointMake(k.x, 0)), k.page) << k.x;
    }
    EXPECT_EQ(c->positionForPage(3).x, -600);
    EXPECT_EQ(c->positionForPage(3).y, 0);
}

// Scale 0.8 and margin 200: a page 50 points from the middle is drawn at 0.95, at 200 or more at 0.8 and z 1;
// the scale is computed in double precision and stored once as a float (at 0.5 and 4.5 points single
// precision would round differently).
TEST_F(ExhibitionLayerTest, FocusScaleFallsLinearlyToTheUnfocusedScaleOneMarginAway) {
    struct Case {
        float distance;
        int z;
    };
    for (const Case& k : {Case{0, 2}, Case{50, 2}, Case{199, 2}, Case{200, 1}, Case{201, 1}, Case{150.5f, 2}, Case{0.5f, 2}, Case{4.5f, 2}}) {
        auto* c = makeCarousel(200, 0.8f, 3, CGSizeMake(100, 100));
        c->setCurrentContentPosition(CGPointMake(-k.distance, 0));  // off stage: placed at once
        c->updatePages();
        CCNode* page0 = c->pageAt(0);
        const double s = 0.8f;
        const float expected =
            k.distance < 200 ? static_cast<float>(s + (200.0 - k.distance) / 200.0 * (1.0 - s)) : 0.8f;
        EXPECT_EQ(page0->scale(), expected) << k.distance;
        EXPECT_EQ(page0->zOrder(), k.z) << k.distance;
    }
    auto* c = makeCarousel(200, 0.8f, 3, CGSizeMake(100, 100));
    c->setCurrentContentPosition(CGPointMake(-50, 0));
    c->updatePages();
    EXPECT_FLOAT_EQ(c->pageAt(0)->scale(), 0.95f);
    EXPECT_FLOAT_EQ(c->pageAt(1)->scale(), 0.85f);  // 150 points away
    EXPECT_EQ(c->pageAt(2)->scale(), 0.8f);         // 350 points away
    EXPECT_EQ(c->pageAt(2)->zOrder(), 1);
}

// Margin 235 and scale 1 (the world pages): every page is drawn at 1, and z-order still puts the nearest page
// in front: alone at z 2 at rest, and drawn after the other page within a margin while rolling.
TEST_F(ExhibitionLayerTest, ScaleOneShowsEveryPageAtOneWithTheNearestInFront) {
    auto* c = makeCarousel(235, 1, 11, CGSizeMake(320, 480));
    c->setDelegate(&recorder);
    c->setCurrentPageIndex(4);
    scene->addChild(c);
    start();
    int framesWithTwoInFront = 0;
    for (int f = 0; f < 60; ++f) {
        tick(kFrame);
        const float middle = 160 - c->contentLayer()->position().x;
        CCNode* nearest = nullptr;
        for (uint32_t i = 0; i < 11; ++i) {
            CCNode* p = c->pageAt(i);
            EXPECT_EQ(p->scale(), 1.0f);
            const float e = std::fabs(c->centerOfCCLayerColor(p).x - middle);
            EXPECT_EQ(p->zOrder(), e < 235 ? 2 : 1) << "frame " << f << " page " << i;
            if (!nearest || e < std::fabs(c->centerOfCCLayerColor(nearest).x - middle)) nearest = p;
        }
        int inFront = 0;
        for (uint32_t i = 0; i < 11; ++i) {
            CCNode* p = c->pageAt(i);
            if (p->zOrder() != 2 || p == nearest) continue;
            ++inFront;
            EXPECT_GT(nearest->orderOfArrival(), p->orderOfArrival()) << "frame " << f;
        }
        framesWithTwoInFront += inFront;
    }
    EXPECT_GT(framesWithTwoInFront, 5);  // the roll passed between pages
    ASSERT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateOnPage);
    // At rest within 0.04 points of page 4, a neighbour may still be a hair within one margin (z 2 as well);
    // the pages further away are at z 1, and page 4 is drawn last among the content layer's children.
    EXPECT_EQ(c->pageAt(4)->zOrder(), 2);
    for (uint32_t i : {0u, 1u, 2u, 6u, 7u, 10u}) EXPECT_EQ(c->pageAt(i)->zOrder(), 1) << i;
    draw();
    CCNode* lastDrawn = static_cast<CCNode*>(c->contentLayer()->children()->lastObject());
    EXPECT_EQ(lastDrawn, c->pageAt(4));
}

// Taps at rest on page 1 of three 100 × 200 pages, margin 120, scale 0.8: the centred page within half its
// unscaled size of the middle, a neighbour as drawn (scaled), nothing in the gaps or above a neighbour.
// Every tap comes after the release's choice, which stays on the current page.
TEST_F(ExhibitionLayerTest, TapsOnTheCentredPageANeighbourAndTheGap) {
    auto* c = makeCarousel(120, 0.8f, 3, CGSizeMake(100, 200));
    restOn(c, 1);
    struct Case {
        float x, y;
        int page;  // -1: no tap reported
    };
    // Drawn: page 0 on 0..80 × 160..320, page 1 on 110..210 × 140..340, page 2 on 240..320 × 160..320.
    for (const Case& k : {Case{160, 240, 1}, Case{209.5f, 240, 1}, Case{110.5f, 240, 1}, Case{160, 339.5f, 1},
                          Case{160, 140.5f, 1}, Case{210.5f, 240, -1}, Case{225, 240, -1}, Case{239.5f, 240, -1},
                          Case{240.5f, 240, 2}, Case{280, 240, 2}, Case{280, 319.5f, 2}, Case{280, 320.5f, -1},
                          Case{280, 159.5f, -1}, Case{40, 240, 0}, Case{79.5f, 240, 0}, Case{95, 240, -1},
                          Case{160, 345, -1}, Case{160, 135, -1}}) {
        recorder.events.clear();
        tap(k.x, k.y);
        std::vector<std::string> expected{"down " + std::to_string(k.x < 100 ? 0 : k.x < 220 ? 1 : 2), "willBegin",
                                          "change 1", "willStart 1"};
        if (k.page >= 0) expected.push_back("tap " + std::to_string(k.page));
        expected.push_back("end 1");
        EXPECT_EQ(recorder.events, expected) << k.x << "," << k.y;
        EXPECT_EQ(c->currentPageIndex(), 1u);
    }
}

// The same taps at the exact edges, straight through the control's hooks with the content placed exactly on
// page 1 (off stage): the centred page's half size and a neighbour's drawn rectangle include their edges.
TEST_F(ExhibitionLayerTest, TapEdgesAreInside) {
    struct Case {
        float x, y;
        int page;
    };
    for (const Case& k : {Case{210, 240, 1}, Case{110, 240, 1}, Case{160, 340, 1}, Case{160, 140, 1},
                          Case{210.01f, 240, -1}, Case{109.99f, 240, -1}, Case{160, 340.01f, -1},
                          Case{240, 240, 2}, Case{239.99f, 240, -1}, Case{320, 240, 2}, Case{280, 320, 2},
                          Case{280, 320.01f, -1}, Case{280, 160, 2}, Case{280, 159.99f, -1}, Case{80, 240, 0},
                          Case{80.01f, 240, -1}}) {
        auto* c = makeCarousel(120, 0.8f, 3, CGSizeMake(100, 200));
        c->setCurrentPageIndex(1);
        c->setCurrentContentPosition(CGPointMake(-120, 0));  // placed at once
        c->updatePages();
        ASSERT_EQ(c->pageAt(1)->scale(), 1.0f);
        ASSERT_EQ(c->pageAt(2)->scale(), 0.8f);
        c->setDelegate(&recorder);
        recorder.events.clear();
        c->touchDownInside(CGPointMake(k.x, k.y));
        c->touchUpInside(CGPointMake(k.x, k.y), CGPointZero);
        const size_t taps = recorder.count("tap 0") + recorder.count("tap 1") + recorder.count("tap 2");
        EXPECT_EQ(taps, k.page >= 0 ? 1u : 0u) << k.x << "," << k.y;
        if (k.page >= 0) {
            EXPECT_EQ(recorder.events.back(), "tap " + std::to_string(k.page)) << k.x << "," << k.y;
        }
    }
}

// The centred-page rule measures from the view's middle, not from the page: with the content 10 points past
// page 1 (page 1 drawn on 100.8..199.2, page 2 from 229.2), a tap up to 50 points right of the middle still
// reports page 1.
TEST_F(ExhibitionLayerTest, TheCentredRuleMeasuresFromTheViewsMiddle) {
    struct Case {
        float x;
        int taps;
    };
    for (const Case& k : {Case{210, 1}, Case{210.01f, 0}, Case{205, 1}, Case{200, 1}}) {
        auto* c = makeCarousel(120, 0.8f, 3, CGSizeMake(100, 200));
        c->setCurrentPageIndex(1);
        c->setCurrentContentPosition(CGPointMake(-130, 0));
        c->updatePages();
        c->setDelegate(&recorder);
        recorder.events.clear();
        c->touchDownInside(CGPointMake(k.x, 240));
        c->touchUpInside(CGPointMake(k.x, 240), CGPointZero);
        EXPECT_EQ(recorder.count("tap 1"), static_cast<size_t>(k.taps)) << k.x << " " << ::testing::PrintToString(recorder.events);
        EXPECT_EQ(recorder.count("tap 0") + recorder.count("tap 2"), 0u) << k.x;
    }
}

// A page wider than the margin reaches past its slot: a tap to the right of the last slot that still falls on
// the last page as drawn reports it; a tap left of the first slot reports nothing.
TEST_F(ExhibitionLayerTest, ATapRightOfTheLastSlotOnTheLastPageReportsIt) {
    auto* c = makeCarousel(100, 1, 2, CGSizeMake(150, 200));
    restOn(c, 0);
    // Slots start at 110 (page 0's is 110..210, page 1's 210..310); page 1 is drawn on 185..335.
    tap(315, 240);
    EXPECT_EQ(recorder.count("tap 1"), 1u);
    recorder.events.clear();
    tap(80, 240);  // left of the first slot, outside the centred page's half width (75)
    EXPECT_EQ(recorder.count("tap 0") + recorder.count("tap 1"), 0u);
    EXPECT_EQ(recorder.count("down 0"), 0u);  // no slot: no down report either
    recorder.events.clear();
    tap(90, 240);  // within 75 of the middle: the centred page
    EXPECT_EQ(recorder.count("tap 0"), 1u);
}

// The whole event order of one swipe: down over a slot, a report per sampled move, a page change while
// dragging, then on release the scroll layer's will-begin, the choice (one more page on for a flick landing on
// the current page) and the roll's end. The scroll layer's own rolling end never comes.
TEST_F(ExhibitionLayerTest, TheEventOrderOfOneSwipe) {
    auto* c = makeCarousel(200, 0.8f, 5, CGSizeMake(150, 300));
    restOn(c, 1);
    const double t = 20.0;
    down(250, 240, t);  // slot (250 + 140) / 200 → 1
    tick(kFrame);
    move(200, 240, t + 1.0 / 30);  // content to -250
    tick(kFrame);
    move(120, 240, t + 2.0 / 30);  // content to -330: page 2 under the middle
    tick(kFrame);
    move(40, 240, t + 3.0 / 30);  // content to -410
    tick(kFrame);
    up(30, 240, t + 4.0 / 30);  // 220 points left since the down: a flick
    tick(kFrame, 60);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 1", "moved 1", "moved 1", "change 2", "moved 1",
                                                         "willBegin", "change 3", "willStart 3", "end 3"}));
    EXPECT_EQ(c->currentPageIndex(), 3u);
    EXPECT_NEAR(c->contentLayer()->position().x, -600, 0.04f);
}

// A release outside the view (the finger left the carousel's rectangle) still chooses and rolls to a page.
TEST_F(ExhibitionLayerTest, AReleaseOutsideTheViewStillChoosesAPage) {
    auto* c = KXCUIExhibitionLayer::layerWithMargin(200, 1.0f);
    c->setContentSize(CGSizeMake(320, 300));  // the view: 0..300 high
    for (int i = 0; i < 4; ++i) c->addPageNode(CCLayerColor::layerWithColor(ccc4(9, 9, 9, 255), 150, 200));
    restOn(c, 1);
    down(250, 150, 30.0);
    tick(kFrame);
    move(200, 200, 30.05);
    tick(kFrame);
    up(150, 400, 30.1);  // above the view
    tick(kFrame, 60);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 1", "moved 1", "willBegin", "change 2", "willStart 2",
                                                         "end 2"}));
    EXPECT_NEAR(c->contentLayer()->position().x, -400, 0.04f);
}

// The roll closes on the page at 25 per second and rests within 0.04 points, reporting its end once.
TEST_F(ExhibitionLayerTest, TheRollClosesAtTwentyFivePerSecondAndRestsWithinAHundredthOfAPoint) {
    auto* c = makeCarousel(200, 1, 3, CGSizeMake(100, 100));
    c->setDelegate(&recorder);
    scene->addChild(c);
    start();
    tick(kFrame, 3);
    c->setCurrentPageIndex(2);
    tick(kFrame);  // the first step: the stored position moves 25 / 60 of the way, placed next frame
    EXPECT_NEAR(c->currentContentPosition().x, -400.0f * 25 / 60, 1e-3);
    float last = 0;
    int frames = 1;
    float before = 0;
    while (c->rollingState() == KXCUIExhibitionLayer::kStateRollingToPage && frames < 200) {
        before = c->contentLayer()->position().x;
        tick(kFrame);
        ++frames;
        const float x = c->contentLayer()->position().x;
        EXPECT_LE(x, last);  // monotonic, no overshoot
        EXPECT_GE(x, -400.0f);
        last = x;
    }
    EXPECT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateOnPage);
    const float gap = std::fabs(c->contentLayer()->position().x + 400);
    EXPECT_LE(gap, 0.04f);
    EXPECT_GT(gap, 0.0f);  // not snapped
    EXPECT_EQ(recorder.count("end 2"), 1u);
    // It rested at the first frame within 0.04 points (speed 25 × distance at most 1 point a second).
    EXPECT_GT(std::fabs(before + 400), 0.04f);
    const float rest = c->contentLayer()->position().x;
    tick(kFrame, 10);
    EXPECT_EQ(recorder.count("end 2"), 1u);
    EXPECT_EQ(c->contentLayer()->position().x, rest);  // resting: nothing moves it further
}

// setCurrentPageIndex: an index equal to the count does nothing; a valid index on a fresh carousel rolls
// there from page 0 once the layer is on stage.
TEST_F(ExhibitionLayerTest, SetCurrentPageIndexIgnoresTheCountAndRollsAfterEntering) {
    auto* c = makeCarousel(200, 1, 4, CGSizeMake(100, 100));
    c->setDelegate(&recorder);
    c->setCurrentPageIndex(4);
    c->setCurrentPageIndex(99);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(c->currentPageIndex(), 0u);
    EXPECT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateRest);

    c->setCurrentPageIndex(3);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"change 3"}));
    EXPECT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateRollingToPage);
    EXPECT_FALSE(c->needRelayout());  // the pending layout was done now
    scene->addChild(c);
    start();  // on stage, no frame step yet
    tick(kFrame);
    EXPECT_EQ(c->contentLayer()->position().x, 0);  // the first frame places it at page 0's position
    tick(kFrame);
    EXPECT_NEAR(c->contentLayer()->position().x, -600.0f * 25 / 60, 1e-3);
    tick(kFrame, 60);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"change 3", "end 3"}));
    EXPECT_NEAR(c->contentLayer()->position().x, -600, 0.04f);
    c->setCurrentPageIndex(4);  // still ignored on stage
    EXPECT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateOnPage);
}

// Model 1 turns one page for a flick reaching the turn impulse: 30 points left turns on, 24 does not, and a
// drag that already changed the page turns no further.
TEST_F(ExhibitionLayerTest, ModelOneTurnsOnePagePerFlick) {
    struct Case {
        std::vector<float> xs;  // down, moves, up (GL x at y 240), 1/30 s apart
        uint32_t page;
        size_t changesWhileDragging;
    };
    for (const Case& k : {Case{{200, 185, 170}, 2, 0}, Case{{200, 188, 176}, 1, 0}, Case{{170, 185, 200}, 0, 0},
                          Case{{250, 200, 150, 100, 50}, 2, 1}}) {
        auto* c = makeCarousel(200, 1, 5, CGSizeMake(150, 300));
        c->setPageRollingModel(KXCUIExhibitionLayer::kRollingOnePage);
        restOn(c, 1);
        for (size_t i = 0; i < k.xs.size(); ++i) {
            const double t = clock + i / 30.0;
            if (i == 0) down(k.xs[i], 240, t);
            else if (i + 1 == k.xs.size()) up(k.xs[i], 240, t);
            else move(k.xs[i], 240, t);
            if (i + 1 < k.xs.size()) tick(kFrame);
        }
        clock += 1;
        const size_t dragChanges = recorder.count("change 2");
        tick(kFrame, 60);
        EXPECT_EQ(c->currentPageIndex(), k.page) << k.xs[0];
        EXPECT_EQ(recorder.count("end " + std::to_string(k.page)), 1u) << k.xs[0];
        if (k.changesWhileDragging) {
            EXPECT_EQ(dragChanges, 2u);  // once while dragging, once at the choice
        }
        c->removeFromParentAndCleanup(true);
    }
}

// The page choice at its limits, straight through the release hook (displacement, sample age).
TEST_F(ExhibitionLayerTest, PageChoiceLimitsOfBothModels) {
    struct Case {
        int32_t model;
        uint32_t from;
        CGPoint v;
        float dt;
        uint32_t page;
    };
    for (const Case& k : {
             Case{1, 1, ccp(-25, 0), 0.1f, 2}, Case{1, 1, ccp(-24.99f, 0), 0.1f, 1}, Case{1, 1, ccp(25, 0), 0.1f, 0},
             Case{1, 1, ccp(24.99f, 0), 0.1f, 1}, Case{1, 1, ccp(0, -25), 0.1f, 1}, Case{1, 0, ccp(30, 0), 0.1f, 0},
             Case{1, 4, ccp(-30, 0), 0.1f, 4}, Case{0, 1, ccp(-25, 0), 0.1f, 1}, Case{0, 1, ccp(-25.01f, 0), 0.1f, 2},
             Case{0, 1, ccp(25.01f, 0), 0.1f, 0}, Case{0, 1, ccp(-999.9f, 0), 0.1f, 2},
             Case{0, 1, ccp(-1000, 0), 0.1f, 1}, Case{0, 1, ccp(1000, 0), 0.1f, 1}, Case{0, 1, ccp(-100, 0), 2.0f, 2},
             Case{0, 1, ccp(-100, 0), 3.0f, 3}, Case{0, 0, ccp(30, 0), 0.1f, 0}, Case{0, 4, ccp(-30, 0), 0.1f, 4},
             Case{0, 1, ccp(0, 0), 0.0f, 1}}) {
        auto* c = makeCarousel(200, 1, 5, CGSizeMake(150, 300));
        c->setPageRollingModel(k.model);
        c->setCurrentPageIndex(k.from);
        c->setCurrentContentPosition(c->positionForPage(k.from));
        c->setDelegate(&recorder);
        recorder.events.clear();
        c->onInertiaRollBeign(k.v, k.dt);
        const std::string at = "model " + std::to_string(k.model) + " v " + std::to_string(k.v.x) + "," +
                               std::to_string(k.v.y) + " dt " + std::to_string(k.dt);
        EXPECT_EQ(c->currentPageIndex(), k.page) << at;
        EXPECT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateRollingToPage) << at;
        const std::string page = std::to_string(k.page);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"change " + page, "willStart " + page})) << at;
    }
}

// Model 1 takes a touch-down only while resting on a page: on a fresh carousel (state 0) it is ignored
// entirely, the scroll layer included.
TEST_F(ExhibitionLayerTest, ModelOneIgnoresATouchDownBeforeAnyRollEnded) {
    auto* c = makeCarousel(200, 1, 3, CGSizeMake(150, 300));
    c->setPageRollingModel(KXCUIExhibitionLayer::kRollingOnePage);
    c->setDelegate(&recorder);
    scene->addChild(c);
    start();
    tick(kFrame, 2);
    ASSERT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateRest);
    down(170, 250, 5.0);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(c->clickPoint().x, 0);
    EXPECT_EQ(c->clickPoint().y, 0);
    up(170, 250, 5.05);
    tick(kFrame, 60);
    ASSERT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateOnPage);
    recorder.events.clear();
    down(170, 250, 7.0);  // resting on a page now: taken
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 0"}));
    EXPECT_NEAR(c->clickPoint().x, 170, 1e-3);
    EXPECT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateRest);
}

// The world pages' configuration: margin 235, unfocused scale 1, eleven empty colour pages of the window's
// size, the saved page chosen before entering; the carousel rolls there and rests on it.
TEST_F(ExhibitionLayerTest, TheWorldPagesRollToTheChosenPageAfterEntering) {
    auto* c = KXCUIExhibitionLayer::layerWithMargin(235, 1.0f);
    c->setPosition(CGPointZero);
    scene->addChild(c);
    c->setDelegate(&recorder);
    for (int w = 0; w < 11; ++w) c->addPageNode(CCLayerColor::node());
    EXPECT_EQ(c->contentLayer()->contentSize().width, 320 + 235 * 10);
    c->setCurrentPageIndex(11);  // a saved index of 11 or more is ignored
    c->setCurrentPageIndex(7);
    start();
    tick(kFrame, 5);
    EXPECT_EQ(recorder.count("end 7"), 0u);  // still rolling
    EXPECT_LT(c->contentLayer()->position().x, 0);
    EXPECT_GT(c->contentLayer()->position().x, -1645);
    tick(kFrame, 60);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"change 7", "end 7"}));
    EXPECT_EQ(c->currentPageIndex(), 7u);
    EXPECT_NEAR(c->contentLayer()->position().x, -1645, 0.04f);
    for (uint32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(c->pageAt(i)->scale(), 1.0f);
        if (i < 6 || i > 8) {
            EXPECT_EQ(c->pageAt(i)->zOrder(), 1) << i;
        }
    }
    EXPECT_EQ(c->pageAt(7)->zOrder(), 2);
    draw();
    EXPECT_EQ(static_cast<CCNode*>(c->contentLayer()->children()->lastObject()), c->pageAt(7));
    // A tap on it reports page 7, and the carousel stays.
    recorder.events.clear();
    tap(160, 240);
    EXPECT_EQ(recorder.count("tap 7"), 1u);
    EXPECT_NEAR(c->contentLayer()->position().x, -1645, 0.04f);
}

// A carousel without pages takes touches and frames without reporting a page, a tap or moving.
TEST_F(ExhibitionLayerTest, AnEmptyCarouselDoesNothingHarmful) {
    auto* c = KXCUIExhibitionLayer::layerWithMargin(200, 0.8f);
    c->setDelegate(&recorder);
    scene->addChild(c);
    start();
    down(160, 240, 3.0);
    tick(kFrame);
    move(100, 240, 3.05);
    tick(kFrame);
    up(90, 240, 3.1);
    tick(kFrame, 30);
    tap(160, 240);
    EXPECT_EQ(c->currentPageIndex(), 0u);
    EXPECT_EQ(recorder.count("tap 0"), 0u);
    EXPECT_EQ(c->contentLayer()->position().x, 0);
    EXPECT_FALSE(std::isnan(c->currentContentPosition().x));
}

// A delegate that is only a scroll layer's delegate hears the scroll layer's events and nothing else.
TEST_F(ExhibitionLayerTest, APlainScrollDelegateHearsOnlyTheScrollEvents) {
    struct ScrollOnly : KXCUIScrollLayerDelegate {
        void scrollLayerRollingWillBegin(KXCUIScrollLayer*) override { ++begins; }
        int begins = 0;
    } plain;
    auto* c = makeCarousel(200, 1, 3, CGSizeMake(150, 300));
    c->setDelegate(&plain);
    scene->addChild(c);
    start();
    tap(160, 240);
    EXPECT_EQ(plain.begins, 1);
    EXPECT_EQ(c->rollingState(), KXCUIExhibitionLayer::kStateOnPage);
}

}  // namespace exhibitiontest

// What the world pages and the help pages use of the library's carousel, each line with its test below:
//   layerWithMargin(margin, scale): centres a margin apart, that scale off focus    MarginAndUnfocusedScale
//   addPageNode appends                                                            AddPageNodeAppends
//   setCurrentPageIndex selects (an index not below the count is ignored),
//     currentPageIndex reads it                                                    SelectingAPage
//   setTouchEnabled / isTouchEnabled                                               TouchesCanBeSwitchedOff
//   setDelegate (nil stops the callbacks); didEndRollPage at the end of a roll,
//     every delegate operation optional                                            OnlyTheEndOfARollIsAnswered,
//                                                                                  ANilDelegateStopsTheCallbacks
#include <gtest/gtest.h>

#include "../../commonlibs/controls/ControlsTestSupport.h"
#include "KXControls/KXCUIExhibitionLayer.h"
#include "nodes/CCLayer.h"

namespace exhibitioncontract {

constexpr float kStep = 1.0f / 60;

// A screen that answers only the end of a roll, reading the current page as the world pages do.
class PageWatcher : public KXCUIExhibitionLayerDelegate {
public:
    void didEndRollPage(KXCUIExhibitionLayer* layer) override { ends.push_back(layer->currentPageIndex()); }
    std::vector<uint32_t> ends;
};

// Counts every carousel report, to see whether touches arrive.
class EveryReport : public KXCUIExhibitionLayerDelegate {
public:
    void didTouchDownInside(KXCUIExhibitionLayer*, int) override { ++reports; }
    void didTapInPage(KXCUIExhibitionLayer*, int) override { ++reports; }
    void didChangePageIndex(KXCUIExhibitionLayer*) override { ++reports; }
    void willStartRollPage(KXCUIExhibitionLayer*) override { ++reports; }
    void didEndRollPage(KXCUIExhibitionLayer*) override { ++reports; }
    int reports = 0;
};

KXCUIExhibitionLayer* worldPages(int count) {
    auto* c = KXCUIExhibitionLayer::layerWithMargin(235, 1.0f);
    for (int i = 0; i < count; ++i) c->addPageNode(CCLayerColor::node());
    return c;
}

class ExhibitionLayerContract : public ctltest::ControlsFixture {};

TEST_F(ExhibitionLayerContract, MarginAndUnfocusedScale) {
    auto* c = KXCUIExhibitionLayer::layerWithMargin(200, 0.7f);
    for (int i = 0; i < 3; ++i) c->addPageNode(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 100, 100));
    scene->addChild(c);
    start();
    tick(kStep, 2);
    EXPECT_FLOAT_EQ(c->centerOfCCLayerColor(c->pageAt(1)).x - c->centerOfCCLayerColor(c->pageAt(0)).x, 200);
    EXPECT_FLOAT_EQ(c->centerOfCCLayerColor(c->pageAt(2)).x - c->centerOfCCLayerColor(c->pageAt(1)).x, 200);
    EXPECT_EQ(c->pageAt(0)->scale(), 1.0f);  // in focus
    EXPECT_EQ(c->pageAt(2)->scale(), 0.7f);  // two margins away
}

TEST_F(ExhibitionLayerContract, AddPageNodeAppends) {
    auto* c = KXCUIExhibitionLayer::layerWithMargin(235, 1.0f);
    auto* a = CCLayerColor::node();
    auto* b = CCLayerColor::node();
    c->addPageNode(a);
    c->addPageNode(b);
    ASSERT_EQ(c->pageCount(), 2u);
    EXPECT_EQ(c->pageAt(0), a);
    EXPECT_EQ(c->pageAt(1), b);
    EXPECT_EQ(a->parent(), c->contentLayer());
}

TEST_F(ExhibitionLayerContract, SelectingAPage) {
    auto* c = worldPages(11);
    PageWatcher watcher;
    c->setDelegate(&watcher);
    scene->addChild(c);
    c->setCurrentPageIndex(11);
    EXPECT_EQ(c->currentPageIndex(), 0u);
    c->setCurrentPageIndex(5);
    EXPECT_EQ(c->currentPageIndex(), 5u);
    start();
    tick(kStep, 90);
    EXPECT_EQ(watcher.ends, (std::vector<uint32_t>{5}));
    EXPECT_NEAR(c->contentLayer()->position().x, -5 * 235, 0.04);
    c->setCurrentPageIndex(12);
    EXPECT_EQ(c->currentPageIndex(), 5u);
}

TEST_F(ExhibitionLayerContract, OnlyTheEndOfARollIsAnswered) {
    auto* c = worldPages(3);
    PageWatcher watcher;  // answers nothing but didEndRollPage
    c->setDelegate(&watcher);
    scene->addChild(c);
    start();
    tick(kStep, 2);
    // A swipe to the left, 100 points in a tenth of a second: one page on.
    down(250, 240, 3.0);
    tick(kStep);
    move(200, 240, 3.05);
    tick(kStep);
    up(150, 240, 3.1);
    tick(kStep, 90);
    EXPECT_EQ(watcher.ends, (std::vector<uint32_t>{1}));
}

TEST_F(ExhibitionLayerContract, TouchesCanBeSwitchedOff) {
    auto* c = worldPages(3);
    EveryReport every;
    c->setDelegate(&every);
    scene->addChild(c);
    start();
    EXPECT_TRUE(c->isTouchEnabled());
    c->setTouchEnabled(false);
    EXPECT_FALSE(c->isTouchEnabled());
    down(160, 240, 3.0);
    up(160, 240, 3.05);
    tick(kStep, 30);
    EXPECT_EQ(every.reports, 0);
    c->setTouchEnabled(true);
    EXPECT_TRUE(c->isTouchEnabled());
    down(160, 240, 5.0);
    up(160, 240, 5.05);
    tick(kStep, 30);
    EXPECT_GT(every.reports, 0);
}

TEST_F(ExhibitionLayerContract, ANilDelegateStopsTheCallbacks) {
    auto* c = worldPages(3);
    EveryReport every;
    c->setDelegate(&every);
    scene->addChild(c);
    start();
    c->setCurrentPageIndex(1);
    tick(kStep, 60);
    const int before = every.reports;
    EXPECT_GT(before, 0);
    c->setDelegate(nullptr);
    c->setCurrentPageIndex(2);
    tick(kStep, 60);
    down(160, 240, 3.0);
    up(160, 240, 3.05);
    tick(kStep, 30);
    EXPECT_EQ(every.reports, before);
    EXPECT_EQ(c->currentPageIndex(), 2u);
}

}  // namespace exhibitioncontract

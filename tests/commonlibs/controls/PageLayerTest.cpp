// The page layer: slot layout, the page choice after a flick (landing point, the one-page turn between 240
// and 1000 points a second, model 1), the roll onto a page, the hand-over from rest, relayouts and the
// delegate's events. Touches go through the director's dispatcher; frames are fixed steps of the scheduler.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCPageLayer.h"

namespace pagetest {

constexpr float kStep = 1.0f / 60;

// Records the delegate's events as "change N", "will N", "end N" with the current page at that moment.
class PageEvents : public KXCPageLayerDelegate {
public:
    void didChangePageIndex(KXCPageLayer* l) override { events.push_back("change " + std::to_string(l->currentPageIndex())); }
    void willStartRollPage(KXCPageLayer* l) override { events.push_back("will " + std::to_string(l->currentPageIndex())); }
    void didEndRollPage(KXCPageLayer* l) override { events.push_back("end " + std::to_string(l->currentPageIndex())); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

class PageLayerTest : public ctltest::ControlsFixture {
protected:
    // A pager over the 320 × 480 window with `count` pages of 200 × 100.
    KXCPageLayer* makePager(int count, int32_t direction = 1, unsigned page = 0) {
        auto* pager = KXCPageLayer::node();
        pager->setDirection(direction);
        for (int i = 0; i < count; ++i) {
            CCNode* p = CCNode::node();
            p->setContentSize(CGSizeMake(200, 100));
            pager->addPageNode(p);
        }
        pager->setDelegate(&events);
        if (count) pager->setCurrentPageIndex(page);
        scene->addChild(pager);
        return pager;
    }
    // Enters the stage and lets the first frame lay the pages out. A scene that replaces a running one
    // enters after that frame's timers ran, and a new timer's first step only starts it: the drawn frame
    // takes that step, so the fixed step after it is a real one whether or not the scene was the first.
    void enter() {
        start();
        draw();
        tick(kStep);
        events.events.clear();
    }
    static CGPoint at(KXCPageLayer* pager) { return pager->contentLayer()->position(); }
    // Frames until the roll ends (state 101), at most `limit`.
    int rollToRest(KXCPageLayer* pager, int limit = 600) {
        int frames = 0;
        while (pager->animationState() != KXCPageLayer::kStateOnPage && frames < limit) {
            tick(kStep);
            ++frames;
        }
        return frames;
    }

    PageEvents events;
};

TEST_F(PageLayerTest, StartsEmptyWithItsOwnContentThatCannotBeReplaced) {
    auto* pager = KXCPageLayer::node();
    EXPECT_EQ(pager->indicator(), 0);
    EXPECT_EQ(pager->indicatorShown(), 0);
    EXPECT_EQ(pager->currentPageIndex(), 0u);
    EXPECT_EQ(pager->pageCount(), 0u);
    EXPECT_FALSE(pager->needRelayout());
    EXPECT_EQ(pager->pageRollingModel(), 0);
    CCNode* content = pager->contentLayer();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->tag(), 0xF000);
    EXPECT_EQ(content->zOrder(), 1);
    pager->setContentLayer(CCNode::node());
    EXPECT_EQ(pager->contentLayer(), content);
}

// Pages are centred in slots one view wide; stacked, page 0 is at the top. The layout puts the content on
// the current page at once.
TEST_F(PageLayerTest, PagesAreCentredInTheirSlots) {
    struct Case {
        int32_t direction;
        CGSize content;
        CGPoint page0, page2, shown1;
    };
    const Case cases[] = {
        {1, {960, 480}, {60, 190}, {700, 190}, {-320, 0}},
        {2, {320, 1440}, {60, 1150}, {60, 190}, {0, -480}},
        {0, {320, 480}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        SetUp();
        events.events.clear();
        auto* pager = makePager(3, c.direction, 1);
        EXPECT_TRUE(pager->needRelayout());
        enter();
        EXPECT_FALSE(pager->needRelayout());
        EXPECT_EQ(pager->contentLayer()->contentSize().width, c.content.width);
        EXPECT_EQ(pager->contentLayer()->contentSize().height, c.content.height);
        EXPECT_EQ(pager->pageAt(0)->position().x, c.page0.x);
        EXPECT_EQ(pager->pageAt(0)->position().y, c.page0.y);
        EXPECT_EQ(pager->pageAt(2)->position().x, c.page2.x);
        EXPECT_EQ(pager->pageAt(2)->position().y, c.page2.y);
        EXPECT_EQ(at(pager).x, c.shown1.x);
        EXPECT_EQ(at(pager).y, c.shown1.y);
        EXPECT_EQ(pager->pageAt(1)->parent(), pager->contentLayer());
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(PageLayerTest, PositionsAndIndicesOfPages) {
    auto* across = makePager(5, 1);
    EXPECT_EQ(across->positionForPage(3).x, -960);
    // (0.5 - x / 320) truncated, then kept within the pages.
    struct Case {
        float x;
        unsigned index;
    };
    for (const Case& c : {Case{0, 0}, Case{160, 0}, Case{500, 0}, Case{-159, 0}, Case{-160, 1}, Case{-800, 3},
                          Case{-1280, 4}, Case{-5000, 4}}) {
        EXPECT_EQ(across->indexOfPageWithPosition(CGPointMake(c.x, 0)), c.index) << c.x;
    }
    auto* stacked = makePager(5, 2);
    EXPECT_EQ(stacked->positionForPage(0).y, -1920);
    EXPECT_EQ(stacked->positionForPage(4).y, 0);
    // (count + y / 480 - 0.5) truncated.
    for (const Case& c : {Case{-1920, 0}, Case{-1680, 1}, Case{-1681, 0}, Case{0, 4}, Case{300, 4}, Case{-3000, 0}}) {
        EXPECT_EQ(stacked->indexOfPageWithPosition(CGPointMake(0, c.x)), c.index) << c.x;
    }
    auto* both = makePager(5, 0, 3);
    EXPECT_EQ(both->indexOfPageWithPosition(CGPointMake(-320, -480)), 3u);
}

// Five pages across a 320-point view, on page 2, flicked left through the dispatcher: at 500 points a second
// the landing point (62.5 points on) stays on page 2, so the flick turns one page; at 1500 (562.5 points on)
// the landing point decides alone.
TEST_F(PageLayerTest, AFlickTurnsOnePageOrLandsWhereItWouldGlide) {
    struct Case {
        float speed;
        unsigned page;
    };
    for (const Case& c : {Case{500, 3}, Case{1500, 4}}) {
        SCOPED_TRACE(c.speed);
        SetUp();
        auto* pager = makePager(5, 1, 2);
        enter();
        ASSERT_EQ(at(pager).x, -640);
        const float travel = c.speed * 0.125f;
        down(250, 240, 2.0);
        move(250 - travel, 240, 2.0625);
        up(250 - travel, 240, 2.125);
        EXPECT_EQ(pager->currentPageIndex(), c.page);
        EXPECT_EQ(pager->animationState(), 4u);
        const std::string page = std::to_string(c.page);
        EXPECT_EQ(events.events, (Events{"change " + page, "will " + page}));
        rollToRest(pager);
        EXPECT_EQ(pager->animationState(), 101u);
        EXPECT_NEAR(at(pager).x, -320.0f * c.page, 0.2);
        EXPECT_EQ(events.events, (Events{"change " + page, "will " + page, "end " + page}));
        scene->removeAllChildrenWithCleanup(true);
    }
}

// The one-page turn needs 240 < s < 1000 (both bounds excluded) when the landing point stays on the page.
// The content starts 100 points right of page 2 so that every landing point below stays on page 2.
TEST_F(PageLayerTest, TheOnePageTurnBounds) {
    struct Case {
        int32_t direction;
        CGPoint start;
        CGPoint speed;
        unsigned page;
    };
    const float justAbove240 = std::nextafter(240.0f, 1000.0f);
    const float justBelow1000 = std::nextafter(1000.0f, 0.0f);
    const Case cases[] = {
        {1, {-540, 0}, {-240, 0}, 2},
        {1, {-540, 0}, {-justAbove240, 0}, 3},
        {1, {-540, 0}, {-justBelow1000, 0}, 3},
        {1, {-540, 0}, {-1000, 0}, 2},
        {1, {-540, 0}, {-100, 0}, 2},
        {1, {-640, 0}, {500, 0}, 1},         // to the right: one page back
        {2, {0, -960}, {0, 500}, 3},         // stacked, upward: one page on
        {2, {0, -960}, {0, -500}, 1},        // stacked, downward: back
        {2, {0, -960}, {0, -240}, 2},
        {0, {0, 0}, {500, 0}, 2},            // both axes: no turn rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.speed.x << "," << c.speed.y);
        auto* pager = makePager(5, c.direction, 2);
        pager->contentLayer()->setPosition(c.start);
        pager->onInertiaRollBeign(c.speed);
        EXPECT_EQ(pager->currentPageIndex(), c.page);
        EXPECT_EQ(pager->animationState(), 4u);
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(PageLayerTest, TurnsStayWithinThePages) {
    auto* pager = makePager(3, 1, 0);
    pager->contentLayer()->setPosition(CGPointZero);
    pager->onInertiaRollBeign(CGPointMake(500, 0));  // back from page 0
    EXPECT_EQ(pager->currentPageIndex(), 0u);
    pager->setCurrentPageIndex(2);
    pager->contentLayer()->setPosition(CGPointMake(-640, 0));
    pager->onInertiaRollBeign(CGPointMake(-500, 0));  // on from the last page
    EXPECT_EQ(pager->currentPageIndex(), 2u);
    pager->onInertiaRollBeign(CGPointMake(-5000, 0));
    EXPECT_EQ(pager->currentPageIndex(), 2u);
}

// Model 1 moves at most one page, either way.
TEST_F(PageLayerTest, RollingModelOneMovesOnePageAtMost) {
    struct Case {
        int32_t model;
        unsigned from;
        float speed;
        unsigned page;
    };
    // From page 0 at 2000 points a second the landing point is 1000 points on: page 3.
    for (const Case& c : {Case{0, 0, -2000, 3}, Case{1, 0, -2000, 1}, Case{0, 4, 2000, 1}, Case{1, 4, 2000, 3},
                          Case{1, 2, -500, 3}, Case{1, 2, 500, 1}, Case{1, 2, -100, 2}, Case{1, 2, 100, 2}}) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.from << " " << c.speed);
        auto* pager = makePager(5, 1, c.from);
        pager->setPageRollingModel(c.model);
        pager->contentLayer()->setPosition(pager->positionForPage(c.from));
        pager->onInertiaRollBeign(CGPointMake(c.speed, 0));
        EXPECT_EQ(pager->currentPageIndex(), c.page);
        scene->removeAllChildrenWithCleanup(true);
    }
}

// Model 1 through the dispatcher, from page 2 of 5: a gentle flick (landing on the page, too slow to turn
// one) stays, a turn moves one page, a throw that would land two pages on moves one; both ways.
TEST_F(PageLayerTest, RollingModelOneKeepsTheGentleFlicksPageAndMovesOneForTheOthers) {
    struct Case {
        float speed;  // points a second, negative to the left (on)
        unsigned page;
    };
    for (const Case& c : {Case{-200, 2}, Case{200, 2}, Case{-500, 3}, Case{500, 1}, Case{-2000, 3}, Case{2000, 1}}) {
        SCOPED_TRACE(c.speed);
        SetUp();
        events.events.clear();
        auto* pager = makePager(5, 1, 2);
        pager->setPageRollingModel(1);
        enter();
        ASSERT_EQ(at(pager).x, -640);
        const float travel = c.speed * 0.125f, from = c.speed < 0 ? 300.0f : 20.0f;
        down(from, 240, 2.0);
        move(from + travel, 240, 2.0625);
        up(from + travel, 240, 2.125);
        EXPECT_EQ(pager->currentPageIndex(), c.page);
        rollToRest(pager);
        EXPECT_EQ(pager->animationState(), 101u);
        EXPECT_NEAR(at(pager).x, -320.0f * c.page, 0.2);
        scene->removeAllChildrenWithCleanup(true);
    }
}

// A drag released without a flick comes to rest (state 100) and rolls from there to the nearest page,
// through the pull-back first when it was past an edge.
TEST_F(PageLayerTest, ASlowReleaseRollsToTheNearestPage) {
    struct Case {
        float drag;  // finger travel, negative to the left
        unsigned page;
    };
    for (const Case& c : {Case{-200, 1}, Case{-150, 0}, Case{100, 0}}) {
        SCOPED_TRACE(c.drag);
        SetUp();
        events.events.clear();
        auto* pager = makePager(5, 1, 0);
        enter();
        down(200, 240, 1.0);
        move(200 + c.drag, 240, 1.5);
        up(200 + c.drag, 240, 2.0);  // held still: no flick
        EXPECT_EQ(pager->animationState(), 3u);
        EXPECT_TRUE(events.events.empty());
        int frames = 0;
        while (pager->animationState() == 3 && frames < 600) {
            tick(kStep);
            ++frames;
        }
        EXPECT_EQ(pager->animationState(), 4u);  // the frame that comes to rest hands over to the roll
        EXPECT_EQ(pager->currentPageIndex(), c.page);
        EXPECT_EQ(events.events, (Events{"change " + std::to_string(c.page)}));
        rollToRest(pager);
        EXPECT_EQ(pager->animationState(), 101u);
        EXPECT_NEAR(at(pager).x, -320.0f * c.page, 0.2);
        EXPECT_EQ(events.events.back(), "end " + std::to_string(c.page));
        EXPECT_EQ(events.events.size(), 2u);
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(PageLayerTest, OnlyADifferentDirectionMarksARelayout) {
    auto* pager = makePager(3, 1);
    enter();
    ASSERT_FALSE(pager->needRelayout());
    pager->setDirection(1);
    EXPECT_FALSE(pager->needRelayout());
    tick(kStep);
    EXPECT_TRUE(events.events.empty());
    pager->setDirection(2);
    EXPECT_TRUE(pager->needRelayout());
    EXPECT_EQ(pager->direction(), 2);
    tick(kStep);
    EXPECT_FALSE(pager->needRelayout());
    EXPECT_EQ(events.events, (Events{"end 0"}));
    EXPECT_EQ(at(pager).y, -960);  // page 0 of three at the top
}

// A page added while page 0 shows waits for the next frame, whose layout places it and the content without
// a roll and sends didEndRollPage.
TEST_F(PageLayerTest, APageAddedIsLaidOutAtTheNextFrame) {
    auto* pager = makePager(1, 1);
    enter();
    CCNode* added = CCNode::node();
    added->setContentSize(CGSizeMake(100, 100));
    added->setPosition(CGPointMake(7, 7));
    pager->addPageNode(added);
    EXPECT_TRUE(pager->needRelayout());
    EXPECT_EQ(added->parent(), pager->contentLayer());
    EXPECT_EQ(added->position().x, 7);
    EXPECT_EQ(pager->contentLayer()->contentSize().width, 320);
    const uint32_t state = pager->animationState();
    tick(kStep);
    EXPECT_FALSE(pager->needRelayout());
    EXPECT_EQ(added->position().x, 430);
    EXPECT_EQ(added->position().y, 190);
    EXPECT_EQ(pager->contentLayer()->contentSize().width, 640);
    EXPECT_EQ(at(pager).x, 0);
    EXPECT_EQ(pager->animationState(), state);  // no roll
    EXPECT_EQ(events.events, (Events{"end 0"}));
}

TEST_F(PageLayerTest, InsertingBelowTheCountPutsThePageThere) {
    auto* pager = makePager(2, 1);
    CCNode* first = CCNode::node();
    pager->insertPageNode(first, 0);
    CCNode* last = CCNode::node();
    pager->insertPageNode(last, 3);  // not below the count: appended
    ASSERT_EQ(pager->pageCount(), 4u);
    EXPECT_EQ(pager->pageAt(0), first);
    EXPECT_EQ(pager->pageAt(3), last);
    EXPECT_EQ(pager->pageAt(4), nullptr);
}

// setCurrentPageIndex tells the delegate even when the index does not change, and rolls there; with a
// relayout pending the layout places the content instead.
TEST_F(PageLayerTest, SettingThePageTellsTheDelegateAndRolls) {
    auto* pager = makePager(4, 1);
    enter();
    pager->setCurrentPageIndex(0);
    EXPECT_EQ(events.events, (Events{"change 0"}));
    EXPECT_EQ(pager->animationState(), 4u);
    tick(kStep);
    EXPECT_EQ(pager->animationState(), 101u);
    EXPECT_EQ(events.events, (Events{"change 0", "end 0"}));
    events.events.clear();
    pager->setCurrentPageIndex(3);
    const int frames = rollToRest(pager);
    EXPECT_GT(frames, 10);
    EXPECT_NEAR(at(pager).x, -960, 0.2);
    EXPECT_EQ(events.events, (Events{"change 3", "end 3"}));
}

// The delegate's whole story of one swipe, and a touch that holds the roll where it is.
TEST_F(PageLayerTest, TheEventsOfASwipeInOrder) {
    auto* pager = makePager(3, 1);
    enter();
    down(250, 240, 2.0);
    move(200, 240, 2.0625);
    EXPECT_EQ(pager->animationState(), 1u);
    up(187.5f, 240, 2.125);  // 500 points a second
    EXPECT_EQ(events.events, (Events{"change 1", "will 1"}));
    tick(kStep, 20);
    EXPECT_EQ(pager->animationState(), 4u);
    down(100, 240, 3.0);
    EXPECT_EQ(pager->animationState(), 0u);
    const float held = at(pager).x;
    tick(kStep, 5);
    EXPECT_EQ(at(pager).x, held);
    up(100, 240, 4.0);
    rollToRest(pager);
    EXPECT_EQ(events.events, (Events{"change 1", "will 1", "change 1", "end 1"}));
    EXPECT_NEAR(at(pager).x, -320, 0.2);
}

// With no pages the layer ignores touches (they fall through) and frame steps.
TEST_F(PageLayerTest, AnEmptyPageLayerDoesNothing) {
    auto* pager = makePager(0, 1);
    auto* below = ctltest::ClaimingHandler::make(1);
    scene->addChild(below);
    start();
    down(250, 240, 1.0);
    move(100, 240, 1.05);
    up(100, 240, 1.1);
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(at(pager).x, 0);
    pager->setDirection(2);
    tick(kStep, 10);
    EXPECT_EQ(pager->animationState(), 0u);
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(pager->indexOfPageWithPosition(CGPointMake(-1000, -1000)), 0u);
    EXPECT_TRUE(std::isfinite(pager->positionForPage(0).y));
    // The first page makes it a pager again.
    pager->addPageNode(CCNode::node());
    tick(kStep);
    EXPECT_EQ(events.events, (Events{"end 0"}));
    down(250, 240, 3.0);
    EXPECT_EQ(below->began, 1);
}

}  // namespace pagetest

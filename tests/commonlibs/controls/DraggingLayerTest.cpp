#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCDraggingLayer.h"
#include "math/CGGeometry.h"

namespace draglayertest {

std::string dragPointText(CGPoint p) {
    return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
}

std::string dragTagsText(const KXCTouchingDatas& datas) {
    std::string s = "[";
    for (std::size_t i = 0; i < datas.size(); ++i) s += (i ? "," : "") + std::to_string(datas[i]->tag());
    return s + "]";
}

std::string draggedText(const KXCDraggingData* d) { return d ? "#" + std::to_string(d->tag()) : "#nil"; }

// Records every hook call as one line, in order.
class RecordingDragLayer : public KXCDraggingLayer {
public:
    KXCDraggingData* didDragBeginAt(CGPoint p, const KXCTouchingDatas& datas) override {
        events.push_back("begin " + dragPointText(p) + " " + dragTagsText(datas));
        return toDrag;
    }
    void didTapAt(CGPoint p, const KXCTouchingDatas& datas) override {
        events.push_back("tap " + dragPointText(p) + " " + dragTagsText(datas));
    }
    void didDragMoveStartAt(CGPoint p, KXCDraggingData* d) override {
        events.push_back("start " + dragPointText(p) + " " + draggedText(d));
    }
    void didDragMoveAt(CGPoint p, KXCDraggingData* d, const KXCTouchingDatas& overs) override {
        events.push_back("move " + dragPointText(p) + " " + draggedText(d) + " " + dragTagsText(overs));
    }
    void didDragEndAt(CGPoint p, KXCDraggingData* d, const KXCTouchingDatas& overs) override {
        events.push_back("end " + dragPointText(p) + " " + draggedText(d) + " " + dragTagsText(overs));
    }
    void didDragCancellAt(CGPoint p, KXCDraggingData* d) override {
        events.push_back("cancel " + dragPointText(p) + " " + draggedText(d));
    }
    void didDragMoveIn(KXCTouchingData* target, CGPoint p, KXCDraggingData* d) override {
        events.push_back("in " + std::to_string(target->tag()) + " " + dragPointText(p) + " " + draggedText(d));
        if (duringIn) duringIn(target);
    }
    void didDragMoveOut(KXCTouchingData* target, CGPoint p, KXCDraggingData* d) override {
        events.push_back("out " + std::to_string(target->tag()) + " " + dragPointText(p) + " " + draggedText(d));
    }
    bool shouldUpdateDraggingHold(KXCDraggingData* d, CGPoint p) override {
        EXPECT_EQ(d, dragging());
        if (recordHoldQuestion) events.push_back("hold? " + dragPointText(p) + " " + draggedText(d));
        return holdFollows;
    }
    KXCTouchingDatas filterOveringsWhenMovingAtDragging(const KXCTouchingDatas& overings, CGPoint p,
                                                        KXCDraggingData* d) override {
        if (recordFilters) events.push_back("filter-move " + dragPointText(p) + " " + dragTagsText(overings));
        return KXCDraggingLayer::filterOveringsWhenMovingAtDragging(withoutExcluded(overings), p, d);
    }
    KXCTouchingDatas filterOveringsWhenMoveEndAtDragging(const KXCTouchingDatas& overings, CGPoint p,
                                                         KXCDraggingData* d) override {
        if (recordFilters) events.push_back("filter-end " + dragPointText(p) + " " + dragTagsText(overings));
        KXCTouchingDatas drops;
        for (const auto& o : overings)
            if (o->tag() != excludedFromDrop) drops.push_back(o);
        return KXCDraggingLayer::filterOveringsWhenMoveEndAtDragging(drops, p, d);
    }
    KXCTouchingDatas withoutExcluded(const KXCTouchingDatas& overings) const {
        KXCTouchingDatas kept;
        for (const auto& o : overings)
            if (o->tag() != excludedWhileMoving) kept.push_back(o);
        return kept;
    }

    KXCDraggingData* toDrag = nullptr;
    bool holdFollows = true;
    bool recordHoldQuestion = false;
    bool recordFilters = false;
    int32_t excludedWhileMoving = INT32_MIN;
    int32_t excludedFromDrop = INT32_MIN;
    std::function<void(KXCTouchingData*)> duringIn;
    std::vector<std::string> events;
};

// A targeted handler below the dragging layer that claims every touch offered to it.
class DragLowerHandler : public CCLayer {
public:
    void registerWithTouchDispatcher() override {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 10, true);
    }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class DraggingLayerTest : public ctltest::ControlsFixture {
protected:
    // A dragging layer with a draggable piece (tag 1) at (0, 0, 40, 40), chosen at every begin.
    void SetUp() override {
        ControlsFixture::SetUp();
        layer = KXCDraggingLayer::node<RecordingDragLayer>();
        piece = KXCDraggingData::dataWithHold(CGRectMake(0, 0, 40, 40), nullptr, 1);
        layer->registerTouchingData(piece);
        layer->toDrag = piece;
        scene->addChild(layer);
    }
    KXCOveringData* target(float x, float y, float w, float h, int32_t tag) {
        auto* t = KXCOveringData::dataWithHold<KXCOveringData>(CGRectMake(x, y, w, h), nullptr, tag);
        layer->registerOveringData(t);
        return t;
    }
    // Events that name a target ("in …", "out …") or a drop ("end …"), in order.
    std::vector<std::string> targetEvents() const {
        std::vector<std::string> kept;
        for (const auto& e : layer->events)
            if (e.rfind("in ", 0) == 0 || e.rfind("out ", 0) == 0 || e.rfind("end ", 0) == 0) kept.push_back(e);
        return kept;
    }
    static void expectRect(const CGRect& r, float x, float y, float w, float h) {
        EXPECT_NEAR(r.origin.x, x, 0.01);
        EXPECT_NEAR(r.origin.y, y, 0.01);
        EXPECT_NEAR(r.size.width, w, 0.01);
        EXPECT_NEAR(r.size.height, h, 0.01);
    }

    RecordingDragLayer* layer = nullptr;
    KXCDraggingData* piece = nullptr;
};

// The whole event order of one drag: begin; start at the first move; at each move the targets entered
// (ascending tags), then those left, then the move; at the end the drop targets are chosen, every target
// still under the piece is left, and the drop is reported.
TEST_F(DraggingLayerTest, EventOrderOfOneDrag) {
    target(100, 0, 50, 50, 10);
    target(200, 0, 50, 50, 20);
    target(200, 30, 50, 50, 15);
    layer->recordFilters = true;
    layer->recordHoldQuestion = true;
    start();
    down(20, 20, 1.0);
    move(60, 20, 1.1);   // piece at (40, 0): over nothing
    move(130, 20, 1.2);  // piece at (110, 0): over 10
    move(220, 20, 1.3);  // piece at (200, 0): over 15 and 20, no longer over 10
    up(220, 20, 1.4);
    EXPECT_EQ(layer->events, (std::vector<std::string>{
                                 "begin 20,20 [1]",
                                 "start 60,20 #1",
                                 "hold? 60,20 #1",
                                 "filter-move 60,20 []",
                                 "move 60,20 #1 []",
                                 "hold? 130,20 #1",
                                 "filter-move 130,20 [10]",
                                 "in 10 130,20 #1",
                                 "move 130,20 #1 [10]",
                                 "hold? 220,20 #1",
                                 "filter-move 220,20 [15,20]",
                                 "in 15 220,20 #1",
                                 "in 20 220,20 #1",
                                 "out 10 220,20 #1",
                                 "move 220,20 #1 [15,20]",
                                 "filter-end 220,20 [15,20]",
                                 "out 15 220,20 #1",
                                 "out 20 220,20 #1",
                                 "end 220,20 #1 [15,20]",
                             }));
    // The piece stays the dragged area after the drop, moved with the finger.
    EXPECT_EQ(layer->dragging(), piece);
    EXPECT_FALSE(layer->moved());
    expectRect(piece->hold(), 200, 0, 40, 40);
    EXPECT_NEAR(piece->startPoint().x, 20, 0.01);
    EXPECT_NEAR(piece->startPoint().y, 20, 0.01);
    EXPECT_NEAR(piece->lastPoint().x, 220, 0.01);
    EXPECT_NEAR(piece->lastPoint().y, 20, 0.01);
}

// A drop over two targets: both hear their out, then one end reports both, and the record is empty.
TEST_F(DraggingLayerTest, DropOverTwoTargets) {
    target(100, 0, 50, 50, 10);
    target(120, 0, 50, 50, 11);
    start();
    down(20, 20, 1.0);
    move(130, 20, 1.1);  // piece at (110, 0): over both
    EXPECT_EQ(layer->recordedOverings().size(), 2u);
    up(130, 20, 1.2);
    EXPECT_EQ(targetEvents(), (std::vector<std::string>{"in 10 130,20 #1", "in 11 130,20 #1", "out 10 130,20 #1",
                                                        "out 11 130,20 #1", "end 130,20 #1 [10,11]"}));
    EXPECT_TRUE(layer->recordedOverings().empty());
    EXPECT_EQ(layer->overingDataCount(), 2u);  // the targets themselves stay registered
}

// The drop targets come from the end filter, which sees every target under the piece; the outs are sent
// for every recorded target whatever the filter keeps. The move filter decides what counts as entered.
TEST_F(DraggingLayerTest, FiltersChooseTargetsAndDrops) {
    target(100, 0, 50, 50, 10);
    target(120, 0, 50, 50, 11);
    layer->excludedWhileMoving = 11;
    layer->excludedFromDrop = 10;
    start();
    down(20, 20, 1.0);
    move(130, 20, 1.1);
    up(130, 20, 1.2);
    EXPECT_EQ(targetEvents(),
              (std::vector<std::string>{"in 10 130,20 #1", "out 10 130,20 #1", "end 130,20 #1 [11]"}));
}

// Entering a target, leaving it and entering it again gives in, out, in.
TEST_F(DraggingLayerTest, EnterLeaveEnterAgain) {
    target(100, 0, 50, 50, 10);
    start();
    down(20, 20, 1.0);
    move(130, 20, 1.1);  // in
    move(140, 20, 1.2);  // still in: nothing new
    move(60, 20, 1.3);   // out
    move(130, 20, 1.4);  // in again
    move(20, 20, 1.5);   // out again
    up(20, 20, 1.6);
    EXPECT_EQ(targetEvents(), (std::vector<std::string>{"in 10 130,20 #1", "out 10 60,20 #1", "in 10 130,20 #1",
                                                        "out 10 20,20 #1", "end 20,20 #1 []"}));
}

// A subclass answering NO keeps the piece still; the moves and target checks go on, judged by the unmoved
// rectangle. lastPoint follows the finger all the same, so a later YES moves the piece by the step since
// the last move only.
TEST_F(DraggingLayerTest, HeldRectangleStaysStill) {
    target(100, 0, 50, 50, 10);  // where the finger goes
    target(30, 0, 20, 20, 12);   // under the unmoved piece
    layer->holdFollows = false;
    start();
    down(20, 20, 1.0);
    move(130, 20, 1.1);
    move(140, 20, 1.2);
    expectRect(piece->hold(), 0, 0, 40, 40);
    EXPECT_NEAR(piece->lastPoint().x, 140, 0.01);
    EXPECT_EQ(dragTagsText(layer->recordedOverings()), "[12]");
    layer->holdFollows = true;
    move(150, 20, 1.3);
    expectRect(piece->hold(), 10, 0, 40, 40);
    up(150, 20, 1.4);
    EXPECT_EQ(targetEvents(), (std::vector<std::string>{"in 12 130,20 #1", "out 12 150,20 #1", "end 150,20 #1 [12]"}));
}

// A begin for which the subclass picks nothing is still claimed; the moves that follow report nothing,
// and the end is a tap at the end point with the touch areas there. A touch with a piece but no move
// ends as a tap too.
TEST_F(DraggingLayerTest, NilBeginThenMoveEndsWithATap) {
    auto* lower = CCLayer::node<DragLowerHandler>();
    lower->setTouchEnabled(true);
    scene->addChild(lower);
    layer->registerTouchingData(KXCTouchingData::dataWithHold(CGRectMake(100, 0, 50, 50), nullptr, 2));
    target(100, 0, 50, 50, 10);
    layer->toDrag = nullptr;
    start();
    down(20, 20, 1.0);
    move(60, 20, 1.1);
    move(100, 20, 1.2);
    up(110, 20, 1.3);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 20,20 [1]", "tap 110,20 [2]"}));
    EXPECT_EQ(layer->dragging(), nullptr);
    EXPECT_EQ(lower->began, 0);

    layer->events.clear();
    layer->toDrag = piece;
    down(20, 20, 5.0);
    up(120, 20, 5.1);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 20,20 [1]", "tap 120,20 [2]"}));
    expectRect(piece->hold(), 0, 0, 40, 40);
    EXPECT_EQ(lower->began, 0);
}

// The second tap of a double tap is not claimed: the handler below gets it.
TEST_F(DraggingLayerTest, DoubleTapIsNotClaimed) {
    auto* lower = CCLayer::node<DragLowerHandler>();
    lower->setTouchEnabled(true);
    scene->addChild(lower);
    start();
    UITouch* touch = makeTouch(20, 20, 1.0, 2);
    sendBegan(touch);
    EXPECT_TRUE(layer->events.empty());
    EXPECT_EQ(lower->began, 1);
}

// A cancel before any move reports nothing (with or without a piece); a cancel after moves sends the outs
// and then didDragCancellAt, leaving the record empty.
TEST_F(DraggingLayerTest, Cancels) {
    target(100, 0, 50, 50, 10);
    target(120, 0, 50, 50, 11);
    start();
    down(20, 20, 1.0);
    cancel(20, 20, 1.1);
    layer->toDrag = nullptr;
    down(20, 20, 5.0);
    move(130, 20, 5.1);
    cancel(130, 20, 5.2);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 20,20 [1]", "begin 20,20 [1]"}));

    layer->events.clear();
    layer->toDrag = piece;
    down(20, 20, 9.0);
    move(130, 20, 9.1);
    cancel(135, 20, 9.2);
    EXPECT_EQ(layer->events,
              (std::vector<std::string>{"begin 20,20 [1]", "start 130,20 #1", "in 10 130,20 #1", "in 11 130,20 #1",
                                        "move 130,20 #1 [10,11]", "out 10 135,20 #1", "out 11 135,20 #1",
                                        "cancel 135,20 #1"}));
    EXPECT_TRUE(layer->recordedOverings().empty());
    EXPECT_FALSE(layer->moved());
}

// Two targets registered under one tag: the later replaces the earlier.
TEST_F(DraggingLayerTest, SameTagTargetsKeepTheLater) {
    target(100, 0, 50, 50, 5);
    KXCOveringData* later = target(0, 200, 50, 50, 5);
    EXPECT_EQ(layer->overingDataCount(), 1u);
    std::vector<KXCTouchingData*> entered;
    layer->duringIn = [&](KXCTouchingData* t) { entered.push_back(t); };
    start();
    down(20, 20, 1.0);
    move(130, 20, 1.1);   // over where the earlier one was
    move(20, 220, 1.2);   // over the later one
    up(20, 220, 1.3);
    EXPECT_EQ(targetEvents(), (std::vector<std::string>{"in 5 20,220 #1", "out 5 20,220 #1", "end 20,220 #1 [5]"}));
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], later);
}

// Overlap means positive area: rectangles that share an edge or a corner do not overlap, an empty piece
// overlaps nothing. Targets come in ascending tag order.
TEST_F(DraggingLayerTest, TouchingEdgesDoNotOverlap) {
    target(100, 100, 50, 50, 30);
    target(100, 100, 50, 50, 2);
    target(100, 100, 50, 50, 17);
    start();
    down(20, 20, 1.0);  // piece chosen
    ASSERT_EQ(layer->dragging(), piece);
    const struct {
        CGRect hold;
        const char* tags;
    } cases[] = {
        {CGRectMake(60, 100, 40, 40), "[]"},            // right edge on the targets' left edge
        {CGRectMake(150, 100, 40, 40), "[]"},           // left edge on their right edge
        {CGRectMake(100, 60, 40, 40), "[]"},            // top edge on their bottom edge
        {CGRectMake(100, 150, 40, 40), "[]"},           // bottom edge on their top edge
        {CGRectMake(60, 60, 40, 40), "[]"},             // corners touching
        {CGRectMake(150, 150, 40, 40), "[]"},
        {CGRectMake(60.5f, 100, 40, 40), "[2,17,30]"},  // half a point over
        {CGRectMake(149.5f, 149.5f, 40, 40), "[2,17,30]"},
        {CGRectMake(110, 110, 10, 10), "[2,17,30]"},    // inside
        {CGRectMake(0, 0, 320, 480), "[2,17,30]"},      // around
        {CGRectMake(120, 120, 0, 0), "[]"},             // empty
        {CGRectMake(120, 120, 0, 10), "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hold.origin.x << "," << c.hold.origin.y << " " << c.hold.size.width << "x"
                                       << c.hold.size.height);
        piece->setHold(c.hold);
        EXPECT_EQ(dragTagsText(layer->overings()), c.tags);
    }
    layer->cancelDragging();
    EXPECT_TRUE(layer->overings().empty());  // no dragged area, no targets
}

// resetTouching drops everything: areas, targets, the piece, the record and `moved`; an end after it is a
// tap. cancelDragging drops the piece only: the moves after it report nothing, and the end still reports
// the drop (with no piece and no targets) after leaving the recorded targets.
TEST_F(DraggingLayerTest, ResetTouchingAndCancelDragging) {
    target(100, 0, 50, 50, 10);
    start();
    down(20, 20, 1.0);
    move(130, 20, 1.1);
    layer->resetTouching();
    EXPECT_EQ(layer->dragging(), nullptr);
    EXPECT_FALSE(layer->moved());
    EXPECT_TRUE(layer->recordedOverings().empty());
    EXPECT_EQ(layer->overingDataCount(), 0u);
    EXPECT_EQ(layer->touchingDataCount(), 0u);
    layer->events.clear();
    move(140, 20, 1.2);
    up(140, 20, 1.3);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"tap 140,20 []"}));

    piece->setHold(CGRectMake(0, 0, 40, 40));
    layer->registerTouchingData(piece);
    target(100, 0, 50, 50, 10);
    layer->events.clear();
    down(20, 20, 5.0);
    move(130, 20, 5.1);
    layer->cancelDragging();
    EXPECT_EQ(layer->dragging(), nullptr);
    EXPECT_TRUE(layer->moved());
    move(20, 20, 5.2);
    up(20, 20, 5.3);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 20,20 [1]", "start 130,20 #1", "in 10 130,20 #1",
                                                       "move 130,20 #1 [10]", "out 10 20,20 #nil",
                                                       "end 20,20 #nil []"}));
    EXPECT_TRUE(layer->recordedOverings().empty());

    // Unregistering a target by tag.
    target(0, 0, 10, 10, -3);
    EXPECT_EQ(layer->overingDataCount(), 2u);
    layer->unregisterOveringDataByTag(static_cast<unsigned>(-3));
    layer->unregisterOveringDataByTag(99);
    EXPECT_EQ(layer->overingDataCount(), 1u);
}

// The next begin drops the previous piece; a hook may hand the same piece back even when nothing else
// holds it.
TEST_F(DraggingLayerTest, NextBeginReplacesThePiece) {
    start();
    down(20, 20, 1.0);
    up(20, 20, 1.1);
    KXCDraggingData* loose = nullptr;
    {
        AutoreleasePool inner;
        loose = KXCDraggingData::dataWithHold(CGRectMake(200, 200, 10, 10), nullptr, 7);
        layer->toDrag = loose;
        down(100, 100, 5.0);
        up(100, 100, 5.1);
    }
    EXPECT_EQ(layer->dragging(), loose);
    EXPECT_EQ(loose->retainCount(), 1u);  // the layer's alone
    down(150, 150, 9.0);                  // handed back while the layer holds the only reference
    EXPECT_EQ(layer->dragging(), loose);
    EXPECT_NEAR(loose->startPoint().x, 150, 0.01);
    up(150, 150, 9.1);
    layer->toDrag = nullptr;
    down(150, 150, 13.0);
    EXPECT_EQ(layer->dragging(), nullptr);
}

// A hook that resets the layer in the middle of a move (the piece and the targets owned by the layer
// alone) leaves the rest of the step safe.
TEST_F(DraggingLayerTest, HookResettingDuringAMoveIsSafe) {
    {
        AutoreleasePool inner;
        layer->resetTouching();
        for (int32_t tag : {10, 11})
            layer->registerOveringData(
                KXCOveringData::dataWithHold<KXCOveringData>(CGRectMake(100, 0, 50, 50), nullptr, tag));
        auto* own = KXCDraggingData::dataWithHold(CGRectMake(0, 0, 40, 40), nullptr, 4);
        layer->registerTouchingData(own);
        layer->toDrag = own;
    }
    piece = nullptr;
    layer->duringIn = [&](KXCTouchingData*) { layer->resetTouching(); };
    start();
    down(20, 20, 1.0);
    layer->toDrag = nullptr;
    move(130, 20, 1.1);
    up(130, 20, 1.2);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 20,20 [4]", "start 130,20 #4", "in 10 130,20 #4",
                                                       "in 11 130,20 #4", "move 130,20 #4 [10,11]", "tap 130,20 []"}));
}

}  // namespace draglayertest

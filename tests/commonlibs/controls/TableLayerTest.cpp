/*
 * Checks node stacks, grid tables and sliding layer transitions by driving them on a running scene
 * and reading back positions, parents and lists. Table tests follow one path: adding or removing
 * items or setting a count marks a relayout, the next frame carries it out and clears the mark,
 * and only then do positions mean anything. Lists and parents change at once, so they are checked
 * without a frame. The transition test steps time by hand and reads what its recording subclasses
 * stored when their callbacks ran.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCLayerTransition.h"
#include "KXControls/KXCStackedLayer.h"
#include "KXControls/KXCTableLayer.h"
#include "support/CCArray.h"

namespace tableslayers {

class TableLayerTest : public ctltest::ControlsFixture {
protected:
    // A table of 300 × 200 points on the running scene.
    KXCTableLayer* addTable(uint32_t rows, uint32_t columns) {
        // The cells come from this size: 2 rows and 3 columns give cells of 100 × 100, the numbers
        // most tests below rely on.
        KXCTableLayer* table = KXCTableLayer::tableWithRows(rows, columns);
        table->setContentSize(CGSizeMake(300, 200));
        scene->addChild(table);
        start();
        return table;
    }
    static CCNode* item() { return CCNode::node(); }
    // One frame: the table lays out what is marked.
    void frame() { tick(1.0f / 60); }
    // The positions come from float divisions, so they are compared with a small tolerance; the
    // label tells apart several checks made in one test.
    static void expectAt(CCNode* node, float x, float y, const char* what) {
        EXPECT_NEAR(node->position().x, x, 1e-4) << what;
        EXPECT_NEAR(node->position().y, y, 1e-4) << what;
    }
};

// ---- stacked layer ----

TEST_F(TableLayerTest, StackPopsTopFirstAndCutsToItsSize) {
    KXCStackedLayer* stack = KXCStackedLayer::layerWithDepth(2);
    CCNode* a = item();
    CCNode* b = item();
    stack->push(a);
    stack->push(b);
    EXPECT_EQ(stack->children()->count(), 2u);
    // A count of 0 gives null, not an empty array, and must leave both nodes on the stack for the
    // next pop.
    EXPECT_EQ(stack->pop(0), nullptr);
    EXPECT_EQ(stack->stack().size(), 2u);
    // Three are asked for and two are held, so the count is cut to 2 and the array runs from the
    // top down: b, then a.
    CCArray* popped = stack->pop(3);
    ASSERT_NE(popped, nullptr);
    ASSERT_EQ(popped->count(), 2u);
    EXPECT_EQ(popped->objectAtIndex(0), b);
    EXPECT_EQ(popped->objectAtIndex(1), a);
    EXPECT_TRUE(stack->stack().empty());
    EXPECT_EQ(a->parent(), nullptr);  // removed from the children
    EXPECT_EQ(b->parent(), nullptr);
    // The form without a count returns a node, so an empty stack gives null here, while the form
    // with a count still returns an array.
    EXPECT_EQ(stack->pop(), nullptr);
    CCArray* none = stack->pop(2);
    ASSERT_NE(none, nullptr);  // n above 0: an array, empty
    EXPECT_EQ(none->count(), 0u);
}

TEST_F(TableLayerTest, StackPopOneKeepsTheNodeAliveAndPopWithoutRemoveLeavesChildren) {
    KXCStackedLayer* stack = KXCStackedLayer::node();
    CCNode* a = item();
    CCNode* b = item();
    CCNode* c = item();
    stack->push(a);
    stack->push(b);
    stack->push(c);
    CCNode* top = stack->pop();
    EXPECT_EQ(top, c);
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_GE(top->retainCount(), 1u);  // held by the pool's array, not freed
    // With false the nodes leave the stack but stay children. c is already gone, so asking for
    // five yields b and a.
    CCArray* kept = stack->pop(5, false);
    ASSERT_EQ(kept->count(), 2u);
    EXPECT_EQ(kept->objectAtIndex(0), b);
    EXPECT_EQ(b->parent(), stack);  // still on screen
    EXPECT_EQ(a->parent(), stack);
    EXPECT_TRUE(stack->stack().empty());
}

TEST_F(TableLayerTest, StackRefusesNilAndNodesWithAParent) {
    KXCStackedLayer* stack = KXCStackedLayer::node();
    CCNode* elsewhere = item();
    scene->addChild(elsewhere);
    stack->push(nullptr);
    // A node has one parent at a time, so a refused push must leave this one where it was, under
    // the scene.
    stack->push(elsewhere);
    EXPECT_TRUE(stack->stack().empty());
    EXPECT_EQ(elsewhere->parent(), scene);
}

// ---- table layer ----

TEST_F(TableLayerTest, TwoByThreeInThreeHundredByTwoHundredAtCellCentres) {
    KXCTableLayer* table = addTable(2, 3);
    std::vector<CCNode*> items;
    for (int k = 0; k < 6; ++k) {
        items.push_back(item());
        table->addItem(items.back());
    }
    EXPECT_TRUE(table->needRelayout());
    expectAt(items[0], 0, 0, "not laid out before the frame");
    frame();
    EXPECT_FALSE(table->needRelayout());
    // Column c has its centre at 100c + 50. The y axis points up, so row 0 is the upper one at y
    // 150 and row 1 lies at 50.
    const float expected[6][2] = {{50, 150}, {150, 150}, {250, 150}, {50, 50}, {150, 50}, {250, 50}};
    for (int k = 0; k < 6; ++k) expectAt(items[k], expected[k][0], expected[k][1], std::to_string(k).c_str());
    // Cells count row by row: (1, 2) is index 1 × 3 + 2 = 5, and index 4 goes back to (1, 1).
    EXPECT_EQ(table->itemAt(KXCTableCellMake(1, 2)), items[5]);
    EXPECT_EQ(table->positionOfItem(items[4]), KXCTableCellMake(1, 1));
    EXPECT_EQ(table->positionOfItem(items[0]), KXCTableCellMake(0, 0));
}

TEST_F(TableLayerTest, InsetsShrinkTheCells) {
    KXCTableLayer* table = KXCTableLayer::tableWithRows(2, 3);
    table->setContentSize(CGSizeMake(300, 200));
    table->setEdge(KXCTableEdgeMake(/*top*/ 20, /*left*/ 30, /*bottom*/ 10, /*right*/ 0));
    scene->addChild(table);
    start();
    std::vector<CCNode*> items;
    for (int k = 0; k < 6; ++k) {
        items.push_back(item());
        table->addItem(items.back());
    }
    frame();
    // Cells of 90 × 85 from (30, 10).
    expectAt(items[0], 75, 137.5f, "(0, 0)");
    // The last column starts at 30 + 2 × 90 = 210, and half a cell more gives 255. The lower row
    // starts at the bottom inset: 10 + 42.5 = 52.5.
    expectAt(items[5], 255, 52.5f, "(1, 2)");
}

TEST_F(TableLayerTest, InsertionsAtACellOrPastTheEnd) {
    KXCTableLayer* table = addTable(2, 3);
    CCNode* first = item();
    CCNode* second = item();
    CCNode* front = item();
    table->addItem(first);
    table->insertItem(second, KXCTableCellMake(0, 1));  // index 1 = the count: appended
    table->insertItem(front, KXCTableCellMake(0, 0));   // before the old first
    ASSERT_EQ(table->items().size(), 3u);
    EXPECT_EQ(table->items()[0].get(), front);
    EXPECT_EQ(table->items()[1].get(), first);
    EXPECT_EQ(table->items()[2].get(), second);
    EXPECT_EQ(first->parent(), table);
    frame();
    expectAt(front, 50, 150, "front");
    // The insertion at the front pushed this item from index 1 to index 2, hence the third column.
    expectAt(second, 250, 150, "second");
}

// With more items than cells, the cell (rows, columns) falls inside the list: adding still appends.
TEST_F(TableLayerTest, AddItemAppendsEvenPastTheGrid) {
    // In this grid the cell (1, 1) maps to index 1 × 1 + 1 = 2, so by the fourth item an insertion
    // there would land before the third.
    KXCTableLayer* table = addTable(1, 1);
    std::vector<CCNode*> items;
    for (int k = 0; k < 4; ++k) {
        items.push_back(item());
        table->addItem(items.back());
    }
    ASSERT_EQ(table->items().size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(table->items()[k].get(), items[k]) << k;
    // Only the one cell is laid out; the item past the grid is not found in it.
    EXPECT_EQ(table->positionOfItem(items[0]), KXCTableCellMake(0, 0));
    // Index 3 is still in the list, but a grid of one cell has no place for it.
    EXPECT_EQ(table->positionOfItem(items[3]), KXCTableCellNotFound);
}

TEST_F(TableLayerTest, SetEdgeAloneMovesNothingUntilARelayoutIsMarked) {
    KXCTableLayer* table = addTable(2, 3);
    CCNode* a = item();
    table->addItem(a);
    frame();
    expectAt(a, 50, 150, "laid out");
    table->setEdge(KXCTableEdgeMake(0, 60, 0, 0));
    // New insets are stored but wait for the next marked layout, so code that changes only the
    // insets sees no movement.
    EXPECT_FALSE(table->needRelayout());
    frame();
    expectAt(a, 50, 150, "the insets alone");
    EXPECT_EQ(table->edge(), KXCTableEdgeMake(0, 60, 0, 0));
    table->setColumns(3);  // the same count still marks a relayout
    EXPECT_TRUE(table->needRelayout());
    frame();
    // The left inset of 60 leaves 240 for three columns of 80, and the first centre is 60 + 40 =
    // 100.
    expectAt(a, 100, 150, "after a marked relayout: cells of 80 from 60");
}

TEST_F(TableLayerTest, FewerItemsFillFromTheTopLeftAndCountsMarkARelayout) {
    KXCTableLayer* table = addTable(2, 3);
    CCNode* a = item();
    CCNode* b = item();
    table->addItem(a);
    table->addItem(b);
    frame();
    expectAt(a, 50, 150, "a");
    expectAt(b, 150, 150, "b");
    table->setRows(4);
    EXPECT_TRUE(table->needRelayout());
    frame();
    expectAt(a, 50, 175, "a in four rows of 50");
    table->setColumns(1);
    frame();
    expectAt(a, 150, 175, "a in one column");
    // With one column each index is its own row: b is in row 1 of four, at 200 - 50 - 25 = 125.
    expectAt(b, 150, 125, "b in one column");
}

TEST_F(TableLayerTest, RemovalsAndMisses) {
    KXCTableLayer* table = addTable(2, 3);
    std::vector<CCNode*> items;
    for (int k = 0; k < 4; ++k) {
        items.push_back(item());
        table->addItem(items.back());
    }
    frame();
    CCNode* stranger = item();
    table->removeItem(stranger);
    table->removeItem(nullptr);
    // The frame above cleared the mark, so this shows that removing an unknown or null item does
    // not set it again.
    EXPECT_FALSE(table->needRelayout());
    EXPECT_EQ(table->items().size(), 4u);
    EXPECT_EQ(table->positionOfItem(stranger), (KXCTableCell{UINT_MAX, UINT_MAX}));
    EXPECT_EQ(table->itemAt(KXCTableCellMake(1, 1)), nullptr);  // index 4 of 4
    EXPECT_EQ(table->itemAt(KXCTableCellMake(0, 3)), items[3]);  // a column past the grid still indexes the list
    EXPECT_EQ(table->itemAt(KXCTableCellMake(1, UINT_MAX)), nullptr);  // 3 + UINT_MAX wrapped would be item 2
    EXPECT_EQ(table->itemAt(KXCTableCellNotFound), nullptr);
    // This cell is index 1 × 3 + 1 = 4 in a list of four, one past the end, so nothing is removed.
    table->removeItemAt(KXCTableCellMake(1, 1));
    EXPECT_EQ(table->items().size(), 4u);

    table->removeItemAt(KXCTableCellMake(0, 1));
    ASSERT_EQ(table->items().size(), 3u);
    EXPECT_EQ(items[1]->parent(), nullptr);
    EXPECT_TRUE(table->needRelayout());
    table->removeItem(items[0]);
    EXPECT_EQ(table->items().size(), 2u);
    // The children must shrink together with the list, or a removed item would stay on screen.
    EXPECT_EQ(table->children()->count(), 2u);
    frame();
    expectAt(items[2], 50, 150, "moved up to (0, 0)");
    expectAt(items[3], 150, 150, "moved up to (0, 1)");
    EXPECT_EQ(table->positionOfItem(items[3]), KXCTableCellMake(0, 1));
}

TEST_F(TableLayerTest, TableRefusesNilAndNodesWithAParent) {
    KXCTableLayer* table = addTable(2, 3);
    // Any mark left from the set-up is cleared first, so the check below speaks only for the
    // refused items.
    frame();
    CCNode* elsewhere = item();
    scene->addChild(elsewhere);
    table->addItem(nullptr);
    table->insertItem(elsewhere, KXCTableCellMake(0, 0));
    EXPECT_TRUE(table->items().empty());
    EXPECT_FALSE(table->needRelayout());
    EXPECT_EQ(elsewhere->parent(), scene);
}

// No columns or rows: nothing is laid out and nothing divides by zero.
TEST_F(TableLayerTest, AnEmptyGridLaysNothingOut) {
    KXCTableLayer* table = addTable(0, 0);
    CCNode* a = item();
    // A position away from the origin shows that the item was left alone, not placed at (0, 0).
    a->setPosition(CGPointMake(7, 8));
    table->addItem(a);
    frame();
    expectAt(a, 7, 8, "kept");
    EXPECT_EQ(table->positionOfItem(a), KXCTableCellNotFound);
    // The lookup by cell uses only the list index, 0 × 0 + 0 = 0, so it finds the item even though
    // the grid has no cells.
    EXPECT_EQ(table->itemAt(KXCTableCellMake(0, 0)), a);
}

// ---- layer transitions ----

class RecordingTransitionLeft : public KXCLayerTransitionSlideInLeft {
public:
    // The x is copied during the call, so the test can tell where the layer stood at that moment
    // and not only afterwards.
    void callback(CCNode* node, void* data) override {
        calls.push_back({node, static_cast<CCLayer*>(data), node->position().x});
    }
    struct Call {
        CCNode* node;
        CCLayer* data;
        float x;
    };
    std::vector<Call> calls;
};
class RecordingTransitionRight : public KXCLayerTransitionSlideInRight {
public:
    void callback(CCNode* node, void* data) override {
        calls.push_back({node, static_cast<CCLayer*>(data), node->position().x});
    }
    // The same record type as in the class above lets one pointer in the test refer to either
    // list.
    std::vector<RecordingTransitionLeft::Call> calls;
};

TEST_F(TableLayerTest, SlideInLeftAndRightEndWhereTheyShouldAndCallBackOncePerLayer) {
    start();
    // A sign of 1 runs the slide from the left and -1 the one from the right; it mirrors the
    // expected offsets.
    for (const float sign : {1.0f, -1.0f}) {
        CCLayer* in = CCLayer::node();
        CCLayer* out = CCLayer::node();
        in->setPosition(CGPointMake(10, 20));
        out->setPosition(CGPointMake(-5, 0));
        scene->addChild(out);
        scene->addChild(in);
        // The list pointer below points into the transition, so this reference has to keep the
        // transition alive until the last check.
        Ref<KXCLayerTransition> transition;
        std::vector<RecordingTransitionLeft::Call>* calls;
        if (sign > 0) {
            auto* t = KXCLayerTransition::transitionWithGoIn<RecordingTransitionLeft>(in, out);
            calls = &t->calls;
            transition = t;
        } else {
            auto* t = KXCLayerTransition::transitionWithGoIn<RecordingTransitionRight>(in, out);
            calls = &t->calls;
            transition = t;
        }
        EXPECT_EQ(transition->goIn(), in);
        EXPECT_EQ(transition->goOut(), out);
        transition->transit(0.5f);
        // From the left goIn starts at 10 - 320 = -310, from the right at 330.
        EXPECT_FLOAT_EQ(in->position().x, 10 - sign * 320) << "goIn starts a window width to the side it comes from";
        // The first of these three steps only starts the moves, so 0.2 s of the 0.5 have run; the
        // four steps after it bring that to 0.6 s.
        tick(0.1f, 3);
        EXPECT_TRUE(calls->empty()) << "nothing before the moves end";
        tick(0.1f, 4);  // past 0.5 s (the first step of an action only starts it)
        ASSERT_EQ(calls->size(), 2u) << "once per layer";
        // The outgoing layer reports first, and each layer arrives both as the node and as the
        // data.
        EXPECT_EQ((*calls)[0].node, out);
        EXPECT_EQ((*calls)[0].data, out);
        EXPECT_EQ((*calls)[1].node, in);
        EXPECT_EQ((*calls)[1].data, in);
        EXPECT_NEAR((*calls)[1].x, 10, 1e-3) << "goIn ends where it stood, when its callback runs";
        EXPECT_NEAR(in->position().x, 10, 1e-3);
        EXPECT_FLOAT_EQ(in->position().y, 20);
        // goOut moves a full width from its own start: to 315 in the first pass and to -325 in the
        // second.
        EXPECT_NEAR(out->position().x, -5 + sign * 320, 1e-3);
        EXPECT_FLOAT_EQ(out->position().y, 0);
        tick(0.1f, 10);
        EXPECT_EQ(calls->size(), 2u) << "and never again";
        // Both layers leave the scene so that the second pass starts without them.
        in->removeFromParentAndCleanup(true);
        out->removeFromParentAndCleanup(true);
    }
}

TEST_F(TableLayerTest, TransitionNeedsBothLayers) {
    // With either layer missing the factory returns null, so callers have to check the result
    // before they start a transition.
    EXPECT_EQ(KXCLayerTransition::transitionWithGoIn(CCLayer::node(), nullptr), nullptr);
    EXPECT_EQ(KXCLayerTransition::transitionWithGoIn(nullptr, CCLayer::node()), nullptr);
}

}  // namespace tableslayers

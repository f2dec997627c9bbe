#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ExtensionsTestSupport.h"
#include "extensions/CCTableView.h"

using namespace exttest;

namespace {

class RowCell : public CCTableViewCell {
public:
    static CGSize cellSize() { return CGSizeMake(320, 40); }
};
class TileCell : public CCTableViewCell {
public:
    static CGSize cellSize() { return size; }
    static inline CGSize size = CGSizeMake(100, 50);
};

class Rows : public CCTableViewDataSource, public CCTableViewDelegate {
public:
    explicit Rows(unsigned n, CCTableViewCellClass cls = &RowCell::cellSize) : count(n), cls(cls) {}
    CCTableViewCellClass cellClassForTable(CCTableView*) override {
        ++classAsks;
        return cls;
    }
    unsigned int numberOfCellsInTableView(CCTableView*) override {
        ++countAsks;
        return count;
    }
    CCTableViewCell* table(CCTableView* t, unsigned int idx) override {
        asked.push_back(idx);
        CCTableViewCell* cell = t->dequeueCell();
        if (cell) ++reused;
        else cell = CCTableViewCell::cell<RowCell>();
        if (!cell->node()) cell->setNode(CCNode::node());
        cell->node()->setVisible(true);
        cell->node()->setTag(static_cast<int>(idx));
        return cell;
    }
    void table(CCTableView*, CCTableViewCell* cell) override { touched.push_back(cell ? static_cast<int>(cell->idx()) : -1); }

    unsigned count;
    CCTableViewCellClass cls;
    std::vector<unsigned> asked;
    std::vector<int> touched;
    int reused = 0, classAsks = 0, countAsks = 0;
};

std::vector<unsigned> usedIndices(CCTableView* t) {
    std::vector<unsigned> out;
    for (const auto& c : t->cellsUsed()) out.push_back(c->idx());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<unsigned> range(unsigned a, unsigned b) {
    std::vector<unsigned> out;
    for (unsigned i = a; i <= b; ++i) out.push_back(i);
    return out;
}

class TableViewTest : public Stage {
protected:
    CCTableView* make(Rows& rows, CGSize size = CGSizeMake(320, 200)) {
        CCTableView* t = CCTableView::tableViewWithDataSource(&rows, size);
        t->setTDelegate(&rows);
        scene->addChild(t);
        return t;
    }
};

}  // namespace

TEST_F(TableViewTest, OnlyTheCellsInSightHaveNodes) {
    Rows rows(100);
    CCTableView* t = make(rows);
    EXPECT_EQ(t->direction(), kCCScrollViewDirectionVertical);
    EXPECT_EQ(t->contentSize().height, 4000);
    EXPECT_EQ(t->delegate(), static_cast<CCScrollViewDelegate*>(t));
    t->reloadData();
    EXPECT_EQ(usedIndices(t), range(0, 5));  // 200 / 40 = 5, the cell at the top edge included
    EXPECT_EQ(t->container_()->childrenCount(), 6u);
    // Cell i sits at (0, 40 i): cell 0 at the bottom.
    for (const auto& c : t->cellsUsed()) EXPECT_EQ(c->node()->position().y, 40.f * c->idx());

    rows.asked.clear();
    t->setContentOffset(ccp(0, -80));
    EXPECT_EQ(usedIndices(t), range(2, 7));
    EXPECT_EQ(rows.asked, (std::vector<unsigned>{6, 7}));
    EXPECT_EQ(t->cellsFreed().size(), 0u);  // taken back for 6 and 7
    EXPECT_EQ(rows.reused, 2);
    EXPECT_EQ(t->container_()->childrenCount(), 6u);

    // Far down the list, and back: the ends clamp to the last cell.
    t->setContentOffset(ccp(0, -3900));
    EXPECT_EQ(usedIndices(t), range(97, 99));
    t->setContentOffset(ccp(0, 100));  // pulled past the bottom
    EXPECT_EQ(usedIndices(t), range(0, 2));
}

TEST_F(TableViewTest, ShortTablesFillTheViewAndTapsBeyondReportTheLastCell) {
    Rows rows(3);
    CCTableView* t = make(rows);
    EXPECT_EQ(t->contentSize().height, 200);  // 3 × 40 is less than the view
    t->reloadData();
    EXPECT_EQ(usedIndices(t), range(0, 2));
    // Taps through the real dispatcher: in cell 1, and in the empty space above the last cell.
    down(50, 60);
    up(50, 60);
    down(50, 180);
    up(50, 180);
    EXPECT_EQ(rows.touched, (std::vector<int>{1, 2}));
    // A drag is no tap; outside the view nothing is reported.
    down(50, 60);
    move(50, 90);
    up(50, 90);
    down(50, 300);
    up(50, 300);
    EXPECT_EQ(rows.touched.size(), 2u);
    t->setIsEnabled(false);
    down(50, 60);
    up(50, 60);
    EXPECT_EQ(rows.touched.size(), 2u);
}

TEST_F(TableViewTest, TapsOnAScrolledTableFindTheirCell) {
    Rows rows(100);
    CCTableView* t = make(rows);
    t->reloadData();
    t->setContentOffset(ccp(0, -1000));
    down(10, 5);
    up(10, 5);
    EXPECT_EQ(rows.touched, (std::vector<int>{25}));  // (5 + 1000) / 40
}

TEST_F(TableViewTest, InsertingAndRemovingShiftTheCellsInUse) {
    Rows rows(10);
    CCTableView* t = make(rows);
    t->reloadData();
    EXPECT_EQ(usedIndices(t), range(0, 5));
    CCNode* nodeOf3 = t->_cellWithIndex(3)->node();

    rows.count = 11;
    t->insertCellAtIndex(2);
    // 2 … 5 moved up to 3 … 6; asking for the new cell 2 then took back the one pushed out of sight (6).
    EXPECT_EQ(usedIndices(t), range(0, 5));
    EXPECT_EQ(t->_cellWithIndex(4)->node(), nodeOf3);  // 3 moved up to 4 …
    EXPECT_EQ(nodeOf3->position().y, 160);            // … and to its place
    EXPECT_EQ(rows.asked.back(), 2u);
    EXPECT_EQ(rows.reused, 1);
    EXPECT_EQ(t->_cellWithIndex(2)->node()->position().y, 80);
    EXPECT_EQ(t->contentSize().height, 440);

    t->removeCellAtIndex(2);
    EXPECT_EQ(usedIndices(t), range(0, 4));
    EXPECT_EQ(t->_cellWithIndex(3)->node(), nodeOf3);
    EXPECT_EQ(nodeOf3->position().y, 120);
    EXPECT_EQ(t->contentSize().height, 440);  // removal leaves the size

    const size_t freed = t->cellsFreed().size();
    t->removeCellAtIndex(9);   // not in sight: nothing
    t->removeCellAtIndex(11);  // beyond the count: nothing
    t->insertCellAtIndex(CCTableViewCell::kInvalidIndex);
    t->updateCellAtIndex(50);
    EXPECT_EQ(t->cellsFreed().size(), freed);
    EXPECT_EQ(usedIndices(t), range(0, 4));

    // Updating a cell in use replaces it with one from the data source.
    rows.asked.clear();
    t->updateCellAtIndex(1);
    EXPECT_EQ(rows.asked, (std::vector<unsigned>{1}));
    EXPECT_EQ(usedIndices(t), range(0, 4));
    // The next scroll brings the missing cell 5 back.
    t->setContentOffset(ccp(0, 0));
    EXPECT_EQ(usedIndices(t), range(0, 5));
}

TEST_F(TableViewTest, ReloadingWithNoCellsFreesEveryCellAndAsksForNone) {
    Rows rows(10);
    CCTableView* t = make(rows);
    t->reloadData();
    rows.count = 0;
    rows.asked.clear();
    t->reloadData();
    EXPECT_TRUE(t->cellsUsed().empty());
    EXPECT_EQ(t->cellsFreed().size(), 6u);
    EXPECT_TRUE(rows.asked.empty());
    // Freed by reloading: the nodes stay, hidden, with their cells.
    for (const auto& c : t->cellsFreed()) {
        ASSERT_NE(c->node(), nullptr);
        EXPECT_FALSE(c->node()->isVisible());
        EXPECT_EQ(c->idx(), CCTableViewCell::kInvalidIndex);
    }
    t->setContentOffset(ccp(0, -50));
    t->setContentOffset(ccp(0, 0));
    EXPECT_TRUE(rows.asked.empty());
    EXPECT_EQ(t->contentSize().height, 200);

    // Back to ten: the hidden cells are taken back and shown again.
    rows.count = 10;
    t->reloadData();
    EXPECT_EQ(usedIndices(t), range(0, 5));
    EXPECT_EQ(rows.reused, 6);
    for (const auto& c : t->cellsUsed()) EXPECT_TRUE(c->node()->isVisible());
}

TEST_F(TableViewTest, HorizontalTablesRunLeftToRight) {
    Rows rows(50, &TileCell::cellSize);
    CCTableView* t = CCTableView::tableViewWithDataSource(&rows, CGSizeMake(300, 50));
    t->setDirection(kCCScrollViewDirectionHorizontal);
    t->_updateContentSize();
    scene->addChild(t);
    EXPECT_EQ(t->contentSize().width, 5000);
    EXPECT_EQ(t->contentSize().height, 50);
    t->reloadData();
    EXPECT_EQ(usedIndices(t), range(0, 3));
    t->setContentOffset(ccp(-250, 0));
    EXPECT_EQ(usedIndices(t), range(2, 5));
    EXPECT_EQ(t->_cellWithIndex(5)->node()->position().x, 500);
    EXPECT_EQ(CCTableView::scrollViewWithViewSize(CGSizeMake(10, 10)), nullptr);
}

TEST_F(TableViewTest, MultiColumnGridsPlaceCellsInCentredSlots) {
    TileCell::size = CGSizeMake(100, 50);
    Rows rows(10, &TileCell::cellSize);
    CCMultiColumnTableView* t = CCMultiColumnTableView::tableViewWithDataSource(&rows, CGSizeMake(300, 200));
    EXPECT_EQ(t->colCount(), 3u);
    EXPECT_EQ(t->contentSize().width, 300);
    EXPECT_EQ(t->contentSize().height, 200);  // ⌈10 / 3⌉ rows of 50
    EXPECT_EQ(t->_offsetFromIndex(4).x, 100);
    EXPECT_EQ(t->_offsetFromIndex(4).y, 50);
    EXPECT_EQ(t->_indexFromOffset(ccp(150, 60)), 4u);
    EXPECT_EQ(t->_indexFromOffset(ccp(-20, -20)), 0u);
    EXPECT_EQ(t->_indexFromOffset(ccp(299, 199)), 9u);  // limited to the last cell

    // 320 wide: still 3 columns, in slots of 106.67 with the cell centred.
    CCMultiColumnTableView* wide = CCMultiColumnTableView::tableViewWithDataSource(&rows, CGSizeMake(320, 200));
    EXPECT_NEAR(wide->_offsetFromIndex(1).x, 320.f / 3 + (320.f / 3 - 100) / 2, 1e-3);

    // Horizontal: rows across the height.
    TileCell::size = CGSizeMake(60, 50);
    CCMultiColumnTableView* h = CCMultiColumnTableView::tableViewWithDataSource(&rows, CGSizeMake(300, 200));
    h->setDirection(kCCScrollViewDirectionHorizontal);
    h->_updateContentSize();
    EXPECT_EQ(h->colCount(), 4u);
    EXPECT_EQ(h->contentSize().width, 180);  // ⌈10 / 4⌉ columns of 60
    EXPECT_EQ(h->_offsetFromIndex(5).x, 60);
    EXPECT_EQ(h->_offsetFromIndex(5).y, 50);
    EXPECT_EQ(h->_indexFromOffset(ccp(70, 55)), 5u);

    // Both directions: the column count is the caller's.
    TileCell::size = CGSizeMake(100, 50);
    CCMultiColumnTableView* both = CCMultiColumnTableView::tableViewWithDataSource(&rows, CGSizeMake(300, 200));
    both->setDirection(kCCScrollViewDirectionBoth);
    both->setColCount(2);
    EXPECT_EQ(both->contentSize().width, 200);
    EXPECT_EQ(both->contentSize().height, 250);
    EXPECT_EQ(both->_offsetFromIndex(3).x, 100);
    EXPECT_EQ(both->_offsetFromIndex(3).y, 50);
    both->setColCount(0);  // no columns is taken as one rather than divided by
    EXPECT_EQ(both->_offsetFromIndex(3).y, 150);
}

TEST_F(TableViewTest, DequeueTakesTheOldestFreeCellAfterEvictingThoseOutOfSight) {
    Rows rows(100);
    CCTableView* t = make(rows);
    t->reloadData();
    EXPECT_EQ(t->dequeueCell(), nullptr);  // all in sight: nothing to evict
    // Move the content without telling the table, then dequeue: cells 0 and 1 are out of sight.
    t->container_()->setPosition(ccp(0, -80));
    CCTableViewCell* c = t->dequeueCell();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->node(), nullptr);  // freed by leaving the sight: its node went with it
    EXPECT_EQ(t->cellsFreed().size(), 1u);
    EXPECT_EQ(usedIndices(t), range(2, 5));
}

TEST_F(TableViewTest, TablesAreFreedWithTheirCells) {
    scene->addChild(CCNode::node());  // the scene's child list, which stays
    const long before = NSObject::liveObjectCount();
    Rows rows(100);
    {
        AutoreleasePool pool;
        CCTableView* t = make(rows);
        t->reloadData();
        t->setContentOffset(ccp(0, -500));
        t->reloadData();
        t->removeFromParentAndCleanup(true);
    }
    frames(2);
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

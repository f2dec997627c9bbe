/*
 * Shows a long list with recycled cells. The table is its own scroll delegate, so offset changes
 * reported by the base class arrive in scrollViewDidScroll, which frees the cells outside the
 * range in sight and asks the data source for the missing ones through updateCellAtIndex. The
 * source can take freed cells back with dequeueCell. _offsetFromIndex and _indexFromOffset must
 * mirror each other, because one places cells and the other finds them; the multi-column table
 * overrides that pair and the content size to turn the list into a grid.
 */
#include "extensions/CCTableView.h"

#include <algorithm>
#include <cmath>

#include "director/UITouch.h"
#include "support/NSSet.h"

namespace {

// A computed index part: truncated, negative (or not a number) gives 0.
unsigned int indexPart(float v) {
    // The test is negated because a comparison with NaN is false, so 0 / 0 from a zero cell size
    // also ends here. The cap below is needed since converting a float beyond the unsigned range
    // is undefined in C++. In between, 2.7 gives 2.
    if (!(v >= 1)) return 0;
    return v >= 4294967295.f ? 0xFFFFFFFFu : static_cast<unsigned int>(v);
}

}  // namespace

CCTableView::CCTableView() = default;
CCTableView::~CCTableView() = default;

bool CCTableView::initWithViewSize(const CGSize& size) {
    if (!CCScrollView::initWithViewSize(size)) return false;
    cellsUsed_.clear();
    cellsFreed_.clear();
    tDelegate_ = nullptr;
    direction_ = kCCScrollViewDirectionVertical;
    // Named with its class because the table's own setDelegate ignores its argument. It has to
    // follow the base initialiser, which clears the delegate.
    CCScrollView::setDelegate(this);
    return true;
}

CGSize CCTableView::cellSize() {
    CCTableViewCellClass cls = dataSource_ ? dataSource_->cellClassForTable(this) : nullptr;
    return cls ? cls() : CGSizeZero;
}

unsigned int CCTableView::numberOfCells() { return dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0; }

// ---- Layout -----------------------------------------------------------------------------------------

void CCTableView::_updateContentSize() {
    const unsigned int n = numberOfCells();
    const CGSize cell = cellSize();
    CGSize size;
    if (direction_ == kCCScrollViewDirectionHorizontal)
        size = CGSizeMake(std::max(cell.width * static_cast<float>(n), viewSize_.width), viewSize_.height);
    else
        size = CGSizeMake(viewSize_.width, std::max(cell.height * static_cast<float>(n), viewSize_.height));
    setContentSize(size);
}

CGPoint CCTableView::_offsetFromIndex(unsigned int index) {
    const CGSize cell = cellSize();
    if (direction_ == kCCScrollViewDirectionHorizontal) return CGPointMake(cell.width * static_cast<float>(index), 0);
    return CGPointMake(0, cell.height * static_cast<float>(index));
}

unsigned int CCTableView::_indexFromOffset(CGPoint offset) {
    const CGSize cell = cellSize();
    const unsigned int n = numberOfCells();
    const float v = direction_ == kCCScrollViewDirectionHorizontal ? offset.x / cell.width : offset.y / cell.height;
    const unsigned int index = indexPart(v);
    return n == 0 ? 0 : std::min(index, n - 1);
}

// Negating the content offset gives the content point at the view's lower-left corner. With
// 40-point rows, a 200-point view and an offset of -100, the edges at 100 and 300 give rows 2 to
// 7, both included. On false the arguments are left untouched.
bool CCTableView::visibleRange(unsigned int& start, unsigned int& end) {
    if (numberOfCells() == 0) return false;
    const CGPoint o = contentOffset();
    start = _indexFromOffset(CGPointMake(-o.x, -o.y));
    if (direction_ == kCCScrollViewDirectionHorizontal)
        end = _indexFromOffset(CGPointMake(viewSize_.width - o.x, viewSize_.height));
    else
        end = _indexFromOffset(CGPointMake(viewSize_.width, viewSize_.height - o.y));
    return true;
}

// ---- Cells ------------------------------------------------------------------------------------------

CCTableViewCell* CCTableView::_cellWithIndex(unsigned int index) const {
    for (const auto& c : cellsUsed_)
        if (c->idx() == index) return c;
    return nullptr;
}

void CCTableView::_addCellIfNecessary(CCTableViewCell* cell) {
    CCNode* node = cell ? cell->node() : nullptr;
    if (!node || node->parent() == container__.get()) return;
    container__->addChild(node);
}

void CCTableView::_setIndex(unsigned int index, CCTableViewCell* cell) {
    if (CCNode* node = cell->node()) {
        node->setAnchorPoint(CGPointZero);
        node->setPosition(_offsetFromIndex(index));
    }
    cell->setIdx(index);
}

// Pushing the cell onto the free list before erasing it from the used one keeps a reference
// throughout. The node is detached and dropped, so a cell recycled from here comes back empty and
// the data source must give it a node.
void CCTableView::_moveCellOutOfSight(CCTableViewCell* cell) {
    Ref<CCTableViewCell> keep(cell);
    cellsFreed_.push_back(keep);
    auto it = std::find(cellsUsed_.begin(), cellsUsed_.end(), keep);
    if (it != cellsUsed_.end()) cellsUsed_.erase(it);
    if (CCNode* node = cell->node()) container__->removeChild(node, true);
    cell->setIdx(CCTableViewCell::kInvalidIndex);
    cell->setNode(nullptr);
}

void CCTableView::_evictCell() {
    if (!cellsFreed_.empty()) return;
    unsigned int start = 0, end = 0;
    const bool any = visibleRange(start, end);
    std::vector<CCTableViewCell*> out;
    for (const auto& c : cellsUsed_)
        if (!any || c->idx() < start || c->idx() > end) out.push_back(c);
    for (CCTableViewCell* c : out) _moveCellOutOfSight(c);
}

CCTableViewCell* CCTableView::dequeueCell() {
    _evictCell();
    if (cellsFreed_.empty()) return nullptr;
    // The caller gets the cell with no reference of its own, as from any class constructor.
    CCTableViewCell* cell = cellsFreed_.front().get();
    // Erasing the list entry drops its reference, perhaps the last one; the autoreleased one keeps
    // the cell alive until cellsUsed_ takes it.
    cell->retain()->autorelease();
    cellsFreed_.erase(cellsFreed_.begin());
    return cell;
}

void CCTableView::updateCellAtIndex(unsigned int idx) {
    if (idx == CCTableViewCell::kInvalidIndex || idx >= numberOfCells()) return;
    // Freed before the request, so the data source can dequeue this very cell.
    if (CCTableViewCell* old = _cellWithIndex(idx)) _moveCellOutOfSight(old);
    CCTableViewCell* cell = dataSource_->table(this, idx);
    if (!cell) return;
    _addCellIfNecessary(cell);
    _setIndex(idx, cell);
    cellsUsed_.push_back(Ref<CCTableViewCell>(cell));
}

// The data source must already count the new cell: appending to 5 cells means index 5 and a count
// of 6.
void CCTableView::insertCellAtIndex(unsigned int idx) {
    if (idx == CCTableViewCell::kInvalidIndex || idx >= numberOfCells()) return;
    // Later cells move up first, so that no two share an index: inserting at 2 turns 2, 3, 4 into
    // 3, 4, 5.
    for (const auto& c : cellsUsed_)
        if (c->idx() >= idx) _setIndex(c->idx() + 1, c);
    if (CCTableViewCell* cell = dataSource_->table(this, idx)) {
        _addCellIfNecessary(cell);
        _setIndex(idx, cell);
        cellsUsed_.push_back(Ref<CCTableViewCell>(cell));
    }
    _updateContentSize();
}

void CCTableView::removeCellAtIndex(unsigned int idx) {
    // Checked against the current count, so the last of 5 cells can be removed only while the
    // source still reports at least 5.
    if (idx == CCTableViewCell::kInvalidIndex || idx >= numberOfCells()) return;
    CCTableViewCell* cell = _cellWithIndex(idx);
    if (!cell) return;
    _moveCellOutOfSight(cell);
    for (const auto& c : cellsUsed_)
        if (c->idx() > idx) _setIndex(c->idx() - 1, c);
}

void CCTableView::reloadData() {
    for (const auto& c : cellsUsed_) {
        cellsFreed_.push_back(c);
        c->setIdx(CCTableViewCell::kInvalidIndex);
        if (CCNode* node = c->node()) node->setVisible(false);
    }
    // With nothing left in use, the scroll handler below finds each index in sight missing and
    // requests it again.
    cellsUsed_.clear();
    if (numberOfCells() > 0) scrollViewDidScroll(this);
    _updateContentSize();
}

void CCTableView::scrollViewDidScroll(CCScrollView* view) {
    (void)view;
    AutoreleasePool pool;
    unsigned int start = 0, end = 0;
    const bool any = visibleRange(start, end);
    std::vector<CCTableViewCell*> below, above;
    for (const auto& c : cellsUsed_) {
        if (!any || c->idx() < start) below.push_back(c);
        else if (c->idx() > end) above.push_back(c);
    }
    // Freed before the requests below, so they can be reused at once. Scrolling 40-point rows in a
    // 200-point view from -100 to -140 changes the range from 2..7 to 3..8: row 2 is freed here
    // and row 8 requested.
    for (CCTableViewCell* c : below) _moveCellOutOfSight(c);
    for (CCTableViewCell* c : above) _moveCellOutOfSight(c);
    if (!any) return;
    for (unsigned int i = start; i <= end; ++i)
        if (!_cellWithIndex(i)) updateCellAtIndex(i);
}

void CCTableView::ccTouchesEnded(NSSet* touches, UIEvent* event) {
    if (!isVisible() || !isEnabled_) return;
    if (touches && touches->count() == 1 && !touchMoved__ && !(touchPoint__.x == -1 && touchPoint__.y == -1)) {
        const CGPoint offset = contentOffset();
        // Subtracting the offset turns a view point into a content point: a tap at y 50 with an
        // offset of -100 is 150, which is row 3 of 40-point rows.
        const unsigned int index = _indexFromOffset(CGPointMake(touchPoint__.x - offset.x, touchPoint__.y - offset.y));
        if (tDelegate_) tDelegate_->table(this, _cellWithIndex(index));
    }
    CCScrollView::ccTouchesEnded(touches, event);
}

// ---- CCMultiColumnTableView -------------------------------------------------------------------------

bool CCMultiColumnTableView::initWithViewSize(const CGSize& size) {
    if (!CCTableView::initWithViewSize(size)) return false;
    colCount_ = 1;
    return true;
}

void CCMultiColumnTableView::setColCount(unsigned int c) {
    colCount_ = c;
    // In the other directions the count follows from the view size, and _updateContentSize
    // overwrites it.
    if (direction_ == kCCScrollViewDirectionBoth) _updateContentSize();
}

unsigned int CCMultiColumnTableView::columns() {
    const CGSize cell = cellSize();
    unsigned int c = colCount_;
    if (direction_ == kCCScrollViewDirectionVertical) c = indexPart(viewSize_.width / cell.width);
    else if (direction_ == kCCScrollViewDirectionHorizontal) c = indexPart(viewSize_.height / cell.height);
    return std::max(c, 1u);
}

float CCMultiColumnTableView::slotSize(unsigned int c) {
    if (direction_ == kCCScrollViewDirectionHorizontal) return viewSize_.height / static_cast<float>(c);
    // When scrolling both ways the slot comes from the content width, so _updateContentSize must
    // have run before cells are placed.
    const float width = direction_ == kCCScrollViewDirectionVertical ? viewSize_.width : contentSize().width;
    return width / static_cast<float>(c);
}

void CCMultiColumnTableView::_updateContentSize() {
    const unsigned int n = numberOfCells();
    const CGSize cell = cellSize();
    const unsigned int c = columns();
    if (direction_ != kCCScrollViewDirectionBoth) colCount_ = c;
    // Rounds up: 10 cells in 3 columns need 12 / 3 = 4 lines.
    const auto lines = static_cast<float>((n + c - 1) / c);
    if (direction_ == kCCScrollViewDirectionHorizontal)
        setContentSize(CGSizeMake(cell.width * lines, cell.height * static_cast<float>(c)));
    else
        setContentSize(CGSizeMake(cell.width * static_cast<float>(c), cell.height * lines));
}

// Centres each cell in its slot. With a 320-point width, 3 columns and cells of 100 x 40, slots
// are 106.67 wide and leave 3.33 on either side, so index 7 (row 2, column 1) lands at (110, 80).
CGPoint CCMultiColumnTableView::_offsetFromIndex(unsigned int index) {
    const CGSize cell = cellSize();
    const unsigned int c = columns();
    const float slot = slotSize(c);
    if (direction_ == kCCScrollViewDirectionHorizontal) {
        const unsigned int column = index / c, row = index % c;
        return CGPointMake(cell.width * static_cast<float>(column),
                           static_cast<float>(row) * slot + (slot - cell.height) / 2);
    }
    const unsigned int row = index / c, column = index % c;
    return CGPointMake(static_cast<float>(column) * slot + (slot - cell.width) / 2,
                       cell.height * static_cast<float>(row));
}

// Reverses _offsetFromIndex; a point in the left margin floors to -1 and counts as column 0. In a
// vertical grid of 3 columns, 320 wide with cells of 100 x 40, the corners (0, 100) and (320, 300)
// give indices 6 and 23, so visibleRange covers whole rows 2 to 7.
unsigned int CCMultiColumnTableView::_indexFromOffset(CGPoint offset) {
    const CGSize cell = cellSize();
    const unsigned int n = numberOfCells();
    const unsigned int c = columns();
    const float slot = slotSize(c);
    // 64 bits wide, because line times columns can exceed an unsigned int before the limit of n -
    // 1 is applied.
    uint64_t index = 0;
    if (direction_ == kCCScrollViewDirectionHorizontal) {
        const unsigned int column = indexPart(std::floor(offset.x / cell.width));
        const unsigned int row = indexPart(std::floor((offset.y - (slot - cell.height) / 2) / slot));
        index = static_cast<uint64_t>(c) * column + row;
    } else {
        const unsigned int column = indexPart(std::floor((offset.x - (slot - cell.width) / 2) / slot));
        const unsigned int row = indexPart(std::floor(offset.y / cell.height));
        index = static_cast<uint64_t>(c) * row + column;
    }
    if (n == 0) return 0;
    return static_cast<unsigned int>(std::min<uint64_t>(index, n - 1));
}

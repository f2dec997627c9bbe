// Scroll views that show a long list of equally sized cells while keeping nodes only for the cells in
// sight. A data source gives the cell size (through a cell class), the number of cells and, on demand, the
// cell for an index; cells that leave the sight go to a free list the data source takes them back from
// (`dequeueCell`). A tap on a cell is reported to the table delegate.
//
//   class Rows : public CCTableViewDataSource {
//       CCTableViewCellClass cellClassForTable(CCTableView*) override { return &RowCell::cellSize; }
//       unsigned numberOfCellsInTableView(CCTableView*) override { return 100; }
//       CCTableViewCell* table(CCTableView* t, unsigned idx) override {
//           CCTableViewCell* cell = t->dequeueCell();
//           if (!cell) cell = RowCell::cell();
//           cell->setNode(labelFor(idx));
//           return cell;
//       }
//   };
//   CCTableView* table = CCTableView::tableViewWithDataSource(&rows, CGSizeMake(320, 200));
//
// Single-column tables lay cell 0 at the bottom (vertical) or at the left (horizontal);
// CCMultiColumnTableView lays the cells out in a grid. The data source and the delegate are not retained
// and must outlive the table.
#pragma once

#include <cstdint>
#include <vector>

#include "extensions/CCScrollView.h"

class CCTableView;

// A cell class, as the data source names it: its `cellSize` class operation.
using CCTableViewCellClass = CGSize (*)();

class CCTableViewCell : public NSObject {
public:
    static constexpr unsigned int kInvalidIndex = 0x7FFFFFFF;

    template <class T = CCTableViewCell>
    static T* cell() { return obelCreate<T>(); }
    // The size of every cell of the class; zero for the base class. A cell class hides it with its own.
    static CGSize cellSize() { return CGSizeZero; }

    CCNode* node() const { return _node; }
    void setNode(CCNode* n) { _node = n; }
    unsigned int idx() const { return _idx; }
    void setIdx(unsigned int i) { _idx = i; }

private:
    Ref<CCNode> _node;
    unsigned int _idx = kInvalidIndex;
};

class CCTableViewDataSource {
public:
    virtual ~CCTableViewDataSource() = default;
    virtual CCTableViewCellClass cellClassForTable(CCTableView* table) = 0;
    virtual unsigned int numberOfCellsInTableView(CCTableView* table) = 0;
    // The cell for `idx`, its node set (usually a dequeued one).
    virtual CCTableViewCell* table(CCTableView* table, unsigned int idx) = 0;
};

class CCTableViewDelegate {
public:
    virtual ~CCTableViewDelegate() = default;
    // `cell` is nil when no cell in use has the tapped index.
    virtual void table(CCTableView* table, CCTableViewCell* cell) = 0;
};

class CCTableView : public CCScrollView, public CCScrollViewDelegate {
public:
    template <class T = CCTableView>
    static T* tableViewWithDataSource(CCTableViewDataSource* dataSource, const CGSize& size) {
        return obelCreate<T>([&](T* t) {
            if (!t->initWithViewSize(size)) return false;
            t->setDataSource(dataSource);
            t->_updateContentSize();
            return true;
        });
    }
    // A table is made with its data source.
    static CCTableView* scrollViewWithViewSize(const CGSize& size) {
        (void)size;
        return nullptr;
    }

    CCTableView();
    ~CCTableView() override;
    bool initWithViewSize(const CGSize& size) override;

    // The scroll delegate stays the table itself.
    void setDelegate(CCScrollViewDelegate* d) override { (void)d; }

    void reloadData();
    void updateCellAtIndex(unsigned int idx);
    void insertCellAtIndex(unsigned int idx);
    void removeCellAtIndex(unsigned int idx);
    CCTableViewCell* dequeueCell();

    void _addCellIfNecessary(CCTableViewCell* cell);
    virtual void _updateContentSize();
    virtual CGPoint _offsetFromIndex(unsigned int index);
    virtual unsigned int _indexFromOffset(CGPoint offset);
    CCTableViewCell* _cellWithIndex(unsigned int index) const;
    void _moveCellOutOfSight(CCTableViewCell* cell);
    void _evictCell();
    void _setIndex(unsigned int index, CCTableViewCell* cell);

    void scrollViewDidScroll(CCScrollView* view) override;
    void ccTouchesEnded(NSSet* touches, UIEvent* event) override;

    CCTableViewDelegate* tDelegate() const { return tDelegate_; }
    void setTDelegate(CCTableViewDelegate* d) { tDelegate_ = d; }
    CCTableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(CCTableViewDataSource* d) { dataSource_ = d; }

    // In use (in the order they were put in use) and free (oldest first).
    const std::vector<Ref<CCTableViewCell>>& cellsUsed() const { return cellsUsed_; }
    const std::vector<Ref<CCTableViewCell>>& cellsFreed() const { return cellsFreed_; }

protected:
    CGSize cellSize();
    unsigned int numberOfCells();
    // The first and last index in sight; false when there are no cells.
    bool visibleRange(unsigned int& start, unsigned int& end);

    std::vector<Ref<CCTableViewCell>> cellsUsed_;
    std::vector<Ref<CCTableViewCell>> cellsFreed_;
    CCTableViewDataSource* dataSource_ = nullptr;
    CCTableViewDelegate* tDelegate_ = nullptr;
};

class CCMultiColumnTableView : public CCTableView {
public:
    template <class T = CCMultiColumnTableView>
    static T* tableViewWithDataSource(CCTableViewDataSource* dataSource, const CGSize& size) {
        return CCTableView::tableViewWithDataSource<T>(dataSource, size);
    }

    bool initWithViewSize(const CGSize& size) override;

    unsigned int colCount() const { return colCount_; }
    void setColCount(unsigned int c);

    void _updateContentSize() override;
    CGPoint _offsetFromIndex(unsigned int index) override;
    unsigned int _indexFromOffset(CGPoint offset) override;

private:
    // The columns (rows when horizontal) and the slot each takes, in the current direction. Never 0
    // columns: a view too small for one cell is taken as one column wide.
    unsigned int columns();
    float slotSize(unsigned int columns);

    unsigned int colCount_ = 1;
};

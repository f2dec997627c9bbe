// A layer that lays its item nodes out in a grid of rows and columns inside edge insets.
//
// Items are kept in row-major order (index = row × columns + column); row 0 is the top row and each item
// is placed at its cell's centre. Changing the items or the counts marks a relayout, done at the next frame
// (the layer schedules a step every frame while on stage); changing the insets alone does not, so they take
// effect at the next relayout that something else marks.
//
//   KXCTableLayer* grid = KXCTableLayer::tableWithRows(2, 3);
//   grid->setContentSize(CGSizeMake(300, 200));
//   grid->addItem(a); grid->addItem(b);            // a at the top-left cell, b right of it
//   grid->insertItem(c, KXCTableCellMake(0, 0));    // c first, a and b move one cell on
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "nodes/CCLayer.h"

// A cell address: row, then column.
struct KXCTableCell {
    uint32_t row = 0;
    uint32_t column = 0;
    bool operator==(const KXCTableCell&) const = default;
};
inline KXCTableCell KXCTableCellMake(uint32_t row, uint32_t column) { return KXCTableCell{row, column}; }
// What positionOfItem answers for a node that is not an item.
constexpr KXCTableCell KXCTableCellNotFound{UINT32_MAX, UINT32_MAX};

// Insets of the grid inside the layer's content size, in points.
struct KXCTableEdge {
    float top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const KXCTableEdge&) const = default;
};
inline KXCTableEdge KXCTableEdgeMake(float top, float left, float bottom, float right) {
    return KXCTableEdge{top, left, bottom, right};
}

class KXCTableLayer : public CCLayer {
public:
    template <class T = KXCTableLayer>
    static T* tableWithRows(uint32_t rows, uint32_t columns) {
        return obelCreate<T>([&](T* l) { return l->initWithRows(rows, columns); });
    }
    // The layer's init (content size the window's), the counts, no items, a relayout pending.
    virtual bool initWithRows(uint32_t rows, uint32_t columns);
    bool init() override { return initWithRows(0, 0); }

    uint32_t rows() const { return _rows; }
    uint32_t columns() const { return _columns; }
    const KXCTableEdge& edge() const { return _edge; }
    // Store the count and mark a relayout.
    void setRows(uint32_t rows);
    void setColumns(uint32_t columns);
    // Stores the insets without marking a relayout.
    void setEdge(const KXCTableEdge& edge) { _edge = edge; }

    // Appends the item (after every other one, however many there are) and adds it as a child.
    void addItem(CCNode* node);
    // Inserts the item at row × columns + column when that index is below the item count, else appends it;
    // adds it as a child and marks a relayout. A nil node, or one that already has a parent, is refused
    // with a log line and changes nothing.
    void insertItem(CCNode* node, KXCTableCell cell);
    // An item leaves its parent with clean-up and the items; a node that is not an item changes nothing.
    void removeItem(CCNode* node);
    void removeItemAt(KXCTableCell cell);
    // The item at row × columns + column, or nil when that index is not below the item count (the index is
    // computed without wrapping, so a huge row or column is a miss, never another item).
    CCNode* itemAt(KXCTableCell cell) const;
    // The cell of the grid that holds the node; KXCTableCellNotFound for a node that is not an item or lies
    // past the grid's rows × columns cells.
    KXCTableCell positionOfItem(CCNode* node) const;

    const std::vector<Ref<CCNode>>& items() const { return _items; }
    bool needRelayout() const { return _needRelayout; }

    // The layer's onEnter, then onFrameUpdate scheduled every frame.
    void onEnter() override;
    // The relayout, when one is marked.
    void onFrameUpdate(float dt);

private:
    void relayout();

    uint32_t _rows = 0;
    uint32_t _columns = 0;
    KXCTableEdge _edge;
    std::vector<Ref<CCNode>> _items;
    bool _needRelayout = true;
};

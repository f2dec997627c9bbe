#include "KXControls/KXCTableLayer.h"

#include <algorithm>

#include "platform/SystemLog.h"
#include "support/Selectors.h"

bool KXCTableLayer::initWithRows(uint32_t rows, uint32_t columns) {
    if (!CCLayer::init()) return false;
    _rows = rows;
    _columns = columns;
    _edge = KXCTableEdge{};
    _items.clear();
    _items.reserve(std::min<uint64_t>(uint64_t(rows) * columns, 1024));  // a capacity hint only
    _needRelayout = true;
    return true;
}

void KXCTableLayer::setRows(uint32_t rows) {
    _rows = rows;
    _needRelayout = true;
}

void KXCTableLayer::setColumns(uint32_t columns) {
    _columns = columns;
    _needRelayout = true;
}

void KXCTableLayer::addItem(CCNode* node) {
    // Inserting at (rows, columns) was meant to land past the end, but with more items than cells that
    // index can fall inside the list; appending is what adding means.
    insertItem(node, KXCTableCellMake(UINT32_MAX, UINT32_MAX));
}

void KXCTableLayer::insertItem(CCNode* node, KXCTableCell cell) {
    if (!node || node->parent()) {
        // Adding a node that hangs elsewhere would tear the node tree; the table stays as it was.
        platform::systemLog(node ? "KXCTableLayer: an item that already has a parent refused"
                                 : "KXCTableLayer: a nil item refused");
        return;
    }
    const uint64_t index = uint64_t(cell.row) * _columns + cell.column;
    if (index < _items.size())
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), Ref<CCNode>(node));
    else
        _items.emplace_back(node);
    addChild(node);
    _needRelayout = true;
}

void KXCTableLayer::removeItem(CCNode* node) {
    auto it = std::find_if(_items.begin(), _items.end(), [&](const Ref<CCNode>& item) { return item.get() == node; });
    if (it == _items.end()) return;
    Ref<CCNode> keep = *it;
    _items.erase(it);
    keep->removeFromParentAndCleanup(true);
    _needRelayout = true;
}

void KXCTableLayer::removeItemAt(KXCTableCell cell) {
    if (CCNode* item = itemAt(cell)) removeItem(item);
}

CCNode* KXCTableLayer::itemAt(KXCTableCell cell) const {
    const uint64_t index = uint64_t(cell.row) * _columns + cell.column;
    return index < _items.size() ? _items[static_cast<std::size_t>(index)].get() : nullptr;
}

KXCTableCell KXCTableLayer::positionOfItem(CCNode* node) const {
    if (!node || _columns == 0) return KXCTableCellNotFound;
    auto it = std::find_if(_items.begin(), _items.end(), [&](const Ref<CCNode>& item) { return item.get() == node; });
    const uint64_t index = static_cast<uint64_t>(it - _items.begin());
    if (it == _items.end() || index >= uint64_t(_rows) * _columns) return KXCTableCellNotFound;
    return KXCTableCellMake(static_cast<uint32_t>(index / _columns), static_cast<uint32_t>(index % _columns));
}

void KXCTableLayer::onEnter() {
    CCLayer::onEnter();
    schedule(schedule_selector(KXCTableLayer::onFrameUpdate));
}

void KXCTableLayer::onFrameUpdate(float) {
    if (_needRelayout) relayout();
}

void KXCTableLayer::relayout() {
    // Row 0 is the top row; every item sits at its cell's centre. Items past rows × columns keep their
    // positions; cells past the last item stay empty.
    const CGSize size = contentSize();
    const float cellWidth = _columns ? (size.width - _edge.left - _edge.right) / _columns : 0;
    const float cellHeight = _rows ? (size.height - _edge.top - _edge.bottom) / _rows : 0;
    const uint64_t cells = uint64_t(_rows) * _columns;
    for (uint64_t index = 0; index < cells && index < _items.size(); ++index) {
        const uint32_t i = static_cast<uint32_t>(index / _columns), j = static_cast<uint32_t>(index % _columns);
        const float x = _edge.left + cellWidth * (j + 0.5f);
        const double y = double(_edge.bottom) + double(cellHeight) * (double(_rows) - 0.5 - double(i));
        _items[static_cast<std::size_t>(index)]->setPosition(CGPointMake(x, static_cast<float>(y)));
    }
    _needRelayout = false;
}

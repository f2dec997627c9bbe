/*
 * Lets one touch at a time pick and activate an item among the menu's children, and lays those
 * children out around the menu's origin. ccTouchBegan selects the item under the finger and starts
 * tracking, ccTouchMoved hands the selection on as the finger slides, and ccTouchEnded activates
 * what is still selected, while ccTouchCancelled and onExit only take the highlight off. `_state`
 * ties these together, since a new touch is accepted only while it is waiting. The layouts follow
 * child order; the row and column forms first measure the whole block, then place it.
 */
#include "menus/CCMenu.h"

#include <algorithm>
#include <vector>

#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "math/CGGeometry.h"
#include "nodes/CCTouchDispatcher.h"
#include "platform/DeviceProfile.h"
#include "support/CCArray.h"
#include "support/NSArray.h"
#include "support/NSNumber.h"
#include "support/ccUtils.h"

namespace {

// A null array gives no counts, so the layouts move nothing. Entries that are not numbers, and
// negative ones such as −3, become 0; the layouts still give a count of 0 one item, because they
// compare after counting it.
std::vector<unsigned long long> countsOf(NSArray* numbers) {
    std::vector<unsigned long long> counts;
    if (!numbers) return counts;
    for (std::size_t i = 0; i < numbers->count(); ++i) {
        const auto* n = dynamic_cast<const NSNumber*>(numbers->objectAtIndex(i));
        const long long v = n ? n->longLongValue() : 0;
        counts.push_back(v > 0 ? static_cast<unsigned long long>(v) : 0);
    }
    return counts;
}

std::vector<unsigned long long> countsOf(std::initializer_list<unsigned int> numbers) {
    return std::vector<unsigned long long>(numbers.begin(), numbers.end());
}

}  // namespace

bool CCMenu::initWithArray(CCArray* items) {
    if (!CCLayerRGBA::init()) return false;
    setTouchPriority(kCCMenuHandlerPriority);
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    _enabled = true;

    const CGSize winSize = CCDirector::sharedDirector()->winSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(ccp(0.5f, 0.5f));
    setContentSize(winSize);
    // The window's centre, lowered by half the status bar; the content keeps the full window height.
    const float statusBar = platform::currentProfile().statusBarHeight;
    // For example, a 480 × 320 window with a 20-point status bar puts the menu at (240, 150).
    setPosition(ccp(winSize.width / 2, (winSize.height - statusBar) / 2));

    if (items) {
        // The array index becomes the z order, so children keep the array's order. Nodes that are
        // not menu items are accepted too: the layouts place them, but itemForTouch passes over
        // them.
        for (uint32_t i = 0; i < items->count(); ++i)
            if (auto* item = dynamic_cast<CCNode*>(items->objectAtIndex(i))) addChild(item, static_cast<int>(i));
    }
    _selectedItem = nullptr;
    _state = kCCMenuStateWaiting;
    _cascadeColorEnabled = _cascadeOpacityEnabled = true;
    return true;
}

void CCMenu::setHandlerPriority(int priority) {
    if (CCTouchDispatcher* d = CCDirector::sharedDirector()->touchDispatcher()) d->setPriority(priority, this);
}

// Takes the touch from view to GL coordinates and then into each item's own space, where
// activeArea is tested. The first hit in child order wins, so of two overlapping items the earlier
// child gets the touch.
CCMenuItem* CCMenu::itemForTouch(UITouch* touch) {
    const CGPoint location = CCDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view()));
    for (unsigned int i = 0; i < childrenCount(); ++i) {
        auto* item = dynamic_cast<CCMenuItem*>(childAt(i));
        if (!item || !item->visible() || !item->isEnabled()) continue;
        const CGPoint local = item->convertToNodeSpace(location);
        if (CGRectContainsPoint(item->activeArea(), local)) return item;
    }
    return nullptr;
}

bool CCMenu::ccTouchBegan(UITouch* touch, UIEvent*) {
    // While one touch is tracked a second is refused, so it cannot replace the selected item.
    if (_state != kCCMenuStateWaiting || !_visible || !_enabled) return false;
    // A menu can be visible itself and still be hidden by an ancestor, so the whole parent chain
    // is checked.
    for (CCNode* c = _parent; c; c = c->parent())
        if (!c->visible()) return false;
    _selectedItem = itemForTouch(touch);
    if (!_selectedItem) return false;
    _selectedItem->selected();
    _state = kCCMenuStateTrackingTouch;
    return true;
}

// The selection becomes null when the finger leaves the items, but tracking goes on, so sliding
// back, or onto another item, selects again. An unchanged item returns early and is not selected
// twice.
void CCMenu::ccTouchMoved(UITouch* touch, UIEvent*) {
    CCMenuItem* current = itemForTouch(touch);
    if (current == _selectedItem.get()) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem) _selectedItem->selected();
}

void CCMenu::ccTouchEnded(UITouch*, UIEvent*) {
    // Held for the calls: the item's action may remove it, or the whole menu.
    Ref<CCMenuItem> item = _selectedItem;
    Ref<CCMenu> self(this);
    // The touch is over before the action runs: an action that takes the menu off the stage does not
    // cancel it a second time.
    _state = kCCMenuStateWaiting;
    // Null when the finger was lifted away from the items, in which case nothing is activated.
    if (item) {
        item->unselected();
        // An item taken out of the menu while the finger was on it is not activated.
        if (item->parent() == this) item->activate();
    }
}

void CCMenu::ccTouchCancelled(UITouch*, UIEvent*) {
    Ref<CCMenuItem> item = _selectedItem;
    if (item) item->unselected();
    _state = kCCMenuStateWaiting;
}

// A menu leaving in mid-touch drops its item without activating it. Going back to waiting matters
// as well: otherwise ccTouchBegan would refuse every touch if the menu were shown again.
void CCMenu::onExit() {
    if (_state == kCCMenuStateTrackingTouch) {
        if (_selectedItem) _selectedItem->unselected();
        _state = kCCMenuStateWaiting;
        _selectedItem = nullptr;
    }
    CCLayerRGBA::onExit();
}

// ---- Layouts ---------------------------------------------------------------------------------------

void CCMenu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at −padding cancels the gap added after the last item. Heights 40 and 60 with
    // padding 10 give 110, so y starts at 55 and the items are placed at 35 and −25. These are
    // centres, which assumes items anchored at their middle.
    float height = -padding;
    for (unsigned int i = 0; i < childrenCount(); ++i)
        height += childAt(i)->contentSize().height * childAt(i)->scaleY() + padding;
    float y = height / 2.0f;
    for (unsigned int i = 0; i < childrenCount(); ++i) {
        CCNode* child = childAt(i);
        const float h = child->contentSize().height * child->scaleY();
        child->setPosition(ccp(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (unsigned int i = 0; i < childrenCount(); ++i)
        width += childAt(i)->contentSize().width * childAt(i)->scaleX() + padding;
    // Runs from the left edge rightwards: widths 40 and 60 with padding 10 total 110, so the items
    // are placed at −35 and 25.
    float x = -width / 2.0f;
    for (unsigned int i = 0; i < childrenCount(); ++i) {
        CCNode* child = childAt(i);
        const float w = child->contentSize().width * child->scaleX();
        child->setPosition(ccp(x + w / 2.0f, 0));
        x += w + padding;
    }
}

void CCMenu::alignItemsInColumns(std::initializer_list<unsigned int> itemsPerRow) {
    layoutInColumns(countsOf(itemsPerRow));
}
void CCMenu::alignItemsInColumnsWithArray(NSArray* itemsPerRow) { layoutInColumns(countsOf(itemsPerRow)); }
void CCMenu::alignItemsInRows(std::initializer_list<unsigned int> itemsPerColumn) {
    layoutInRows(countsOf(itemsPerColumn));
}
void CCMenu::alignItemsInRowsWithArray(NSArray* itemsPerColumn) { layoutInRows(countsOf(itemsPerColumn)); }

// Heights are the unscaled content heights, kept as whole points; the rows are spread over the window's
// width and the block is centred vertically on the menu's origin, 5 points between rows. Items past the
// last count are left where they are.
void CCMenu::layoutInColumns(const std::vector<unsigned long long>& counts) {
    // The −5 cancels the gap added after the last row. A row adds its height only once its count
    // is reached.
    long long height = -5;
    std::size_t row = 0;
    unsigned long long rowHeight = 0, columnsOccupied = 0;
    for (unsigned int i = 0; i < childrenCount() && row < counts.size(); ++i) {
        const unsigned long long rowColumns = counts[row];
        rowHeight = ccTruncToUnsigned(std::max<double>(static_cast<double>(rowHeight), childAt(i)->contentSize().height));
        if (++columnsOccupied >= rowColumns) {
            height += static_cast<long long>(rowHeight) + 5;
            columnsOccupied = rowHeight = 0;
            ++row;
        }
    }

    const CGSize winSize = CCDirector::sharedDirector()->winSize();
    row = 0;
    rowHeight = columnsOccupied = 0;
    unsigned long long rowColumns = 0;
    // y is the top of the current row, and the halving is in whole points. Rows 40 and 30 high
    // measure 75, so y starts at 37, the first row is placed at 17 and the second at −23.
    float w = 0, x = 0, y = static_cast<float>(height / 2);
    for (unsigned int i = 0; i < childrenCount(); ++i) {
        // Zero marks the start of a row: the next count is read here, and the reset below brings
        // the loop back.
        if (rowColumns == 0) {
            if (row >= counts.size()) break;
            rowColumns = counts[row];
            // One more gap than columns: three columns in a 320-point window step by 80 and land
            // at −80, 0 and 80 from the origin.
            w = winSize.width / static_cast<float>(rowColumns + 1);
            x = w;
        }
        CCNode* child = childAt(i);
        const float h = child->contentSize().height;
        rowHeight = ccTruncToUnsigned(std::max<double>(static_cast<double>(rowHeight), h));
        child->setPosition(ccp(x - winSize.width / 2, y - h / 2));
        x += w;
        if (++columnsOccupied >= rowColumns) {
            y -= static_cast<float>(rowHeight + 5);
            columnsOccupied = rowColumns = rowHeight = 0;
            ++row;
        }
    }
}

// Columns left to right, centred horizontally on the menu's origin. The measuring pass counts 5 between
// items of a column and 10 between columns; the placing pass steps 10 between items and 5 between columns.
void CCMenu::layoutInRows(const std::vector<unsigned long long>& counts) {
    // Kept from the measuring pass because placing a column's first item already needs the full
    // width and height of that column.
    std::vector<unsigned long long> columnWidths;
    std::vector<long long> columnHeights;
    long long width = -10, columnHeight = -5;
    std::size_t column = 0;
    unsigned long long columnWidth = 0, rowsOccupied = 0;
    for (unsigned int i = 0; i < childrenCount() && column < counts.size(); ++i) {
        const unsigned long long columnRows = counts[column];
        const CGSize size = childAt(i)->contentSize();
        columnWidth = ccTruncToUnsigned(std::max<double>(static_cast<double>(columnWidth), size.width));
        columnHeight = ccTruncToInt(static_cast<double>(columnHeight) + size.height + 5);
        if (++rowsOccupied >= columnRows) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<long long>(columnWidth) + 10;
            rowsOccupied = columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    const CGSize winSize = CCDirector::sharedDirector()->winSize();
    column = 0;
    columnWidth = rowsOccupied = 0;
    unsigned long long columnRows = 0;
    float x = static_cast<float>(-(width / 2)), y = 0;
    for (unsigned int i = 0; i < childrenCount(); ++i) {
        if (columnRows == 0) {
            // Only columns filled to their count were recorded, so this bound, rather than the
            // size of counts, keeps both lookups in range. Items of an unfinished last column stay
            // where they are.
            if (column >= columnHeights.size()) break;
            columnRows = counts[column];
            // Half the window height is added here and taken off again in setPosition. A column
            // measured at 95 in a 320-point window starts at 207.5, which places its first item at
            // 47.5.
            y = (static_cast<float>(columnHeights[column]) + winSize.height) / 2;
        }
        CCNode* child = childAt(i);
        const CGSize size = child->contentSize();
        columnWidth = ccTruncToUnsigned(std::max<double>(static_cast<double>(columnWidth), size.width));
        child->setPosition(ccp(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2));
        y -= size.height + 10;
        if (++rowsOccupied >= columnRows) {
            x += static_cast<float>(columnWidth + 5);
            rowsOccupied = columnRows = columnWidth = 0;
            ++column;
        }
    }
}

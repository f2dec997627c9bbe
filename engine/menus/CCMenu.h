// The touch menu: a full-window layer whose children are menu items. It claims one touch at a time
// (a targeted handler at priority -128 that swallows what it claims), highlights the item under the
// finger while it moves and activates the item the finger is lifted on. Four layouts place the items in
// a column, a row, rows of given lengths or columns of given lengths.
//
//   CCMenu* menu = CCMenu::menuWithItems({play, options, quit});
//   menu->alignItemsVerticallyWithPadding(10);
//   layer->addChild(menu);
//
// Touches that hit no item are not claimed, so handlers of lower priority receive them. The menu sits
// at the window's centre, lowered by half the status bar's height (none in the game).
#pragma once

#include <initializer_list>
#include <vector>

#include "menus/CCMenuItem.h"
#include "nodes/CCLayer.h"

class NSArray;

enum tCCMenuState { kCCMenuStateWaiting = 0, kCCMenuStateTrackingTouch = 1 };

// The touch priority of menus.
constexpr int kCCMenuHandlerPriority = -128;

class CCMenu : public CCLayerRGBA {
public:
    template <class T = CCMenu>
    static T* menuWithArray(CCArray* items) {
        return obelCreate<T>([&](T* m) { return m->initWithArray(items); });
    }
    // The items up to the first nil (a nil first item gives an empty menu).
    template <class T = CCMenu>
    static T* menuWithItems(std::initializer_list<CCMenuItem*> items) {
        return menuWithArray<T>(CCMenuItemToggle::arrayOfItems(items));
    }
    template <class T = CCMenu>
    static T* node() { return obelCreate<T>(); }

    bool init() override { return initWithArray(nullptr); }
    virtual bool initWithArray(CCArray* items);

    // The touch callbacks of the dispatcher.
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void ccTouchCancelled(UITouch* touch, UIEvent* event) override;

    // The first visible, enabled item (in children order) whose active area holds the touch; nil if none.
    CCMenuItem* itemForTouch(UITouch* touch);

    // Cancels a tracked touch (unselecting its item) before leaving the stage.
    void onExit() override;

    void setHandlerPriority(int priority);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    tCCMenuState state() const { return _state; }
    CCMenuItem* selectedItem() const { return _selectedItem.get(); }

    // A column centred on the menu's origin, first child on top (padding 5 by default).
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    // A row centred on the menu's origin, first child on the left (padding 5 by default).
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows, top first, each holding the given number of items spread over the window's width.
    void alignItemsInColumns(std::initializer_list<unsigned int> itemsPerRow);
    void alignItemsInColumnsWithArray(NSArray* itemsPerRow);
    // Columns, left first, each holding the given number of items.
    void alignItemsInRows(std::initializer_list<unsigned int> itemsPerColumn);
    void alignItemsInRowsWithArray(NSArray* itemsPerColumn);

protected:
    void layoutInColumns(const std::vector<unsigned long long>& itemsPerRow);
    void layoutInRows(const std::vector<unsigned long long>& itemsPerColumn);

    tCCMenuState _state = kCCMenuStateWaiting;
    // The highlighted item. Held while tracked, so an item removed from the menu under the finger stays
    // valid until the touch ends (it is then unselected but not activated).
    Ref<CCMenuItem> _selectedItem;
    bool _enabled = true;
};

// The game's menus.
//
// BubbleMenu: a full-window layer that tracks one touch at a time on its items. The item under the
// finger is pressed while the finger stays on it (the selection follows the finger on and off items) and
// activated when the finger lifts on it. Among overlapping items the highest z order wins, ties going to
// the item added first. A touch that begins on no item tells the delegate `touchBlank` and is not
// claimed. The menu registers at -128 without swallowing, so a claimed touch still reaches the handlers
// after it (a pop-up's veil swallows it there).
//
// BubbleInTableMenu: the same inside scrolling lists; the item activates only when the finger ends at
// most `maxMoveL` points (10 when 0) from where it began, so a drag that scrolls never presses a button.
//
//   BubbleMenu* menu = BubbleMenu::node();
//   menu->addChild(okButton);        // any CCMenuItem; usually a BubbleMenuItem
//   menu->setDelegate(this);         // optional, for touchBlank
//   popup->addChild(menu);
//
// The menu keeps every item it was given for its whole life (so the tracked item stays valid even when
// taken out meanwhile), but only items that are still its children can be hit, and an item added again
// is recorded once.
#pragma once

#include "nodes/CCLayer.h"
#include "nodes/CCNodeRGBA.h"

class CCArray;
class CCMenuItem;

class BubbleMenuDelegate {
public:
    virtual ~BubbleMenuDelegate() = default;
    // Optional: a touch began on no item.
    virtual void touchBlank() {}
};

class BubbleMenu : public CCLayer, public CCRGBAProtocol {
public:
    static constexpr int kTouchPriority = -128;
    static constexpr unsigned kItemsCapacity = 20;

    template <class T = BubbleMenu>
    static T* node() { return obelCreate<T>(); }

    BubbleMenu();
    ~BubbleMenu() override;
    bool init() override;

    // Every form of adding a child ends here: a menu item is recorded (once) in adding order.
    using CCLayer::addChild;
    void addChild(CCNode* child, int z, int tag) override;

    // A targeted handler at -128 that does not swallow.
    void registerWithTouchDispatcher() override;

    // The item under the touch, or nil.
    CCMenuItem* itemForTouch(UITouch* touch);

    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void ccTouchCancelled(UITouch* touch, UIEvent* event) override;
    // A tracked touch is cancelled (its item unselected) before the menu leaves the stage.
    void onExit() override;

    // CCRGBAProtocol: the colour and opacity are stored and handed to every child that takes them; the
    // displayed values are never updated (black and 0).
    ccColor3B color() const override { return color_; }
    void setColor(const ccColor3B& color) override;
    ccColor3B displayedColor() const override { return _displayedColor; }
    bool isCascadeColorEnabled() const override { return _cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { _cascadeColorEnabled = enabled; }
    void updateDisplayedColor(const ccColor3B&) override {}
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;
    uint8_t displayedOpacity() const override { return _displayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return _cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { _cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(uint8_t) override {}

    BubbleMenuDelegate* delegate() const { return delegate_; }
    void setDelegate(BubbleMenuDelegate* delegate) { delegate_ = delegate; }
    // Stored only: the registration never swallows.
    bool isSwallowTouches() const { return isSwallowTouches_; }
    void setIsSwallowTouches(bool swallow) { isSwallowTouches_ = swallow; }
    CCMenuItem* selectedItem() const { return selectedItem_; }
    int state() const { return state_; }
    // Every item ever recorded, in adding order.
    CCArray* menuItems() const { return menuItems_.get(); }

protected:
    // Whether a touch may begin: waiting, and the menu and all its ancestors visible.
    bool mayTrack() const;
    // Unselects the tracked item and goes back to waiting; answers the item (held by `menuItems_`).
    CCMenuItem* finishTracking();

    int state_ = 0;                       // 0 waiting, 1 tracking a touch
    CCMenuItem* selectedItem_ = nullptr;  // kept alive by menuItems_
    uint8_t opacity_ = 0;
    ccColor3B color_ = ccBLACK;
    BubbleMenuDelegate* delegate_ = nullptr;
    Ref<CCArray> menuItems_;
    bool isSwallowTouches_ = true;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    ccColor3B _displayedColor = ccBLACK;
    uint8_t _displayedOpacity = 0;
};

class BubbleInTableMenu : public BubbleMenu {
public:
    static constexpr float kDefaultMaxMove = 10;

    template <class T = BubbleInTableMenu>
    static T* node() { return obelCreate<T>(); }

    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;

    // "1" or "0": whether the layer takes touches.
    std::string description() const override;

    float maxMoveL() const { return maxMoveL_; }
    void setMaxMoveL(float points) { maxMoveL_ = points; }
    CGPoint startPosition() const { return startPosition_; }

private:
    CGPoint startPosition_ = CGPointZero;  // view points
    float maxMoveL_ = 0;
};

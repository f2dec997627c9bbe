/*
 * Follows one press on a dot through the touch events, each touch handler updating fingers_ before
 * it decides anything. state_ is 1 from the press until it ends, selectedItem_ is the dot still
 * held, and isPass_ is false only while there is one. State 1 without an item therefore means that
 * the finger has slid off, and lifting it activates nothing.
 */
#include "map/MapMenu.h"

#include "menus/CCMenuItem.h"
#include "nodes/CCTouchDispatcher.h"

bool MapMenu::init() {
    if (!BubbleMenu::init()) return false;
    setTouchMode(kCCTouchesAllAtOnce);
    isPass_ = true;
    return true;
}

void MapMenu::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addStandardDelegate(this, kTouchPriority);
}

void MapMenu::endPress() {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = 0;
    isPass_ = true;
}

bool MapMenu::isBreak(UIEvent*) {
    if (fingers_.count() == 1) return false;
    endPress();
    return true;
}

void MapMenu::ccTouchesBegan(NSSet* touches, UIEvent* event) {
    fingers_.update(touches);
    // The finger count must already be updated here: a second finger makes isBreak end the first
    // one's press.
    if (isBreak(event) || !mayTrack() || !touches) return;
    for (NSObject* o : *touches) {
        selectedItem_ = itemForTouch(static_cast<UITouch*>(o));
        if (selectedItem_) break;
    }
    if (!selectedItem_) {
        if (delegate_) delegate_->touchBlank();
        return;
    }
    selectedItem_->selected();
    state_ = 1;
    isPass_ = false;
}

void MapMenu::ccTouchesMoved(NSSet* touches, UIEvent* event) {
    fingers_.update(touches);
    if (isBreak(event) || !touches) return;
    CCMenuItem* under = itemForTouch(static_cast<UITouch*>(touches->anyObject()));
    // Also true when both are nil, as in a drag over empty map. A finger that comes onto a dot
    // from outside gets past this test but selects nothing below.
    if (under == selectedItem_) return;
    // Off the pressed dot: the press is over for good (the state stays 1 until the finger lifts, so coming
    // back presses nothing), and the map may move.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    isPass_ = true;
}

void MapMenu::ccTouchesEnded(NSSet* touches, UIEvent*) {
    fingers_.update(touches);
    Ref<MapMenu> self(this);  // the dot's action may take the menu away
    if (state_ == 1) {
        // The local reference keeps the dot alive through its own action, and the press is cleared
        // before activate(), so an action that takes the menu off the stage finds no press to end
        // in onExit.
        Ref<CCMenuItem> item(selectedItem_);
        selectedItem_ = nullptr;
        state_ = 0;
        isPass_ = true;
        if (item) {
            item->unselected();
            item->activate();
        }
    }
    state_ = 0;
    isPass_ = true;
    fingers_.remove(touches);
}

void MapMenu::ccTouchesCancelled(NSSet* touches, UIEvent*) {
    fingers_.update(touches);
    Ref<MapMenu> self(this);
    endPress();
    fingers_.remove(touches);
}

void MapMenu::onExit() {
    if (state_ == 1) endPress();
    isPass_ = true;
    fingers_.clear();
    BubbleMenu::onExit();
}

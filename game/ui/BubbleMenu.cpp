/*
 * Runs a two-state touch machine over a layer's menu items: 0 is waiting, 1 is tracking. An
 * accepted touch presses the item under it, and each move repeats the hit test and shifts the
 * pressed look. End, cancel and leaving the stage all pass through finishTracking, which goes back
 * to waiting before the item is told. The list filled by addChild feeds the hit test and keeps the
 * tracked pointer valid. The table variant adds a distance check before activation.
 */
#include "ui/BubbleMenu.h"

#include <string>

#include "ui/BubbleMenuItem.h"
#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "math/CGPointExtension.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCTouchDispatcher.h"
#include "support/CCArray.h"

namespace {

// Unlike CGRectContainsPoint, the far edges count as inside.
bool containsWithEdges(CGRect r, CGPoint p) {
    // With closed edges a rectangle of zero size still contains its own origin, so a
    // BubbleMenuItemRect without a touch size is hit at that single point.
    return p.x >= r.origin.x && p.x <= r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y <= r.origin.y + r.size.height;
}

CGPoint viewLocation(UITouch* touch) { return touch->locationInView(touch->view()); }

}  // namespace

BubbleMenu::BubbleMenu() = default;
BubbleMenu::~BubbleMenu() = default;

bool BubbleMenu::init() {
    if (!CCLayer::init()) return false;
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    isSwallowTouches_ = true;
    setIgnoreAnchorPointForPosition(true);
    setContentSize(CCDirector::sharedDirector()->winSize());
    selectedItem_ = nullptr;
    state_ = 0;
    // Must exist before items are added: addChild skips the recording while the list is null.
    menuItems_ = CCArray::arrayWithCapacity(kItemsCapacity);
    return true;
}

void BubbleMenu::addChild(CCNode* child, int z, int tag) {
    // Other nodes become plain children and are never hit-tested. An item that is removed and
    // added again keeps its first place in the list, so the order that settles ties does not
    // change.
    if (auto* item = dynamic_cast<CCMenuItem*>(child); item && menuItems_ && !menuItems_->containsObject(item))
        menuItems_->addObject(item);
    CCLayer::addChild(child, z, tag);
}

void BubbleMenu::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, kTouchPriority, false);
}

CCMenuItem* BubbleMenu::itemForTouch(UITouch* touch) {
    if (!menuItems_) return nullptr;
    const CGPoint location = CCDirector::sharedDirector()->convertToGL(viewLocation(touch));
    CCMenuItem* best = nullptr;
    for (uint32_t i = 0; i < menuItems_->count(); ++i) {
        auto* item = static_cast<CCMenuItem*>(menuItems_->objectAtIndex(i));
        // An item taken out of the menu is no longer on it, even while it is still visible elsewhere.
        if (item->parent() != this || !item->visible() || !item->isEnabled()) continue;
        bool hit;
        if (auto* rectItem = dynamic_cast<BubbleMenuItemRect*>(item)) {
            // Its touch size, in the menu's space: such items have no content size.
            hit = containsWithEdges(rectItem->rect(), convertToNodeSpace(location));
        } else {
            // Only the size of the active area counts; the test rectangle starts at the item's own
            // origin. Converting the point into the item's space takes care of its scale and
            // rotation.
            const CGSize area = item->activeArea().size;
            hit = containsWithEdges(CGRectMake(0, 0, area.width, area.height), item->convertToNodeSpace(location));
        }
        // Strictly higher z replaces, so the first added wins a tie.
        if (hit && (!best || item->zOrder() > best->zOrder())) best = item;
    }
    return best;
}

bool BubbleMenu::mayTrack() const {
    // The state test turns away a second finger while one is tracked. The ancestors are checked
    // because hiding a parent does not change the child's own flag.
    if (state_ != 0 || !_visible) return false;
    for (const CCNode* c = _parent; c; c = c->parent())
        if (!c->visible()) return false;
    return true;
}

bool BubbleMenu::ccTouchBegan(UITouch* touch, UIEvent*) {
    if (!mayTrack()) return false;
    selectedItem_ = itemForTouch(touch);
    if (selectedItem_) {
        selectedItem_->selected();
        state_ = 1;
        return true;
    }
    if (delegate_) delegate_->touchBlank();
    return false;
}

void BubbleMenu::ccTouchMoved(UITouch* touch, UIEvent*) {
    if (state_ != 1) return;
    CCMenuItem* current = itemForTouch(touch);
    // Without this return, a finger moving within one item would press it again on every move, and
    // a BubbleMenuItem would shrink further each time.
    if (current == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = current;
    if (selectedItem_) selectedItem_->selected();
}

CCMenuItem* BubbleMenu::finishTracking() {
    // Waiting before the item hears anything: its action may take the menu off the stage, and `onExit`
    // must not unselect the item a second time.
    state_ = 0;
    CCMenuItem* item = selectedItem_;
    if (item) item->unselected();
    return item;
}

void BubbleMenu::ccTouchEnded(UITouch*, UIEvent*) {
    if (state_ != 1) return;
    Ref<BubbleMenu> self(this);  // the action may remove the menu
    // The item is the one chosen by the last begin or move; the lifting point is not tested again.
    // It is null when the finger had slid off every item, and then nothing is activated.
    if (CCMenuItem* item = finishTracking()) {
        Ref<CCMenuItem> hold(item);
        item->activate();
    }
}

void BubbleMenu::ccTouchCancelled(UITouch*, UIEvent*) {
    if (state_ != 1) return;
    Ref<BubbleMenu> self(this);
    finishTracking();
}

void BubbleMenu::onExit() {
    // A later end or cancel of the same touch finds state 0 and returns, so leaving the stage in
    // mid-press does not activate the item.
    if (state_ == 1) {
        finishTracking();
        selectedItem_ = nullptr;
    }
    CCLayer::onExit();
}

void BubbleMenu::setColor(const ccColor3B& color) {
    color_ = color;
    for (unsigned int i = 0; i < childrenCount(); ++i)
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(childAt(i))) c->setColor(color);
}

void BubbleMenu::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    for (unsigned int i = 0; i < childrenCount(); ++i)
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(childAt(i))) c->setOpacity(opacity);
}

// ---- BubbleInTableMenu ------------------------------------------------------------------------------

bool BubbleInTableMenu::ccTouchBegan(UITouch* touch, UIEvent* event) {
    startPosition_ = viewLocation(touch);
    return BubbleMenu::ccTouchBegan(touch, event);
}

void BubbleInTableMenu::ccTouchEnded(UITouch* touch, UIEvent*) {
    if (state_ != 1) return;
    // The straight distance from start to end, not the path: from (100, 200) to (106, 208) is 10
    // and still activates with the default limit, while a lift at (100, 211) gives 11 and only
    // unselects.
    const float distance = ccPointDistance(startPosition_, viewLocation(touch));
    if (maxMoveL_ == 0) maxMoveL_ = kDefaultMaxMove;
    Ref<BubbleMenu> self(this);
    if (CCMenuItem* item = finishTracking()) {
        Ref<CCMenuItem> hold(item);
        if (distance <= maxMoveL_) item->activate();
    }
}

std::string BubbleInTableMenu::description() const { return std::to_string(_touchEnabled ? 1 : 0); }

/*
 * Runs one floor of the house as a menu item that moves from locked (0) through ready for
 * renovation (1) to open (2). The picture for the starting state is built once, and for a locked
 * floor the unlocking animation is queued on its parts, to run when changeState moves it to 1. A
 * touch opens a popup that reports back through confirm or cancel. Paying there opens the floor,
 * then writes the gold and the new state. The delegate's menu is locked while a popup or the
 * opening animation is up, and each path out unlocks it.
 */
#include "street/HouseCell.h"

#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/SoundManager.h"
#include "meta/HousePopups.h"
#include "meta/IsBuyGoldLayer.h"
#include "sprites/CCSprite.h"
#include "ui/NodeActionBundle.h"

namespace {

constexpr const char* kRenovation = "zhuangxiu-ho.png";
constexpr const char* kFixFrame = "fix-ho.png";
constexpr const char* kLockOverlay = "suoding-ho.png";
constexpr const char* kPadlock = "lock-ho.png";
constexpr const char* kWall = "qiangti-ho.png";

CGPoint centreOf(CCNode* n) { return ccp(n->contentSize().width / 2, n->contentSize().height / 2); }

// A null child is skipped, so an overlay whose picture fails to load is simply left out.
void addCentred(CCNode* to, CCNode* child, CGPoint at) {
    if (!child) return;
    child->setPosition(at);
    to->addChild(child);
}

GameSaveInfos* houseRecord() { return GameDataManager::singleton()->saveInfo(); }

}  // namespace

// Picture 1 is a png and the others are jpg: 1 gives "1f-ho.png", 3 gives "3f-ho.jpg".
std::string HouseCell::cellImageName(int32_t n) {
    return std::to_string(n) + (n == 1 ? "f-ho.png" : "f-ho.jpg");
}

CCSprite* HouseCell::cellImage(int32_t n) { return CheatSprite::spriteWithFile(cellImageName(n)); }

// Overlays are children of the returned picture, so they share its scale and go away with it.
// State 0 also fills prepareActionBundles_, which must therefore exist before this call.
CCSprite* HouseCell::buildNormalImage(int32_t state) {
    CCSprite* normal = nullptr;
    if (state == 1) {
        normal = CheatSprite::spriteWithFile(kRenovation);
        fix_ = CCSprite::spriteWithSpriteFrameName(kFixFrame);
        addCentred(normal, fix_, centreOf(normal));
    } else {
        // Picture numbers run two ahead of levels: level 0 shows picture 2.
        normal = cellImage(level_ + 2);
    }
    if (state == 0) {
        const CGPoint c = centreOf(normal);
        if (CCSprite* overlay = CheatSprite::spriteWithFile(kLockOverlay)) {
            overlay->setScale(kLockScale);
            addCentred(normal, overlay, c);
        }
        CCSprite* renovation = CheatSprite::spriteWithFile(kRenovation);
        // Starts invisible above the floor picture and lock overlay, and hides both once faded in.
        // The padlock and fix sprite are added later, so they draw over it.
        if (renovation) renovation->setOpacity(0);
        addCentred(normal, renovation, c);
        padlock_ = CheatSprite::spriteWithFile(kPadlock);
        addCentred(normal, padlock_, c);
        fix_ = CCSprite::spriteWithSpriteFrameName(kFixFrame);
        // Waits 83.85 points below the centre until its queued jump.
        addCentred(normal, fix_, ccp(c.x, c.y - 83.85f));

        auto queue = [this](CCAction* action, CCNode* node) {
            if (node) prepareActionBundles_->addObject(NodeActionBundle::bundleWithAction(action, node));
        };
        // The fade starts at 0.61 s, just as the padlock's 0.25 s and 0.36 s moves end, and is
        // complete at 0.81 s.
        queue(CCSequence::actions(CCDelayTime::actionWithDuration(0.61f), CCFadeIn::actionWithDuration(0.2f)),
              renovation);
        queue(CCSequence::actions(CCSpawn::actions(CCRotateBy::actionWithDuration(0.25f, 15.0f),
                                                   CCMoveBy::actionWithDuration(0.25f, ccp(0, 17.415f))),
                                  CCMoveBy::actionWithDuration(0.36f, ccp(0, -79.12f)),
                                  CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParentAndCleanup(true); })),
              padlock_);
        // Starts when the renovation picture is fully visible. The moves add up to 92.45 - 15.265
        // + 6.45 = 83.635 points, which brings the sprite almost exactly to the centre, at 1.53 s.
        // Change the starting offset and these moves together.
        queue(CCSequence::actions(CCDelayTime::actionWithDuration(0.81f),
                                  CCEaseExponentialOut::actionWithAction(CCMoveBy::actionWithDuration(0.36f, ccp(0, 92.45f))),
                                  CCMoveBy::actionWithDuration(0.2f, ccp(0, -15.265f)),
                                  CCMoveBy::actionWithDuration(0.16f, ccp(0, 6.45f))),
              fix_);
        // The cell's own step (the bubble 1.6 s later) runs from changeState: a bundle holding the cell in
        // the cell's own queue would keep a floor that never becomes ready alive for ever.
    }
    if (normal) normal->setScale(kCellScale);
    return normal;
}

bool HouseCell::initWithState(int32_t state, int32_t level) {
    state_ = state;
    level_ = level;
    price_ = priceOfFloor(level);
    // Created before buildNormalImage, which adds to it for a locked floor.
    prepareActionBundles_ = CCArray::array();
    // The queued animation moves the cell itself; it can be built only once the cell exists.
    if (!CCMenuItemSprite::initWithNormalSprite(CCSprite::node<CCSprite>(), nullptr, nullptr,
                                                [this](NSObject*) { cellTouch(); }))
        return false;
    CCSprite* normal = buildNormalImage(state);
    if (!normal) return false;
    setNormalImage(normal);
    // Hangs on the cell rather than on its picture, so it stays when setNormalImage swaps the
    // picture.
    if (CCSprite* wall = CheatSprite::spriteWithFile(kWall)) {
        wall->setPosition(centreOf(this));
        addChild(wall, 100);
    }
    return true;
}

// The popup gets this cell as its parent, so its answer returns to confirm or cancel, which undo
// the lockMenu made here. An open floor ignores touches.
void HouseCell::cellTouch() {
    if (!delegate_) return;
    if (state_ == 0) {
        delegate_->lockMenu();
        LockCellHelp* notice = LockCellHelp::layerWithCellNumber(level_);
        notice->setPar(this);
        delegate_->addCellPopup(notice);
    } else if (state_ == 1) {
        delegate_->lockMenu();
        OpenHouseCellLayer* offer = OpenHouseCellLayer::layerWithPrice(price_);
        offer->setPar(this);
        delegate_->addCellPopup(offer);
    }
}

// Accepts only the steps 0 to 1 and 1 to 2; any other request, such as 0 to 2 or a repeat, does
// nothing. It doesn't touch the save, which is left to the callers.
void HouseCell::changeState(int32_t state) {
    if (state == 1 && state_ == 0) {
        state_ = 1;
        setIsEnabled(true);
        SoundManager::singleton()->effect("prepare.mp3");
        for (NSObject* o : *prepareActionBundles_)
            if (auto* b = dynamic_cast<NodeActionBundle*>(o)) b->bundleRun();
        // Emptied so that the animation is played once and the bundles are let go.
        prepareActionBundles_->removeAllObjects();
        // The running animation removes the padlock from its parent, so the pointer must not
        // outlive it.
        padlock_ = nullptr;
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kPrepareHelpDelay), CCCallBlock::actionWithBlock([this] {
                                          if (delegate_) delegate_->showPrepareHelp(level_);
                                      })));
    } else if (state == 2 && state_ == 1) {
        // Set before the animation, so cellTouch stops offering the floor at once.
        state_ = 2;
        if (delegate_) {
            delegate_->hidePrepareHelp(level_);
            delegate_->addOpenSmoke(position());
            delegate_->lockMenu();
        }
        SoundManager::singleton()->effect("opencell.mp3");
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kOpenPictureDelay), CCCallBlock::actionWithBlock([this] {
                                          // The fix sprite belongs to the picture about to be
                                          // replaced.
                                          fix_ = nullptr;
                                          if (CCSprite* open = cellImage(level_ + 2)) {
                                              open->setScale(kCellScale);
                                              setNormalImage(open);
                                          }
                                      }),
                                      CCDelayTime::actionWithDuration(kOpenUnlockDelay), CCCallBlock::actionWithBlock([this] {
                                          if (delegate_) delegate_->unlockMenu();
                                      })));
    }
}

// The record is written together with the visible change, after the delay, not when this is
// called.
void HouseCell::changeToPrepareAfter(float seconds) {
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(seconds), CCCallBlock::actionWithBlock([this] {
                                      houseRecord()->sethouseState(1, level_);
                                      changeState(1);
                                  })));
}

// Serves every popup the cell opens, told apart by type; for the locked notice, only the unlock
// applies.
void HouseCell::confirm(NSObject* popup) {
    if (delegate_) delegate_->unlockMenu();
    if (dynamic_cast<OpenHouseCellLayer*>(popup)) {
        GameSaveInfos* record = houseRecord();
        GameDataManager* data = GameDataManager::singleton();
        if (!data->canAffordGold(price_)) {
            if (!delegate_) return;
            // Locks again for the second question, whose answer also arrives in confirm or cancel.
            delegate_->lockMenu();
            IsBuyGoldLayer* ask = IsBuyGoldLayer::node();
            ask->setPar(this);
            delegate_->addCellPopup(ask);
            return;
        }
        changeState(2);
        {
            // The gold and the opened floor reach the save file together.
            GameDataManager::Transaction once;
            data->spendGold(price_);
            record->sethouseState(2, level_);
        }
        // Comes after the spending, so the label can show the reduced amount.
        if (delegate_) delegate_->updateGoldLabel();
    } else if (dynamic_cast<IsBuyGoldLayer*>(popup)) {
        if (delegate_) delegate_->toGoldShopFromCell();
    }
}

void HouseCell::cancel(NSObject* popup) {
    (void)popup;
    if (delegate_) delegate_->unlockMenu();
}

/*
 * Builds a row of three prop buttons and turns each press into either a spent prop or an offer to
 * buy. A successful press takes one prop from the save, locks the bar under dark frames and posts
 * the kind; the lock lasts until an observed end notice calls setMenuTouchEnabled. A failed take
 * pauses the level and opens a pop-up, whose close comes back through didCloseBuyProp. The unlock
 * frontier must be read before the buttons, badges and guide are set up, since all three steps ask
 * isUnlockProp.
 */
#include "flow/DaojuLayer.h"

#include <cstdio>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Layout.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/PropInfo.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "play/GuideTopLayer.h"
#include "flow/WorldLayerBuyPropLayer.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "play/GameLayer.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {

// Per kind: the open button's picture and place, the closed button's (and the dark frame's) place, the
// badge's and the count's place, all on the 480-point layout, and the press sound.
struct PropSlot {
    const char* image;
    float openX, openY;
    float closedX, closedY;
    float badgeX, badgeY;
    float countX, countY;
    const char* sound;
};
// Indexed by kind, so the rows must stay in the order of the kind constants.
constexpr PropSlot kSlots[DaojuLayer::kKindCount] = {
    {"zhadan_c.png", 29.75f, 21.25f, 28.75f, 21.75f, 44.75f, 9.5f, 44.25f, 10.5f, "boom_click.mp3"},
    {"jiguang_c.png", 71.25f, 20.75f, 70.25f, 21.25f, 86.25f, 9.5f, 85.75f, 10.75f, "lightline_click.mp3"},
    {"chidouqiu_c.png", 112.75f, 20.75f, 111.75f, 21.25f, 127.75f, 9.5f, 127.25f, 10.75f, "eatcStart.mp3"},
};

// The props open at these world-map frontiers (the first level at which each kind is offered).
constexpr int32_t kOpensAt[DaojuLayer::kKindCount] = {4, 12, 28};

// Reads the count afresh on each call, so a redraw after a use or a purchase needs no cached
// number. With no prop record the count is 0 and the empty badge shows.
int32_t countOfKind(int32_t kind) {
    PropInfo* p = GameDataManager::getProInfo();
    if (!p) return 0;
    switch (kind) {
        case DaojuLayer::kKindBomb: return p->zhadanCount();
        case DaojuLayer::kKindGun: return p->jiguangCount();
        case DaojuLayer::kKindEater: return p->chidouqiuCount();
        default: return 0;
    }
}

bool knownKind(int32_t kind) { return kind >= 0 && kind < DaojuLayer::kKindCount; }

}  // namespace

// The kind is checked before it indexes the table. At frontier 12 the bomb (4) and the gun (12)
// are open, while 12 >= 28 keeps the eater closed.
bool DaojuLayer::isUnlockPropAt(int32_t worldnum, int32_t kind) {
    return knownKind(kind) && worldnum >= kOpensAt[kind];
}

int32_t DaojuLayer::guideTypeOfKind(int32_t kind) {
    switch (kind) {
        case kKindBomb: return 5;
        case kKindGun: return 7;
        case kKindEater: return 9;
        default: return -1;
    }
}

// Inverts guideTypeOfKind by trying each kind, so the pairs are written down in one place. Type 7
// misses kind 0 (5) and matches kind 1; type 0 matches none and gives -1, which initGuideWithPack
// takes as no prop guide.
int32_t DaojuLayer::kindOfGuideType(int32_t guideType) {
    for (int32_t k = 0; k < kKindCount; ++k)
        if (guideTypeOfKind(k) == guideType) return k;
    return -1;
}

bool DaojuLayer::initDaojulan(int32_t pack, int32_t level) {
    if (!CCLayer::init()) return false;
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    // Without a save the frontier is 0, below the first opening level 4, so the whole bar is built
    // closed.
    worldnum_ = save ? save->nm_maxUnlockLevel() : 0;
    // Comes before initGuideWithPack, which switches off the menu and the items made here.
    initInterface();
    displayBadges();
    initGuideWithPack(pack, level);
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, notification_selector(DaojuLayer::unlockFromNoti), kUsePropOver, nullptr);
    center->addObserver(this, notification_selector(DaojuLayer::lockFromNoti), kEruptStart, nullptr);
    center->addObserver(this, notification_selector(DaojuLayer::unlockFromNoti), kEruptEnd, nullptr);
    center->addObserver(this, notification_selector(DaojuLayer::addPropFromNoti), kIapSuccess, nullptr);
    return true;
}

// The observers were registered with this object's address, so they must go before the bar does.
DaojuLayer::~DaojuLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void DaojuLayer::initInterface() {
    BubbleMenuItem* items[kKindCount] = {};
    for (int32_t k = 0; k < kKindCount; ++k) {
        const PropSlot& s = kSlots[k];
        if (isUnlockProp(k)) {
            // The kind is captured by value, so each button keeps its own k after the loop has
            // ended.
            items[k] = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
                CheatSprite::spriteWithFile(s.image), nullptr, [this, k](NSObject*) { pressProp(k); });
            items[k]->setPosition(iphone5Point(s.openX, s.openY));
        } else {
            // A closed kind still gets an item, without a handler, so the menu below receives one
            // item for each slot.
            items[k] = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kClosedImage),
                                                                            nullptr, nullptr);
            items[k]->setPosition(iphone5Point(s.closedX, s.closedY));
            items[k]->setIsEnabled(false);
        }
    }
    itemZD_ = items[kKindBomb];
    itemJG_ = items[kKindGun];
    itemCD_ = items[kKindEater];
    menu_ = CCMenu::menuWithItems({itemZD_, itemJG_, itemCD_});
    menu_->setPosition(CGPointZero);
    addChild(menu_);
}

BubbleMenuItem* DaojuLayer::itemOfKind(int32_t kind) const {
    switch (kind) {
        case kKindBomb: return itemZD_;
        case kKindGun: return itemJG_;
        case kKindEater: return itemCD_;
        default: return nullptr;
    }
}

void DaojuLayer::displayBadges() {
    // Clears tags 1 to 6, badges and labels together, so a redraw never stacks a second set on the
    // first.
    for (int32_t tag = kTagBadgeFirst; tag < kTagCountFirst + kKindCount; ++tag) removeChildByTag(tag, true);
    for (int32_t k = 0; k < kKindCount; ++k) {
        if (!isUnlockProp(k)) continue;
        const PropSlot& s = kSlots[k];
        const int32_t count = countOfKind(k);
        CheatSprite* badge = CheatSprite::spriteWithFile(count < 1 ? kEmptyBadge : kStockBadge);
        badge->setPosition(iphone5Point(s.badgeX, s.badgeY));
        addChild(badge, 0, kTagBadgeFirst + k);
        // An empty badge stands alone, without a 0 on it.
        if (count < 1) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%d", count);
        if (CCLabelBMFont* label = CCLabelBMFont::labelWithString(text, kCountFont)) {
            label->setPosition(iphone5Point(s.countX, s.countY));
            addChild(label, 2, kTagCountFirst + k);
        }
    }
}

bool DaojuLayer::getOneProp(int32_t kind) { return GameDataManager::singleton()->minusProp(kind); }

// Looks the level up through the parent on each call. The result is null until the bar has been
// added to a DaojuLayerParent, so nothing that runs during initDaojulan can reach the level this
// way.
GameLayer* DaojuLayer::gameLayer() const {
    auto* bar = dynamic_cast<DaojuLayerParent*>(parent());
    return bar ? bar->gameLayer() : nullptr;
}

void DaojuLayer::didCloseBuyProp() {
    if (GameLayer* level = gameLayer()) {
        level->confirm(nullptr);
        level->setIsShowBuyProp(false);
    }
}

void DaojuLayer::buyProp(int32_t kind) {
    if (GameLayer* level = gameLayer()) {
        level->pause();
        level->setIsShowBuyProp(true);
    }
    if (WorldLayerBuyPropLayer* popup = WorldLayerBuyPropLayer::layerWithPropType(kind)) addChild(popup, kZBuyPopup);
}

void DaojuLayer::pressProp(int32_t kind) {
    if (!knownKind(kind)) return;
    // Holds a reference for the whole press: an observer of the notice below may take the bar off
    // its parent, and the calls after it still use members.
    Ref<DaojuLayer> keep(this);
    // The take is also the test for stock, so the lock and the notice follow only when a prop was
    // really spent.
    if (getOneProp(kind)) {
        // Locked before the notice goes out. An observer that answers at once with the end notice
        // then finds frames to remove; in the reverse order the bar would stay locked.
        setMenuTouchNotEnabled();
        // Lifts a guide's pause first, so the observers of the use notice meet a level that is
        // running again.
        resumeGameLayerWithPropType(kind);
        SoundManager::singleton()->effect(kSlots[kind].sound);
        NSNotificationCenter::defaultCenter()->postNotificationName(kUseProp, NSNumber::numberWithInt(kind));
    } else {
        buyProp(kind);
    }
    displayBadges();
    removeGuideLayer();
}

void DaojuLayer::removeGuideLayer() {
    if (!guidelayer_) return;
    guidelayer_->removeFromParentAndCleanup(true);
    // Cleared because the removal may free the layer; the test above then makes a second call do
    // nothing.
    guidelayer_ = nullptr;
}

void DaojuLayer::setMenuTouchNotEnabled() {
    if (menu_) menu_->setTouchEnabled(false);
    // Locked twice (a prop in use when the fire cannon starts) keeps one set of frames: a second set would
    // outlive the unlock and leave the open bar dimmed.
    if (isLocked()) return;
    for (int32_t k = 0; k < kKindCount; ++k) {
        CheatSprite* mask = CheatSprite::spriteWithFile(kMaskImage);
        mask->setPosition(iphone5Point(kSlots[k].closedX, kSlots[k].closedY));
        // At z 3 the frame covers the badge (z 0) and the count (z 2).
        addChild(mask, kZMask);
        // Slot 0 doubles as the lock flag that isLocked reads.
        timerMask_[static_cast<std::size_t>(k)] = mask;
    }
}

void DaojuLayer::setMenuTouchEnabled() {
    if (menu_) menu_->setTouchEnabled(true);
    // Iterates by reference so that the null is written back into the array, which is what makes
    // isLocked false again. Empty slots are skipped, so an unlock without a lock removes nothing.
    for (CCSprite*& mask : timerMask_) {
        if (mask) mask->removeFromParentAndCleanup(true);
        mask = nullptr;
    }
}

void DaojuLayer::addPropFromNoti(NSObject*) { displayBadges(); }

void DaojuLayer::initGuideWithPack(int32_t pack, int32_t level) {
    NewGameModeInfo* mode = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    guideType_ = mode ? mode->guideType() : 0;
    const long reached = MorvantSettingEngine::sharedEngine()->getReachGuideType();
    const int32_t guided = kindOfGuideType(guideType_);
    // Runs only guides beyond the one already reached: with guide type 7, a reached value of 5
    // goes on, while 7 stops here.
    if (guided < 0 || !(reached < guideType_)) return;
    // A guide can only end by a press on its prop: over a closed button it would hold play for good.
    if (!isUnlockProp(guided)) return;
    guidelayer_ = GuideTopLayer::propGuideWithType(guideType_);
    if (guidelayer_) addChild(guidelayer_);
    isGuide_ = true;
    // Touch stays off until the delayed block below switches it on, so the prop cannot be pressed
    // before the level has been paused.
    if (menu_) menu_->setTouchEnabled(false);
    setOtherMenuItemEnable(false);
    // The menu registers again after the guide, so it sees a touch before the guide's veil swallows it.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kGuidePauseDelay), CCCallBlock::actionWithBlock([this] {
        // The level is looked up when the block runs, because the bar has no parent yet during
        // init. Pausing the level as a scheduler target leaves the bar itself running.
        if (GameLayer* level = gameLayer()) CCDirector::sharedDirector()->scheduler()->pauseTarget(level);
        if (menu_) menu_->setTouchEnabled(true);
    })));
}

void DaojuLayer::setOtherMenuItemEnable(bool enable) {
    // Guide 9 gives kind 2, so the loop covers the bomb and the gun; a type without a prop gives
    // -1 and the loop does not run.
    const int32_t guided = kindOfGuideType(guideType_);
    // Only the kinds before the guided one are open on its level: guide 5 leaves nothing to disable.
    for (int32_t k = 0; k < guided; ++k)
        if (isUnlockProp(k)) setMenuItemEnable(enable, itemOfKind(k));
}

void DaojuLayer::setMenuItemEnable(bool enable, BubbleMenuItem* item) {
    if (!item) return;
    item->setIsEnabled(enable);
    CCNode* image = item->normalImage();
    if (!image) return;
    // The old frame goes first in both cases: enabling needs it gone, and disabling twice must not
    // leave two.
    image->removeChildByTag(kTagDisabledFrame, true);
    if (enable) return;
    CheatSprite* frame = CheatSprite::spriteWithFile(kMaskImage);
    const CGSize s = image->contentSize();
    // The frame is a child of the button's picture, so half the picture's size is its centre in
    // that picture's own coordinates.
    frame->setPosition(CGPointMake(s.width / 2, s.height / 2));
    image->addChild(frame, 1, kTagDisabledFrame);
}

void DaojuLayer::resumeGameLayerWithPropType(int32_t kind) {
    // Only the guided prop ends the guide: for type 7 a press of kind 1 passes. Once isGuide_ is
    // false, later presses return here.
    if (!isGuide_ || kindOfGuideType(guideType_) != kind) return;
    if (GameLayer* level = gameLayer()) CCDirector::sharedDirector()->scheduler()->resumeTarget(level);
    setOtherMenuItemEnable(true);
    isGuide_ = false;
}

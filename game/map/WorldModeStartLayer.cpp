/*
 * Runs the pop-up shown before a stage: first a panel with the target to reach, then one where the
 * player picks props paid with gold, and from there the stage itself. Each panel is a layout
 * animation whose holder layers are replaced by sprites, labels and buttons made here. The choice
 * lives in a list of flags and a count that must change together; it reaches the settings when the
 * stage starts or when the prop panel is closed over the map. Scenes come from the routes, which
 * have to be set before a stage or the map can be entered. Once a scene change is under way,
 * further presses on the buttons that start or close do nothing.
 */
#include "map/WorldModeStartLayer.h"

#include <algorithm>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GamePropInfo.h"
#include "app/GameSaveInfos.h"
#include "app/Helper.h"
#include "app/MapDiffcultyReader.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/FaceBook.h"
#include "meta/IsBuyGoldLayer.h"
#include "platform/SystemLog.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "support/NSArray.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "render/CCTexture2D.h"
#include "KXUtility/UIImage.h"

namespace {

// Made at the first call, so the routes can be set at any time, even before other statics of the
// program are ready.
WorldModeStartLayer::Routes& startRoutes() {
    static WorldModeStartLayer::Routes routes;
    return routes;
}

// The mode icons by mode (0 common, 1 gold, 2 time, 3 boss); other modes have none.
constexpr const char* kModeIcons[4] = {"ksjm_pt", "ksjm_jb", "ksjm_xs", "ksjm_boss"};

}  // namespace

void WorldModeStartLayer::setRoutes(Routes routes) { startRoutes() = std::move(routes); }

bool WorldModeStartLayer::initWithPack(int32_t pack, int32_t level, int32_t location) {
    if (!TopLayer::init()) return false;
    pack_ = pack;
    level_ = level;
    location_ = location;
    NewGameModeInfo* info = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    // A stage without an entry in the mode table is treated as a common one.
    mode_ = info ? info->mode() : 0;
    GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    // The list is filled up with false to the number of props, so a later replacement at a prop's
    // index finds a slot even when the settings are missing or hold a shorter list.
    selectArray_ = NSMutableArray::arrayWithArray(props ? props->getSelectArray() : nullptr);
    while (selectArray_->count() < static_cast<std::size_t>(kPropCount)) selectArray_->addObject(NSNumber::numberWithBool(false));
    // Stays 0 until the prop panel opens; initSelectedSprite then counts the flags that are
    // already set.
    selectCount_ = 0;
    // Reads the pack, the level and the mode, so it comes after they are set.
    initImage();
    return true;
}

// Drops both friend notifications at once, so neither is delivered to a layer that is gone.
WorldModeStartLayer::~WorldModeStartLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// An index out of range, a missing list or an entry that is not a number all count as not chosen.
bool WorldModeStartLayer::isSelected(int32_t index) const {
    if (index < 0 || !selectArray_ || static_cast<std::size_t>(index) >= selectArray_->count()) return false;
    auto* n = dynamic_cast<NSNumber*>(selectArray_->objectAtIndex(index));
    return n && n->boolValue();
}

// Goes by the flags, not by the ticks on the panel.
int32_t WorldModeStartLayer::chosenPrice() const {
    int32_t sum = 0;
    for (int32_t i = 0; i < kPropCount; ++i)
        if (isSelected(i)) sum += kPrices[i];
    return sum;
}

CCMenuItem* WorldModeStartLayer::propItem(int32_t index) const {
    return index >= 0 && index < kPropCount ? propItems_[index] : nullptr;
}

CCSprite* WorldModeStartLayer::propLock(int32_t index) const {
    return index >= 0 && index < kPropCount ? propLocks_[index] : nullptr;
}

// The pictures are numbered from 1: index 0 gives "kajm_djxz_z1.png", and a negative index gives
// the general picture without a number.
std::string WorldModeStartLayer::introduceImage(int32_t index) {
    return index < 0 ? std::string("kajm_djxz_z.png") : "kajm_djxz_z" + std::to_string(index + 1) + ".png";
}

// A picture that cannot be loaded is replaced by an empty sprite, so the holder still gives way
// and the caller has a node to keep.
CCSprite* WorldModeStartLayer::placeSprite(AeAnimation* ae, const std::string& image, const std::string& holder) {
    CCSprite* s = CheatSprite::spriteWithFile(image);
    if (!s) s = CCSprite::node<CCSprite>();
    if (ae) ae->replaceSpriteWithFileName(s, holder);
    return s;
}

// ---- the target panel ------------------------------------------------------------------------------------

void WorldModeStartLayer::initImage() {
    starAe_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kTargetFile));
    AeAnimation* ae = starAe_.get();
    addChild(ae->layer());
    // The panel is looked up by its plain image name; the names with "#" are holders to be
    // replaced.
    bg_ = dynamic_cast<CCSprite*>(ae->getSpriteWithFilename(kPanelImage));
    if (!bg_) {
        // Without its panel the pop-up still shows its buttons and closes: a plain panel in the middle.
        platform::systemLogf("WorldModeStartLayer: %s has no %s", kTargetFile, kPanelImage);
        bg_ = CheatSprite::spriteWithFile(kPanelImage);
        if (!bg_) bg_ = CCSprite::node<CCSprite>();
        const CGSize win = CCDirector::sharedDirector()->winSize();
        bg_->setPosition(CGPoint(win.width / 2, win.height / 2));
        ae->layer()->addChild(bg_);
    }

    CCMenu* buttons = CCMenu::node();
    // At zero the menu's space is the panel's own, so the buttons can take positions in the panel.
    buttons->setPosition(CGPointZero);
    bg_->addChild(buttons);
    BubbleMenuItem* close = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile("ksjm-x.png"), nullptr, [this](NSObject*) { closeTarget(); });
    BubbleMenuItem* start = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile("ksjm-ks.png"), nullptr, [this](NSObject*) { startTarget(); });
    for (auto [item, holder] : {std::pair{close, "#ksjm-x"}, std::pair{start, "#ksjm-ks"}}) {
        // A button whose item could not be made is left out, and the panel works without it.
        if (!item) continue;
        item->setHolderName(holder);
        ae->replaceSpriteWithFileName(item, holder);
        buttons->addChild(item);
    }
    targetClose_ = close;
    targetStart_ = start;

    // Pack and level count from 0 with 25 stages to a pack: pack 2, level 3 is stage 2 × 25 + 3 +
    // 1 = 54.
    CCLabelBMFont* number =
        CCLabelBMFont::labelWithString(Helper::singleton()->stringWithComma(pack_ * 25 + level_ + 1), kNumberFont);
    if (number) ae->replaceSpriteWithFileName(number, "#dng");

    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    // A gold stage shows the gold recorded for it and has no stars; the other modes show the stars
    // won and the score for the next one.
    if (mode_ == 1) {
        placeSprite(ae, "ksjm_yiduijinbi.png", "#ksjm_yiduijinbi");
        targetSprite_ = placeSprite(ae, "ksjm_mb_jb.png", "#ksjm_mb_jb");
        targetNumber_ = save ? save->specialLevelGold(pack_, level_) : 0;
    } else {
        const NSDictionary* records = save ? save->nm_levelStarInfos() : nullptr;
        NSObject* record = records ? records->objectForKey(GameSaveInfos::levelStarInfosKey(pack_, level_)) : nullptr;
        stars_ = ScoreInfo::getStar(dynamic_cast<const NSDictionary*>(record));
        for (int i = 1; i <= 3; ++i) placeSprite(ae, "ksjm_keng.png", "#ksjm_keng_" + std::to_string(i));
        // The layout has three star holders, so no more than three are filled, whatever the record
        // says.
        for (int i = 1; i <= std::min(stars_, 3); ++i) placeSprite(ae, "caomei-1.png", "#caomei_" + std::to_string(i));
        // The picture names the star to win next: with one star it is "ksjm_mb_2x", and with three
        // it stays at 3.
        const std::string target = "ksjm_mb_" + std::to_string(std::clamp(stars_ + 1, 1, 3)) + "x";
        targetSprite_ = placeSprite(ae, target + ".png", "#" + target);
        MapDiffcultyInfo* d = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(pack_, level_);
        StarInfo* star = d ? d->starInfo() : nullptr;
        // Without a star an entry asks for the one-star score, with one for the two-star score,
        // and from two on for the three-star score.
        if (star) targetNumber_ = stars_ <= 0 ? star->oneStarScore() : stars_ == 1 ? star->twoStarScore() : star->threeStarScore();
        // With all three stars won, a friend's score can take the place of the target, so only
        // then does the layer listen for friends.
        if (stars_ >= 3) {
            NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
            centre->addObserver(this, notification_selector(WorldModeStartLayer::getPassMeInfo), kFriendScoreNotification, nullptr);
            centre->addObserver(this, notification_selector(WorldModeStartLayer::getAPhoto), kFriendPhotoNotification, nullptr);
            observingFriends_ = true;
        }
    }
    // Comes after both branches, since each of them sets the number.
    targetLabel_ = CCLabelBMFont::labelWithString(Helper::singleton()->stringWithComma(targetNumber_), kTargetFont);
    if (targetLabel_) ae->replaceSpriteWithFileName(targetLabel_, "#mubiaofen");
    // The icon table has four entries; a mode outside it leaves its holder alone.
    if (mode_ >= 0 && mode_ < 4) placeSprite(ae, std::string(kModeIcons[mode_]) + ".png", std::string("#") + kModeIcons[mode_]);
    ae->playWithAutoRemove(false);
}

// Over the map the pop-up is only a child to take off; anywhere else closing means changing to the
// map's scene.
void WorldModeStartLayer::closeTarget() {
    if (leaving_) return;
    if (location_ == kLocationMap) {
        // Held to the end of the input pass: the button's menu is inside the pop-up.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
        return;
    }
    leaveToMap();
}

void WorldModeStartLayer::startTarget() {
    // The prop animation exists once its panel is built, so a second press on the start button
    // does not build another.
    if (propAe_ || leaving_) return;
    initPropImage();
    // The panel goes with its menu, which is still handling this press: keep its layer until the pass ends.
    if (CCLayer* old = starAe_->layer()) {
        old->retain();
        old->autorelease();
    }
    starAe_->removeAndCleanup(true);
    // These nodes went with the panel. A friend notification may still come in, and its handlers
    // test the panel and the label for null before they touch them.
    bg_ = nullptr;
    targetSprite_ = nullptr;
    targetLabel_ = nullptr;
    targetClose_ = nullptr;
    targetStart_ = nullptr;
}

void WorldModeStartLayer::leaveToMap() {
    const Routes& r = startRoutes();
    CCScene* map = r.bigMap ? r.bigMap(false, 0) : nullptr;
    // Without a route, or when the route yields no scene, the pop-up stays and the leaving flag is
    // not set, so the button can be pressed again.
    if (!map) {
        platform::systemLog("WorldModeStartLayer: no way to the world map");
        return;
    }
    leaving_ = true;
    // The director switches scenes at a later frame, so presses can still arrive here; the flag
    // set above turns them away.
    CCDirector::sharedDirector()->replaceScene(map);
}

// ---- the prop panel --------------------------------------------------------------------------------------

CCSprite* WorldModeStartLayer::getAddGoldSprite(const std::string& image) {
    CCSprite* prop = CheatSprite::spriteWithFile(image);
    if (!prop) prop = CCSprite::node<CCSprite>();
    if (CCSprite* coin = CheatSprite::spriteWithFile(kCoinImage)) {
        const CGSize s = prop->contentSize();
        // With its anchor at the lower left corner, the coin's corner lies at a fixed share of the
        // prop picture's size, whatever that size is.
        coin->setAnchorPoint(CGPointZero);
        coin->setPosition(CGPoint(kCoinAtX * s.width, kCoinAtY * s.height));
        prop->addChild(coin);
    }
    return prop;
}

// The item's tag picks the price, so the tag must be set before this call. The label is a child of
// the normal image and moves and scales with it.
void WorldModeStartLayer::addLabelToPropItem(CCMenuItem* item) {
    auto* sprite = dynamic_cast<CCMenuItemSprite*>(item);
    CCNode* image = sprite ? sprite->normalImage() : nullptr;
    const int tag = item ? item->tag() : -1;
    if (!image || tag < 0 || tag >= kPropCount) return;
    CCLabelBMFont* price = CCLabelBMFont::labelWithString(Helper::singleton()->stringWithComma(kPrices[tag]), kPriceFont);
    if (!price) return;
    price->setScale(kPriceScale);
    const CGSize s = image->contentSize();
    price->setPosition(CGPoint(kPriceAtX * s.width, kPriceAtY * s.height));
    image->addChild(price);
}

void WorldModeStartLayer::initPropImage() {
    propAe_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kPropFile));
    AeAnimation* ae = propAe_.get();
    addChild(ae->layer());

    GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    NewGameModeInfo* info = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack_, level_);
    // The higher of the stage's number and the stored one counts, so going back to an early stage
    // locks nothing: stored 4 and stage 2 give 4.
    const int32_t unlock = std::max(info ? info->unlockPropNumber() : 0, props ? props->unlockNumber() : 0);
    if (props) props->setUnlockNumber(unlock);

    bgProp_ = dynamic_cast<CCSprite*>(ae->getSpriteWithFilename(kPanelImage));
    if (!bgProp_) {
        platform::systemLogf("WorldModeStartLayer: %s has no %s", kPropFile, kPanelImage);
        bgProp_ = CheatSprite::spriteWithFile(kPanelImage);
        if (!bgProp_) bgProp_ = CCSprite::node<CCSprite>();
        const CGSize win = CCDirector::sharedDirector()->winSize();
        bgProp_->setPosition(CGPoint(win.width / 2, win.height / 2));
        ae->layer()->addChild(bgProp_);
    }
    menu_ = BubbleMenu::node();
    menu_->setPosition(CGPointZero);
    bgProp_->addChild(menu_, 20);

    for (int32_t i = 0; i < kPropCount; ++i) {
        const std::string holder = std::string("#") + kPropImages[i];
        // The first prop is open in any case; prop i needs a number of i + 1, so 3 opens the
        // indices 0, 1 and 2 and leaves the rest with a lock.
        if (i == 0 || unlock >= i + 1) {
            BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
                getAddGoldSprite(kPropImages[i]), nullptr, [this](NSObject* sender) { selectItem(dynamic_cast<CCMenuItem*>(sender)); });
            if (!item) continue;
            // This index is what addLabelToPropItem and selectItem go by.
            item->setTag(i);
            item->setHolderName(holder);
            addLabelToPropItem(item);
            menu_->addChild(item);
            ae->replaceSpriteWithFileName(item, holder);
            propItems_[i] = item;
        } else {
            propLocks_[i] = placeSprite(ae, "kajm_suo2.png", holder);
        }
    }
    BubbleMenuItem* start = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile("ksjm-ks.png"), nullptr, [this](NSObject*) { startGame(); });
    BubbleMenuItem* close = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile("ksjm-x.png"), nullptr, [this](NSObject*) { closeProp(); });
    // The holders of this layout end in ".png", those of the target panel do not; the names must
    // match the layout file exactly.
    for (auto [item, holder] : {std::pair{start, "#ksjm-ks.png"}, std::pair{close, "#ksjm-x.png"}}) {
        if (!item) continue;
        item->setHolderName(holder);
        menu_->addChild(item);
        ae->replaceSpriteWithFileName(item, holder);
    }
    propStart_ = start;
    propClose_ = close;

    // Needs the items made above, since the ticks are put on their images.
    initSelectedSprite();
    // No prop has been pressed yet, so the general text is shown.
    changeIntroduceWithIndex(-1);
    ae->playWithAutoRemove(false);
}

// Over the map the choice is stored, though nothing is paid for it; closing elsewhere goes to the
// map without storing it. The layer is held to the end of the pass for the same reason as in
// closeTarget.
void WorldModeStartLayer::closeProp() {
    if (leaving_) return;
    if (location_ == kLocationMap) {
        setPropWithBuyComplete();
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
        return;
    }
    leaveToMap();
}

// ---- choosing props ------------------------------------------------------------------------------------

void WorldModeStartLayer::initSelectedSprite() {
    for (int32_t i = 0; i < kPropCount; ++i)
        if (isSelected(i)) addSelectedSpriteWithIndex(i, true);
    // The ticks appear at once, while the dimming of the other props waits for this delay.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kTickDelay),
                                  CCCallBlock::actionWithBlock([this] { changeSelectedSprite(); })));
}

void WorldModeStartLayer::addSelectedSpriteWithIndex(int32_t index, bool isInit) {
    // Each call adds one, so it may only be made for a prop not yet counted. At the start the flag
    // is already set and just the count and the tick are missing.
    ++selectCount_;
    if (!isInit && index >= 0 && static_cast<std::size_t>(index) < selectArray_->count())
        selectArray_->replaceObjectAtIndex(index, NSNumber::numberWithBool(true));
    // A prop chosen before but locked on this panel has no item: it counts, without a tick.
    auto* item = dynamic_cast<CCMenuItemSprite*>(propItem(index));
    CCNode* image = item ? item->normalImage() : nullptr;
    if (!image) return;
    CCSprite* tick = CheatSprite::spriteWithFile("kajm_djxz_gou.png");
    if (!tick) return;
    const CGSize s = image->contentSize();
    tick->setPosition(CGPoint(s.width / 2, s.height / 2));
    // The tick marks the prop without hiding it.
    tick->setScale(kTickScale);
    // selectItem finds the tick by this tag when the prop is given up.
    image->addChild(tick, 0, kTickTag);
}

// A press on a chosen prop gives it up, and a press on another takes it while a place is free.
// With all places taken nothing is chosen and the general text comes back.
void WorldModeStartLayer::selectItem(CCMenuItem* item) {
    const int32_t t = item ? item->tag() : -1;
    if (t < 0 || t >= kPropCount) return;
    if (isSelected(t)) {
        if (auto* s = dynamic_cast<CCMenuItemSprite*>(item); s && s->normalImage())
            s->normalImage()->removeChildByTag(kTickTag, true);
        selectArray_->replaceObjectAtIndex(t, NSNumber::numberWithBool(false));
        --selectCount_;
    } else if (selectCount_ < kMaxChosen) {
        changeIntroduceWithIndex(t);
        addSelectedSpriteWithIndex(t, false);
    } else {
        changeIntroduceWithIndex(-1);
    }
    // Run after each outcome, since giving up a prop can free a place and brighten the others.
    changeSelectedSprite();
}

void WorldModeStartLayer::changeSelectedSprite() {
    for (int32_t i = 0; i < kPropCount; ++i) {
        auto* item = dynamic_cast<CCMenuItemSprite*>(propItems_[i]);
        auto* image = item ? dynamic_cast<CCRGBAProtocol*>(item->normalImage()) : nullptr;
        if (!image) continue;
        // Once the places are full, the props not chosen are dimmed, but they can still be
        // pressed; selectItem turns the press down.
        image->setOpacity(selectCount_ < kMaxChosen || isSelected(i) ? 255 : kDimmedOpacity);
    }
}

void WorldModeStartLayer::changeIntroduceWithIndex(int32_t index) {
    if (currentShowSprite_) currentShowSprite_->removeFromParentAndCleanup(true);
    currentShowSprite_ = nullptr;
    // The name is kept even when the panel or the picture is missing, so it tells what was last
    // asked for.
    currentShowName_ = introduceImage(index);
    if (!bgProp_) return;
    currentShowSprite_ = CheatSprite::spriteWithFile(currentShowName_);
    if (!currentShowSprite_) return;
    // Each text picture has its own holder in the layout, named like the picture with "#" before
    // it, and takes its place from there.
    if (propAe_) currentShowSprite_->setPosition(propAe_->getPositionWithFileName("#" + currentShowName_));
    bgProp_->addChild(currentShowSprite_, 20);
}

// ---- starting ------------------------------------------------------------------------------------------

void WorldModeStartLayer::startGame() {
    if (leaving_) return;
    GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    if (props) props->setInfoNormal();
    const int32_t sum = chosenPrice();
    GameDataManager* data = GameDataManager::singleton();
    // Too little gold opens the question and ends the start here, before a stage is made or
    // anything is paid.
    if (!data->canAffordGold(sum)) {
        IsBuyGoldLayer* ask = IsBuyGoldLayer::node();
        ask->setPar(this);
        addChild(ask, kIsBuyGoldZ);
        return;
    }
    const Routes& r = startRoutes();
    // The stage is made before the payment, because making it can fail.
    CCScene* stage = r.gameWorld ? r.gameWorld(pack_, level_) : nullptr;
    if (!stage) {
        // Nothing is paid for a stage that cannot be entered.
        platform::systemLogf("WorldModeStartLayer: stage %d-%d cannot be entered", pack_, level_);
        return;
    }
    // The props (the settings) first, then the gold (the save): a kill between the two writes costs the
    // player nothing.
    setPropWithBuyComplete();
    data->spendGold(sum);
    leaving_ = true;
    CCDirector::sharedDirector()->replaceScene(stage);
}

// Each index stands for the same prop as in the price and picture tables, so a new order there
// must be followed here. Props not chosen are written as false, which clears an earlier choice.
void WorldModeStartLayer::setPropWithBuyComplete() {
    MorvantSettingEngine* settings = MorvantSettingEngine::sharedEngine();
    GamePropInfo* p = settings->gamePropInfo();
    if (!p) return;
    p->setIsAddExistTime(isSelected(0));
    p->setAddEruptOneTimes(isSelected(1));
    p->setBallSlow(isSelected(2));
    p->setIsBigBomb(isSelected(3));
    p->setIsOnlyUp(isSelected(4));
    p->setIsMoreSame(isSelected(5));
    settings->savePropInfo();
}

// ---- not enough gold -----------------------------------------------------------------------------------

void WorldModeStartLayer::confirm(NSObject* popup) {
    if (!dynamic_cast<IsBuyGoldLayer*>(popup)) return;
    if (propAe_) {
        const std::string path = CCFileUtils::sharedFileUtils()->bundlePath() + "/" + kPropExitFile;
        Ref<AeAnimation> exit = AeAnimation::animationWithJsonFile(path);
        // Works on the sprites already on the prop panel instead of making new ones, so the panel
        // itself plays the exit.
        exit->playWithAutoRemoveWithSprites(false, nullptr, propAe_->spritesDictionary());
    }
    // The shop is added by an action, outside the callback that brought us here, and one level
    // above the question.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0), CCCallBlock::actionWithBlock([this] {
                                      addChild(IapLayer::layerWithBackTo(IapLayer::kBackToStageStart), kIsBuyGoldZ + 1);
                                  })));
}

// There is nothing to undo: startGame had not paid, and the choice is still in the list.
void WorldModeStartLayer::cancel(NSObject* popup) { (void)popup; }

// Plays the panel's own layout again on the same sprites, after the exit played by confirm.
// Building the panel anew would lose its items and ticks.
void WorldModeStartLayer::backFromIapLayer() {
    if (!propAe_) return;
    Ref<AeAnimation> again = AeAnimation::animationWithJsonFile(aeAnimationPath(kPropFile));
    again->playWithAutoRemoveWithSprites(false, nullptr, propAe_->spritesDictionary());
}

// ---- the friend to beat --------------------------------------------------------------------------------

void WorldModeStartLayer::getPassMeInfo(NSObject* notification) {
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* info = n ? dynamic_cast<PassFriendInfo*>(n->object()) : nullptr;
    if (!info) return;
    // Kept so that getAPhoto can tell whether a photo that arrives later belongs to this friend.
    passMeInfo_ = info;
    targetNumber_ = info->score();
    if (targetLabel_) targetLabel_->setString(std::to_string(info->score()));
    // The photo may not be there yet; then the target picture stays until getAPhoto hears of it.
    if (info->photo()) changeTargetSpriteWithImage(info->photo());
}

void WorldModeStartLayer::getAPhoto(NSObject* notification) {
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* id = n ? dynamic_cast<NSString*>(n->object()) : nullptr;
    // Photos of other friends, and those that come before any friend to beat is known, are
    // ignored.
    if (!id || !passMeInfo_ || id->UTF8String() != passMeInfo_->fBId()) return;
    FBInfo* friendInfo = FaceBook::getSingleton()->getInfoWithId(passMeInfo_->fBId());
    if (friendInfo && friendInfo->photo()) changeTargetSpriteWithImage(friendInfo->photo());
}

void WorldModeStartLayer::changeTargetSpriteWithImage(UIImage* image) {
    if (!bg_ || !starAe_) return;  // the target panel has gone
    CCSprite* frame = CheatSprite::spriteWithFile("map_kuang.png");
    if (!frame) return;
    // Taken off only once the frame has loaded, so a missing frame leaves the old target picture
    // in place.
    if (targetSprite_) targetSprite_->removeFromParentAndCleanup(true);
    const CGSize fs = frame->contentSize();
    if (image && image->image()) {
        CCTexture2D* texture =
            obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(image->image(), 0); });
        if (CCSprite* picture = texture ? CCSprite::spriteWithTexture(texture) : nullptr) {
            const CGSize ps = picture->contentSize();
            // The photo fits into 85 % of the frame with its proportions kept: 200 × 100 in a
            // frame of 100 × 100 gives 0.5 × 0.85 = 0.425. A picture without size keeps its scale,
            // as there is nothing to divide by.
            if (ps.width > 0 && ps.height > 0) picture->setScale(std::min(fs.width / ps.width, fs.height / ps.height) * 0.85f);
            picture->setPosition(CGPoint(fs.width / 2, fs.height / 2));
            // Behind the frame, so the frame's border covers the photo's edges.
            frame->addChild(picture, -1);
        }
    }
    frame->setPosition(starAe_->getPositionWithFileName("#map_kuang"));
    bg_->addChild(frame, 99);
    // The frame now counts as the target picture, so a later photo replaces it instead of piling
    // up.
    targetSprite_ = frame;
}

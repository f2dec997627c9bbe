/*
 * Builds the pause menu, flies its buttons in and turns a touch into one delayed call on the level
 * scene two parents up. The bottom row is handled by a CCMenu, while the circle buttons are plain
 * children tracked through menuSel_ from touch down to touch up. A chosen button reaches
 * buttonCallback directly or through exit, which applies the life rule first. Except for help,
 * buttonCallback switches touches off, starts the fly-out and schedules the scene call with later.
 * The layer does not remove itself; the scene does that once it is called.
 */
#include "flow/GamePauseLayer.h"

#include <cmath>
#include <numbers>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "app/GameDataManager.h"
#include "app/Layout.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/Statistics.h"
#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "flow/LevelScreens.h"
#include "play/WinFailLayerInfos.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCTouchDispatcher.h"
#include "play/GameLayer.h"
#include "sprites/CCSprite.h"
#include "support/Selectors.h"

namespace {

constexpr float kBottomY = 33.75f;
constexpr float kContinueY = 33.5f;
constexpr float kSoundX = 120, kMusicX = 160, kContinueX = 289.5f;
constexpr float kMapX = 160, kMapY = 294.25f;
constexpr float kHelpX = 210.5f, kHelpY = 226.5f;
constexpr float kReplayX = 110, kReplayY = 225.75f;
constexpr float kCentreX = 158.5f, kCentreY = 243;
constexpr float kBottomFlyIn = 0.7f, kBottomPeriod = 0.9f;
constexpr float kCircleFlyIn = 0.5f, kCirclePeriod = 1.4f;
// Both times must stay below kLeaveDelay (0.34 s), or the scene would be called while buttons are
// still moving: the slower row ends at 0.3 s.
constexpr float kBottomFlyOut = 0.3f, kCircleFlyOut = 0.2f;
constexpr int kSinaIndex = 8;
// The hidden place lies 100 points below the resting place, which is the layer's origin.
const CGPoint kSinaAway = CGPointMake(0, -100);

// The target and action may be null. The two halves of a switch are made that way, since the
// toggle around them carries the callback.
BubbleMenuItem* pauseFrameItem(const char* frame, NSObject* target, SEL_MenuHandler action) {
    CCSprite* normal = CCSprite::spriteWithSpriteFrameName(frame);
    if (!normal) normal = CCSprite::node<CCSprite>();  // a missing frame leaves an empty button, not a crash
    return BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(normal, nullptr, target, action);
}

// View coordinates have y running down, so the point is turned into GL coordinates first and then
// into the node's own space, where it can be compared with menuCenter_.
CGPoint viewTouchPoint(CCNode* node, UITouch* touch) {
    return node->convertToNodeSpace(CCDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view())));
}

}  // namespace

GamePauseLayer* GamePauseLayer::layerWithPack(int32_t pack, int32_t level) {
    return obelCreate<GamePauseLayer>([&](GamePauseLayer* l) { return l->initWithPack(pack, level); });
}

bool GamePauseLayer::initWithPack(int32_t pack, int32_t level) {
    if (!CCLayerColor::initWithColor(ccc4(0, 0, 0, kVeilAlpha))) return false;
    pack_ = pack;
    level_ = level;
    // The centre goes through the same Y as the button positions, so the picker's circle stays
    // under the buttons.
    menuCenter_ = CGPointMake(kCentreX, Y(kCentreY));
    menuR_ = kMenuR;
    SoundManager* sounds = SoundManager::singleton();

    // The switches start on their saved state: index 0 on, 1 off.
    auto toggle = [this](const char* on, const char* off, bool enabled, int32_t tag) {
        CCMenuItemToggle* t = CCMenuItemToggle::itemWithTarget(
            this, menu_selector(GamePauseLayer::soundMusicCallBack),
            {pauseFrameItem(on, nullptr, nullptr), pauseFrameItem(off, nullptr, nullptr)});
        t->setSelectedIndex(enabled ? 0 : 1);
        t->setTag(tag);
        return t;
    };
    // Without a store both switches start as on.
    SoundSwitchStore* store = SoundManager::switchStore();
    sound_ = toggle("sound.png", "sound2.png", store ? store->soundEnable() : true, kTagSound);
    music_ = toggle("music.png", "music2.png", store ? store->musicEnable() : true, kTagMusic);
    continue_ = pauseFrameItem("continue.png", this, menu_selector(GamePauseLayer::buttonCallback));
    continue_->setTag(kTagContinue);

    // The row starts two item heights below its resting line and rises into place through doEnter.
    sound_->setPosition(CGPointMake(kSoundX, Y(kBottomY) - 2 * sound_->contentSize().height));
    music_->setPosition(CGPointMake(kMusicX, Y(kBottomY) - 2 * music_->contentSize().height));
    continue_->setPosition(CGPointMake(kContinueX, Y(kContinueY) - 2 * continue_->contentSize().height));
    menu_ = CCMenu::menuWithItems({sound_, music_, continue_});
    // CCMenu places itself at the middle of the screen by default; at zero the item positions are
    // layer coordinates.
    menu_->setPosition(CGPointZero);
    addChild(menu_);
    sound_->doEnter(CGPointMake(kSoundX, Y(kBottomY)), kBottomFlyIn, kBottomPeriod);
    music_->doEnter(CGPointMake(kMusicX, Y(kBottomY)), kBottomFlyIn, kBottomPeriod);
    continue_->doEnter(CGPointMake(kContinueX, Y(kContinueY)), kBottomFlyIn, kBottomPeriod);

    // The factory may give nothing, so the later uses of sina_ test it, unlike the other buttons.
    sina_ = makeLevelScreen(levelScreens().sharing, kSinaIndex);
    if (sina_) {
        sina_->setTag(kTagSina);
        sina_->setPosition(kSinaAway);
        addChild(sina_);
        sina_->doEnter(CGPointZero, kBottomFlyIn, kBottomPeriod);
    }

    // The circle buttons are the layer's own children; the layer picks them.
    toMenu_ = pauseFrameItem("menu.png", this, menu_selector(GamePauseLayer::exit));
    toMenu_->setTag(kTagMap);
    toHelp_ = pauseFrameItem("shuoming.png", this, menu_selector(GamePauseLayer::buttonCallback));
    toHelp_->setTag(kTagHelp);
    // Despite the member's name this button carries kTagReplay, so exit and buttonCallback treat
    // it as replay and not as the street route.
    toStreet_ = pauseFrameItem("tangguojiequ.png", this, menu_selector(GamePauseLayer::exit));
    toStreet_->setTag(kTagReplay);
    // Each circle button starts two of its own sizes away from its place: the map button above,
    // help to the right, replay to the left.
    toMenu_->setPosition(CGPointMake(kMapX, Y(kMapY) + 2 * toMenu_->contentSize().height));
    toHelp_->setPosition(CGPointMake(kHelpX + 2 * toHelp_->contentSize().width, Y(kHelpY)));
    toStreet_->setPosition(CGPointMake(kReplayX - 2 * toStreet_->contentSize().width, Y(kReplayY)));
    for (BubbleMenuItem* b : {toMenu_, toHelp_, toStreet_}) addChild(b);
    toMenu_->doEnter(CGPointMake(kMapX, Y(kMapY)), kCircleFlyIn, kCirclePeriod);
    toHelp_->doEnter(CGPointMake(kHelpX, Y(kHelpY)), kCircleFlyIn, kCirclePeriod);
    toStreet_->doEnter(CGPointMake(kReplayX, Y(kReplayY)), kCircleFlyIn, kCirclePeriod);

    setTouchEnabled(true);
    sounds->effect(kMoveSound);
    return true;
}

void GamePauseLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, kTouchPriority, false);
}

// The degrees between the sectors (30 to 35, 150 to 155 and -95 to -80) belong to no button, so a
// finger near a border picks nothing. The replay sector spans the jump from 180 to -180 and
// therefore needs two ranges.
int32_t GamePauseLayer::sectorOfAngle(float degrees) {
    if (degrees >= -80 && degrees <= 30) return kTagHelp;
    if (degrees >= 35 && degrees <= 150) return kTagMap;
    if ((degrees >= 155 && degrees <= 180) || (degrees >= -180 && degrees <= -95)) return kTagReplay;
    return 0;
}

// Only the direction counts inside the circle, not the button's outline. A point 30 right of and
// 40 above the centre is 50 away, within 105.375, and lies at about 53 degrees, so it picks the
// map button. The exact centre gives angle 0 and picks help.
BubbleMenuItem* GamePauseLayer::circleButtonAt(CGPoint p) const {
    const float dx = p.x - menuCenter_.x, dy = p.y - menuCenter_.y;
    if (std::sqrt(dx * dx + dy * dy) > menuR_) return nullptr;
    // The signed angle from (10, 0) to the direction: the cross and dot products with that vector.
    const float radians = std::atan2(10 * dy, 10 * dx);
    switch (sectorOfAngle(radians * 180 / std::numbers::pi_v<float>)) {
        case kTagHelp: return toHelp_;
        case kTagMap: return toMenu_;
        case kTagReplay: return toStreet_;
        default: return nullptr;
    }
}

bool GamePauseLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    const CGPoint p = viewTouchPoint(this, touch);
    const float dx = p.x - menuCenter_.x, dy = p.y - menuCenter_.y;
    if (std::sqrt(dx * dx + dy * dy) <= menuR_) {
        menuSel_ = circleButtonAt(p);
        if (menuSel_) menuSel_->selected();
    }
    // The touch is claimed even outside the circle, so its moves still arrive and a finger can
    // slide in and pick a button.
    return true;
}

void GamePauseLayer::ccTouchMoved(UITouch* touch, UIEvent*) {
    BubbleMenuItem* now = circleButtonAt(viewTouchPoint(this, touch));
    // Nothing changes while the finger stays in one sector; leaving the circle or entering a gap
    // gives null and drops the highlight.
    if (now == menuSel_) return;
    if (menuSel_) menuSel_->unselected();
    menuSel_ = now;
    if (menuSel_) menuSel_->selected();
}

void GamePauseLayer::ccTouchEnded(UITouch*, UIEvent*) {
    // The selection is cleared before activation because the action may call setTouchesOn(false),
    // which would unselect it again. The Ref keeps the button alive through its own callback. The
    // lift point is not looked at: the last move decides.
    Ref<BubbleMenuItem> chosen(menuSel_);
    menuSel_ = nullptr;
    if (!chosen) return;
    chosen->unselected();
    chosen->activate();
}

void GamePauseLayer::onExit() {
    setTouchEnabled(false);
    CCLayerColor::onExit();
}

// Looked up at each call instead of stored. It is null when the layer has no grandparent or that
// node is not a GamePauseLayerParent, and the steps below then do nothing.
GamePauseLayerParent* GamePauseLayer::scene() const {
    return dynamic_cast<GamePauseLayerParent*>(parent() ? parent()->parent() : nullptr);
}

GameLayer* GamePauseLayer::gameLayer() const {
    GamePauseLayerParent* s = scene();
    return s ? s->gameLayer() : nullptr;
}

void GamePauseLayer::soundMusicCallBack(NSObject* sender) {
    auto* t = dynamic_cast<CCMenuItemToggle*>(sender);
    if (!t) return;
    SoundManager* sounds = SoundManager::singleton();
    // CCMenuItemToggle advances its index before calling back, so this is already the new state.
    const bool on = t->selectedIndex() == 0;
    if (t->tag() == kTagSound) sounds->soundEnable(on);
    else sounds->musicEnable(on);
    if (on) sounds->menuClick2();
}

// A classic level left before its first shot is free; after it a life goes, unless lives are
// unlimited or the level is gold-mode. Without a level controller nothing is charged.
bool GamePauseLayer::leavingCostsLife() const {
    GameDataManager* data = GameDataManager::singleton();
    GameLayer* level = gameLayer();
    if (!level || data->isLifeUnlimited() || !level->isShoot() || !level->isClassicMode()) return false;
    return !NewGameModeReader::isGoldModeWithPack(pack_, level_);
}

void GamePauseLayer::exit(NSObject* sender) {
    auto* button = dynamic_cast<CCNode*>(sender);
    if (!button) return;
    SoundManager::singleton()->menuClick();
    GameDataManager* data = GameDataManager::singleton();
    // This stands before the charge: with no life left replay opens the lives screen and goes no
    // further, while the way to the map stays open.
    if (data->isNoLife() && button->tag() == kTagReplay) {
        if (CCNode* lives = makeLevelScreen(levelScreens().lives, true)) addChild(lives);
        return;
    }
    // The charge comes once per departure, since buttonCallback switches touches off before the
    // fly-out and a second tap finds no receiver.
    if (leavingCostsLife()) data->minusLife();
    buttonCallback(sender);
}

void GamePauseLayer::buttonCallback(NSObject* sender) {
    auto* button = dynamic_cast<CCNode*>(sender);
    if (!button) return;
    SoundManager* sounds = SoundManager::singleton();
    switch (button->tag()) {
        case kTagContinue:
            sounds->effect(kMoveSound);
            sounds->menuClick2();
            lockMenuAndOutAnimation();
            later(kLeaveDelay, &GamePauseLayer::resumeLevel);
            break;
        case kTagReplay: {
            sounds->resumeBG();
            sounds->resumeSoundEffect();
            // The level must be asked now: the scene drops its controller when the delayed replay
            // step runs.
            GameLayer* level = gameLayer();
            if (level && level->isClassicMode())
                if (Statistics* s = Statistics::getSingleton()) s->addReplayTimesWithWorld(pack_, level_);
            sounds->effect(kMoveSound);
            sounds->effect(kChoiceSound);
            lockMenuAndOutAnimation();
            later(kReplayDelay, &GamePauseLayer::replayLevel);
            break;
        }
        case kTagMap:
            sounds->resumeBG();
            sounds->resumeSoundEffect();
            sounds->effect(kMoveSound);
            sounds->effect(kChoiceSound);
            lockMenuAndOutAnimation();
            later(kLeaveDelay, &GamePauseLayer::leaveToMap);
            break;
        case kTagStreet:
            sounds->effect(kMoveSound);
            sounds->effect(kChoiceSound);
            lockMenuAndOutAnimation();
            later(kLeaveDelay, &GamePauseLayer::leaveToStreet);
            break;
        case kTagHelp: {
            sounds->effect(kChoiceSound);
            // Help opens over the standing menu without a fly-out. The page receives this layer so
            // that confirm can switch touches back on; if no page could be made, that call would
            // not come, so they return at once.
            setTouchesOn(false);
            CCNode* help = makeLevelScreen(levelScreens().help, this);
            if (!help) {
                setTouchesOn(true);
                break;
            }
            addChild(help);
            break;
        }
        default:
            break;
    }
}

// The action runs on this layer, so removing the layer with cleanup also cancels the pending step
// and the captured pointer is not used afterwards.
void GamePauseLayer::later(float delay, void (GamePauseLayer::*step)()) {
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                  CCCallBlock::actionWithBlock([this, step] { (this->*step)(); })));
}

void GamePauseLayer::resumeLevel() {
    // The scene then fades this layer for 0.2 s and removes it, so after a tap on continue the
    // menu is gone at about 0.34 + 0.2 = 0.54 s.
    if (GamePauseLayerParent* s = scene()) s->doGameResume();
}
void GamePauseLayer::replayLevel() {
    if (GamePauseLayerParent* s = scene()) s->doReplayInPauseView();
}
void GamePauseLayer::leaveToMap() {
    // Leaving from the pause menu counts as not won and brings no gold.
    if (GamePauseLayerParent* s = scene()) s->toNextWorldLevelWithIsWin(false, 0);
}
void GamePauseLayer::leaveToStreet() {
    if (GamePauseLayerParent* s = scene()) s->toStreet(0, WinFailLayerInfos{});
}

// The bottom menu and the layer receive touches separately, so both are switched together; with
// one left on, a second button could be chosen during the fly-out. A held selection is dropped
// because its touch end would no longer arrive.
void GamePauseLayer::setTouchesOn(bool on) {
    if (menu_) menu_->setTouchEnabled(on);
    setTouchEnabled(on);
    if (!on && menuSel_) {
        menuSel_->unselected();
        menuSel_ = nullptr;
    }
}

void GamePauseLayer::lockMenuAndOutAnimation() {
    // Touches go off before the first doOut, so no button can be picked on its way out.
    setTouchesOn(false);
    const float bottom = Y(kBottomY), cont = Y(kContinueY);
    sound_->doOut(CGPointMake(kSoundX, bottom - 2.5f * sound_->contentSize().height), kBottomFlyOut);
    music_->doOut(CGPointMake(kMusicX, bottom - 2.5f * music_->contentSize().height), kBottomFlyOut);
    continue_->doOut(CGPointMake(kContinueX, cont - 2 * continue_->contentSize().height), kBottomFlyOut);
    if (sina_) sina_->doOut(kSinaAway, kBottomFlyOut);
    toMenu_->doOut(CGPointMake(kMapX, Y(kMapY) + 3 * toMenu_->contentSize().height), kCircleFlyOut);
    toHelp_->doOut(CGPointMake(kHelpX + 2 * toHelp_->contentSize().width, Y(kHelpY)), kCircleFlyOut);
    toStreet_->doOut(CGPointMake(kReplayX - 2 * toStreet_->contentSize().width, Y(kReplayY)), kCircleFlyOut);
}

void GamePauseLayer::confirm(NSObject*) { setTouchesOn(true); }

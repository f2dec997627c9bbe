// The end screens' shared pieces and the win screen. The fail screens are in GameWinFailLayerFail.cpp.
#include "flow/GameWinFailLayer.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "KXUtility/KXApplicationInformation.h"
#include "KXUtility/KXNSBundleExtention.h"
#include "KXUtility/KXRatingUtility.h"
#include "actions/CCAction.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "anim/AeAnimation.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameSaveInfos.h"
#include "app/Layout.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "app/SoundManager.h"
#include "app/Statistics.h"
#include "director/CCDirector.h"
#include "flow/FillStarLayer.h"
#include "flow/GameScene.h"
#include "flow/LevelScreens.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/NSUserDefaults.h"
#include "support/Value.h"
#include "ui/ShakeAction.h"

namespace {

// Packs and levels count from zero. Here pack * kLevelsPerPack + level flattens the pair into one
// stage index, and division and remainder by the same constant split it again, as doNext does.
constexpr int32_t kLevelsPerPack = GameSaveInfos::kLevelsPerWorld;
// The win screen's timeline (seconds from its creation).
constexpr float kLevelAt = 0.7f, kComboAt = 1.1f, kScoreAt = 1.5f;
// Each row leaves 0.08 s after the one above it. A number is given the same exit delay as its
// caption, so both halves of a row start moving together.
constexpr float kLevelExit = 0.1f, kComboExit = 0.18f, kScoreExit = 0.26f;
constexpr float kCaptionFadeIn = 0.4f, kSideExitTime = 0.25f;
constexpr float kBackgroundFade = 0.4f, kBackgroundMove = 0.8f, kBackgroundStartY = -240, kFadeOutTime = 1.0f;
// The rise is a multiple of the title's own height, not a length in points. With a title 40 points
// high it comes to 200 points.
constexpr float kTitleDelay = 0.4f, kTitleDrop = 0.4f, kTitleExit = 0.4f, kTitleRise = 5;
constexpr float kGlowOut = 0.8f, kGlowIn = 1.0f;
constexpr float kButtonMove = 0.5f, kButtonPeriod = 1.4f, kButtonExitDelay = 0.35f, kButtonExitTime = 0.1f;
// The button rise is likewise a factor of the button's height, while the start of the sharing
// panel is a plain y position below the screen.
constexpr float kButtonRise = 4, kSinaStartY = -200;
// Where the pieces stand in the 480-point layout.
constexpr float kHeartX = 29.75f, kHeartY = 393.25f;
constexpr float kTitleX = 158.5f, kTitleY = 420.75f;
constexpr float kWinGlowDX = 21, kWinGlowDY = 22;
constexpr int kSinaIndexWin = 2, kSinaIndexNoStar = 3;
// The largest score-database answer the screen reads (it only checks that it parses).
constexpr std::size_t kMaxAnswerBytes = 1u << 20;

// The version goes in front of the rating keys, so the counts stored under one bundle version are
// not read by the next.
std::string bundleVersion() {
    const Value& info = KXApplicationInformation::instance()->dictionary();
    return info["CFBundleVersion"].asString();
}

}  // namespace

// Turns the zero-based pair into the one-based number shown to the player: pack 0, level 0 gives
// 1, and pack 1, level 0 gives kLevelsPerPack + 1. The stage index used in isPass and doNext is
// one less.
int32_t GameWinFailLayer::globalLevel(int32_t pack, int32_t level) { return pack * kLevelsPerPack + level + 1; }

// Sixteen characters hold the longest 32-bit value, -2147483648, which takes eleven and the
// closing zero.
std::string GameWinFailLayer::decimal(int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

// Runs comput() before handing the record out, so a caller reads value() and isUnlimited() only
// after it. The result is null when there is no prop or life record, and callers must check for
// that.
LifeInfo* GameWinFailLayer::currentLives() {
    PropInfo* p = GameDataManager::getProInfo();
    LifeInfo* l = p ? p->lifeInfo() : nullptr;
    if (l) l->comput();
    return l;
}

// ---- making and unmaking ----

GameWinFailLayer* GameWinFailLayer::winLayerWithInfo(const WinFailLayerInfos& info, bool animation) {
    return obelCreate<GameWinFailLayer>([&](GameWinFailLayer* l) { return l->initWinLayerWithInfo(info, animation); });
}

GameWinFailLayer::~GameWinFailLayer() {
    // The observers were registered in initWinLayerWithInfo. They must go before the object does,
    // or a later notice would be sent to a dead layer.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    cache->removeTextureForKey("bj.png");
    cache->removeTextureForKey(kBackgroundImage);
    // The background comes from the image archive, cached under the archive's key: its own texture goes too.
    if (background_ && background_->texture()) cache->removeTexture(background_->texture());
    passInfoArray_ = nullptr;
    // A save held open for this win's score block is written now, if the block never ran.
    winSave_.reset();
}

// ---- shared pieces ----

GameWinFailLayerParent* GameWinFailLayer::levelScene() const {
    // The level scene is expected two steps up: this layer sits in a content node, and that node
    // in the scene. The result is null while the layer is out of the tree or when the grandparent
    // is of another type.
    CCNode* content = parent();
    return content ? dynamic_cast<GameWinFailLayerParent*>(content->parent()) : nullptr;
}

// Places the backdrop at the window's centre, or below the window when it is to slide in.
// queueExit is true on the win screen only when Next will leave through the level scene; otherwise
// the backdrop stays while the stage-start screen is added to this layer.
CCSprite* GameWinFailLayer::addBackground(bool queueExit) {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    const CGPoint centre = CGPointMake(win.width / 2, win.height / 2);
    CheatSprite* bg = CheatSprite::spriteWithFile(kBackgroundImage);
    if (!bg) return nullptr;
    bg->setPosition(isAnimation_ ? CGPointMake(win.width / 2, kBackgroundStartY) : centre);
    if (isTallScreen()) {
        const CGSize b = bg->contentSize();
        CheatSprite* left = CheatSprite::spriteWithFile(kTallBorderLeft);
        CheatSprite* right = CheatSprite::spriteWithFile(kTallBorderRight);
        if (left) {
            left->setAnchorPoint(CGPointMake(0, 0));
            // A child's position counts from the background's lower left corner, so this is the
            // window's lower left corner seen from there. With a 320 by 480 background in a 320 by
            // 568 window it is (0, 240 - 284) = (0, -44).
            left->setPosition(CGPointMake(b.width / 2 - win.width / 2, b.height / 2 - win.height / 2));
            bg->addChild(left);
            // The border gets a fade of its own because the one queued further down is for the
            // background sprite alone.
            if (queueExit) queueOutAnimation(CCFadeOut::actionWithDuration(kFadeOutTime), left);
        }
        if (right) {
            right->setAnchorPoint(CGPointMake(1, 1));
            // The mirror case: anchored by its upper right corner at the window's upper right
            // corner, (320, 524) with the same sizes.
            right->setPosition(CGPointMake(b.width / 2 + win.width / 2, b.height / 2 + win.height / 2));
            bg->addChild(right);
            if (queueExit) queueOutAnimation(CCFadeOut::actionWithDuration(kFadeOutTime), right);
        }
    }
    if (isAnimation_) {
        // The tall window's background stays opaque: its borders would show the level through it.
        if (!isTallScreen()) bg->setOpacity(0);
        // Fade and slide run side by side, 0.4 s and 0.8 s long, and end at the centre and full
        // opacity, the state the still version starts in. On a tall window the fade changes
        // nothing, since the opacity is already full.
        bg->runAction(CCSpawn::actions(
            CCEaseExponentialIn::actionWithAction(CCFadeTo::actionWithDuration(kBackgroundFade, 255)),
            CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(kBackgroundMove, centre))));
    }
    if (queueExit) queueOutAnimation(CCFadeOut::actionWithDuration(kFadeOutTime), bg);
    addChild(bg);
    // Kept so that the destructor can drop this sprite's texture from the cache. It stays unset
    // when the image could not be loaded.
    background_ = bg;
    return bg;
}

// Adds a row's caption and queues its exit to the left. A missing frame leaves out the caption
// alone; the rest of the screen is still built.
CCSprite* GameWinFailLayer::addCaption(const char* frame, CGPoint position, float shownAfter, float exitDelay) {
    CCSprite* caption = CCSprite::spriteWithSpriteFrameName(frame);
    if (!caption) return nullptr;
    caption->setPosition(position);
    if (isAnimation_) {
        // Hidden from the start, as the fade-in begins only after the delay and the caption would
        // otherwise stand there at full strength until then.
        caption->setVisible(false);
        caption->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(shownAfter), CCShow::action(),
                                               CCFadeIn::actionWithDuration(kCaptionFadeIn)));
    }
    const float width = caption->contentSize().width;
    // The way out is queued whether or not the entrance was animated. It covers four caption
    // widths, so a caption 60 points wide moves 240 points to the left.
    queueOutAnimation(CCSequence::actions(CCDelayTime::actionWithDuration(exitDelay),
                                          CCMoveBy::actionWithDuration(kSideExitTime, CGPointMake(-4 * width, 0))),
                      caption);
    addChild(caption);
    return caption;
}

// Makes a score caption only to measure it, so that the numbers travel four caption widths to the
// right. If the frame is missing the distance is 0 and the numbers stay where they are.
float GameWinFailLayer::numberExitDistance() {
    CCSprite* scoreCaption = CCSprite::spriteWithSpriteFrameName(kScoreCaption);
    return 4 * (scoreCaption ? scoreCaption->contentSize().width : 0);
}

// Adds a row's number, which waits startsAfter seconds, then flies from startX to its place while
// scaling to 1. onLanding runs when the flight ends, and only on an animated screen; a still
// screen never calls it.
CCLabelBMFont* GameWinFailLayer::addFlyingNumber(const std::string& text, CGPoint position, float startX,
                                                 float startsAfter, float exitDelay, std::function<void()> onLanding) {
    CCLabelBMFont* number = CCLabelBMFont::labelWithString(text, kSmallFont);
    if (!number) {
        platform::systemLogf("GameWinFailLayer: the font \"%s\" is missing: a number is left out", kSmallFont);
        // The win screen hangs its score block on a landing, so losing the font must not lose the
        // block. The layer itself runs the same wait, delay plus flight time, in place of the
        // label.
        if (isAnimation_ && onLanding) {
            // What lands with the number still happens at its time.
            runAction(CCSequence::actions(CCDelayTime::actionWithDuration(startsAfter + kNumberFlyTime),
                                          CCCallBlock::actionWithBlock(onLanding)));
        }
        return nullptr;
    }
    // Anchored at the middle of its left edge, so numbers of one digit or several begin at the
    // same x and grow to the right.
    number->setAnchorPoint(CGPointMake(0, 0.5f));
    if (isAnimation_) {
        number->setPosition(CGPointMake(startX, position.y + kNumberRise));
        number->setScale(kNumberStartScale);
        // Move and scale share one duration, so the number reaches full size just as it arrives,
        // and the callback placed after them in the sequence fires at that moment.
        CCFiniteTimeAction* fly = CCSpawn::actions(CCMoveTo::actionWithDuration(kNumberFlyTime, position),
                                                   CCScaleTo::actionWithDuration(kNumberFlyTime, 1.0f));
        if (onLanding)
            number->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(startsAfter), fly,
                                                  CCCallBlock::actionWithBlock(onLanding)));
        else
            number->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(startsAfter), fly));
    } else {
        number->setPosition(position);
    }
    // Numbers leave to the right while their captions leave to the left, so the two halves of a
    // row part.
    queueOutAnimation(CCSequence::actions(CCDelayTime::actionWithDuration(exitDelay),
                                          CCMoveBy::actionWithDuration(kSideExitTime, CGPointMake(numberExitDistance(), 0))),
                      number);
    addChild(number);
    return number;
}

// Drops the title in from five of its own heights above and queues the same way back up.
// glowOffset may be null, which means no glow; otherwise it is measured from the title's centre
// and is read only during this call.
CCSprite* GameWinFailLayer::addTitle(const char* frame, CGPoint position, const CGPoint* glowOffset) {
    CCSprite* title = CCSprite::spriteWithSpriteFrameName(frame);
    if (!title) return nullptr;
    const CGSize t = title->contentSize();
    if (isAnimation_) {
        title->setPosition(CGPointMake(position.x, position.y + kTitleRise * t.height));
        title->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(kTitleDelay),
            CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(kTitleDrop, position))));
        // The sound is timed by the layer, with the same 0.4 s delay as the title, so it is heard
        // when the drop starts and not when it ends.
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kTitleDelay),
                                      CCCallBlock::actionWithBlock([] { SoundManager::singleton()->effect(kDropSound); })));
    } else {
        title->setPosition(position);
    }
    if (glowOffset) {
        CCSprite* glow = CCSprite::spriteWithSpriteFrameName(kGlowImage);
        if (glow) {
            glow->setPosition(CGPointMake(t.width / 2 + glowOffset->x, t.height / 2 + glowOffset->y));
            // Additive blending: the glow brightens what lies under it instead of covering it.
            glow->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
            // One pulse lasts 1.8 s, 0.8 s out and 1.0 s in. As a child of the title, the glow
            // drops and leaves with it.
            glow->runAction(CCRepeatForever::actionWithAction(
                CCSequence::actions(CCFadeOut::actionWithDuration(kGlowOut), CCFadeIn::actionWithDuration(kGlowIn))));
            title->addChild(glow);
        }
    }
    queueOutAnimation(CCMoveBy::actionWithDuration(kTitleExit, CGPointMake(0, kTitleRise * t.height)), title);
    addChild(title);
    return title;
}

// Shows the heart with the current count. Badge and number are children of the heart, so hiding
// the heart in hideHeart hides both.
void GameWinFailLayer::addStaticHeart() {
    CheatSprite* heart = CheatSprite::spriteWithFile(kHeartImage);
    if (!heart) return;
    heart->setPosition(iphone5Point(kHeartX, kHeartY));
    addChild(heart);
    taoxin_ = heart;
    const CGSize h = heart->contentSize();
    vip_ = CheatSprite::spriteWithFile(kVipImage);
    if (vip_) {
        vip_->setPosition(CGPointMake(h.width * 0.47f, h.height * 0.6f));
        vip_->setScale(0.5f);
        heart->addChild(vip_);
    }
    LifeInfo* lives = currentLives();
    labelValue_ = CCLabelBMFont::labelWithString(decimal(lives ? lives->value() : 0), kLivesFont);
    if (labelValue_) {
        labelValue_->setPosition(CGPointMake(h.width * 0.4f, h.height * 0.6f));
        heart->addChild(labelValue_);
    }
    // Both pieces are made and only one is shown, so updateLife can switch between them later
    // without building anything. Without a life record the number reads 0.
    const bool unlimited = lives && lives->isUnlimited();
    if (vip_) vip_->setVisible(unlimited);
    if (labelValue_) labelValue_->setVisible(!unlimited);
}

// Plays the loss of a life. The argument is the count after the loss: for 3 the labels read "4",
// "-1" and "3". If the animation cannot be loaded, the static heart takes its place.
void GameWinFailLayer::addHeartMinusOne(int32_t lives) {
    AeAnimation* heart = AeAnimation::animationWithJsonFile(aeAnimationPath(kHeartMinusOneFile));
    if (!heart || !heart->layer()) {
        addStaticHeart();
        return;
    }
    NSMutableDictionary* nodes = heart->spritesDictionary();
    CCLabelBMFont* before = CCLabelBMFont::labelWithString(decimal(lives + 1), kLivesFont);
    CCLabelBMFont* minusOne = CCLabelBMFont::labelWithString("-1", kLivesFont);
    CCLabelBMFont* after = CCLabelBMFont::labelWithString(decimal(lives), kLivesFont);
    // The labels enter the animation's dictionary under their keys before playing starts. A label
    // that could not be made is left out.
    if (before) nodes->setObject(before, "6");
    if (minusOne) nodes->setObject(minusOne, "5");
    if (after) nodes->setObject(after, "4");
    // The new count is the label that lives on: update and updateLife write to it, while the old
    // count and the "-1" belong to the animation alone.
    labelValue_ = after;
    addChild(heart->layer(), kHeartAnimationZ);
    heartAnimationLayer_ = heart->layer();
    heart->playWithAutoRemove(false);
    taoxin_ = dynamic_cast<CCSprite*>(heart->getSpriteWithFilename(kHeartImage));
    vip_ = CheatSprite::spriteWithFile(kVipImage);
    if (vip_ && taoxin_) {
        const CGSize h = taoxin_->contentSize();
        vip_->setPosition(CGPointMake(h.width * 0.47f, h.height * 0.6f));
        vip_->setScale(0.5f);
        // didFillStarOver comes here only when lives are limited, so the badge starts hidden.
        // updateLife shows it if lives become unlimited while the screen is up.
        vip_->setVisible(false);
        taoxin_->addChild(vip_);
    } else {
        // With no heart to hold it, the badge was never added to the tree. Clearing the pointer
        // keeps updateLife from working on it.
        vip_ = nullptr;
    }
}

// Wraps the action in a menu item; an empty action makes a button that does nothing. The result
// may be null, so callers test it before reading its size.
BubbleMenuItem* GameWinFailLayer::makeButton(const char* frame, CGPoint position, std::function<void()> action) {
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CCSprite::spriteWithSpriteFrameName(frame), nullptr, [action](NSObject*) {
            if (action) action();
        });
    if (item) item->setPosition(position);
    return item;
}

// The button must already stand at its final place, because that position is read here as the
// target of the entrance. On an animated screen it is then moved four heights down and sent back
// up.
void GameWinFailLayer::enterButton(CCNode* button, float delay, float exitDrop) {
    if (!button) return;
    const CGPoint place = button->position();
    const float h = button->contentSize().height;
    if (isAnimation_) {
        button->setPosition(CGPointMake(place.x, place.y - kButtonRise * h));
        button->doDelayMove2(delay, place, kButtonMove, kButtonPeriod);
    }
    // The drop is relative, so the caller chooses how far the button sinks. The win screen passes
    // four button heights, which for a button 50 points high is 200 points.
    queueOutAnimation(CCSequence::actions(CCDelayTime::actionWithDuration(kButtonExitDelay),
                                          CCMoveBy::actionWithDuration(kButtonExitTime, CGPointMake(0, -exitDrop))),
                      button);
}

// Asks the screen table for the sharing panel; null means there is none and nothing is added. The
// panel rests at the origin, so its moves in and out can use absolute positions.
CCNode* GameWinFailLayer::addSinaMenu(int index, float delay) {
    CCNode* sina = makeLevelScreen(levelScreens().sharing, index);
    if (!sina) return nullptr;
    sina->setPosition(CGPointZero);
    if (isAnimation_) {
        sina->setPosition(CGPointMake(0, kSinaStartY));
        sina->doDelayMove2(delay, CGPointZero, kButtonMove, kButtonPeriod);
    }
    queueOutAnimation(CCSequence::actions(CCDelayTime::actionWithDuration(kButtonExitDelay),
                                          CCMoveTo::actionWithDuration(kButtonExitTime, CGPointMake(0, kSinaStartY))),
                      sina);
    addChild(sina);
    sinaMenu_ = sina;
    return sina;
}

CCMenu* GameWinFailLayer::addMenu(std::initializer_list<CCMenuItem*> items) {
    CCMenu* menu = CCMenu::menuWithItems(items);
    if (!menu) return nullptr;
    // A cocos2d menu is placed at the window's centre by default. At the origin, the items'
    // positions can be given in this layer's own coordinates.
    menu->setPosition(CGPointZero);
    addChild(menu);
    // Kept so that a button's action can disable the whole menu at once.
    menu_ = menu;
    return menu;
}

void GameWinFailLayer::scheduleLifeUpdate() { schedule(schedule_selector(GameWinFailLayer::update), kLifeUpdateInterval); }

// The timed refresh touches only the text. Which of number and badge is visible changes in
// updateLife, when lives have been bought.
void GameWinFailLayer::update(float) {
    LifeInfo* lives = currentLives();
    if (labelValue_ && lives) labelValue_->setString(decimal(lives->value()));
}

// Brings the heart in line with the life record: the badge for unlimited lives, otherwise the
// number. The pieces are checked one by one because either may be missing, and both are before the
// stars have filled.
void GameWinFailLayer::updateLife() {
    LifeInfo* lives = currentLives();
    if (!lives) return;
    if (lives->isUnlimited()) {
        if (vip_) vip_->setVisible(true);
        if (labelValue_) labelValue_->setVisible(false);
    } else {
        if (labelValue_) {
            labelValue_->setString(lives->valueString());
            labelValue_->setVisible(true);
        }
        if (vip_) vip_->setVisible(false);
    }
}

void GameWinFailLayer::updateLifeFromNoti(NSObject*) { updateLife(); }

// ---- the buttons ----

void GameWinFailLayer::hideHeart() {
    if (taoxin_) taoxin_->setVisible(false);
    // The animated heart's counts (the old, "-1", the new) stand beside it in its animation, not on it.
    if (heartAnimationLayer_) heartAnimationLayer_->setVisible(false);
}

// Adds the stage-start screen and then the status bar on top of this layer. Either is skipped when
// its maker gives nothing.
void GameWinFailLayer::addStartLayerWithPack(int32_t pack, int32_t level) {
    if (CCNode* start = makeLevelScreen(levelScreens().stageStart, pack, level)) addChild(start);
    if (CCNode* bar = makeLevelScreen(levelScreens().mapStatusBar)) addChild(bar);
}

void GameWinFailLayer::doNext() {
    // Disabled first, so a second tap during the exit cannot start another stage.
    if (menu_) menu_->setEnabled(false);
    SoundManager::singleton()->menuClick2();
    hideHeart();
    doOutAnimations();
    // The star bar has no exit queued by this layer, so it is hidden at once.
    if (fillStarLayer_) fillStarLayer_->setVisible(false);
    // A newly passed stage or a pack award hands control to the level scene. In the remaining case
    // the next stage's start screen opens right here.
    if (isPass_ || isGetAchievement_) {
        if (GameWinFailLayerParent* scene = levelScene()) scene->toNextWorldLevelWithIsPass(isPass_, 0);
        return;
    }
    const int32_t n = info_.pack * kLevelsPerPack + info_.level;
    // Steps to the next stage index but stops at the last. If kLastStage were 60, index 57 gives
    // 58, while 58 and 59 both give 59, so Next on the last stage offers that stage again.
    const int32_t next = n + 2 < kLastStage ? n + 1 : kLastStage - 1;
    addStartLayerWithPack(next / kLevelsPerPack, next % kLevelsPerPack);
}

void GameWinFailLayer::doMap() {
    if (menu_) menu_->setEnabled(false);
    SoundManager::singleton()->menuClick2();
    if (GameWinFailLayerParent* scene = levelScene()) scene->toMenuForWinFail();
}

void GameWinFailLayer::doReplay() {
    SoundManager::singleton()->menuClick2();
    // The tap is counted ahead of the check for lives, so one that only opens the lives screen
    // counts too.
    if (Statistics* s = Statistics::getSingleton()) s->addReplayTimesWithWorld(info_.pack, info_.level);
    if (GameDataManager::singleton()->isNoLife()) {
        // The menu stays enabled and nothing is hidden on this path, since the player comes back
        // to this screen when the lives layer closes.
        if (CCNode* lives = makeLevelScreen(levelScreens().lives, true)) addChild(lives, kLifeLayerZ);
        return;
    }
    if (menu_) menu_->setEnabled(false);
    hideHeart();
    if (fillStarLayer_) fillStarLayer_->setVisible(false);
    doOutAnimations();
    addStartLayerWithPack(info_.pack, info_.level);
}

// ---- the win screen ----

bool GameWinFailLayer::initWinLayerWithInfo(WinFailLayerInfos info, bool animation) {
    if (!GameWinFailLayerBase::init()) return false;
    isWinScreen_ = true;
    NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
    centre->addObserver(this, notification_selector(GameWinFailLayer::updateLifeFromNoti), kBuyLifeNotification, nullptr);
    centre->addObserver(this, notification_selector(GameWinFailLayer::didFillStarOverFromNoti), kFillStarOverNotification,
                        nullptr);
    // Both fields must be set before the steps below: isPass and isGetAchievement read info_, and
    // each piece that is added looks at isAnimation_ to choose its starting place.
    info_ = info;
    isAnimation_ = animation;
    // The frontier, the record and the awards of a starred win are written together, when the score
    // block has run.
    if (animation && info.star > 0) winSave_ = std::make_unique<GameDataManager::Transaction>();
    // This call does more than ask: it raises the unlocked frontier. It has to come after the save
    // is held open above, so that its saveAll is joined with the record's.
    isPass_ = isPass();
    // Read before scoreBlock marks anything, so the answer reflects the awards the pack had when
    // the screen was built.
    isGetAchievement_ = isGetAchievement();
    const bool leaving = isPass_ || isGetAchievement_;

    addBackground(leaving);
    addCaption(kLevelCaption, iphone5Point(127.75f, 258), kLevelAt, kLevelExit);
    addCaption(kComboCaption, iphone5Point(116.25f, 225.25f), kComboAt, kComboExit);
    addCaption(kScoreCaption, iphone5Point(102.25f, 193), kScoreAt, kScoreExit);

    addFlyingNumber(decimal(globalLevel(info.pack, info.level)), CGPointMake(kNumberX, Y(258.855f, 302.855f)),
                    kNumberStartX, kLevelAt, kLevelExit, [] { SoundManager::singleton()->effect(kNumberSound); });
    std::function<void()> landing;
    if (animation) {
        // The landing runs about a second or more later, so it holds the layer weakly and does
        // nothing if the layer is gone. The win's data is copied into it.
        WeakRef<GameWinFailLayer> self(this);
        landing = [self, info] {
            if (GameWinFailLayer* s = self.get()) s->scoreBlock(info);
        };
    }
    // The combo number carries the score block, which therefore starts at 1.1 s plus the flight
    // time. A still screen passes an empty callback, so there the block is not run.
    addFlyingNumber(decimal(info.maxCombo), CGPointMake(kNumberX, Y(225.355f, 269.355f)), kNumberStartX, kComboAt,
                    kComboExit, landing);
    return true;
}

void GameWinFailLayer::scoreBlock(WinFailLayerInfos info) {
    GameDataManager* manager = GameDataManager::singleton();
    GameSaveInfos* save = manager->saveInfo();
    if (info.star > 0 && save) {
        // Closes at the end of this branch, before the outer save is released further down.
        GameDataManager::Transaction oneWrite(manager);
        // Ten in a row is the lowest combo that earns the pack its combo mark.
        if (info.maxCombo > 9) save->setAchievementComboWithPack(info.pack, 1);
        // A new best: the stage's record changes through its owner, in this transaction's write.
        if (NSDictionary* entry = manager->recordWorldBest(info.pack, info.level, info.score, info.star)) {
            const int32_t number = globalLevel(info.pack, info.level);
            save->setAchievementGetAllStarsWithPack(info.pack, 1);
            manager->saveAll();
            const LevelScreens& screens = levelScreens();
            // The friends functions are optional entries in the screen table. Without the first
            // there is no list of overtaken friends; without a player id nothing is uploaded.
            passInfoArray_ = screens.friendsOvertaken ? screens.friendsOvertaken(number, info.score) : nullptr;
            const std::string me = screens.friendsPlayerId ? screens.friendsPlayerId() : std::string();
            if (!me.empty()) {
                KXScoredb* client = obelCreate<KXScoredb>();
                client->setDelegate(this);
                // The request carries the player's id under "i" and, under "s", a list holding
                // just the record that was changed.
                NSMutableDictionary* data = NSMutableDictionary::dictionary();
                data->setObject(NSString::stringWithString(std::string_view(me)), "i");
                NSMutableArray* entries = NSMutableArray::array();
                entries->addObject(entry);
                data->setObject(entries, "s");
                // Stored before sending, so the client still has an owner when this function
                // returns. Its answer comes back through didReciveScores.
                uploadClient_ = client;
                client->asyncSendHttp(1, data);
            }
            if (CCNode* gift = makeLevelScreen(screens.conditionGift, "level" + decimal(number)))
                addChild(gift, kBulletinZ);
        }
    }
    // The frontier (raised when the screen was built) goes to the file with the record, in one write.
    winSave_.reset();
    SoundManager::singleton()->effect(kNumberSound);
    // Made for every result, with or without stars, because the end of the filling is what brings
    // up the heart, the title and the buttons. The field is set before startFill, as the notice
    // handler compares against it.
    fillStarLayer_ = FillStarLayer::layerWithPack(info.pack, info.level, info.score, isAnimation_);
    if (fillStarLayer_) {
        addChild(fillStarLayer_);
        fillStarLayer_->startFill();
    }
}

// Tells whether this win reaches the frontier, and moves it if so. A result without stars never
// does.
bool GameWinFailLayer::isPass() {
    if (info_.star < 1) return false;
    GameDataManager* manager = GameDataManager::singleton();
    GameSaveInfos* save = manager->saveInfo();
    if (!save) return false;
    const int32_t n = info_.pack * kLevelsPerPack + info_.level;
    // The frontier is one-based and n is not. With 5 unlocked, index 3 is stage 4 and returns
    // false; index 4 is stage 5 and raises the frontier to 6. The value is capped at kLastStage,
    // so winning the last stage again still counts as a pass.
    if (n + 1 < save->nm_maxUnlockLevel()) return false;
    save->setNm_maxUnlockLevel(std::min(n + 2, kLastStage));
    manager->saveAll();
    return true;
}

bool GameWinFailLayer::isGetAchievement() {
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    AchievementInfo* a = save ? save->getAchievementWithPack(info_.pack) : nullptr;
    if (!a) return false;
    // Either mark is enough, whether it came from this win or an earlier one in the same pack.
    return a->isCombo == 1 || a->isGetAllStars == 1;
}

void GameWinFailLayer::didFillStarOverFromNoti(NSObject*) {
    // The notice names no bar: only the end of this screen's own bar counts, and only once (a screen that
    // has left the tree but still lives would otherwise answer another screen's bar).
    if (!fillStarLayer_ || !fillStarLayer_->isOver() || secondStageShown_) return;
    didFillStarOver();
}

void GameWinFailLayer::didFillStarOver() {
    // Set before anything is built, so a repeated notice cannot add a second heart and menu.
    secondStageShown_ = true;
    LifeInfo* lives = currentLives();
    const int32_t value = lives ? lives->value() : 0;
    const bool unlimited = lives && lives->isUnlimited();
    // At least one star makes it a win. Only a starless result with limited lives shows the heart
    // losing one; the other cases get the static heart.
    const bool starred = info_.star >= 1;
    if (unlimited || starred)
        addStaticHeart();
    else
        addHeartMinusOne(value);
    // Started only now, as there is no count to refresh until the heart has been added.
    scheduleLifeUpdate();

    const CGPoint glowOffset = CGPointMake(kWinGlowDX, kWinGlowDY);
    addTitle(starred ? kWinTitle : kFailTitle, iphone5Point(kTitleX, kTitleY), starred ? &glowOffset : nullptr);

    // Two or three stars bring particles and the win sound, which is played inside
    // ratingCounterBlock. A single star gets neither.
    if (isAnimation_ && info_.star >= 2) {
        if (info_.star >= 3)
            particleStar3();
        else
            particleStar2();
        ratingCounterBlock();
    }

    // The buttons belong to this layer and hold these closures. A strong reference would close a
    // ring that keeps the layer alive, so each tap looks the layer up first.
    WeakRef<GameWinFailLayer> self(this);
    auto act = [self](void (GameWinFailLayer::*op)()) {
        return [self, op] {
            if (GameWinFailLayer* s = self.get()) (s->*op)();
        };
    };
    if (starred) {
        BubbleMenuItem* next = makeButton(kNextButton, CGPointMake(289.5f, Y(33.5f, 77.5f)), act(&GameWinFailLayer::doNext));
        enterButton(next, 0, next ? kButtonRise * next->contentSize().height : 0);
        // The share button is made ready but the menu does not hold it: the screenshot share stays unshown.
        shareItem_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kShareButton), nullptr,
                                                                          [](NSObject*) {});
        shareHolder_ = shareItem_;
        if (shareItem_) shareItem_->setPosition(CGPointMake(160, Y(40.75f, 84.75f)));
        addMenu({next});
        addSinaMenu(kSinaIndexWin, 0);
    } else {
        BubbleMenuItem* map = makeButton(kMapButton, CGPointMake(29.75f, Y(31.5f, 75.5f)), act(&GameWinFailLayer::doMap));
        BubbleMenuItem* replay =
            makeButton(kReplayButton, CGPointMake(289.5f, Y(33.5f, 77.5f)), act(&GameWinFailLayer::doReplay));
        enterButton(map, 0, map ? kButtonRise * map->contentSize().height : 0);
        enterButton(replay, 0, replay ? kButtonRise * replay->contentSize().height : 0);
        addMenu({map, replay});
        addSinaMenu(kSinaIndexNoStar, 0);
        // The starless counterpart of the win sound, likewise played only on an animated screen.
        if (isAnimation_) SoundManager::singleton()->effect(kFailSound);
    }
}

// ---- particles and the star pop ----

void GameWinFailLayer::particleStar1() {}

void GameWinFailLayer::particleStar2() {
    particleStar1();
    const CGSize win = CCDirector::sharedDirector()->winSize();
    if (auto* flash = CCParticleSystem::particleWithFile<CCParticleSystemQuad>(kTwoStarParticle)) {
        flash->setPosition(CGPointMake(win.width / 2, win.height));
        addChild(flash);
    }
}

// Builds on the two-star effect: three stars show the flash at the top centre and the paper from
// the upper left corner.
void GameWinFailLayer::particleStar3() {
    particleStar2();
    const CGSize win = CCDirector::sharedDirector()->winSize();
    if (auto* paper = CCParticleSystem::particleWithFile<CCParticleSystemQuad>(kThreeStarParticle)) {
        paper->setPosition(CGPointMake(0, win.height));
        addChild(paper);
    }
}

// Runs two sequences on the node at once, a shake and a change of scale, both after the same
// delay. The pitch is used only when the star is shown.
void GameWinFailLayer::star(CCNode* node, float delay, bool show, float pitch) {
    if (!node) return;
    std::vector<CCFiniteTimeAction*> shakes{CCDelayTime::actionWithDuration(delay)};
    // Seven shakes of 0.08 s take 0.56 s, so they end shortly after the first 0.5 s of scaling.
    for (int i = 0; i < 7; ++i) shakes.push_back(ShakeAction::shakeActionWithDuration(0.08f, 5));
    node->runAction(CCSequence::actionWithArray(shakes));
    const char* sound = show ? FillStarLayer::kShowSound : FillStarLayer::kHideSound;
    std::vector<CCFiniteTimeAction*> pop{
        CCDelayTime::actionWithDuration(delay),
        CCCallBlock::actionWithBlock([sound, show, pitch] {
            if (show)
                SoundManager::singleton()->effect(sound, pitch);
            else
                SoundManager::singleton()->effect(sound);
        }),
        CCScaleTo::actionWithDuration(0.1f, 0.45f), CCScaleTo::actionWithDuration(0.4f, 0.6f)};
    if (show) {
        // The star overshoots to 1.5, dips to 0.8, swings to 1.1 and settles at 1. With the 0.5 s
        // before it, the pop takes 0.92 s after the delay.
        for (auto [t, s] : {std::pair{0.12f, 1.5f}, {0.1f, 0.8f}, {0.1f, 1.1f}, {0.1f, 1.0f}})
            pop.push_back(CCScaleTo::actionWithDuration(t, s));
    } else {
        pop.push_back(CCScaleTo::actionWithDuration(0.12f, 0.9f));
        // Hiding ends at scale 0. The node stays in the tree and is not removed.
        pop.push_back(CCScaleTo::actionWithDuration(0.16f, 0.0f));
    }
    node->runAction(CCSequence::actionWithArray(pop));
}

// ---- the server's answer and the rating ----

KXScoredb* GameWinFailLayer::uploadClient() const { return uploadClient_.get(); }

void GameWinFailLayer::didReciveScores(NSData* reply) {
    if (reply && reply->length() <= kMaxAnswerBytes) {
        // The answer is only checked to parse; the screen shows nothing of it.
        (void)Value::fromJSONString(
            std::string_view(reinterpret_cast<const char*>(reply->bytes()), reply->length()));
    }
    // Set for every answer, including an empty, oversized or unreadable one: it records that the
    // server replied, not what it said.
    isScorePostServer_ = true;
}

std::string GameWinFailLayer::ratingCountKey() { return bundleVersion() + "_" + kRatingCountKey; }
std::string GameWinFailLayer::ratingAnswerKey() { return bundleVersion() + "_" + kRatingAnswerKey; }

void GameWinFailLayer::ratingCounterBlock() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const std::string key = ratingCountKey();
    // An unset key reads as 0, so the counter is seeded with 3 only once per version. Other values
    // stay, including the -1 that the alert's handler stores.
    if (defaults->integerForKey(key) == 0) defaults->setInteger(3, key);
    SoundManager::singleton()->effect(kWinSound);
}

void GameWinFailLayer::alertViewClickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Button 1 opens the review page and closes the matter for this version by storing -1.
    if (buttonIndex == 1) {
        KXRatingUtility::reviewWithID(static_cast<uint32_t>(NSBundle_KXNSBundleExtention::iTunesSaleID()));
        defaults->setInteger(-1, ratingCountKey());
        return;
    }
    const long answered = defaults->integerForKey(ratingAnswerKey());
    defaults->setInteger(answered + 1, ratingAnswerKey());
    // Compared with the count before this answer: the values 0 and 1 only move up, and the third
    // refusal finds 2, stores 3 and sets the rating counter to -1.
    if (answered == 2) defaults->setInteger(-1, ratingCountKey());
}

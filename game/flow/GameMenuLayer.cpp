/*
 * Runs the bar above a level. initWithPack builds the labels, the optional progress bar with its
 * marks and the pause button, then subscribes to the score notifications. Those set just a target
 * and a step; the scheduled updateBarScore moves the shown score towards it, switches the marks
 * and posts the finish notification. Every change of the score text ends in layOutLabels, which
 * refits both labels. Pause and guide calls reach the level through scene(), so the bar must be a
 * grandchild of the scene for them to take effect.
 */
#include "flow/GameMenuLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/Helper.h"
#include "app/Layout.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "math/CGGeometry.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "effects/CCProgressTimer.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "flow/DaojuLayer.h"
#include "flow/FreshHelp.h"
#include "flow/GameScene.h"
#include "play/GuideTopLayer.h"
#include "labels/CCLabelBMFont.h"
#include "particles/CCParticleSystemQuad.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {
constexpr const char* kScoreDisplay = "notification_update_score_bar_display";
constexpr const char* kScoreDisplayWin = "notification_update_score_bar_display_win";
constexpr const char* kScoreDisplayFailed = "notification_update_score_bar_display_failed";
constexpr const char* kScoreFinished = "notification_update_score_finished";
constexpr const char* kEnterBackground = "notification_app_enter_background";

// The score a notification carries (0 without a number).
float scoreOf(NSObject* notification) {
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* v = n ? dynamic_cast<NSNumber*>(n->object()) : nullptr;
    return v ? static_cast<float>(v->intValue()) : 0.0f;
}

// The places of the level number and the score in the bar. The level number starts at its position and
// ends at least kScoreHalfRoom + kLabelGap left of the score's centre; the score is centred at its position
// and keeps kLabelGap from the level number and from the pause button. A label wider than its place is drawn
// smaller: the level number about its left end, the score about its centre.
constexpr float kScoreHalfRoom = 20.0f;
constexpr float kLabelGap = 2.0f;

// The scale that fits `width` into `room` (1 when it fits; a room of 0 or less draws nothing).
float fitScale(float width, float room) {
    // Written as a negation so that a NaN also gives 1. A label 60 wide in a room of 30 gets 0.5.
    if (!(width > room)) return 1.0f;
    return room > 0 ? room / width : 0.0f;
}

// Does nothing when the node is missing, is no sprite, or the frame is not in the cache. The mark
// methods rely on this, because the three-star mark has no pointer.
void showMenuFrame(CCNode* node, const char* frameName) {
    auto* sprite = dynamic_cast<CCSprite*>(node);
    if (!sprite) return;
    if (CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName))
        sprite->setDisplayFrame(f);
}
}  // namespace

GameMenuLayer* GameMenuLayer::layerWithPack(int32_t pack, int32_t level, bool classicMode) {
    return obelCreate<GameMenuLayer>([&](GameMenuLayer* l) { return l->initWithPack(pack, level, classicMode); });
}

CGPoint GameMenuLayer::markPlace(CGPoint wanted, CGSize size, float barLeft, float barRight, float bottom, float top) {
    const auto fit = [](float at, float half, float lo, float hi) {
        // A range narrower than the mark gets the mark in its middle. This test also keeps the
        // bounds of std::clamp in order, which it requires. With half = 10 and a range of 0 to
        // 100, a wanted 0 becomes 10; with a range of 0 to 15 the result is 7.5.
        if (hi - lo < 2 * half) return (lo + hi) / 2;
        return std::clamp(at, lo + half, hi - half);
    };
    return CGPointMake(fit(wanted.x, size.width / 2, barLeft, barRight),
                       fit(wanted.y, size.height / 2, bottom, top));
}

bool GameMenuLayer::initWithPack(int32_t pack, int32_t level, bool classicMode) {
    if (!CCLayer::init()) return false;
    pack_ = pack;
    level_ = level;
    isClassicMode_ = classicMode;
    setARed_ = pack == 0 && level == 0;
    isGoldMode_ = NewGameModeReader::isGoldModeWithPack(pack, level);
    // Without an entry for the level the three star scores stay 0, so later divisions test
    // threeStarScore_ first.
    if (MapDiffcultyInfo* d = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(pack, level))
        if (StarInfo* s = d->starInfo()) {
            oneStarScore_ = s->oneStarScore();
            twoStarScore_ = s->twoStarScore();
            threeStarScore_ = s->threeStarScore();
        }

    const CGSize win = CCDirector::sharedDirector()->winSize();
    CheatSprite* background = CheatSprite::spriteWithFile("blue.png");
    background->setPosition(CGPointMake(160, Y(28.75f, 72.75f)));
    addChild(background);
    if (isTallScreen()) {
        CheatSprite* low = CheatSprite::spriteWithFile("add-game-0.png");
        low->setAnchorPoint(CGPointMake(0, 0));
        low->setPosition(CGPointMake(0, 0));
        addChild(low);
        CheatSprite* high = CheatSprite::spriteWithFile("add-game-1.png");
        high->setAnchorPoint(CGPointMake(1, 1));
        high->setPosition(CGPointMake(win.width, win.height));
        addChild(high);
    }
    char number[16];
    // Numbers run on across packs of 25 levels, with both indexes counted from 0: pack 2, level 3
    // shows 54.
    std::snprintf(number, sizeof number, "%d", pack * 25 + level + 1);
    levelLabel_ = CCLabelBMFont::labelWithString(number, "floatScore.fnt");
    if (levelLabel_) {
        // Anchored at the left middle, so the label grows to the right and shrinks about its left
        // end; layOutLabels takes its position as that end.
        levelLabel_->setAnchorPoint(CGPointMake(0, 0.5f));
        levelLabel_->setPosition(CGPointMake(160 + 13.75f, Y(28.5f, 72.5f)));
        addChild(levelLabel_);
    }

    // In other modes scoreProgressBar_ stays null and no marks exist, so updateBarScore stops
    // after the number.
    if (!isGoldMode_ && isClassicMode_) {
        // The three pieces of the bar share one z order, so the order of adding them is the order
        // of drawing: backing, progress, cover.
        CheatSprite* below = CheatSprite::spriteWithFile("jindu3.png");
        below->setPosition(iphone5Point(204.25f, 12));
        addChild(below);
        scoreProgressBar_ = CCProgressTimer::progressWithSprite(CCSprite::spriteWithFile("jindu2.png"));
        if (scoreProgressBar_) {
            scoreProgressBar_->setType(kCCProgressTimerTypeBar);
            // The midpoint at the left and a change rate along x alone make the bar fill from left
            // to right at full height.
            scoreProgressBar_->setMidpoint(CGPointMake(0, 0));
            scoreProgressBar_->setBarChangeRate(CGPointMake(1, 0));
            scoreProgressBar_->setPercentage(0);
            scoreProgressBar_->setPosition(iphone5Point(203.5f, 12.75f));
            addChild(scoreProgressBar_);
        }
        CheatSprite* above = CheatSprite::spriteWithFile("jindu1.png");
        above->setPosition(iphone5Point(203.75f, 13));
        addChild(above);
        if (scoreProgressBar_) {
            // A level without star scores has no marks to reach: its marks stay at the left edge.
            oneStarPercent_ = threeStarScore_ > 0 ? static_cast<float>(oneStarScore_) / threeStarScore_ : 0.0f;
            // The cast comes before the division, as an integer division would give 0 for every
            // score below the three-star one. A two-star score of 6000 out of 10000 gives 0.6, and
            // the mark goes 60 % along the bar.
            TwoStarPercent_ = threeStarScore_ > 0 ? static_cast<float>(twoStarScore_) / threeStarScore_ : 0.0f;
            const float width = scoreProgressBar_->sprite() ? scoreProgressBar_->sprite()->contentSize().width : 0.0f;
            // The timer is placed by its centre, so its left end lies half a width back. Mark
            // places are counted from there.
            const float left = scoreProgressBar_->position().x - width / 2;
            // The marks stay on the bar's panel: above its lower edge (the window's bottom on the phone, the
            // border picture's top on the tall screen).
            const float floor = background && background->contentSize().height > 0
                                    ? std::max(0.0f, CGRectGetMinY(background->boundingBox()))
                                    : 0.0f;
            // A pointerTag of 0 means no pointer, as for the three-star mark at the bar's right
            // end. The other pointer tags are the star's tag plus 300, a distance lightMarkWithTag
            // and unlightMarkWithTag depend on.
            struct Mark { int32_t tag, pointerTag; float x; };
            const Mark marks[] = {{kTagOneStar, kTagOneStarPointer, left + oneStarPercent_ * width},
                                  {kTagTwoStar, kTagTwoStarPointer, left + TwoStarPercent_ * width},
                                  {kTagThreeStar, 0, left + width}};
            for (const Mark& m : marks) {
                // Each keeps its place on the bar unless it would stick out of the bar's ends or the screen.
                if (m.pointerTag) {
                    // Pointers and marks begin with their unlit frames, which agrees with
                    // LaststarTag_ starting at 0.
                    CCSprite* pointer = CCSprite::spriteWithSpriteFrameName("chi2.png");
                    pointer->setPosition(markPlace(CGPointMake(m.x, Y(13, 57)), pointer->contentSize(), left,
                                                   left + width, floor, win.height));
                    addChild(pointer, 0, m.pointerTag);
                }
                CCSprite* mark = CCSprite::spriteWithSpriteFrameName("caomei2.png");
                mark->setScale(0.7f);
                // contentSize leaves the scale out, while markPlace wants the size as drawn: a
                // picture 20 wide counts as 14.
                const CGSize shown = CGSizeMake(mark->contentSize().width * 0.7f, mark->contentSize().height * 0.7f);
                mark->setPosition(markPlace(CGPointMake(m.x, Y(3, 47)), shown, left, left + width, floor, win.height));
                addChild(mark, 0, m.tag);
            }
        }
    }

    barScore_ = CCLabelBMFont::labelWithString(Helper::singleton()->stringWithComma(0), "barScore.fnt");
    if (barScore_) {
        barScore_->setPosition(CGPointMake(227.25f, Y(30.25f, 74.25f)));
        addChild(barScore_);
    }

    CCSprite* pauseImage = CCSprite::spriteWithSpriteFrameName("pause.png");
    pauseButton_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        pauseImage, nullptr, this, menu_selector(GameMenuLayer::pauseCallBack));
    pauseButton_->setPosition(CGPointMake(282, Y(19, 63)));
    BubbleMenu* menu = BubbleMenu::node();
    menu->setPosition(CGPointMake(0, 0));
    menu->addChild(pauseButton_);
    addChild(menu, 0);
    // Comes after both labels and the button exist, because the button's left edge limits the room
    // of the score.
    layOutLabels();

    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, notification_selector(GameMenuLayer::updateScore), kScoreDisplay, nullptr);
    center->addObserver(this, notification_selector(GameMenuLayer::updateScoreWhenWin), kScoreDisplayWin, nullptr);
    center->addObserver(this, notification_selector(GameMenuLayer::updateScoreWhenFailed), kScoreDisplayFailed, nullptr);
    center->addObserver(this, notification_selector(GameMenuLayer::appEnterBackGround), kEnterBackground, nullptr);
    // Ticks from the start; until a notification sets a target, the step is 0 and the score stays
    // put.
    schedule(schedule_selector(GameMenuLayer::updateBarScore), kTickInterval);
    return true;
}

// Needed besides onExit because the observers are added in initWithPack: a bar that never entered
// the stage gets no onExit and would leave the centre with a dangling observer.
GameMenuLayer::~GameMenuLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void GameMenuLayer::onExit() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    CCLayer::onExit();
}

// Goes from the bar to the content layer to the scene. It gives null while the bar is not yet in a
// tree or stands elsewhere, so callers test the result.
GameMenuLayerParent* GameMenuLayer::scene() const {
    return dynamic_cast<GameMenuLayerParent*>(parent() ? parent()->parent() : nullptr);
}

GameLayer* GameMenuLayer::gameLayer() const {
    GameMenuLayerParent* s = scene();
    return s ? s->gameLayer() : nullptr;
}

void GameMenuLayer::forceSetBarScore(int32_t score) {
    // dBarScore_ may still hold an old step. The next tick adds it and clamps straight back to the
    // target, since the sign of the step and isAdd_ agree.
    targetBarScore_ = currentBarScore_ = static_cast<float>(score);
    showScoreText();
}

// Counts from the value shown now, so a new target in mid-count causes no jump. From 0 to 1000 the
// step is 1000 / 0.45 * 0.05, about 111.1 per tick, which takes nine ticks. isAdd_ records the
// direction, so that the tick knows on which side to stop.
void GameMenuLayer::setTarget(float v) {
    targetBarScore_ = v;
    isAdd_ = !(currentBarScore_ > v);
    dBarScore_ = (v - currentBarScore_) / kCountTime * kTickInterval;
}

void GameMenuLayer::updateScore(NSObject* notification) { setTarget(scoreOf(notification)); }

void GameMenuLayer::setEndScore(NSObject* notification, bool win) {
    setTarget(scoreOf(notification));
    isOver_ = true;
    isWin_ = win;
    // Arms the finish notification again, so each end score is reported once when the count
    // arrives at it.
    hasPost_ = false;
}

void GameMenuLayer::updateScoreWhenWin(NSObject* notification) { setEndScore(notification, true); }

void GameMenuLayer::updateScoreWhenFailed(NSObject* notification) { setEndScore(notification, false); }

void GameMenuLayer::showScoreText() {
    if (!barScore_) return;
    // Scores are 32-bit integers, so the shown value is one too; the clamp keeps a damaged value defined.
    const float v = std::isfinite(currentBarScore_) ? std::fmax(-2147483520.0f, std::fmin(currentBarScore_, 2147483520.0f)) : 0.0f;
    // 2147483520 is the largest float below 2^31, so the cast cannot overflow. It drops the
    // fraction: 111.1 shows as 111.
    barScore_->setString(Helper::singleton()->stringWithComma(static_cast<int32_t>(v)));
    layOutLabels();
}

// Fits the level number first, then the score, because the level number's right end after
// shrinking is the score's left limit. Widths come from contentSize, which ignores the current
// scale, so repeated calls do not shrink the labels further and further.
void GameMenuLayer::layOutLabels() {
    const float scoreCentre = barScore_ ? barScore_->position().x : 227.25f;
    // Stands for no level number: the left side then sets no practical limit, and the pause button
    // alone decides.
    float levelRight = -1e9f;
    if (levelLabel_) {
        const float left = levelLabel_->position().x;
        const float width = levelLabel_->contentSize().width;
        // With the places set in initWithPack the room is 227.25 - 20 - 2 - 173.75 = 31.5, so a
        // number 42 wide is drawn at 0.75.
        levelLabel_->setScale(fitScale(width, scoreCentre - kScoreHalfRoom - kLabelGap - left));
        levelRight = left + width * levelLabel_->scaleX();
    }
    if (!barScore_) return;
    // The score is centred, so the smaller free distance on either side counts for both. If the
    // level number ends at 190 and the button begins at 270, the sides offer 35.25 and 40.75, and
    // the room is 70.5.
    float half = scoreCentre - levelRight - kLabelGap;
    // The pause button's menu stands at the bar's origin: the item's box is in the bar's space.
    if (pauseButton_) half = std::fmin(half, pauseButton_->boundingBox().origin.x - kLabelGap - scoreCentre);
    barScore_->setScale(fitScale(barScore_->contentSize().width, 2 * half));
}

void GameMenuLayer::updateBarScore(float) {
    currentBarScore_ += dBarScore_;
    // Stopping at the target in the direction of counting makes the two floats exactly equal
    // despite rounding in the steps. The equality test for the finish below depends on that.
    if (isAdd_) {
        if (currentBarScore_ > targetBarScore_) currentBarScore_ = targetBarScore_;
    } else if (currentBarScore_ < targetBarScore_) {
        currentBarScore_ = targetBarScore_;
    }
    if (isOver_ && currentBarScore_ == targetBarScore_ && !hasPost_) {
        // Set before posting, because observers run inside the call and could otherwise see the
        // report as still due; later ticks skip it too.
        hasPost_ = true;
        NSNotificationCenter::defaultCenter()->postNotificationName(kScoreFinished, NSNumber::numberWithBool(isWin_));
    }
    showScoreText();
    if ((isGoldMode_ && !isClassicMode_) || !scoreProgressBar_) return;

    // The share of the three-star score, on the same scale as oneStarPercent_ and TwoStarPercent_.
    // It passes 1 once the score is above three stars.
    const float r = threeStarScore_ > 0 ? currentBarScore_ / static_cast<float>(threeStarScore_) : 0.0f;
    scoreProgressBar_->setPercentage(r * 100);
    // Tested from the top down, so the first hit is the highest star reached. With marks at 0.3
    // and 0.6, a share of 0.7 gives kTagTwoStar.
    int32_t highest = 0;
    if (r >= 1) highest = kTagThreeStar;
    else if (r >= TwoStarPercent_) highest = kTagTwoStar;
    else if (r >= oneStarPercent_) highest = kTagOneStar;
    // Acting on a change alone keeps the sound and the particles from starting again on each tick.
    if (highest == LaststarTag_) return;
    if (highest > LaststarTag_) {
        lightMarkWithTag(highest);
    } else {
        // The star tags lie 100 apart, so a fall from 300 to 100 turns off 300 and 200 and leaves
        // 100 lit.
        for (int32_t tag = kTagThreeStar; tag > highest; tag -= 100) unlightMarkWithTag(tag);
    }
    LaststarTag_ = highest;
}

void GameMenuLayer::lightMarkWithTag(int32_t tag) {
    CCNode* mark = getChildByTag(tag);
    showMenuFrame(mark, "caomei1.png");
    // For the three-star mark this asks for tag 600, which no child of the bar is given here, and
    // showMenuFrame ignores the null.
    showMenuFrame(getChildByTag(tag + 300), "chi1.png");
    if (mark) {
        if (auto* fx = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("star_explore.plist")) {
            // Without this each lit mark would leave a finished particle system among the bar's
            // children.
            fx->setAutoRemoveOnFinish(true);
            fx->setPosition(mark->position());
            addChild(fx, mark->zOrder() + 1);
        }
    }
    SoundManager::singleton()->effect("star_explore.mp3");
}

void GameMenuLayer::unlightMarkWithTag(int32_t tag) {
    showMenuFrame(getChildByTag(tag), "caomei2.png");
    showMenuFrame(getChildByTag(tag + 300), "chi2.png");
}

void GameMenuLayer::pause(bool paused) {
    SoundManager* sound = SoundManager::singleton();
    if (paused) {
        sound->pauseBG();
        sound->pauseSoundEffect();
        // Stops updateBarScore as well, so a running count halts and goes on from the same value
        // after the pause.
        pauseSchedulerAndActions();
        // Actions and timers are held per node, so pausing the bar does not stop its children. The
        // loop goes one level deep; nodes inside the children are not reached.
        for (NSObject* o : *children()) static_cast<CCNode*>(o)->pauseSchedulerAndActions();
    } else {
        sound->resumeBG();
        sound->resumeSoundEffect();
        resumeSchedulerAndActions();
        for (NSObject* o : *children()) static_cast<CCNode*>(o)->resumeSchedulerAndActions();
    }
    // Has to be switched separately, since touches do not come through the scheduler.
    if (pauseButton_) pauseButton_->setIsEnabled(!paused);
}

void GameMenuLayer::pauseCallBack(NSObject*) {
    GameMenuLayerParent* s = scene();
    // Without a level controller there is neither a click sound nor a pause.
    if (!s || !s->gameLayer()) return;
    SoundManager::singleton()->menuClick2();
    s->doGamePause();
}

void GameMenuLayer::appEnterBackGround(NSObject*) {
    GameMenuLayerParent* s = scene();
    GameLayer* level = s ? s->gameLayer() : nullptr;
    if (!level) return;
    // In these two states, and while the prop purchase is shown, the event is dropped and not made
    // up for later.
    if (level->gameState == GameLayer::kStateHelpLife || level->gameState == GameLayer::kStateFailRequested) return;
    if (level->isShowBuyProp()) return;
    // A disabled button (the bar is already paused) does nothing, so a second event cannot pause twice.
    if (pauseButton_) pauseButton_->activate();
}

// The shooter's place of the level, for the guides that point at it.
static CGPoint shooterPositionOf(int32_t pack, int32_t level) {
    // Reads the level's map for this one position; the Ref releases the reader on return. A map
    // that cannot be read gives (0, 0).
    Ref<MapReader> map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(pack, level); });
    return map ? map->obelPosition() : CGPointZero;
}

// Puts the guide at z 10, above the bar's own children at 0 and 1. cleanReplaceGun later takes it
// off by its tag, whereas processingFreshHelp is cleared separately by freshHelpStartUpProcessEnd.
void GameMenuLayer::showFreshHelpStartUp() {
    if (GuideTopLayer* guide = GuideTopLayer::normalGuideWithType(0)) {
        guide->setObelPosition(shooterPositionOf(pack_, level_));
        addChild(guide, 10, kTagFreshHelpStartUp);
    }
    processingFreshHelp = true;
}

// Works like the start-up guide but leaves processingFreshHelp as it is.
void GameMenuLayer::showHitVipGuide() {
    if (GuideTopLayer* guide = GuideTopLayer::normalGuideWithType(2)) {
        guide->setObelPosition(shooterPositionOf(pack_, level_));
        addChild(guide, 10, kTagHitVipGuide);
    }
}

void GameMenuLayer::cleanReplaceGun() {
    // The overlay goes before the scene is told to resume, so play goes on without it.
    removeChildByTag(kTagFreshHelpStartUp, true);
    if (GameMenuLayerParent* s = scene()) s->doFreshHelpStartUpResume();
}

// Passes the end of the guide on to the scene; unlike cleanReplaceGun it takes no child off the
// bar itself.
void GameMenuLayer::cleanHitVipGuide() {
    if (GameMenuLayerParent* s = scene()) s->doCleanVipGuide();
}

void GameMenuLayer::showFreshHelpCustomer() {
    addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 100)), 1, kTagFreshHelpShade);
    // The level controller opens it: it hears the close (when it answers pop-ups) and owns the shade.
    FreshHelp* help = FreshHelp::customerHelp();
    if (!help) return;
    GameMenuLayerParent* s = scene();
    // The cast gives null when the scene, its level controller or that controller's pop-up
    // interface is absent; the help is shown all the same, without an opener.
    help->setPar(s ? dynamic_cast<PopLayerParent*>(s->gameLayer()) : nullptr);
    // Shares z 1 with the shade, so it must be added after it to be drawn on top.
    addChild(help, 1);
}

void GameMenuLayer::confirm(NSObject*) {
    // Resumes the level only if the tagged child was still there, so a repeated confirm does not
    // resume it twice.
    if (!getChildByTag(kTagConfirmedHelp)) return;
    removeChildByTag(kTagConfirmedHelp, true);
    if (GameMenuLayerParent* s = scene()) s->doFreshHelpStartUpResume();
}

void GameMenuLayer::showDaojulan() {
    if (daojuLayer_) return;
    daojuLayer_ = DaojuLayer::layerWithPack(pack_, level_);
    // The pointer stays null after a failed creation, so a later call tries again.
    if (!daojuLayer_) return;
    daojuLayer_->setPosition(CGPointMake(-CCDirector::sharedDirector()->winSize().width / 2, 0));
    // The slide is set up before the layer joins the tree; cocos2d holds the actions of a node
    // that is not running, so it starts when the layer enters. On a window 320 wide it runs from x
    // = -160 to 0.
    daojuLayer_->runAction(CCMoveTo::actionWithDuration(kDaojulanSlideSeconds, CGPointZero));
    addChild(daojuLayer_, 1);
}

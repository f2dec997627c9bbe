// The end of a level, once play has decided it.
//
// Fail: a ball at the end of its path opens the revive offer when one may be made (classic and world-map
// levels, once at a time); otherwise, or when the offer is refused, both chains roll into their holes
// (state 7), and when every ball is in (state 8) the fail record goes to the level scene 0.3 s later.
//
// Win (state 9): the win run adds the run bonus (100 points for every whole ball length of path left in
// front of an emptied chain, shown as a rising "+100" sparkle every 0.03 s with a rising "endstar.mp3" on
// path 1) and the time bonus, shows the four end letters when the score reaches one star (or plays
// "time_up.json" on a time-limit level), then grades stars and gold, fills the win record and tells the
// score bar the end score. A survival level goes on to the scene 0.3 s later with the gun's balls, angle
// and place; a classic or world-map level waits for the score bar to finish counting, takes a life when
// the bar's flag says the level was not won, and goes to the scene 0.5 s later.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "anim/AeAnimation.h"
#include "app/GameDataManager.h"
#include "app/MapDiffcultyReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "app/Statistics.h"
#include "director/CCDirector.h"
#include "play/GameLayerParent.h"
#include "particles/CCParticleSystem.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "play/Pointer.h"
#include "play/Shadow.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {

constexpr float kFailReportDelay = 0.3f;
constexpr float kSurvivalReportDelay = 0.3f;
constexpr float kWinReportDelay = 0.5f;
constexpr float kSecondLetterSoundDelay = 1.3f;
constexpr int32_t kFailRollMinimum = 500;
constexpr int32_t kFailRollSlowChainForce = 750;

// The four end letters: frame, x, y on a 480-point and a 568-point window, appear and vanish delays.
struct EndLetter {
    const char* frame;
    float x, y, yTall, appearDelay, vanishDelay;
};
constexpr EndLetter kEndLetters[] = {
    {"end-guan.png", 91.25f, 231.75f, 319.75f, 0.0f, 1.0f},
    {"end-ka.png", 134.75f, 226.25f, 314.25f, 0.08f, 0.84f},
    {"end-wan.png", 183.75f, 240.25f, 328.25f, 0.16f, 0.68f},
    {"end-cheng.png", 233.0f, 232.75f, 320.75f, 0.24f, 0.52f},
};

void showEndFrameNamed(CCSprite* sprite, const char* name) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (sprite && frame) sprite->setDisplayFrame(frame);
}

void hideBody(ObelNode* ball) {
    if (ball && ball->body()) ball->body()->setVisible(false);
}

CCFiniteTimeAction* scaleSteps(std::initializer_list<std::pair<float, float>> steps) {
    std::vector<CCFiniteTimeAction*> list;
    for (const auto& [duration, scale] : steps) list.push_back(CCScaleTo::actionWithDuration(duration, scale));
    return CCSequence::actionWithArray(list);
}

CCAction* after(float delay, std::function<void()> block) {
    return CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCCallBlock::actionWithBlock(std::move(block)));
}

// Whole seconds of a play time; a time no clock can give (NaN, beyond 60 years) counts as 0.
int32_t wholeSeconds(float t) {
    if (!std::isfinite(t) || std::fabs(t) > 2e9f) return 0;
    return static_cast<int32_t>(t);
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void postScore(const char* name, int32_t score) {
    NSNotificationCenter::defaultCenter()->postNotificationName(name, NSNumber::numberWithInt(score));
}

}  // namespace

GameLayerParent* GameLayer::levelScene() const {
    return dynamic_cast<GameLayerParent*>(parent() ? parent()->parent() : nullptr);
}

// ---- the revive offer ----------------------------------------------------------------------------------------

bool GameLayer::isGoToHelpLife() const { return gameState == kStatePlay && isClassicMode_ && !isUsedHelpLife_; }

void GameLayer::huKouTuoXian() {
    isUsedHelpLife_ = true;
    if (path1) path1->changeMainEnginePushForce(0);
    if (path2) path2->changeMainEnginePushForce(0);
    setTouchEnabled(false);
    gameState = kStateHelpLife;
    if (GameLayerParent* scene = levelScene()) scene->doGameHelpLifeWithType(0);
    // Only the timers: the controller's actions (the demon's delayed offer among them) go on.
    CCDirector::sharedDirector()->scheduler()->pauseTarget(this);
}

void GameLayer::didClickYesWithType(int32_t type) {
    isUsedHelpLife_ = false;  // the offer may come again the next time a ball reaches the end
    GameDataManager::singleton()->minuesRiseAgain();
    if (type == 0) {
        moveBackwardForHelpLife();
        gameState = kStatePlay;
        setTouchEnabled(true);
    } else if (type == 1) {
        exorcismDemon();
    }
    CCDirector::sharedDirector()->scheduler()->resumeTarget(this);
}

void GameLayer::didClickNoWithType(int32_t type) {
    if (type == 1) {
        didBallIntoFailHole();
        return;
    }
    gameState = kStateFailRequested;
    setTouchEnabled(false);
    CCDirector::sharedDirector()->scheduler()->resumeTarget(this);
}

// ---- the fail ------------------------------------------------------------------------------------------------

int32_t GameLayer::failRollForce(int32_t balls) {
    const int32_t force = balls * 1300 / 120;
    return force < kFailRollMinimum ? kFailRollSlowChainForce : force;
}

void GameLayer::doGameFail(NodeContainer* chain, ObelNode* ball) {
    if (ball) {
        if (ball->inGameOverHole()) return;
        hideBody(ball);
        if (ball->bodyShadow()) ball->bodyShadow()->setVisible(false);
        if (ball->bodyFog()) ball->bodyFog()->setVisible(false);
        ball->setInGameOverHole(true);
    }
    if (gameState == kStateFailRoll) return;  // the roll runs; later balls only vanish
    gameState = kStateFailRoll;
    setTouchEnabled(false);
    hideEndHeads(1);
    hideEndHeads(2);
    // Both chains roll with the force of the failing chain's ball count.
    NodeContainer* failing = chain ? chain : path1.get();
    const int32_t force = failRollForce(failing ? failing->length() : 0);
    for (NodeContainer* c : {path1.get(), path2.get()}) {
        if (!c) continue;
        c->unLockMainEngine();
        c->changeMainEnginePushForce(force);
        c->lockMainEngine();
    }
    SoundManager::singleton()->startFailRoll();
}

void GameLayer::didBallIntoFailHole() {
    SoundManager::singleton()->endFailRoll();
    unscheduleAllSelectors();
    runAction(after(kFailReportDelay, [this] {
        if (gameTimer) sInfo.gameTime += static_cast<float>(-gameTimer->timeIntervalSinceNow());
        WinFailLayerInfos fail;
        fail.star = 0;
        fail.bonusScore = sInfo.bonusScore;
        fail.gameTime = wholeSeconds(sInfo.gameTime);
        fail.vipGifts = sInfo.giftShotCount;
        fail.maxCombo = sInfo.maxPlayerCombo;
        fail.maxSysCombo = sInfo.maxSystemCombo;
        fail.gold = sInfo.goldShotCount;
        fail.score = sInfo.basicScore;
        fail.pack = mapData ? mapData->packNumber() : 0;
        fail.level = mapData ? mapData->levelNumber() : 0;
        if (GameLayerParent* scene = levelScene()) scene->handOverFail(fail);
    }));
}

// ---- the win run ---------------------------------------------------------------------------------------------

int32_t GameLayer::runBonus(int32_t pathLength, int32_t winIndex) {
    if (winIndex <= 0) return 0;
    return clampToInt32(static_cast<int64_t>(pathLength - winIndex) / kBallIndexSize * kWinSparkleScore);
}

int32_t GameLayer::timeBonus(float gameTime, int32_t bonusGameTime) {
    // Whole seconds, counted as whole minutes plus the seconds of the last minute.
    const int32_t minutes = wholeSeconds(gameTime / 60);
    const int32_t seconds = minutes * 60 + wholeSeconds(gameTime - static_cast<float>(minutes) * 60);
    return clampToInt32((static_cast<int64_t>(bonusGameTime) - seconds) * kTimeBonusPerSecond);
}

int32_t GameLayer::starsForScore(int32_t score, int32_t one, int32_t two, int32_t three) {
    if (score >= three) return 3;
    if (score >= two) return 2;
    if (score >= one) return 1;
    return 0;
}

int32_t GameLayer::starGold(int32_t stars) {
    switch (stars) {
        case 3: return 8;
        case 2: return 5;
        case 1: return 3;
        default: return 0;
    }
}

void GameLayer::gameWinEffect() {
    winLabelEffectsDone = false;
    winRecordDone_ = false;
    winReported_ = false;
    if (pointer) pointer->setVisible(false);
    if (newGameMode_ != 3 && gunState != kGunErupt && readyBullet && readyBullet->body())
        readyBullet->body()->setVisible(true);
    showEndFrameNamed(gun, "pao.png");
    showEndFrameNamed(gunMask, "pao2.png");

    CCAction* lettersTime = after(kWinLettersTime, [this] { winLabelEffectsDone = true; });
    lettersTime->setTag(kTagWinLabelAction);
    runAction(lettersTime);
    schedule(schedule_selector(GameLayer::updateWinEffect), kWinTickInterval);
    SoundManager::singleton()->effect("endlabel1.mp3");
    runAction(after(kSecondLetterSoundDelay, [] { SoundManager::singleton()->effect("endlabel2.mp3"); }));

    if (mapData) {
        if (winIndex1 > 0) sInfo.basicScore += runBonus(mapData->lengthOfPath(1), winIndex1);
        if (path2 && winIndex2 > 0) sInfo.basicScore += runBonus(mapData->lengthOfPath(2), winIndex2);
    }
    if (gameTimer) sInfo.gameTime += static_cast<float>(-gameTimer->timeIntervalSinceNow());
    MapDiffcultyInfo* difficulty = mapData ? mapData->mapDiffcultyInfo() : nullptr;
    StarInfo* stars = difficulty ? difficulty->starInfo() : nullptr;
    const int32_t bonus = timeBonus(sInfo.gameTime, stars ? stars->bonusGameTime() : 0);
    if (bonus >= 0) sInfo.bonusScore += bonus;

    if (newGameMode_ == 2) {
        SoundManager::soundSink()->stopBackgroundMusic();
        stopActionByTag(kTagWinLabelAction);
        Ref<AeAnimation> timeUp = AeAnimation::animationWithJsonFile(aeAnimationPath("time_up.json"));
        float end = 0;
        if (timeUp) {
            addChild(timeUp->layer(), kZTimeUp);
            timeUp->playWithAutoRemove(true);
            end = timeUp->endPoint();
        }
        runAction(after(end, [this] { winLabelEffectsDone = true; }));
        return;
    }
    if (sInfo.basicScore + sInfo.bonusScore < (stars ? stars->oneStarScore() : 0)) return;
    showEndLetters();
}

void GameLayer::showEndLetters() {
    const bool tall = CCDirector::sharedDirector()->winSize().height == 568.0f;
    for (const EndLetter& l : kEndLetters) {
        CCSprite* letter = CCSprite::spriteWithSpriteFrameName(l.frame);
        if (!letter) continue;
        letter->setPosition(CGPointMake(l.x, tall ? l.yTall : l.y));
        letter->setScale(0);
        addChild(letter, kZEndLetter);
        letter->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(l.appearDelay), static_cast<CCFiniteTimeAction*>(endLableAction1()),
            CCDelayTime::actionWithDuration(l.vanishDelay), static_cast<CCFiniteTimeAction*>(endLableAction2())));
    }
}

CCAction* GameLayer::endLableAction1() {
    return scaleSteps({{0.16f, 1.5f}, {0.12f, 0.8f}, {0.12f, 1.1f}, {0.08f, 0.9f}, {0.08f, 1.0f}});
}

CCAction* GameLayer::endLableAction2() {
    return scaleSteps({{0.08f, 0.9f}, {0.08f, 1.1f}, {0.12f, 0.8f}, {0.12f, 1.5f}, {0.16f, 0.0f}});
}

void GameLayer::updateWinEffect(float) {
    for (int32_t p = 1; p <= 2; ++p) {
        int32_t& index = p == 1 ? winIndex1 : winIndex2;
        if (index <= 0 || !mapData || !chainOfPath(p)) continue;
        const int32_t length = mapData->lengthOfPath(p);
        index += kBallIndexSize;
        if (index > length) {
            index = -1;
            continue;
        }
        if (p == 1)
            SoundManager::singleton()->effect("endstar.mp3",
                                              static_cast<float>(index) / static_cast<float>(length) * 0.5f + 1.0f);
        ObelPointInfo* at = mapData->infoOf(index, p);
        magicBonus(-1, kWinSparkleScore, 0, at ? at->position() : CGPointZero, 0);
        postScore("notification_update_score_bar_display", sInfo.basicScore);
    }
    if (winIndex1 > 0 || winIndex2 > 0 || !winLabelEffectsDone) return;
    unschedule(schedule_selector(GameLayer::updateWinEffect));
    finishWinRun();
}

void GameLayer::finishWinRun() {
    WinFailLayerInfos& r = wfLayerInfos_;
    r.pack = mapData ? mapData->packNumber() : 0;
    r.level = mapData ? mapData->levelNumber() : 0;
    r.bonusScore = sInfo.bonusScore;
    r.gameTime = wholeSeconds(sInfo.gameTime);
    r.maxCombo = sInfo.maxPlayerCombo;
    r.maxSysCombo = sInfo.maxSystemCombo;
    r.score = newGameMode_ == 2 ? sInfo.basicScore : sInfo.basicScore + sInfo.bonusScore;
    r.gold = sInfo.goldShotCount;
    if (Statistics* statistics = Statistics::getSingleton()) {
        statistics->addScoreWithScore(r.score, r.pack, r.level);
        statistics->addTimeWithSecond(r.gameTime, r.pack, r.level);
    }
    r.vipGifts = sInfo.giftShotCount;

    MapDiffcultyInfo* difficulty = mapData ? mapData->mapDiffcultyInfo() : nullptr;
    StarInfo* stars = difficulty ? difficulty->starInfo() : nullptr;
    r.star = stars ? starsForScore(r.score, stars->oneStarScore(), stars->twoStarScore(), stars->threeStarScore())
                   : starsForScore(r.score, 0, 0, 0);
    r.gold += starGold(r.star);

    if (!isClassicMode_) {
        r.readyColor = readyBullet ? readyBullet->color() : 0;
        r.nextColor = nextBullet ? nextBullet->color() : 0;
        r.gunAngle = gunAngle;
        r.gunPosition = mapData ? mapData->obelPosition() : CGPointZero;
        winReported_ = true;
        runAction(after(kSurvivalReportDelay, [this] {
            if (GameLayerParent* scene = levelScene()) scene->handOverWin(wfLayerInfos_);
        }));
        return;
    }

    hideBody(nextBullet);
    hideBody(readyBullet);
    putBallPicturesOnGun(readyBullet ? readyBullet->color() : 0, nextBullet ? nextBullet->color() : 0);
    const bool goldMode = newGameMode_ == 1;
    if (goldMode) r.gold = sInfo.goldShotCount - 10 * sInfo.giftShotCount;
    winRecordDone_ = true;
    postScore(goldMode || r.star >= 1 ? "notification_update_score_bar_display_win"
                                      : "notification_update_score_bar_display_failed",
              r.score);
    if (newGameMode_ != 3) gunAndBulletDisappear();
}

void GameLayer::gunAndBulletDisappear() {
    if (pointer) pointer->setVisible(false);
    hideBody(bullet);
    hideBody(readyBullet);
    hideBody(nextBullet);
    removeChildByTag(kTagSlowShotEmitter, true);
    if (gun) gun->runAction(gunDisappearAction());
    if (gunMask) gunMask->runAction(gunDisappearAction());
    if (gunShadow) gunShadow->runAction(gunDisappearAction());
}

void GameLayer::updateScoreDidFinished(NSObject* notification) {
    // The score bar has counted to the end score of this level's win run; it reports that once.
    if (!winRecordDone_ || winReported_) return;
    winReported_ = true;
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* flag = n ? dynamic_cast<NSNumber*>(n->object()) : nullptr;
    const bool won = flag && flag->boolValue();
    if (!won && isClassicMode_ && newGameMode_ != 1) GameDataManager::singleton()->minusLife();
    runAction(after(kWinReportDelay, [this] {
        if (GameLayerParent* scene = levelScene()) scene->handOverWin(wfLayerInfos_);
    }));
}

// The level scene's routing at the end of a level: what a win or a fail changes in the player's saved state,
// what it reports to the usage analytics, and where it goes next (an end layer in the scene, the world map,
// the next survival level, a menu or the street).
#include "flow/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "KXStatistics/KXStatisticsEngine.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/LastFailedInfo.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/Statistics.h"
#include "director/CCDirector.h"
#include "flow/GameMenuLayer.h"
#include "flow/GameWinFailLayer.h"
#include "nodes/CCLayer.h"
#include "platform/SystemLog.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"

namespace {
GameScene::LevelEndHook& levelEndHook() {
    static GameScene::LevelEndHook hook;
    return hook;
}

GameScene::Routes& routes() {
    static GameScene::Routes r;
    return r;
}

constexpr int32_t kLastLevel = GameSaveInfos::kLevelsPerWorld - 1;
constexpr int32_t kLastWorld = GameSaveInfos::kWorldCount - 1;
// The world map has 75 stages, numbered from 1.
constexpr int32_t kLastWorldStage = 75;
// The classic and world wins leave the level on screen this long under the end layer.
constexpr float kLevelRemovalDelay = 1.2f;
// The flying gun: its two balls stand this far from the shooter along the gun, and each half of its flight
// (out of the old level, into the new one) takes this long.
constexpr float kNextBallOffset = -19.32f, kReadyBallOffset = 27.37f;
constexpr float kGunFlightHalf = 0.7f;

// The running number of a level: the analytics value and the world-map stage.
int32_t levelNumber(int32_t pack, int32_t level) { return pack * GameSaveInfos::kLevelsPerWorld + level + 1; }

std::string decimal(int32_t v) { return std::to_string(v); }

void record(const char* event, const std::string& key, const std::string& value) {
    KXStatisticsEngine::sharedInstance()->record(event, platform::AnalyticsParameters{{key, value}});
}

// A node leaves its parent now but lives to the end of the frame: the routing is often called from inside
// the level controller's own action.
void removeKeptToFrameEnd(CCNode* node) {
    if (!node) return;
    node->retain();
    node->autorelease();
    node->removeFromParentAndCleanup(true);
}
}  // namespace

void GameScene::setLevelEndHook(LevelEndHook hook) { levelEndHook() = std::move(hook); }

void GameScene::setRoutes(Routes r) { routes() = std::move(r); }

void GameScene::handOverWin(const WinFailLayerInfos& info) {
    // A copy: the hook may replace itself.
    if (LevelEndHook hook = levelEndHook()) hook(this, true, info);
    doGameWin(info);
}

void GameScene::handOverFail(const WinFailLayerInfos& info) {
    if (LevelEndHook hook = levelEndHook()) hook(this, false, info);
    doGameFail(info);
}

// ---- the ends ----

void GameScene::doGameWin(WinFailLayerInfos info) {
    lastWinFailInfo_ = info;
    gameWinEnding();
    switch (mode_) {
        case kModeClassic: winClassic(info); break;
        case kModeWorld: winWorld(info); break;
        case kModeSurvivalNew:
        case kModeSurvivalContinue: winSurvival(info); break;
        default: platform::systemLogf("GameScene: a win in mode %d has no route", mode_); break;
    }
}

void GameScene::doGameFail(WinFailLayerInfos info) {
    lastWinFailInfo_ = info;
    gameFailEnding();
    switch (mode_) {
        case kModeClassic:
        case kModeWorld: failClassicOrWorld(info); break;
        case kModeSurvivalNew:
        case kModeSurvivalContinue: failSurvival(info); break;
        default: platform::systemLogf("GameScene: a fail in mode %d has no route", mode_); break;
    }
}

void GameScene::winClassic(const WinFailLayerInfos& info) {
    GameDataManager* manager = GameDataManager::singleton();
    GameSaveInfos* save = manager->saveInfo();
    if (!save) return;
    // Everything this end changes reaches the save file in one write.
    GameDataManager::Transaction oneWrite(manager);
    const bool goldMode = NewGameModeReader::isGoldModeWithPack(pack_, level_);
    tempLevelUnlockInfos_ = nullptr;
    if (level_ >= kLastLevel) {
        save->setLastPlay(kLastLevel - 1, pack_);
        if (save->maxUnlockWorld() < pack_ + 1) save->setMaxUnlockWorld(pack_ + 1);
        save->lastPlayedWorld = std::min(pack_ + 1, kLastWorld);
        if (pack_ == kLastWorld) save->setSurvialUnlock(true);
    } else {
        save->setLastPlay(level_, pack_);
        Ref<LevelUnlockInfos> unlock = obelCreate<LevelUnlockInfos>();
        unlock->setPlayedPack(pack_);
        unlock->setPlayedLevel(level_);
        unlock->setNewGetGolds(0);
        unlock->setNewUnlockLevel(-1);
        if (save->levelIsLockPack(pack_, level_ + 1)) {
            save->setLevelLock(false, pack_, level_ + 1);
            unlock->setNewUnlockLevel(level_ + 1);
            // A gold-mode level opens the one after next too, when the pack has one.
            if (goldMode && level_ + 2 <= kLastLevel) {
                save->setLevelLock(false, pack_, level_ + 2);
                unlock->setNewUnlockLevel(level_ + 2);
            }
        }
        tempLevelUnlockInfos_ = unlock;
    }
    if (goldMode) {
        if (tempLevelUnlockInfos_) tempLevelUnlockInfos_->setNewGetGolds(info.gold);
        toNextWorldLevelWithIsWin(true, 0);
        manager->saveAll();
        return;
    }
    MorvantSettingEngine::sharedEngine()->setLastfailedinfoOriginalWithPack(info.pack, info.level);
    removeLevelPartsLater();
    manager->recordClassicStars(pack_, level_, info.star);
    manager->addGold(info.gold);
    recordEndAnalytics(info, true);
    showEndLayer(info, true);
    manager->saveAll();
}

void GameScene::winWorld(const WinFailLayerInfos& info) {
    if (NewGameModeReader::isGoldModeWithPack(pack_, level_)) {
        toNextWorldLevelWithIsWin(true, info.gold);
    } else {
        removeLevelPartsLater();
        showEndLayer(info, true);
    }
    recordEndAnalytics(info, true);
}

void GameScene::winSurvival(const WinFailLayerInfos& info) {
    if (!mainContentLayer_) return;
    const CGSize win = CCDirector::sharedDirector()->winSize();
    // The finished level goes at once; the controller lives to the end of the frame it reported in.
    if (gameLayer_) {
        gameLayer_->retain();
        gameLayer_->autorelease();
    }
    Ref<CCNode> oldBackground = mainContentLayer_->getChildByTag(kTagBackground);
    mainContentLayer_->removeAllChildrenWithCleanup(true);
    gameLayer_ = nullptr;
    gameMenuLayer_ = nullptr;

    // The finished level's picture stands in while the gun flies.
    char name[64];
    std::snprintf(name, sizeof name, "%d-%d/%d-%d.jpg", pack_, level_, pack_, level_);
    CCSprite* copy = spriteWithArchName(hdFileName(name), resourceArchivePath("map.ar"));
    CCNode* oldPicture = copy;
    if (!copy || !copy->texture()) {
        copy = nullptr;
        oldPicture = CCLayerColor::layerWithColor(ccc4(38, 44, 56, 255), win.width, win.height);
    } else {
        copy->setPosition(CGPointMake(win.width / 2, win.height / 2));
    }
    // The old level's picture leaves the texture cache with its copy (below), unless the copy is another.
    if (auto* old = dynamic_cast<CCSprite*>(oldBackground.get()))
        if (CCTexture2D* t = old->texture(); t && (!copy || t != copy->texture()))
            CCTextureCache::sharedTextureCache()->removeTexture(t);
    CCTexture2D* oldTexture = copy ? copy->texture() : nullptr;
    addChild(oldPicture, 0, kTagOldBackground);

    // The gun with the two balls it held, turned as it was.
    CCSprite* gun = obelCreate<CCSprite>();
    gun->setPosition(info.gunPosition);
    addChild(gun, 3, kTagFlyingGun);
    const float a = info.gunAngle;
    const float r = -a * 180.0f / static_cast<float>(M_PI) - 90.0f;
    CCSprite* mask = CCSprite::spriteWithSpriteFrameName("pao2.png");
    const CGSize m = mask->contentSize();
    if (m.width > 0 && m.height > 0) mask->setAnchorPoint(CGPointMake(0.345f / m.width + 0.5f, 26.91f / m.height + 0.5f));
    mask->setRotation(r);
    gun->addChild(mask);
    if (Ball* next = Ball::ballWithColor(info.nextColor)) {
        next->setPosition(CGPointMake(std::cos(a) * kNextBallOffset, std::sin(a) * kNextBallOffset));
        gun->addChild(next);
    }
    if (Ball* ready = Ball::ballWithColor(info.readyColor)) {
        ready->setPosition(CGPointMake(std::cos(a) * kReadyBallOffset, std::sin(a) * kReadyBallOffset));
        gun->addChild(ready);
    }
    CCSprite* barrel = CCSprite::spriteWithSpriteFrameName("pao.png");
    barrel->setRotation(r);
    gun->addChild(barrel, 3);

    toSurvialNextLevel();
    Ref<MapReader> map = newMap(pack_, level_);
    if (!map) return;  // gone to the menu hub
    Ref<CCLayer> content = mainContentLayer_;
    Ref<CCNode> picture = oldPicture;
    gun->runAction(CCSequence::actions(
        CCSpawn::actions(CCScaleTo::actionWithDuration(kGunFlightHalf, 10), CCRotateBy::actionWithDuration(kGunFlightHalf, 1440)),
        CCCallBlock::actionWithBlock([content, picture, oldTexture] {
            content->setVisible(true);
            picture->removeFromParentAndCleanup(true);
            auto* now = dynamic_cast<CCSprite*>(content->getChildByTag(kTagBackground));
            if (oldTexture && (!now || now->texture() != oldTexture))
                CCTextureCache::sharedTextureCache()->removeTexture(oldTexture);
        }),
        CCSpawn::actions(CCScaleTo::actionWithDuration(kGunFlightHalf, 1), CCRotateBy::actionWithDuration(kGunFlightHalf, 1440),
                         CCMoveTo::actionWithDuration(kGunFlightHalf, map->obelPosition())),
        CCCallBlock::actionWithBlock([gun] { removeKeptToFrameEnd(gun); })));

    setupBackgroundWithMap(map);
    addGameLayerWithMap(map, false);
    if (gameLayer_) {
        GameScoreInfos& s = gameLayer_->sInfo;
        s.basicScore = info.score;
        s.bonusScore = info.bonusScore;
        s.maxPlayerCombo = info.maxCombo;
        s.gameTime = static_cast<float>(info.gameTime);
        s.giftShotCount = info.vipGifts;
        s.goldShotCount = info.gold;
    }
    addGameMenuLayer(false);
    if (gameMenuLayer_) gameMenuLayer_->forceSetBarScore(info.score);
    mainContentLayer_->setVisible(false);
    doSurvialGameSave();
}

void GameScene::failClassicOrWorld(const WinFailLayerInfos& info) {
    GameDataManager* manager = GameDataManager::singleton();
    GameSaveInfos* save = manager->saveInfo();
    GameDataManager::Transaction oneWrite(manager);
    removeLevelParts(false);
    if (Statistics* s = Statistics::getSingleton()) s->addFailedTimesWithWorld(pack_, level_);
    if (save) save->setLastPlay(level_ - 1, pack_);
    if (NewGameModeReader::isGoldModeWithPack(pack_, level_)) {
        toNextWorldLevelWithIsWin(false, 0);
        return;
    }
    MorvantSettingEngine* settings = MorvantSettingEngine::sharedEngine();
    if (LastFailedInfo* last = settings->getLastFailedInfo())
        last->isEqualPack(info.pack, info.level);
    else
        settings->setLastFailedInfo(LastFailedInfo::infoWithLastFailedPack(info.pack, info.level));
    manager->minusLife();
    recordEndAnalytics(info, false);
    showEndLayer(info, false);
}

void GameScene::failSurvival(const WinFailLayerInfos& info) {
    removeLevelParts(false);
    if (Statistics* s = Statistics::getSingleton()) s->addFailedTimesWithWorld(pack_, level_);
    KXGameCenter::sharedInstance()->submitHighScore(static_cast<int64_t>(info.score), kSurvivalLeaderboard);
    cleanSurvivalData();
    showEndLayer(info, false);
}

// ---- the parts of an end ----

void GameScene::removeLevelPartsLater() {
    // The finished level stays under the end layer a moment. Its own parts go then, whatever came since: a
    // replay in between has put in parts of its own, which stay.
    Ref<CCNode> oldLayer = gameLayer_.get(), oldBar = gameMenuLayer_.get();
    Ref<CCNode> oldBackground = mainContentLayer_ ? mainContentLayer_->getChildByTag(kTagBackground) : nullptr;
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kLevelRemovalDelay),
                                  CCCallBlock::actionWithBlock([this, oldLayer, oldBar, oldBackground] {
                                      if (gameLayer_.get() == oldLayer.get()) gameLayer_ = nullptr;
                                      if (gameMenuLayer_.get() == oldBar.get()) gameMenuLayer_ = nullptr;
                                      removeKeptToFrameEnd(oldLayer);
                                      removeKeptToFrameEnd(oldBar);
                                      if (oldBackground && oldBackground->parent()) {
                                          auto* sprite = dynamic_cast<CCSprite*>(oldBackground.get());
                                          CCTexture2D* texture = sprite ? sprite->texture() : nullptr;
                                          oldBackground->removeFromParentAndCleanup(true);
                                          if (texture) CCTextureCache::sharedTextureCache()->removeTexture(texture);
                                      }
                                  })));
}

void GameScene::removeLevelParts(bool withBackground) {
    removeKeptToFrameEnd(gameLayer_);
    gameLayer_ = nullptr;
    removeKeptToFrameEnd(gameMenuLayer_);
    gameMenuLayer_ = nullptr;
    if (!withBackground || !mainContentLayer_) return;
    if (CCNode* background = mainContentLayer_->getChildByTag(kTagBackground)) {
        auto* sprite = dynamic_cast<CCSprite*>(background);
        CCTexture2D* texture = sprite ? sprite->texture() : nullptr;
        background->removeFromParentAndCleanup(true);
        if (texture) CCTextureCache::sharedTextureCache()->removeTexture(texture);
    }
}

void GameScene::showEndLayer(const WinFailLayerInfos& info, bool won) {
    if (!mainContentLayer_) return;
    // A win ends on the win screen, a lost level on the fail screen and a survival game on its own.
    if (won) {
        if (GameWinFailLayer* screen = GameWinFailLayer::winLayerWithInfo(info, true))
            mainContentLayer_->addChild(screen, 2, kTagEndLayer);
        return;
    }
    const bool survival = mode_ == kModeSurvivalNew || mode_ == kModeSurvivalContinue;
    if (GameWinFailLayer* screen = survival ? GameWinFailLayer::surviveFailLayerWithInfo(info, true)
                                            : GameWinFailLayer::failLayerWithInfo(info, true))
        mainContentLayer_->addChild(screen, 2, kTagEndLayer);
}

void GameScene::recordEndAnalytics(const WinFailLayerInfos& info, bool won) {
    const std::string n = decimal(levelNumber(pack_, level_));
    if (won) {
        record("Other_Data", "Win_Level", n);
        // Rounded down to whole tens of seconds and thousands of points.
        record("Game_Time", n, decimal(info.gameTime / 10 * 10));
        record("Star_Count", n, decimal(info.star));
        record("Game_Score", n, decimal(info.score / 1000 * 1000));
    } else {
        record("Other_Data", "Failed_Level", n);
        record("Star_Count", n, "0");
    }
}

// ---- ways out ----

void GameScene::depart(CCScene* next, const char* where) {
    if (!next) {
        platform::systemLogf("GameScene: no way to %s from level %d-%d", where, pack_, level_);
        return;
    }
    CCDirector::sharedDirector()->replaceScene(next);
}

void GameScene::toNextWorldLevelWithIsWin(bool win, int32_t gold) {
    GameDataManager* manager = GameDataManager::singleton();
    GameSaveInfos* save = manager->saveInfo();
    const int32_t n = levelNumber(pack_, level_);
    bool pass = false;
    if (save && win && n >= save->nm_maxUnlockLevel()) {
        save->setNm_maxUnlockLevel(std::min(n + 1, kLastWorldStage));
        manager->saveAll();
        pass = true;
    }
    toNextWorldLevelWithIsPass(pass, gold);
}

void GameScene::toNextWorldLevelWithIsPass(bool pass, int32_t gold) {
    depart(routes().bigMap ? routes().bigMap(pass, gold) : nullptr, "the world map");
}

void GameScene::toMenuForWinFail() {
    if (mode_ == kModeClassic)
        depart(routes().menuClassicBack ? routes().menuClassicBack(nullptr) : nullptr, "the level screen");
    else
        toNextWorldLevelWithIsPass(false, 0);
}

void GameScene::toMenuForPause() {
    if (mode_ == kModeClassic) {
        if (GameSaveInfos* save = GameDataManager::singleton()->saveInfo()) save->setLastPlay(level_ - 1, pack_);
        depart(routes().menuClassicBack ? routes().menuClassicBack(nullptr) : nullptr, "the level screen");
        return;
    }
    doSurvialGameSave();
    depart(routes().menuMain ? routes().menuMain() : nullptr, "the main menu");
}

void GameScene::toNextClassicLevel() {
    if (level_ >= kLastLevel) {
        // After a pack's last level the street, which goes back to the world pages.
        depart(routes().streetDirect ? routes().streetDirect(4, nullptr) : nullptr, "the street");
        return;
    }
    depart(routes().menuClassicBack ? routes().menuClassicBack(tempLevelUnlockInfos_) : nullptr, "the level screen");
}

void GameScene::toStreet(int32_t kind, const WinFailLayerInfos& info) {
    Ref<NSData> data = streetSave(kind, info);
    depart(routes().streetLoading ? routes().streetLoading(0, data) : nullptr, "the street");
}

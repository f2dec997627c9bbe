#include "flow/GameScene.h"

#include <cstdio>

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/Helper.h"
#include "app/SoundManager.h"
#include "flow/GameLayerSavePack.h"
#include "flow/GameMenuLayer.h"
#include "play/GameLayer.h"
#include "platform/CCDirector.h"
#include "play/MapReader.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"

GameScene* GameScene::sceneWithClassic(int32_t pack, int32_t level) {
    return obelCreate<GameScene>([&](GameScene* s) { return s->initClassicWithPack(pack, level); });
}

GameScene* GameScene::sceneWithWorld(int32_t pack, int32_t level) {
    return obelCreate<GameScene>([&](GameScene* s) { return s->initWorldWithPack(pack, level); });
}

GameScene* GameScene::sceneWithMode(int32_t mode, int32_t pack, int32_t level) {
    return obelCreate<GameScene>([&](GameScene* s) {
        if (!s->CCScene::init()) return false;
        s->mode_ = mode;
        s->pack_ = pack;
        s->level_ = level;
        return true;
    });
}

bool GameScene::initClassicWithPack(int32_t pack, int32_t level) {
    if (!CCScene::init()) return false;
    mode_ = kModeClassic;
    pack_ = pack;
    level_ = level;
    return true;
}

bool GameScene::initWorldWithPack(int32_t pack, int32_t level) {
    if (!CCScene::init()) return false;
    mode_ = kModeWorld;
    pack_ = pack;
    level_ = level;
    return true;
}

bool GameScene::initSurvival(bool continueSaved) {
    if (!CCScene::init()) return false;
    mode_ = continueSaved ? kModeSurvivalContinue : kModeSurvivalNew;
    continueSurvival_ = continueSaved;
    return true;
}

bool GameScene::initWithStreetSavePack(GameLayerSavePack* pack) {
    if (!CCScene::init() || !pack) return false;
    mode_ = kModeStreet;
    savePack_ = pack;
    pack_ = pack->packNumber;
    level_ = pack->levelNumber;
    return true;
}

GameScene::~GameScene() = default;

void GameScene::onEnter() {
    if (!built_) {
        built_ = true;
        buildLevel();
    }
    CCScene::onEnter();
}

void GameScene::loadPlaySheets() {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    const std::string imageAr = resourceArchivePath("image.ar");
    char name[32];
    for (int c = 1; c <= 7; ++c) {
        std::snprintf(name, sizeof name, "colorpack%d", c);
        addArchiveFrameName(cache, hdFileName(std::string(name) + ".plist"), hdFileName(std::string(name) + ".png"), imageAr);
    }
    for (const char* sheet : {"pack0", "pack1"})
        addArchiveFrameName(cache, hdFileName(std::string(sheet) + ".plist"), hdFileName(std::string(sheet) + ".png"), imageAr);
    Helper::singleton()->updateFrameCaches();
}

void GameScene::buildLevel() {
    // Survival runs start at the first level until the survival flow exists.
    map_ = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(pack_, level_); });
    if (!map_ || !map_->comput()) {
        loadError_ = map_ ? map_->loadError() : "the level cannot be read";
        if (loadError_.empty()) loadError_ = "the level cannot be played";
        return;
    }
    loadPlaySheets();
    SoundManager::singleton()->playBGWithPack(pack_, level_);
    ballClearParticleSet_ = CCArray::array();

    contentLayer_ = CCLayer::node();
    addChild(contentLayer_, 0);
    // The level's background picture, drawn with the track.
    char name[48];
    std::snprintf(name, sizeof name, "%d-%d/%d-%d.jpg", pack_, level_, pack_, level_);
    if (CCSprite* bg = spriteWithArchName(hdFileName(name), resourceArchivePath("map.ar"))) {
        const CGSize win = CCDirector::sharedDirector()->winSize();
        bg->setPosition(CGPointMake(win.width / 2, win.height / 2));
        contentLayer_->addChild(bg, -1);
    }
    gameMenuLayer_ = obelCreate<GameMenuLayer>();
    if (gameMenuLayer_) addChild(gameMenuLayer_, 1);

    const bool classic = mode_ == kModeClassic || mode_ == kModeWorld || mode_ == kModeStreet;
    GameLayer* layer = savePack_ ? GameLayer::layerWithOldGame(map_, savePack_, classic)
                                 : GameLayer::layerWithNewGame(map_, classic);
    if (!layer) {
        loadError_ = "the level controller could not be made";
        return;
    }
    contentLayer_->addChild(layer, 0);
    gameLayer_ = layer;
}

void GameScene::doGameHelpLifeWithType(int32_t type) {
    helpLifeType_ = type;
    // The controller pauses itself right after asking; the answer comes on the next frame.
    scheduleOnce(schedule_selector(GameScene::refuseHelpLife), 0);
}

void GameScene::refuseHelpLife(float) {
    if (HelpLifeProtocol* delegate = gameLayer_) delegate->didClickNoWithType(helpLifeType_);
}

void GameScene::doGameWin(WinFailLayerInfos info) {
    lastWinFailInfo_ = info;
    gameWinEnding();
}

void GameScene::doGameFail(WinFailLayerInfos info) {
    lastWinFailInfo_ = info;
    gameFailEnding();
}

/*
 * Builds one level and carries it through start, pause, resume and replay. The factories only
 * record mode, pack and level and prepare seed or survival data; the work begins in onEnter. A new
 * level goes from newMap to background, start props and score bar, waits in startMap_, then
 * reaches the controller directly or through a guide or hint that hands the map back. The picture,
 * controller, bar and pause menu are children of mainContentLayer_, and the picture and pause menu
 * are found again by tag. A level that cannot be built sets loadError_ and leaves for the menu
 * hub.
 */
#include "flow/GameScene.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/Helper.h"
#include "app/GamePropInfo.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "flow/GameMenuLayer.h"
#include "flow/GamePauseLayer.h"
#include "play/GuideTopLayer.h"
#include "flow/HelpLifeLayer.h"
#include "play/HelpLifeProtocol.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/PlayRandom.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"

namespace {
// The function-local static is created on first use, so the maker can be set at any point of
// start-up. It is empty until then, which leaveForMenuHub tests.
std::function<CCScene*()>& menuHubSceneMaker() {
    static std::function<CCScene*()> maker;
    return maker;
}
}  // namespace


// ---- construction ----

bool GameScene::initWithMode(int32_t mode, int32_t pack, int32_t level) {
    if (!CCScene::init()) return false;
    mode_ = mode;
    pack_ = pack;
    level_ = level;
    return true;
}

GameScene* GameScene::sceneWithClassic(int32_t pack, int32_t level) {
    return obelCreate<GameScene>([&](GameScene* s) { return s->initClassicWithPack(pack, level); });
}

GameScene* GameScene::sceneWithWorld(int32_t pack, int32_t level) {
    return obelCreate<GameScene>([&](GameScene* s) { return s->initWorldWithPack(pack, level); });
}

GameScene* GameScene::sceneWithSurvival(bool resume) {
    return obelCreate<GameScene>([&](GameScene* s) { return s->initSurvival(resume); });
}

GameScene* GameScene::sceneWithStreetSavePack(NSData* data) {
    return obelCreate<GameScene>([&](GameScene* s) { return s->initWithStreetSavePack(data); });
}

GameScene* GameScene::sceneWithMode(int32_t mode, int32_t pack, int32_t level) {
    return obelCreate<GameScene>([&](GameScene* s) {
        // A level coming back from the street is restored, not begun, so it gets no new seed. This
        // route calls initWithMode directly and so skips the survival reset in initSurvival.
        if (mode != kModeStreet) playSeedAtLevelStart();
        return s->initWithMode(mode, pack, level);
    });
}

bool GameScene::initClassicWithPack(int32_t pack, int32_t level) {
    playSeedAtLevelStart();
    return initWithMode(kModeClassic, pack, level);
}

bool GameScene::initWorldWithPack(int32_t pack, int32_t level) {
    if (!initClassicWithPack(pack, level)) return false;
    // The classic set-up seeds the play and stores the numbers; only the mode differs, so it is
    // overwritten afterwards.
    mode_ = kModeWorld;
    return true;
}

bool GameScene::initSurvival(bool resume) {
    playSeedAtLevelStart();
    if (!initWithMode(resume ? kModeSurvivalContinue : kModeSurvivalNew, 0, 0)) return false;
    // The reset comes after initWithMode, which sets pack and level to 0 and would overwrite the
    // first level chosen here. A resumed run keeps its saved data.
    if (!resume) {
        cleanSurvivalData();
        toSurvialFirstLevel();
    }
    return true;
}

// The data is only kept here; it is used when startGame takes the street branch.
bool GameScene::initWithStreetSavePack(NSData* data) {
    if (!initWithMode(kModeStreet, 0, 0)) return false;
    streetBackData_ = data;
    return true;
}

// The plain colour background is not a CCSprite, so the cast gives null and no texture is removed
// for it.
GameScene::~GameScene() {
    // The level's picture is large and belongs to this level only.
    if (mainContentLayer_)
        if (auto* background = dynamic_cast<CCSprite*>(mainContentLayer_->getChildByTag(kTagBackground)))
            if (CCTexture2D* t = background->texture()) CCTextureCache::sharedTextureCache()->removeTexture(t);
}

void GameScene::setMenuHubSceneMaker(std::function<CCScene*()> maker) { menuHubSceneMaker() = std::move(maker); }

bool GameScene::classicMode() const {
    return mode_ == kModeClassic || mode_ == kModeWorld;
}

// Null while a level is still waiting on props, a guide or a hint, since the map reaches a
// controller only after them.
MapReader* GameScene::mapReader() const { return gameLayer_ ? gameLayer_->mapData.get() : nullptr; }

// ---- entry and exit ----

void GameScene::onEnter() {
    CCScene::onEnter();
    // Without special mode information for this pack and level newMode_ keeps its earlier value.
    if (NewGameModeInfo* info = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack_, level_))
        newMode_ = info->mode();
    // Sheets and particle settings must be in place before startGame, whose layers take their
    // frames from the shared cache.
    loadPlaySheets();
    initParticleCache();
    startGame();
}

void GameScene::onExit() {
    CCScene::onExit();
    SoundManager::singleton()->changeBGToNormal();
}

void GameScene::loadPlaySheets() {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    const std::string imageAr = resourceArchivePath("image.ar");
    std::vector<std::string> sheets = {"pack0", "pack1"};
    for (int c = 1; c <= 7; ++c) sheets.push_back("colorpack" + std::to_string(c));
    for (const std::string& sheet : sheets)
        addArchiveFrameName(cache, hdFileName(sheet + ".plist"), hdFileName(sheet + ".png"), imageAr);
    // Called after the loop so that the frames of all nine sheets are already in the cache.
    Helper::singleton()->updateFrameCaches();
}

void GameScene::initParticleCache() {
    // The play code sets each clear's colour into these dictionaries, so they are kept as mutable copies.
    CCArray* set = CCArray::arrayWithCapacity(4);
    // An unreadable file is logged and left out, so the set can be shorter than two: if only c2
    // fails, c3 moves to index 0.
    for (const char* file : {"c2.plist", "c3.plist"}) {
        NSDictionary* d = NSDictionary::dictionaryWithContentsOfFile(CCFileUtils::sharedFileUtils()->fullPathForFilename(file));
        if (d) set->addObject(NSMutableDictionary::dictionaryWithDictionary(d));
        else platform::systemLogf("GameScene: the clear particles \"%s\" cannot be read", file);
    }
    ballClearParticleSet_ = set;
}

void GameScene::startGame() {
    // The content layer comes first because each start route adds its parts to it.
    mainContentLayer_ = CCLayer::node();
    addChild(mainContentLayer_);
    const int32_t startMode = mode_;  // back from the street, the stored mode replaces it
    switch (startMode) {
        case kModeClassic:
        case kModeSurvivalNew:
        case kModeWorld:
            // The menu music stops; the level controller starts the level's own when play is set up.
            SoundManager::singleton()->stopBG();
            gameStartNew();
            break;
        case kModeSurvivalContinue: gameStartSurvivalLoad(); break;
        case kModeStreet: gameStartBackFromStreet(); break;
        default: return;
    }
    // A restored level's controller starts no music: the scene starts the level's own (its mode's).
    if ((startMode == kModeSurvivalContinue || startMode == kModeStreet) && loadError_.empty())
        SoundManager::singleton()->playBGWithPack(pack_, level_);
}

// ---- the parts of a level ----

MapReader* GameScene::newMap(int32_t pack, int32_t level) {
    // A map counts as playable only when comput succeeds. On failure this method has already
    // started the way back to the menu, so callers just return on null.
    MapReader* map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(pack, level); });
    if (map && map->comput()) return map;
    std::string reason = map ? map->loadError() : std::string();
    if (reason.empty()) reason = "the level cannot be played";
    leaveForMenuHub(reason);
    return nullptr;
}

void GameScene::leaveForMenuHub(const std::string& reason) {
    // The reason is stored first: startGame looks at it afterwards and starts no music for a level
    // that failed to load.
    loadError_ = reason;
    platform::systemLogf("GameScene: level %d-%d cannot be played (%s): back to the menu", pack_, level_,
                 reason.c_str());
    // CCDirector swaps scenes at the next frame, so the code after this call still runs in this
    // scene and has to stop by itself. Without a maker, or when it gives no scene, this scene
    // stays.
    if (menuHubSceneMaker())
        if (CCScene* hub = menuHubSceneMaker()()) CCDirector::sharedDirector()->replaceScene(hub);
}

// Pack 3, level 12 gives "3-12/3-12.jpg". Four ints of at most 11 characters, three separators,
// ".jpg" and the final zero need 52 bytes, so 64 hold any numbers.
void GameScene::setupBackgroundWithMap(MapReader* map) {
    if (!map || !mainContentLayer_) return;
    char name[64];
    std::snprintf(name, sizeof name, "%d-%d/%d-%d.jpg", map->packNumber(), map->levelNumber(), map->packNumber(),
                  map->levelNumber());
    const CGSize win = CCDirector::sharedDirector()->winSize();
    CCSprite* picture = spriteWithArchName(hdFileName(name), resourceArchivePath("map.ar"));
    CCNode* background = picture;
    if (!picture || !picture->texture()) {
        // A level whose picture is missing or unreadable is played on a plain background.
        platform::systemLogf("GameScene: the background \"%s\" cannot be shown: a plain one instead", name);
        // The colour layer fills the window from its lower left corner and stays at the origin,
        // while a sprite is anchored at its middle and has to be moved to the centre.
        background = CCLayerColor::layerWithColor(ccc4(38, 44, 56, 255), win.width, win.height);
    } else {
        background->setPosition(CGPointMake(win.width / 2, win.height / 2));
    }
    // The controller is later added at the same depth 0, so the order of adding keeps the picture
    // beneath it; a new picture must be added before the new controller.
    mainContentLayer_->addChild(background, 0, kTagBackground);
}

void GameScene::addGameLayerWithMap(MapReader* map, bool classic) {
    if (!map || !mainContentLayer_) return;
    GameLayer* layer = GameLayer::layerWithNewGame(map, classic);
    if (!layer) {
        leaveForMenuHub("the level controller could not be made");
        return;
    }
    mainContentLayer_->addChild(layer, 0);
    // Set only once the layer is in the tree; other methods take a null gameLayer_ to mean that no
    // play is running.
    gameLayer_ = layer;
}

void GameScene::addGameMenuLayer(bool classic) {
    GameMenuLayer* bar = GameMenuLayer::layerWithPack(pack_, level_, classic);
    if (!bar) return;
    mainContentLayer_->addChild(bar, 1);
    // This replaces the link to an older bar without removing it, so a replay holds the old bar
    // itself and removes it afterwards.
    gameMenuLayer_ = bar;
}

void GameScene::gameStartNew() { startNewGameAt(pack_, level_); }

void GameScene::startNewGameAt(int32_t pack, int32_t level) {
    // Stored before the map is read because the failure log and the score bar take the numbers
    // from these members.
    pack_ = pack;
    level_ = level;
    Ref<MapReader> map = newMap(pack, level);
    if (!map) return;
    setupBackgroundWithMap(map);
    // The chosen start props are shown first; their animation is the wait before the level goes on.
    float delay = 0;
    // With no props chosen the delay stays 0 and play starts without this layer.
    if (GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo(); props && props->getSelectCount() != 0) {
        if ((showPropLayer_ = ShowPropLayer::node())) {
            addChild(showPropLayer_, 0);
            delay = showPropLayer_->waitTime();
        }
    }
    addGameMenuLayer(classicMode());
    // The local reference ends with this method, so the member keeps the map alive through the
    // wait.
    startMap_ = map;
    // Without a wait play starts on the next frame: an instant action runs on its first tick, where a zero
    // delay (or a timer) would only start its clock there.
    CCFiniteTimeAction* start = CCCallBlock::actionWithBlock([this] { startAfterDelay(0); });
    runAction(delay > 0 ? CCSequence::actions(CCDelayTime::actionWithDuration(delay), start) : start);
}

void GameScene::startAfterDelay(float) {
    // Taking the map out of the member makes the start happen once: a second call finds null and
    // returns.
    Ref<MapReader> map = startMap_;
    startMap_ = nullptr;  // the controller keeps its own
    if (!map) return;
    if (showPropLayer_) {
        showPropLayer_->removeFromParentAndCleanup(true);
        showPropLayer_ = nullptr;
    }
    // No mode information counts as kind 0 with guide type 0. Kind 2 goes straight to play, and a
    // kind not listed here starts no controller.
    NewGameModeInfo* info = map->newGameModeInfo();
    const int kind = info ? info->getGuideKind() : 0;
    switch (kind) {
        case 0:  // the start tutorial; its OK hands the map back
            addChild(GuideTopLayer::layerWithType(info ? info->guideType() : 0, map), kZStartGuide);
            break;
        case 3:  // the level's goal; a touch or its end hands the map back
            if ((hintLayer_ = HintLayer::layerWithPack(pack_, level_, map))) addChild(hintLayer_, kZHintLayer);
            break;
        case 2: addGameLayerWithMap(map, classicMode()); break;
        default: break;
    }
}

// Both the guide and the hint come back here. The controller is made only now, so pausing has an
// effect from this point on.
void GameScene::didClickGuideWithMap(MapReader* map) {
    hintLayer_ = nullptr;
    addGameLayerWithMap(map, classicMode());
}

// ---- pause, resume, replay ----

void GameScene::doGamePause() {
    // Before the controller exists there is nothing to pause, which covers the prop, guide and
    // hint stages and the fade before a replay.
    if (!gameLayer_ || !mainContentLayer_) return;
    if (gameMenuLayer_ && gameMenuLayer_->getChildByTag(kTagFreshHelpStartUp)) return;
    // Nor under the gift guide, which would take the pause menu's touches and leave the level paused.
    if (gameMenuLayer_ && gameMenuLayer_->getChildByTag(GameMenuLayer::kTagHitVipGuide)) return;
    const int32_t state = gameLayer_->gameState;
    // While a revive offer is open or a failure has been requested, the level is already waiting
    // on something else.
    if (state == GameLayer::kStateHelpLife || state == GameLayer::kStateFailRequested) return;
    gameLayer_->pause();
    // Only survival play is saved here. The level is paused first, so its state does not move on
    // during the save.
    if (!gameLayer_->isClassicMode() && mode_ != kModeWorld) doSurvialGameSave();
    gameLayer_->setVisible(false);
    if (gameMenuLayer_) gameMenuLayer_->pause(true);
    // The score bar has depth 1 too; being added later, the menu lies above it.
    mainContentLayer_->addChild(GamePauseLayer::layerWithPack(pack_, level_), 1, kTagPauseMenu);
}

void GameScene::doGameResume() {
    // The block below runs 0.2 s later, so it holds its own reference to the bar and does not
    // depend on the member.
    Ref<GameMenuLayer> bar = gameMenuLayer_;
    CCNode* menu = mainContentLayer_ ? mainContentLayer_->getChildByTag(kTagPauseMenu) : nullptr;
    if (menu) {
        menu->runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.2f, 0), CCCallBlock::actionWithBlock([menu, bar] {
            menu->removeFromParentAndCleanup(true);
            if (bar) bar->pause(false);
        })));
    } else if (bar) {
        bar->pause(false);
    }
    // The level shows and runs again at once beneath the fading menu, while the bar waits for the
    // end of the fade.
    if (gameLayer_) {
        gameLayer_->setVisible(true);
        gameLayer_->resume();
    }
}

void GameScene::doReplayInPauseView() {
    // The old score bar stays until the new level is built, so the screen never shows the level without one.
    Ref<GameMenuLayer> oldBar = gameMenuLayer_;
    // The old level goes before the fade, and the null member keeps doGamePause from opening
    // another menu meanwhile.
    if (gameLayer_) {
        gameLayer_->removeFromParentAndCleanup(true);
        gameLayer_ = nullptr;
    }
    auto replay = [this, oldBar] {
        doReplayWithBackGround(false);
        if (oldBar) oldBar->removeFromParentAndCleanup(true);
    };
    CCNode* menu = mainContentLayer_ ? mainContentLayer_->getChildByTag(kTagPauseMenu) : nullptr;
    if (!menu) {
        replay();
        return;
    }
    // The new level is built only after the menu has faded and gone. Counted from the tap on
    // replay that is about 0.45 + 0.2 = 0.65 s.
    menu->runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.2f, 0), CCCallBlock::actionWithBlock([menu, replay] {
        menu->removeFromParentAndCleanup(true);
        replay();
    })));
}

// A replay skips props, guide and hint and makes the controller directly. From the pause menu it
// comes with false, so a classic level keeps the picture it already shows.
void GameScene::doReplayWithBackGround(bool withBackground) {
    if (!mainContentLayer_) return;
    const bool survival = mode_ == kModeSurvivalNew || mode_ == kModeSurvivalContinue;
    // This must come before newMap, which reads the pack and level chosen here.
    if (survival) toSurvialFirstLevel();
    const bool classic = !survival;
    Ref<MapReader> map = newMap(pack_, level_);
    if (!map) return;
    // A survival replay goes back to the first level, whose picture is then the one to show.
    if (withBackground || survival) {
        // Only one background: the old one goes, with its texture when the new level shows another.
        Ref<CCNode> old = mainContentLayer_->getChildByTag(kTagBackground);
        auto* oldSprite = dynamic_cast<CCSprite*>(old.get());
        CCTexture2D* oldTexture = oldSprite ? oldSprite->texture() : nullptr;  // kept alive by the cache
        if (old) old->removeFromParentAndCleanup(true);
        setupBackgroundWithMap(map);
        // The same picture comes back from the cache as the same texture and must stay; only a
        // different picture, or the plain background, lets the old texture go.
        auto* current = dynamic_cast<CCSprite*>(mainContentLayer_->getChildByTag(kTagBackground));
        if (oldTexture && (!current || current->texture() != oldTexture))
            CCTextureCache::sharedTextureCache()->removeTexture(oldTexture);
    }
    addGameLayerWithMap(map, classic);
    addGameMenuLayer(classic);
}

// ---- revive offer and tutorial resumes ----

void GameScene::doGameHelpLifeWithType(int32_t type) {
    if (!mainContentLayer_) return;
    HelpLifeLayer* offer = HelpLifeLayer::layerWithType(type);
    if (!offer) return;
    // The offer answers to the level controller, not to this scene, and gets its delegate before
    // it is shown.
    offer->setDelegate(gameLayer_.get());
    mainContentLayer_->addChild(offer, kZHelpLife);
}

void GameScene::doFreshHelpStartUpResume() {
    if (!gameLayer_) return;
    // Touches are set after resume, so the level runs on with them off whatever resume did to
    // them.
    gameLayer_->resume();
    gameLayer_->setTouchEnabled(false);
}

void GameScene::doCleanVipGuide() {
    if (!gameLayer_) return;
    // The counterpart for the gift guide: the level goes on and takes touches again.
    gameLayer_->resume();
    gameLayer_->setTouchEnabled(true);
}

/*
 * Shows a loading screen while the sprite sheets of the next scene are read, then hands over to
 * that scene. Each factory builds the destination at once, inside the loading scene's initialiser,
 * and remembers a function that lists the sheets. When the transition in has finished, the screen
 * is built, the list is filled and a scheduled step loads one sheet per call; an empty list ends
 * in the scene change. Leaving the screen drops its sprites and unused textures. The same code
 * installs the callbacks through which menus, levels, map and street open one another's scenes.
 */
#include "program/LoadingScene.h"

#include <cstdio>
#include <string>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Localized.h"
#include "director/CCDirector.h"
#include "flow/GameScene.h"
#include "flow/LevelScreens.h"
#include "labels/CCLabelBMFont.h"
#include "platform/Allocator.h"
#include "map/BigMapScene.h"
#include "map/MapStatusLayer.h"
#include "map/WorldModeStartLayer.h"
#include "menu/HelpLayer.h"
#include "menu/LifeLayer.h"
#include "menu/MenuScene.h"
#include "meta/BulletinLoadingLayer.h"
#include "meta/FaceBook.h"
#include "meta/SinaMenu.h"
#include "meta/zozedIAPSales.h"
#include "play/MapReader.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "street/StreetScene.h"
#include "support/CCFileUtils.h"
#include "support/NSString.h"

namespace {

// Letter i stands at (kLetterX[i], kLetterY[i]) in the short window, so the two tables must stay
// in step: letter 3 is at (239.25, 36.75). If kLetterCount grows without new entries here, the
// added letters silently get 0.
constexpr float kLetterX[LoadingScene::kLetterCount] = {191.25f, 208.75f, 223.75f, 239.25f, 251.75f,
                                                        263.5f,  278.0f,  289.25f, 297.25f, 305.25f};
constexpr float kLetterY[LoadingScene::kLetterCount] = {35.25f, 35.5f, 34.0f, 36.75f, 37.0f,
                                                        34.75f, 34.25f, 30.0f, 30.0f, 30.0f};

// The comparison is exact: 568 is representable as a float, and a window of any other height,
// taller ones included, gets the short layout without borders.
bool isTallWindow() { return CCDirector::sharedDirector()->winSize().height == 568.0f; }

// The destination made the alloc-and-init way: owned by the caller, nil when its initialiser fails.
template <class S, class Init>
Ref<CCScene> allocInit(Init init) {
    // adopt takes over the reference that new returned, so a failed initialiser frees the scene
    // when this Ref goes out of scope. On success the returned Ref takes its own reference first,
    // which leaves the caller as the one owner.
    Ref<S> scene = Ref<S>::adopt(new S());
    if (!init(scene.get())) return nullptr;
    return Ref<CCScene>(scene.get());
}

// An autoreleased loading scene made by one of its initialisers, or nil.
template <class Init>
LoadingScene* create(Init init) {
    return obelCreate<LoadingScene>(init);
}

}  // namespace

// The destination is built here, before any of its sheets is loaded by this screen, so its
// initialiser must not count on their frames. A nil destination fails the loading scene too, so no
// loading screen appears that has nowhere to go.
template <class Build>
bool LoadingScene::initTo(LoadResFunc func, Build build) {
    if (!CCScene::init()) return false;
    loadResFunc_ = func;
    nextScene_ = build();
    return nextScene_ != nullptr;
}

bool LoadingScene::initToBigMapSceneWithIsPass(bool isPass, int32_t gold) {
    // Both lambdas capture by reference, which holds only because initTo calls build before it
    // returns. Keeping build for later would leave it with dangling references to the parameters.
    return initTo(&LoadingScene::loadBigMapRes, [&] {
        return allocInit<BigMapScene>([&](BigMapScene* s) { return s->initBigMapSceneWithIsPass(isPass, gold); });
    });
}

bool LoadingScene::initToGameWorldWithPack(int32_t pack, int32_t level) {
    return initTo(&LoadingScene::loadGameRes, [&] {
        return allocInit<GameScene>([&](GameScene* s) { return s->initWorldWithPack(pack, level); });
    });
}

bool LoadingScene::initToGameClassicWithPack(int32_t pack, int32_t level) {
    return initTo(&LoadingScene::loadGameRes, [&] {
        return allocInit<GameScene>([&](GameScene* s) { return s->initClassicWithPack(pack, level); });
    });
}

bool LoadingScene::initToGameSurvival(bool continueSaved) {
    return initTo(&LoadingScene::loadGameRes, [&] {
        return allocInit<GameScene>([&](GameScene* s) { return s->initSurvival(continueSaved); });
    });
}

bool LoadingScene::initToGameSurvivalAtPack(int32_t pack, int32_t level) {
    return initTo(&LoadingScene::loadGameRes, [&] {
        // This scene comes from a factory instead of new, so it is wrapped without adopt; adopting
        // it would release a reference this code never owned.
        return Ref<CCScene>(GameScene::sceneWithMode(GameScene::kModeSurvivalNew, pack, level));
    });
}

bool LoadingScene::initToGameWithStreetSavePack(NSData* saveData) {
    return initTo(&LoadingScene::loadGameRes, [&] {
        return allocInit<GameScene>([&](GameScene* s) { return s->initWithStreetSavePack(saveData); });
    });
}

bool LoadingScene::initToStreetLastScene(int32_t lastScene, NSData* saveData) {
    return initTo(&LoadingScene::loadStreetRes, [&] {
        return allocInit<StreetScene>([&](StreetScene* s) { return s->initWithLastScene(lastScene, saveData); });
    });
}

bool LoadingScene::initToMenuClassicBack(NSObject* object) {
    return initTo(&LoadingScene::loadMenuRes, [&] {
        return allocInit<MenuScene>([&](MenuScene* s) { return s->initForGameScene(object); });
    });
}

bool LoadingScene::initToMenuMain() {
    return initTo(&LoadingScene::loadMenuRes, [&] { return allocInit<MenuScene>([](MenuScene* s) { return s->init(); }); });
}

// The factories return an autoreleased scene: pass it to the director or retain it. The result is
// nil when the destination's initialiser fails, and the routes below hand that nil on to their
// callers.
LoadingScene* LoadingScene::sceneToBigMapSceneWithIsPass(bool isPass, int32_t gold) {
    return create([&](LoadingScene* s) { return s->initToBigMapSceneWithIsPass(isPass, gold); });
}
LoadingScene* LoadingScene::sceneToGameWorldWithPack(int32_t pack, int32_t level) {
    return create([&](LoadingScene* s) { return s->initToGameWorldWithPack(pack, level); });
}
LoadingScene* LoadingScene::sceneToGameClassicWithPack(int32_t pack, int32_t level) {
    return create([&](LoadingScene* s) { return s->initToGameClassicWithPack(pack, level); });
}
LoadingScene* LoadingScene::sceneToGameSurvival(bool continueSaved) {
    return create([&](LoadingScene* s) { return s->initToGameSurvival(continueSaved); });
}
LoadingScene* LoadingScene::sceneToGameSurvivalAtPack(int32_t pack, int32_t level) {
    return create([&](LoadingScene* s) { return s->initToGameSurvivalAtPack(pack, level); });
}
LoadingScene* LoadingScene::sceneToGameWithStreetSavePack(NSData* saveData) {
    return create([&](LoadingScene* s) { return s->initToGameWithStreetSavePack(saveData); });
}
LoadingScene* LoadingScene::sceneToStreetLastScene(int32_t lastScene, NSData* saveData) {
    return create([&](LoadingScene* s) { return s->initToStreetLastScene(lastScene, saveData); });
}
LoadingScene* LoadingScene::sceneToMenuClassicBack(NSObject* object) {
    return create([&](LoadingScene* s) { return s->initToMenuClassicBack(object); });
}
LoadingScene* LoadingScene::sceneToMenuMain() {
    return create([](LoadingScene* s) { return s->initToMenuMain(); });
}

// The lambdas capture nothing, so they stay valid however long the tables are kept, and each call
// makes a fresh scene. The tables let the other screens reach a loading scene knowing only the
// CCScene type.
void LoadingScene::installRoutes() {
    GameScene::setMenuHubSceneMaker([] { return static_cast<CCScene*>(sceneToMenuMain()); });
    MenuScene::Routes menus;
    menus.bigMap = [](bool pass, int32_t gold) { return static_cast<CCScene*>(sceneToBigMapSceneWithIsPass(pass, gold)); };
    menus.gameClassic = [](int32_t pack, int32_t level) {
        return static_cast<CCScene*>(sceneToGameClassicWithPack(pack, level));
    };
    menus.gameSurvival = [](bool continueSaved) { return static_cast<CCScene*>(sceneToGameSurvival(continueSaved)); };
    // The street comes without a loading screen from the menus.
    menus.street = [](int32_t from, std::optional<int32_t> gateClothesId) {
        // The test is whether an id is present, not its value: an id of 0 still goes through
        // gateItemData, and only an absent one passes nil.
        return static_cast<CCScene*>(
            StreetScene::sceneWithLastScene(from, gateClothesId ? StreetScene::gateItemData(*gateClothesId) : nullptr));
    };
    // Asked again at each call, so a survival game saved after the routes were installed is still
    // seen.
    menus.survivalSaved = [] { return GameScene::haveSurvivalData(); };
    MenuScene::setRoutes(std::move(menus));
    GameScene::Routes ends;
    ends.bigMap = [](bool pass, int32_t gold) { return static_cast<CCScene*>(sceneToBigMapSceneWithIsPass(pass, gold)); };
    ends.menuClassicBack = [](NSObject* back) { return static_cast<CCScene*>(sceneToMenuClassicBack(back)); };
    ends.menuMain = [] { return static_cast<CCScene*>(sceneToMenuMain()); };
    ends.streetLoading = [](int32_t last, NSData* data) { return static_cast<CCScene*>(sceneToStreetLastScene(last, data)); };
    // After a pack's last level the street comes without a loading screen.
    ends.streetDirect = [](int32_t last, NSData* data) {
        return static_cast<CCScene*>(StreetScene::sceneWithLastScene(last, data));
    };
    GameScene::setRoutes(std::move(ends));
    WorldModeStartLayer::Routes stage;
    stage.bigMap = [](bool pass, int32_t gold) { return static_cast<CCScene*>(sceneToBigMapSceneWithIsPass(pass, gold)); };
    stage.gameWorld = [](int32_t pack, int32_t level) { return static_cast<CCScene*>(sceneToGameWorldWithPack(pack, level)); };
    WorldModeStartLayer::setRoutes(std::move(stage));
    BigMapLayer::setMenuMainMaker([] { return static_cast<CCScene*>(sceneToMenuMain()); });
    StreetScene::Routes street;
    street.gameWithStreetSavePack = [](NSData* pack) { return static_cast<CCScene*>(sceneToGameWithStreetSavePack(pack)); };
    street.gameClassic = [](int32_t pack, int32_t level) {
        return static_cast<CCScene*>(sceneToGameClassicWithPack(pack, level));
    };
    // The menus come without a loading screen from the street.
    street.menuMain = [] { return static_cast<CCScene*>(MenuScene::node()); };
    street.menuLevels = [] { return static_cast<CCScene*>(MenuScene::sceneForGameScene(nullptr)); };
    street.menuWorldEnd = [] { return static_cast<CCScene*>(MenuScene::sceneForWorldEndBackFromHouse()); };
    StreetScene::setRoutes(std::move(street));
    // The screens' pop-ups the level's pause and end screens open.
    LevelScreens screens;
    screens.lives = [](bool refreshesItself) -> CCNode* { return LifeLayer::layerWithIsRunUpdate(refreshesItself); };
    screens.help = [](PopLayerParent* opener) -> CCNode* {
        HelpLayer* help = HelpLayer::node();
        if (help) help->setPar(opener);
        return help;
    };
    screens.sharing = [](int index) -> CCNode* { return SinaMenu::menuWithPosition(index); };
    screens.stageStart = [](int32_t pack, int32_t level) -> CCNode* {
        return WorldModeStartLayer::layerWithPack(pack, level, WorldModeStartLayer::kLocationEndScreen);
    };
    screens.mapStatusBar = []() -> CCNode* { return MapStatusLayer::node(); };
    screens.conditionGift = [](const std::string& condition) -> CCNode* {
        return BulletinLoadingLayer::layerWithConditionGift(condition);
    };
    screens.friendsOvertaken = [](int32_t level, int32_t score) -> NSArray* {
        FaceBook* friends = FaceBook::getSingleton();
        return friends ? friends->updateRankInfoWithLevel(level, score) : nullptr;
    };
    // Gives an empty string both when there is no friends object and when it has no record of the
    // player, so the caller has one case to test.
    screens.friendsPlayerId = [] {
        FaceBook* friends = FaceBook::getSingleton();
        FBInfo* me = friends ? friends->myFbInfo() : nullptr;
        return me ? me->fBId() : std::string();
    };
    // Only passes the identifier on and reports nothing back to the level screen; the goods are
    // granted in AppDelegate::sales, through the purchase front's delegate.
    screens.buy = [](const std::string& productId) { zozedIAPSales::saleForApplication(productId); };
    setLevelScreens(std::move(screens));
}

// Clears the same seven settings installRoutes makes; a table added there needs its reset here.
void LoadingScene::removeRoutes() {
    GameScene::setMenuHubSceneMaker(nullptr);
    MenuScene::setRoutes({});
    GameScene::setRoutes({});
    WorldModeStartLayer::setRoutes({});
    BigMapLayer::setMenuMainMaker(nullptr);
    StreetScene::setRoutes({});
    setLevelScreens({});
}

// loadStep takes names from the end, so the order of loading is pack1, pack0, then colorpack7 down
// to colorpack1: nine sheets in nine steps, with the scene change on the tenth.
void LoadingScene::loadGameRes() {
    for (int c = 1; c <= 7; ++c) resInfos_->addObject(NSString::stringWithFormat("colorpack%d", c));
    resInfos_->addObject(NSString::stringWithUTF8String("pack0"));
    resInfos_->addObject(NSString::stringWithUTF8String("pack1"));
}

// Taken from the end as well: hpack1 is loaded first and spack1 last.
void LoadingScene::loadStreetRes() {
    for (const char* name : {"spack1", "spack2", "hpack1"}) resInfos_->addObject(NSString::stringWithUTF8String(name));
}

// Tips 14 and 15 have positions of their own; every other number, even one without a picture, gets
// the common one. The tall window changes only y: tip 15 goes from (163, 318.25) to (163, 318.25 +
// kTallRise).
CGPoint LoadingScene::tipPicturePosition(int32_t n, bool tall) {
    const float rise = tall ? kTallRise : 0.0f;
    if (n == 14) return ccp(148.5f, 313.75f + rise);
    if (n == 15) return ccp(163.0f, 318.25f + rise);
    return ccp(161.0f, 295.5f + rise);
}

// An index outside the tables gives (0, 0), without the tall window's rise, instead of reading
// past their ends. Index 9 in the short window gives (305.25, 30).
CGPoint LoadingScene::letterPosition(int i, bool tall) {
    if (i < 0 || i >= kLetterCount) return ccp(0, 0);
    return ccp(kLetterX[i], kLetterY[i] + (tall ? kTallRise : 0.0f));
}

// The plist and the picture must both be in image.ar under their hdFileName forms: "pack0" asks
// for those of "pack0.plist" and "pack0.png".
void LoadingScene::loadSheet(const std::string& name) {
    addArchiveFrameName(CCSpriteFrameCache::sharedSpriteFrameCache(), hdFileName(name + ".plist"),
                        hdFileName(name + ".png"), resourceArchivePath("image.ar"));
}

void LoadingScene::onEnterTransitionDidFinish() {
    CCScene::onEnterTransitionDidFinish();
    // Must come before buildScreen, which looks the letters up by frame name; a frame not yet in
    // the cache would leave its letter out.
    loadSheet("loadpack1");
    buildScreen();
    // The list must exist before the stored function runs, since that function appends to it. The
    // capacity is a starting size, not a limit.
    resInfos_ = CCArray::arrayWithCapacity(10);
    // A function that adds nothing is fine: the first step past the start delay then goes straight
    // to the next scene.
    if (loadResFunc_) (this->*loadResFunc_)();
    // Without an interval the step runs once per frame, so the screen is drawn between two sheets
    // and the letters can keep moving.
    schedule(schedule_selector(LoadingScene::loadStep));
}

// Children share one z order and so draw in the order they are added: background, borders, tip,
// then letters on top. A picture that cannot be made is skipped, and the screen goes on without
// it.
void LoadingScene::buildScreen() {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    const bool tall = isTallWindow();
    if (CheatSprite* bg = CheatSprite::spriteWithFile("loadingbj.jpg")) {
        bg->setPosition(ccp(win.width / 2, win.height / 2));
        addChild(bg);
    }
    if (tall) {
        borders_[0] = CheatSprite::spriteWithFile("add-loading-0.png");
        borders_[1] = CheatSprite::spriteWithFile("add-loading-1.png");
        if (borders_[0]) {
            // Each border is anchored at the window corner it touches, bottom left here and top
            // right for the other, so it lies flush with the edges whatever its size.
            borders_[0]->setAnchorPoint(ccp(0, 0));
            borders_[0]->setPosition(ccp(0, 0));
            addChild(borders_[0]);
        }
        if (borders_[1]) {
            borders_[1]->setAnchorPoint(ccp(1, 1));
            borders_[1]->setPosition(ccp(win.width, win.height));
            addChild(borders_[1]);
        }
    }

    // The tip: this screen shows the recorded one and records its successor for the next screen.
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    // Without saved state the first tip is shown, and no successor is recorded further down.
    const int32_t n = save ? save->loadingHelpID : kFirstTip;
    tipNumber_ = n;
    // Shared by three formats. The longest possible result, "fresh_-2147483648.png", takes 22
    // bytes with its terminator.
    char name[32];
    std::snprintf(name, sizeof name, "fresh_%d.png", n);
    if ((tipPicture_ = CheatSprite::spriteWithFile(name))) {
        tipPicture_->setPosition(tipPicturePosition(n, tall));
        addChild(tipPicture_);
    }
    std::snprintf(name, sizeof name, "fresh_%d", n);
    if ((tipLabel_ = CCLabelBMFont::labelWithString(Localized::text(name), "Loading.fnt", win.width,
                                                    kCCTextAlignmentCenter))) {
        // The label is placed by its centre, so half its height is subtracted to keep the top edge
        // at tipTextTop however many lines the text has. A label 40 high has its centre 20 below
        // that top.
        tipLabel_->setPosition(ccp(160.0f, tipTextTop(tall) - tipLabel_->contentSize().height / 2));
        addChild(tipLabel_);
    }
    // Changes the record in memory only; nothing here writes the save.
    if (save) save->loadingHelpID = nextTip(n);

    for (int i = 0; i < kLetterCount; ++i) {
        std::snprintf(name, sizeof name, "loading-%d.png", i);
        CCSprite* letter = CCSprite::spriteWithSpriteFrameName(name);
        letters_[i] = letter;
        if (!letter) continue;
        letter->setPosition(letterPosition(i, tall));
        addChild(letter);
        // The delay runs on the scene, and only its block starts the bounce on the letter itself.
        // Letter 0 starts without delay and letter 3 after 3 * kLetterStagger, which makes the
        // wave. The block holds a plain pointer, so the scene's actions must not outlive the
        // letters.
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(i * kLetterStagger), CCCallBlock::actionWithBlock([letter] {
            // The two moves cancel out, so a letter returns to its starting height in each round
            // and does not drift, however long loading takes.
            letter->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
                CCMoveBy::actionWithDuration(kBounceTime, ccp(0, kBounceHeight)),
                CCMoveBy::actionWithDuration(kBounceTime, ccp(0, -kBounceHeight)),
                CCDelayTime::actionWithDuration(kBounceRest)))));
        })));
    }
}

// Does nothing until kStartDelay has added up, then frees memory once and loads one sheet per
// call. For the street, the first call past the delay frees memory and also loads hpack1, the next
// two load spack2 and spack1, and the fourth changes the scene.
void LoadingScene::loadStep(float dt) {
    cheatDelay_ += dt;
    if (cheatDelay_ < kStartDelay) return;
    if (!returnedFreedMemory_) {
        // The screen left behind is gone by now: its single pictures, which only the texture cache still
        // holds (the launch picture, a menu's background), leave the cache, and what it freed goes back to
        // the system before the next screen's sheets are made, so the two never add up in resident memory.
        // The destination, built already, holds the pictures it shows.
        returnedFreedMemory_ = true;
        CCTextureCache::sharedTextureCache()->removeUnusedTextures();
        platform::returnFreedMemory();
    }
    if (!resInfos_ || resInfos_->count() == 0) {
        goNext();
        return;
    }
    auto* last = static_cast<NSString*>(resInfos_->lastObject());
    // Copied before the removal below, because the array may hold the last reference to the
    // string, and its UTF8String pointer would die with it.
    const std::string sheet = last ? std::string(last->UTF8String()) : std::string();
    resInfos_->removeLastObject();
    // An empty name loads nothing, but it has already left the list, so the list still shrinks
    // with each step and loading comes to an end.
    if (!sheet.empty()) loadSheet(sheet);
}

void LoadingScene::onExit() {
    CCScene::onExit();
    // The letters' start-up actions name the letters: they go first.
    stopAllActions();
    // The sprite members are cleared straight after this, since the children's removal may destroy
    // what they point to.
    removeAllChildrenWithCleanup(true);
    tipPicture_ = nullptr;
    tipLabel_ = nullptr;
    for (CCSprite*& letter : letters_) letter = nullptr;
    for (CCSprite*& border : borders_) border = nullptr;
    // Has to follow the removal of the children: until then the sprites hold their textures, which
    // would not count as unused. The freed memory is returned last for the same reason.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    platform::returnFreedMemory();
}

// Replacing the scene is what leads to onExit and its clean-up. With no destination the call does
// nothing and the loading screen stays.
void LoadingScene::goNext() {
    if (nextScene_) CCDirector::sharedDirector()->replaceScene(nextScene_);
}

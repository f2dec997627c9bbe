#include "menu/MenuScene.h"

#include "app/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "menu/LevelLayer.h"
#include "menu/WorldLayer.h"
#include "street/StreetScene.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCLayer.h"

bool MenuScene::init() { return CCScene::init() && build(kModeMain); }

bool MenuScene::initForGameScene(NSObject* object) {
    if (!CCScene::init()) return false;
    object_ = object;
    mode_ = kModeLevels;
    return true;  // the level grid comes on entering
}

bool MenuScene::build(int32_t mode) {
    mode_ = mode;
    playItem_ = nullptr;
    CCLayer* title = CCLayer::node();
    titleLayer_ = title;
    addChild(title);
    const CGSize win = CCDirector::sharedDirector()->winSize();
    const CGPoint centre = ccp(win.width / 2, win.height / 2);
    if (CheatSprite* bg = CheatSprite::spriteWithFile("loadingbj.jpg")) {
        bg->setPosition(centre);
        title->addChild(bg);
    }
    if (win.height == kTallHeight) {  // the border art above and below the 480-point picture
        if (CheatSprite* below = CheatSprite::spriteWithFile("add-main-0.png")) {
            below->setAnchorPoint(ccp(0, 0));
            below->setPosition(ccp(0, 0));
            title->addChild(below);
        }
        if (CheatSprite* above = CheatSprite::spriteWithFile("add-main-1.png")) {
            above->setAnchorPoint(ccp(1, 1));
            above->setPosition(ccp(win.width, win.height));
            title->addChild(above);
        }
    }
    // The game's name in its display face (Marker Felt stands for it), gold with an ink outline and a shadow.
    if (CCLabelTTF* name = CCLabelTTF::labelWithString("Obel", "Marker Felt", 84)) {
        name->setFontFillColor(ccc3(255, 214, 92), false);
        name->enableStrokeWithColor(ccc3(58, 33, 64), 4, false);
        name->enableShadowWithOffset(CGSizeMake(2, -4), 0.5f, 1, true);
        name->setPosition(ccp(centre.x, centre.y + 90));
        title->addChild(name);
    }
    // Play: the picture button (normal and pressed looks); "play again" on the level screen is the same.
    CheatSprite* normal = CheatSprite::spriteWithFile("zcd_play_a.png");
    CheatSprite* pressed = CheatSprite::spriteWithFile("zcd_play_b.png");
    if (normal && pressed) {
        playItem_ = CCMenuItemSprite::itemWithNormalSprite(normal, pressed, [this](NSObject*) { play(); });
        playItem_->setScale(1.4f);
    } else if (CCLabelBMFont* label = CCLabelBMFont::labelWithString(mode == kModeMain ? "PLAY" : "PLAY AGAIN",
                                                                      "Loading.fnt")) {
        label->setScale(1.5f);  // no pictures: the word, so the screen still leads on
        playItem_ = CCMenuItemLabel::itemWithLabel(label, [this](NSObject*) { play(); });
    }
    if (!playItem_) return true;  // no pictures and no font: a menu without its button is still a scene
    CCMenu* menu = CCMenu::menuWithItems({playItem_});
    menu->setPosition(ccp(centre.x, centre.y - 40));
    title->addChild(menu);
    return true;
}

void MenuScene::onEnter() {
    if (!entered_ && mode_ == kModeLevels) {
        entered_ = true;
        LevelLayer* grid = LevelLayer::layerWithWorld(GameDataManager::singleton()->saveInfo()
                                                          ? GameDataManager::singleton()->saveInfo()->lastPlayedWorld
                                                          : 0,
                                                      dynamic_cast<LevelUnlockInfos*>(object_.get()));
        if (grid) {
            levelLayer_ = grid;
            addChild(grid);
        }
    }
    entered_ = true;
    CCScene::onEnter();
    SoundManager::singleton()->playBG();
}

namespace {
std::function<CCScene*(int32_t, int32_t)>& classicLevelSceneMaker() {
    static std::function<CCScene*(int32_t, int32_t)> maker;
    return maker;
}
}  // namespace

void MenuScene::setClassicLevelSceneMaker(std::function<CCScene*(int32_t pack, int32_t level)> maker) {
    classicLevelSceneMaker() = std::move(maker);
}

void MenuScene::play() {
    const auto& maker = classicLevelSceneMaker();
    if (CCScene* next = maker ? maker(kPlayPack, kPlayLevel) : nullptr) CCDirector::sharedDirector()->replaceScene(next);
}

// ---- the routes of the world pages and the level grid -------------------------------------------------

void MenuScene::toLevelFromWorld(int32_t world) {
    if (worldLayer_) worldLayer_->removeFromParentAndCleanup(true);
    worldLayer_ = nullptr;
    if (LevelLayer* grid = LevelLayer::layerWithWorld(world, nullptr)) {
        levelLayer_ = grid;
        addChild(grid);
    }
}

void MenuScene::toWorldFromLevel() {
    if (levelLayer_) levelLayer_->removeFromParentAndCleanup(true);
    levelLayer_ = nullptr;
    if (WorldLayer* pages = WorldLayer::node()) {
        worldLayer_ = pages;
        addChild(pages);
    }
}

void MenuScene::toMainMenuFromWorld() {
    if (worldLayer_) worldLayer_->removeFromParentAndCleanup(true);
    worldLayer_ = nullptr;
    if (!titleLayer_) build(kModeMain);
}

void MenuScene::toGame(int32_t pack, int32_t level) {
    const auto& maker = classicLevelSceneMaker();
    if (CCScene* next = maker ? maker(pack, level) : nullptr) CCDirector::sharedDirector()->replaceScene(next);
}

void MenuScene::toStreetFromLevelSel() {
    CCDirector::sharedDirector()->replaceScene(StreetScene::sceneWithLastScene(2, nullptr));
}

void MenuScene::toStreetFromLevelSel(int32_t clothesId) {
    (void)clothesId;  // the street's clothes shop does not exist yet
    CCDirector::sharedDirector()->replaceScene(StreetScene::sceneWithLastScene(2, nullptr));
}

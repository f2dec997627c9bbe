#include "menu/MenuScene.h"

#include "app/CheatSprite.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCLayer.h"

bool MenuScene::init() { return CCScene::init() && build(kModeMain); }

bool MenuScene::initForGameScene(NSObject* object) {
    if (!CCScene::init()) return false;
    object_ = object;
    return build(kModeLevels);
}

bool MenuScene::build(int32_t mode) {
    mode_ = mode;
    const CGSize win = CCDirector::sharedDirector()->winSize();
    const CGPoint centre = ccp(win.width / 2, win.height / 2);
    if (CheatSprite* bg = CheatSprite::spriteWithFile("loadingbj.jpg")) {
        bg->setPosition(centre);
        addChild(bg);
    }
    if (CCLabelBMFont* title = CCLabelBMFont::labelWithString("OBEL", "Loading.fnt")) {
        title->setScale(2.0f);
        title->setPosition(ccp(centre.x, centre.y + 80));
        addChild(title);
    }
    CCLabelBMFont* label = CCLabelBMFont::labelWithString(mode == kModeMain ? "PLAY" : "PLAY AGAIN", "Loading.fnt");
    if (!label) return true;  // no font: a menu without its button is still a scene
    label->setScale(1.5f);
    playItem_ = CCMenuItemLabel::itemWithLabel(label, [this](NSObject*) { play(); });
    CCMenu* menu = CCMenu::menuWithItems({playItem_});
    menu->setPosition(ccp(centre.x, centre.y - 40));
    addChild(menu);
    return true;
}

void MenuScene::onEnter() {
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

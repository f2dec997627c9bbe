#include "program/Logo2Scene.h"

#include <utility>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "director/CCDirector.h"
#include "menu/MenuScene.h"
#include "program/PreLoadingScene.h"

void Logo2Scene::onEnter() {
    CCScene::onEnter();
    addChild(Logo2Layer::node());
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kLogoTime), CCCallBlock::actionWithBlock([] {
        CCDirector::sharedDirector()->replaceScene(MenuScene::node());
    })));
    if (whileShown_) runAction(CCCallBlock::actionWithBlock(std::exchange(whileShown_, nullptr)));
}

bool Logo2Layer::init() {
    if (!CCLayer::init()) return false;
    addLaunchPicture(this, "velmora.png", "velmora-568h@2x.png");
    return true;
}

const char* Logo2Layer::pictureName() {
    return launchPictureName("velmora.png", "velmora-568h@2x.png");
}

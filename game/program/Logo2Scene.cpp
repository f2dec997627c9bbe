/*
 * Shows the maker's logo, then hands over to the menu: entering starts the timed hand-over, queues
 * the given work as an action and posts the decoding of the menu's pictures two main-queue turns
 * later. The keys in `prefetched_` record the decodes this scene still has to drop, on exit or in
 * the destructor.
 */
#include "program/Logo2Scene.h"

#include <utility>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "director/CCDirector.h"
#include "anim/AeAnimation.h"
#include "menu/MainMenuLayer.h"
#include "menus/CCMenuItem.h"
#include "menu/MenuScene.h"
#include "program/PreLoadingScene.h"
#include "render/ImagePrefetch.h"
#include "support/MainQueue.h"

void Logo2Scene::onEnter() {
    CCScene::onEnter();
    addChild(Logo2Layer::node());
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kLogoTime), CCCallBlock::actionWithBlock([] {
        CCDirector::sharedDirector()->replaceScene(MenuScene::node());
    })));
    // `std::exchange` empties the member, so entering a second time does not run the work again.
    if (whileShown_) runAction(CCCallBlock::actionWithBlock(std::exchange(whileShown_, nullptr)));
    // After the logo's first frame (and the work that runs with it), the menu's pictures.
    Ref<Logo2Scene> self(this);
    MainQueue::post([self] { MainQueue::post([self] { self->prefetchMenuPictures(); }); });
}

void Logo2Scene::prefetchMenuPictures() {
    if (isRunning() && prefetched_.empty()) MainMenuLayer::prefetchPictures(&prefetched_);
}

void Logo2Scene::onExit() {
    CCScene::onExit();
    if (prefetched_.empty()) return;
    // The list moves into the block, which needs nothing of the scene when it runs.
    MainQueue::post([keys = std::exchange(prefetched_, {})] {
        for (const std::string& key : keys) ImagePrefetch::shared().drop(key);
    });
}

Logo2Scene::~Logo2Scene() {
    for (const std::string& key : prefetched_) ImagePrefetch::shared().drop(key);
}

bool Logo2Layer::init() {
    if (!CCLayer::init()) return false;
    addLaunchPicture(this, "velmora.png", "velmora-568h@2x.png");
    return true;
}

const char* Logo2Layer::pictureName() {
    return launchPictureName("velmora.png", "velmora-568h@2x.png");
}

#include "map/BigMapScene.h"

#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "meta/BulletinLoadingLayer.h"
#include "sprites/CCSpriteFrameCache.h"
#include "ui/SceneRoute.h"

BigMapScene::~BigMapScene() {
    // The map goes first: the node's own clean-up would free it only after this body, so its frames and
    // textures would still count as used.
    layer_ = nullptr;
    removeAllChildrenWithCleanup(true);
    if (!CCDirector::hasSharedDirector()) return;
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
    CCDirector::sharedDirector()->purgeCachedData();
}

bool BigMapScene::initBigMapSceneWithIsPass(bool isPass, int32_t gold) {
    if (!CCScene::init()) return false;
    isPass_ = isPass;
    gold_ = gold;
    return true;
}

void BigMapScene::onEnter() {
    CCScene::onEnter();
    if (layer_) return;
    layer_ = BigMapLayer::layerWithIsPass(isPass_, gold_);
    if (!layer_) {
        // Already logged by the map: the player goes back to the main menu.
        leaveByRoute(BigMapLayer::menuMainScene(), "BigMapScene", "the main menu");
        return;
    }
    addChild(layer_);
    SoundManager::singleton()->changeBGToMap();
    if (BulletinLoadingLayer* gifts = BulletinLoadingLayer::layerWithPersonalGift()) addChild(gifts, kBulletinZ);
}

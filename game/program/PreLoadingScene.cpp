#include "program/PreLoadingScene.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "director/CCDirector.h"
#include "map/BigMapLayer.h"
#include "menu/MenuScene.h"
#include "platform/FrameTimer.h"
#include "program/Logo2Scene.h"
#include "render/CCTextureCache.h"
#include "render/ImagePrefetch.h"
#include "support/MainQueue.h"
#include "sprites/CCSprite.h"

const char* launchPictureName(const char* normal, const char* tall) {
    return CCDirector::sharedDirector()->winSize().height == 568.0f ? tall : normal;
}

void addLaunchPicture(CCNode* parent, const char* normal, const char* tall) {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    if (CCSprite* s = CCSprite::spriteWithFile(launchPictureName(normal, tall))) {
        s->setPosition(ccp(win.width / 2, win.height / 2));
        parent->addChild(s);
    }
}

PreLoadingScene::~PreLoadingScene() {
    if (big_) big_->release();
    dropPrefetches();
}

void PreLoadingScene::prefetchPictures() {
    // A scene that has left (or never got to its warm-up) wants nothing decoded.
    if (!isRunning() || !prefetched_.empty()) return;
    std::string logoKey;
    if (CCTextureCache::sharedTextureCache()->prefetchImage(Logo2Layer::pictureName(), &logoKey))
        prefetched_.push_back(logoKey);
    for (std::string& key : BigMapLayer::prefetchPictures()) prefetched_.push_back(std::move(key));
}

void PreLoadingScene::dropPrefetches() {
    if (prefetched_.empty()) return;
    ImagePrefetch& ahead = ImagePrefetch::shared();
    for (const std::string& key : prefetched_) ahead.drop(key);
    prefetched_.clear();
}

bool PreLoadingScene::init() {
    if (!CCScene::init()) return false;
    addChild(PreLoadingLayer::node());
    return true;
}

void PreLoadingScene::onEnter() {
    CCScene::onEnter();
    // Once the launch picture has been drawn (the second frame loop's turn: the first one draws it), the
    // logo's picture and the world map's start decoding on worker threads while the launch picture shows.
    Ref<PreLoadingScene> self(this);
    MainQueue::post([self] { MainQueue::post([self] { self->prefetchPictures(); }); });
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kWarmUpDelay),
                                  CCCallBlock::actionWithBlock([this] { handOverToLogo(); })));
}

namespace {
double preLoadingWarmUpSeconds = -1;
}  // namespace

double PreLoadingScene::lastWarmUpSeconds() { return preLoadingWarmUpSeconds; }

void PreLoadingScene::warmUp() {
    const double start = platform::FrameTimer::steadyNow();
    // Built the alloc-and-init way and kept in `big` for the warm-up only.
    big_ = new BigMapLayer();
    if (big_->initWithIsPass(false, 0)) big_->removeAllChildrenWithCleanup(true);
    big_->release();
    big_ = nullptr;
    // Whatever the map did not take is not kept.
    dropPrefetches();
    preLoadingWarmUpSeconds = platform::FrameTimer::steadyNow() - start;
}

void PreLoadingScene::handOverToLogo() {
    Logo2Scene* logo = Logo2Scene::node();
    // The scene stays alive for its warm-up, which runs after it has left the stage.
    Ref<PreLoadingScene> self(this);
    logo->setWhileShown([self] { self->warmUp(); });
    CCDirector::sharedDirector()->replaceScene(logo);
}

void PreLoadingScene::loadLongTimeRes(float) {
    warmUp();
    isLoaded_ = true;
}

void PreLoadingScene::loadAssetsThenGotoMainMenu(float) {
    if (isLoaded_) CCDirector::sharedDirector()->replaceScene(MenuScene::node());
}

bool PreLoadingLayer::init() {
    if (!CCLayer::init()) return false;
    addLaunchPicture(this, "Default.png", "Default-568h@2x.png");
    return true;
}

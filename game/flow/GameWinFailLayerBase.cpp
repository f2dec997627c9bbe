/*
 * Keeps a list of exit animations that is created in init, replayed as a whole on request and left
 * intact afterwards, and ties the pause and resume of the background music to the layer entering
 * and leaving the node tree.
 */
#include "flow/GameWinFailLayerBase.h"

#include "app/SoundManager.h"
#include "ui/NodeActionBundle.h"

bool GameWinFailLayerBase::init() {
    if (!CCLayer::init()) return false;
    naBundles_ = NSMutableArray::arrayWithCapacity(kBundleCapacity);
    return true;
}

void GameWinFailLayerBase::queueOutAnimation(CCAction* action, CCNode* node) {
    // Before init has run there is no list, so the call does nothing.
    if (!action || !node || !naBundles_) return;
    if (NodeActionBundle* bundle = NodeActionBundle::bundleWithAction(action, node)) naBundles_->addObject(bundle);
}

void GameWinFailLayerBase::doOutAnimations() {
    if (!naBundles_) return;
    // A copy of the list: a node's action may queue or run more while the queue is walked.
    Ref<NSArray> queued = NSArray::arrayWithArray(naBundles_);
    for (std::size_t i = 0; i < queued->count(); ++i)
        if (auto* bundle = dynamic_cast<NodeActionBundle*>(queued->objectAtIndex(i))) bundle->bundleRun();
}

void GameWinFailLayerBase::onEnter() {
    SoundManager::singleton()->pauseBG();
    CCLayer::onEnter();
}

void GameWinFailLayerBase::onExit() {
    SoundManager::singleton()->resumeBG();
    CCLayer::onExit();
}

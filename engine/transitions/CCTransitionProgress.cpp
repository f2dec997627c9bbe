#include "transitions/CCTransitionProgress.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionProgressTimer.h"
#include "effects/CCProgressTimer.h"
#include "effects/CCRenderTexture.h"
#include "platform/CCDirector.h"
#include "sprites/CCSprite.h"

void CCTransitionProgress::sceneOrder() { _inSceneOnTop = false; }

void CCTransitionProgress::setupTransition() {
    _sceneToBeModified = _outScene;
    _from = 100;
    _to = 0;
}

CCProgressTimer* CCTransitionProgress::progressTimerNodeWithRenderTexture(CCRenderTexture*) { return nullptr; }

void CCTransitionProgress::onEnter() {
    CCTransitionScene::onEnter();
    setupTransition();
    const CGSize size = CCDirector::sharedDirector()->winSize();
    CCRenderTexture* texture =
        CCRenderTexture::renderTextureWithWidth(static_cast<int>(size.width), static_cast<int>(size.height));
    CCProgressTimer* node = nullptr;
    if (texture) {
        texture->sprite()->setAnchorPoint(CGPoint(0.5f, 0.5f));
        texture->setPosition(CGPoint(size.width / 2, size.height / 2));
        texture->setAnchorPoint(CGPoint(0.5f, 0.5f));
        texture->clear(0, 0, 0, 1);
        texture->begin();
        if (_sceneToBeModified) _sceneToBeModified->visit();
        texture->end();
        node = progressTimerNodeWithRenderTexture(texture);
    }
    if (!node) {
        // Nothing to wipe: hand over at once.
        hideOutShowIn();
        finish();
        return;
    }
    if (_sceneToBeModified == _outScene.get()) hideOutShowIn();
    node->runAction(CCSequence::actions({CCProgressFromTo::actionWithDuration(_duration, _from, _to), finishAction()}));
    addChild(node, 2, kCCSceneRadial);
}

void CCTransitionProgress::onExit() {
    removeChildByTag(kCCSceneRadial, true);
    CCTransitionScene::onExit();
}

CCProgressTimer* CCTransitionProgress::progressTimerOver(CCRenderTexture* texture) {
    CCProgressTimer* node = CCProgressTimer::progressWithSprite(texture->sprite());
    if (node) node->sprite()->setFlipY(true);  // a render texture's picture is upside down
    return node;
}

namespace {
CCProgressTimer* placed(CCProgressTimer* node) {
    if (!node) return nullptr;
    const CGSize size = CCDirector::sharedDirector()->winSize();
    node->setPosition(CGPoint(size.width / 2, size.height / 2));
    node->setAnchorPoint(CGPoint(0.5f, 0.5f));
    return node;
}
}  // namespace

CCProgressTimer* CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = progressTimerOver(texture);
    if (!node) return nullptr;
    node->setType(kCCProgressTimerTypeRadial);
    node->setReverseDirection(false);
    node->setPercentage(100);
    return placed(node);
}

CCProgressTimer* CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = progressTimerOver(texture);
    if (!node) return nullptr;
    node->setType(kCCProgressTimerTypeRadial);
    node->setReverseDirection(true);
    node->setPercentage(100);
    return placed(node);
}

CCProgressTimer* CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = progressTimerOver(texture);
    if (!node) return nullptr;
    node->setType(kCCProgressTimerTypeBar);
    node->setMidpoint(CGPoint(1, 0));
    node->setBarChangeRate(CGPoint(1, 0));
    node->setPercentage(100);
    return placed(node);
}

CCProgressTimer* CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = progressTimerOver(texture);
    if (!node) return nullptr;
    node->setType(kCCProgressTimerTypeBar);
    node->setMidpoint(CGPoint(0, 0));
    node->setBarChangeRate(CGPoint(0, 1));
    node->setPercentage(100);
    return placed(node);
}

void CCTransitionProgressInOut::sceneOrder() { _inSceneOnTop = false; }

void CCTransitionProgressInOut::setupTransition() {
    _sceneToBeModified = _inScene;
    _from = 0;
    _to = 100;
}

CCProgressTimer* CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = progressTimerOver(texture);
    if (!node) return nullptr;
    node->setType(kCCProgressTimerTypeBar);
    node->setMidpoint(CGPoint(0.5f, 0.5f));
    node->setBarChangeRate(CGPoint(1, 1));
    node->setPercentage(0);
    return placed(node);
}

CCProgressTimer* CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = progressTimerOver(texture);
    if (!node) return nullptr;
    node->setType(kCCProgressTimerTypeBar);
    node->setMidpoint(CGPoint(0.5f, 0.5f));
    node->setBarChangeRate(CGPoint(1, 1));
    node->setPercentage(100);
    return placed(node);
}

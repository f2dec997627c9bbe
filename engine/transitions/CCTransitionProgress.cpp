/*
 * Draws one of the two scenes once into a render texture, has a subclass wrap that texture in a
 * progress timer, and animates the timer's percentage before finishing. setupTransition picks the
 * scene and the percentages, so it has to run before the drawing. By default the outgoing scene's
 * picture goes from 100 to 0; CCTransitionProgressInOut takes the incoming scene's from 0 to 100
 * instead.
 */
#include "transitions/CCTransitionProgress.h"

#include <optional>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionProgressTimer.h"
#include "director/CCDirector.h"
#include "effects/CCProgressTimer.h"
#include "effects/CCRenderTexture.h"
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
        // Drawn before hideOutShowIn, since visiting a hidden node draws nothing.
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
    // With the outgoing scene's picture on top, the incoming scene must already show beneath it
    // for the wipe to reveal. When the picture is of the incoming scene, the swap is not made
    // here, so the outgoing one stays visible around the growing shape.
    if (_sceneToBeModified == _outScene.get()) hideOutShowIn();
    node->runAction(CCSequence::actions({CCProgressFromTo::actionWithDuration(_duration, _from, _to), finishAction()}));
    addChild(node, 2, kCCSceneRadial);
}

void CCTransitionProgress::onExit() {
    // Found by its tag, because no field keeps the node.
    removeChildByTag(kCCSceneRadial, true);
    CCTransitionScene::onExit();
}

// How a progress transition's timer is set up; what is not given keeps the timer's default.
struct ccProgressLook {
    int type;
    float percentage;
    std::optional<bool> reverseDirection;
    std::optional<CGPoint> midpoint;
    std::optional<CGPoint> barChangeRate;
};

CCProgressTimer* CCTransitionProgress::progressTimerOver(CCRenderTexture* texture, const ccProgressLook& look) {
    CCProgressTimer* node = CCProgressTimer::progressWithSprite(texture->sprite());
    if (!node) return nullptr;
    node->sprite()->setFlipY(true);  // a render texture's picture is upside down
    node->setType(look.type);
    // Tests whether a value was given, not the value itself: the false from
    // CCTransitionProgressRadialCCW is still passed on.
    if (look.reverseDirection) node->setReverseDirection(*look.reverseDirection);
    if (look.midpoint) node->setMidpoint(*look.midpoint);
    if (look.barChangeRate) node->setBarChangeRate(*look.barChangeRate);
    node->setPercentage(look.percentage);
    const CGSize size = CCDirector::sharedDirector()->winSize();
    node->setPosition(CGPoint(size.width / 2, size.height / 2));
    node->setAnchorPoint(CGPoint(0.5f, 0.5f));
    return node;
}

CCProgressTimer* CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    return progressTimerOver(texture, {kCCProgressTimerTypeRadial, 100, false, {}, {}});
}

CCProgressTimer* CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    return progressTimerOver(texture, {kCCProgressTimerTypeRadial, 100, true, {}, {}});
}

CCProgressTimer* CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    // Only the width changes, held at the right edge: at 50 the right half of the picture is left.
    return progressTimerOver(texture, {kCCProgressTimerTypeBar, 100, {}, CGPoint(1, 0), CGPoint(1, 0)});
}

CCProgressTimer* CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    // Only the height changes, held at the bottom edge: at 25 the lowest quarter is left, across
    // the full width.
    return progressTimerOver(texture, {kCCProgressTimerTypeBar, 100, {}, CGPoint(0, 0), CGPoint(0, 1)});
}

void CCTransitionProgressInOut::sceneOrder() { _inSceneOnTop = false; }

void CCTransitionProgressInOut::setupTransition() {
    _sceneToBeModified = _inScene;
    _from = 0;
    _to = 100;
}

CCProgressTimer* CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    // Starts at 0 to match _from; at 100 the whole incoming picture would show before the action's
    // first update. Width and height both grow from the centre, so in an 800 × 600 window 50 shows
    // the middle 400 × 300.
    return progressTimerOver(texture, {kCCProgressTimerTypeBar, 0, {}, CGPoint(0.5f, 0.5f), CGPoint(1, 1)});
}

CCProgressTimer* CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    return progressTimerOver(texture, {kCCProgressTimerTypeBar, 100, {}, CGPoint(0.5f, 0.5f), CGPoint(1, 1)});
}

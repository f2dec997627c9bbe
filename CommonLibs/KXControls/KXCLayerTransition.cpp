/*
 * Runs a move action on each of two layers and calls back as each move ends. The subclasses place
 * the incoming layer one window width aside, then hand both moves to callbackAction.
 */
#include "KXControls/KXCLayerTransition.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "director/CCDirector.h"
#include "nodes/CCLayer.h"
#include "support/Selectors.h"

bool KXCLayerTransition::initWithGoIn(CCLayer* goIn, CCLayer* goOut) {
    if (!goIn || !goOut) return false;
    _goIn = goIn;
    _goOut = goOut;
    return true;
}

void KXCLayerTransition::callbackAction(CCFiniteTimeAction* action, CCLayer* onLayer) {
    // Without an action or a layer nothing runs, so no callback comes either.
    if (!action || !onLayer) return;
    // The call action retains the transition (its target) until it has run.
    onLayer->runAction(CCSequence::actions(
        action, CCCallFuncND::actionWithTarget(this, callfuncND_selector(KXCLayerTransition::callback), onLayer)));
}

float KXCLayerTransition::slideDistance() { return CCDirector::sharedDirector()->winSize().width; }

void KXCLayerTransitionSlideInLeft::transit(float duration) {
    const float w = slideDistance();
    // With a width of 320 and goIn at x 0, it jumps to -320 and the relative move returns it to 0,
    // while goOut goes from 0 to 320.
    goIn()->setPosition(CGPointMake(goIn()->position().x - w, goIn()->position().y));
    callbackAction(CCMoveBy::actionWithDuration(duration, CGPointMake(w, 0)), goOut());
    callbackAction(CCMoveBy::actionWithDuration(duration, CGPointMake(w, 0)), goIn());
}

void KXCLayerTransitionSlideInRight::transit(float duration) {
    const float w = slideDistance();
    goIn()->setPosition(CGPointMake(goIn()->position().x + w, goIn()->position().y));
    callbackAction(CCMoveBy::actionWithDuration(duration, CGPointMake(-w, 0)), goOut());
    callbackAction(CCMoveBy::actionWithDuration(duration, CGPointMake(-w, 0)), goIn());
}

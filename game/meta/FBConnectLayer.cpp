/*
 * Shows a turning picture and starts a delayed action on the layer that takes the picture away and
 * announces the time-out.
 */
#include "meta/FBConnectLayer.h"

#include "actions/CCAction.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "ui/CheatSprite.h"
#include "support/NSNotificationCenter.h"

bool FBConnectLayer::init() {
    if (!CCLayer::init()) return false;
    initInterface();
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kTimeOutSeconds),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(FBConnectLayer::didFailed))));
    return true;
}

void FBConnectLayer::initInterface() {
    loadCircle_ = CheatSprite::spriteWithFile("ddh.png");
    // A missing picture does not stop the time-out, since init still starts the wait.
    if (!loadCircle_) return;
    loadCircle_->setPosition(CGPointZero);
    addChild(loadCircle_);
    loadCircle_->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(kTurnSeconds, 360)));
}

void FBConnectLayer::didFailed() {
    if (loadCircle_) {
        loadCircle_->removeFromParentAndCleanup(true);
        // The plain pointer holds no reference, so it is cleared with the removal.
        loadCircle_ = nullptr;
    }
    NSNotificationCenter::defaultCenter()->postNotificationName(kNotificationConnectTimeout, nullptr);
}

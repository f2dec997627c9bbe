// Score labels and clear effects: particles where balls vanish, the floating stack of magic names, combo,
// score and gap bonus, and the praise picture after a long chain reaction. Least form until shooting
// exists: the actions are made, nothing is shown.
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "platform/CCDirector.h"
#include "play/GameLayer.h"

void GameLayer::ballClearAt(CGPoint, int32_t) {}

void GameLayer::clearLabelSet(int32_t, int32_t, int32_t, CCArray*, CGPoint, int32_t) {}

CCAction* GameLayer::labelAction(float delay) {
    auto* fade = CCSequence::actions(CCFadeIn::actionWithDuration(0.12f), CCDelayTime::actionWithDuration(0.5f),
                                     CCFadeOut::actionWithDuration(0.34f));
    auto* rise = CCSequence::actions(CCDelayTime::actionWithDuration(0.62f),
                                     CCMoveBy::actionWithDuration(0.56f, CGPointMake(0, 16.1f)));
    return CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCSpawn::actions(fade, rise),
                               CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParent(); }));
}

CCAction* GameLayer::labelChildAction(float delay) {
    return CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCFadeIn::actionWithDuration(0.12f),
                               CCDelayTime::actionWithDuration(0.5f), CCFadeOut::actionWithDuration(0.34f));
}

CCAction* GameLayer::bigLabelAction() {
    return CCSequence::actions(CCScaleTo::actionWithDuration(0.2f, 1.0f), CCScaleTo::actionWithDuration(0.15f, 1.3f),
                               CCScaleTo::actionWithDuration(0.5f, 1.1f),
                               CCSpawn::actions(CCScaleTo::actionWithDuration(0.15f, 4.0f), CCFadeOut::actionWithDuration(0.15f)),
                               CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParent(); }));
}

void GameLayer::showAmazingLabel() {}

CGPoint GameLayer::inScreenPoint(CGPoint point, CGSize size) {
    const float w = CCDirector::sharedDirector()->winSize().width;
    if (point.x - size.width / 2 <= 0) {
        point.x = size.width / 2;
    } else if (point.x + size.width / 2 >= w) {
        point.x = w - size.width / 2;
    }
    return point;
}

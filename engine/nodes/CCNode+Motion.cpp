// Slide-in and slide-out helpers of CCNode that pop-ups and menus call.
#include <cstdio>

#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "nodes/CCNode.h"

void CCNode::doEnter(const CGPoint& position, float time, float period) {
    // Ends every action on the node, fades included, so that no earlier move competes for the
    // position.
    stopAllActions();
    runAction(CCEaseElasticOut::actionWithAction(CCMoveTo::actionWithDuration(time, position), period));
}

void CCNode::doOut(const CGPoint& position, float time) {
    stopAllActions();
    runAction(CCMoveTo::actionWithDuration(time, position));
}

void CCNode::doDelayMove(float delay, const CGPoint& target, float moveTime) {
    // Takes effect at once, not after the delay: the node stands still until the move begins.
    stopAllActions();
    runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(delay), CCMoveTo::actionWithDuration(moveTime, target)));
}

void CCNode::doDelayMove2(float delay, const CGPoint& target, float moveTime, float period) {
    stopAllActions();
    runAction(CCSequence::actionOne(
        CCDelayTime::actionWithDuration(delay),
        CCEaseElasticOut::actionWithAction(CCMoveTo::actionWithDuration(moveTime, target), period)));
}

std::string CCNode::keyFromTag() const {
    char buf[32];
    // The longest int takes 11 characters, so the text fits in buf; tag 7 gives "tk-7".
    std::snprintf(buf, sizeof buf, "tk-%d", _tag);
    return buf;
}

CCAction* CCNode::runActionAndRemoveFromParent(CCFiniteTimeAction* action) {
    // Other running actions are left alone here, and the callback comes last in the sequence.
    // Without an action manager nothing runs, so the node stays in its parent.
    CCAction* seq = CCSequence::actionOne(
        action, CCCallFuncND::actionWithTarget(this, callfuncND_selector(CCNode::callback), nullptr));
    return runAction(seq);
}

void CCNode::callback(CCNode* node, void* remove) {
    (void)node;
    (void)remove;
    // The parent lets go of this node here, which may destroy it, so no member may be touched
    // afterwards.
    removeFromParentAndCleanup(true);
}

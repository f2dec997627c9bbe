/*
 * Runs a grid curl on whichever scene lies on top, then hands over and stops the grid. Backwards,
 * the same curl is played in reverse on the incoming scene, so it ends flat.
 */
#include "transitions/CCTransitionPageTurn.h"

#include "actions/CCActionGrid.h"
#include "actions/CCActionGrid3D.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "director/CCDirector.h"

bool CCTransitionPageTurn::initWithDuration(float t, CCScene* scene, bool backwards) {
    // Set before the base initialiser, which asks for the scene order.
    _back = backwards;
    return CCTransitionScene::initWithDuration(t, scene);
}

void CCTransitionPageTurn::sceneOrder() { _inSceneOnTop = _back; }

CCActionInterval* CCTransitionPageTurn::actionWithSize(CGSize size) {
    CCActionInterval* turn = CCPageTurn3D::actionWithDuration(_duration, size);
    return _back ? CCReverseTime::actionWithAction(turn) : turn;
}

void CCTransitionPageTurn::onEnter() {
    CCTransitionScene::onEnter();
    const CGSize s = CCDirector::sharedDirector()->winSize();
    const CGSize grid = s.width > s.height ? CGSize(16, 12) : CGSize(12, 16);
    CCActionInterval* action = actionWithSize(grid);
    if (!_back) {
        _outScene->runAction(CCSequence::actions({action, finishAction(), CCStopGrid::action()}));
    } else {
        // Hidden until the sequence's CCShow runs, so the flat incoming scene, which lies on top
        // here, does not cover the outgoing one before the uncurling begins.
        _inScene->setVisible(false);
        _inScene->runAction(CCSequence::actions({CCShow::action(), action, finishAction(), CCStopGrid::action()}));
    }
}

// A page turn: forwards the outgoing scene curls away over the incoming one; backwards the incoming
// scene uncurls over the outgoing one. Grid 16 × 12 on a wide window, 12 × 16 otherwise.
//
//   director->replaceScene(CCTransitionPageTurn::transitionWithDuration(1, next, false));
#pragma once

#include "transitions/CCTransition.h"

class CCTransitionPageTurn : public CCTransitionScene {
public:
    template <class T = CCTransitionPageTurn>
    static T* transitionWithDuration(float t, CCScene* scene, bool backwards) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(t, scene, backwards); });
    }
    using CCTransitionScene::initWithDuration;
    virtual bool initWithDuration(float t, CCScene* scene, bool backwards);
    void sceneOrder() override;
    void onEnter() override;
    virtual CCActionInterval* actionWithSize(CGSize size);
    bool isBackwards() const { return _back; }

protected:
    bool _back = false;
};

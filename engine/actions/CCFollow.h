// CCFollow: keeps a followed node in the middle of the screen by moving the action's target (usually
// the layer that holds the followed node), optionally inside a world rectangle.
//
// Usage:
//   layer->runAction(CCFollow::actionWithTarget(hero));
//   layer->runAction(CCFollow::actionWithTarget(hero, CGRectMake(0, 0, 960, 320)));
//
// The window size is read from the director when the action is made. The action is done as soon as the
// followed node is no longer running.
#pragma once

#include "actions/CCAction.h"
#include "support/ccTypes.h"

class CCNode;

class CCFollow : public CCAction {
public:
    CC_ACTION_CLASS(CCFollow)

    CCFollow();
    ~CCFollow() override;

    template <class T = CCFollow>
    static T* actionWithTarget(CCNode* followedNode) {
        return obelCreate<T>([&](T* o) { return o->initWithTarget(followedNode); });
    }
    template <class T = CCFollow>
    static T* actionWithTarget(CCNode* followedNode, const CGRect& worldBoundary) {
        return obelCreate<T>([&](T* o) { return o->initWithTarget(followedNode, worldBoundary); });
    }
    bool initWithTarget(CCNode* followedNode);
    bool initWithTarget(CCNode* followedNode, const CGRect& worldBoundary);

    // Carries the tag only: the copy follows nothing and has no boundary.
    CCFollow* copy() const override;
    // Moves the target; the time step is not used.
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

    bool boundarySet() const { return _boundarySet; }
    // Off: the next step follows without limits. On: the boundaries stored by the initialiser apply.
    void setBoundarySet(bool v) { _boundarySet = v; }

    CCNode* followedNode() const { return _followedNode; }
    bool boundaryFullyCovered() const { return _boundaryFullyCovered; }
    float leftBoundary() const { return _leftBoundary; }
    float rightBoundary() const { return _rightBoundary; }
    float topBoundary() const { return _topBoundary; }
    float bottomBoundary() const { return _bottomBoundary; }

protected:
    Ref<CCNode> _followedNode;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    CGPoint _halfScreenSize;
    CGPoint _fullScreenSize;
    float _leftBoundary = 0.f;
    float _rightBoundary = 0.f;
    float _topBoundary = 0.f;
    float _bottomBoundary = 0.f;
};

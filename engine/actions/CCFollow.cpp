/*
 * Moves the target, typically a world layer, against a followed node so that the node appears
 * mid-screen. init stores the screen size and optional limits, and step repositions the target
 * until the followed node stops running.
 */
#include "actions/CCFollow.h"

#include "director/CCDirector.h"
#include "math/CGPointExtension.h"
#include "nodes/CCNode.h"

CCFollow::CCFollow() = default;
CCFollow::~CCFollow() = default;

bool CCFollow::initWithTarget(CCNode* followedNode) {
    if (!init()) return false;
    _followedNode = followedNode;
    _boundarySet = false;
    _boundaryFullyCovered = false;
    CGSize winSize;
    if (CCDirector::hasSharedDirector()) winSize = CCDirector::sharedDirector()->winSize();
    _fullScreenSize = CGPoint(winSize.width, winSize.height);
    _halfScreenSize = ccpMult(_fullScreenSize, 0.5f);
    return true;
}

bool CCFollow::initWithTarget(CCNode* followedNode, const CGRect& rect) {
    if (!initWithTarget(followedNode)) return false;
    _boundarySet = true;
    // The limits apply to the target's position, hence the negation. For a 480-wide screen and a
    // world from 0 to 960, x stays within -480 and 0.
    _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
    _rightBoundary = -rect.origin.x;
    _topBoundary = -rect.origin.y;
    _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);
    // A world narrower (or lower) than the screen: keep it centred in that direction.
    if (_rightBoundary < _leftBoundary) _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
    if (_topBoundary < _bottomBoundary) _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
    if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary) _boundaryFullyCovered = true;
    return true;
}

CCFollow* CCFollow::copy() const {
    CCFollow* c = ccNewOfSameClass(this);
    c->init();
    c->setTag(_tag);
    return c;
}

void CCFollow::step(float dt) {
    (void)dt;
    auto* target = targetNode();
    if (!target || !_followedNode) return;
    const CGPoint followed = _followedNode->position();
    if (_boundarySet) {
        if (_boundaryFullyCovered) return;
        // With that screen, a node at 600 puts the target at 240 - 600 = -360; a node at 900 would
        // give -660, which is clamped to -480.
        const CGPoint p = ccpSub(_halfScreenSize, followed);
        target->setPosition(CGPoint(ccClampFloat(p.x, _leftBoundary, _rightBoundary),
                                    ccClampFloat(p.y, _bottomBoundary, _topBoundary)));
    } else {
        target->setPosition(ccpSub(_halfScreenSize, followed));
    }
}

bool CCFollow::isDone() const {
    // A follow action without a followed node has nothing to follow.
    return !_followedNode || !_followedNode->isRunning();
}

void CCFollow::stop() {
    CCAction::stop();
}

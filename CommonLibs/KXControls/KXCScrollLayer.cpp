#include "KXControls/KXCScrollLayer.h"

#include "director/CCDirector.h"
#include "math/CGPointExtension.h"

bool KXCScrollLayer::init() {
    if (!KXCTouchingLayer::init()) return false;
    _indicator = 0;
    _indicatorShown = 1;
    _direction = 1;
    if (CCDirector* director = CCDirector::sharedDirector()) setContentSize(director->winSize());
    _isUserInteractionEnabled = true;
    _isEdgePullbackEnabled = true;
    _isInertiaEnabled = true;
    _animationState = kStateIdle;
    return true;
}

void KXCScrollLayer::setContentLayer(CCNode* content) { replaceByTag(kContentTag, content, kContentZ); }

void KXCScrollLayer::replaceByTag(int tag, CCNode* node, unsigned int z) {
    Ref<CCNode> keep(node);  // the node may be the child being replaced
    removeChildByTag(tag, true);
    if (!node) return;
    node->setTag(tag);
    addChild(node, static_cast<int>(z), tag);
}

void KXCScrollLayer::onEnter() {
    KXCTouchingLayer::onEnter();
    if (_styleDataSource) {
        // Put in place by tag, so a layer that enters again does not stack a second copy.
        if (_indicator & 1) {
            if (CCNode* h = _styleDataSource->horizontalScrollIndicatorForKXCScrollLayer(this)) {
                replaceByTag(kHorizontalIndicatorTag, h, kIndicatorZ);
                h->setVisible(false);
            }
        }
        if (_indicator & 2) {
            if (CCNode* v = _styleDataSource->verticallScrollIndicatorForKXCScrollLayer(this)) {
                replaceByTag(kVerticalIndicatorTag, v, kIndicatorZ);
                v->setVisible(false);
            }
        }
        // A nil background leaves the one in place.
        if (CCNode* background = _styleDataSource->backgroundForKXCScrollLayer(this))
            replaceByTag(kBackgroundTag, background, kBackgroundZ);
    }
    const CGSize size = contentSize();
    registerTouchingData(KXCTouchingData::dataWithHold(CGRectMake(0, 0, size.width, size.height), nullptr,
                                                       kTouchAreaTag));
    schedule(schedule_selector(KXCScrollLayer::onFrameUpdate));
}

void KXCScrollLayer::onExit() {
    KXCTouchingLayer::onExit();
    unregisterTouchingDataByTag(kTouchAreaTag);
    unschedule(schedule_selector(KXCScrollLayer::onFrameUpdate));
}

CGPoint KXCScrollLayer::impulseOfPullbackToEdge() const {
    CCNode* content = contentLayer();
    if (!content) return CGPointZero;
    const CGSize view = contentSize();
    const CGSize size = content->contentSize();
    const CGPoint at = content->position();
    CGPoint impulse = CGPointZero;
    // Content no larger than the view on an axis is never pulled back on it.
    if (size.width > view.width) {
        if (at.x > 0) impulse.x = -at.x;
        else if (at.x + size.width < view.width) impulse.x = view.width - (at.x + size.width);
    }
    if (size.height > view.height) {
        if (at.y + size.height < view.height) impulse.y = view.height - (at.y + size.height);
        else if (at.y > 0) impulse.y = -at.y;
    }
    if (_direction == 2) impulse.x = 0;
    if (_direction == 1) impulse.y = 0;
    return impulse;
}

void KXCScrollLayer::onFrameUpdate(float dt) {
    CCNode* content = contentLayer();
    if (!content) {
        _animationState = kStateIdle;
        return;
    }
    if (_animationState == kStateInertia) {
        content->setPosition(ccpAdd(content->position(), ccpMult(_inertiaRollingSpeed, dt)));
        const float s = ccVectorLength(_inertiaRollingSpeed);
        float reduced = s - kDeceleration * dt;
        // Past an edge the glide brakes harder the farther out the content is.
        if (_isEdgePullbackEnabled)
            reduced -= dt * ccVectorLength(ccpMult(impulseOfPullbackToEdge(), kPullbackBraking));
        if (reduced > 0) {
            _inertiaRollingSpeed = ccpMult(_inertiaRollingSpeed, reduced / s);
            onInertiaRolling(_inertiaRollingSpeed);
        } else {
            _animationState = _isEdgePullbackEnabled ? kStatePullback : kStateRest;
        }
    } else if (_animationState == kStatePullback) {
        const CGPoint impulse = impulseOfPullbackToEdge();
        // Closes a fixed share of the distance each second; never snapped onto the edge.
        if (ccVectorLength(impulse) >= kRestDistance)
            content->setPosition(ccpAdd(content->position(), ccpMult(impulse, dt * kPullbackRate)));
        else
            _animationState = kStateRest;
    }
}

bool KXCScrollLayer::didTouchBeginAt(CGPoint point, const KXCTouchingDatas&) {
    if (!_isUserInteractionEnabled) return false;
    _touchingLastPoint = point;
    _touchingLastInertiaPoint = point;
    _touchingLastTimestamp = touchTime();
    _touchingLastInertiaTimestamp = touchTime();
    // Stops any glide or pull-back where the content stands. Every touch that reaches the layer is claimed.
    _animationState = kStateIdle;
    return true;
}

void KXCScrollLayer::didTouchMoveAt(CGPoint point) {
    _animationState = kStateDragging;
    if (CCNode* content = contentLayer()) {
        // 1:1 with the finger, no resistance past the edges while dragging.
        const float dx = _direction == 2 ? 0.0f : point.x - _touchingLastPoint.x;
        const float dy = _direction == 1 ? 0.0f : point.y - _touchingLastPoint.y;
        content->setPosition(ccpAdd(content->position(), CGPointMake(dx, dy)));
    }
    const double now = touchTime();
    _touchingLastPoint = point;
    _touchingLastTimestamp = now;
    // The flick speed is measured from a reference at most about one sample age old.
    if (now - _touchingLastInertiaTimestamp > kInertiaSampleAge) {
        _touchingLastInertiaPoint = point;
        _touchingLastInertiaTimestamp = now;
    }
}

void KXCScrollLayer::didTouchEndAt(CGPoint point) { releaseAt(point); }

void KXCScrollLayer::didTouchCancellAt(CGPoint point) { releaseAt(point); }

void KXCScrollLayer::releaseAt(CGPoint point) {
    const double now = touchTime();
    if (!contentLayer()) {
        _animationState = kStateIdle;
    } else {
        const double elapsed = now - _touchingLastInertiaTimestamp;
        // A release in the same clock reading as the reference (or before it) has no measurable speed: it
        // gets no glide, rather than a division by zero that would send the content off to infinity.
        if (_isInertiaEnabled && elapsed > 0 && elapsed < kInertiaMaxAge) {
            CGPoint moved = ccpSub(point, _touchingLastInertiaPoint);
            if (_direction == 2) moved.x = 0;
            if (_direction == 1) moved.y = 0;
            _inertiaRollingSpeed = CGPointMake(static_cast<float>(moved.x / elapsed), static_cast<float>(moved.y / elapsed));
            _animationState = kStateInertia;
            onInertiaRollBeign(_inertiaRollingSpeed);
        } else {
            _animationState = _isEdgePullbackEnabled ? kStatePullback : kStateRest;
        }
    }
    _touchingLastPoint = point;
    _touchingLastTimestamp = now;
}

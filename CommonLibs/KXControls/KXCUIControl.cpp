/*
 * Turns raw touches into local points and movement vectors for the hooks that subclasses override.
 * A touch that begins inside sets the reference point; each reported move or release measures its
 * vector from that point and then advances it. Moves are rate-limited, releases are not. Entering
 * and leaving the stage drive the touch registration.
 */
#include "KXControls/KXCUIControl.h"

#include "KXControls/KXCTouchingLayer.h"
#include "director/UITouch.h"
#include "math/CGGeometry.h"
#include "nodes/CCTouchDispatcher.h"

void KXCUIControl::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, 127, false);
}

bool KXCUIControl::init() {
    if (!CCLayer::init()) return false;
    _samplingFrequency = 1.0f / 60.0f;
    _samplingTimestamp = 0;
    return true;
}

void KXCUIControl::onEnter() {
    CCLayer::onEnter();
    // Runs on each entry, so a false set before the control enters the stage does not last.
    setIsUserInteractionEnabled(true);
}

void KXCUIControl::onExit() {
    setIsUserInteractionEnabled(false);
    CCLayer::onExit();
}

void KXCUIControl::setIsUserInteractionEnabled(bool enabled) {
    _isUserInteractionEnabled = enabled;
    setTouchEnabled(enabled);
}

CGPoint KXCUIControl::pointOfControlWithTouch(UITouch* touch) const {
    CGPoint p = KXCTouchingLayer::glPointOfTouch(touch);
    // Starts at the control itself, so its own position is subtracted too: a GL point (150, 60) on
    // a control at (30, 40) in a layer at (100, 0) gives (20, 20).
    for (const CCNode* n = this; n; n = n->parent()) {
        p.x -= n->position().x;
        p.y -= n->position().y;
    }
    return p;
}

bool KXCUIControl::containsPoint(CGPoint local) const {
    return CGRectContainsPoint(CGRectMake(0, 0, contentSize().width, contentSize().height), local);
}

bool KXCUIControl::ccTouchBegan(UITouch* touch, UIEvent*) {
    _touchTime = touch->timestamp();
    const CGPoint p = pointOfControlWithTouch(touch);
    // Returning false declines the touch, so the dispatcher sends this control none of its later
    // moves or its end.
    if (!containsPoint(p)) return false;
    Ref<KXCUIControl> keep(this);  // a hook may take the control off the stage
    _lastPoint = p;
    touchDownInside(p);
    return true;
}

void KXCUIControl::ccTouchMoved(UITouch* touch, UIEvent*) {
    _touchTime = touch->timestamp();
    // A dropped move leaves the last point where it was, so the next reported vector covers the whole way.
    if (_hasSampled && !(_touchTime - _samplingTimestamp > static_cast<double>(_samplingFrequency))) return;
    // The hook may drop the last outside reference, and _lastPoint is still written after it
    // returns.
    Ref<KXCUIControl> keep(this);
    _samplingTimestamp = _touchTime;
    _hasSampled = true;
    const CGPoint p = pointOfControlWithTouch(touch);
    const CGPoint v = CGPointMake(p.x - _lastPoint.x, p.y - _lastPoint.y);
    if (containsPoint(p))
        touchMoveInside(p, v);
    else
        touchMoveOutside(p, v);
    _lastPoint = p;
}

// Skips the sampling interval, so the final vector includes dropped moves: last reported x 10,
// dropped 14, release at 20 gives 10.
void KXCUIControl::reportUp(UITouch* touch) {
    Ref<KXCUIControl> keep(this);
    _touchTime = touch->timestamp();
    const CGPoint p = pointOfControlWithTouch(touch);
    const CGPoint v = CGPointMake(p.x - _lastPoint.x, p.y - _lastPoint.y);
    if (containsPoint(p))
        touchUpInside(p, v);
    else
        touchUpOutside(p, v);
    _lastPoint = p;
}

void KXCUIControl::ccTouchEnded(UITouch* touch, UIEvent*) { reportUp(touch); }
void KXCUIControl::ccTouchCancelled(UITouch* touch, UIEvent*) { reportUp(touch); }

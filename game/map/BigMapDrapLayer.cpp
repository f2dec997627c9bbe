/*
 * Turns the reports of pinch and pan gestures into a layer's scale and position. The scale or
 * position noted when a gesture begins is the base for its later reports, and the rectangle
 * computed by a pinch limits the moves of both gestures.
 */
#include "map/BigMapDrapLayer.h"

#include <algorithm>
#include <cmath>

#include "math/CGGeometry.h"
#include "math/CGPointExtension.h"

bool BigMapDrapLayer::init() {
    if (!CCLayer::init()) return false;
    lastScale_ = 1;
    return true;
}

CGRect BigMapDrapLayer::rectOfPositionAllow() {
    const CGRect box = boundingBox();
    const float dw = size_.width - box.size.width, dh = size_.height - box.size.height;
    return CGRectMake(dw, dh, std::fabs(dw), std::fabs(dh));
}

void BigMapDrapLayer::handlePinchFrom(int state, float recognizerScale) {
    if (state == kStateBegan) lastScale_ = scale();
    // The recognizer's change is added, not multiplied: a pinch begun at 1.5 and reported as 1.2
    // gives 1.7.
    const float s = std::min(std::max(lastScale_ - 1 + recognizerScale, kMinScale), kMaxScale);
    allowRect_ = rectOfPositionAllow();
    if (lastScale_ > s) {
        // P − (P ÷ |P|) × |P| × share is P × (1 − share): the same slide without dividing by |P|, which is 0
        // at the origin.
        const CGPoint p = position();
        // The divisor is above zero here, as lastScale_ is greater than s and s is at least 1.
        // From 2 down to 1.5 the share is 0.5, which halves the position.
        const float share = (lastScale_ - s) / (lastScale_ - 1);
        const CGPoint next = ccpSub(p, ccpMult(p, share));
        if (CGRectContainsPoint(allowRect_, next)) setPosition(next);
    }
    setScale(s);
}

void BigMapDrapLayer::handlePanFrom(int state, CGPoint translation) {
    if (state == kStateBegan) {
        lastPosition_ = position();
    } else if (state == kStateChanged) {
        const CGPoint next = ccpAdd(lastPosition_, CGPointMake(kPanShare * translation.x, -kPanShare * translation.y));
        if (CGRectContainsPoint(allowRect_, next)) setPosition(next);
    }
}

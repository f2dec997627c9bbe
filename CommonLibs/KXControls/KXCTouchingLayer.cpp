/*
 * Turns raw touches into calls on the overridable hooks. Each touch callback holds the layer alive
 * and stores the touch's time stamp before anything else, because the sampling gate and the hooks
 * read it. A begin also collects the registered areas under the point, and its hook's answer
 * decides whether the later callbacks for that touch arrive. Moves must first pass the gate, while
 * ends and cancels go straight to their hooks.
 */
#include "KXControls/KXCTouchingLayer.h"

#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "math/CGGeometry.h"
#include "nodes/CCTouchDispatcher.h"

bool KXCTouchingData::initWithHold(const CGRect& hold, NSObject* data, int32_t tag) {
    _hold = hold;
    _data = data;
    _tag = tag;
    return true;
}

bool KXCTouchingLayer::init() {
    if (!CCLayer::init()) return false;
    setTouchEnabled(true);
    _samplingFrequency = 1.0f / 60.0f;
    _touchables.clear();
    return true;
}

void KXCTouchingLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, 0, true);
}

CGPoint KXCTouchingLayer::glPointOfTouch(UITouch* touch) {
    return CCDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view()));
}

bool KXCTouchingLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    Ref<KXCTouchingLayer> keep(this);  // a hook may take the layer off the stage
    _touchTime = touch->timestamp();
    const CGPoint p = glPointOfTouch(touch);
    const KXCTouchingDatas datas = touchingDatasAtPoint(p);
    if (touch->tapCount() < 2) return didTouchBeginAt(p, datas);
    // A subclass that overrides only didTouchBeginAt leaves the second tap of a double tap
    // unclaimed, since the default here answers false.
    return didDoubleTapAt(p, datas);
}

void KXCTouchingLayer::ccTouchMoved(UITouch* touch, UIEvent*) {
    Ref<KXCTouchingLayer> keep(this);
    _touchTime = touch->timestamp();
    // The gate compares _touchTime, so the stamp has to be stored before this call.
    if (!enableSampleing()) return;
    didTouchMoveAt(glPointOfTouch(touch));
}

void KXCTouchingLayer::ccTouchEnded(UITouch* touch, UIEvent*) {
    Ref<KXCTouchingLayer> keep(this);
    _touchTime = touch->timestamp();
    didTouchEndAt(glPointOfTouch(touch));
}

void KXCTouchingLayer::ccTouchCancelled(UITouch* touch, UIEvent*) {
    Ref<KXCTouchingLayer> keep(this);
    _touchTime = touch->timestamp();
    didTouchCancellAt(glPointOfTouch(touch));
}

bool KXCTouchingLayer::didDoubleTapAt(CGPoint, const KXCTouchingDatas&) { return false; }
bool KXCTouchingLayer::didTouchBeginAt(CGPoint, const KXCTouchingDatas&) { return false; }

bool KXCTouchingLayer::enableSampleing() {
    const double now = _touchTime;
    // The time stamps count from the frame clock's start, not from 1970, so a first move within the
    // interval after 0 would be dropped if 0 counted as a passed move: the first move always passes.
    if (!_hasSampled || now - _samplingTimestamp > static_cast<double>(_samplingFrequency)) {
        _hasSampled = true;
        // The next interval counts from this move, not from a fixed grid: at 1/60 s, with moves at
        // 0, 0.010 and 0.020, the second is dropped and the third passes.
        _samplingTimestamp = now;
        return true;
    }
    return false;
}

void KXCTouchingLayer::registerTouchingData(KXCTouchingData* data) {
    if (!data) return;
    // The key is read once, here; a later setTag on the area does not move its entry.
    _touchables[data->tag()] = data;
}

void KXCTouchingLayer::unregisterTouchingDataByTag(unsigned int tag) {
    // An unknown tag erases nothing.
    _touchables.erase(static_cast<int32_t>(tag));
}

void KXCTouchingLayer::resetTouching() { _touchables.clear(); }

KXCTouchingData* KXCTouchingLayer::touchingDataAtPoint(CGPoint point) const {
    // The pointer returned is borrowed; the map's reference keeps the area alive only while it
    // stays registered.
    for (const auto& [tag, data] : _touchables)
        if (CGRectContainsPoint(data->hold(), point)) return data.get();
    return nullptr;
}

KXCTouchingDatas KXCTouchingLayer::touchingDatasAtPoint(CGPoint point) const {
    KXCTouchingDatas found;
    found.reserve(16);
    for (const auto& [tag, data] : _touchables)
        if (CGRectContainsPoint(data->hold(), point)) found.push_back(data);
    return found;
}

// The base of the library's touch-driven engine controls that work in screen points.
//
// KXCTouchingLayer claims single touches through the director's targeted touch dispatch (priority 0,
// swallowing), turns each touch into a GL point (origin at the lower-left corner of the screen), finds the
// registered touch areas under it, tells a plain touch from the second tap of a double tap, lets moves
// through at most once per sampling interval, and hands each step to a hook that subclasses override. It
// draws nothing; the dragging layer and the inertial scroll layer are built on it.
//
// Time: every time this family of controls measures (the move sampling here, flick speeds in the scroll
// layers) is the time stamp of the touch being handled, `UITouch::timestamp()`: the frame clock's monotonic
// seconds in the game and the demos, whatever a test sets. A wall clock set back would otherwise drop every
// move until it caught up. Inside a hook, `touchTime()` is the current touch's time stamp.
//
//   class Board : public KXCTouchingLayer {
//       bool didTouchBeginAt(CGPoint p, const KXCTouchingDatas& areas) override { ...; return true; }
//   };
//   board->registerTouchingData(KXCTouchingData::dataWithHold(CGRectMake(0, 0, 100, 40), nullptr, 7));
//
// Areas are kept by tag; where several lie under a point they are listed in ascending tag order.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "nodes/CCLayer.h"
#include "support/NSObject.h"

class UITouch;
class UIEvent;

// One registered touch area: a rectangle in GL screen points (not the layer's local space), a tag that keys
// it inside its layer, and any payload the owner attaches (retained).
class KXCTouchingData : public NSObject {
public:
    template <class T = KXCTouchingData>
    static T* dataWithHold(const CGRect& hold, NSObject* data, int32_t tag) {
        return obelCreate<T>([&](T* d) { return d->initWithHold(hold, data, tag); });
    }
    virtual bool initWithHold(const CGRect& hold, NSObject* data, int32_t tag);

    const CGRect& hold() const { return _hold; }
    void setHold(const CGRect& hold) { _hold = hold; }
    NSObject* data() const { return _data.get(); }
    void setData(NSObject* data) { _data = data; }
    int32_t tag() const { return _tag; }
    void setTag(int32_t tag) { _tag = tag; }

private:
    CGRect _hold = CGRectZero;
    Ref<NSObject> _data;
    int32_t _tag = 0;
};

// An area that a dragged item can be moved over (the dragging layer's targets); nothing of its own.
class KXCOveringData : public KXCTouchingData {};

// Areas handed to the hooks: each one held for the length of the call, so a hook may unregister areas.
using KXCTouchingDatas = std::vector<Ref<KXCTouchingData>>;

class KXCTouchingLayer : public CCLayer {
public:
    template <class T = KXCTouchingLayer>
    static T* node() { return obelCreate<T>(); }

    // The layer's init (content size the window's), touches on, sampling interval 1/60 s, no areas.
    bool init() override;

    // Priority 0, swallowing the touches it claims. Subclasses change only this to register elsewhere.
    void registerWithTouchDispatcher() override;

    // Begin: the areas under the point go to didTouchBeginAt (tap count below 2) or didDoubleTapAt
    // (2 or more), never both; the hook's answer claims the touch or not.
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    // Moves pass through enableSampleing; a dropped move loses its position.
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    // Ends and cancels are never sampled.
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void ccTouchCancelled(UITouch* touch, UIEvent* event) override;

    // Hooks. The two BOOL hooks answer NO here, so a bare touching layer claims nothing.
    virtual bool didDoubleTapAt(CGPoint point, const KXCTouchingDatas& datas);
    virtual bool didTouchBeginAt(CGPoint point, const KXCTouchingDatas& datas);
    virtual void didTouchMoveAt(CGPoint point) { (void)point; }
    virtual void didTouchEndAt(CGPoint point) { (void)point; }
    virtual void didTouchCancellAt(CGPoint point) { (void)point; }

    // YES when more than the sampling interval has passed since the last move passed on (measured with the
    // current touch's time stamp), storing that time; NO changes nothing. One time stamp serves every touch
    // of the layer and is not reset when a touch begins; it reads 0 until the first move, which always
    // passes.
    virtual bool enableSampleing();

    // Stores the area under its tag, replacing one already there.
    void registerTouchingData(KXCTouchingData* data);
    void unregisterTouchingDataByTag(unsigned int tag);
    virtual void resetTouching();

    // The first area (ascending tags) whose rectangle holds the point, or nil; and every such area.
    KXCTouchingData* touchingDataAtPoint(CGPoint point) const;
    KXCTouchingDatas touchingDatasAtPoint(CGPoint point) const;

    float samplingFrequency() const { return _samplingFrequency; }
    void setSamplingFrequency(float seconds) { _samplingFrequency = seconds; }
    double samplingTimestamp() const { return _samplingTimestamp; }
    std::size_t touchingDataCount() const { return _touchables.size(); }

    // The time stamp of the touch being handled (valid inside the hooks; the last touch's afterwards).
    double touchTime() const { return _touchTime; }

    // A touch's location as a GL point: its view point through the director's convertToGL.
    static CGPoint glPointOfTouch(UITouch* touch);

protected:
    float _samplingFrequency = 1.0f / 60.0f;
    double _samplingTimestamp = 0;
    bool _hasSampled = false;  // no move passed yet: the next one passes whatever its time stamp
    std::map<int32_t, Ref<KXCTouchingData>> _touchables;  // by tag, ascending
    double _touchTime = 0;
};

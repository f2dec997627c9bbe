// Touches as the view hands them to the engine: one UITouch object per finger (or mouse button) for the
// whole life of that touch, so handlers can recognise it in every phase; a UIEvent carries the time.
// Locations are in the view's points with the origin at the top left, as the window reports them;
// the director's `convertToGL` turns them into GL coordinates.
#pragma once

#include "support/NSObject.h"
#include "support/ccTypes.h"

class CCGLView;

enum UITouchPhase {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

class UITouch : public NSObject {
public:
    static UITouch* touchAt(CGPoint location, double timestamp, CCGLView* view = nullptr);

    // The location in the given view (the touch's own view: there is one view).
    CGPoint locationInView(const CCGLView* view = nullptr) const { (void)view; return _location; }
    CGPoint previousLocationInView(const CCGLView* view = nullptr) const { (void)view; return _previousLocation; }
    UITouchPhase phase() const { return _phase; }
    double timestamp() const { return _timestamp; }
    unsigned tapCount() const { return _tapCount; }
    CCGLView* view() const { return _view; }

    // Moves the touch to a new location in a new phase, keeping the old location as the previous one.
    void updateTouch(CGPoint location, UITouchPhase phase, double timestamp);
    void setTapCount(unsigned n) { _tapCount = n; }

    std::string description() const override;

private:
    CGPoint _location;
    CGPoint _previousLocation;
    UITouchPhase _phase = UITouchPhaseBegan;
    double _timestamp = 0;
    unsigned _tapCount = 1;
    CCGLView* _view = nullptr;  // not owned
};

class UIEvent : public NSObject {
public:
    static UIEvent* eventWithTimestamp(double timestamp);
    double timestamp() const { return _timestamp; }

private:
    double _timestamp = 0;
};

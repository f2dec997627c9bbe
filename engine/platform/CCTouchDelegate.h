// The view's side of touch input: the four touch phases, each a set of touches and the event. The
// director makes its touch dispatcher the GL view's touch delegate.
#pragma once

class NSSet;
class UIEvent;

class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;
    virtual void touchesBegan(NSSet* touches, UIEvent* event) = 0;
    virtual void touchesMoved(NSSet* touches, UIEvent* event) = 0;
    virtual void touchesEnded(NSSet* touches, UIEvent* event) = 0;
    virtual void touchesCancelled(NSSet* touches, UIEvent* event) = 0;
};

// The base of the library's controls that react to touches inside their own rectangle: the physics scroll
// layer, the carousel and the toggle.
//
// KXCUIControl listens to every touch at priority 127 without swallowing (so it hears touches after every
// other targeted handler and leaves them to the handlers after it), claims only touches that begin inside
// (0, 0, width, height) of its own local space, and reports down, move and up steps as inside or outside;
// each move and up carries the vector travelled since the previous reported point. Subclasses override the
// five hooks.
//
// Local points: the touch's GL point minus the position of every ancestor and of the control itself. Scale,
// rotation and anchor points are not taken into account, so the controls assume unscaled, unrotated
// ancestors placed by their lower-left corners (layers), which is how they are used.
//
// Time: moves are sampled with the touch's own time stamp (`UITouch::timestamp()`, the frame clock's
// seconds), like the touching layer. No clock the touches share can be read when a control is made, so in
// place of "the creation time" the first move a control hears always passes; later ones are measured from
// the last move passed on. `samplingTimestamp()` reads 0 until then.
//
// Touch dispatch follows the stage: entering switches user interaction on, leaving switches it off, so a
// control can be silenced on stage with setIsUserInteractionEnabled(false).
#pragma once

#include "nodes/CCLayer.h"

class UITouch;
class UIEvent;

class KXCUIControl : public CCLayer {
public:
    template <class T = KXCUIControl>
    static T* node() { return obelCreate<T>(); }

    // Hooks; point and vector in local points.
    virtual void touchDownInside(CGPoint point) { (void)point; }
    virtual void touchMoveInside(CGPoint point, CGPoint vector) { (void)point; (void)vector; }
    virtual void touchMoveOutside(CGPoint point, CGPoint vector) { (void)point; (void)vector; }
    virtual void touchUpInside(CGPoint point, CGPoint vector) { (void)point; (void)vector; }
    virtual void touchUpOutside(CGPoint point, CGPoint vector) { (void)point; (void)vector; }

    // Priority 127, not swallowing. The game's subclasses register at -128, still not swallowing.
    void registerWithTouchDispatcher() override;
    // The layer's init (content size the window's), sampling interval 1/60 s.
    bool init() override;
    void onEnter() override;
    void onExit() override;

    bool isUserInteractionEnabled() const { return _isUserInteractionEnabled; }
    // Stores the flag and registers or unregisters the control with the touch dispatcher.
    virtual void setIsUserInteractionEnabled(bool enabled);

    CGPoint pointOfControlWithTouch(UITouch* touch) const;
    // (0, 0, width, height): minimum edges inside, maximum edges outside.
    bool containsPoint(CGPoint local) const;

    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    // Reported exactly like an end.
    void ccTouchCancelled(UITouch* touch, UIEvent* event) override;

    float samplingFrequency() const { return _samplingFrequency; }
    void setSamplingFrequency(float seconds) { _samplingFrequency = seconds; }
    double samplingTimestamp() const { return _samplingTimestamp; }

    // The time stamp of the touch being handled (valid inside the hooks; the last touch's afterwards).
    double touchTime() const { return _touchTime; }

protected:
    bool _isUserInteractionEnabled = false;
    float _samplingFrequency = 1.0f / 60.0f;
    double _samplingTimestamp = 0;
    bool _hasSampled = false;  // a move has been passed on
    CGPoint _lastPoint;
    double _touchTime = 0;

private:
    void reportUp(UITouch* touch);
};

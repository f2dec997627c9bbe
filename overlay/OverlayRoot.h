// The overlay: the platform's alerts, text fields and movie picture, drawn with the engine's own nodes
// above every scene.
//
//   OverlayRoot* overlay = OverlayRoot::sharedOverlay();   // installed as the director's notification node
//   overlay->addSubview(view);                             // views use frames in view coordinates
//   overlay->handleKeyboard(event);                        // the window's key and text events
//
// The overlay is the director's notification node, so it is drawn after the running scene every frame and
// survives scene changes; it enters itself, since the director never sends it onEnter. It is freed with the
// director (end), together with everything it shows.
//
// Time: tweens and tickers run on the overlay's own clock, advanced when the overlay is drawn (the frame
// loop) and never by the engine's scheduler, so a paused director does not freeze a dialog. The clock is
// the timestamp of the frame the main loop draws (real time in a window, the fixed step headless; a
// steady clock when frames are drawn without one); tests may set their own or call `advance`.
//
// Touches: one targeted handler at `kOverlayTouchPriority`, before every game handler. A touch is claimed
// (and so swallowed) while a modal view shows, or when it lands on a view that takes touches (a text
// field); every other touch goes on to the game. Views hit-test their own buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "nodes/CCNode.h"
#include "nodes/CCTouchDelegateProtocol.h"
#include "overlay/UITextField.h"
#include "platform/GLContext.h"

class UIView;
class UITextField;

constexpr int kOverlayTouchPriority = -1000;

// Timing curves of the tweens.
enum class OverlayCurve { Linear, EaseInOut, EaseIn, EaseOut };
// The curve's value (0..1) at time fraction t (0..1): cubic Béziers (0.42,0,0.58,1), (0.42,0,1,1), (0,0,0.58,1).
float overlayCurveValue(OverlayCurve curve, float t);

class OverlayRoot : public CCNode, public CCTouchOneByOneDelegate {
public:
    // The director's overlay: its notification node when that is an overlay, else a new overlay installed
    // there (and entered).
    static OverlayRoot* sharedOverlay();
    // The installed overlay, or nullptr (makes none).
    static OverlayRoot* currentOverlay();

    OverlayRoot();
    ~OverlayRoot() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // ---- Views ---------------------------------------------------------------------------------------
    // The overlay covers the director's view: its size in points (y down for frames).
    CGSize viewSize() const;
    void addSubview(UIView* view);
    std::vector<UIView*> subviews() const;
    // Whether a modal view (an alert) shows.
    bool isModalShowing() const;
    // The node position of a frame given in view coordinates (origin top left, y down), anchor (0, 0).
    CGPoint positionForFrame(const CGRect& frame) const;
    // Whether views draw: false with no GL view (logic only, for tests and tools without a window).
    static bool canDraw();

    // ---- Time ----------------------------------------------------------------------------------------
    // Monotonic seconds; empty: the director's frame clock.
    void setClock(std::function<double()> clock);
    // Moves the overlay's time by dt seconds: tweens step, tickers run, finished tweens complete.
    void advance(double dt);
    void visit() override;

    using TaskId = uint64_t;
    // A tween on `owner` (not retained: it stops when the owner is freed): `step` gets the curve's value
    // from 0 to 1 over `duration` seconds (0: one step to 1 on the next advance), then `done(true)`.
    // Cancelled tweens get `done(false)`.
    TaskId tween(NSObject* owner, double duration, OverlayCurve curve, std::function<void(float)> step,
                 std::function<void(bool finished)> done = {});
    // A function called with dt on every advance until removed or its owner is freed.
    TaskId addTicker(NSObject* owner, std::function<void(double dt)> tick);
    void cancel(TaskId id);
    // Cancels every tween and ticker of the owner.
    void cancelAll(NSObject* owner);
    std::size_t taskCount() const { return _tasks.size(); }

    // ---- Keyboard ------------------------------------------------------------------------------------
    // Key and text events from the window; answers whether the overlay used the event. The focused field
    // hears them first, then the topmost modal view.
    bool handleKeyboard(const platform::WindowEvent& event);
    UITextField* focusedField() const { return _focused.get(); }
    // The field that hears typing (nullptr: none). Starts or stops the window's text input.
    void setFocusedField(UITextField* field);

    // ---- Touches -------------------------------------------------------------------------------------
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void ccTouchCancelled(UITouch* touch, UIEvent* event) override;

private:
    struct Task {
        TaskId id;
        WeakRef<NSObject> owner;
        bool ticker;
        double duration, elapsed;
        OverlayCurve curve;
        std::function<void(float)> step;
        std::function<void(bool)> done;
        std::function<void(double)> tick;
        bool dead;
    };
    void relayout();

    std::function<double()> _clock;
    double _lastTime = -1;
    std::vector<Task> _tasks;
    TaskId _nextId = 1;
    bool _touchRegistered = false;
    WeakRef<UITextField> _focused;
    WeakRef<UIView> _tracking;  // the view that claimed the current touch
    UITouch* _trackedTouch = nullptr;
    CGSize _lastSize{0, 0};
};

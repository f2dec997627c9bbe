/*
 * Shows views above the running scene as the director's notification node and feeds them time,
 * keys and touches. An ordinary visit measures the time passed, refits the views to the window,
 * steps the tasks and then draws, so the frame shows their results. Tweens and tickers share one
 * list: cancelling only marks an entry dead, and `advance` removes it after its loop. Input is
 * offered from the last subview backwards, and a visible modal view stops it from going further
 * down. Callbacks may remove views or add tasks, which is why references are held and functions
 * copied around the calls.
 */
#include "overlay/OverlayRoot.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCFrameClock.h"
#include "director/CCGLView.h"
#include "director/UITouch.h"
#include "nodes/CCTouchDispatcher.h"
#include "overlay/UITextField.h"
#include "overlay/UIView.h"
#include "support/CCArray.h"

namespace {

// y of the cubic Bézier (0,0) (x1,y1) (x2,y2) (1,1) at the parameter whose x is t.
float cubicBezier(float x1, float y1, float x2, float y2, float t) {
    // One coordinate of the curve. The end points are 0 and 1, so the first Bézier term vanishes
    // and the last is just s³.
    auto bez = [](float a, float b, float s) {
        const float u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // The curve gives x and y by a parameter s, while the caller knows x, so s is searched for
    // first. Thirty halvings narrow it to about 2⁻³⁰, finer than a float near 1 can show. For
    // ease-in-out at t = 0.5 the search settles at s = 0.5, and y is 0.5 too.
    float lo = 0, hi = 1, s = t;
    for (int i = 0; i < 30; ++i) {  // x(s) rises monotonically for these curves: bisection is enough
        s = (lo + hi) / 2;
        if (bez(x1, x2, s) < t) lo = s;
        else hi = s;
    }
    return bez(y1, y2, s);
}

}  // namespace

float overlayCurveValue(OverlayCurve curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The ends are returned exactly, so an animation lands on its target without rounding error
    // from the search.
    if (t == 0 || t == 1) return t;
    switch (curve) {
        case OverlayCurve::Linear: return t;
        case OverlayCurve::EaseInOut: return cubicBezier(0.42f, 0, 0.58f, 1, t);
        case OverlayCurve::EaseIn: return cubicBezier(0.42f, 0, 1, 1, t);
        case OverlayCurve::EaseOut: return cubicBezier(0, 0, 0.58f, 1, t);
    }
    return t;
}

// ---- Installation -----------------------------------------------------------------------------------------

OverlayRoot* OverlayRoot::currentOverlay() {
    // Checked first because asking for the shared director would create one.
    if (!CCDirector::hasSharedDirector()) return nullptr;
    return dynamic_cast<OverlayRoot*>(CCDirector::sharedDirector()->notificationNode());
}

OverlayRoot* OverlayRoot::sharedOverlay() {
    if (OverlayRoot* o = currentOverlay()) return o;
    CCDirector* director = CCDirector::sharedDirector();
    OverlayRoot* o = obelCreate<OverlayRoot>();
    if (!o) return nullptr;
    director->setNotificationNode(o);
    // The director never enters its notification node; the overlay does so itself. When the director
    // ends, the overlay goes with everything it shows (its pictures belong to the view that ends).
    o->onEnter();
    // The hook looks the overlay up when it runs, so it acts on whichever one is installed at that
    // moment and does nothing if there is none.
    director->registerEndHook("OverlayRoot", [] {
        if (OverlayRoot* current = currentOverlay()) {
            // Clearing the notification node may drop the last reference, so the overlay is held
            // through its own teardown.
            Ref<OverlayRoot> keep(current);
            current->onExit();
            current->cleanup();
            CCDirector::sharedDirector()->setNotificationNode(nullptr);
        }
    }, 5);
    return o;
}

OverlayRoot::OverlayRoot() = default;

OverlayRoot::~OverlayRoot() {
    // Completion handlers of tweens still running are not called: their owners go with the overlay.
    _tasks.clear();
}

bool OverlayRoot::init() {
    if (!CCNode::init()) return false;
    _lastSize = viewSize();
    setContentSize(_lastSize);
    return true;
}

void OverlayRoot::onEnter() {
    CCNode::onEnter();
    // The flag keeps a second `onEnter` from registering the same delegate twice; `onExit` clears
    // it so the overlay can enter again.
    if (!_touchRegistered && CCDirector::hasSharedDirector()) {
        if (CCTouchDispatcher* d = CCDirector::sharedDirector()->touchDispatcher()) {
            d->addTargetedDelegate(this, kOverlayTouchPriority, true);
            _touchRegistered = true;
        }
    }
}

void OverlayRoot::onExit() {
    if (_touchRegistered && CCDirector::hasSharedDirector()) {
        if (CCTouchDispatcher* d = CCDirector::sharedDirector()->touchDispatcher()) d->removeDelegate(this);
    }
    _touchRegistered = false;
    // Dropping the focus also ends SDL text input, which would otherwise stay on with no field to
    // receive it.
    setFocusedField(nullptr);
    CCNode::onExit();
}

bool OverlayRoot::canDraw() {
    return CCDirector::hasSharedDirector() && CCDirector::sharedDirector()->openGLView() != nullptr;
}

// ---- Views ------------------------------------------------------------------------------------------------

CGSize OverlayRoot::viewSize() const {
    if (!CCDirector::hasSharedDirector()) return CGSizeMake(320, 480);
    CGSize s = CCDirector::sharedDirector()->winSize();
    // The window size may still be zero, so the GL view's bounds are tried next, then 320×480.
    // Layout therefore never works with an empty size.
    if (s.width <= 0 || s.height <= 0) {
        if (CCGLView* v = CCDirector::sharedDirector()->openGLView()) s = v->bounds().size;
    }
    if (s.width <= 0 || s.height <= 0) s = CGSizeMake(320, 480);
    return s;
}

void OverlayRoot::addSubview(UIView* view) {
    if (!view) return;
    // Moved without clean-up, because the view is only changing parents and is about to be shown
    // again.
    if (view->parent()) view->removeFromParentAndCleanup(false);
    addChild(view);
}

std::vector<UIView*> OverlayRoot::subviews() const {
    std::vector<UIView*> out;
    if (CCArray* kids = children())
        for (NSObject* o : *kids)
            if (auto* v = dynamic_cast<UIView*>(o)) out.push_back(v);
    return out;
}

bool OverlayRoot::isModalShowing() const {
    for (UIView* v : subviews())
        if (v->isModal() && v->visible()) return true;
    return false;
}

CGPoint OverlayRoot::positionForFrame(const CGRect& frame) const {
    // Frames count y down from the top, nodes count it up from the bottom. In a view 480 high, a
    // frame at y 20 with height 100 gets its lower edge at 480 − 20 − 100 = 360.
    return CGPointMake(frame.origin.x, viewSize().height - frame.origin.y - frame.size.height);
}

void OverlayRoot::relayout() {
    const CGSize s = viewSize();
    if (s.width == _lastSize.width && s.height == _lastSize.height) return;
    // The old size is kept aside because it is what tells a full-view frame from the others below.
    const CGSize old = _lastSize;
    _lastSize = s;
    setContentSize(s);
    for (UIView* v : subviews()) {
        // A view that covered the whole view (a veil, a movie) covers it again; others keep their frames,
        // measured against the new height.
        const CGRect f = v->frame();
        if (f.origin.x == 0 && f.origin.y == 0 && f.size.width == old.width && f.size.height == old.height)
            v->setFrame(CGRectMake(0, 0, s.width, s.height));
        else
            v->setFrame(f);
        v->layoutSubviews();
    }
}

// ---- Time -------------------------------------------------------------------------------------------------

void OverlayRoot::setClock(std::function<double()> clock) {
    _clock = std::move(clock);
    // A negative time means no earlier reading, so the next visit measures 0 instead of the gap
    // between two unrelated clocks.
    _lastTime = -1;
}

void OverlayRoot::visit() {
    // A frame drawn once more (for a picture) shows the overlay as it stood: no time passes, no task steps.
    if (CCDirector::hasSharedDirector() && CCDirector::sharedDirector()->isRedrawing()) {
        CCNode::visit();
        return;
    }
    double now;
    if (_clock) {
        now = _clock();
    } else if (auto* d = dynamic_cast<CCDirectorDisplayLink*>(CCDirector::hasSharedDirector() ? CCDirector::sharedDirector() : nullptr);
               d && d->lastDisplayTime() > 0) {
        now = d->lastDisplayTime();  // the timestamp of the frame being drawn: the main loop's time
    } else {
        now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // The first visit counts as no time, and a clock that steps back gives 0, so tasks never run
    // backwards.
    const double dt = _lastTime < 0 ? 0 : std::max(0.0, now - _lastTime);
    _lastTime = now;
    // Layout comes before the tasks, so their steps work with the current view size.
    relayout();
    advance(dt);
    CCNode::visit();
}

OverlayRoot::TaskId OverlayRoot::tween(NSObject* owner, double duration, OverlayCurve curve,
                                       std::function<void(float)> step, std::function<void(bool)> done) {
    const TaskId id = _nextId++;
    // A negative duration counts as 0. Such a tween still waits for the next advance, where it
    // makes one step at 1 and completes.
    _tasks.push_back(Task{id, WeakRef<NSObject>(owner), false, std::max(0.0, duration), 0, curve, std::move(step),
                          std::move(done), {}, false});
    return id;
}

OverlayRoot::TaskId OverlayRoot::addTicker(NSObject* owner, std::function<void(double)> tick) {
    const TaskId id = _nextId++;
    _tasks.push_back(Task{id, WeakRef<NSObject>(owner), true, 0, 0, OverlayCurve::Linear, {}, {}, std::move(tick), false});
    return id;
}

void OverlayRoot::cancel(TaskId id) {
    for (std::size_t i = 0; i < _tasks.size(); ++i) {
        if (_tasks[i].id != id || _tasks[i].dead) continue;
        // The entry is marked and its handler moved out before the call, because `done` may add
        // tasks and so move the vector. The entry itself stays in place, which keeps the indices
        // of a running `advance` valid.
        _tasks[i].dead = true;
        auto done = std::move(_tasks[i].done);
        if (done) done(false);
        return;
    }
}

void OverlayRoot::cancelAll(NSObject* owner) {
    // The ids are collected first, since a completion handler run by `cancel` may change the list
    // being walked.
    std::vector<TaskId> ids;
    for (const Task& t : _tasks)
        if (!t.dead && t.owner.get() == owner) ids.push_back(t.id);
    for (TaskId id : ids) cancel(id);
}

void OverlayRoot::advance(double dt) {
    Ref<OverlayRoot> keep(this);
    // Tasks added while stepping start on the next advance; finished and cancelled ones go afterwards.
    const std::size_t count = _tasks.size();
    for (std::size_t i = 0; i < count && i < _tasks.size(); ++i) {
        if (_tasks[i].dead) continue;
        NSObject* owner = _tasks[i].owner.get();
        // With the owner gone, neither the step nor the completion is called, as both may refer to
        // it.
        if (!owner) {
            _tasks[i].dead = true;
            continue;
        }
        // Keeps the owner alive if its own callback releases the last outside reference.
        Ref<NSObject> keepOwner(owner);
        if (_tasks[i].ticker) {
            auto tick = _tasks[i].tick;  // a copy: the call may add tasks and move the vector
            tick(dt);
            continue;
        }
        _tasks[i].elapsed += dt;
        // A duration of 0 finishes here, before the division. A tween of 0.5 s stepped by 0.2 s
        // passes t = 0.4 and 0.8, then exactly 1 when elapsed reaches 0.6.
        const bool finished = _tasks[i].duration <= 0 || _tasks[i].elapsed >= _tasks[i].duration;
        const float t = finished ? 1.0f : static_cast<float>(_tasks[i].elapsed / _tasks[i].duration);
        auto step = _tasks[i].step;
        const OverlayCurve curve = _tasks[i].curve;
        // Marked dead before the callbacks, so a cancel from within the last step finds nothing
        // and `done` runs once, with true.
        if (finished) _tasks[i].dead = true;
        auto done = finished ? std::move(_tasks[i].done) : std::function<void(bool)>();
        if (step) step(overlayCurveValue(curve, t));
        if (done) done(true);
    }
    // Removal waits until the loop is over, because erasing earlier would shift entries not yet
    // visited.
    _tasks.erase(std::remove_if(_tasks.begin(), _tasks.end(), [](const Task& t) { return t.dead; }), _tasks.end());
}

// ---- Keyboard ---------------------------------------------------------------------------------------------

void OverlayRoot::setFocusedField(UITextField* field) {
    UITextField* old = _focused.get();
    if (old == field) return;
    // The new focus is stored before the fields are told, so a field asking for the same focus
    // again returns at once.
    _focused = field;
    if (old) old->focusChanged(false);
    if (field) field->focusChanged(true);
    // Without SDL video, as in a headless run, the focus still changes but SDL's text input is
    // left alone.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (field) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
}

bool OverlayRoot::handleKeyboard(const platform::WindowEvent& e) {
    Ref<OverlayRoot> keep(this);
    using T = platform::WindowEvent::Type;
    // The focused field gets text and unfinished input first. A key it does not use goes on to the
    // modal view below.
    if (UITextField* f = _focused.get()) {
        Ref<UITextField> keepField(f);
        if (e.type == T::TextInput) return f->insertText(e.text), true;
        if (e.type == T::TextEditing) return f->setMarkedText(e.text, e.editStart), true;
        if (e.type == T::KeyDown && f->keyDown(e.key)) return true;
    }
    if (e.type != T::KeyDown) return false;
    std::vector<UIView*> views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (!(*it)->isModal() || !(*it)->visible()) continue;
        Ref<UIView> keepView(*it);
        // The answer of the uppermost visible modal view is final, even when false: views beneath
        // it are not asked.
        return (*it)->keyDown(e.key);
    }
    return false;
}

// ---- Touches ----------------------------------------------------------------------------------------------

bool OverlayRoot::ccTouchBegan(UITouch* touch, UIEvent*) {
    const CGPoint p = touch->locationInView();
    std::vector<UIView*> views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UIView* v = *it;
        if (!v->visible()) continue;
        // The handler may take the view off the overlay, and the view is still asked below whether
        // it is modal.
        Ref<UIView> keep(v);
        const bool claimed = v->touchBegan(v->convertFromOverlay(p));
        if (claimed || v->isModal()) {
            // A modal view takes every touch, whether or not it hit one of its buttons.
            _tracking = claimed ? v : nullptr;
            // The touch is remembered even when a modal view did not claim it. `_tracking` is then
            // null, so later moves and the end of that touch reach no view.
            _trackedTouch = touch;
            return true;
        }
    }
    // Unclaimed, the touch goes on to the handlers of the scene underneath.
    return false;
}

void OverlayRoot::ccTouchMoved(UITouch* touch, UIEvent*) {
    // Other fingers are ignored, so a view follows just the touch it claimed.
    if (touch != _trackedTouch) return;
    if (UIView* v = _tracking.get()) {
        Ref<UIView> keep(v);
        v->touchMoved(v->convertFromOverlay(touch->locationInView()));
    }
}

void OverlayRoot::ccTouchEnded(UITouch* touch, UIEvent*) {
    if (touch != _trackedTouch) return;
    // Tracking is cleared before the view is told, so a handler that opens or removes views leaves
    // no stale touch behind.
    _trackedTouch = nullptr;
    if (UIView* v = _tracking.get()) {
        _tracking = nullptr;
        Ref<UIView> keep(v);
        v->touchEnded(v->convertFromOverlay(touch->locationInView()));
    }
}

void OverlayRoot::ccTouchCancelled(UITouch* touch, UIEvent*) {
    if (touch != _trackedTouch) return;
    _trackedTouch = nullptr;
    if (UIView* v = _tracking.get()) {
        _tracking = nullptr;
        Ref<UIView> keep(v);
        // The view gets no position here, since a cancelled touch must not count as a release over
        // a button.
        v->touchCancelled();
    }
}

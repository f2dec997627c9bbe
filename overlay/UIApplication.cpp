#include "overlay/UIApplication.h"

#include <chrono>
#include <thread>
#include <vector>

#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCFrameClock.h"
#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"
#include "overlay/UIWindow.h"
#include "platform/AudioDevice.h"
#include "platform/FrameTimer.h"
#include "platform/GLContext.h"
#include "platform/HTTP.h"
#include "platform/WallClock.h"
#include "support/NSNotificationCenter.h"
#include "support/SharedInstances.h"

namespace {
UIApplication* gShared = nullptr;

// Set by the signal handlers, read and cleared by the run loop.
volatile std::sig_atomic_t gTerminateSignal = 0;
volatile std::sig_atomic_t gMemorySignal = 0;

extern "C" void onTerminateSignal(int) { gTerminateSignal = 1; }
extern "C" void onMemorySignal(int) { gMemorySignal = 1; }

struct SavedHandler {
    int signal;
    struct sigaction action;
    bool saved;
};
SavedHandler gSaved[] = {{SIGTERM, {}, false}, {SIGINT, {}, false}, {SIGUSR1, {}, false}};
}  // namespace

UIApplication* UIApplication::sharedApplication() {
    if (!gShared) {
        gShared = new UIApplication();
        SharedInstances::registerReset("UIApplication", 95, [] {
            UIApplication* app = gShared;
            gShared = nullptr;
            if (app) app->release();
        });
    }
    return gShared;
}

bool UIApplication::hasSharedApplication() { return gShared != nullptr; }

UIApplication::UIApplication() = default;

UIApplication::~UIApplication() {
    _touchInput.reset();
    if (_keyWindow) _keyWindow->release();
}

void UIApplication::setKeyWindow(UIWindow* window) {
    if (window == _keyWindow) return;
    if (window) window->retain();
    if (_keyWindow) _keyWindow->release();
    _keyWindow = window;
    _windowConnected = false;
    _touchInput.reset();
}

void UIApplication::post(const char* name) {
    NSNotificationCenter::defaultCenter()->postNotificationName(name, this);
}

bool UIApplication::launch(NSDictionary* options) {
    if (_launched) return true;
    _launched = true;
    _state = UIApplicationState::Inactive;
    const bool answer = _delegate ? _delegate->applicationDidFinishLaunchingWithOptions(this, options) : true;
    post("UIApplicationDidFinishLaunchingNotification");
    // The window shows: its first layout gives the director its first projection.
    if (_keyWindow) _keyWindow->layoutIfNeeded();
    connectWindow();
    becomeActive();
    return answer;
}

void UIApplication::becomeActive() {
    if (_terminated || _state == UIApplicationState::Active) return;
    if (_state == UIApplicationState::Background) enterForeground();
    _state = UIApplicationState::Active;
    if (_delegate) _delegate->applicationDidBecomeActive(this);
    post("UIApplicationDidBecomeActiveNotification");
}

void UIApplication::resignActive() {
    if (_terminated || _state != UIApplicationState::Active) return;
    _state = UIApplicationState::Inactive;
    if (_delegate) _delegate->applicationWillResignActive(this);
    post("UIApplicationWillResignActiveNotification");
}

void UIApplication::enterBackground() {
    if (_terminated || _state == UIApplicationState::Background) return;
    resignActive();
    _state = UIApplicationState::Background;
    if (_delegate) _delegate->applicationDidEnterBackground(this);
    post("UIApplicationDidEnterBackgroundNotification");
}

void UIApplication::enterForeground() {
    if (_terminated || _state != UIApplicationState::Background) return;
    _state = UIApplicationState::Inactive;
    if (_delegate) _delegate->applicationWillEnterForeground(this);
    post("UIApplicationWillEnterForegroundNotification");
}

void UIApplication::receiveMemoryWarning() {
    if (_terminated) return;
    if (_delegate) _delegate->applicationDidReceiveMemoryWarning(this);
    post("UIApplicationDidReceiveMemoryWarningNotification");
}

void UIApplication::significantTimeChange() {
    if (_terminated) return;
    if (_delegate) _delegate->applicationSignificantTimeChange(this);
    post("UIApplicationSignificantTimeChangeNotification");
}

void UIApplication::terminateNow(int code) {
    if (_terminated) return;
    _exitCode = code;
    resignActive();
    _terminated = true;
    _terminateRequested = true;
    // The window's view goes with the director: stop reading its events first.
    _touchInput.reset();
    _windowConnected = false;
    if (_delegate) _delegate->applicationWillTerminate(this);
    post("UIApplicationWillTerminateNotification");
}

void UIApplication::handleWindowEvent(const platform::WindowEvent& event) {
    using T = platform::WindowEvent::Type;
    switch (event.type) {
        case T::FocusGained: becomeActive(); break;
        case T::FocusLost: resignActive(); break;
        case T::Minimized: enterBackground(); break;
        case T::Restored: enterForeground(); break;
        case T::CloseRequested: terminate(0); break;
        default: break;
    }
}

bool UIApplication::checkClock(double wallNow, double steadyNow) {
    if (!_hasClock) {
        _hasClock = true;
        _lastWall = wallNow, _lastSteady = steadyNow;
        return false;
    }
    const double drift = (wallNow - _lastWall) - (steadyNow - _lastSteady);
    _lastWall = wallNow, _lastSteady = steadyNow;
    if (drift > kClockJumpTolerance || drift < -kClockJumpTolerance) {
        significantTimeChange();
        return true;
    }
    return false;
}

bool UIApplication::handleSignals() {
    bool any = false;
    if (gTerminateSignal) {
        gTerminateSignal = 0;
        terminate(0);
        any = true;
    }
    if (gMemorySignal) {
        gMemorySignal = 0;
        receiveMemoryWarning();
        any = true;
    }
    return any;
}

void UIApplication::installSignalHandlers() {
    for (SavedHandler& h : gSaved) {
        struct sigaction sa {};
        sa.sa_handler = h.signal == SIGUSR1 ? onMemorySignal : onTerminateSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        if (!h.saved) h.saved = sigaction(h.signal, &sa, &h.action) == 0;
        else sigaction(h.signal, &sa, nullptr);
    }
}

void UIApplication::restoreSignalHandlers() {
    for (SavedHandler& h : gSaved) {
        if (h.saved) sigaction(h.signal, &h.action, nullptr);
        h.saved = false;
    }
    gTerminateSignal = 0;
    gMemorySignal = 0;
}

// The window's events: life-cycle kinds are queued for the loop (never acted on while the view is
// inside its own event polling), pointers become touches, keys go to the overlay.
void UIApplication::connectWindow() {
    if (_terminated || _windowConnected || !_keyWindow || !_keyWindow->contentView()) return;
    CCGLView* view = _keyWindow->contentView();
    _touchInput = std::make_unique<CCTouchInput>(view);
    CCGLView::WindowCallbacks callbacks;
    callbacks.pointer = [this](const platform::WindowEvent& e) {
        if (_touchInput) _touchInput->handlePointer(e);
    };
    callbacks.keyboard = [](const platform::WindowEvent& e) { OverlayRoot::sharedOverlay()->handleKeyboard(e); };
    auto queue = [this](platform::WindowEvent::Type type) {
        return [this, type] {
            platform::WindowEvent e{type};
            _pending.push_back(e);
        };
    };
    using T = platform::WindowEvent::Type;
    callbacks.focusGained = queue(T::FocusGained);
    callbacks.focusLost = queue(T::FocusLost);
    callbacks.minimized = queue(T::Minimized);
    callbacks.restored = queue(T::Restored);
    callbacks.closeRequested = queue(T::CloseRequested);
    view->setWindowCallbacks(callbacks);
    _windowConnected = true;
}

bool UIApplication::pumpEvents() {
    connectWindow();
    CCGLView* view = _keyWindow && _windowConnected ? _keyWindow->contentView() : nullptr;
    if (!view) return !_terminateRequested;
    _pending.clear();
    if (!view->processEvents()) terminate(0);
    // Acted on after the polling, never while the view is inside it.
    const std::vector<platform::WindowEvent> events = std::move(_pending);
    _pending.clear();
    for (const platform::WindowEvent& e : events) handleWindowEvent(e);
    return !_terminateRequested;
}

int UIApplication::run(const UIApplicationRunOptions& options) {
    Ref<UIApplication> keep(this);
    // Fixed-step frames carry the sound too: a silent output and the music players opened from here on
    // (the launch opens the audio manager) are mixed and serviced after each frame instead of on clocks of
    // their own, so a track's end falls on the same frame in every run. Real time keeps its threads.
    const bool audioFollowedFrames = platform::audioFollowsFrames();
    if (options.fixedStep) platform::setAudioFollowsFrames(true);
    {
        AutoreleasePool pool;
        launch(nullptr);
        if (options.afterLaunch) options.afterLaunch();
        // An alert raised while the application launched had no view to load its box in, and a run's
        // recorders were not yet listening: both are put right before the first frame.
        UIAlertView::finishAlertsShownWithoutView();
    }
    auto* link = dynamic_cast<CCDirectorDisplayLink*>(CCDirector::hasSharedDirector() ? CCDirector::sharedDirector()
                                                                                       : nullptr);
    double audioStep = 0;
    if (link && options.fixedStep) {
        CCManualFrameClock* clock = CCManualFrameClock::clock();
        if (options.fixedStepSeconds > 0) clock->setFixedTimestep(options.fixedStepSeconds);
        link->setFrameClock(clock);
        audioStep = clock->fixedTimestep();
        // The sound of each step is mixed as the frame that ends it begins, after everything stamped with
        // the step's start (its frame, the touches and the work handed back before the next), and what the
        // players find in it (a track's end) reaches its listeners then, stamped with the step's start.
        link->setBeforeTimeMoves([audioStep] { platform::advanceAudio(audioStep); });
    }
    bool beforeTerminateCalled = false;
    while (!_terminated) {
        AutoreleasePool pool;
        pumpEvents();
        handleSignals();
        // Fixed-step frames follow their own clock: however long the process waits between two of them
        // (a busy machine, a debugger, a sanitizer), the next one counts one step, so a run gives the same
        // game whatever the machine does.
        if (!options.fixedStep) checkClock(platform::wallClockNow(), platform::FrameTimer::steadyNow());
        if (_terminateRequested) {
            if (!beforeTerminateCalled && options.beforeTerminate) options.beforeTerminate();
            beforeTerminateCalled = true;
            terminateNow(_exitCode);
            break;
        }
        if (_keyWindow) _keyWindow->layoutIfNeeded();
        if (options.beforeFrame) options.beforeFrame(_frames + 1);
        if (link && link->runFrame()) {
            ++_frames;
            if (options.afterFrame) options.afterFrame(_frames);
            if (options.maxFrames >= 0 && _frames >= options.maxFrames) terminate(0);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(kIdlePoll));
        }
    }
    if (audioStep > 0 && CCDirector::hasSharedDirector())
        if (auto* director = dynamic_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector()))
            director->setBeforeTimeMoves({});
    platform::setAudioFollowsFrames(audioFollowedFrames);
    return _exitCode;
}

int UIApplicationMain(int argc, char** argv, const std::function<UIApplicationDelegate*()>& makeDelegate,
                      const UIApplicationRunOptions& options) {
    (void)argc, (void)argv;
    std::unique_ptr<UIApplicationDelegate> delegate(makeDelegate ? makeDelegate() : nullptr);
    UIApplication* app = UIApplication::sharedApplication();
    app->setDelegate(delegate.get());
    UIApplication::installSignalHandlers();
    const int code = app->run(options);
    UIApplication::restoreSignalHandlers();
    app->setDelegate(nullptr);
    delegate.reset();
    // Requests still in flight are cut short; the process does not wait for a slow server.
    platform::shutdownWorkers(std::chrono::seconds(2));
    return code;
}

// The application object: its delegate, its life-cycle state, the icon badge and the run loop that turns
// the window's events, signals and clock changes into the delegate's life-cycle calls.
//
//   int main(int argc, char** argv) {
//       AutoreleasePool pool;
//       UIApplicationRunOptions run;  run.maxFrames = 90;            // headless: 90 frames, then quit
//       return UIApplicationMain(argc, argv, [] { return new AppDelegate; }, run);
//   }
//
// Life cycle (each step calls the delegate, then posts the platform notification of the same name, e.g.
// "UIApplicationDidBecomeActiveNotification"):
//   launch        didFinishLaunching, the key window laid out (the director's first projection), active
//   focus gained  (from the background: willEnterForeground) didBecomeActive
//   focus lost    willResignActive                                  (inactive)
//   minimised     willResignActive when active, didEnterBackground  (background)
//   restored      willEnterForeground                               (inactive until focus comes back)
//   close, SIGTERM, SIGINT, terminate(code)   willResignActive when active, then willTerminate; the loop ends
//   SIGUSR1       didReceiveMemoryWarning (the memory-pressure signal of this platform)
//   wall clock jumps by more than kClockJumpTolerance against the steady clock: significantTimeChange
//                 (real-time frames only: fixed-step frames never count wall time, and a stall of the
//                 process between two of them looks like a jump, which would make the run's next frame
//                 count no time and the run depend on how busy the machine is)
// Signal handlers only set a flag; the run loop acts on it between frames, on the main thread.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GLContext.h"
#include "support/NSObject.h"

class NSData;
class NSDictionary;
class UIApplication;
class UIWindow;
class CCTouchInput;

enum class UIApplicationState { Active, Inactive, Background };

// Remote-notification types (a mask).
enum : uint32_t {
    UIRemoteNotificationTypeBadge = 1,
    UIRemoteNotificationTypeSound = 2,
    UIRemoteNotificationTypeAlert = 4,
};

// What the application tells its delegate. Every operation is optional: the defaults do nothing and
// answer the "not implemented" value.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication* app, NSDictionary* options) {
        (void)app, (void)options;
        return true;
    }
    virtual void applicationDidBecomeActive(UIApplication*) {}
    virtual void applicationWillResignActive(UIApplication*) {}
    virtual void applicationDidEnterBackground(UIApplication*) {}
    virtual void applicationWillEnterForeground(UIApplication*) {}
    virtual void applicationWillTerminate(UIApplication*) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication*) {}
    virtual void applicationSignificantTimeChange(UIApplication*) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication*, NSData* token) {
        (void)token;
    }
    virtual bool applicationHandleOpenURL(UIApplication*, const std::string& url) { (void)url; return false; }
    virtual bool applicationOpenURLSourceApplicationAnnotation(UIApplication*, const std::string& url,
                                                               const std::string& sourceApplication,
                                                               NSObject* annotation) {
        (void)url, (void)sourceApplication, (void)annotation;
        return false;
    }
};

struct UIApplicationRunOptions {
    // Frames of exactly the animation interval, drawn as fast as they can be (headless runs and tests);
    // otherwise real time. Fixed-step frames take no notice of the wall clock.
    bool fixedStep = false;
    // Frames drawn before the application terminates itself (< 0: no limit).
    long maxFrames = -1;
    // Seconds per refresh of the fixed steps (0: 1/60 s).
    double fixedStepSeconds = 0;
    // Once, right after the launch (the first scene is set, nothing is drawn yet).
    std::function<void()> afterLaunch;
    // Before each frame is drawn, with the number it will have.
    std::function<void(long frame)> beforeFrame;
    // After every drawn frame, with its number (1 for the first frame of the loop).
    std::function<void(long frame)> afterFrame;
    // Once, when the loop is about to terminate the application (the last frame is still on screen).
    std::function<void()> beforeTerminate;
};

class UIApplication : public NSObject {
public:
    // Steady and wall clock apart by more than this many seconds: the wall clock was set.
    static constexpr double kClockJumpTolerance = 2.0;
    // Seconds slept between polls while nothing animates.
    static constexpr double kIdlePoll = 0.02;

    // The one application object, made on first use; torn down by the shared-instance reset.
    static UIApplication* sharedApplication();
    static bool hasSharedApplication();

    UIApplication();
    ~UIApplication() override;

    // The delegate (not owned; UIApplicationMain owns the one it makes).
    UIApplicationDelegate* delegate() const { return _delegate; }
    void setDelegate(UIApplicationDelegate* d) { _delegate = d; }
    UIApplicationState applicationState() const { return _state; }
    bool isLaunched() const { return _launched; }

    // The key window (retained), set by UIWindow::makeKeyAndVisible.
    UIWindow* keyWindow() const { return _keyWindow; }
    void setKeyWindow(UIWindow* window);

    int32_t applicationIconBadgeNumber() const { return _badge; }
    void setApplicationIconBadgeNumber(int32_t n) { _badge = n; }
    // A desktop has no push service: the mask is kept and no token ever arrives.
    void registerForRemoteNotificationTypes(uint32_t mask) { _remoteTypes = mask; }
    uint32_t enabledRemoteNotificationTypes() const { return _remoteTypes; }

    // ---- Life-cycle transitions (the run loop calls these; tests drive them directly) -----------------
    // didFinishLaunching, then the key window's first layout, then becoming active. Answers the
    // delegate's answer.
    bool launch(NSDictionary* options = nullptr);
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    void significantTimeChange();
    // Resigns when active, then willTerminate; once only. The run loop ends with `code`.
    void terminateNow(int code = 0);
    // Asks the run loop to terminate at its next turn (safe from inside a frame or a callback).
    void terminate(int code = 0) { _terminateRequested = true, _exitCode = code; }
    bool isTerminated() const { return _terminated; }
    bool isTerminateRequested() const { return _terminateRequested; }
    int exitCode() const { return _exitCode; }

    // One window event: focus, minimise, restore and close become transitions; other kinds are ignored.
    void handleWindowEvent(const platform::WindowEvent& event);
    // Compares the wall clock's advance with the steady clock's since the last check and reports a jump.
    // Answers whether one was reported. The first call only records.
    bool checkClock(double wallNow, double steadyNow);
    // Polls the key window's view once and acts on its life-cycle events; answers false once the window
    // was closed. Connects the window's callbacks first when needed.
    bool pumpEvents();
    // Acts on the signal flags (termination first). Answers whether any was set.
    bool handleSignals();

    // ---- Run loop ---------------------------------------------------------------------------------------
    // Launches, then polls the key window's events, acts on signals and clock jumps and draws a frame
    // whenever the director animates, until terminated. Answers the exit code.
    int run(const UIApplicationRunOptions& options);
    // Frames drawn by `run` so far.
    long framesDrawn() const { return _frames; }
    // The touches made from the window's pointer events (nullptr before the key window has a view).
    CCTouchInput* touchInput() const { return _touchInput.get(); }

    // Installs the handlers of SIGTERM, SIGINT (terminate) and SIGUSR1 (memory warning); they only set
    // flags. Tests raise the signals and call `handleSignals`.
    static void installSignalHandlers();
    static void restoreSignalHandlers();

private:
    void post(const char* name);
    void connectWindow();

    UIApplicationDelegate* _delegate = nullptr;
    UIApplicationState _state = UIApplicationState::Inactive;
    bool _launched = false;
    bool _terminated = false;
    bool _terminateRequested = false;
    int _exitCode = 0;
    int32_t _badge = 0;
    uint32_t _remoteTypes = 0;
    UIWindow* _keyWindow = nullptr;  // retained
    std::unique_ptr<CCTouchInput> _touchInput;
    bool _windowConnected = false;
    std::vector<platform::WindowEvent> _pending;  // life-cycle events from the last poll
    bool _hasClock = false;
    double _lastWall = 0, _lastSteady = 0;
    long _frames = 0;
};

// Makes the delegate (owned until the function returns), runs the application and answers its exit code.
// The arguments are kept for the platform; the program parses its own options before.
int UIApplicationMain(int argc, char** argv, const std::function<UIApplicationDelegate*()>& makeDelegate,
                      const UIApplicationRunOptions& options = {});

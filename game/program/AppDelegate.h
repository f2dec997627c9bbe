// The application delegate: start-up (archives, saved state, sound, window, GL view, director and the
// engine's settings) and the answers to the life-cycle events.
//
//   UIApplicationMain(argc, argv, [] { return new AppDelegate; }, runOptions);
//
// Start-up runs its steps in a fixed order, each a virtual step so that tests can record the order:
//   setAudioResignBehavior, openArchives ("map.ar", then "image.ar"), loadSavedState, createSoundManager,
//   createWindow, createGLView, setUpDirector, setTextureFormat, setFileSuffixes, setPVRAlpha,
//   createNavigationController, showWindow, registerForRemoteNotifications.
// No scene is run there: the GL view's first layout gives the director its first projection, and the
// navigation controller, as the director's delegate, runs the pre-loading scene then.
//
// Each activation: `updateEtc` (pushed messages, the statistics session, local notifications cancelled,
// badge 0), "notification_app_enter_foreground", the director restarted, the purchase front's delegate
// set, and on odd-numbered activations the full-screen advertising hook. Each resignation:
// "notification_app_enter_background", the saved state written, the director stopped and paused. The
// background: the full-lives reminder "obel_notification" when its switch is on and lives are missing.
// Termination: the view taken out of the window, the director ended, the archives closed, the saved-state
// manager ended.
//
// Settings: the usage-analytics application key is OBEL_ANALYTICS_APP_KEY (default kDefaultAnalyticsAppKey).
#pragma once

#include <cstdint>
#include <string>

#include "meta/KXScoredb.h"
#include "meta/zozedIAPSales.h"
#include "overlay/UIAlertView.h"
#include "overlay/UIApplication.h"
#include "support/NSObject.h"

class CCDirector;
class CCGLView;
class MyNavigationController;
class RootViewController;
class UIWindow;

class AppDelegate : public NSObject,
                    public UIApplicationDelegate,
                    public KXScoredbDelegate,
                    public zozedIAPSalesDelegate,
                    public UIAlertViewDelegate {
public:
    static constexpr const char* kDefaultAnalyticsAppKey = "K4RTG8HLQZ3CNW6JYE2A";
    static constexpr const char* kReminderIdentifier = "obel_notification";
    static constexpr const char* kReminderBodyKey = "local_notifaction";
    static constexpr const char* kReminderAction = "Go!Go!Go!";
    static constexpr const char* kEnterForegroundNotification = "notification_app_enter_foreground";
    static constexpr const char* kEnterBackgroundNotification = "notification_app_enter_background";
    static constexpr int kShareGiftAlertTag = 1002;
    static constexpr int kSaveAndQuitAlertTag = 1003;

    AppDelegate();
    ~AppDelegate() override;

    // The analytics application key setting.
    static std::string analyticsAppKey();
    // Calls of applicationDidBecomeActive in this process.
    static int32_t activationCount();
    static void resetActivationCount();

    // ---- UIApplicationDelegate ----------------------------------------------------------------------
    bool applicationDidFinishLaunchingWithOptions(UIApplication* app, NSDictionary* options) override;
    void applicationDidBecomeActive(UIApplication* app) override;
    void applicationWillResignActive(UIApplication* app) override;
    void applicationDidEnterBackground(UIApplication* app) override;
    void applicationWillEnterForeground(UIApplication*) override {}
    void applicationWillTerminate(UIApplication* app) override;
    void applicationDidReceiveMemoryWarning(UIApplication* app) override;
    void applicationSignificantTimeChange(UIApplication* app) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication* app, NSData* token) override;
    // Every URL is accepted and nothing else happens.
    bool applicationHandleOpenURL(UIApplication*, const std::string&) override { return true; }
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication*, const std::string&, const std::string&,
                                                       NSObject*) override {
        return true;
    }

    // The work of each activation.
    void updateEtc();
    // UIAlertViewDelegate: tag 1002 (any button) sends the sharing gift; tag 1003, button 1, writes the
    // saved state and ends the application with exit code 0.
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    void gameCenterLogin();
    void getFriendList();

    // ---- Accessors ----------------------------------------------------------------------------------
    UIWindow* window() const { return _window.get(); }
    void setWindow(UIWindow* w);
    RootViewController* viewController() const { return _viewController.get(); }
    void setViewController(RootViewController* c);
    RootViewController* rootViewController() const { return viewController(); }
    CCDirector* director() const { return _director; }

    // What start-up made (tests and the program).
    UIWindow* startupWindow() const { return window_.get(); }
    MyNavigationController* navController() const { return navController_.get(); }
    CCGLView* glView() const { return glView_.get(); }

protected:
    // ---- Start-up steps, in their order ----------------------------------------------------------------
    virtual void setAudioResignBehavior();
    virtual void openArchives();
    // Opens one archive through the one archive-path function.
    virtual bool openArchive(const std::string& name);
    virtual void loadSavedState();
    virtual void createSoundManager();
    virtual void createWindow();
    virtual void createGLView();
    virtual void setUpDirector();
    virtual void setTextureFormat();
    virtual void setFileSuffixes();
    virtual void setPVRAlpha();
    virtual void createNavigationController();
    virtual void showWindow();
    virtual void registerForRemoteNotifications();
    // The navigation controller start-up makes (tests make one that records the first scene).
    virtual MyNavigationController* makeNavigationController();

    Ref<UIWindow> window_;
    Ref<MyNavigationController> navController_;
    CCDirector* director_ = nullptr;  // the shared director, not retained
    Ref<CCGLView> glView_;

private:
    // The properties start-up never fills (`window`, `viewController`, `director`).
    Ref<UIWindow> _window;
    Ref<RootViewController> _viewController;
    CCDirector* _director = nullptr;
};

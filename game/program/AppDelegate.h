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
// Purchases and server scores: `sales` grants the goods of a completed purchase (product table below) and
// asks the game's server for the purchase gift; `didReciveScores` merges the score records the score
// database returns (request type 4) into the save, raises the highest opened world-map level and sends
// back the local records that beat the server's (request type 1). Each writes the save once (one
// GameDataManager::Transaction). The server's records are outside data: only an array of dictionaries
// under "r" is read, and of it only records whose "l" is a decimal level 1 … kMaxRecordLevel, "c" an
// integer score 0 … int32 maximum and "t" an integer 0 … 3; a reply that is not a JSON object, or whose
// "r" is no array, changes nothing.
//
//   app->sales(front, "com.quillaby.iphone.quillabyobel2");   // +11358 gold, "notification_iap_success"
//   app->didReciveScores(replyBytes);                          // {"m": 4, "r": [{"l": "3", "c": 900, "t": 2}]}
//
// Settings: the usage-analytics application key is OBEL_ANALYTICS_APP_KEY (default kDefaultAnalyticsAppKey).
#pragma once

#include <cstdint>
#include <string>

#include "app/GameSaveInfos.h"
#include "app/KXScoredb.h"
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

    // Purchases: the identifiers are kProductPrefix followed by the product number 1 … kProductCount.
    static constexpr const char* kProductPrefix = "com.quillaby.iphone.quillabyobel";
    static constexpr int kProductCount = 10;
    static constexpr const char* kPurchaseNotification = "notification_iap_success";
    static constexpr const char* kPurchaseGiftName = "chong600";
    // Gold of products 1 … 4, in product order.
    static constexpr int32_t kProductGold[4] = {2000, 11358, 273388, 4288};
    // Score merge: the highest world-map level that can be opened, the highest level number a server
    // record may name (classic records share the table), and the request types of the score database.
    static constexpr int32_t kMaxOpenedLevel = 75;
    static constexpr int32_t kMaxRecordLevel = static_cast<int32_t>(GameSaveInfos::kMaxLevelRecords);
    static constexpr int32_t kScoreUploadRequest = 1;
    static constexpr int32_t kAllScoresReply = 4;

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
    // Asks the friends wrapper for the player's friends (virtual: tests count the requests).
    virtual void getFriendList();

    // ---- Purchases and server scores -------------------------------------------------------------------
    // zozedIAPSalesDelegate: grants the goods of the product `didCancelVerify` names (nothing for an
    // identifier outside the table), then asks for the purchase gift over the running scene.
    void sales(zozedIAPSales* front, const std::string& didCancelVerify) override;
    // KXScoredbDelegate: type 1 (the answer to the upload) asks for the friend list; type 4 merges.
    void didReciveScores(NSData* reply) override;
    // nm_maxUnlockLevel = min(highest level of a starred record + 1, kMaxOpenedLevel); 1 with no starred
    // record. Writes nothing: the caller saves.
    void setMaxUnlock();
    // The client of the last score upload (nil before the first): its request is `lastRequest()`.
    KXScoredb* lastScoreUpload() const { return _scoreUpload.get(); }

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
    Ref<KXScoredb> _scoreUpload;

    // The goods of product 1 … kProductCount, saved (the caller holds the transaction).
    void grantProduct(int product);
    // Merges validated server records (by level key) into the save; true when an upload is needed.
    bool mergeScoreRecords(NSMutableDictionary* server);
    void uploadScores();
};

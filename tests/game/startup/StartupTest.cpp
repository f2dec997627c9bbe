// The application shell: the start-up order, the first scene from the director's first projection, the
// answers to the life-cycle events (activation, resignation, background, termination, memory warnings,
// clock jumps, signals) and the program's options.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "KXPushNotification/KXLocalNotification.h"
#include "KXPushNotification/KXPushNotificationManager.h"
#include "TempAppHome.h"
#include "app/ArchiveLoader.h"
#include "menu/Girl.h"
#include "support/CCArray.h"
#include "app/GameDataManager.h"
#include "app/LifeInfo.h"
#include "app/Localized.h"
#include "app/MapDiffcultyReader.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCGLView.h"
#include "map/BigMapLayer.h"
#include "menu/MenuScene.h"
#include "meta/BulletinLoadingLayer.h"
#include "meta/FaceBook.h"
#include "app/KXScoredb.h"
#include "meta/zozedIAPSales.h"
#include "nodes/CCScene.h"
#include "overlay/UIAlertView.h"
#include "overlay/UIApplication.h"
#include "overlay/UIWindow.h"
#include "platform/AudioDevice.h"
#include "platform/DeviceProfile.h"
#include "platform/GLContext.h"
#include "platform/WallClock.h"
#include "program/AppDelegate.h"
#include "harness/LaunchOptions.h"
#include "program/MyNavigationController.h"
#include "program/Logo2Scene.h"
#include "program/PreLoadingScene.h"
#include "program/RootViewController.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace {

// Start-up with every step recorded (the step runs as in the game), plus the other delegate calls.
class RecordingAppDelegate : public AppDelegate {
public:
    // Filled by the protected start-up overrides below, in the order they are entered; the public
    // application calls go to the separate list, so that each order can be compared by itself.
    std::vector<std::string> steps;
    std::vector<std::string> calls;
    // Taken at the very end of the launching call. It tells a scene run by launching itself from
    // one run by the layout that follows.
    bool sceneRanDuringLaunch = false;

    // The base class does the real launch between the two recordings. Its answer is kept and
    // passed on, because the scene can be looked at only after the base has returned.
    bool applicationDidFinishLaunchingWithOptions(UIApplication* app, NSDictionary* options) override {
        calls.push_back("didFinishLaunching");
        const bool answer = AppDelegate::applicationDidFinishLaunchingWithOptions(app, options);
        sceneRanDuringLaunch = CCDirector::sharedDirector()->runningScene() != nullptr;
        return answer;
    }
    // Like the overrides after it, notes the call before handing it to the base class, so a call
    // made from inside the base's work would stand later in the list.
    void applicationDidBecomeActive(UIApplication* app) override {
        calls.push_back("didBecomeActive");
        AppDelegate::applicationDidBecomeActive(app);
    }
    void applicationWillResignActive(UIApplication* app) override {
        calls.push_back("willResignActive");
        AppDelegate::applicationWillResignActive(app);
    }
    void applicationDidEnterBackground(UIApplication* app) override {
        calls.push_back("didEnterBackground");
        AppDelegate::applicationDidEnterBackground(app);
    }
    void applicationWillEnterForeground(UIApplication* app) override {
        calls.push_back("willEnterForeground");
        AppDelegate::applicationWillEnterForeground(app);
    }
    void applicationWillTerminate(UIApplication* app) override {
        calls.push_back("willTerminate");
        AppDelegate::applicationWillTerminate(app);
    }
    void applicationDidReceiveMemoryWarning(UIApplication* app) override {
        calls.push_back("memoryWarning");
        AppDelegate::applicationDidReceiveMemoryWarning(app);
    }
    void applicationSignificantTimeChange(UIApplication* app) override {
        calls.push_back("timeChange");
        AppDelegate::applicationSignificantTimeChange(app);
    }

protected:
    // The comma operator makes the recording finish before the base step starts. Steps that a base
    // step calls in turn are therefore listed after it, as the archive names are after "archives".
    void setAudioResignBehavior() override { step("audio resign behaviour"), AppDelegate::setAudioResignBehavior(); }
    void openArchives() override { step("archives"), AppDelegate::openArchives(); }
    // The base openArchives comes back here through the virtual call, once for each archive, which
    // is how the three "open ..." entries get into the list. The base's answer must be returned
    // unchanged, since the start-up receives it.
    bool openArchive(const std::string& name) override {
        step("open " + name);
        return AppDelegate::openArchive(name);
    }
    void loadSavedState() override { step("saved state"), AppDelegate::loadSavedState(); }
    void createSoundManager() override { step("sound manager"), AppDelegate::createSoundManager(); }
    void createWindow() override { step("window"), AppDelegate::createWindow(); }
    void createGLView() override { step("GL view"), AppDelegate::createGLView(); }
    void setUpDirector() override { step("director"), AppDelegate::setUpDirector(); }
    void setTextureFormat() override { step("texture format"), AppDelegate::setTextureFormat(); }
    void setFileSuffixes() override { step("file suffixes"), AppDelegate::setFileSuffixes(); }
    void setPVRAlpha() override { step("PVR alpha"), AppDelegate::setPVRAlpha(); }
    void createNavigationController() override { step("navigation controller"), AppDelegate::createNavigationController(); }
    void showWindow() override { step("window shown"), AppDelegate::showWindow(); }
    void registerForRemoteNotifications() override {
        step("remote notifications"), AppDelegate::registerForRemoteNotifications();
    }

private:
    void step(const std::string& name) { steps.push_back(name); }
};

// Counts the full-screen advertising hook.
class RecordingRootViewController : public RootViewController {
public:
    int fullscreenAds = 0;
    // Leaves the base class out on purpose of the count: the call is noted and no advertisement
    // code runs.
    void showFullscreenAd() override { ++fullscreenAds; }
};

// Counts the notifications of the given names.
class NotificationCounter : public NSObject {
public:
    // Names in the order they were heard, repeats included, so a test can check both how often a
    // notice was posted and which came last.
    std::vector<std::string> seen;
    // The centre hands the notification over as a plain NSObject; the cast holds because this
    // method is registered nowhere but in observe().
    void heard(NSObject* n) { seen.push_back(static_cast<NSNotification*>(n)->name()); }
    // The null last argument names no particular sender, so the notice is heard whoever posts it.
    void observe(const char* name) {
        NSNotificationCenter::defaultCenter()->addObserver(this, notification_selector(NotificationCounter::heard),
                                                            name, nullptr);
    }
    // A counter lives on a test's stack while the notification centre outlives it. Without the
    // removal a later notice could be sent to a destroyed object.
    ~NotificationCounter() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }
};

// The ".ar" files this process holds open.
int openArchiveDescriptors() {
    // Counts descriptors and not distinct files: an archive opened twice would count as two. The
    // answer is -1 if the descriptor folder can't be read, which no expected count equals.
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    while (dirent* e = ::readdir(dir)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        // readlink writes no terminating zero, so one byte of the buffer is held back for the one
        // added below.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        // Skips failed reads, which answer -1 and include the "." and ".." entries, and targets of
        // three characters or fewer, which can't hold a file name in front of ".ar".
        if (n <= 3) continue;
        target[n] = 0;
        if (std::string(target).ends_with(".ar")) ++count;
    }
    ::closedir(dir);
    return count;
}

// Gives each test a fresh home folder, a phone profile and a recording delegate, and takes the
// shared managers down afterwards. Nothing is launched in SetUp: a test calls launch() itself,
// after preparing whatever must be in place before the first activation.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The count is static and survives from one test to the next; the advertising test depends
        // on it starting from zero.
        AppDelegate::resetActivationCount();
        // Has to come before a launch, because the GL view is created during the start-up steps.
        CCGLView::setContextDefaults(true, "startup test");
        app = UIApplication::sharedApplication();
        app->setDelegate(&delegate);
    }
    void TearDown() override {
        // The application object is shared and lives on, while the delegate is a member that is
        // destroyed right after TearDown; the pointer must be gone by then.
        app->setDelegate(nullptr);
        // The managers are ended while the home folder member still exists, and so that the next
        // test's launch doesn't meet state loaded from this test's folder.
        GameDataManager::end();
        SoundManager::end();
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        ArchiveLoader::end();
    }
    // Launches and answers whether it got as far as a running scene.
    bool launch() {
        // The window's first layout happens inside this call, so the scene is already running when
        // it returns and no frame has to be drawn first.
        app->launch(nullptr);
        return CCDirector::sharedDirector()->runningScene() != nullptr;
    }
    // Reads the save file back through a new manager.
    GameSaveInfos* reloadSave() {
        // Ending the manager first drops the values held in memory, so what the caller reads can
        // only have come from the file. Pointers to the earlier save record must not be used after
        // this.
        GameDataManager::end();
        GameDataManager::singleton()->loadAll();
        return GameDataManager::singleton()->saveInfo();
    }

    // Members are constructed in this order and destroyed in reverse: the profile is in force
    // before the home and the delegate exist and until both are gone.
    platform::ScopedDeviceProfile profile{"phone"};
    TempAppHome home{OBEL_CONTENT_BUNDLE_DIR};
    RecordingAppDelegate delegate;
    // Points to the shared application, which the fixture doesn't own; set in SetUp.
    UIApplication* app = nullptr;
};

// Compares the complete list, so an added, missing or repeated step fails as well as a changed
// order. A deliberate change of the start-up has to be made in the expected list too.
TEST_F(StartupTest, StartUpRunsTheStepsInTheirOrderAndLeavesTheFirstSceneToTheFirstLayout) {
    ASSERT_TRUE(launch());
    const std::vector<std::string> expected = {
        "audio resign behaviour", "archives", "open map.ar", "open image.ar", "open clothes.ar", "saved state", "sound manager",
        "window", "GL view", "director", "texture format", "file suffixes", "PVR alpha", "navigation controller",
        "window shown", "remote notifications"};
    EXPECT_EQ(delegate.steps, expected);
    // Launching runs no scene; the window's first layout (after launching) runs the pre-loading scene, and
    // the application then becomes active.
    EXPECT_FALSE(delegate.sceneRanDuringLaunch);
    // By now launch() has returned, and the first layout has run the scene that was still absent
    // when the delegate's launching call ended.
    EXPECT_NE(dynamic_cast<PreLoadingScene*>(CCDirector::sharedDirector()->runningScene()), nullptr);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"didFinishLaunching", "didBecomeActive"}));
    EXPECT_EQ(app->applicationState(), UIApplicationState::Active);
}

// Reads the settings back from the objects that hold them after a launch, rather than from the
// delegate's steps, so a setting that a later step overwrites is noticed here.
TEST_F(StartupTest, StartUpGivesTheEngineItsSettings) {
    ASSERT_TRUE(launch());
    CCDirector* d = CCDirector::sharedDirector();
    EXPECT_EQ(delegate.director(), nullptr) << "start-up never fills the director property";
    // These two properties stay empty as well. The window that start-up makes is reached through
    // startupWindow(), and a view controller is there only if someone sets it, as the advertising
    // test does.
    EXPECT_EQ(delegate.window(), nullptr);
    EXPECT_EQ(delegate.viewController(), nullptr);
    ASSERT_NE(delegate.glView(), nullptr);
    EXPECT_EQ(d->view(), delegate.glView());
    EXPECT_EQ(delegate.glView()->pixelFormat(), kEAGLColorFormatRGB565);
    EXPECT_EQ(delegate.glView()->depthFormat(), 0u);
    EXPECT_FALSE(delegate.glView()->isMultiSampling());
    EXPECT_FALSE(d->displayStats());
    EXPECT_DOUBLE_EQ(d->animationInterval(), 1.0 / 60);
    EXPECT_EQ(d->projection(), kCCDirectorProjection2D);
    EXPECT_TRUE(d->isAnimating());
    EXPECT_FALSE(d->isPaused());
    EXPECT_EQ(d->winSize().width, 320);
    EXPECT_EQ(d->winSize().height, 480);
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_TRUE(CCTexture2D::PVRImagesHavePremultipliedAlpha());
    // The navigation controller: the director's delegate, the window's root, its bar hidden.
    MyNavigationController* nav = delegate.navController();
    ASSERT_NE(nav, nullptr);
    // The cast converts to the delegate base first, so that two pointers of the same type are
    // compared.
    EXPECT_EQ(d->delegate(), static_cast<CCDirectorDelegate*>(nav));
    EXPECT_EQ(nav->rootViewController(), static_cast<NSObject*>(d));
    EXPECT_TRUE(nav->isNavigationBarHidden());
    ASSERT_NE(delegate.startupWindow(), nullptr);
    EXPECT_EQ(delegate.startupWindow()->rootViewController(), nav);
    EXPECT_TRUE(delegate.startupWindow()->isKeyWindow());
    EXPECT_EQ(delegate.startupWindow()->frame().size.height, 480);
    // The three archives open under the one archive path, the clothes catalogue read; remote notifications asked for badge, sound, alert.
    EXPECT_NE(ArchiveLoader::singleton()->bundleForArchive(resourceArchivePath("map.ar")), nullptr);
    EXPECT_NE(ArchiveLoader::singleton()->bundleForArchive(resourceArchivePath("image.ar")), nullptr);
    EXPECT_NE(ArchiveLoader::singleton()->bundleForArchive(resourceArchivePath("clothes.ar")), nullptr);
    ASSERT_NE(GameDataManager::singleton()->allClothesInfos(), nullptr);
    EXPECT_EQ(GameDataManager::singleton()->allClothesInfos()->count(), 6u);
    EXPECT_NE(clothesInfoOf(1, 0), nullptr);
    // The types are bits that add up: badge 1, sound 2 and alert 4 make 7.
    EXPECT_EQ(app->enabledRemoteNotificationTypes(), 7u);
    EXPECT_NE(GameDataManager::singleton()->saveInfo(), nullptr);
}

// The warm-up builds the real world map once, after the logo is on the screen: its strips are sampled for the
// whole program, its pictures stay in the caches, and (as the map always does) an award earned and not yet
// shown is raised to shown without being seen. It runs inside the logo's half second, which is counted in
// frame time: a warm-up that takes 0.3 s leaves the logo 0.2 s more, not a whole half second after it.
TEST_F(StartupTest, TheWarmUpBuildsTheWorldMapWhileTheLogoShows) {
    // The launch leaves the pre-loading scene running. The frames are then driven by hand with
    // made-up display times, so the scene changes don't depend on how fast the machine is.
    ASSERT_TRUE(launch());
    // The strips are shared by the whole process, and a test that ran earlier may have sampled
    // them. Without this the count of 0 below could fail or prove nothing.
    BigMapLayer::forgetSharedStrips();
    // Marks the first pack's award as earned but not yet shown. The value moves to 2 when the map
    // is built, which gives a second sign, next to the strip count, of the moment that happens.
    GameDataManager::singleton()->saveInfo()->getAchievementWithPack(0)->isCombo = 1;
    auto* d = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    double now = 100;
    // Steps of 1/64 s are exact in binary, so the times add up without rounding. The limit of 30
    // frames, a little under half a second, keeps the loop from running on if the logo never
    // comes.
    for (int f = 0; f < 30 && !dynamic_cast<Logo2Scene*>(d->runningScene()); ++f) d->mainLoop(now += 1.0 / 64);
    ASSERT_NE(dynamic_cast<Logo2Scene*>(d->runningScene()), nullptr);
    // The logo's first frame is drawn with nothing of the map built yet.
    EXPECT_EQ(BigMapLayer::sharedStripCount(), 0u);
    EXPECT_EQ(GameDataManager::singleton()->saveInfo()->getAchievementWithPack(0)->isCombo, 1);

    // One more frame is enough to build the map: the strips go from 0 to 3 and the award from 1 to
    // 2 within this single call.
    d->mainLoop(now += 1.0 / 64);
    EXPECT_EQ(BigMapLayer::sharedStripCount(), 3u);
    EXPECT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("bigmap_bg0.jpg"), nullptr);
    EXPECT_EQ(GameDataManager::singleton()->saveInfo()->getAchievementWithPack(0)->isCombo, 2);

    // That frame took 0.3 s: the next one counts it, and about 0.2 s of frames remain of the half second
    // (32 frames of 1/64 s would be a whole one).
    d->mainLoop(now += 0.3);
    // A frame of 0.3 s is shorter than the logo's half second, so the logo must still be there.
    ASSERT_NE(dynamic_cast<Logo2Scene*>(d->runningScene()), nullptr);
    int frames = 0;
    // Counts the frames until the menu is running. The limit of 64, a full second, ends the loop
    // if the menu never comes, and the check after it then fails.
    while (!dynamic_cast<MenuScene*>(d->runningScene()) && frames < 64) {
        d->mainLoop(now += 1.0 / 64);
        ++frames;
    }
    EXPECT_NE(dynamic_cast<MenuScene*>(d->runningScene()), nullptr);
    // What is left is about 0.2 s, or 0.2 x 64 = 12.8 frames. The bounds of 12 and 16 allow for
    // the frame in which the scene changes, yet stay well below the 32 frames of a half second
    // that started over.
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 16);
    // Leaves the shared strips empty for the tests that follow in the same process.
    BigMapLayer::forgetSharedStrips();
}

// The first scene is started from a projection change, so a later change must be told apart from
// the first. Otherwise turning the device would throw the player back to the launch picture.
TEST_F(StartupTest, ASecondProjectionChangeStartsNoSecondPreLoadingScene) {
    ASSERT_TRUE(launch());
    CCDirector* d = CCDirector::sharedDirector();
    CCScene* first = d->runningScene();
    // A turn to the other portrait orientation lays the view out again: the director reshapes.
    delegate.glView()->layoutSubviews();
    d->reshapeProjection(d->winSize());
    // The director switches to a waiting scene when it draws. Without this frame a second scene
    // could be queued and the checks below would still pass.
    d->drawScene();
    EXPECT_EQ(d->runningScene(), first);
    // A scene pushed on top, and not put in the other's place, would show in this count.
    EXPECT_EQ(d->sceneStackCount(), 1u);
}

// Needs no launch: the controllers are made by themselves and simply asked.
TEST_F(StartupTest, TheNavigationControllerAnswersOnlyThePortraitOrientations) {
    Ref<MyNavigationController> nav(obelCreate<MyNavigationController>());
    Ref<RootViewController> root(obelCreate<RootViewController>());
    EXPECT_EQ(nav->supportedInterfaceOrientations(),
              UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown);
    // Goes through the orientation numbers from 0 to 5, where 1 and 2 are the two portrait ones.
    // Values on both sides are tried, so a test for "at least 1" or "at most 2" alone would fail.
    for (int32_t o : {0, 1, 2, 3, 4, 5}) {
        const bool portrait = o == 1 || o == 2;
        EXPECT_EQ(nav->shouldAutorotateToInterfaceOrientation(o), portrait) << o;
        EXPECT_EQ(root->shouldAutorotateToInterfaceOrientation(o), portrait) << o;
        // Asks once more through the director's delegate interface, to see that a call by that
        // route reaches the same answer.
        EXPECT_EQ(static_cast<CCDirectorDelegate*>(nav.get())->shouldAutorotateToInterfaceOrientation(o), portrait) << o;
    }
    EXPECT_TRUE(root->prefersStatusBarHidden());
}

// Follows one loss and return of focus through the view, the application, the notices, the save
// file and the director.
TEST_F(StartupTest, LosingFocusPostsTheNoticeWritesTheSaveAndPausesTheDirector) {
    ASSERT_TRUE(launch());
    // A change that does not save by itself.
    GameDataManager::singleton()->saveInfo()->loadingHelpID = 11;
    // Observing starts after the launch, so a notice posted by the first activation isn't in the
    // list, and the comparison below can name exactly one entry.
    NotificationCounter heard;
    heard.observe(AppDelegate::kEnterBackgroundNotification);
    heard.observe(AppDelegate::kEnterForegroundNotification);
    // Through the window: the view reports the focus loss, the application acts after polling.
    delegate.glView()->context()->pushEvent({platform::WindowEvent::Type::FocusLost});
    // The pushed event only waits in the context's queue until this call polls it; the state
    // checks must come after.
    EXPECT_TRUE(app->pumpEvents());
    EXPECT_EQ(app->applicationState(), UIApplicationState::Inactive);
    EXPECT_EQ(heard.seen, (std::vector<std::string>{AppDelegate::kEnterBackgroundNotification}));
    CCDirector* d = CCDirector::sharedDirector();
    EXPECT_FALSE(d->isAnimating());
    EXPECT_TRUE(d->isPaused());
    // Reading through a new manager shows that losing focus wrote the file. The value 11 was set
    // in memory only and would be lost otherwise.
    EXPECT_EQ(reloadSave()->loadingHelpID, 11);
    // Focus back: the director runs again.
    delegate.glView()->context()->pushEvent({platform::WindowEvent::Type::FocusGained});
    app->pumpEvents();
    EXPECT_TRUE(d->isAnimating());
    EXPECT_FALSE(d->isPaused());
    EXPECT_EQ(heard.seen.back(), AppDelegate::kEnterForegroundNotification);
}

TEST_F(StartupTest, TheFirstAndThirdActivationsCallTheAdvertisingHookTheSecondDoesNot) {
    // Must be created and set before launch(), since launching already makes the first activation
    // and that one is expected to call the hook.
    Ref<RecordingRootViewController> controller(obelCreate<RecordingRootViewController>());
    delegate.setViewController(controller.get());
    ASSERT_TRUE(launch());  // the first activation
    EXPECT_EQ(controller->fullscreenAds, 1);
    EXPECT_EQ(AppDelegate::activationCount(), 1);
    // The running total after each activation is 1, 1, 2, 2: the first and third add one, the
    // second and fourth add nothing.
    const int expected[] = {1, 2, 2};  // after the second, third and fourth activations
    for (int hooks : expected) {
        // Resigning first makes the following call a real change back to active, and so a new
        // activation.
        app->resignActive();
        app->becomeActive();
        EXPECT_EQ(controller->fullscreenAds, hooks) << AppDelegate::activationCount();
    }
    EXPECT_EQ(AppDelegate::activationCount(), 4);
}

// The launch's own activation sets the purchase delegate; a second one is then made with a badge
// and a notification in place, so that there is something to clear.
TEST_F(StartupTest, EachActivationClearsTheBadgeAndTheNotificationsAndBecomesThePurchaseDelegate) {
    ASSERT_TRUE(launch());
    EXPECT_EQ(zozedIAPSales::sharedInstance()->delegate(), static_cast<zozedIAPSalesDelegate*>(&delegate));
    app->resignActive();
    app->setApplicationIconBadgeNumber(4);
    // Its identifier differs from that of the game's own reminder, so the empty list at the end
    // shows that activation withdraws foreign notifications too.
    Ref<KXLocalNotification> other(KXLocalNotification::notificationWithIdentifier("other", nullptr));
    KXPushNotificationManager::scheduleLocalNotification(other.get());
    app->becomeActive();
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(KXPushNotificationManager::allScheduleLocalNotifications().empty());
}

// One row of the reminder table; the name becomes the last part of the test's name and so must be
// unique and made of letters and digits.
struct ReminderCase {
    const char* name;
    bool switchOn;
    int lives;           // lives left (from 5, one taken at a time)
    bool expectReminder;
};

// Takes the launch helpers and clean-up from StartupTest and adds the table row as the parameter.
class ReminderTest : public StartupTest, public ::testing::WithParamInterface<ReminderCase> {};

TEST_P(ReminderTest, TheBackgroundSchedulesTheFullLivesReminderOnlyWhenLivesAreMissingAndTheSwitchIsOn) {
    const ReminderCase& c = GetParam();
    // Stops the wall clock at a chosen time before the launch, so that the refill times and the
    // fire date depend on nothing but the advances made below.
    platform::ScopedWallClock clock(1.8e9);
    ASSERT_TRUE(launch());
    MorvantSettingEngine* settings = MorvantSettingEngine::sharedEngine();
    // The setter turns the switch over and doesn't take a value, so it is called only when the
    // switch stands the wrong way.
    if (settings->getisFullPush() != c.switchOn) settings->setIsFullPushReverse();
    ASSERT_EQ(settings->getisFullPush(), c.switchOn);
    LifeInfo* lives = GameDataManager::singleton()->saveInfo()->propInfo()->lifeInfo();
    ASSERT_EQ(lives->value(), 5);
    const double start = clock.now();
    // Takes lives one at a time down to the wanted number: for 3 it runs twice, for 5 not at all.
    // The clock moves 60 s at most here, far less than one 600 s refill, so no life returns
    // meanwhile.
    for (int i = lives->value(); i > c.lives; --i) {
        lives->minusValue();
        clock.advance(30);  // the refill clock runs from the first life taken
    }
    ASSERT_EQ(lives->value(), c.lives);
    app->enterBackground();
    EXPECT_EQ(app->applicationState(), UIApplicationState::Background);
    EXPECT_FALSE(CCDirector::sharedDirector()->isAnimating());
    const std::vector<KXLocalNotification*> scheduled = KXPushNotificationManager::allScheduleLocalNotifications();
    // With full lives or the switch off nothing may be scheduled, and the checks of the
    // notification's content have nothing to look at.
    if (!c.expectReminder) {
        EXPECT_TRUE(scheduled.empty());
        return;
    }
    ASSERT_EQ(scheduled.size(), 1u);
    KXLocalNotification* n = scheduled[0];
    EXPECT_EQ(n->identifier(), std::optional<std::string>("obel_notification"));
    // The fifth life comes (5 - lives) refills after the first life was taken.
    ASSERT_TRUE(n->fireDate());
    // With 3 lives left the date is start + 2 x 600 = start + 1200 s, with 4 left start + 600 s.
    // The 30 s steps between the lives taken don't move it, because the count runs from the first.
    EXPECT_DOUBLE_EQ(*n->fireDate(), start + (5 - c.lives) * 600.0);
    EXPECT_EQ(n->alertBody(), std::optional<std::string>(Localized::text("local_notifaction")));
    EXPECT_TRUE(n->hasAction());
    EXPECT_EQ(n->alertAction(), std::optional<std::string>("Go!Go!Go!"));
    // Coming back withdraws it.
    app->becomeActive();
    EXPECT_EQ(delegate.calls.back(), "didBecomeActive");
    EXPECT_TRUE(KXPushNotificationManager::allScheduleLocalNotifications().empty());
}

// The rows vary both conditions: missing lives with the switch on give a reminder, while missing
// lives with the switch off, or full lives with it on, give none.
INSTANTIATE_TEST_SUITE_P(Lives, ReminderTest,
                         ::testing::Values(ReminderCase{"ThreeOfFiveSwitchOn", true, 3, true},
                                           ReminderCase{"FourOfFiveSwitchOn", true, 4, true},
                                           ReminderCase{"ThreeOfFiveSwitchOff", false, 3, false},
                                           ReminderCase{"FullLivesSwitchOn", true, 5, false}),
                         [](const ::testing::TestParamInfo<ReminderCase>& info) { return info.param.name; });

// One row holds the window events to send, the delegate calls they must cause, and the state the
// application must end in.
struct LifeCycleCase {
    const char* name;
    std::vector<platform::WindowEvent::Type> events;
    std::vector<std::string> calls;  // after launching's didFinishLaunching and didBecomeActive
    UIApplicationState state;
};

// Shares the fixture of the start-up tests, so each row begins from a freshly launched, active
// application.
class LifeCycleTest : public StartupTest, public ::testing::WithParamInterface<LifeCycleCase> {};

// The lists are compared whole, so a repeated or needless call fails even when the final state is
// right.
TEST_P(LifeCycleTest, WindowEventsBecomeTheLifeCycleCallsInOrder) {
    ASSERT_TRUE(launch());
    // Drops the two calls made by launching, which leaves just those caused by the row's events.
    delegate.calls.clear();
    // Events are given to the application directly and not through the view's queue; the test of
    // losing focus covers that way in.
    for (platform::WindowEvent::Type t : GetParam().events) app->handleWindowEvent({t});
    EXPECT_EQ(delegate.calls, GetParam().calls);
    EXPECT_EQ(app->applicationState(), GetParam().state);
}

using T = platform::WindowEvent::Type;
// A row whose call list is empty states that the event must cause no delegate call. Minimising
// needs no focus loss beforehand: that single event resigns first and then enters the background.
INSTANTIATE_TEST_SUITE_P(
    Events, LifeCycleTest,
    ::testing::Values(
        LifeCycleCase{"FocusLostTwiceResignsOnce", {T::FocusLost, T::FocusLost}, {"willResignActive"},
                      UIApplicationState::Inactive},
        LifeCycleCase{"FocusGainedWhileActiveDoesNothing", {T::FocusGained}, {}, UIApplicationState::Active},
        LifeCycleCase{"MinimisedResignsThenGoesToTheBackground",
                      {T::Minimized},
                      {"willResignActive", "didEnterBackground"},
                      UIApplicationState::Background},
        LifeCycleCase{"RestoredAndFocusedComesBack",
                      {T::Minimized, T::Restored, T::FocusGained},
                      {"willResignActive", "didEnterBackground", "willEnterForeground", "didBecomeActive"},
                      UIApplicationState::Active},
        LifeCycleCase{"FocusFromTheBackgroundEntersTheForegroundFirst",
                      {T::Minimized, T::FocusGained},
                      {"willResignActive", "didEnterBackground", "willEnterForeground", "didBecomeActive"},
                      UIApplicationState::Active},
        LifeCycleCase{"CloseOnlyAsksForTermination", {T::CloseRequested}, {}, UIApplicationState::Active}),
    [](const ::testing::TestParamInfo<LifeCycleCase>& info) { return info.param.name; });

// Separates asking for the end from ending: the close event only sets the request, and
// terminateNow does the saving and closing.
TEST_F(StartupTest, TerminationSavesEndsTheDirectorAndClosesEveryArchive) {
    ASSERT_TRUE(launch());
    // One descriptor each for map.ar, image.ar and clothes.ar. Checking the 3 first gives the 0
    // after the end its meaning.
    ASSERT_EQ(openArchiveDescriptors(), 3);
    GameDataManager::singleton()->saveInfo()->loadingHelpID = 7;
    app->handleWindowEvent({T::CloseRequested});
    EXPECT_TRUE(app->isTerminateRequested());
    EXPECT_FALSE(app->isTerminated());
    // Ends the application at once with exit code 0. As it was still active, it resigns before it
    // is told that it will terminate.
    app->terminateNow(0);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"didFinishLaunching", "didBecomeActive", "willResignActive",
                                                        "willTerminate"}));
    EXPECT_TRUE(app->isTerminated());
    EXPECT_EQ(openArchiveDescriptors(), 0);
    EXPECT_EQ(CCDirector::sharedDirector()->view(), nullptr);
    EXPECT_EQ(CCDirector::sharedDirector()->runningScene(), nullptr);
    EXPECT_EQ(delegate.startupWindow()->contentView(), nullptr);
    // Nothing answers after the end.
    app->becomeActive();
    // The last call is still the one from terminating, so the activation just tried was not passed
    // to the delegate.
    EXPECT_EQ(delegate.calls.back(), "willTerminate");
    // This makes a new data manager after the application's end, which is why TearDown ends the
    // manager again.
    EXPECT_EQ(reloadSave()->loadingHelpID, 7);
}

// A run of fixed-step frames holds the sound to its frames only while it runs: every frame of the run mixes the
// sound of its step and services the players (the director's hook before its time moves), and when the run ends
// the sound no longer follows the frames (outputs and players made afterwards keep clocks of their own) and the
// director's frames mix nothing.
TEST_F(StartupTest, AFixedStepRunHoldsTheSoundToItsFramesOnlyWhileItRuns) {
    // Stands in for a sound player and counts how often the frames service it.
    struct ServicedByTheFrames : platform::AudioFrameClient {
        int serviced = 0;
        void audioFrameAdvanced() override { ++serviced; }
    };
    // Held by a shared pointer for the whole test, so the count can still be read after the run
    // and the client can be removed by its address at the end.
    auto client = std::make_shared<ServicedByTheFrames>();
    platform::addAudioFrameClient(client);
    // If the sound already followed the frames here, the checks during and after the run would say
    // nothing about the run itself.
    ASSERT_FALSE(platform::audioFollowsFrames());
    UIApplicationRunOptions run;
    // Three frames of fixed step are asked for, and the checks below expect three frames drawn and
    // three services: one for each.
    run.fixedStep = true;
    run.maxFrames = 3;
    // Joined with "and" at each turn, so one turn without the sound following the frames leaves it
    // false to the end.
    bool followedDuringTheRun = true;
    long turns = 0;
    // Runs at each turn of the loop, drawn or not. The turn limit therefore ends a run that draws
    // nothing, and the count of drawn frames then fails instead of the test hanging.
    run.beforeFrame = [&](long) {
        followedDuringTheRun = followedDuringTheRun && platform::audioFollowsFrames();
        if (++turns > 1000) app->terminate(1);  // no frame drawn: the run would never end
    };
    EXPECT_EQ(app->run(run), 0);
    EXPECT_EQ(app->framesDrawn(), 3);
    EXPECT_TRUE(followedDuringTheRun);
    EXPECT_EQ(client->serviced, 3) << "one step of sound a frame";
    EXPECT_FALSE(platform::audioFollowsFrames()) << "the sound still follows the frames after the run";
    auto* link = dynamic_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    ASSERT_NE(link, nullptr);
    // Draws one more frame by hand, a normal 1/60 s after the last, outside the run. The count
    // must stay at 3.
    link->mainLoop(link->lastDisplayTime() + 1.0 / 60.0);
    EXPECT_EQ(client->serviced, 3) << "a frame after the run still stepped the sound";
    // Takes the client off the process-wide list, so frames of later tests don't go on servicing
    // it.
    platform::removeAudioFrameClient(client.get());
}

// Delegate calls do far more than a signal handler may, so the handlers leave a flag and
// handleSignals does the work from the loop.
TEST_F(StartupTest, SignalsOnlySetFlagsThatTheLoopActsOn) {
    ASSERT_TRUE(launch());
    // Must come before the first raise: the default action of SIGUSR1 would end the test program.
    UIApplication::installSignalHandlers();
    std::raise(SIGUSR1);
    EXPECT_EQ(delegate.calls.back(), "didBecomeActive") << "the handler itself does nothing";
    // Turns the waiting flag into a memory warning and answers true because there was something to
    // do. raise() returns only after the handler has run, so the flag is certain to be set here.
    EXPECT_TRUE(app->handleSignals());
    EXPECT_EQ(delegate.calls.back(), "memoryWarning");
    EXPECT_FALSE(app->handleSignals()) << "a flag is acted on once";
    std::raise(SIGINT);
    EXPECT_FALSE(app->isTerminateRequested());
    EXPECT_TRUE(app->handleSignals());
    EXPECT_TRUE(app->isTerminateRequested());
    EXPECT_FALSE(app->isTerminated()) << "the loop terminates at its next turn";
    std::raise(SIGTERM);
    // Termination was already requested by SIGINT, yet the new flag is still taken up and
    // reported, and the next call finds nothing left.
    EXPECT_TRUE(app->handleSignals()) << "SIGTERM sets the same flag";
    EXPECT_FALSE(app->handleSignals());
    // The handlers belong to the whole process and have to be put back, or an interrupt during a
    // later test would merely set a flag.
    UIApplication::restoreSignalHandlers();
}

// Each check passes the wall time and the running clock's time. A jump is a difference between how
// far the two moved, so both advancing by one second is none.
TEST_F(StartupTest, AWallClockJumpBeyondTheToleranceZeroesTheNextFrameTime) {
    ASSERT_TRUE(launch());
    CCDirector* d = CCDirector::sharedDirector();
    // Cleared first, so that finding it set later can only be the work of the clock check.
    d->setNextDeltaTimeZero(false);
    const double tol = UIApplication::kClockJumpTolerance;
    EXPECT_FALSE(app->checkClock(1000, 50));  // the first check only records
    EXPECT_FALSE(app->checkClock(1001, 51));
    EXPECT_FALSE(app->checkClock(1002 + tol, 52)) << "exactly the tolerance is no jump";
    EXPECT_FALSE(d->nextDeltaTimeZero());
    // Since the check before, the running clock moved 1 s and the wall clock 1 + tolerance + 0.01
    // s, which is just over what is allowed.
    EXPECT_TRUE(app->checkClock(1003 + tol + tol + 0.01, 53));
    EXPECT_TRUE(d->nextDeltaTimeZero());
    EXPECT_EQ(delegate.calls.back(), "timeChange");
    d->setNextDeltaTimeZero(false);
    // A step backwards counts as well: the wall clock falls by more than 100 s while the running
    // clock gains one.
    EXPECT_TRUE(app->checkClock(900, 54)) << "set back";
    EXPECT_TRUE(d->nextDeltaTimeZero());
}

// Of the answers tried, just the second button of the alert tagged 1003 asks for termination. The
// first button of that alert, and the same button under tag 1002, leave the application running.
TEST_F(StartupTest, AlertTagsAndURLsAreAnsweredAsTheApplicationDefines) {
    ASSERT_TRUE(launch());
    EXPECT_TRUE(delegate.applicationHandleOpenURL(app, "obel://anything"));
    EXPECT_TRUE(delegate.applicationOpenURLSourceApplicationAnnotation(app, "x:y", "other", nullptr));
    Ref<UIAlertView> alert(UIAlertView::alertWithTitle("t", "m", nullptr, "No", {"Yes"}));
    ASSERT_TRUE(alert);
    alert->setTag(1003);
    GameDataManager::singleton()->saveInfo()->loadingHelpID = 9;
    // Button 0 is the cancel button "No"; "Yes", the first of the other buttons, is 1.
    delegate.alertViewClickedButtonAtIndex(alert.get(), 0);
    EXPECT_FALSE(app->isTerminateRequested());
    alert->setTag(1002);
    delegate.alertViewClickedButtonAtIndex(alert.get(), 1);
    EXPECT_FALSE(app->isTerminateRequested());
    alert->setTag(1003);
    delegate.alertViewClickedButtonAtIndex(alert.get(), 1);
    EXPECT_TRUE(app->isTerminateRequested());
    EXPECT_EQ(app->exitCode(), 0);
    // The 9 set before the first click is in the file although terminateNow was never called, so
    // the answer "Yes" saves by itself.
    EXPECT_EQ(reloadSave()->loadingHelpID, 9);
}

TEST_F(StartupTest, AMemoryWarningPurgesTheDirectorsCachedData) {
    ASSERT_TRUE(launch());
    int purges = 0;
    // The hook refers to a local variable and the director's list is static, so it must be
    // unregistered before the test returns.
    CCDirector::registerPurgeHook("startup test", [&] { ++purges; }, 99);
    app->receiveMemoryWarning();
    CCDirector::unregisterPurgeHook("startup test");
    // Exactly one: a warning that purged twice would fail as well.
    EXPECT_EQ(purges, 1);
}

// The inner block ends before the second setting is made, so the two changes to the environment
// don't overlap and each is undone in turn.
TEST(StartupSettings, TheAnalyticsKeyIsASettingWithTheShippedDefault) {
    {
        // An empty optional takes the variable out of the environment, which makes the default
        // apply even where the tests are run with the variable set.
        ScopedEnv unset("OBEL_ANALYTICS_APP_KEY", std::nullopt);
        EXPECT_EQ(AppDelegate::analyticsAppKey(), "K4AEJ7VPRX6OZD7OWN9A");
    }
    ScopedEnv set("OBEL_ANALYTICS_APP_KEY", std::string("OTHERKEY"));
    EXPECT_EQ(AppDelegate::analyticsAppKey(), "OTHERKEY");
}

// ---- The program's options --------------------------------------------------------------------------

LaunchParse parse(std::vector<std::string> args, LaunchOptions& o, std::string* error = nullptr) {
    // Puts the program's name in first, as a real command line has it, so the tests list the
    // options alone.
    args.insert(args.begin(), "obel");
    std::vector<char*> argv;
    // The pointers lead into the strings of this function's own copy of the arguments. No string
    // may be added once they are taken, because the vector could move them.
    for (std::string& a : args) argv.push_back(a.data());
    return parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Mixes "--name value" and "--name=value" in one command line, and gives --shot in each form to
// see that the second adds to the first and doesn't replace it.
TEST(LaunchOptionsTest, ValuesAreReadInBothFormsAndRepeatedShotsAccumulate) {
    LaunchOptions o;
    ASSERT_EQ(parse({"--headless", "--profile", "tall", "--frames=0", "--shot", "0.5:a.png", "--shot=1:b.png",
                     "--home", "/h", "--bundle=/b", "--screenshot", "s.png", "--timing", "--system-version", "7.0.4"},
                    o),
              LaunchParse::Run);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.profile, "tall");
    EXPECT_EQ(o.frames, 0);
    ASSERT_EQ(o.shots.size(), 2u);
    EXPECT_DOUBLE_EQ(o.shots[0].seconds, 0.5);
    EXPECT_EQ(o.shots[1].file, "b.png");
    EXPECT_EQ(o.home, "/h");
    EXPECT_EQ(o.bundle, "/b");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_TRUE(o.timing);
    EXPECT_EQ(o.systemVersion, "7.0.4");
    LaunchOptions none;
    EXPECT_EQ(parse({}, none), LaunchParse::Run);
    // -1 stands for no --frames given, which keeps it apart from an explicit 0 as read above.
    EXPECT_EQ(none.frames, -1);
    // Asking for help wins over the valid option in front of it, so the answer is Help and not
    // Run.
    EXPECT_EQ(parse({"--frames", "3", "-h"}, none), LaunchParse::Help);
    // The accepted shapes: one, two or three numbers, and up to four digits in the first. The
    // refused list in the last option test holds the neighbours, such as four numbers or five
    // digits.
    for (const char* good : {"7", "6.1", "10.3.1", "9999.0.0"}) {
        LaunchOptions v;
        EXPECT_EQ(parse({"--system-version", good}, v), LaunchParse::Run) << good;
        EXPECT_EQ(v.systemVersion, good);
    }
}

// Two things decide: whether the harness drives the run, which --start, --bot or --log bring about
// here, and whether the setting names an output. Running headless isn't enough by itself.
TEST(LaunchOptionsTest, ARunTheHarnessDrivesTakesTheSilentSoundOutputUnlessTheSettingNamesOne) {
    struct Case {
        std::vector<std::string> args;
        // Null when the variable is unset. An empty text must count the same, as the second row
        // shows, while "default" or "loopback" is a choice that is kept.
        const char* setting;
        bool silent;
    };
    const Case cases[] = {
        {{"--headless", "--start", "menu"}, nullptr, true},
        {{"--bot"}, "", true},
        {{"--headless", "--frames", "3", "--log", "sounds:s.jsonl"}, nullptr, true},
        {{"--headless", "--start", "menu"}, "default", false},
        {{"--bot"}, "loopback", false},
        // Not driven: a plain run plays its sounds.
        {{"--headless", "--frames", "90"}, nullptr, false},
        {{}, nullptr, false},
    };
    for (const Case& c : cases) {
        LaunchOptions o;
        ASSERT_EQ(parse(c.args, o), LaunchParse::Run);
        EXPECT_EQ(runTakesSilentAudio(o, c.setting), c.silent)
            << (c.args.empty() ? std::string("(none)") : c.args.front()) << " " << (c.setting ? c.setting : "unset");
    }
}

// Each row breaks one rule, so that a refusal can be put down to that rule.
TEST(LaunchOptionsTest, BadOptionsAreRefusedWithAReason) {
    // Some rows look nearly right: "12x" starts with a number, "nan" is read as a number by the C
    // library, "1:" has a time but no file, and --headless takes no value. "--frames" alone has
    // its value missing.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames", "-1"}, {"--frames", "12x"}, {"--frames"},         {"--profile", "watch"},
        {"--shot", "1.png"}, {"--shot", "x:1.png"}, {"--shot", "nan:a"}, {"--shot", "1:"},
        {"--headless=yes"},  {"--fly"},           {"frames"},
        {"--system-version", ""}, {"--system-version", "7."}, {"--system-version", ".7"}, {"--system-version", "7..1"},
        {"--system-version", "1.2.3.4"}, {"--system-version", "7a"}, {"--system-version", "12345"}};
    for (const auto& args : bad) {
        LaunchOptions o;
        // Starts empty for each row, so a text found afterwards was written by this refusal and
        // not by an earlier one.
        std::string error;
        EXPECT_EQ(parse(args, o, &error), LaunchParse::Error) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace

// ---- Least forms of the meta-game services ----------------------------------------------------------

namespace {

// The body holds the three fixed entries "m", "p" and "a" plus the caller's "i", four in all. With
// no caller's values, in the last check, three remain.
TEST(LeastForms, TheScoreRequestBodyCarriesTheTypeAndTheFixedValues) {
    Ref<NSMutableDictionary> data(NSMutableDictionary::dictionary());
    data->setObject(NSString::stringWithString(std::string_view("u1")), "i");
    NSMutableDictionary* body = KXScoredb::requestBody(4, data.get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->count(), 4u);
    // "m" carries the request type given as the first argument, here 4; the other two are the same
    // for both types of request tried in these tests.
    EXPECT_EQ(dynamic_cast<NSNumber*>(body->objectForKey("m"))->intValue(), 4);
    EXPECT_EQ(dynamic_cast<NSNumber*>(body->objectForKey("p"))->intValue(), 1);
    EXPECT_EQ(dynamic_cast<NSNumber*>(body->objectForKey("a"))->intValue(), 100);
    EXPECT_EQ(data->count(), 1u) << "the caller's values are copied, not changed";
    EXPECT_EQ(KXScoredb::requestBody(1, nullptr)->count(), 3u);
}

// The fixed entries go in first: a given entry of the same key takes their place.
TEST(LeastForms, AGivenEntryReplacesTheFixedValueOfItsKey) {
    // The key and value the caller gives, then what the three fixed entries and the number of
    // entries must be.
    struct Case {
        const char* key;
        int given;
        int m, p, a;
        std::size_t count;
    };
    // The request type is 3 throughout. Giving "m" as 9 replaces that 3 and the count stays 3; "l"
    // is no fixed key, so it joins the others and makes 4.
    const Case cases[] = {{"m", 9, 9, 1, 100, 3}, {"p", 0, 3, 0, 100, 3}, {"a", 7, 3, 1, 7, 3}, {"l", 37, 3, 1, 100, 4}};
    for (const Case& c : cases) {
        // Adds the row's key to any failure message, since the checks are the same lines for each
        // row.
        SCOPED_TRACE(c.key);
        Ref<NSMutableDictionary> data(NSMutableDictionary::dictionary());
        data->setObject(NSNumber::numberWithInt(c.given), c.key);
        NSMutableDictionary* body = KXScoredb::requestBody(3, data.get());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->count(), c.count);
        EXPECT_EQ(dynamic_cast<NSNumber*>(body->objectForKey("m"))->intValue(), c.m);
        EXPECT_EQ(dynamic_cast<NSNumber*>(body->objectForKey("p"))->intValue(), c.p);
        EXPECT_EQ(dynamic_cast<NSNumber*>(body->objectForKey("a"))->intValue(), c.a);
        // Looks the given key up directly. For "l" this is the one check of its value, as the
        // three before cover the fixed keys.
        EXPECT_EQ(dynamic_cast<NSNumber*>(body->objectForKey(c.key))->intValue(), c.given);
    }
}

TEST(LeastForms, LoggingInToTheStoreChannelSetsThePlayersOwnId) {
    // The player's record belongs to a process-wide singleton, so this holds only as long as no
    // earlier test in the same program has set an id.
    EXPECT_EQ(FaceBook::getSingleton()->myFbInfo()->fBId(), "");
    // Though it asks for scores, what counts here is that the name passed in becomes the player's
    // own id.
    zozedIAPSales::sharedInstance()->getAllScores("player-7");
    EXPECT_EQ(FaceBook::getSingleton()->myFbInfo()->fBId(), "player-7");
    // Nothing is checked after this call; the test shows just that it returns.
    FaceBook::getSingleton()->getAppFriend();
    Ref<BulletinLoadingLayer> gift(BulletinLoadingLayer::layerWithConditionGift("chong600"));
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->conditionGift(), "chong600");
    // A layer without children may have no array at all, so null is read as a count of zero.
    EXPECT_EQ(gift->children() ? gift->children()->count() : 0u, 0u);
}

}  // namespace

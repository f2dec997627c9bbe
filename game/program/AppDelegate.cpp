#include "program/AppDelegate.h"

#include <cstdio>

#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "KXPushMessage/KXPushMessageEngine.h"
#include "KXPushNotification/KXLocalNotification.h"
#include "KXPushNotification/KXPushNotificationManager.h"
#include "KXStatistics/KXStatisticsEngine.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/Localized.h"
#include "app/MorvantSettingEngine.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "meta/FaceBook.h"
#include "meta/ShareWeixin.h"
#include "overlay/UIWindow.h"
#include "platform/Environment.h"
#include "platform/SystemLog.h"
#include "program/LoadingScene.h"
#include "program/MyNavigationController.h"
#include "program/RootViewController.h"
#include "render/CCTexture2D.h"
#include "sound/CDAudioManager.h"
#include "support/CCFileUtils.h"
#include "support/NSDate.h"
#include "support/NSNotificationCenter.h"

namespace {
int32_t gActivations = 0;
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // The director is a shared instance that may already be gone (after a reset); end only a live one.
    if (CCDirector::hasSharedDirector()) CCDirector::sharedDirector()->end();
    _window.reset();
    if (zozedIAPSales::sharedInstance()->delegate() == this) zozedIAPSales::sharedInstance()->setDelegate(nullptr);
}

std::string AppDelegate::analyticsAppKey() { return platform::envOr("OBEL_ANALYTICS_APP_KEY", kDefaultAnalyticsAppKey); }
int32_t AppDelegate::activationCount() { return gActivations; }
void AppDelegate::resetActivationCount() { gActivations = 0; }

void AppDelegate::setWindow(UIWindow* w) { _window = w; }
void AppDelegate::setViewController(RootViewController* c) { _viewController = c; }

// ---- Start-up ------------------------------------------------------------------------------------------

bool AppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication*, NSDictionary*) {
    setAudioResignBehavior();
    openArchives();
    loadSavedState();
    createSoundManager();
    createWindow();
    createGLView();
    setUpDirector();
    setTextureFormat();
    setFileSuffixes();
    setPVRAlpha();
    createNavigationController();
    showWindow();
    registerForRemoteNotifications();
    return true;
}

void AppDelegate::setAudioResignBehavior() {
    CDAudioManager::sharedManager()->setResignBehavior(kAMResignDoNothing, true);
}

void AppDelegate::openArchives() {
    openArchive("map.ar");
    openArchive("image.ar");
}

bool AppDelegate::openArchive(const std::string& name) {
    const std::string path = resourceArchivePath(name);
    if (ArchiveLoader::singleton()->openArchiveFile(path)) return true;
    platform::systemLogf("the resource archive %s cannot be opened", path.c_str());
    return false;
}

void AppDelegate::loadSavedState() { GameDataManager::singleton()->loadAll(); }

void AppDelegate::createSoundManager() { SoundManager::singleton(); }

void AppDelegate::createWindow() { window_ = UIWindow::windowWithFrame(UIScreen::mainScreenBounds()); }

void AppDelegate::createGLView() {
    // RGB565 is asked for and reported; the Linux surface itself is RGBA8 (see CCGLView).
    glView_ = CCGLView::viewWithFrame(window_ ? window_->bounds() : UIScreen::mainScreenBounds(), kEAGLColorFormatRGB565,
                                      0, false, nullptr, false, 0);
    if (!glView_) platform::systemLogf("no OpenGL ES 2.0 view could be made");
}

void AppDelegate::setUpDirector() {
    director_ = CCDirector::sharedDirector();
    // The window has no status bar (the device profile's bar height is 0): full-screen layout is the
    // only layout, so there is nothing to ask the director for.
    director_->setDisplayStats(false);
    director_->setAnimationInterval(1.0 / 60);
    director_->setView(glView_.get());
    director_->enableRetinaDisplay(true);
    director_->setProjection(kCCDirectorProjection2D);
}

void AppDelegate::setTextureFormat() { CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888); }

void AppDelegate::setFileSuffixes() {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    files->setEnableFallbackSuffixes(false);
    files->setiPhoneRetinaDisplaySuffix("-hd");
    files->setiPadSuffix("");
    files->setiPadRetinaDisplaySuffix("-hd");
    // The window and its scale are known now: look up "-hd" pictures only on a scale-2 screen (the order
    // made when the file lookup started assumed the default retina phone).
    files->buildSearchResolutionsOrder();
}

void AppDelegate::setPVRAlpha() { CCTexture2D::PVRImagesHavePremultipliedAlpha(true); }

MyNavigationController* AppDelegate::makeNavigationController() { return obelCreate<MyNavigationController>(); }

void AppDelegate::createNavigationController() {
    MyNavigationController* nav = makeNavigationController();
    if (!nav) return;
    nav->initWithRootViewController(director_);
    nav->setNavigationBarHidden(true);
    navController_ = nav;
    if (director_) director_->setDelegate(nav);
    LoadingScene::installRoutes();
}

void AppDelegate::showWindow() {
    if (!window_) return;
    window_->setRootViewController(navController_.get());
    window_->makeKeyAndVisible();
}

void AppDelegate::registerForRemoteNotifications() {
    UIApplication::sharedApplication()->registerForRemoteNotificationTypes(
        UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound | UIRemoteNotificationTypeAlert);
    KXPushNotificationManager::registerForRemoteNotificationBadge(true, true, true);
}

// ---- Life cycle ----------------------------------------------------------------------------------------

void AppDelegate::updateEtc() {
    KXPushMessageEngine::sharedInstance()->update();
    KXStatisticsEngine::sharedInstance()->start(analyticsAppKey());
    KXPushNotificationManager::cancelAllLocalNotifications();
    UIApplication::sharedApplication()->setApplicationIconBadgeNumber(0);
}

void AppDelegate::applicationDidBecomeActive(UIApplication*) {
    updateEtc();
    NSNotificationCenter::defaultCenter()->postNotificationName(kEnterForegroundNotification, nullptr);
    CCDirector* d = CCDirector::sharedDirector();
    d->stopAnimation();
    d->resume();
    d->startAnimation();
    zozedIAPSales::sharedInstance()->setDelegate(this);
    // Odd-numbered activations (the counter is even before them).
    if (gActivations % 2 == 0 && _viewController) _viewController->showFullscreenAd();
    ++gActivations;
}

void AppDelegate::applicationWillResignActive(UIApplication*) {
    NSNotificationCenter::defaultCenter()->postNotificationName(kEnterBackgroundNotification, nullptr);
    GameDataManager* data = GameDataManager::singleton();
    data->saveAll();
    data->saveAlltoFile();
    CCDirector* d = CCDirector::sharedDirector();
    d->stopAnimation();
    d->pause();
}

void AppDelegate::applicationDidEnterBackground(UIApplication*) {
    if (MorvantSettingEngine::sharedEngine()->getisFullPush()) {
        GameSaveInfos* info = GameDataManager::singleton()->saveInfo();
        PropInfo* props = info ? info->propInfo() : nullptr;
        LifeInfo* lives = props ? props->lifeInfo() : nullptr;
        if (NSDate* full = lives ? lives->computePushDate() : nullptr) {
            Ref<KXLocalNotification> reminder(KXLocalNotification::notificationWithIdentifier(kReminderIdentifier, nullptr));
            reminder->setFireDate(full->timeIntervalSince1970());
            reminder->setAlertBody(Localized::text(kReminderBodyKey));
            reminder->setHasAction(true);
            reminder->setAlertAction(std::string(kReminderAction));
            KXPushNotificationManager::scheduleLocalNotification(reminder.get());
        }
    }
    CCDirector* d = CCDirector::sharedDirector();
    d->stopAnimation();
    d->pause();
}

void AppDelegate::applicationWillTerminate(UIApplication*) {
    CCDirector* d = CCDirector::sharedDirector();
    if (window_ && d->view()) window_->removeSubview(d->view());
    _viewController.reset();
    _window.reset();
    d->end();
    glView_.reset();
    ArchiveLoader::end();
    GameDataManager::end();
}

void AppDelegate::applicationDidReceiveMemoryWarning(UIApplication*) { CCDirector::sharedDirector()->purgeCachedData(); }

void AppDelegate::applicationSignificantTimeChange(UIApplication*) {
    CCDirector::sharedDirector()->setNextDeltaTimeZero(true);
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication*, NSData* token) {
    KXPushNotificationManager::notificationOurServerDeviceToken(token);
}

void AppDelegate::alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    if (!alertView) return;
    if (alertView->tag() == kShareGiftAlertTag) {
        ShareWeixin::sendWexinGift(0);
    } else if (alertView->tag() == kSaveAndQuitAlertTag && buttonIndex == 1) {
        GameDataManager::singleton()->saveAlltoFile();
        // The run loop ends the application at its next turn (termination closes the archives too).
        UIApplication::sharedApplication()->terminate(0);
    }
}

void AppDelegate::gameCenterLogin() {
    if (KXGameCenter::isGameCenterAvailable() && !KXGameCenter::sharedInstance()->isLocalUserAuthenticated())
        KXGameCenter::sharedInstance()->authenticateLocalUser();
}

void AppDelegate::getFriendList() { FaceBook::getSingleton()->getAppFriend(); }

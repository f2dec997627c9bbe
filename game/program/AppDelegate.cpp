#include "program/AppDelegate.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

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
#include "app/PropInfo.h"
#include "menu/Advertising.h"
#include "menu/Girl.h"
#include "meta/BulletinLoadingLayer.h"
#include "meta/FaceBook.h"
#include "meta/ShareWeixin.h"
#include "overlay/UIWindow.h"
#include "platform/Environment.h"
#include "platform/SystemLog.h"
#include "program/LoadingScene.h"
#include "program/MyNavigationController.h"
#include "program/RootViewController.h"
#include "nodes/CCScene.h"
#include "render/CCTexture2D.h"
#include "sound/CDAudioManager.h"
#include "support/CCFileUtils.h"
#include "support/NSArray.h"
#include "support/NSData.h"
#include "support/NSDate.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "support/Value.h"

namespace {
int32_t gActivations = 0;

// Replies larger than this are refused before parsing (the HTTP layer's own cap is smaller still).
constexpr std::size_t kMaxScoreReplyBytes = 4u << 20;

// The product number (1 … kProductCount) of an identifier, or 0 for one outside the table.
int productNumber(const std::string& identifier) {
    for (int n = 1; n <= AppDelegate::kProductCount; ++n)
        if (identifier == AppDelegate::kProductPrefix + std::to_string(n)) return n;
    return 0;
}

// A level as the server writes it: the decimal text of 1 … kMaxRecordLevel (no sign, no leading zero,
// nothing around it) or that integer.
std::optional<int32_t> recordLevel(const Value& v) {
    int64_t level = 0;
    if (v.isInteger()) {
        level = v.longLongValue();
    } else if (v.isString()) {
        const std::string& text = v.asString();
        if (text.empty() || text.size() > 3 || text[0] == '0') return std::nullopt;
        for (char c : text) {
            if (c < '0' || c > '9') return std::nullopt;
            level = level * 10 + (c - '0');
        }
    } else {
        return std::nullopt;
    }
    if (level < 1 || level > AppDelegate::kMaxRecordLevel) return std::nullopt;
    return static_cast<int32_t>(level);
}

// An integer (not a text, a real or a boolean) within [lo, hi].
std::optional<int32_t> boundedInteger(const Value& v, int64_t lo, int64_t hi) {
    if (!v.isInteger()) return std::nullopt;
    const int64_t n = v.longLongValue();
    if (n < lo || n > hi) return std::nullopt;
    return static_cast<int32_t>(n);
}

// The server's records that pass the checks, as fresh score records keyed by "%d" of their level (a later
// record of a level replaces an earlier one); `skipped` counts the others.
NSMutableDictionary* validatedServerRecords(const Value::Array& records, std::size_t& skipped) {
    NSMutableDictionary* byLevel = NSMutableDictionary::dictionaryWithCapacity(
        std::min<std::size_t>(records.size(), AppDelegate::kMaxRecordLevel));
    skipped = 0;
    for (const Value& r : records) {
        const std::optional<int32_t> level = r.isDictionary() ? recordLevel(r["l"]) : std::nullopt;
        const std::optional<int32_t> score =
            r.isDictionary() ? boundedInteger(r["c"], 0, std::numeric_limits<int32_t>::max()) : std::nullopt;
        const std::optional<int32_t> stars = r.isDictionary() ? boundedInteger(r["t"], 0, 3) : std::nullopt;
        if (!level || !score || !stars) {
            ++skipped;
            continue;
        }
        NSMutableDictionary* record = NSMutableDictionary::dictionaryWithCapacity(3);
        ScoreInfo::setLevel(record, *level, *score, *stars);
        byLevel->setObject(record, std::to_string(*level));
    }
    return byLevel;
}
}  // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    if (_viewController) setMenuAdvertising({});
    // The director is a shared instance that may already be gone (after a reset); end only a live one.
    if (CCDirector::hasSharedDirector()) CCDirector::sharedDirector()->end();
    _window.reset();
    if (zozedIAPSales::sharedInstance()->delegate() == this) zozedIAPSales::sharedInstance()->setDelegate(nullptr);
}

std::string AppDelegate::analyticsAppKey() { return platform::envOr("OBEL_ANALYTICS_APP_KEY", kDefaultAnalyticsAppKey); }
int32_t AppDelegate::activationCount() { return gActivations; }
void AppDelegate::resetActivationCount() { gActivations = 0; }

void AppDelegate::setWindow(UIWindow* w) { _window = w; }
void AppDelegate::setViewController(RootViewController* c) {
    _viewController = c;
    // The menus reach the view controller's advertising hooks through these.
    if (c)
        setMenuAdvertising({[this] { if (_viewController) _viewController->showFullscreenAd(); },
                            [this] { if (_viewController) _viewController->enableBannerAd(); }});
    else
        setMenuAdvertising({});
}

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
    // The girl's pictures and the clothes catalogue, which the figure needs before any screen shows her.
    if (openArchive("clothes.ar")) loadClothesInfos();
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

// ---- Purchases -----------------------------------------------------------------------------------------

void AppDelegate::grantProduct(int product) {
    GameDataManager* data = GameDataManager::singleton();
    GameSaveInfos* save = data->saveInfo();
    switch (product) {
        case 1: case 2: case 3: case 4:
            if (!save) return;
            // The gold's owner saturates at its top: a rich player's gold never wraps to a debt.
            data->addGold(kProductGold[product - 1]);
            break;
        case 5: data->addFiveLife(); break;
        case 6: data->setLifeUnlimited(); break;
        case 7: data->addRiseAgain3(); break;
        case 8: case 9: case 10: data->addProp3(product - 8); break;
        default: break;
    }
}

void AppDelegate::sales(zozedIAPSales*, const std::string& didCancelVerify) {
    const int product = productNumber(didCancelVerify);
    {
        // The grant's saves reach the file as one write (with the order's removal, when the store front
        // grants inside its own transaction).
        GameDataManager::Transaction once;
        grantProduct(product);
    }
    // Lives (5, 6) are announced by the manager's own "notification_buy_Life_Product".
    if (product != 0 && product != 5 && product != 6)
        NSNotificationCenter::defaultCenter()->postNotificationName(kPurchaseNotification,
                                                                    NSString::stringWithString(didCancelVerify));
    // Every purchase, even of an unknown product, asks the server for the purchase gift.
    BulletinLoadingLayer* gift = BulletinLoadingLayer::layerWithConditionGift(kPurchaseGiftName);
    CCScene* scene = CCDirector::hasSharedDirector() ? CCDirector::sharedDirector()->runningScene() : nullptr;
    if (gift && scene)
        scene->addChild(gift);
    else
        platform::systemLog("purchase gift not asked for: no running scene");
}

// ---- Server scores -------------------------------------------------------------------------------------

void AppDelegate::didReciveScores(NSData* reply) {
    if (!reply) return;  // an answer that did not decipher
    if (reply->length() > kMaxScoreReplyBytes) {
        platform::systemLogf("score reply of %zu bytes ignored (too large)", reply->length());
        return;
    }
    bool ok = false;
    const Value root =
        Value::fromJSONString(std::string_view(reinterpret_cast<const char*>(reply->bytes()), reply->length()), &ok);
    if (!ok || !root.isDictionary()) {
        platform::systemLog("score reply ignored: not a JSON object");
        return;
    }
    // Read wide: a type such as 2^32 + 4 must not narrow to 4.
    const long long type = root["m"].longLongValue();
    if (type == kScoreUploadRequest) {
        getFriendList();
        return;
    }
    if (type != kAllScoresReply) return;
    // A reply without "r" says the server holds no records of the player; an "r" of another kind is damage.
    const Value* records = root.asDictionary().find("r");
    if (records && !records->isArray()) {
        platform::systemLog("score reply ignored: its records are not an array");
        return;
    }
    static const Value::Array kNoRecords;
    std::size_t skipped = 0;
    NSMutableDictionary* server = validatedServerRecords(records ? records->asArray() : kNoRecords, skipped);
    if (skipped > 0) platform::systemLogf("score reply: %zu malformed records skipped", skipped);
    if (mergeScoreRecords(server))
        uploadScores();
    else
        getFriendList();
}

bool AppDelegate::mergeScoreRecords(NSMutableDictionary* server) {
    GameDataManager* data = GameDataManager::singleton();
    GameSaveInfos* save = data->saveInfo();
    if (!save) return false;
    if (server->count() == 0) {  // nothing to take: send every local record up (when there is one)
        const NSDictionary* local = save->nm_levelStarInfos();
        return local && local->count() > 0;
    }
    // The records (through their owner) and the frontier they open reach the file in one write.
    GameDataManager::Transaction once;
    const bool upload = data->mergeServerScores(server);
    setMaxUnlock();
    data->saveAll();
    return upload;
}

void AppDelegate::uploadScores() {
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    const NSDictionary* local = save ? save->nm_levelStarInfos() : nullptr;
    FBInfo* me = FaceBook::getSingleton()->myFbInfo();
    NSMutableDictionary* body = NSMutableDictionary::dictionaryWithCapacity(2);
    body->setObject(NSString::stringWithString(me ? me->fBId() : std::string()), "i");
    body->setObject(local ? local->allValues() : NSArray::array(), "s");
    _scoreUpload = obelCreate<KXScoredb>();
    _scoreUpload->setDelegate(this);
    _scoreUpload->asyncSendHttp(kScoreUploadRequest, body);
}

void AppDelegate::setMaxUnlock() {
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    if (!save) return;
    int64_t top = 0;
    if (const NSDictionary* records = save->nm_levelStarInfos())
        for (const auto& [key, value] : records->entries()) {
            const auto* record = dynamic_cast<const NSDictionary*>(value.get());
            if (record && ScoreInfo::getStar(record) > 0) top = std::max<int64_t>(top, ScoreInfo::getLevel(record));
        }
    save->setNm_maxUnlockLevel(static_cast<int32_t>(std::min<int64_t>(top + 1, kMaxOpenedLevel)));
}

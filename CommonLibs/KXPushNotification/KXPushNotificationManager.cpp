/*
 * Hands the device's push token to a web service when it has changed, and manages scheduled local
 * notifications by identifier. For the token, the MD5 digest is compared with the one on file; if
 * they differ, the headers are gathered on the calling thread and a worker posts the token and
 * stores the new digest after success. A shared atomic counter tracks these workers so that a
 * caller can wait for them. The local notification methods translate between values and platform
 * objects and leave the list itself to UIApplicationLocalNotifications.
 */
#include "KXPushNotificationManager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "KXLocalNotification.h"
#include "KXUtility/KXApplicationInformation.h"
#include "KXUtility/KXCrypto.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXFileUtility.h"
#include "KXUtility/KXLog.h"
#include "KXUtility/NSData+KXCategories.h"
#include "KXUtility/NSString+KXCategories.h"
#include "KXUtility/NSURLRequest.h"
#include "UILocalNotification.h"
#include "platform/FileRead.h"
#include "platform/HTTP.h"

#define PNLOG(...) KXLOG(KXLogSwitchPN, "KXPN", 16, __VA_ARGS__)

namespace {

// Plain strings only, so the set can be copied into a worker and used there without reaching back
// to the device or application objects.
struct UploadHeaders {
    std::string bundle, language, udid, device;
};

// Uploads started by notificationOurServer and not yet finished. It is raised before a worker
// starts and lowered as its last step; waitForUploads polls it.
std::atomic<int> g_uploads{0};

// Read on the calling thread: the information list and the device facts are not for workers.
std::optional<UploadHeaders> currentHeaders() {
    const auto udid = KXDevice::uuidForVelmora();
    if (!udid) return std::nullopt;
    UploadHeaders h;
    const Value& info = KXApplicationInformation::instance()->dictionary();
    // A missing or non-text bundle identifier is sent as an empty header and does not stop the
    // upload.
    h.bundle = info["CFBundleIdentifier"].isString() ? info["CFBundleIdentifier"].asString() : std::string();
    h.language = KXDevice::localLanguageCode();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold. "zh-Hans" becomes "zh-hans".
    for (char& c : h.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    h.udid = *udid;
    h.device = std::to_string(KXDevice::userInterfaceIdiom());
    return h;
}

NSData* upload(std::string_view prefix, const NSData* token, const UploadHeaders& h) {
    // The prefix has to end where a query parameter can follow, as the "?" from tokenServicePrefix
    // does.
    NSMutableURLRequest* rq = NSMutableURLRequest::requestWithURL(std::string(prefix) + "api=100");
    rq->setHTTPMethod("POST");
    rq->setValue(NSData_Base64::base64(token).value_or(""), "token");
    rq->setValue(h.bundle, "bundle");
    rq->setValue(h.language, "language");
    rq->setValue(h.udid, "udid");
    rq->setValue(h.device, "device");
    // The address holds no secret; the headers (token, udid) are never logged.
    PNLOG("发送请求:%s", rq->URL().c_str());
    long status = 0;
    NSError* error = nullptr;
    // Blocks the calling thread until the request ends: the worker in notificationOurServer, but
    // the caller's own thread in sendDataToServer.
    NSData* body = NSURLConnection::sendSynchronousRequest(rq, &status, &error);
    const std::string text = NSString_KXAdditionalInit::stringWithUTF8EncodingData(body).value_or("(null)");
    // All three must hold. An answer with status 500 and a body is logged as an error and gives
    // null, so no digest is stored for it.
    if (!error && body && status == 200) {
        PNLOG("接到回应:%s", text.c_str());
        return body;
    }
    PNLOG("出现错误:%s", text.c_str());
    return nullptr;
}

}  // namespace

void KXPushNotificationManager::registerForRemoteNotificationBadge(bool, bool, bool) {}
void KXPushNotificationManager::setApplicationIconBadgeNumber(int32_t) {}

std::optional<std::string> KXPushNotificationManager::tokenServicePrefix() {
    const std::string prefix = platform::addressUnder(platform::httpSettings().makerServiceBase, "/ios/token/action/token.php?");
    if (prefix.empty()) return std::nullopt;
    return prefix;
}

std::string KXPushNotificationManager::tokenFilePath() {
    return KXFileUtility::applicationDocumentsPath() + "/" + kTokenFileName;
}

void KXPushNotificationManager::notificationOurServerDeviceToken(const NSData* token) {
    const auto prefix = tokenServicePrefix();
    if (!prefix) {
        PNLOG("no token service address: nothing sent");
        return;
    }
    notificationOurServer(*prefix, token);
}

void KXPushNotificationManager::notificationOurServer(std::string_view prefix, const NSData* token) {
    if (!token) return;
    NSData* old = oldNotificationToken();
    PNLOG("准备发送数据");
    NSData* digest = md5Data(token);
    // Sends when there is no stored digest, when the new one cannot be made, or when the two
    // differ. Only a proven match skips the upload, so a doubtful case costs one extra request and
    // no token is missed.
    if (!(old && digest && old->isEqualToData(digest))) {
        PNLOG("新token，发送至服务器");
        const auto headers = currentHeaders();
        if (!headers) {
            PNLOG("no device UUID: nothing sent");
        } else {
            // A worker of its own per upload (the upload's private serial queue); it shares no objects
            // with the main thread: the token's bytes and the file path are copied.
            const std::vector<uint8_t> bytes = token->vector();
            const std::string path = tokenFilePath();
            const std::string url(prefix);
            // Counted before the worker starts; if the worker did this itself, waitForUploads
            // could see zero in between and return too early.
            ++g_uploads;
            const bool started = platform::startWorker([bytes, path, url, h = *headers] {
                {
                    // The inner block drains the pool before the counter drops. Once
                    // waitForUploads sees zero, the digest has been written and the worker's
                    // autoreleased objects are gone.
                    AutoreleasePool pool;
                    NSData* t = NSData::dataWithBytes(bytes.data(), bytes.size());
                    // The digest is written only after a successful answer, so a failed upload
                    // leaves the old file and the next hand-over tries again.
                    if (upload(url, t, h)) {
                        NSData* d = md5Data(t);
                        if (d) d->writeToFile(path, true);
                    }
                }
                --g_uploads;
            });
            // A worker that did not start never reaches its own decrement, so the count is taken
            // back here; otherwise waitForUploads would run to its time limit.
            if (!started) --g_uploads;
        }
    }
    PNLOG("完成");
}

NSData* KXPushNotificationManager::oldNotificationToken() {
    std::vector<uint8_t> bytes;
    // A digest is 16 bytes; anything much larger is no digest of ours.
    if (platform::readFile(tokenFilePath(), 4096, bytes) != platform::FileRead::Ok) return nullptr;
    // The content is not checked. A damaged file simply fails to equal the new digest, which leads
    // to another upload.
    return NSData::dataWithVector(std::move(bytes));
}

// Takes the token itself, not its digest. After a successful write, handing over the same token
// sends nothing.
void KXPushNotificationManager::storeNotificationToken(const NSData* token) {
    NSData* d = md5Data(token);
    if (d) d->writeToFile(tokenFilePath(), true);
}

NSData* KXPushNotificationManager::sendDataToServer(std::string_view prefix, const NSData* token) {
    return sendDataToServer(prefix, token, "zh");
}

// Sends in any case: the stored digest is neither consulted nor updated here, unlike in
// notificationOurServer.
NSData* KXPushNotificationManager::sendDataToServer(std::string_view prefix, const NSData* token, std::string_view) {
    const auto headers = currentHeaders();
    if (!headers || !token) return nullptr;
    return upload(prefix, token, *headers);
}

bool KXPushNotificationManager::waitForUploads(int maxMilliseconds) {
    // The steady clock keeps the limit right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
    // The counter is tested before the time, so with no uploads running even a limit of 0 gives
    // true. The wait can overrun the limit by about one sleep.
    while (g_uploads.load() > 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Local notifications.

void KXPushNotificationManager::scheduleLocalNotification(const KXLocalNotification* notification) {
    if (notification) UIApplicationLocalNotifications::scheduleLocalNotification(notification->systemObject());
}

std::vector<KXLocalNotification*> KXPushNotificationManager::allScheduleLocalNotifications() {
    std::vector<KXLocalNotification*> out;
    // Each value is built from a copy of the scheduled entry, so changing it leaves the schedule
    // as it is; to change an entry, cancel it and schedule the new value.
    for (UILocalNotification* n : UIApplicationLocalNotifications::scheduledLocalNotifications())
        out.push_back(KXLocalNotification::notificationWithSystemObject(n));
    return out;
}

KXLocalNotification* KXPushNotificationManager::localNotificationFromApplicationLaunchOptions(const NSDictionary* options) {
    if (!options) return nullptr;
    auto* n = dynamic_cast<UILocalNotification*>(options->objectForKey("UIApplicationLaunchOptionsLocalNotificationKey"));
    return n ? KXLocalNotification::notificationWithSystemObject(n) : nullptr;
}

void KXPushNotificationManager::cancelLocalNotification(const KXLocalNotification* notification) {
    if (!notification) return;
    // The loop runs over a list of copies, so cancelling does not disturb it. A value without an
    // identifier matches nothing.
    for (UILocalNotification* n : UIApplicationLocalNotifications::scheduledLocalNotifications())
        if (notification->isEqualToSystemObject(n)) {
            // Passes the platform's copy, not one made from the value, because cancelling compares
            // full content. A value whose text was edited after scheduling still finds its entry
            // through the identifier.
            UIApplicationLocalNotifications::cancelLocalNotification(n);
            return;
        }
}

namespace {
// Cancels in schedule order and skips entries without an identifier. Each call to the platform
// removes one entry, so three identical entries are removed over three turns of the loop.
void cancelWithIdentifier(std::string_view identifier, bool firstOnly) {
    for (UILocalNotification* n : UIApplicationLocalNotifications::scheduledLocalNotifications()) {
        const auto id = identifierOfSystemNotification(n);
        if (!id || *id != identifier) continue;
        UIApplicationLocalNotifications::cancelLocalNotification(n);
        if (firstOnly) return;
    }
}
}  // namespace

void KXPushNotificationManager::cancelFirstLocalNotificationWithIdentifier(std::string_view identifier) {
    cancelWithIdentifier(identifier, true);
}

void KXPushNotificationManager::cancelAllLocalNotificationWithIdentifier(std::string_view identifier) {
    cancelWithIdentifier(identifier, false);
}

void KXPushNotificationManager::cancelAllLocalNotifications() {
    UIApplicationLocalNotifications::cancelAllLocalNotifications();
}

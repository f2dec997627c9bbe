// Push-token hand-over to the maker's service, and the application's local notifications.
//
//   KXPushNotificationManager::notificationOurServerDeviceToken(token);   // uploads when new; returns at once
//   KXPushNotificationManager::scheduleLocalNotification(n);
//   KXPushNotificationManager::cancelAllLocalNotifications();
//
// The upload goes to the maker's service address setting + "/ios/token/action/token.php?api=100" as a
// POST with the headers token (base64), bundle, language, udid and device and no body. Only a 200
// answer stores the token's MD5 digest in "notificationToken" of the documents folder; anything else
// stores nothing, so the next hand-over tries again. With no service address or no device UUID nothing is
// sent. A desktop has no push service: registration does nothing and no token arrives in a normal run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KXLocalNotification;
class NSData;
class NSDictionary;

class KXPushNotificationManager {
public:
    // Push registration and the badge: nothing on a desktop.
    static void registerForRemoteNotificationBadge(bool badge, bool sound, bool alert);
    static void setApplicationIconBadgeNumber(int32_t number);

    static void notificationOurServerDeviceToken(const NSData* token);
    // Uploads on a worker of its own when the token's digest differs from the stored one.
    static void notificationOurServer(std::string_view prefix, const NSData* token);
    // The stored digest (autoreleased), nil without a file (or an unreadable one).
    static NSData* oldNotificationToken();
    static void storeNotificationToken(const NSData* token);
    static NSData* sendDataToServer(std::string_view prefix, const NSData* token);
    // Synchronous: the answer's bytes for status 200, nil otherwise. The language argument is not used;
    // the "language" header comes from the device.
    static NSData* sendDataToServer(std::string_view prefix, const NSData* token, std::string_view language);

    // "<maker's service>/ios/token/action/token.php?", none when the service address is not set.
    static std::optional<std::string> tokenServicePrefix();
    static std::string tokenFilePath();
    static constexpr const char* kTokenFileName = "notificationToken";

    // Local notifications over the application's scheduled list.
    static void scheduleLocalNotification(const KXLocalNotification* notification);
    static std::vector<KXLocalNotification*> allScheduleLocalNotifications();
    // The local notification under "UIApplicationLaunchOptionsLocalNotificationKey", nil when none.
    static KXLocalNotification* localNotificationFromApplicationLaunchOptions(const NSDictionary* options);
    static void cancelLocalNotification(const KXLocalNotification* notification);
    static void cancelFirstLocalNotificationWithIdentifier(std::string_view identifier);
    static void cancelAllLocalNotificationWithIdentifier(std::string_view identifier);
    static void cancelAllLocalNotifications();

    // Waits (bounded) for running uploads (tests and shutdown).
    static bool waitForUploads(int maxMilliseconds);
};

// The platform's local notifications: a notification object and the application's in-process list of
// scheduled ones. A desktop has no service that shows a reminder while the game is closed, so nothing
// ever fires; the list lives as long as the process and lets the game schedule, list and cancel.
//
//   UILocalNotification* n = UILocalNotification::notification();
//   n->alertBody = "Lives are full";  n->setUserInfo(info);
//   UIApplicationLocalNotifications::scheduleLocalNotification(n);   // a copy is kept
//   UIApplicationLocalNotifications::scheduledLocalNotifications();   // copies, in scheduling order
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/NSDictionary.h"
#include "support/NSObject.h"

class UILocalNotification : public NSObject {
public:
    static UILocalNotification* notification();
    NSObject* copy() const override;

    std::optional<double> fireDate;  // seconds since 1970
    std::optional<std::string> timeZone;
    uint32_t repeatInterval = 0;
    std::optional<std::string> alertBody;
    bool hasAction = true;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertLaunchImage;
    std::optional<std::string> soundName;
    int32_t applicationIconBadgeNumber = 0;

    NSDictionary* userInfo() const { return _userInfo.get(); }
    // Kept as an immutable copy (nil: none).
    void setUserInfo(const NSDictionary* userInfo);

private:
    Ref<NSDictionary> _userInfo;
};

class UIApplicationLocalNotifications {
public:
    static void scheduleLocalNotification(const UILocalNotification* notification);
    // New autoreleased copies, in scheduling order.
    static std::vector<UILocalNotification*> scheduledLocalNotifications();
    // Cancels the scheduled notification that `notification` is a copy of (same content); the first such.
    static void cancelLocalNotification(const UILocalNotification* notification);
    static void cancelAllLocalNotifications();
    static std::size_t count();
};

// A local notification as a value: the platform notification's fields plus an identifier kept in the
// user info under "KXLocalNotificationIdentifier", so that a scheduled notification can be found again.
//
//   KXLocalNotification* n = KXLocalNotification::notificationWithIdentifier("obel_notification", nullptr);
//   n->setFireDate(now + 3600);  n->setAlertBody("…");
//   KXPushNotificationManager::scheduleLocalNotification(n);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/NSDictionary.h"
#include "support/NSObject.h"

class UILocalNotification;

class KXLocalNotification : public NSObject {
public:
    static KXLocalNotification* notificationWithIdentifier(std::optional<std::string_view> identifier,
                                                           const NSDictionary* userInfo);
    // A mutable copy of the user info (empty for nil) with the identifier under the key (none: no entry).
    bool initWithIdentifier(std::optional<std::string_view> identifier, const NSDictionary* userInfo);
    // From a platform notification: its identifier, user info and fields. Anything else (nil or no
    // platform notification) gives an empty value.
    bool initWithSystemObject(const NSObject* object);
    static KXLocalNotification* notificationWithSystemObject(const NSObject* object);

    // A new autoreleased platform notification with every field and the user info.
    UILocalNotification* systemObject() const;
    // YES only for a platform notification whose user info holds a string under the key equal to this
    // value's identifier.
    bool isEqualToSystemObject(const NSObject* object) const;

    static const char* localNotificationIdentifierKey() { return "KXLocalNotificationIdentifier"; }
    // The string under the key, none when there is none (or it is not a string).
    std::optional<std::string> identifier() const;
    NSMutableDictionary* userInfo() const { return _userInfo.get(); }

    std::optional<double> fireDate() const { return _fireDate; }
    void setFireDate(std::optional<double> v) { _fireDate = v; }
    std::optional<std::string> timeZone() const { return _timeZone; }
    void setTimeZone(std::optional<std::string> v) { _timeZone = std::move(v); }
    uint32_t repeatInterval() const { return _repeatInterval; }
    void setRepeatInterval(uint32_t v) { _repeatInterval = v; }
    std::optional<std::string> alertBody() const { return _alertBody; }
    void setAlertBody(std::optional<std::string> v) { _alertBody = std::move(v); }
    bool hasAction() const { return _hasAction; }
    void setHasAction(bool v) { _hasAction = v; }
    std::optional<std::string> alertAction() const { return _alertAction; }
    void setAlertAction(std::optional<std::string> v) { _alertAction = std::move(v); }
    std::optional<std::string> alertLaunchImage() const { return _alertLaunchImage; }
    void setAlertLaunchImage(std::optional<std::string> v) { _alertLaunchImage = std::move(v); }
    std::optional<std::string> soundName() const { return _soundName; }
    void setSoundName(std::optional<std::string> v) { _soundName = std::move(v); }
    int32_t applicationIconBadgeNumber() const { return _applicationIconBadgeNumber; }
    void setApplicationIconBadgeNumber(int32_t v) { _applicationIconBadgeNumber = v; }

private:
    std::optional<double> _fireDate;
    std::optional<std::string> _timeZone;
    uint32_t _repeatInterval = 0;
    std::optional<std::string> _alertBody;
    bool _hasAction = false;
    std::optional<std::string> _alertAction;
    std::optional<std::string> _alertLaunchImage;
    std::optional<std::string> _soundName;
    int32_t _applicationIconBadgeNumber = 0;
    Ref<NSMutableDictionary> _userInfo;
};

// The identifier of a platform notification (the string under the key of its user info), if any.
std::optional<std::string> identifierOfSystemNotification(const UILocalNotification* n);

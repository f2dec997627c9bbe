/*
 * Converts between the game's notification value and the platform's notification object, copying
 * field by field in both directions. The identifier has no field of its own: it travels inside the
 * user info, so it survives the round trip through the schedule and can be used to match a
 * scheduled notification with a value.
 */
#include "KXLocalNotification.h"

#include "UILocalNotification.h"
#include "support/NSString.h"

KXLocalNotification* KXLocalNotification::notificationWithIdentifier(std::optional<std::string_view> identifier,
                                                                     const NSDictionary* userInfo) {
    return obelCreate<KXLocalNotification>(
        [&](KXLocalNotification* n) { return n->initWithIdentifier(identifier, userInfo); });
}

KXLocalNotification* KXLocalNotification::notificationWithSystemObject(const NSObject* object) {
    return obelCreate<KXLocalNotification>([&](KXLocalNotification* n) { return n->initWithSystemObject(object); });
}

bool KXLocalNotification::initWithIdentifier(std::optional<std::string_view> identifier, const NSDictionary* userInfo) {
    if (!init()) return false;
    _userInfo = NSMutableDictionary::dictionaryWithDictionary(userInfo);
    // Replaces an entry already in the given user info. With no identifier such an entry is left
    // alone, and initWithSystemObject relies on that to keep the original one.
    if (identifier) _userInfo->setObject(NSString::stringWithUTF8String(*identifier), localNotificationIdentifierKey());
    return true;
}

std::optional<std::string> identifierOfSystemNotification(const UILocalNotification* n) {
    if (!n || !n->userInfo()) return std::nullopt;
    // A missing entry and one of another type both end up as null after the cast, so both count as
    // no identifier.
    auto* s = dynamic_cast<NSString*>(n->userInfo()->objectForKey(KXLocalNotification::localNotificationIdentifierKey()));
    if (!s) return std::nullopt;
    return s->UTF8String();
}

bool KXLocalNotification::initWithSystemObject(const NSObject* object) {
    auto* n = dynamic_cast<const UILocalNotification*>(object);
    if (!n) return initWithIdentifier(std::nullopt, nullptr);
    // No identifier is passed because the copied user info already carries it.
    if (!initWithIdentifier(std::nullopt, n->userInfo())) return false;
    _fireDate = n->fireDate;
    _timeZone = n->timeZone;
    _repeatInterval = n->repeatInterval;
    _alertBody = n->alertBody;
    _hasAction = n->hasAction;
    _alertAction = n->alertAction;
    _alertLaunchImage = n->alertLaunchImage;
    _soundName = n->soundName;
    _applicationIconBadgeNumber = n->applicationIconBadgeNumber;
    return true;
}

UILocalNotification* KXLocalNotification::systemObject() const {
    UILocalNotification* n = UILocalNotification::notification();
    // A field added to this class needs a line here and in initWithSystemObject, and on the
    // platform side in copy() and sameContent; otherwise it is lost on the way or ignored when
    // cancelling.
    n->fireDate = _fireDate;
    n->timeZone = _timeZone;
    n->repeatInterval = _repeatInterval;
    n->alertBody = _alertBody;
    n->hasAction = _hasAction;
    n->alertAction = _alertAction;
    n->alertLaunchImage = _alertLaunchImage;
    n->soundName = _soundName;
    n->applicationIconBadgeNumber = _applicationIconBadgeNumber;
    n->setUserInfo(_userInfo.get());
    return n;
}

std::optional<std::string> KXLocalNotification::identifier() const {
    // The user info is null until one of the init methods has run.
    if (!_userInfo) return std::nullopt;
    auto* s = dynamic_cast<NSString*>(_userInfo->objectForKey(localNotificationIdentifierKey()));
    if (!s) return std::nullopt;
    return s->UTF8String();
}

bool KXLocalNotification::isEqualToSystemObject(const NSObject* object) const {
    auto* n = dynamic_cast<const UILocalNotification*>(object);
    if (!n) return false;
    const auto theirs = identifierOfSystemNotification(n);
    // The first test matters: two empty optionals compare equal, so without it two notifications
    // lacking an identifier would match.
    return theirs && theirs == identifier();
}

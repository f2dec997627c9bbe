/*
 * Keeps the application's scheduled local notifications in an in-memory list and supplies the
 * notification object held in it. Copies go in and copies come out, so callers never hold a listed
 * object, and cancelling has to find its entry by comparing content. One mutex guards the list,
 * and a reset hook registered at load time empties it.
 */
#include "UILocalNotification.h"

#include <mutex>

#include "support/SharedInstances.h"

UILocalNotification* UILocalNotification::notification() { return obelCreate<UILocalNotification>(); }

void UILocalNotification::setUserInfo(const NSDictionary* userInfo) {
    // Works on a copy, so later changes to the caller's dictionary do not show up here; null
    // clears the user info.
    _userInfo = userInfo ? static_cast<NSDictionary*>(userInfo->copy()) : nullptr;
    if (_userInfo) _userInfo->release();  // copy() answered an owned object; the Ref holds it now
}

// Returns an object the caller owns, which must be adopted, released or autoreleased.
NSObject* UILocalNotification::copy() const {
    auto* n = new UILocalNotification();
    n->fireDate = fireDate;
    n->timeZone = timeZone;
    n->repeatInterval = repeatInterval;
    n->alertBody = alertBody;
    n->hasAction = hasAction;
    n->alertAction = alertAction;
    n->alertLaunchImage = alertLaunchImage;
    n->soundName = soundName;
    n->applicationIconBadgeNumber = applicationIconBadgeNumber;
    // The dictionary is shared between the copies; setUserInfo replaces it as a whole, so setting
    // it on one copy leaves the other unchanged.
    n->_userInfo = _userInfo;
    return n;
}

namespace {
// The mutex is held for every access to the list. It is not recursive, so a function holding it
// must not call another one that locks it.
struct Registry {
    std::mutex mutex;
    std::vector<Ref<UILocalNotification>> scheduled;
};
Registry& registry() {
    // Built on first use, so it does not depend on the order in which static objects of different
    // sources are set up.
    static Registry r;
    return r;
}
// The list belongs to the run (or test) that scheduled it; the teardown registers itself again.
void registerReset() {
    SharedInstances::registerReset("UIApplicationLocalNotifications", 0, [] {
        UIApplicationLocalNotifications::cancelAllLocalNotifications();
        registerReset();
    });
}
// The variable exists only to run the registration while statics are initialised; the comma
// expression gives it a value.
const bool g_registered = (registerReset(), true);
// Compares every field that copy() carries over, which is what lets a copy find its original. Two
// unset optionals count as equal, as do two absent user infos, but an absent one differs from an
// empty one.
bool sameContent(const UILocalNotification* a, const UILocalNotification* b) {
    const bool infoSame = (!a->userInfo() && !b->userInfo()) ||
                          (a->userInfo() && b->userInfo() && a->userInfo()->isEqualToDictionary(b->userInfo()));
    return a->fireDate == b->fireDate && a->timeZone == b->timeZone && a->repeatInterval == b->repeatInterval &&
           a->alertBody == b->alertBody && a->hasAction == b->hasAction && a->alertAction == b->alertAction &&
           a->alertLaunchImage == b->alertLaunchImage && a->soundName == b->soundName &&
           a->applicationIconBadgeNumber == b->applicationIconBadgeNumber && infoSame;
}
}  // namespace

void UIApplicationLocalNotifications::scheduleLocalNotification(const UILocalNotification* notification) {
    if (!notification) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // copy() already gives one owned reference, and adopt takes it over without adding another.
    // Scheduling equal content twice makes two entries.
    r.scheduled.push_back(Ref<UILocalNotification>::adopt(static_cast<UILocalNotification*>(notification->copy())));
}

std::vector<UILocalNotification*> UIApplicationLocalNotifications::scheduledLocalNotifications() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<UILocalNotification*> out;
    for (const auto& n : r.scheduled) out.push_back(ccAutorelease(static_cast<UILocalNotification*>(n->copy())));
    return out;
}

void UIApplicationLocalNotifications::cancelLocalNotification(const UILocalNotification* notification) {
    if (!notification) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.scheduled.begin(); it != r.scheduled.end(); ++it)
        if (sameContent(it->get(), notification)) {
            // Removes only the first equal entry, and returns at once because erasing makes the
            // iterator invalid.
            r.scheduled.erase(it);
            return;
        }
}

void UIApplicationLocalNotifications::cancelAllLocalNotifications() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.scheduled.clear();
}

std::size_t UIApplicationLocalNotifications::count() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.scheduled.size();
}

/*
 * Delivers notifications through one list of registrations guarded by a mutex. Adding appends a
 * shared entry, removing flags an entry and takes it off the list, and posting copies the list
 * under the lock, then calls the matching entries with the lock released. An observer can
 * therefore add, remove or post from inside its own callback without deadlocking. The shared
 * pointers keep an entry alive while a post still holds it, and the removed flag tells that post
 * to skip it.
 */
#include "support/NSNotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "support/NSDictionary.h"
#include "support/SharedInstances.h"

// NSNotification

NSNotification* NSNotification::notificationWithName(std::string_view name, NSObject* object, NSDictionary* userInfo) {
    return obelCreate<NSNotification>([&](NSNotification* n) { return n->initWithName(name, object, userInfo); });
}

bool NSNotification::initWithName(std::string_view name, NSObject* object, NSDictionary* userInfo) {
    _name.assign(name.data(), name.size());
    _object = object;
    _userInfo = userInfo;
    return true;
}

NSDictionary* NSNotification::userInfo() const { return static_cast<NSDictionary*>(_userInfo.get()); }

// NSNotificationCenter

namespace {
// Block registrations are identified by one of these.
class NotificationObserverToken : public NSObject {};

struct Entry {
    NSObject* observer = nullptr;   // not retained (selector form) or the token (block form)
    Ref<NSObject> token;            // block form only
    SEL_Notification selector = nullptr;
    std::function<void(NSNotification*)> block;
    std::string name;               // empty: any
    NSObject* object = nullptr;     // nullptr: any
    // Atomic because a post reads it without holding the center's mutex.
    std::atomic<bool> removed{false};
};
}  // namespace

struct NSNotificationCenter::Impl {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
};

NSNotificationCenter::NSNotificationCenter() : _impl(std::make_unique<Impl>()) {}

// A post still walking its snapshot outlives the list, so flagging the entries is what stops it
// from calling the remaining observers.
NSNotificationCenter::~NSNotificationCenter() {
    for (auto& e : _impl->entries) e->removed = true;
}

namespace {
std::mutex g_centerMutex;
NSNotificationCenter* g_center = nullptr;
}  // namespace

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    std::lock_guard<std::mutex> lock(g_centerMutex);
    if (!g_center) {
        g_center = new NSNotificationCenter();
        // Registered again each time a center is created, since a call after a reset finds
        // g_center null and builds a new one.
        SharedInstances::registerReset("NSNotificationCenter", -900, [] {
            NSNotificationCenter* old = nullptr;
            {
                std::lock_guard<std::mutex> l(g_centerMutex);
                old = std::exchange(g_center, nullptr);
            }
            // Released after the lock is dropped: destroying the center destroys its blocks, and a
            // captured object's destructor that called defaultCenter would otherwise block on
            // g_centerMutex.
            if (old) old->release();
        });
    }
    return g_center;
}

// Duplicates are not filtered, so adding the same observer and selector twice delivers each
// matching post twice.
void NSNotificationCenter::addObserver(NSObject* observer, SEL_Notification selector, std::string_view name, NSObject* object) {
    if (!observer || !selector) return;
    auto e = std::make_shared<Entry>();
    e->observer = observer;
    e->selector = selector;
    e->name.assign(name.data(), name.size());
    e->object = object;
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->entries.push_back(std::move(e));
}

NSObject* NSNotificationCenter::addObserverForName(std::string_view name, NSObject* object,
                                                   std::function<void(NSNotification*)> block) {
    if (!block) return nullptr;
    auto e = std::make_shared<Entry>();
    e->token = Ref<NSObject>::adopt(new NotificationObserverToken());
    e->observer = e->token.get();
    e->block = std::move(block);
    e->name.assign(name.data(), name.size());
    e->object = object;
    // Read before the move below, which leaves e empty.
    NSObject* token = e->token.get();
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        _impl->entries.push_back(std::move(e));
    }
    // The extra retain is balanced by the pool, so the answer stays valid for the caller even if
    // the registration is removed at once.
    return ccAutorelease(ccRetain(token));
}

void NSNotificationCenter::removeObserver(NSObject* observer) { removeObserver(observer, std::string_view(), nullptr); }

void NSNotificationCenter::removeObserver(NSObject* observer, std::string_view name, NSObject* object) {
    if (!observer) return;
    // Dropping the last reference to an entry destroys its block and token; a captured object's
    // destructor may call back into this center, and the mutex is not recursive.
    std::vector<std::shared_ptr<Entry>> gone;  // released outside the lock
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        auto& list = _impl->entries;
        // The stable form keeps the surviving entries in the order they were added, which is the
        // delivery order.
        auto it = std::stable_partition(list.begin(), list.end(), [&](const std::shared_ptr<Entry>& e) {
            bool match = e->observer == observer && (name.empty() || e->name == name) && (!object || e->object == object);
            return !match;
        });
        for (auto j = it; j != list.end(); ++j) {
            (*j)->removed = true;
            gone.push_back(std::move(*j));
        }
        list.erase(it, list.end());
    }
}

void NSNotificationCenter::postNotification(NSNotification* notification) {
    if (!notification) return;
    // An observer may drop the last outside reference to the notification while later ones still
    // need it.
    Ref<NSNotification> keep(notification);
    // Deliver to the registrations present when the post began, skipping any removed meanwhile.
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        snapshot = _impl->entries;
    }
    // Only the snapshot is used from here on, so an observer may even tear the center down.
    for (auto& e : snapshot) {
        if (e->removed) continue;
        if (!e->name.empty() && e->name != notification->name()) continue;
        if (e->object && e->object != notification->object()) continue;
        if (e->block) e->block(notification);
        else (e->observer->*(e->selector))(notification);
    }
}

void NSNotificationCenter::postNotificationName(std::string_view name, NSObject* object, NSDictionary* userInfo) {
    // Not autoreleased: posting threads need no pool.
    Ref<NSNotification> n = Ref<NSNotification>::adopt(new NSNotification());
    n->initWithName(name, object, userInfo);
    postNotification(n);
}

std::size_t NSNotificationCenter::observerCount() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->entries.size();
}

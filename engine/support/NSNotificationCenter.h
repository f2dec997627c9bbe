// Notifications: a name, an optional object and optional user info, delivered synchronously on the
// posting thread to every matching observer, in the order the observers were added.
//
// Usage:
//   NSNotificationCenter::defaultCenter()->addObserver(this, notification_selector(MyLayer::onLives),
//                                                      "notification_lives", nullptr);
//   NSNotificationCenter::defaultCenter()->postNotificationName("notification_lives", NSNumber::numberWithInt(3));
//   NSNotificationCenter::defaultCenter()->removeObserver(this);   // in the observer's destructor
// Observers are not retained: remove them before they go away. An empty name or a nil object in a
// registration matches any. An observer removed during a post is not called later in that post; one
// added during a post is first called by the next post. Post on the main thread only: observers are engine
// objects of the main thread, so a worker hands its news over through MainQueue::post.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/NSObject.h"
#include "support/Selectors.h"

class NSDictionary;

class NSNotification : public NSObject {
public:
    static NSNotification* notificationWithName(std::string_view name, NSObject* object, NSDictionary* userInfo = nullptr);
    bool initWithName(std::string_view name, NSObject* object, NSDictionary* userInfo);

    const std::string& name() const { return _name; }
    NSObject* object() const { return _object; }
    NSDictionary* userInfo() const;

private:
    std::string _name;
    Ref<NSObject> _object;
    Ref<NSObject> _userInfo;
};

class NSNotificationCenter : public NSObject {
public:
    // Created on first use; torn down with the shared instances.
    static NSNotificationCenter* defaultCenter();

    void addObserver(NSObject* observer, SEL_Notification selector, std::string_view name, NSObject* object);
    // The block form. The answer identifies the registration for removeObserver; the center keeps it
    // until then. The block runs on the posting thread.
    NSObject* addObserverForName(std::string_view name, NSObject* object, std::function<void(NSNotification*)> block);

    void removeObserver(NSObject* observer);
    // Removes the observer's registrations for that name (empty: any) and object (nil: any).
    void removeObserver(NSObject* observer, std::string_view name, NSObject* object);

    void postNotification(NSNotification* notification);
    void postNotificationName(std::string_view name, NSObject* object, NSDictionary* userInfo = nullptr);

    std::size_t observerCount() const;

    NSNotificationCenter();
    ~NSNotificationCenter() override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

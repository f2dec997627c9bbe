// Notifications and main-thread hand-back of the sound package.
//
// Usage:
//   CDNotificationHook::addObserver(this, "kCDN_BadAlContext", [this]{ badAlContextHandler(); });
//   CDNotificationHook::post("kCDN_AsynchLoadComplete");   // synchronous, on the posting thread
//   CDNotificationHook::removeObserver(this);
//   CDMainThread::post(fn);    // from a worker: runs `fn` at the next CDMainThread::drain() on the main thread
//
// A small local registry: the engine-wide notification centre and main queue take these roles once they
// exist (the names posted here are the same), and the frame loop drains `CDMainThread` once a frame.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

inline constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";
inline constexpr const char* kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";
inline constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";
inline constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace CDNotificationHook {
// Registers `fn` for notifications of `name` posted by anyone; `owner` identifies it for removal.
void addObserver(const void* owner, const std::string& name, std::function<void()> fn);
// Removes every registration of `owner`.
void removeObserver(const void* owner);
// Calls every observer of `name` on this thread, in the order they registered. Thread-safe.
void post(const std::string& name);
// Number of observers of `name` (tests).
std::size_t observerCount(const std::string& name);
}  // namespace CDNotificationHook

namespace CDMainThread {
// Queues `fn` for the main thread. Thread-safe.
void post(std::function<void()> fn);
// Runs everything queued so far (on the calling thread, which is the main thread); answers how many ran.
std::size_t drain();
}  // namespace CDMainThread

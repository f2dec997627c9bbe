/*
 * Keeps two mutex-guarded lists shared by the whole program: named observers called at once on the
 * posting thread, and functions queued until drain() runs them. Both copy or take their work under
 * the lock and run it after the release. A callback may therefore register, remove or post again
 * without deadlocking on the non-recursive mutex.
 */
#include "sound/CDNotificationHook.h"

#include <deque>
#include <mutex>
#include <vector>

namespace {
struct Observer {
    const void* owner;
    std::string name;
    std::function<void()> fn;
};
std::mutex gObserversMutex;
std::vector<Observer> gObservers;

std::mutex gQueueMutex;
std::deque<std::function<void()>> gQueue;
}  // namespace

namespace CDNotificationHook {
void addObserver(const void* owner, const std::string& name, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(gObserversMutex);
    gObservers.push_back(Observer{owner, name, std::move(fn)});
}

void removeObserver(const void* owner) {
    std::lock_guard<std::mutex> lock(gObserversMutex);
    std::erase_if(gObservers, [owner](const Observer& o) { return o.owner == owner; });
}

void post(const std::string& name) {
    std::vector<std::function<void()>> calls;
    {
        // The copies outlive the lock, so an observer removed while the calls run is still called
        // in this round.
        std::lock_guard<std::mutex> lock(gObserversMutex);
        for (const Observer& o : gObservers)
            if (o.name == name) calls.push_back(o.fn);
    }
    for (auto& fn : calls) fn();
}

std::size_t observerCount(const std::string& name) {
    std::lock_guard<std::mutex> lock(gObserversMutex);
    std::size_t n = 0;
    for (const Observer& o : gObservers) n += o.name == name;
    return n;
}
}  // namespace CDNotificationHook

namespace CDMainThread {
void post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    gQueue.push_back(std::move(fn));
}

std::size_t drain() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        // Work queued by a running function lands in the emptied queue and waits for the next
        // drain().
        work.swap(gQueue);
    }
    for (auto& fn : work) fn();
    return work.size();
}
}  // namespace CDMainThread

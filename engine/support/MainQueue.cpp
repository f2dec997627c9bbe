#include "support/MainQueue.h"

#include <atomic>
#include <exception>
#include <memory>

#include "platform/SystemLog.h"
#include "platform/Threads.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {
struct State {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    std::thread::id mainThread;
    bool hasMain = false;
};

State& state() {
    static State s;
    return s;
}

// Marks the first caller as the main thread; answers whether the caller is it.
bool touchAndCheckMain() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.hasMain) {
        s.hasMain = true;
        s.mainThread = std::this_thread::get_id();
    }
    return s.mainThread == std::this_thread::get_id();
}

// Pending tasks belong to the test or run that queued them: drop them on reset. The teardown
// registers itself again, so the queue stays covered by every later reset.
void registerReset() {
    SharedInstances::registerReset("MainQueue", -800, [] {
        MainQueue::discardPending();
        registerReset();
    });
}
const bool g_registered = (registerReset(), true);

// What a waiting worker and its queued task share.
struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr error;
    void finish() {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    }
};

// Releases the waiter whether the task ran or was dropped.
struct WaiterGuard {
    std::shared_ptr<Waiter> waiter;
    explicit WaiterGuard(std::shared_ptr<Waiter> w) : waiter(std::move(w)) {}
    WaiterGuard(const WaiterGuard&) = delete;
    ~WaiterGuard() { if (waiter) waiter->finish(); }
};
}  // namespace

void MainQueue::post(std::function<void()> task) {
    if (!task) return;
    touchAndCheckMain();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tasks.push_back(std::move(task));
}

void MainQueue::postAndWait(std::function<void()> task) {
    if (!task) return;
    if (touchAndCheckMain()) {
        task();
        return;
    }
    auto waiter = std::make_shared<Waiter>();
    auto guard = std::make_shared<WaiterGuard>(waiter);
    post([task = std::move(task), guard]() {
        try {
            task();
        } catch (...) {
            guard->waiter->error = std::current_exception();
        }
    });
    guard.reset();  // the queued task now holds the only guard
    std::unique_lock<std::mutex> lock(waiter->mutex);
    waiter->cv.wait(lock, [&] { return waiter->done; });
    if (waiter->error) std::rethrow_exception(waiter->error);
}

std::size_t MainQueue::drain() {
    touchAndCheckMain();
    State& s = state();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        batch.swap(s.tasks);
    }
    std::size_t ran = 0;
    AutoreleasePool pool;
    while (!batch.empty()) {
        std::function<void()> task = std::move(batch.front());
        batch.pop_front();
        try {
            task();
        } catch (...) {
            // Keep the rest of the batch, ahead of what was posted meanwhile.
            std::lock_guard<std::mutex> lock(s.mutex);
            while (!batch.empty()) {
                s.tasks.push_front(std::move(batch.back()));
                batch.pop_back();
            }
            throw;
        }
        ++ran;
    }
    return ran;
}

bool MainQueue::isMainThread() { return touchAndCheckMain(); }

std::thread::id MainQueue::mainThreadId() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.hasMain ? s.mainThread : std::thread::id();
}

void MainQueue::setMainThread() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hasMain = true;
    s.mainThread = std::this_thread::get_id();
}

std::size_t MainQueue::pendingCount() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.tasks.size();
}

void MainQueue::discardPending() {
    std::deque<std::function<void()>> dropped;
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        dropped.swap(s.tasks);
    }
    // Destroyed outside the lock: a dropped postAndWait task releases its waiter here.
}

// SerialQueue

namespace {
std::mutex g_taskReturnedHookLock;
std::function<void()> g_taskReturnedHook;
}  // namespace

void SerialQueue::setTaskReturnedHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(g_taskReturnedHookLock);
    g_taskReturnedHook = std::move(hook);
}

struct SerialQueue::Shared {
    std::mutex mutex;
    std::condition_variable cv;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool busy = false;
    bool stop = false;
};

SerialQueue::SerialQueue()
    : _shared(std::make_shared<Shared>()), _thread(platform::startThread([shared = _shared] { run(shared); })) {}

SerialQueue::~SerialQueue() {
    const bool fromItsOwnTask = isCurrent();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(_shared->mutex);
        _shared->stop = true;
        if (fromItsOwnTask) dropped.swap(_shared->tasks);
    }
    _shared->cv.notify_all();
    if (fromItsOwnTask) _thread.detach();  // it ends once the destroying task returns
    else if (_thread.joinable()) _thread.join();
    // `dropped` goes here, outside the lock: what the tasks held may queue or wait in its destructor.
}

void SerialQueue::async(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(_shared->mutex);
        _shared->tasks.push_back(std::move(task));
    }
    _shared->cv.notify_one();
}

void SerialQueue::wait() {
    if (isCurrent()) return;
    Shared& s = *_shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.idle.wait(lock, [&] { return s.tasks.empty() && !s.busy; });
}

void SerialQueue::cancelPending() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(_shared->mutex);
        dropped.swap(_shared->tasks);
    }
    _shared->idle.notify_all();
}

void SerialQueue::run(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            s.cv.wait(lock, [&] { return s.stop || !s.tasks.empty(); });
            if (s.tasks.empty()) return;  // stopping and nothing left
            task = std::move(s.tasks.front());
            s.tasks.pop_front();
            s.busy = true;
        }
        {
            AutoreleasePool pool;
            try {
                task();
            } catch (const std::exception& x) {
                // A worker task must not take the process down; its result is simply missing, and said so.
                platform::systemLogf("A background task ended with an exception: %s", x.what());
            } catch (...) {
                platform::systemLog("A background task ended with an exception of an unknown type");
            }
        }
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(g_taskReturnedHookLock);
            hook = g_taskReturnedHook;
        }
        if (hook) hook();
        task = nullptr;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.busy = false;
        }
        s.idle.notify_all();
    }
}

// Hand-back of work to the main thread, and a serial background queue.
//
// Usage:
//   MainQueue::post([=] { cache->addImage(result); });       // from any thread
//   MainQueue::postAndWait([&] { value = askMainThread(); }); // blocks until the main thread ran it
//   MainQueue::drain();                                       // the frame loop, on the main thread
//   SerialQueue loader; loader.async([] { decode(); }); loader.wait();
// The main thread is the first thread that uses MainQueue, or the one that calls setMainThread().
// postAndWait from a worker needs the main thread to drain: do not call it while the main thread
// waits for that worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class MainQueue {
public:
    static void post(std::function<void()> task);
    // Runs the task inline on the main thread; elsewhere queues it and waits until it ran (an
    // exception it throws is rethrown here). A task dropped by a reset releases the waiter.
    static void postAndWait(std::function<void()> task);
    // Runs, in order, the tasks queued before the call (tasks they post wait for the next drain).
    // Answers how many ran. Call it on the main thread.
    static std::size_t drain();
    static bool isMainThread();
    // The main thread's id; a default id while no thread has been marked main yet.
    static std::thread::id mainThreadId();
    static void setMainThread();
    static std::size_t pendingCount();
    // Drops every queued task without running it (the shared-instance reset does this).
    static void discardPending();
};

// One worker thread running its tasks in order, each inside its own autorelease pool.
class SerialQueue {
public:
    SerialQueue();
    // Runs what is still queued, then joins the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> task);
    // Blocks until every task queued so far has run (returns at once on the worker itself).
    void wait();
    // Drops the tasks that have not started.
    void cancelPending();
    bool isCurrent() const { return std::this_thread::get_id() == _thread.get_id(); }

    // Tests: called on a worker after each task has returned and before the task (with what it captured)
    // is destroyed, so a test can hold that moment open. Empty by default; set it only while no other
    // serial queue runs.
    static void setTaskReturnedHook(std::function<void()> hook);

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _cv;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _tasks;
    bool _busy = false;
    bool _stop = false;
    std::thread _thread;
};

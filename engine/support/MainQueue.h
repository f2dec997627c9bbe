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
#include <memory>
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
    // Runs what is still queued, then joins the worker. Destroyed by one of its own tasks (the task freed what
    // owned the queue), it cannot join its own thread: the tasks not yet started are then dropped unrun (what
    // they would use went with the owner) and destroyed here, on the worker; the destroying task runs on to its
    // end, and the worker then ends by itself, holding the little it still reads.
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
    // What the queue and its worker share; the worker keeps it alive while it runs, so a queue freed by its own
    // task leaves the worker nothing freed to read.
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> _shared;
    std::thread _thread;
};

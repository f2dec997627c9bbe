#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/MainQueue.h"
#include "support/SharedInstances.h"

namespace {

class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::setMainThread();
        MainQueue::discardPending();
    }
};

TEST_F(MainQueueTest, DrainRunsQueuedTasksInOrderOnTheMainThread) {
    EXPECT_TRUE(MainQueue::isMainThread());
    std::vector<int> order;
    std::thread worker([&] {
        EXPECT_FALSE(MainQueue::isMainThread());
        for (int i = 0; i < 5; ++i) MainQueue::post([&order, i] {
            EXPECT_TRUE(MainQueue::isMainThread());
            order.push_back(i);
        });
    });
    worker.join();
    EXPECT_TRUE(order.empty());  // nothing runs before the drain
    EXPECT_EQ(MainQueue::pendingCount(), 5u);
    EXPECT_EQ(MainQueue::drain(), 5u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(MainQueue::drain(), 0u);
}

TEST_F(MainQueueTest, TasksPostedDuringADrainRunInTheNextOne) {
    int second = 0;
    MainQueue::post([&] { MainQueue::post([&] { ++second; }); });
    EXPECT_EQ(MainQueue::drain(), 1u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(MainQueue::drain(), 1u);
    EXPECT_EQ(second, 1);
}

TEST_F(MainQueueTest, PostAndWaitRunsInlineOnTheMainThread) {
    bool ran = false;
    MainQueue::postAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(MainQueue::pendingCount(), 0u);
}

TEST_F(MainQueueTest, PostAndWaitFromAWorkerBlocksUntilTheDrain) {
    std::atomic<bool> workerDone{false};
    int value = 0;
    std::thread worker([&] {
        MainQueue::postAndWait([&] { value = 42; });
        EXPECT_EQ(value, 42);  // ran before postAndWait returned
        workerDone = true;
    });
    while (!workerDone) {
        MainQueue::drain();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(value, 42);
}

TEST_F(MainQueueTest, PostAndWaitRethrowsInTheWorker) {
    std::atomic<bool> workerDone{false};
    bool caught = false;
    std::thread worker([&] {
        try {
            MainQueue::postAndWait([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
        workerDone = true;
    });
    while (!workerDone) {
        MainQueue::drain();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(caught);
}

TEST_F(MainQueueTest, ResetDropsPendingTasksAndReleasesWaiters) {
    std::atomic<bool> queued{false};
    bool ran = false;
    std::thread worker([&] {
        MainQueue::post([&] { queued = true; });
        MainQueue::postAndWait([&] { ran = true; });  // returns when the reset drops it
    });
    while (MainQueue::pendingCount() < 2) std::this_thread::yield();
    SharedInstances::resetAll();
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(queued);
    // The queue is still covered by later resets.
    MainQueue::post([] {});
    SharedInstances::resetAll();
    EXPECT_EQ(MainQueue::pendingCount(), 0u);
}

TEST_F(MainQueueTest, AThrowingTaskKeepsTheRestQueued) {
    std::vector<int> order;
    MainQueue::post([&] { order.push_back(1); });
    MainQueue::post([] { throw std::runtime_error("task"); });
    MainQueue::post([&] { order.push_back(3); });
    EXPECT_THROW(MainQueue::drain(), std::runtime_error);
    EXPECT_EQ(MainQueue::drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(SerialQueueTest, RunsTasksInOrderOnOneWorker) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    {
        SerialQueue q;
        for (int i = 0; i < 20; ++i) q.async([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
        q.wait();
        EXPECT_EQ(order.size(), 20u);
        q.async([&] { order.push_back(100); });
    }  // the destructor runs what is left, then joins
    ASSERT_EQ(order.size(), 21u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(order.back(), 100);
    for (auto& t : threads) EXPECT_EQ(t, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

// Waiting covers the task that is running, not only the queued ones: with nothing left in the queue and its one
// task still running, wait returns only once that task has returned.
TEST(SerialQueueTest, WaitReturnsOnlyOnceTheRunningTaskHasReturned) {
    SerialQueue q;
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    q.async([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        returned = true;
    });
    while (!started) std::this_thread::yield();  // taken from the queue: the queue is empty, its task runs
    q.wait();
    EXPECT_TRUE(returned);
}

// A task that throws ends alone and says so in the log; the tasks after it still run.
TEST(SerialQueueTest, ATaskThatThrowsIsLoggedAndTheQueueGoesOn) {
    SerialQueue q;
    int ran = 0;
    testing::internal::CaptureStderr();
    q.async([] { throw std::runtime_error("the decoder gave up"); });
    q.async([] { throw 7; });
    q.async([&] { ++ran; });
    q.wait();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, 1);
    EXPECT_NE(log.find("A background task ended with an exception: the decoder gave up"), std::string::npos) << log;
    EXPECT_NE(log.find("A background task ended with an exception of an unknown type"), std::string::npos) << log;
}

TEST(SerialQueueTest, CancelPendingDropsTasksNotStarted) {
    SerialQueue q;
    std::mutex gate;
    std::unique_lock<std::mutex> hold(gate);
    std::atomic<bool> started{false};
    int ran = 0;
    q.async([&] {
        started = true;
        std::lock_guard<std::mutex> wait(gate);  // blocks until the test lets go
        ++ran;
    });
    q.async([&] { ran += 10; });
    while (!started) std::this_thread::yield();
    q.cancelPending();
    hold.unlock();
    q.wait();
    EXPECT_EQ(ran, 1);
}

// Tells, when its thread ends (after everything the thread's start function did), that it ended.
struct SerialQueueWorkerEnd {
    std::promise<void>* ended = nullptr;
    ~SerialQueueWorkerEnd() {
        if (ended) ended->set_value();
    }
};
thread_local SerialQueueWorkerEnd t_serialQueueWorkerEnd;

// A queue destroyed by one of its own tasks (the task frees the queue's owner): the destroying task runs to its
// end, the tasks queued behind it are dropped unrun (what they would use went with the owner) and destroyed on
// the worker, and the worker ends on its own without reading the freed queue (the address sanitizer and the
// thread checker watch this fixture).
TEST(SerialQueueTest, AQueueDestroyedByItsOwnTaskEndsThatTaskAndDropsTheRest) {
    auto* queue = new SerialQueue();
    std::promise<void> workerEnded;
    std::mutex gate;
    std::unique_lock<std::mutex> hold(gate);  // keeps the first task from starting until all three are queued
    std::thread::id worker;
    std::atomic<bool> destroyingTaskEnded{false};
    std::atomic<int> ranAfter{0};
    std::atomic<bool> droppedTaskGone{false};
    std::thread::id droppedOn;
    // Destroyed with the task that holds it: when and where that task goes.
    std::shared_ptr<int> token(new int(7), [&](int* p) {
        delete p;
        droppedOn = std::this_thread::get_id();
        droppedTaskGone = true;
    });
    queue->async([&, queue] {
        std::lock_guard<std::mutex> wait(gate);
        worker = std::this_thread::get_id();
        t_serialQueueWorkerEnd.ended = &workerEnded;
        delete queue;
        // The dropped tasks are gone by the time the destructor returns.
        EXPECT_TRUE(droppedTaskGone.load());
        destroyingTaskEnded = true;
    });
    queue->async([&ranAfter, token] { ranAfter += 1 + *token; });
    queue->async([&ranAfter] { ranAfter += 100; });
    token.reset();
    EXPECT_FALSE(droppedTaskGone.load());
    hold.unlock();
    ASSERT_EQ(workerEnded.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the worker of a queue destroyed by its own task never ended";
    EXPECT_TRUE(destroyingTaskEnded.load());
    EXPECT_EQ(ranAfter.load(), 0);
    EXPECT_TRUE(droppedTaskGone.load());
    EXPECT_EQ(droppedOn, worker);
    EXPECT_NE(worker, std::this_thread::get_id());
}

}  // namespace

// The one-thread rule, made loud where it is checked (the sanitizer build): an engine object is retained,
// released and autoreleased only on the thread that owns it, the one that made it or, once a worker handed it
// over, the main thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "SanitizerBuild.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {

#ifdef OBEL_THREAD_GUARD
// Runs `work` on a thread of its own and waits for it.
void onAWorker(const std::function<void()>& work) { std::thread(work).join(); }

struct OffThreadCase {
    const char* name;
    std::function<void(NSObject*)> count;  // what the wrong thread does with the object
    const char* operation;
};

class ThreadGuardOffThread : public ::testing::TestWithParam<OffThreadCase> {};

TEST_P(ThreadGuardOffThread, CountingAnObjectOfTheMainThreadOnAWorkerStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OffThreadCase& c = GetParam();
    EXPECT_DEATH(
        {
            MainQueue::setMainThread();
            NSObject* object = new NSObject();
            onAWorker([&] {
                AutoreleasePool pool;
                c.count(object);
            });
        },
        std::string(c.operation) + " of <NSObject = 0x[0-9a-f]+> on thread [0-9]+, which does not own it");
}

INSTANTIATE_TEST_SUITE_P(
    EachCount, ThreadGuardOffThread,
    ::testing::Values(OffThreadCase{"Retain", [](NSObject* o) { o->retain(); }, "retain"},
                      OffThreadCase{"Release", [](NSObject* o) { o->release(); }, "release"},
                      OffThreadCase{"Autorelease", [](NSObject* o) { o->autorelease(); }, "autorelease"},
                      OffThreadCase{"HeldByARef", [](NSObject* o) { Ref<NSObject> held(o); }, "retain"}),
    [](const ::testing::TestParamInfo<OffThreadCase>& info) { return std::string(info.param.name); });

// The check's message carries the stack, as every fatal error does.
TEST(ThreadGuard, TheStopNamesTheStack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            NSObject* object = new NSObject();
            onAWorker([&] { object->retain(); });
        },
        "Stack \\([0-9]+ frames\\)");
}

// What a worker makes is its own: it counts it freely, hands it over, and the main thread takes it from there.
TEST(ThreadGuard, AWorkersObjectHandedOverIsCountedOnTheMainThread) {
    MainQueue::setMainThread();
    NSObject* made = nullptr;
    onAWorker([&] {
        NSObject* object = new NSObject();
        {
            AutoreleasePool pool;
            object->retain()->autorelease();
        }  // drained here, on the worker, before the object crosses
        object->retain();
        object->release();
        object->handOverToMainThread();
        made = object;
    });
    ASSERT_NE(made, nullptr);
    Ref<NSObject> taken = Ref<NSObject>::adopt(made);
    taken->retain()->autorelease();
    EXPECT_EQ(taken->retainCount(), 2u);
}

// Handed over before any thread is known as the main one (no thread has used the main queue yet), the object has
// no owner to check against: the thread that takes it counts it, whichever that turns out to be.
TEST(ThreadGuard, AnObjectHandedOverBeforeTheMainThreadIsKnownIsCountedByTheThreadThatTakesIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (MainQueue::mainThreadId() != std::thread::id()) std::_Exit(3);  // a process of its own
            NSObject* made = nullptr;
            onAWorker([&] {
                made = new NSObject();
                made->handOverToMainThread();
            });
            {
                AutoreleasePool pool;
                made->retain()->autorelease();
            }
            made->release();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Once handed over, the worker may no longer count it.
TEST(ThreadGuard, AWorkerCountingWhatItHandedOverStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            MainQueue::setMainThread();
            onAWorker([] {
                NSObject* object = new NSObject();
                object->handOverToMainThread();
                object->release();
            });
        },
        "release of <NSObject = 0x[0-9a-f]+> on thread [0-9]+, which does not own it");
}

// The shared file lookup may be made first by a loader's lookup on its worker: it belongs to the main thread all
// the same, which counts it and, at the shared instances' reset, releases it.
TEST(ThreadGuard, TheFileLookupMadeFirstOnALoaderBelongsToTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MainQueue::setMainThread();
            SharedInstances::resetAll();  // no lookup made yet
            CCFileUtils* made = nullptr;
            {
                SerialQueue loader;
                loader.async([&] { made = CCFileUtils::sharedFileUtils(); });
                loader.wait();
            }
            if (made != CCFileUtils::sharedFileUtils()) std::_Exit(3);
            Ref<CCFileUtils> held(made);
            held = nullptr;
            SharedInstances::resetAll();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
#else
TEST(ThreadGuard, IsCompiledIntoTheSanitizerBuildOnly) {
    GTEST_SKIP() << "the thread check of retain, release and autorelease is compiled into the sanitizer build "
                    "only (OBEL_THREAD_GUARD); build with -DOBEL_SANITIZE=ON to run these cases";
}
#endif

}  // namespace

// KXRemoteData against the loopback stand-in: one callback on the main thread, never both, nothing for a
// delegate without the operation, one load per loader, and a loader released inside its callback.
#include <thread>

#include "KXUtility/KXRemoteData.h"
#include "KXUtility/NSError.h"
#include "OnlineFixture.h"
#include "support/NSData.h"

namespace {

// Collects what a loader reports so that a test can judge it after pumping. The two answers flags
// decide which optional operations the delegate claims to have. Each callback only counts and
// records, so a second call, or a call of the wrong kind, shows up in the counters.
struct RecordingDelegate : KXRemoteDataDelegate {
    bool answersLoad = true;
    bool answersFail = true;
    bool releaseInCallback = false;
    int loads = 0, fails = 0;
    // Both callbacks AND into this flag, so one call off the main thread leaves it false for good.
    bool onMainThread = true;
    bool loadingDuringCallback = false;
    std::string body;
    long errorCode = 0;
    bool respondsToDidLoadData() const override { return answersLoad; }
    bool respondsToDidFailLoadWithError() const override { return answersFail; }
    void remote(KXRemoteData* r, NSData* data) override {
        ++loads;
        onMainThread = onMainThread && MainQueue::isMainThread();
        loadingDuringCallback = r->loading();
        body.assign(data->bytes(), data->bytes() + data->length());
        // The release stands last in both callbacks, so r is not used after the test has given up
        // its reference.
        if (releaseInCallback) r->release();
    }
    void remote(KXRemoteData* r, NSError* error) override {
        ++fails;
        onMainThread = onMainThread && MainQueue::isMainThread();
        errorCode = error->code();
        if (releaseInCallback) r->release();
    }
};

}  // namespace

using RemoteDataTest = OnlineTest;

TEST_F(RemoteDataTest, A200IsHandedToTheDelegateOnceOnTheMainThread) {
    server.setRoute("/m", {200, "payload"});
    RecordingDelegate d;
    KXRemoteData* loader = KXRemoteData::remoteDataWithURL(server.base() + "/m", &d);
    EXPECT_FALSE(loader->loading());
    loader->request();
    EXPECT_TRUE(loader->loading()) << "request marks the loader busy before the worker starts";
    // The wait covers the worker as well as the loader, because d lives on this stack frame and
    // must outlast whatever could still call it.
    ASSERT_TRUE(pumpUntil([&] { return !loader->loading() && platform::runningWorkers() == 0; }, 3000));
    EXPECT_EQ(d.loads, 1);
    EXPECT_EQ(d.fails, 0);
    EXPECT_TRUE(d.onMainThread);
    EXPECT_TRUE(d.loadingDuringCallback);
    EXPECT_EQ(d.body, "payload");
    EXPECT_EQ(server.requests("/m").at(0).header("cache-control"), "no-cache");
}

TEST_F(RemoteDataTest, FailuresReachOnlyTheFailureOperation) {
    struct Case { std::string url; int knobStatus; long code; };
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort()) + "/m";
    // Each case must end in exactly one failure: a port nobody listens on gives -1004, an HTTP
    // status of 404 becomes the error code itself, and an address outside the loopback gives -1004
    // too.
    for (const Case& c : std::vector<Case>{{closed, 200, -1004}, {server.base() + "/m", 404, 404},
                                           {"http://example.com/m", 200, -1004}}) {
        server.setRoute("/m", {200, "payload"});
        // The route itself answers 200, so only the knob turns the second case into a 404.
        if (c.knobStatus != 200) server.pushKnob("/m", {.status = c.knobStatus});
        RecordingDelegate d;
        KXRemoteData* loader = KXRemoteData::remoteDataWithURL(c.url, &d);
        loader->request();
        ASSERT_TRUE(pumpUntil([&] { return !loader->loading() && platform::runningWorkers() == 0; }, 3000));
        EXPECT_EQ(d.fails, 1) << c.url;
        EXPECT_EQ(d.loads, 0) << c.url;
        EXPECT_EQ(d.errorCode, c.code) << c.url;
        EXPECT_TRUE(d.onMainThread);
    }
    // Of the three requests only the 404 case reaches the server, which makes one hit.
    EXPECT_EQ(server.hits("/m"), 1u) << "the closed port and the refused address reach nobody";
}

TEST_F(RemoteDataTest, ADelegateWithoutTheOperationGetsNothing) {
    RecordingDelegate d;
    d.answersFail = false;
    KXRemoteData* loader = KXRemoteData::remoteDataWithURL("http://127.0.0.1:" + std::to_string(closedPort()) + "/", &d);
    loader->request();
    ASSERT_TRUE(pumpUntil([&] { return !loader->loading() && platform::runningWorkers() == 0; }, 3000));
    // Summing both counters also rules out that a failure is passed to the load operation instead.
    EXPECT_EQ(d.fails + d.loads, 0);

    server.setRoute("/m", {200, "x"});
    RecordingDelegate onlyFail;
    onlyFail.answersLoad = false;
    KXRemoteData* second = KXRemoteData::remoteDataWithURL(server.base() + "/m", &onlyFail);
    second->request();
    ASSERT_TRUE(pumpUntil([&] { return !second->loading() && platform::runningWorkers() == 0; }, 3000));
    EXPECT_EQ(onlyFail.fails + onlyFail.loads, 0);
    // The hit proves that the load really ran, so the silence comes from the delegate and not from
    // a request that was never sent.
    EXPECT_EQ(server.hits("/m"), 1u);
}

TEST_F(RemoteDataTest, ASecondRequestDuringASlowLoadStartsNothing) {
    server.setRoute("/slow", {200, "late"});
    server.pushKnob("/slow", {.delayMs = 300});
    RecordingDelegate d;
    KXRemoteData* loader = KXRemoteData::remoteDataWithURL(server.base() + "/slow", &d);
    loader->request();
    loader->request();
    // The second request follows the first at once. The third waits until the server has counted
    // the hit, while the 300 ms delay still holds the answer back, so a busy loader is tried both
    // early and in mid-transfer.
    ASSERT_TRUE(pumpUntil([&] { return server.hits("/slow") == 1; }, 2000));
    loader->request();
    ASSERT_TRUE(pumpUntil([&] { return !loader->loading() && platform::runningWorkers() == 0; }, 3000));
    EXPECT_EQ(server.hits("/slow"), 1u);
    EXPECT_EQ(d.loads, 1);
}

TEST_F(RemoteDataTest, ALoaderReleasedInsideItsCallbackLivesUntilTheWorkerIsDone) {
    server.setRoute("/m", {200, "x"});
    // The baseline is taken before either loader exists, so the final comparison covers both turns
    // of the loop.
    const long before = NSObject::liveObjectCount();
    for (const bool fail : {false, true}) {
        RecordingDelegate d;
        d.releaseInCallback = true;
        // Created with new, so the test owns a reference, and the callback gives it back. From
        // then on the pointer must not be used here, which is why the wait below looks at the
        // delegate's counters and not at loader->loading().
        auto* loader = new KXRemoteData();
        loader->initWithURL(fail ? "http://127.0.0.1:" + std::to_string(closedPort()) + "/" : server.base() + "/m", &d);
        loader->request();
        ASSERT_TRUE(pumpUntil([&] { return d.loads + d.fails == 1 && platform::runningWorkers() == 0; }, 3000));
    }
    {
        // Work left on the main queue runs inside this pool, so objects it autoreleases are gone
        // when the scope closes, before the live objects are counted.
        AutoreleasePool pool;
        MainQueue::drain();
    }
    EXPECT_EQ(NSObject::liveObjectCount(), before) << "both loaders are freed";
}

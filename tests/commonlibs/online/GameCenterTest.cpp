// KXGameCenter over the fake backend (every rule), the Linux backend (unavailable, the "sorry" path), and
// the notice box on the overlay's manual clock.
#include <cmath>

#include "HeadlessView.h"
#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "KXUtility/NSError.h"
#include "nodes/CCLayer.h"
#include "overlay/UIAlertView.h"
#include "platform/DeviceProfile.h"
#include "platform/ImageIO.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"
#include "support/NSObject.h"
#include "ScreenshotFiles.h"

namespace {

// Records what the service reports. Each override keeps the object it was handed, if the tests
// need it, and then passes its name to note(). The pointers are plain and replaced by the next
// report of the same kind, so a test has to look at them before causing another.
struct RecordingGCDelegate : KXGameCenterDelegate {
    std::vector<std::string> heard;
    long lastCode = 0;
    GKAchievement* lastAchievement = nullptr;
    GKScore* lastScore = nullptr;
    NSArray* lastArray = nullptr;
    void note(const std::string& what, NSError* e) {
        heard.push_back(what);
        // A missing error is stored as code 0, which the tests read as success.
        lastCode = e ? e->code() : 0;
    }
    void didAuthenticateLocalUser(NSError* e) override { note("auth", e); }
    void didLoadPlayers(NSArray* p, NSError* e) override { lastArray = p; note("players", e); }
    void didResetAchievements(NSError* e) override { note("reset", e); }
    void didLoadAchievements(NSArray* a, NSError* e) override { lastArray = a; note("achievements", e); }
    void didSumbitAchievement(GKAchievement* a, NSError* e) override { lastAchievement = a; note("achievement", e); }
    void didLoadLeaderboardCategories(NSArray* c, NSError* e) override { lastArray = c; note("categories", e); }
    void didLoadLeaderboard(GKLeaderboard*, NSError* e) override { note("leaderboard", e); }
    void didSubmitHighScore(GKScore* s, NSError* e) override { lastScore = s; note("score", e); }
};

class GameCenterTest : public ::testing::Test {
protected:
    // The thread is marked as main and the fake is installed before the shared service is asked
    // for, so the service does not begin on the Linux backend. The delegate comes last, since it
    // needs the service.
    void SetUp() override {
        MainQueue::setMainThread();
        KXGameCenter::setBackend(fake);
        gc = KXGameCenter::sharedInstance();
        gc->setDelegate(&delegate);
    }
    // The service goes first, then the backend. The final drain runs hand-overs that are still
    // queued; by then they find no service, while delegate and fake, being members, still exist.
    void TearDown() override {
        KXGameCenter::purgeSharedInstance();
        KXGameCenter::setBackend(nullptr);
        MainQueue::drain();
    }
    // The main queue's turn: the hand-overs run.
    void settle() {
        // Objects autoreleased by the hand-overs are let go when settle() returns, not kept until
        // the end of the test.
        AutoreleasePool pool;
        // A hand-over may queue another one, so draining repeats until a round runs nothing.
        while (MainQueue::drain() > 0) {}
    }
    // Puts a "survival" leaderboard into the service's cache by way of an ordinary load. With
    // nullopt the board is there but has no score for the local player, which is a different case
    // from no board at all.
    void cacheBoard(std::optional<int64_t> local) {
        fake->localScore = local;
        gc->loadLeaderboardWithCategory("survival", GKRange{1, 25}, GKLeaderboardTimeScopeAllTime);
        settle();
    }

    // Shared with the service, so a test can change the fake's answers after it has been
    // installed.
    std::shared_ptr<FakeGameCenterBackend> fake = std::make_shared<FakeGameCenterBackend>();
    KXGameCenter* gc = nullptr;
    RecordingGCDelegate delegate;
};

// Takes a copy of the phone profile, so the named one keeps its own version.
platform::DeviceProfile profileWithVersion(const std::string& version) {
    platform::DeviceProfile p = *platform::profileNamed("phone");
    p.systemVersion = version;
    return p;
}

}  // namespace

TEST_F(GameCenterTest, AvailabilityNeedsTheServiceAndSystem410) {
    struct Case { bool service; const char* version; bool available; };
    // Both conditions are needed. The versions sit close around 4.1.0: 4.0.9 is too old despite
    // its high last number, as is 3.9.9, and the last row shows that a new system does not make up
    // for a missing service.
    for (const Case c : std::vector<Case>{{true, "4.0.9", false}, {true, "4.1.0", true}, {true, "4.1.1", true},
                                          {true, "3.9.9", false}, {true, "6.1.0", true}, {false, "6.1.0", false}}) {
        platform::ScopedDeviceProfile scope(profileWithVersion(c.version));
        fake->available = c.service;
        EXPECT_EQ(KXGameCenter::isGameCenterAvailable(), c.available) << c.version << " " << c.service;
    }
    KXGameCenter::setBackend(nullptr);
    EXPECT_FALSE(KXGameCenter::isGameCenterAvailable()) << "the Linux backend has no Game Center";
}

TEST_F(GameCenterTest, AuthenticationAnswersOnTheMainQueueAndNotTwice) {
    // A player who is already signed in causes no backend call and no message to the delegate.
    fake->authenticated = true;
    gc->authenticateLocalUser();
    settle();
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_TRUE(delegate.heard.empty());

    fake->authenticated = false;
    gc->authenticateLocalUser();
    EXPECT_TRUE(delegate.heard.empty()) << "answers hop to the main queue first";
    settle();
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"auth"});
    EXPECT_EQ(delegate.lastCode, 0);
    EXPECT_TRUE(gc->isLocalUserAuthenticated());

    fake->authenticated = false;
    // A failed sign-in still reaches the delegate, with the backend's own code.
    fake->failWithCode = 2;
    gc->authenticateLocalUser();
    settle();
    EXPECT_EQ(delegate.lastCode, 2);
}

TEST_F(GameCenterTest, ScoresCountAsRecordsByTheCachedLocalScore) {
    gc->submitHighScore(100, "survival");
    settle();
    EXPECT_EQ(fake->calls.back(), "reportScore:survival:100");
    EXPECT_EQ(delegate.heard.back(), "score");
    EXPECT_EQ(delegate.lastCode, 0) << "nothing cached: a new record";

    cacheBoard(500);
    ASSERT_NE(gc->leaderboardWithCategory("survival"), nullptr);
    struct Case { int64_t score; long code; int64_t cachedAfter; };
    // The rows build on one another, starting from a cached 500. 500 ties and 499 is lower, so
    // both answer code 1000 and leave the cache alone. 501 is a record: code 0, and the cache
    // moves to 501. The same 501 again is then just a tie and answers 1000.
    for (const Case c : std::vector<Case>{{500, 1000, 500}, {499, 1000, 500}, {501, 0, 501}, {501, 1000, 501}}) {
        // Holding the answers back separates sending from answering, so the check that follows
        // sees the cache before any reply has come in.
        fake->holdAnswers = true;
        gc->submitHighScore(c.score, "survival");
        EXPECT_EQ(gc->leaderboardWithCategory("survival")->localPlayerScore->value, c.cachedAfter)
            << "the cache changes before the answer";
        fake->releaseAnswers();
        settle();
        EXPECT_EQ(fake->calls.back(), "reportScore:survival:" + std::to_string(c.score)) << "every score is sent";
        EXPECT_EQ(delegate.lastCode, c.code) << c.score;
        EXPECT_EQ(delegate.lastScore->value, c.score);
    }
    fake->holdAnswers = false;
    // 9000 beats the cached 501 and would count as a record with code 0, but the backend's error
    // takes precedence over the record rule.
    fake->failWithCode = 5;
    gc->submitHighScore(9000, "survival");
    settle();
    EXPECT_EQ(delegate.lastCode, 5) << "Game Center's error passes through";
}

TEST_F(GameCenterTest, NewRecordsCompareSigned64BitScores) {
    EXPECT_TRUE(gc->isNewRecord(-1, "survival")) << "no board cached";
    cacheBoard(std::nullopt);
    // Without a local score there is nothing to beat, so even the smallest possible value is a
    // record.
    EXPECT_TRUE(gc->isNewRecord(INT64_MIN, "survival")) << "no local score";
    // Negative scores show that the comparison is signed: -4 beats -5, and a tie is no record.
    cacheBoard(-5);
    EXPECT_TRUE(gc->isNewRecord(-4, "survival"));
    EXPECT_FALSE(gc->isNewRecord(-5, "survival"));
    EXPECT_FALSE(gc->isNewRecord(-6, "survival"));
    // The low 32 bits of both powers are zero, so a comparison cut down to 32 bits would see 2^40
    // and 2^39 as equal. The line with 2^40 + 1 then needs a difference of one to be noticed at
    // full width.
    cacheBoard(int64_t{1} << 40);
    EXPECT_FALSE(gc->isNewRecord(int64_t{1} << 39, "survival"));
    EXPECT_TRUE(gc->isNewRecord((int64_t{1} << 40) + 1, "survival"));
    EXPECT_TRUE(gc->isNewRecord(0, "other")) << "another category";
}

TEST_F(GameCenterTest, ACompleteAchievementIsCachedAndNotSentAgain) {
    // A complete achievement enters the cache on sending, before settle() has delivered an answer.
    // The second submission finds it there, so the backend is not called again and the delegate
    // gets code 2000 with the cached object.
    gc->submitAchievement("first_win", 100.0);
    EXPECT_NE(gc->achievementWithIdentifier("first_win"), nullptr) << "cached when sent";
    settle();
    EXPECT_EQ(delegate.lastCode, 0);
    gc->submitAchievement("first_win", 100.0);
    settle();
    EXPECT_EQ(fake->calls, std::vector<std::string>{"reportAchievement:first_win:100"});
    EXPECT_EQ(delegate.lastCode, 2000);
    EXPECT_EQ(delegate.lastAchievement, gc->achievementWithIdentifier("first_win"));

    struct Case { const char* id; double percent; bool cached; };
    // Complete means within 0.0001 of 100 on either side, ends included: 99.9999 and 100.0001 are
    // cached, 99.9998 and 100.0002 are not.
    for (const Case c : std::vector<Case>{{"half", 50.0, false}, {"low", 99.9998, false}, {"edge", 99.9999, true},
                                          {"top", 100.0001, true}, {"over", 100.0002, false}}) {
        gc->submitAchievement(c.id, c.percent);
        EXPECT_EQ(gc->achievementWithIdentifier(c.id) != nullptr, c.cached) << c.id;
    }
    EXPECT_TRUE(gc->hadAwardedAchievement("edge"));
    EXPECT_FALSE(gc->hadAwardedAchievement("half"));
    settle();
    // One call from "first_win" plus the five rows: falling outside the range keeps an achievement
    // out of the cache but does not stop it from being sent.
    EXPECT_EQ(fake->calls.size(), 6u);
}

TEST_F(GameCenterTest, FailedLoadsLeaveTheCachesAndPassTheErrorOn) {
    // Loading caches partly complete achievements too, unlike submitting, which caches complete
    // ones.
    fake->achievements = {{"a", 100.0}, {"b", 20.0}};
    gc->loadAchievements();
    settle();
    ASSERT_NE(gc->achievementWithIdentifier("b"), nullptr);
    EXPECT_EQ(gc->achievementWithIdentifier("b")->percentComplete, 20.0);
    fake->failWithCode = 3;
    // The failing load would bring a different list. Neither may "c" appear in the cache, nor may
    // "a" and "b" be lost from it.
    fake->achievements = {{"c", 1.0}};
    gc->loadAchievements();
    settle();
    EXPECT_EQ(delegate.heard.back(), "achievements");
    EXPECT_EQ(delegate.lastCode, 3);
    // With an error the delegate gets a null array, so a receiver has to look at the error before
    // using the list.
    EXPECT_EQ(delegate.lastArray, nullptr);
    EXPECT_EQ(gc->achievementWithIdentifier("c"), nullptr);
    EXPECT_NE(gc->achievementWithIdentifier("a"), nullptr);

    gc->loadLeaderboardWithCategory("survival", GKRange{1, 10}, GKLeaderboardTimeScopeWeek);
    settle();
    EXPECT_EQ(gc->leaderboardWithCategory("survival"), nullptr);
    gc->loadPlayerWithIdentifiers({"p1"});
    settle();
    EXPECT_EQ(gc->playerWithIdentifier("p1"), nullptr);
    gc->resetAchievements();
    settle();
    EXPECT_NE(gc->achievementWithIdentifier("a"), nullptr) << "a failed reset keeps the cache";

    // The same requests now succeed, which shows that the earlier failures left nothing behind to
    // block them.
    fake->failWithCode = 0;
    // Two requests are under way at once. Their answers come in the order of asking, so
    // "categories" is the last one heard.
    gc->loadPlayerWithIdentifiers({"p1", "p2"});
    gc->loadLeaderboardCategories();
    settle();
    EXPECT_EQ(gc->playerWithIdentifier("p2")->alias, "alias p2");
    EXPECT_EQ(delegate.heard.back(), "categories");
    ASSERT_NE(delegate.lastArray, nullptr);
    EXPECT_EQ(delegate.lastArray->count(), 1u);
    // A reset that succeeds does empty the cache, in contrast to the failed one above.
    gc->resetAchievements();
    settle();
    EXPECT_EQ(gc->achievementWithIdentifier("a"), nullptr);
    EXPECT_EQ(delegate.heard.back(), "reset");
}

TEST_F(GameCenterTest, ADelegateWithoutOperationsAndAnswersAfterTheServiceWentAreHarmless) {
    // The delegate base class can be used as it is: its operations have default bodies that do
    // nothing, so a delegate overrides just the ones it wants.
    KXGameCenterDelegate silent;
    gc->setDelegate(&silent);
    gc->submitHighScore(1, "survival");
    gc->loadAchievements();
    settle();
    EXPECT_TRUE(delegate.heard.empty());

    // Also takes the service off silent, a local of this test that is gone before TearDown() runs.
    gc->setDelegate(&delegate);
    fake->holdAnswers = true;
    gc->submitHighScore(2, "survival");
    // The service is removed while its request is still open, and the fake answers afterwards. The
    // late answer must notice that its service no longer exists and must not touch it.
    KXGameCenter::purgeSharedInstance();
    fake->releaseAnswers();
    settle();
    EXPECT_TRUE(delegate.heard.empty()) << "the answer for a service that went is dropped";
}

// Runs without the fixture, so no fake is installed and the Linux backend answers. That is also
// why it marks the main thread and purges the service by itself.
TEST(GameCenterOnLinux, TheSorryPathIsTaken) {
    MainQueue::setMainThread();
    auto sink = std::make_shared<RecordingAlertSink>();
    setAlertSink(sink);
    // What a leaderboard button does.
    auto openLeaderboard = [] {
        // When Game Center is unavailable the first test settles it, and the shared service is not
        // even created.
        if (!KXGameCenter::isGameCenterAvailable() || !KXGameCenter::sharedInstance()->isLocalUserAuthenticated()) {
            UIAlertView::alertWithTitle("抱歉", "无法登陆排行榜", nullptr, "确认", {})->show();
            return false;
        }
        return true;
    };
    EXPECT_FALSE(openLeaderboard());
    ASSERT_EQ(sink->shown.size(), 1u);
    EXPECT_EQ(sink->shown[0].title, "抱歉");
    // Asking to sign in must do no harm on this backend; it just leaves the player signed out.
    KXGameCenter::sharedInstance()->authenticateLocalUser();
    MainQueue::drain();
    EXPECT_FALSE(KXGameCenter::sharedInstance()->isLocalUserAuthenticated());
    setAlertSink(nullptr);
    KXGameCenter::purgeSharedInstance();
}

// ---- The notice box -----------------------------------------------------------------------------------------

TEST(GameCenterFloatBox, LayoutOnPhoneAndTablet) {
    // The device changes the width alone; height, label rows and fonts are the same for both. The
    // labels are as wide as the box because their text is centred in it.
    for (const auto& [profile, width] : std::vector<std::pair<std::string, float>>{{"phone", 300.f}, {"tablet", 460.f}}) {
        platform::ScopedDeviceProfile scope(profile);
        KXGameCenterFloatBox* box = KXGameCenterFloatBox::floatBoxWithTitle("Title", "Message", 0);
        EXPECT_EQ(box->frame().size.width, width);
        EXPECT_EQ(box->frame().size.height, 65);
        EXPECT_EQ(box->labelTitle()->frame().size.width, width);
        EXPECT_EQ(box->labelTitle()->frame().origin.y, 15);
        EXPECT_EQ(box->labelTitle()->frame().size.height, 20);
        EXPECT_EQ(box->labelTitle()->fontName(), "Arial-BoldMT");
        EXPECT_EQ(box->labelTitle()->fontSize(), 16);
        EXPECT_EQ(box->labelMessage()->frame().origin.y, 35);
        EXPECT_EQ(box->labelMessage()->frame().size.height, 15);
        EXPECT_EQ(box->labelMessage()->fontSize(), 13);
        EXPECT_EQ(box->labelTitle()->textAlignment(), kCCTextAlignmentCenter);
        EXPECT_EQ(box->moveDuration(), 0.5f);
        EXPECT_EQ(box->idle(), 2.0f);
        EXPECT_EQ(box->subviews().size(), 4u);
        // The box does not claim a touch even inside its frame, so it does not keep touches from
        // what lies under it.
        EXPECT_FALSE(box->touchBegan(CGPointMake(10, 10)));
    }
    // 0 picks the normal icon. The other values tried, a negative one among them, pick the error
    // icon.
    for (const auto& [flag, file] : std::vector<std::pair<int32_t, std::string>>{
             {0, "kx_gamecenter_icon_normal.png"}, {1, "kx_gamecenter_icon_error.png"}, {-7, "kx_gamecenter_icon_error.png"}}) {
        EXPECT_EQ(KXGameCenterFloatBox::floatBoxWithTitle("t", "m", flag)->iconFile(), file) << flag;
    }
    // Without pictures (no GL view) the icon is an empty view at (12, 32.5).
    KXGameCenterFloatBox* box = KXGameCenterFloatBox::floatBoxWithTitle("t", "m", 0);
    EXPECT_EQ(box->imageViewIcon()->frame().origin.x, 12);
    // Half of the box's height of 65.
    EXPECT_EQ(box->imageViewIcon()->frame().origin.y, 32.5);
}

TEST_F(GameCenterTest, QueuedNoticesShowOneAfterTheOther) {
    // The test moves the overlay's time on itself in small steps, so the timings below do not
    // depend on how fast it runs.
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    ASSERT_NE(overlay, nullptr);
    gc->showFloatBoxWithTitle("First", "one", 0, 0.5f, 2.0f);
    gc->showFloatBoxWithTitle("Second", "two", 1, 0.5f, 2.0f);
    // Both notices wait in the queue at first; even the first one is not shown at once.
    EXPECT_EQ(gc->queuedFloatBoxes(), 2u);
    // -1 marks a moment that has not been seen yet, and the loop fills in each moment once.
    struct Seen { std::string title; double shown = -1, settled = -1, leaving = -1, gone = -1; };
    std::vector<Seen> seen;
    KXGameCenterFloatBox* current = nullptr;
    const double step = 0.01;
    // 800 steps of 0.01 s reach 8.0 s, just when the second notice is due to disappear. Longer
    // durations would need more steps.
    for (int i = 1; i <= 800; ++i) {
        overlay->advance(step);
        // Multiplied out rather than summed, so rounding errors do not build up over the steps.
        const double t = i * step;
        KXGameCenterFloatBox* box = gc->showingFloatBox();
        // A box counts as new when it is not the one seen in the step before. This step fills in
        // the title and the time it was first shown.
        if (box && box != current) {
            seen.push_back({box->labelTitle()->text(), t});
            EXPECT_FLOAT_EQ(box->center().x, 160);
        }
        if (box) {
            const float y = box->center().y;
            if (seen.back().settled < 0 && std::fabs(y - 32.5f) < 1e-3f) seen.back().settled = t;
            // Leaving is looked for only after the box has settled. While sliding in, its centre
            // is also above 32.5 and would be taken for the way out.
            if (seen.back().settled >= 0 && seen.back().leaving < 0 && y < 32.5f - 1e-3f) seen.back().leaving = t;
            // The box is 65 high, so a centre of -32.5 puts it just above the top edge and 32.5
            // just fully inside. It must not overshoot either end.
            EXPECT_GE(y, -32.5f - 1e-3f);
            EXPECT_LE(y, 32.5f + 1e-3f);
        }
        // There is an empty step between two notices, which is what marks the end of the first.
        if (!box && current) seen.back().gone = t;
        current = box;
        EXPECT_EQ(gc->floatBoxShowing(), box != nullptr);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "First");
    EXPECT_EQ(seen[1].title, "Second");
    // The first tick at 1 s; 0.5 s in, 2 s rest, 0.5 s out; the second on the 5 s tick.
    EXPECT_NEAR(seen[0].shown, 1.0, 0.015);
    // The tolerances follow from the 0.01 s step: a moment is noticed up to a step late, and the
    // ends of a slide may need another step or so to pass the position limits.
    EXPECT_NEAR(seen[0].settled, 1.5, 0.03);
    EXPECT_NEAR(seen[0].leaving, 3.5, 0.03);
    EXPECT_NEAR(seen[0].gone, 4.0, 0.03);
    EXPECT_NEAR(seen[1].shown, 5.0, 0.015);
    // 5 s plus 0.5 s in, 2 s of rest and 0.5 s out.
    EXPECT_NEAR(seen[1].gone, 8.0, 0.03);
    EXPECT_EQ(gc->queuedFloatBoxes(), 0u);
}

TEST_F(GameCenterTest, ANoticeDrawnOnTheOverlay) {
    // Set before the notice is made, so its pictures can be found in the bundle.
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    HeadlessView view(320, 480);
    ASSERT_TRUE(view);
    KXGameCenter::purgeSharedInstance();  // a service on this view's overlay
    gc = KXGameCenter::sharedInstance();
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    double now = 0;
    // The clock reads now by reference, so raising the variable in the loop below is what moves
    // the overlay's time on.
    overlay->setClock([&] { return now; });
    CCScene* scene = CCScene::node();
    CCLayerColor* back = CCLayerColor::layerWithColor(ccc4(40, 90, 160, 255));
    scene->addChild(back);
    view.frame(scene);
    gc->showFloatBoxWithTitle("Achievement unlocked", "Survival: 12,000 points", 0, 0.5f, 2.0f);
    // 100 frames at 1/60 s make about 1.67 s. The slide is over at 1.5 s and the rest lasts until
    // 3.5 s, so the picture is taken while the box stands still.
    for (int i = 0; i < 100; ++i) {  // 1.0 s tick, then the slide in
        now += 1.0 / 60;
        view.frame();
    }
    KXGameCenterFloatBox* box = gc->showingFloatBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->center().y, 32.5f);
    platform::Image shot = view.view->readPixels();
    obeltest::writeShot(shot, "gamecenter_notice.png");
    // The box covers the top 65 points in the middle; the scene's blue shows below it and at the sides.
    const int k = shot.width / 320;  // pixels a point
    const uint8_t* below = shot.pixel(160 * k, 200 * k);
    EXPECT_EQ(below[2], 160);
    const uint8_t* inBox = shot.pixel(160 * k, 5 * k);
    // The box's own colour is not fixed here; it is enough that the scene's colour no longer shows
    // at this point.
    EXPECT_FALSE(inBox[0] == 40 && inBox[1] == 90 && inBox[2] == 160) << "the box is drawn over the scene";
    // Centred on a width of 320, a 300-wide box covers 10 to 310, so x = 3 lies beside it although
    // y = 30 is within its height.
    const uint8_t* side = shot.pixel(3 * k, 30 * k);
    EXPECT_EQ(side[2], 160) << "the box is 300 wide, centred";
}

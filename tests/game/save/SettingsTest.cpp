// The settings store: typed user defaults, the first-run values, easy mode, login days and start props.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "FileAge.h"
#include "KeyCoder.h"
#include "SaveTestSupport.h"
#include "app/GameArchive.h"
#include "app/MorvantSettingEngine.h"
#include "platform/AppFolders.h"
#include "platform/SafeFile.h"
#include "support/NSArray.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/NSUserDefaults.h"
#include "support/ccRandom.h"

using Settings = SaveTest;

// The second half changes two first-run values and starts again from the file. If the next engine
// wrote its first-run values over stored ones, the pack would read -1 again instead of 4 and the
// push flag would be true.
TEST_F(Settings, FirstRunWritesTheDefaultsOnceAndALaterRunKeepsThem) {
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    LastFailedInfo* f = s->getLastFailedInfo();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pack_(), -1);
    EXPECT_EQ(f->level_(), -1);
    EXPECT_EQ(f->times_(), 1);
    EXPECT_TRUE(s->getisFullPush());
    EXPECT_TRUE(s->boolForKey(DefaultDataEngine::kNotFirstRunKey));

    s->setIsFullPushReverse();
    s->setLastFailedInfo(LastFailedInfo::infoWithLastFailedPack(4, 9));
    // A later run (a new engine, the defaults read from the file again) leaves both as they are.
    MorvantSettingEngine::end();
    // Ending the engine is not enough: without this reset the next engine could read the values
    // still held in memory, and the file would go untested.
    NSUserDefaults::resetStandardUserDefaults();
    s = MorvantSettingEngine::sharedEngine();
    EXPECT_FALSE(s->getisFullPush());
    EXPECT_EQ(s->getLastFailedInfo()->pack_(), 4);
}

// Each call works on the value the previous one left, so the order matters. Both updates return
// the value that stands after the call: from 5, forward 3 is refused and forward 7 is taken; from
// 7, backward 8 is refused and backward 2 is taken.
TEST_F(Settings, UpdateIntegerForwardAndBackwardKeepTheBound) {
    DefaultDataEngine* e = MorvantSettingEngine::sharedEngine();
    e->setInteger(5, "k");
    EXPECT_EQ(e->updateIntegerForward(3, "k"), 5);
    EXPECT_EQ(e->updateIntegerForward(5, "k"), 5);
    EXPECT_EQ(e->updateIntegerForward(7, "k"), 7);
    EXPECT_EQ(e->integerForKey("k"), 7);
    EXPECT_EQ(e->updateIntegerBackward(8, "k"), 7);
    EXPECT_EQ(e->updateIntegerBackward(2, "k"), 2);
    EXPECT_EQ(e->increaseInteger("k"), 3);
    EXPECT_EQ(e->decreaseInteger("k"), 2);
    // A key that was never written reads as the zero of the type asked for, so callers need no
    // check before a typed read.
    EXPECT_EQ(e->integerForKey("missing"), 0);
    EXPECT_FALSE(e->boolForKey("missing"));
    EXPECT_EQ(e->floatForKey("missing"), 0.0f);
    EXPECT_TRUE(e->objectForKey("missing").isNull());
}

TEST_F(Settings, ReachGuideTypeOnlyRises) {
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    s->setReachGuideType(5);
    // The lower value is dropped without an error, so the 5 stays until the 6 replaces it.
    s->setReachGuideType(2);
    EXPECT_EQ(s->getReachGuideType(), 5);
    s->setReachGuideType(6);
    EXPECT_EQ(s->getReachGuideType(), 6);
}

// isEqualPack is more than a comparison: it also records the failure. A match adds one to the
// count, and a mismatch stores a new record with count 1, so an extra call in a condition would
// change the result.
TEST_F(Settings, FailuresCountPerLevelAndAWinResets) {
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    EXPECT_FALSE(s->getLastFailedInfo()->isEqualPack(2, 5));  // a new level starts at 1
    EXPECT_EQ(s->getLastFailedInfo()->times_(), 1);
    EXPECT_TRUE(s->getLastFailedInfo()->isEqualPack(2, 5));
    EXPECT_TRUE(s->getLastFailedInfo()->isEqualPack(2, 5));
    // The mismatch set the count to 1 and the two matches raised it to 2 and then 3.
    EXPECT_EQ(s->getLastFailedInfo()->times_(), 3);

    // A mismatch puts a new record in the engine instead of changing this one, so a pointer
    // fetched earlier goes stale. Here it still says 3 failures while the engine already holds
    // level 6 with 1.
    LastFailedInfo* before = s->getLastFailedInfo();
    EXPECT_FALSE(before->isEqualPack(2, 6));
    EXPECT_EQ(before->times_(), 3);  // the receiver is left as it was
    EXPECT_EQ(s->getLastFailedInfo()->level_(), 6);
    EXPECT_EQ(s->getLastFailedInfo()->times_(), 1);

    // After this reset even the same level counts as new: the next failure at 2, 6 is a mismatch
    // and gives 1, where without the reset it would match and give 2.
    s->setLastfailedinfoOriginalWithPack(2, 6);
    EXPECT_FALSE(s->getLastFailedInfo()->isEqualPack(2, 6));
    EXPECT_EQ(s->getLastFailedInfo()->times_(), 1);
}

TEST_F(Settings, EasyModeAfterThreeFailuresIsAboutEightyPercent) {
    // A fixed seed makes the measured shares the same on every run.
    ccScopedRandomSource seeded(20);
    LastFailedInfo* f = LastFailedInfo::infoWithLastFailedPack(2, 5);
    // The test holds its own reference through all the rounds and gives it back with the release
    // at the end.
    f->retain();
    // Counts 1, 2, 3, 4: never, 20 %, 80 %, always.
    const int kCalls = 20000;
    const double expected[] = {0.0, 0.2, 0.8, 1.0};
    for (int times = 1; times <= 4; ++times) {
        int yes = 0;
        for (int i = 0; i < kCalls; ++i) yes += f->isEasyModeWithPack(2, 5);
        // At 20 % or 80 % the standard deviation over 20000 draws is about 0.0028, so the
        // tolerance of 0.015 is more than five of them wide.
        EXPECT_NEAR(double(yes) / kCalls, expected[times - 1], 0.015) << "count " << times;
        // Another level gets no easy mode from this record, however high its count is, even at 4
        // where the recorded level gets it on each call.
        for (int i = 0; i < 100; ++i) EXPECT_FALSE(f->isEasyModeWithPack(2, 6));
        // Asking for easy mode leaves the count alone; this match is what raises it for the next
        // round.
        EXPECT_TRUE(f->isEqualPack(2, 5));
    }
    f->release();
}

TEST_F(Settings, EasyModeThresholdEdges) {
    // r = value / 2^31: just below 0.2 gives 2, at 0.2 gives 3, just below 0.8 gives 3, at 0.8 gives 4.
    struct Case { long value; int times; bool easy; };
    // 0.2 × 2^31 is 429496729.6, so 429496730 is the first whole value not below 0.2 and the one
    // before it is the last below. The same holds for 1717986918.4 and 0.8.
    const long at02 = 429496730;   // ceil(0.2 × 2^31)
    const long at08 = 1717986919;  // ceil(0.8 × 2^31)
    const Case cases[] = {{at02 - 1, 2, true}, {at02, 2, false}, {at02, 3, true},
                          {at08 - 1, 3, true}, {at08, 3, false}, {at08, 4, true}};
    for (const Case& c : cases) {
        LastFailedInfo* f = LastFailedInfo::infoWithLastFailedPack(0, 0);
        // The record starts at count 1, so a case with times 3 needs two matches.
        for (int i = 1; i < c.times; ++i) f->isEqualPack(0, 0);
        // With the draw fixed, the answer depends on the count alone: the value at02 needs 3
        // failures, so 2 gives false and 3 gives true.
        ccSetRandomSource([v = c.value] { return v; });
        EXPECT_EQ(f->isEasyModeWithPack(0, 0), c.easy) << c.value << " " << c.times;
        // The check above is an EXPECT, so this line runs even after a failed case and the fixed
        // source does not stay in place for other tests.
        ccResetRandomSource();
    }
}

// getLoginTimes counts as well as reads: the first call on a local day returns the run of days and
// empties the friend list, and later calls that day return 0. A second caller on the same day
// would therefore miss the number.
TEST_F(Settings, LoginDaysInTheLocalCalendar) {
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    s->addSendFriendArray("f1");
    EXPECT_EQ(s->getLoginTimes(), 1);  // the first login ever
    EXPECT_EQ(s->getSendFriendsArray(), nullptr);
    EXPECT_EQ(s->getLoginTimes(), 0);  // the same day
    // The fixture's zone is a fixed offset with no clock change, so 86400 seconds move the clock
    // by exactly one local day.
    clock().advance(86400);
    s->addSendFriendArray("f2");
    EXPECT_TRUE(s->isHavedGiveLife("f2"));
    EXPECT_EQ(s->getLoginTimes(), 2);
    EXPECT_FALSE(s->isHavedGiveLife("f2"));  // a counted day empties the list
    clock().advance(86400);
    EXPECT_EQ(s->getLoginTimes(), 3);
    // From the third counted day this jumps past the fourth, so the run starts again at 1 instead
    // of going on to 4.
    clock().advance(2 * 86400);  // a day missed
    EXPECT_EQ(s->getLoginTimes(), 1);
    for (int day = 2; day <= 10; ++day) {
        clock().advance(86400);
        // The returned number stops at 8: days 8, 9 and 10 all give 8.
        EXPECT_EQ(s->getLoginTimes(), std::min(day, 8));
    }
    EXPECT_EQ(s->getLastLoginInfo()->loginTimes_(), 10);  // the stored run is not capped
}

TEST_F(Settings, LoginDayBoundaryIsLocalMidnight) {
    // kTestEpoch is 12:00 in UTC+8; 11 h 59 min later it is 23:59 the same local day, one minute more the next.
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    EXPECT_EQ(s->getLoginTimes(), 1);
    clock().advance(11 * 3600 + 59 * 60);
    EXPECT_EQ(s->getLoginTimes(), 0);
    clock().advance(60);
    // Only twelve hours have passed since the first login, yet this is day 2: the calendar date
    // decides, not 24 hours of elapsed time.
    EXPECT_EQ(s->getLoginTimes(), 2);
}

TEST_F(Settings, TomorrowAcrossMonthAndLeapYearEnds) {
    struct Case { int y, m, d; const char* next; };
    // 2024 is a leap year, so 28 February is followed by the 29th. 1900 divides by 100 but not by
    // 400, so it has no leap day although it divides by 4.
    const Case cases[] = {{2024, 2, 28, "2024-02-29"}, {2024, 2, 29, "2024-03-01"}, {2023, 2, 28, "2023-03-01"},
                          {2026, 12, 31, "2027-01-01"}, {2026, 4, 30, "2026-05-01"}, {1900, 2, 28, "1900-03-01"}};
    for (const Case& c : cases) EXPECT_EQ(platform::dayText(platform::nextDay({c.y, c.m, c.d})), c.next);
    // GetTomorrowDay takes the local day: 2026-03-10 20:00 UTC is already the 11th in UTC+8.
    NSDate* d = NSDate::dateWithTimeIntervalSince1970(kTestEpoch + 16 * 3600);
    // A version working in UTC would still be on the 10th and answer the 11th.
    EXPECT_EQ(LoginInfo::GetTomorrowDay(d), "2026-03-12");
}

TEST_F(Settings, StartPropsSelectionAndStorage) {
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    GamePropInfo* p = s->gamePropInfo();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->unlockNumber(), 1);
    EXPECT_EQ(p->getSelectCount(), 0);
    EXPECT_EQ(p->getMagicEffectTime(), 20.0f);
    EXPECT_EQ(p->getFirstExistTime(), 12.0f);
    p->setBallSlow(true);
    p->setIsBigBomb(true);
    EXPECT_EQ(p->getSelectCount(), 2);
    // Slow balls are held as a speed scale, not only as a flag: choosing them sets the scale to
    // 0.8.
    EXPECT_FLOAT_EQ(p->speedScale(), 0.8f);
    EXPECT_TRUE(p->isBallSlow());
    p->setAddEruptOneTimes(true);
    p->setIsAddExistTime(true);
    p->setIsOnlyUp(true);
    p->setIsMoreSame(true);
    p->setUnlockNumber(4);
    // All six props are chosen now. The unlock number set to 4 is not one of them and adds nothing
    // to the count.
    EXPECT_EQ(p->getSelectCount(), 6);
    EXPECT_EQ(p->eruptTimes(), 4);
    EXPECT_EQ(p->getMagicEffectTime(), 25.0f);
    EXPECT_EQ(p->getFirstExistTime(), 8.0f);
    NSArray* sel = p->getSelectArray();
    ASSERT_EQ(sel->count(), 6u);
    // The save must come before the engine is ended and the defaults are dropped, because the
    // second half sees only what reached the file.
    s->savePropInfo();

    MorvantSettingEngine::end();
    NSUserDefaults::resetStandardUserDefaults();
    GamePropInfo* back = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    EXPECT_EQ(back->getSelectCount(), 6);
    EXPECT_EQ(back->unlockNumber(), 4);
    // Back to normal clears the choices and what follows from them, so the erupt count falls from
    // 4 to 3, but the unlock number is progress and stays 4.
    back->setInfoNormal();
    EXPECT_EQ(back->getSelectCount(), 0);
    EXPECT_EQ(back->unlockNumber(), 4);
    EXPECT_EQ(back->eruptTimes(), 3);
    EXPECT_FALSE(back->isBallSlow());
}

TEST_F(Settings, AStoredBallSpeedThatIsNoScaleReadsAsNormalSpeed) {
    // The speed scale multiplies the chains' force: a stored 0 would stop them for good, a negative one
    // would run them backwards. Only a finite positive scale is kept.
    const struct {
        const char* what;
        bool stored;
        double speed;
        float read;
    } cases[] = {
        {"slow balls", true, 0.8, 0.8f},      {"normal", true, 1.0, 1.0f},
        {"zero", true, 0.0, 1.0f},            {"negative zero", true, -0.0, 1.0f},
        {"negative", true, -0.8, 1.0f},       {"not a number", true, NAN, 1.0f},
        {"infinite", true, INFINITY, 1.0f},   {"missing", false, 0, 1.0f},
    };
    for (const auto& c : cases) {
        obeltest::KeyCoder coder;
        // The missing case leaves the key out altogether instead of storing 0, so both ways to an
        // unusable speed are covered.
        if (c.stored) coder.floats["key_BallSpeed"] = c.speed;
        coder.ints["key_EruptTimes"] = 3;
        coder.ints["key_Unlock_Number"] = 2;
        GamePropInfo* p = GamePropInfo::create();
        ASSERT_TRUE(p->initWithCoder(&coder)) << c.what;
        // Not a number fails every ordered comparison, so a test that only refuses values at or
        // below 0 would let it through; infinity would pass it too.
        EXPECT_EQ(p->speedScale(), c.read) << c.what;
        EXPECT_EQ(p->isBallSlow(), c.read == 0.8f) << c.what;
        // A bad speed costs only the speed: the record still loads and its other fields keep their
        // stored values.
        EXPECT_EQ(p->unlockNumber(), 2) << c.what;
    }
}

TEST_F(Settings, SelectArrayOrder) {
    GamePropInfo* p = GamePropInfo::create();
    // The setters stand in the order of the array's places, so setter i must turn on place i and
    // no other. Code that reads the array by index depends on this order.
    const std::function<void(GamePropInfo*)> setters[] = {
        [](GamePropInfo* g) { g->setIsAddExistTime(true); }, [](GamePropInfo* g) { g->setAddEruptOneTimes(true); },
        [](GamePropInfo* g) { g->setBallSlow(true); },       [](GamePropInfo* g) { g->setIsBigBomb(true); },
        [](GamePropInfo* g) { g->setIsOnlyUp(true); },       [](GamePropInfo* g) { g->setIsMoreSame(true); }};
    for (int i = 0; i < 6; ++i) {
        // Clears the prop chosen in the round before; otherwise earlier places would still be
        // true.
        p->setInfoNormal();
        setters[i](p);
        NSArray* a = p->getSelectArray();
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(dynamic_cast<NSNumber*>(a->objectAtIndex(j))->boolValue(), i == j) << i << " " << j;
    }
}

TEST_F(Settings, DamagedRecordsReadAsNoRecord) {
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    s->setObject(Value::data("garbage", 7), "LastL_Failed_Info");
    // An unreadable failure record comes back as null, not as a fresh one, so a caller has to be
    // ready for that.
    EXPECT_EQ(s->getLastFailedInfo(), nullptr);
    s->setObject(Value("text"), "LAST_LOGIN_INFO");
    EXPECT_EQ(s->getLoginTimes(), 1);  // as a first login
    // A record of another class under the start-prop key is replaced by a new one.
    const std::vector<uint8_t> other = GameArchive::archive(LastFailedInfo::infoWithLastFailedPack(1, 1));
    s->setObject(Value::data(other.data(), other.size()), "START_PROP_INFO");
    GamePropInfo* p = s->getPropInfo();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->unlockNumber(), 1);
}

TEST_F(Settings, ADamagedDefaultsFileIsKeptAsideAndDefaultsUsed) {
    const std::string path = platform::userDefaultsPath();
    // The damaged file has to be in place before the first use of the engine, since that use loads
    // the defaults.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    put(path, "not a property list");
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    EXPECT_TRUE(s->getisFullPush());
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        // rfind with position 0 can match only at the start of the name, so this asks whether the
        // name begins with the prefix, whatever follows it.
        if (e.path().filename().string().rfind("defaults.plist.damaged-", 0) == 0) {
            ++aside;
            EXPECT_EQ(slurp(e.path().string()), "not a property list");
        }
    }
    EXPECT_EQ(aside, 1);
    // A second damaged file never replaces the first one kept aside.
    NSUserDefaults::resetStandardUserDefaults();
    put(path, "damaged again");
    // The key does not matter: any access after the reset loads the file and so meets the damaged
    // text.
    NSUserDefaults::standardUserDefaults()->boolForKey("x");
    aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        aside += e.path().filename().string().rfind("defaults.plist.damaged-", 0) == 0;
    EXPECT_EQ(aside, 2);
}

TEST_F(Settings, ASettingsWriteKilledHalfWayLeavesNoTemporaryForGood) {
    const std::string path = platform::userDefaultsPath();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // This value is written whole before the children start, so it is the one that must survive
    // both killed writes.
    NSUserDefaults::standardUserDefaults()->setObject(Value(1), "kept");
    auto temporaries = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            n += platform::isAtomicWriteTemporaryName(e.path().filename().string());
        return n;
    };
    for (const char* stage : {"temporary-half-written", "temporary-written"}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The hook is set after the fork, in the child's own copy of memory, so the parent's
            // writes are not touched. SIGKILL cannot be caught, so no cleanup code runs in the
            // child.
            platform::testing::setAtomicWriteHook([stage](const char* s) {
                if (std::strcmp(s, stage) == 0) ::raise(SIGKILL);
            });
            NSUserDefaults::standardUserDefaults()->setObject(Value(2), "kept");
            // Reached only if the stage never came up; the child then ends normally and the
            // WIFSIGNALED check below fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << stage;
    }
    ASSERT_EQ(temporaries(), 2);
    // A start while they are young (a second game may be writing them) leaves them; once a minute old, the
    // next start takes them away, and the settings are the last ones written whole.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("kept"), 1);
    EXPECT_EQ(temporaries(), 2);
    // Moves the file times back by twice the stale limit instead of waiting for it to pass. The
    // result 2 confirms that both leftovers were aged.
    ASSERT_EQ(ageAtomicWriteTemporaries(folder, -2 * platform::kStaleTemporarySeconds), 2);
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("kept"), 1);
    EXPECT_EQ(temporaries(), 0);
}

// The parent must not touch the settings before the fork: with nothing loaded in memory, its first
// read has to come from the file the child wrote.
TEST_F(Settings, WrittenByOneProcessReadByAnother) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
        s->setReachGuideType(9);
        s->addSendFriendArray("friend-7");
        s->gamePropInfo()->setIsOnlyUp(true);
        s->savePropInfo();
        // _exit skips exit handlers and static destructors, so the settings must have reached the
        // file through the calls above and not through a save at shutdown.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
    EXPECT_EQ(s->getReachGuideType(), 9);
    EXPECT_TRUE(s->isHavedGiveLife("friend-7"));
    EXPECT_FALSE(s->isHavedGiveLife("friend-8"));
    EXPECT_TRUE(s->gamePropInfo()->isOnlyUp());
}

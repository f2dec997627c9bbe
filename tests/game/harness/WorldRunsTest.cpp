// The world around a harness run, as the game program plays it: a run dated in Shanghai just before
// midnight loses a life on the next day and writes the same bytes whatever zone the machine has; the
// server stand-in started inside the run records the requests the game makes at start-up, and without it
// nothing reaches a server, not even one the environment names; life-cycle events reach the application
// delegate at their frames; and what these options cannot use is refused with exit status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "GameServerStandin.h"
#include "HarnessSaves.h"
#include "TempAppHome.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "platform/AppFolders.h"
#include "platform/WallClock.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {

const std::string kWorldProgram = OBEL_GAME_PROGRAM;
const std::string kWorldTestBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kWorldData = OBEL_TEST_DATA_DIR;
const std::string kSavetool = OBEL_SAVETOOL_PROGRAM;

ProgramRun playWorld(std::vector<std::string> args) {
    args.insert(args.begin(), {kWorldProgram, "--headless", "--profile", "phone", "--bundle", kWorldTestBundle});
    return runProgram(args);
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of a JSON-lines file that hold `part`.
std::vector<std::string> linesHolding(const std::string& text, const std::string& part) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (holds(line, part)) out.push_back(line);
        start = end + 1;
    }
    return out;
}

// 2027-02-28T23:59:58 in Shanghai.
constexpr double kEveInShanghai = 1803830398;

// The lives of a data folder's save, read as the game reads it at that moment (reading brings the refill up to
// date), with the moment the refill clock started (0 for none).
struct SavedLives {
    int32_t value = -1;
    double startTime = -1;
};
SavedLives savedLives(const std::string& data, double moment) {
    SavedLives out;
    harnesssaves::readSavedRecord(data, kWorldTestBundle, moment, [&](GameSaveInfos& r) {
        if (!r.propInfo()) return;
        LifeInfo* lives = r.propInfo()->lifeInfo();
        out.value = lives->value();
        out.startTime = lives->startTime() ? lives->startTime()->timeIntervalSince1970() : 0;
    });
    return out;
}

}  // namespace

// A life is lost at 23:59:58 of 28 February 2027 in Shanghai. A run dated 600 s later, at 00:09:58 of
// 1 March, reads the save back with the life refilled and writes it at its end; a run one second earlier
// still has 4 lives with the refill clock where it was. The machine's zone (TZ) does not change a byte.
TEST(HarnessWorldRuns, ALifeLostBeforeMidnightInShanghaiRefillsAfterItTheSameOnEveryMachine) {
    TempAppHome home;
    const std::string first = home.root() + "/first";
    // The first start makes the save (5 lives) on the eve.
    ASSERT_EQ(playWorld({"--date", "2027-02-28T23:59:58", "--tz", "Asia/Shanghai", "--data", first, "--frames", "2"}).exitCode, 0);
    {
        // The life is lost then, through the saved-state manager, as a level's end takes it.
        AutoreleasePool pool;
        platform::ScopedApplicationHome scope(first, kWorldTestBundle);
        platform::ScopedWallClock clock(kEveInShanghai);
        GameDataManager::singleton()->loadAll();
        GameDataManager::singleton()->minusLife();
        GameDataManager::end();
        SharedInstances::resetAll();
    }
    const SavedLives lost = savedLives(first, kEveInShanghai);
    ASSERT_EQ(lost.value, 4);
    ASSERT_DOUBLE_EQ(lost.startTime, kEveInShanghai);
    struct Run {
        std::string date, machineZone;
        double moment;
    };
    std::vector<std::string> saves;
    for (const Run& run : std::vector<Run>{{"2027-03-01T00:09:57", ":America/New_York", kEveInShanghai + 599},
                                           {"2027-03-01T00:09:58", ":America/New_York", kEveInShanghai + 600},
                                           {"2027-03-01T00:09:58", ":Pacific/Kiritimati", kEveInShanghai + 600}}) {
        ScopedEnv tz("TZ", run.machineZone);
        const std::string data = home.root() + "/run" + std::to_string(saves.size());
        std::filesystem::copy(first, data, std::filesystem::copy_options::recursive);
        const ProgramRun r = playWorld({"--date", run.date, "--tz", "Asia/Shanghai", "--data", data, "--frames", "2"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(holds(r.out, "harness: the calendar starts at " + run.date + " Asia/Shanghai (UTC+08:00)")) << r.out;
        EXPECT_TRUE(holds(r.out, "harness: the calendar ends at " + run.date + " Asia/Shanghai (UTC+08:00)")) << r.out;
        // Read at the moment the run ran, as the run itself read it.
        const SavedLives after = savedLives(data, run.moment);
        if (saves.empty()) {
            EXPECT_EQ(after.value, 4) << run.date;
            EXPECT_DOUBLE_EQ(after.startTime, kEveInShanghai) << run.date;
        } else {
            EXPECT_EQ(after.value, 5) << run.date;
            EXPECT_EQ(after.startTime, 0) << run.date;
        }
        saves.push_back(slurp(data + "/Documents/savezr.dat"));
    }
    EXPECT_FALSE(saves[1].empty());
    EXPECT_EQ(saves[1], saves[2]);
}

TEST(HarnessWorldRuns, TheServerStandinRecordsTheRequestsOfTheStartUp) {
    TempAppHome home;
    const std::string fixture = home.root() + "/fixture.json";
    put(fixture, R"({"bulletins": [{"title": "News", "content": "Hello", "m": 1, "t": 1, "id": 1}],
                     "scores": [{"l": "1", "c": 5810, "t": 3}]})");
    const std::string log = home.root() + "/server.jsonl";
    const ProgramRun r = playWorld({"--server", "standin:" + fixture, "--log", "server:" + log, "--frames", "30"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string lines = slurp(log);
    // At launch the application's activation asks for the pushed message: one GET, before the first frame.
    const std::vector<std::string> push = linesHolding(lines, "\"path\":\"/ios/pushmessage/api.php\"");
    ASSERT_EQ(push.size(), 1u) << lines;
    EXPECT_TRUE(holds(push[0], "{\"frame\":0,\"method\":\"GET\"")) << push[0];
    EXPECT_TRUE(holds(push[0], "\"device\":\"<device>\"")) << push[0];
    EXPECT_TRUE(holds(push[0], "\"api\":\"100\"")) << push[0];
    // Two runs record the same requests.
    const std::string again = home.root() + "/server2.jsonl";
    ASSERT_EQ(playWorld({"--server", "standin:" + fixture, "--log", "server:" + again, "--frames", "30"}).exitCode, 0);
    EXPECT_EQ(slurp(again), lines);
}

TEST(HarnessWorldRuns, WithoutTheOptionNoRequestReachesAServerEvenOneTheEnvironmentNames) {
    standin::GameServerStandin server({"OBELHARNESSSCORE", "OBELHARNESSBULLETIN", false, 50});
    ASSERT_TRUE(server.start());
    ScopedEnv game("OBEL_GAME_SERVER", server.base());
    ScopedEnv maker("OBEL_MAKER_SERVICE", server.base());
    const ProgramRun r = playWorld({"--frames", "30", "--seed", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    server.stop();
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST(HarnessWorldRuns, LifeCycleEventsReachTheApplicationDelegateAtTheirFrames) {
    TempAppHome home;
    const std::string log = home.root() + "/notifications.jsonl";
    const ProgramRun r = playWorld({"--event", "0.5:background", "--event", "1:foreground", "--event", "1.5:memory-warning",
                                    "--event", "2:terminate", "--frames", "600", "--log", "notifications:" + log});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(holds(r.out, "harness: event background before frame 31 (0.500s)")) << r.out;
    // In the background no frame is drawn: the next event comes at once and the frames go on from there.
    EXPECT_TRUE(holds(r.out, "harness: event foreground before frame 31 (0.500s)")) << r.out;
    EXPECT_TRUE(holds(r.out, "harness: event memory-warning before frame 91 (1.500s)")) << r.out;
    EXPECT_TRUE(holds(r.out, "harness: event terminate before frame 121 (2.000s)")) << r.out;
    EXPECT_TRUE(holds(r.out, "obel: quit after 121 frames")) << r.out;
    const std::string lines = slurp(log);
    // The delegate's own notifications (it saves and pauses on resigning, resumes on becoming active), then
    // the application's after each delegate call; the will-terminate of the end too.
    std::vector<std::string> order;
    for (const char* name : {"notification_app_enter_background", "UIApplicationWillResignActiveNotification",
                             "UIApplicationDidEnterBackgroundNotification", "UIApplicationWillEnterForegroundNotification",
                             "notification_app_enter_foreground", "UIApplicationDidBecomeActiveNotification",
                             "UIApplicationDidReceiveMemoryWarningNotification", "UIApplicationWillTerminateNotification"})
        EXPECT_FALSE(linesHolding(lines, std::string("\"name\":\"") + name + "\"").empty()) << name << "\n" << lines;
    const auto background = linesHolding(lines, "UIApplicationDidEnterBackgroundNotification");
    ASSERT_EQ(background.size(), 1u);
    EXPECT_TRUE(holds(background[0], "\"frame\":30")) << background[0];
    const auto memory = linesHolding(lines, "UIApplicationDidReceiveMemoryWarningNotification");
    ASSERT_EQ(memory.size(), 1u);
    EXPECT_TRUE(holds(memory[0], "\"frame\":90")) << memory[0];
    const auto terminate = linesHolding(lines, "UIApplicationWillTerminateNotification");
    ASSERT_EQ(terminate.size(), 1u);
    EXPECT_TRUE(holds(terminate[0], "\"frame\":121")) << terminate[0];
}

// The foreground coming as the last event brings the frames back: the run goes on to its end.
TEST(HarnessWorldRuns, TheForegroundAsTheLastEventLetsTheRunGoOn) {
    const ProgramRun r = playWorld({"--frames", "30", "--event", "0.2:background", "--event", "0.3:foreground"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(holds(r.out, "obel: quit after 30 frames")) << r.out;
}

// An event the run never reached fails it, as a screenshot never taken does.
TEST(HarnessWorldRuns, AnEventTheRunNeverReachesFailsIt) {
    EXPECT_EQ(playWorld({"--frames", "30", "--event", "0.48:terminate"}).exitCode, 0);  // before frame 30
    EXPECT_EQ(playWorld({"--frames", "30", "--event", "0.5:terminate"}).exitCode, 1);   // frame 31 never comes
}

// A run left in the background with no event to come ends (rather than waiting for a frame forever), and
// its --until condition then fails it.
TEST(HarnessWorldRuns, ARunLeftInTheBackgroundEnds) {
    const ProgramRun r = playWorld({"--event", "0.2:background", "--until", "time=5"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(holds(r.out, "the application stays in the background")) << r.out;
}

TEST(HarnessWorldRuns, WhatTheWorldOptionsCannotUseIsRefusedWithStatusTwo) {
    TempAppHome home;
    const std::string badFixture = home.root() + "/bad.json";
    put(badFixture, R"({"bulletins": "none"})");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    for (const Case& c : std::vector<Case>{
             {{"--date", "2027-02-30T00:00:00"}, "--date wants"},
             {{"--date", "1970-01-01T00:00:00", "--tz", "Asia/Shanghai"}, "outside 1970-2100"},
             {{"--tz", "Mars/Olympus_Mons"}, "unknown time zone"},
             {{"--server", "standin:" + home.root() + "/missing.json"}, "missing.json"},
             {{"--server", "standin:" + badFixture}, "\"bulletins\" is not a list"},
             {{"--event", "1:sleep"}, "--event wants"}}) {
        // The message goes to standard error: the shell hands it to the pipe with the rest.
        std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kWorldProgram, "--headless",
                                         "--bundle", kWorldTestBundle, "--frames", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun r = runProgram(args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << " " << c.args[1] << "\n" << r.out;
        EXPECT_TRUE(holds(r.out, c.says)) << c.says << "\n" << r.out;
    }
}

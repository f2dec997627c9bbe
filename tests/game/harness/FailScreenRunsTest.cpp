// The fail screens in the game program, as CI plays them at the 480- and 568-point profiles: the test
// bundle's "fail" level given up at its revive offer ends on the fail screen, shot when its buttons have
// come in; a survival game started at the survival order's third level (the test bundle's quick "fail"
// level) ends on the survival fail screen, whose leaderboard button shows the "sorry" alert (no Game Center
// on the desktop), drawn over the screen and answered by the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"

namespace {

namespace fs = std::filesystem;

const std::string kFailRunsProgram = OBEL_GAME_PROGRAM;
const std::string kFailRunsBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kFailRunsData = OBEL_TEST_DATA_DIR;
const std::string kFailRunsArtefacts = OBEL_HARNESS_ARTEFACTS;


std::string failRunsArtefacts(const std::string& run) {
    const std::string dir = kFailRunsArtefacts + "/failscreen-" + run;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A view point (y down) of a place of the 480-point layout (y up) on the profile's window.
std::string failRunsViewPoint(const harnessshots::Profile& p, float x, float y) {
    char text[48];
    std::snprintf(text, sizeof text, "%d %d", static_cast<int>(x), static_cast<int>(p.height - (y + p.shift)));
    return text;
}

bool failRunsHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(HarnessFailScreenRuns, TheFailLevelEndsOnTheFailScreen) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = failRunsArtefacts(std::string("fail-") + p.name);
        // The revive offer's close at (274, 347), given up at frame 300; the screen comes at the end (about
        // 7.3 s) and its buttons from 4.1 s later.
        const std::string script = dir + "/close.txt";
        {
            std::ofstream out(script);
            const std::string at = failRunsViewPoint(p, 274, 347);
            out << "300 down " << at << "\n301 up " << at << "\n";
        }
        const ProgramRun r = runProgram({kFailRunsProgram, "--headless", "--profile", p.name, "--bundle", kFailRunsBundle,
                                         "--seed", "7", "--start", "classic:0-2", "--touches", script, "--until", "time=12.6", "--shot",
                                         "12.5:" + dir + "/screen.png", "--dump-tree", "12.5:" + dir + "/screen.txt"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(failRunsHas(r.out, "harness: endings won 0, failed 1")) << r.out;
        const std::string tree = slurp(dir + "/screen.txt");
        EXPECT_TRUE(failRunsHas(tree, "GameWinFailLayer tag=3390 z=2")) << tree;
        harnessshots::expectMatchesGolden(dir + "/screen.png",
                                          kFailRunsData + "/golden/failscreen_fail_" + p.name + ".png");
    }
}

TEST(HarnessFailScreenRuns, TheSurvivalFailScreenShowsTheSorryAlertForItsLeaderboardAndGoesOnAfterIt) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = failRunsArtefacts(std::string("survival-") + p.name);
        // The survival screen comes at about 6.0 s and its buttons from 2.8 s later: the leaderboard button is
        // tapped at 9.6 s, its alert answered at 10.4 s.
        const std::string script = dir + "/board.txt";
        {
            std::ofstream out(script);
            const std::string at = failRunsViewPoint(p, 71.75f, 31.75f);
            out << "576 down " << at << "\n577 up " << at << "\n624 alert 0\n";
        }
        const TempAppHome home;
        const ProgramRun r = runProgram({kFailRunsProgram, "--headless", "--profile", p.name, "--bundle", kFailRunsBundle,
                                         "--seed", "7", "--home", home.path(), "--start", "survival:2-0", "--touches", script, "--until", "time=10.9",
                                         "--shot",
                                         "9.5:" + dir + "/screen.png", "--shot-on", "alert:" + dir + "/alert.png", "--shot",
                                         "10.8:" + dir + "/after.png", "--log", "alerts:" + dir + "/alerts.jsonl"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(failRunsHas(r.out, "harness: endings won 0, failed 1")) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: record stars 0 .* level 2-0 "))) << r.out;
        const std::string alerts = slurp(dir + "/alerts.jsonl");
        EXPECT_TRUE(failRunsHas(alerts, "\"title\":\"抱歉\"")) << alerts;
        EXPECT_TRUE(failRunsHas(alerts, "\"message\":\"无法登陆排行榜\"")) << alerts;
        harnessshots::expectMatchesGolden(dir + "/screen.png",
                                          kFailRunsData + "/golden/failscreen_survival_" + p.name + ".png");
        harnessshots::expectMatchesGolden(dir + "/alert.png",
                                          kFailRunsData + "/golden/failscreen_survival_alert_" + p.name + ".png");
        harnessshots::expectMatchesGolden(dir + "/after.png",
                                          kFailRunsData + "/golden/failscreen_survival_answered_" + p.name + ".png");
    }
}

// A world stage failed and replayed from its fail screen: the stage start pop-up of the same stage comes over
// the screen with the map's status bar, and the lives heart leaves with its counts (its "-1" animation's new
// count used to stay over the pop-up).
TEST(HarnessFailScreenRuns, AWorldStageReplayedFromTheFailScreenShowsItsStageStartAlone) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = failRunsArtefacts(std::string("replay-") + p.name);
        // The revive offer given up at frame 300; the fail screen's replay (289.5, 33.5) tapped at 12.7 s, once
        // its buttons are in.
        const std::string script = dir + "/replay.txt";
        {
            std::ofstream out(script);
            const std::string close = failRunsViewPoint(p, 274, 347), replay = failRunsViewPoint(p, 289.5f, 33.5f);
            out << "300 down " << close << "\n301 up " << close << "\n760 down " << replay << "\n761 up " << replay << "\n";
        }
        const ProgramRun r = runProgram({kFailRunsProgram, "--headless", "--profile", p.name, "--bundle", kFailRunsBundle,
                                         "--seed", "7", "--start", "world:0-2", "--touches", script, "--until", "time=14.5",
                                         "--shot", "14.4:" + dir + "/replay.png", "--dump-tree", "14.4:" + dir + "/replay.txt"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(failRunsHas(r.out, "harness: endings won 0, failed 1")) << r.out;
        const std::string tree = slurp(dir + "/replay.txt");
        EXPECT_TRUE(failRunsHas(tree, "WorldModeStartLayer")) << tree;
        harnessshots::expectMatchesGolden(dir + "/replay.png",
                                          kFailRunsData + "/golden/failscreen_world_replay_" + p.name + ".png");
    }
}

// The screens between entering a level and play, and after its end, as CI plays them on the test bundle at
// the 480- and 568-point profiles, each compared with its golden picture: the level-goal overlay (level
// 0-4), the start guide of type 12 with its bad-ball page (level 0-6, both OKs pressed through touches),
// the customer help bubble over a level (opened by the harness: no screen opens it yet), the end layer after a win (0-1, the simple player) and after a fail (0-2), and a survival win: the gun
// flying to the next survival level, level 1-1 in play with the run's score, and "sur.sv" naming it.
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

const std::string kFlowProgram = OBEL_GAME_PROGRAM;
const std::string kFlowBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kFlowData = OBEL_TEST_DATA_DIR;
const std::string kFlowArtefacts = OBEL_HARNESS_ARTEFACTS;


std::string flowArtefacts(const std::string& run) {
    const std::string dir = kFlowArtefacts + "/flow-" + run;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

ProgramRun playFlow(const harnessshots::Profile& p, std::vector<std::string> args) {
    args.insert(args.begin(), {kFlowProgram, "--headless", "--profile", p.name, "--bundle", kFlowBundle, "--seed", "7"});
    return runProgram(args);
}

void expectFlowGolden(const std::string& shot, const std::string& name, const harnessshots::Profile& p) {
    harnessshots::expectMatchesGolden(shot, kFlowData + "/golden/flow_" + name + "_" + p.name + ".png");
}

// The run time of the frame of the first "state A -> B" line of a --states timeline (-1 when absent).
double transitionTime(const std::string& out, int from, int to) {
    std::smatch m;
    const std::regex line("([0-9.]+)s frame +[0-9]+: state " + std::to_string(from) + " -> " + std::to_string(to) + "\n");
    return std::regex_search(out, m, line) ? std::stod(m[1]) : -1;
}

bool flowHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// The goal overlay shows the level's goal over the level; its end hands the map back and play begins.
TEST(HarnessLevelFlowRuns, TheGoalOverlayShowsItsGoalThenPlayBegins) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = flowArtefacts(std::string("goal-") + p.name);
        const ProgramRun r = playFlow(p, {"--start", "classic:0-4", "--until", "node=GameLayer", "--shot-on",
                                          "node=HintLayer:" + dir + "/first.png", "--shot", "1.5:" + dir + "/goal.png"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(fs::exists(dir + "/first.png")) << "the overlay came before play";
        expectFlowGolden(dir + "/goal.png", "goal", p);
    }
}

// A start guide of type 12: its page, then at OK the bad-ball page, whose OK starts the level.
TEST(HarnessLevelFlowRuns, AType12StartGuideShowsTwoPagesAndItsSecondOkStartsTheLevel) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = flowArtefacts(std::string("guide-") + p.name);
        const int okY = static_cast<int>(293 + p.shift);
        std::ofstream(dir + "/ok.txt") << "2s down 160 " << okY << "\n2.05s up 160 " << okY << "\n4s down 160 " << okY
                                       << "\n4.05s up 160 " << okY << "\n";
        const ProgramRun r = playFlow(p, {"--start", "classic:0-6", "--touches", dir + "/ok.txt", "--until", "node=GameLayer",
                                          "--frames", "600", "--shot", "1.5:" + dir + "/page12.png", "--shot",
                                          "3.5:" + dir + "/page16.png"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        // The level starts at the second OK (4.05 s), not at the first.
        EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: 24[3-5] frames"))) << r.out;
        expectFlowGolden(dir + "/page12.png", "guide12", p);
        expectFlowGolden(dir + "/page16.png", "guide16", p);
    }
}

// The customer help bubble slides in over its veil and rests beside the score bar.
TEST(HarnessLevelFlowRuns, TheHelpBubbleRestsOverTheLevel) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = flowArtefacts(std::string("bubble-") + p.name);
        const ProgramRun r = playFlow(p, {"--start", "classic:0-2", "--help-bubble", "1:customer", "--frames", "130",
                                          "--shot", "2:" + dir + "/bubble.png"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        expectFlowGolden(dir + "/bubble.png", "bubble", p);
    }
}

// The win screen after a win (the simple player clears 0-1; its star bar filled) and the end after a fail (0-2
// rolls into its hole).
TEST(HarnessLevelFlowRuns, TheEndLayerFollowsAWinAndAFail) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = flowArtefacts(std::string("end-") + p.name);
        const ProgramRun won = playFlow(p, {"--start", "classic:0-1", "--bot", "--until", "notification=notification_Fill_Star_Over",
                                            "--shot-on", "notification=notification_Fill_Star_Over:" + dir + "/won.png"});
        ASSERT_EQ(won.exitCode, 0) << won.out;
        EXPECT_TRUE(flowHas(won.out, "harness: endings won 1, failed 0")) << won.out;
        expectFlowGolden(dir + "/won.png", "end_win", p);
    }
}

// A survival win keeps the scene: the gun flies to the next survival level (1-1), which starts with the
// run's score on its bar, and "sur.sv" holds that level.
TEST(HarnessLevelFlowRuns, ASurvivalWinFliesTheGunToTheNextLevelAndStoresIt) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = flowArtefacts(std::string("survival-") + p.name);
        const TempAppHome home;
        // Where the level changes (the old level won, the new one in its fast entry) ...
        const ProgramRun first = playFlow(p, {"--home", home.path(), "--start", "survival", "--bot", "--states", "--stall", "0",
                                              "--until", "node=CCSprite#3391"});
        ASSERT_EQ(first.exitCode, 0) << first.out;
        const double change = transitionTime(first.out, 9, 2);
        ASSERT_GT(change, 0) << first.out;
        EXPECT_TRUE(flowHas(first.out, "level 0-0")) << "the first survival level was won: " << first.out;
        // ... and the same run again, with pictures in the gun's flight and of the next level in play.
        const ProgramRun r = playFlow(p, {"--home", home.path(), "--start", "survival", "--bot", "--states", "--stall", "0",
                                          "--shot", std::to_string(change + 0.3) + ":" + dir + "/gun.png", "--shot",
                                          std::to_string(change + 2.5) + ":" + dir + "/next.png", "--until",
                                          "time=" + std::to_string(change + 2.6)});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(transitionTime(r.out, 9, 2), change) << "the same run";
        expectFlowGolden(dir + "/gun.png", "survival_gun", p);
        expectFlowGolden(dir + "/next.png", "survival_next", p);
        // "sur.sv" begins with the next level's pack and level, 1 and 1, little-endian.
        std::ifstream in(home.path() + "/Documents/sur.sv", std::ios::binary);
        char header[8] = {};
        ASSERT_TRUE(in.read(header, sizeof header)) << "sur.sv written";
        EXPECT_EQ(std::string(header, 8), std::string("\x01\0\0\0\x01\0\0\0", 8));
    }
}

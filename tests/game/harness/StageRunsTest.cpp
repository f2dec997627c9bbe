// The game program's runs with the conditions on the stage: a node of a class stops the run in the same
// frame as the level's own frame count does; a notification posted during the launch counts from frame 1;
// a class name no class has is warned of at start and fails the run only when it never shows; a screen
// that stays the same for the stall time fails the run with what was on screen and its tree.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "LogLines.h"
#include "TempAppHome.h"

namespace {

// A run of the game program with its standard error joined to its output.
ProgramRun playJoined(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", OBEL_GAME_PROGRAM, "--headless",
                                        "--profile", "phone", "--bundle", OBEL_CONTENT_BUNDLE_DIR};
    command.insert(command.end(), args.begin(), args.end());
    return runProgram(command);
}

long framesRun(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("harness: ([0-9]+) frames")) ? std::stol(m[1]) : -1;
}

}  // namespace

// The level controller (GameLayer) comes in the frame that first steps play: the run stops at the frame
// level-frames=1 stops at.
TEST(HarnessStageRuns, ANodeStopsTheRunInTheFrameItComes) {
    const ProgramRun byNode = playJoined({"--start", "classic:0-2", "--until", "node=GameLayer"});
    const ProgramRun byFrames = playJoined({"--start", "classic:0-2", "--until", "level-frames=1"});
    ASSERT_EQ(byNode.exitCode, 0) << byNode.out;
    ASSERT_EQ(byFrames.exitCode, 0) << byFrames.out;
    EXPECT_GT(framesRun(byNode.out), 1) << byNode.out;
    EXPECT_EQ(framesRun(byNode.out), framesRun(byFrames.out)) << byNode.out << byFrames.out;
    EXPECT_FALSE(obeltest::has(byNode.out, "warning")) << byNode.out;
    // The background sprite by its tag, the same frame or later.
    const ProgramRun byTag = playJoined({"--start", "classic:0-2", "--until", "node=CCSprite#11259"});
    ASSERT_EQ(byTag.exitCode, 0) << byTag.out;
    EXPECT_GE(framesRun(byTag.out), framesRun(byNode.out) - 1) << byTag.out;
}

TEST(HarnessStageRuns, ANotificationOfTheLaunchCountsFromTheFirstFrame) {
    const ProgramRun r = playJoined({"--start", "menu", "--until", "notification=UIApplicationDidBecomeActiveNotification"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(framesRun(r.out), 1) << r.out;
}

TEST(HarnessStageRuns, AClassNoClassHasIsWarnedOfAndFailsOnlyWhenItNeverShows) {
    const ProgramRun r = playJoined({"--start", "menu", "--until", "node=NoSuchLayerAnywhere", "--frames", "30"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(obeltest::has(r.out, "harness: warning: this program has no class NoSuchLayerAnywhere")) << r.out;
    EXPECT_TRUE(obeltest::has(r.out, "harness: the run ended before the --until condition (node NoSuchLayerAnywhere)")) << r.out;
    EXPECT_EQ(framesRun(r.out), 30) << "the warning does not stop the run\n" << r.out;
    const ProgramRun shot = playJoined({"--start", "menu", "--until", "scene=MenuScene", "--shot-on",
                                        "node=NoSuchLayerAnywhere#2:never.png"});
    EXPECT_EQ(shot.exitCode, 1) << shot.out;
    EXPECT_TRUE(obeltest::has(shot.out, "harness: node NoSuchLayerAnywhere#2 never came for never.png")) << shot.out;
}

// The main menu left alone stays the same: with a stall time of 2 s the run fails 2 s after its last change,
// printing the scene, the overlay and the tree; with the check off it runs to its frame count.
TEST(HarnessStageRuns, AMenuLeftAloneStallsTheRun) {
    const ProgramRun r = playJoined({"--start", "menu", "--until", "scene=GameScene", "--stall", "2"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex("harness: stalled: nothing changed for 2.000s \\(frames ([0-9]+) to ([0-9]+)\\): "
                                             "scene MenuScene, state -1, overlay [^\n]*, [0-9]+ nodes\n")))
        << r.out;
    EXPECT_EQ(std::stol(m[2]) - std::stol(m[1]), 120);
    EXPECT_EQ(framesRun(r.out), std::stol(m[2]));
    EXPECT_TRUE(obeltest::has(r.out, "harness: the stage at frame " + m[2].str() + ":\nMenuScene tag=")) << r.out;
    const ProgramRun off = playJoined({"--start", "menu", "--frames", "300", "--stall", "0"});
    EXPECT_EQ(off.exitCode, 0) << off.out;
    EXPECT_EQ(framesRun(off.out), 300) << off.out;
}

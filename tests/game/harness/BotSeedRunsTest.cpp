// The simple player from the title menu as a new player, on the real bundle, for two minutes of game time
// on each of four seeds (seeds a first-level guide used to stall on), at both screen heights: every run
// gets through its two minutes with no stall, no cycle and no pop-up left unknown or taken off the screen,
// and has finished a level by then. One program run a seed (a run has one seed).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "TempAppHome.h"

namespace {

struct SeedRun {
    const char* seed;
    const char* profile;
};

class HarnessBotSeeds : public ::testing::TestWithParam<SeedRun> {};

bool seedRunHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_P(HarnessBotSeeds, TwoMinutesFromTheTitleMenuWithNoStallAndNoUnknownPopUp) {
    const SeedRun& c = GetParam();
    TempAppHome temp;
    // 7200 frames of 1/60 s: two minutes of game time (the last frame is drawn at 119.983 s).
    const ProgramRun r = runProgram({OBEL_GAME_PROGRAM, "--headless", "--profile", c.profile, "--bundle",
                                     OBEL_CONTENT_BUNDLE_DIR, "--data", temp.root() + "/data", "--seed", c.seed,
                                     "--start", "menu", "--bot", "--frames", "7200"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(seedRunHas(r.out, "harness: 7200 frames (119.983s)")) << r.out;
    EXPECT_FALSE(seedRunHas(r.out, "stalled")) << r.out;
    EXPECT_FALSE(seedRunHas(r.out, "left the pop-up")) << r.out;
    EXPECT_FALSE(seedRunHas(r.out, "took the pop-up")) << r.out;
    EXPECT_FALSE(seedRunHas(r.out, "left the alert")) << r.out;
    EXPECT_FALSE(seedRunHas(r.out, "pop-ups it does not know")) << r.out;
    std::smatch won;
    ASSERT_TRUE(std::regex_search(r.out, won, std::regex("harness: endings won ([0-9]+), failed ([0-9]+)"))) << r.out;
    EXPECT_GE(std::stoi(won[1]), 1) << r.out;
}

INSTANTIATE_TEST_SUITE_P(FourSeeds, HarnessBotSeeds,
                         ::testing::Values(SeedRun{"1", "phone@2x"}, SeedRun{"4", "tall@2x"}, SeedRun{"7", "phone@2x"},
                                           SeedRun{"10", "tall@2x"}),
                         [](const ::testing::TestParamInfo<SeedRun>& info) {
                             return std::string("Seed") + info.param.seed +
                                    (std::string(info.param.profile) == "tall@2x" ? "Tall" : "Phone");
                         });

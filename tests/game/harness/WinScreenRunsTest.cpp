// The win screen as CI plays it on the test bundle's fixtures of the "win" level, at the 480- and 568-point
// profiles: 0-12, whose star scores make the play's 5810 points two stars, and 0-13, where they stay below
// one star. The simple player clears the level; the screen's star bar fills (the picture, compared with
// its golden, is the frame of the bar's notice), and the player then goes on from the screen's buttons
// to the world map without stalling: next after two stars (the win opened the next stage), the map button
// after none (a win goes on: replaying would play the level again, a life each time).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "HarnessShots.h"
#include "TempAppHome.h"

namespace {

const std::string kWinRunsProgram = OBEL_GAME_PROGRAM;
const std::string kWinRunsBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kWinRunsData = OBEL_TEST_DATA_DIR;
const std::string kWinRunsArtefacts = OBEL_HARNESS_ARTEFACTS;

struct WinFixture {
    const char* level;
    int stars;
};
constexpr WinFixture kWinFixtures[] = {{"0-12", 2}, {"0-13", 0}};

bool winRunHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(HarnessWinScreenRuns, TheTwoStarAndTheNoStarWinsFillTheirBarsAndTheBotGoesOn) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        const char* profile = p.name;
        for (const WinFixture& f : kWinFixtures) {
            const std::string name = std::string(f.level) + "-" + profile;
            SCOPED_TRACE(name);
            const std::string dir = kWinRunsArtefacts + "/winscreen-" + name;
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            const ProgramRun r = runProgram(
                {kWinRunsProgram, "--headless", "--profile", profile, "--bundle", kWinRunsBundle, "--seed", "7", "--bot",
                 "--start", std::string("classic:") + f.level, "--states", "--until", "scene=BigMapScene", "--shot-on",
                 "notification=notification_Fill_Star_Over:" + dir + "/screen.png"});
            ASSERT_EQ(r.exitCode, 0) << r.out;
            EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: record stars " + std::to_string(f.stars) +
                                                            " .* score 5810 level " + f.level + " ")))
                << r.out;
            EXPECT_TRUE(winRunHas(r.out, "harness: endings won 1, failed 0")) << r.out;
            // The bar's notice comes 3 s after the score block (and one frame after the count's end).
            EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: frame 10(60|66) \\(17\\.[67]50s\\) written to .*screen\\.png")))
                << r.out;
            EXPECT_FALSE(winRunHas(r.out, "stalled")) << r.out;
            harnessshots::expectMatchesGolden(dir + "/screen.png", kWinRunsData + "/golden/win_screen_" +
                                                                      std::to_string(f.stars) + "star_" + profile + ".png");
        }
    }
}

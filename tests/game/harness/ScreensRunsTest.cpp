// Every screen a --start target reaches, at the 480-point ("phone") and 568-point ("tall") profiles. One run
// a profile visits them in turn (--start, then --next-start every few seconds), so the screens share one
// start-up and the time grows slowly with their number: each goes through the loading scene to its scene,
// and its last frame before the next start is compared, as a quarter-size thumbnail, with its golden picture
// within a per-channel tolerance. A later screen adds a row to kScreens (and its goldens:
// OBEL_UPDATE_GOLDEN=1 writes the missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "platform/ImageIO.h"

namespace {

const std::string kScreensProgram = OBEL_GAME_PROGRAM;
const std::string kScreensBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kScreensData = OBEL_TEST_DATA_DIR;
const std::string kScreensArtefacts = OBEL_HARNESS_ARTEFACTS;

struct Screen {
    const char* start;  // the --start target
    const char* scene;  // the scene it reaches
    const char* name;   // of the golden picture: screen_<name>_<profile>.png
};

// Every scene's --start target of the program (the pop-ups' targets, the world pages and the level grid have
// run tests of their own).
const std::vector<Screen> kScreens = {
    {"menu", "MenuScene", "menu"},
    {"map", "BigMapScene", "map"},
    {"street:1", "StreetScene", "street_1"},
    {"classic:0-1", "GameScene", "classic_0-1"},
    {"world:0-2", "GameScene", "world_0-2"},
    {"survival", "GameScene", "survival"},
    {"survival:resume", "GameScene", "survival_resume"},
    {"shop", "MenuScene", "shop"},
    {"survival-options", "MenuScene", "survival_options"},
    {"street:2", "StreetScene", "street_2"},
    {"street:2:62", "StreetScene", "street_2_gate"},
};

// Seconds each screen is shown; its picture is the frame 0.1 s before the next screen starts.
constexpr int kScreenSeconds = 3;

void visitEveryScreen(const harnessshots::Profile& p) {
    const std::string profile = p.name;
    const int heightPoints = p.height;
    const std::string dir = kScreensArtefacts + "/screens-" + profile;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> args = {kScreensProgram, "--headless", "--profile", profile, "--bundle", kScreensBundle,
                                     "--seed", "7", "--touches", kScreensData + "/empty.txt", "--states"};
    for (std::size_t i = 0; i < kScreens.size(); ++i) {
        const int start = static_cast<int>(i) * kScreenSeconds;
        if (i == 0) args.insert(args.end(), {"--start", kScreens[i].start});
        else args.insert(args.end(), {"--next-start", std::to_string(start) + ":" + kScreens[i].start});
        args.insert(args.end(), {"--shot", std::to_string(start + kScreenSeconds - 1) + ".9:" + dir + "/" + kScreens[i].name + ".png"});
    }
    const int end = static_cast<int>(kScreens.size()) * kScreenSeconds;
    args.insert(args.end(), {"--until", "time=" + std::to_string(end - 1) + ".9"});
    const ProgramRun r = runProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    for (std::size_t i = 0; i < kScreens.size(); ++i) {
        const Screen& s = kScreens[i];
        SCOPED_TRACE(std::string(s.start) + " at " + profile);
        // The screen came through the loading scene, in its turn.
        const long first = static_cast<long>(i) * kScreenSeconds * 60 + 1;
        const std::regex loading("frame +" + std::to_string(first) + ": scene LoadingScene\n(.*\n)*? *[0-9.]+s frame +[0-9]+: scene " +
                                 s.scene + "\n");
        EXPECT_TRUE(std::regex_search(r.out, loading)) << r.out;
        const std::string shot = dir + "/" + s.name + ".png";
        EXPECT_EQ(harnessshots::thumbnail(shot).height, heightPoints / harnessshots::kThumbDivisor);
        harnessshots::expectMatchesGolden(shot, kScreensData + "/golden/screen_" + s.name + "_" + profile + ".png");
    }
}

}  // namespace

TEST(HarnessScreens, EveryStartTargetMatchesItsGoldenOnThe480PointPhone) { visitEveryScreen(harnessshots::kProfiles[0]); }

TEST(HarnessScreens, EveryStartTargetMatchesItsGoldenOnThe568PointPhone) { visitEveryScreen(harnessshots::kProfiles[1]); }

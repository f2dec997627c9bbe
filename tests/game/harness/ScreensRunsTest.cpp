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

#include "TempAppHome.h"
#include "platform/ImageIO.h"

namespace {

const std::string kScreensProgram = OBEL_GAME_PROGRAM;
const std::string kScreensBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kScreensData = OBEL_TEST_DATA_DIR;
const std::string kScreensArtefacts = OBEL_HARNESS_ARTEFACTS;

constexpr int kScreenThumbDivisor = 4;
constexpr int kScreenTolerance = 12;

struct Screen {
    const char* start;  // the --start target
    const char* scene;  // the scene it reaches
    const char* name;   // of the golden picture: screen_<name>_<profile>.png
};

// Every --start target of the program.
const std::vector<Screen> kScreens = {
    {"menu", "MenuScene", "menu"},
    {"map", "BigMapScene", "map"},
    {"street:1", "StreetScene", "street_1"},
    {"classic:0-1", "GameScene", "classic_0-1"},
    {"world:0-2", "GameScene", "world_0-2"},
    {"survival", "GameScene", "survival"},
    {"survival:resume", "GameScene", "survival_resume"},
};

// Seconds each screen is shown; its picture is the frame 0.1 s before the next screen starts.
constexpr int kScreenSeconds = 3;

platform::Image screenThumbnail(const std::string& file) {
    platform::Image full, small;
    std::string error;
    EXPECT_TRUE(platform::readPNG(file, full, &error)) << file << ": " << error;
    if (full.empty()) return small;
    small.width = full.width / kScreenThumbDivisor;
    small.height = full.height / kScreenThumbDivisor;
    small.rgba.resize(static_cast<std::size_t>(small.width) * small.height * 4);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kScreenThumbDivisor; ++dy)
                    for (int dx = 0; dx < kScreenThumbDivisor; ++dx)
                        sum += full.pixel(x * kScreenThumbDivisor + dx, y * kScreenThumbDivisor + dy)[c];
                small.rgba[(static_cast<std::size_t>(y) * small.width + x) * 4 + c] =
                    static_cast<uint8_t>(sum / (kScreenThumbDivisor * kScreenThumbDivisor));
            }
    return small;
}

void visitEveryScreen(const std::string& profile, int heightPoints) {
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
        const platform::Image small = screenThumbnail(dir + "/" + s.name + ".png");
        ASSERT_FALSE(small.empty());
        EXPECT_EQ(small.width, 320 / kScreenThumbDivisor);
        EXPECT_EQ(small.height, heightPoints / kScreenThumbDivisor);
        std::string message;
        const std::string golden = kScreensData + "/golden/screen_" + s.name + "_" + profile + ".png";
        EXPECT_TRUE(platform::matchesGolden(small, golden, kScreenTolerance, &message)) << golden << ": " << message;
    }
}

}  // namespace

TEST(HarnessScreens, EveryStartTargetMatchesItsGoldenOnThe480PointPhone) { visitEveryScreen("phone", 480); }

TEST(HarnessScreens, EveryStartTargetMatchesItsGoldenOnThe568PointPhone) { visitEveryScreen("tall", 568); }

// `--start street:0:FILE`: the street opened from a paused level with the level's hand-over bytes. The
// hub shows; its back button (a scripted tap) leaves the street through the loading scene into the level,
// which comes back paused under its pause menu. Goldens: the hub and the resumed level.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "HarnessShots.h"
#include "SceneFixture.h"

namespace {

const std::string kStreetHubProgram = OBEL_GAME_PROGRAM;
const std::string kStreetHubData = OBEL_TEST_DATA_DIR;

std::string streetHubFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StreetHubRunsTest : public scenetest::SceneFixture {};

}  // namespace

TEST_F(StreetHubRunsTest, TheHubOfAStreetOpenedInALevelGoesBackIntoThePausedLevel) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    GameLayer* level = s->gameLayer();
    ASSERT_NE(level, nullptr);
    level->startLightFinish();
    advance(2.0);
    s->doGamePause();
    Ref<NSData> data = s->streetSave(0, {});
    const std::string file = home.path() + "/hand-over.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data->bytes()),
                                                 static_cast<std::streamsize>(data->length()));
    // The hub's back button (289.5, 33.5 in window points; view y from the top) once the menu is awake.
    const std::string touches = home.path() + "/back.txt";
    std::ofstream(touches) << "150 down 289 446\n151 up 289 446\n";
    const std::string hubShot = home.path() + "/hub.png", levelShot = home.path() + "/level.png";
    const std::string tree = home.path() + "/tree.txt";
    const ProgramRun run = runProgram({kStreetHubProgram, "--headless", "--profile", "phone", "--bundle",
                                       OBEL_CONTENT_BUNDLE_DIR, "--data", home.path() + "/run", "--seed", "7", "--states", "--start",
                                       "street:0:" + file, "--touches", touches, "--shot", "2.4:" + hubShot, "--shot",
                                       "4.4:" + levelShot, "--until", "time=4.6", "--dump-tree", "4.5:" + tree});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("scene StreetScene"), std::string::npos) << run.out;
    const std::string dump = streetHubFileText(tree);
    EXPECT_NE(dump.find("GameScene"), std::string::npos) << dump.substr(0, 400);
    EXPECT_NE(dump.find("GamePauseLayer"), std::string::npos) << "the level comes back paused";
    EXPECT_EQ(dump.find("StreetScene"), std::string::npos);
    harnessshots::expectMatchesGolden(hubShot, kStreetHubData + "/golden/street_hub_resume_phone.png");
    harnessshots::expectMatchesGolden(levelShot, kStreetHubData + "/golden/street_resumed_level_phone.png");
}

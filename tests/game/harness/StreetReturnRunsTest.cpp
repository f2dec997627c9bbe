// `--start street-return:FILE`: the game program started as the level scene back from the street with
// the hand-over bytes of a file. A level paused mid-play here, handed over as kind 0, comes back in the
// program paused under its pause menu with the same balls and the score bar at its score; a file that
// cannot be read, or bytes that are no hand-over, rebuild no level.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "play/Ball.h"

namespace {

const std::string kStreetReturnProgram = OBEL_GAME_PROGRAM;

std::string streetReturnFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a node-tree dump that are direct children of the first node of class `parent`.
std::vector<std::string> streetReturnChildrenOf(const std::string& tree, const std::string& parent) {
    std::vector<std::string> out;
    std::istringstream in(tree);
    std::string line;
    std::size_t depth = std::string::npos;
    while (std::getline(in, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        if (depth == std::string::npos) {
            if (line.compare(indent, parent.size() + 1, parent + " ") == 0) depth = indent;
            continue;
        }
        if (indent <= depth) break;
        if (indent == depth + 2) out.push_back(line.substr(indent));
    }
    return out;
}

class StreetReturnRunsTest : public scenetest::SceneFixture {};

}  // namespace

TEST_F(StreetReturnRunsTest, ALevelHandedOverMidPlayComesBackPausedWithItsBallsAndScore) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    GameLayer* level = s->gameLayer();
    ASSERT_NE(level, nullptr);
    level->startLightFinish();
    advance(2.0);
    level->sInfo.basicScore = 3456;
    s->doGamePause();
    int balls = 0;
    for (NSObject* o : *level->children())
        if (dynamic_cast<Ball*>(o)) ++balls;
    const int chained = level->path1->length() + (level->path2 ? level->path2->length() : 0);
    ASSERT_GT(chained, 0);
    Ref<NSData> data = s->streetSave(0, {});
    const std::string file = home.path() + "/hand-over.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data->bytes()),
                                                 static_cast<std::streamsize>(data->length()));
    const std::string tree = home.path() + "/tree.txt";
    const ProgramRun run = runProgram({kStreetReturnProgram, "--headless", "--profile", "phone", "--bundle",
                                       OBEL_CONTENT_BUNDLE_DIR, "--data", home.path() + "/run", "--start",
                                       "street-return:" + file, "--frames", "90", "--dump-tree", "1:" + tree});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string dump = streetReturnFileText(tree);
    ASSERT_NE(dump.find("GameScene"), std::string::npos) << dump.substr(0, 400);
    // The level controller: hidden under the pause menu, with the same balls (chains and gun).
    const std::vector<std::string> content = streetReturnChildrenOf(dump, "CCLayer");
    bool hiddenLevel = false, pauseMenu = false;
    for (const std::string& line : content) {
        if (line.rfind("GameLayer ", 0) == 0) hiddenLevel = line.find(" hidden") != std::string::npos;
        if (line.rfind("GamePauseLayer ", 0) == 0) pauseMenu = true;
    }
    EXPECT_TRUE(hiddenLevel);
    EXPECT_TRUE(pauseMenu);
    int shown = 0;
    for (const std::string& line : streetReturnChildrenOf(dump, "GameLayer"))
        if (line.rfind("Ball ", 0) == 0) ++shown;
    EXPECT_EQ(shown, balls) << chained << " balls in the chains";
    bool score = false;
    for (const std::string& line : streetReturnChildrenOf(dump, "GameMenuLayer"))
        if (line.find("text=\"3,456\"") != std::string::npos) score = true;  // shown with a thousands comma
    EXPECT_TRUE(score) << "the score bar shows the stored score";
}

TEST_F(StreetReturnRunsTest, AMissingFileOrBytesThatAreNoHandOverBuildNoLevel) {
    // The level scene finds no level to rebuild and leaves for the menu hub; the harness reports the
    // level that cannot be played and fails the run.
    const std::string junk = home.path() + "/junk.bin";
    std::ofstream(junk, std::ios::binary) << "not a hand-over";
    for (const std::string& file : {home.path() + "/missing.bin", junk}) {
        SCOPED_TRACE(file);
        const std::string tree = home.path() + "/tree-bad.txt";
        const ProgramRun run = runProgram({kStreetReturnProgram, "--headless", "--profile", "phone", "--bundle",
                                           OBEL_CONTENT_BUNDLE_DIR, "--data", home.path() + "/bad", "--start",
                                           "street-return:" + file, "--frames", "90", "--dump-tree", "1:" + tree});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(streetReturnFileText(tree).find("GameLayer "), std::string::npos) << "no level is rebuilt";
    }
}

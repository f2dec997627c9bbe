// A world stage won by script, all the way to the world map, at the 480-point ("phone") and 568-point
// ("tall") profiles: stage 13 (world:0-12, the test bundle's two-star "win" level) is the player's
// frontier; the script clears it, taps next on the win screen, and the map arrives with the pass: the
// player's marker jumps from stage 13 to the newly opened 14 and the sparkle goes up over its dot. The run
// stops at that sparkle; the picture of that frame against its golden (OBEL_UPDATE_GOLDEN=1 writes the
// missing ones), the unlock sound and the raised frontier in the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "map/BigMapLayer.h"
#include "support/Value.h"

namespace {

const std::string kWorldWinProgram = OBEL_GAME_PROGRAM;
const std::string kWorldWinSavetool = OBEL_SAVETOOL_PROGRAM;
const std::string kWorldWinBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kWorldWinData = OBEL_TEST_DATA_DIR;
const std::string kWorldWinArtefacts = OBEL_HARNESS_ARTEFACTS;

struct WorldWinProfile {
    const char* name;
    int height;
    int rise;               // how much higher the win screen's buttons stand than on the 480-point screen
    const char* winScript;  // the level's shots on this profile (test data; 0-12 is the "win" level of 0-1)
};
const WorldWinProfile kWorldWinProfiles[] = {{"phone", 480, 0, "win_0-1.txt"}, {"tall", 568, 44, "win_0-12_tall.txt"}};

// The win screen's next button stands at (289.5, 33.5) of the 480-point layout; its buttons are on from
// about 18.8 s, and the script taps it at frame 1150 (19.2 s).
constexpr int kNextTapFrame = 1150;

std::string worldWinFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The level's shots, then a tap on the win screen's next (view points, y down).
std::string worldWinScript(const WorldWinProfile& p) {
    std::string script = worldWinFileText(kWorldWinData + "/" + p.winScript);
    const std::string at = "289 " + std::to_string(p.height - 34 - p.rise);
    script += "# Next on the win screen.\n" + std::to_string(kNextTapFrame) + " down " + at + "\n" +
              std::to_string(kNextTapFrame + 1) + " up " + at + "\n";
    return script;
}

}  // namespace

TEST(HarnessWorldWinMapRuns, AWorldStageWonByScriptGoesOnToTheMapWhereTheMarkerJumpsToTheOpenedStage) {
    const std::string sparkle = "node=CCParticleSystemQuad#" + std::to_string(BigMapLayer::kUnlockedSparkleTag);
    for (const WorldWinProfile& p : kWorldWinProfiles) {
        SCOPED_TRACE(p.name);
        TempAppHome temp;
        const std::string dir = kWorldWinArtefacts + "/world-win-" + p.name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Stages 1 to 13 open, 13 (pack 0, level 12) the one played.
        const std::string record = temp.root() + "/frontier.json";
        std::ofstream(record) << "{\"record\": {\"version\": 10, \"nm_maxUnlockLevel\": 13, \"nm_lastSeletedLevel\": 13}}\n";
        const std::string script = temp.root() + "/win-then-next.txt";
        std::ofstream(script) << worldWinScript(p);
        const std::string data = temp.root() + "/data";
        const std::string sounds = dir + "/sounds.jsonl";
        const ProgramRun r = runProgram({kWorldWinProgram, "--headless", "--profile", p.name, "--bundle", kWorldWinBundle,
                                         "--seed", "7", "--data", data, "--save", record, "--start", "world:0-12",
                                         "--touches", script, "--log", "sounds:" + sounds, "--until", sparkle,
                                         "--shot-on", sparkle + ":" + dir + "/arrival.png"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        // The stage was won with two stars by the script, and the run ended on the map.
        EXPECT_NE(r.out.find("harness: endings won 1, failed 0"), std::string::npos) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: record stars 2 .* score 5810 level 0-12 "))) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: [0-9]+ frames \\([0-9.]+s\\), scene BigMapScene")))
            << r.out;
        // The jump lands 0.8 s after the map came on: the unlock sound of the newly opened stage with it.
        const std::string soundLog = worldWinFileText(sounds);
        EXPECT_NE(soundLog.find("\"file\":\"ditu_unlocked.mp3\""), std::string::npos) << soundLog;
        // The win opened stage 14 and the save holds it.
        const ProgramRun dump = runProgram({kWorldWinSavetool, "dump", data + "/Documents/savezr.dat"});
        ASSERT_EQ(dump.exitCode, 0) << dump.out;
        bool ok = false;
        const Value root = Value::fromJSONString(dump.out, &ok);
        ASSERT_TRUE(ok) << dump.out;
        EXPECT_EQ(root["record"]["nm_maxUnlockLevel"].longLongValue(), 14) << dump.out;

        const std::string shot = dir + "/arrival.png";
        EXPECT_EQ(harnessshots::thumbnail(shot).height, p.height / harnessshots::kThumbDivisor);
        harnessshots::expectMatchesGolden(shot, kWorldWinData + "/golden/map_world_win_" + std::string(p.name) + ".png");
    }
}

// The world map as the game program shows it, at the 480-point ("phone") and 568-point ("tall") profiles:
// the arrival after a gold-mode stage with 250 gold won (stage 6 with 300 left), at rest at the start scale of
// 1.3; then a scripted fling, then a two-finger pinch down to the scale of 0.7 and the rebound after it; and
// the arrival after a won stage that opened the next one, the marker jumped beside it. Each picture against
// its golden (OBEL_UPDATE_GOLDEN=1 writes the missing ones), the labels and scales in the node tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "harness/HarnessOptions.h"

namespace {

const std::string kMapRunProgram = OBEL_GAME_PROGRAM;
const std::string kMapRunBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kMapRunData = OBEL_TEST_DATA_DIR;
const std::string kMapRunArtefacts = OBEL_HARNESS_ARTEFACTS;


void writeMapRunText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string mapRunFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The scale of the slider's content layer in a node-tree dump (the first layer under the SliderLayer).
double contentScaleIn(const std::string& tree) {
    std::smatch m;
    static const std::regex content("SliderLayer [^\n]*\n *CCLayer [^\n]* scale=\\(([0-9.]+),");
    return std::regex_search(tree, m, content) ? std::stod(m[1]) : -1;
}

// A fling upwards at 6.2 s, then at 8 s two fingers (ids 0 and 1) pinching together, lifted at 8.5 s.
const char* const kMapGestures =
    "# A quick upward fling.\n"
    "6.2s down 100 300\n6.25s move 100 270\n6.3s move 100 230\n6.33s move 100 210\n6.34s up 100 210\n"
    "# A pinch from 216 points apart to 19.\n"
    "8.0s down 100 150 0\n8.0s down 220 330 1\n"
    "8.05s move 110 165 0\n8.05s move 210 315 1\n8.1s move 120 180 0\n8.1s move 200 300 1\n"
    "8.15s move 130 195 0\n8.15s move 190 285 1\n8.2s move 140 210 0\n8.2s move 180 270 1\n"
    "8.25s move 150 225 0\n8.25s move 170 255 1\n8.3s move 155 232 0\n8.3s move 165 248 1\n"
    "8.5s up 155 232 0\n8.5s up 165 248 1\n";

}  // namespace

TEST(HarnessMapRuns, TheArrivalWith250GoldThenAFlingAndAPinchMatchTheirGoldens) {
    TempAppHome temp;
    const std::string record = temp.root() + "/gold-stage.json";
    // Stage 6 (pack 0, level 5) is a gold-mode stage: played last, 300 gold left; 500 gold in the purse.
    writeMapRunText(record, "{\"record\": {\"version\": 10, \"totalGoldCount\": 500, \"nm_maxUnlockLevel\": 7, "
                            "\"nm_lastSeletedLevel\": 6, \"allOtherInfos\": {\"spgold_0-5\": 300}}}\n");
    const std::string script = temp.root() + "/gestures.txt";
    writeMapRunText(script, kMapGestures);
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kMapRunArtefacts + "/map-runs-" + p.name;
        std::filesystem::create_directories(dir);
        const ProgramRun r = runProgram({kMapRunProgram, "--headless", "--profile", p.name, "--bundle", kMapRunBundle, "--seed",
                                         "7", "--data", temp.root() + "/data-" + p.name, "--save", record, "--start",
                                         "map:pass:250", "--touches", script, "--shot", "6:" + dir + "/arrival.png",
                                         "--dump-tree", "6:" + dir + "/arrival.txt", "--shot", "7.6:" + dir + "/fling.png",
                                         "--dump-tree", "7.6:" + dir + "/fling.txt", "--shot", "9.9:" + dir + "/pinch.png",
                                         "--dump-tree", "9.9:" + dir + "/pinch.txt", "--until", "time=10"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string arrival = mapRunFileText(dir + "/arrival.txt");
        // The dot counted down to the 50 left, the bar up to 750; the map at rest at its start scale.
        EXPECT_NE(arrival.find("text=\"50\""), std::string::npos) << arrival;
        EXPECT_NE(arrival.find("text=\"750\""), std::string::npos) << arrival;
        EXPECT_NEAR(contentScaleIn(arrival), 1.3, 1e-3) << arrival;
        EXPECT_NEAR(contentScaleIn(mapRunFileText(dir + "/fling.txt")), 1.3, 1e-3);
        EXPECT_NEAR(contentScaleIn(mapRunFileText(dir + "/pinch.txt")), 0.7, 1e-3);
        for (const char* shot : {"arrival", "fling", "pinch"}) {
            const std::string file = dir + "/" + shot + ".png";
            EXPECT_EQ(harnessshots::thumbnail(file).height, p.height / harnessshots::kThumbDivisor) << shot;
            harnessshots::expectMatchesGolden(file, kMapRunData + "/golden/map_" + shot + "_" + p.name + ".png");
        }
    }
}

TEST(HarnessMapRuns, AWonStageThatOpenedTheNextArrivesWithTheMarkersJump) {
    TempAppHome temp;
    const std::string record = temp.root() + "/won.json";
    // Stage 2 just won with three stars, stage 3 opened by it.
    writeMapRunText(record, "{\"record\": {\"version\": 10, \"nm_maxUnlockLevel\": 3, \"nm_lastSeletedLevel\": 2, "
                            "\"nm_levelStarInfos\": {\"1\": {\"l\": \"1\", \"c\": 900, \"t\": 2}, "
                            "\"2\": {\"l\": \"2\", \"c\": 900, \"t\": 3}}}}\n");
    const std::string dir = kMapRunArtefacts + "/map-runs-won";
    std::filesystem::create_directories(dir);
    const ProgramRun r = runProgram({kMapRunProgram, "--headless", "--profile", "phone", "--bundle", kMapRunBundle, "--seed", "7",
                                     "--data", temp.root() + "/data", "--save", record, "--start", "map:pass:0", "--log",
                                     "sounds:" + dir + "/sounds.jsonl", "--shot", "2.5:" + dir + "/won.png", "--until",
                                     "time=2.6"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The newly opened stage's sound of the unlock step.
    EXPECT_NE(mapRunFileText(dir + "/sounds.jsonl").find("ditu_unlocked.mp3"), std::string::npos);
    harnessshots::expectMatchesGolden(dir + "/won.png", kMapRunData + "/golden/map_won_phone.png");
}

TEST(HarnessMapRuns, TheMapStartTargetTakesThePassAndTheGoldWonWithinItsLimits) {
    struct Case {
        const char* text;
        bool ok;
        bool pass;
        int32_t gold;
    };
    const Case cases[] = {{"map", true, false, 0},           {"map:pass:0", true, true, 0},
                          {"map:pass:250", true, true, 250}, {"map:pass:1000000", true, true, 1000000},
                          {"map:pass:1000001", false, false, 0}, {"map:pass:-1", false, false, 0},
                          {"map:pass:", false, false, 0},    {"map:250", false, false, 0},
                          {"map:fail:250", false, false, 0}, {"map:pass:25x", false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        harness::StartTarget t;
        ASSERT_EQ(harness::parseStartTarget(c.text, t), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(t.kind, harness::StartKind::Map);
        EXPECT_EQ(t.pass, c.pass);
        EXPECT_EQ(t.gold, c.gold);
    }
}

// The map's forum and user-centre buttons with the stand-in store channel (the default): each shows the panel
// a purchase shows ("not available on this platform"), which any touch closes.
TEST(HarnessMapRuns, TheForumAndUserCentreButtonsShowTheNotAvailablePanel) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kMapRunArtefacts + "/map-pages-" + p.name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Forum (289.5, 183.5) at 1.5 s, a tap beside the box at 2.5 s, the user centre (289.5, 133.5) at 3 s;
        // both 44 points higher on the tall screen.
        const int forumY = p.height - (183 + p.shift) - 1, centreY = p.height - (133 + p.shift) - 1;
        const std::string script = dir + "/pages.txt";
        writeMapRunText(script, "1.5s down 289 " + std::to_string(forumY) + "\n1.55s up 289 " + std::to_string(forumY) +
                                    "\n2.5s down 20 20\n2.55s up 20 20\n3s down 289 " + std::to_string(centreY) +
                                    "\n3.05s up 289 " + std::to_string(centreY) + "\n");
        const ProgramRun r = runProgram({kMapRunProgram, "--headless", "--profile", p.name, "--bundle", kMapRunBundle,
                                         "--seed", "7", "--start", "map", "--touches", script, "--until", "time=3.6",
                                         "--shot", "1.4:" + dir + "/before.png", "--shot", "2.0:" + dir + "/forum.png",
                                         "--shot", "2.9:" + dir + "/closed.png", "--shot", "3.5:" + dir + "/centre.png",
                                         "--dump-tree", "2.0:" + dir + "/forum.txt", "--dump-tree", "2.9:" + dir + "/closed.txt"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(mapRunFileText(dir + "/forum.txt").find("StoreUnavailablePanel"), std::string::npos);
        EXPECT_EQ(mapRunFileText(dir + "/closed.txt").find("StoreUnavailablePanel"), std::string::npos);
        const std::string golden = kMapRunData + "/golden/map_page_unavailable_" + p.name + ".png";
        harnessshots::expectMatchesGolden(dir + "/forum.png", golden);
        harnessshots::expectMatchesGolden(dir + "/centre.png", golden);  // the same panel over the same map
        // Closed, the map is as it was before.
        const platform::Image before = harnessshots::thumbnail(dir + "/before.png");
        const platform::Image closed = harnessshots::thumbnail(dir + "/closed.png");
        const platform::ImageDiff diff = platform::compareImages(closed, before, harnessshots::kTolerance);
        EXPECT_TRUE(diff.matches()) << diff.describe();
    }
}

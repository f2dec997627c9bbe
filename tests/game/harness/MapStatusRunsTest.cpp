// The world map's status bar as the game program shows it (--start map), at the 480-point ("phone") and
// 568-point ("tall") profiles, from a save of 4 lives (the fifth coming in ten minutes), 830 gold and 8 stars at
// a fixed date: the bar's picture against its golden (OBEL_UPDATE_GOLDEN=1 writes the missing ones), its
// texts in the node tree, and a scripted tap on its lives button opening the lives pop-up it keeps up to date.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HarnessShots.h"
#include "TempAppHome.h"

namespace {

const std::string kMapBarProgram = OBEL_GAME_PROGRAM;
const std::string kMapBarBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kMapBarData = OBEL_TEST_DATA_DIR;
const std::string kMapBarArtefacts = OBEL_HARNESS_ARTEFACTS;

// 2026-06-13T12:00:00 UTC: the run's calendar and the moment the save's refill clock started.
const char* const kMapBarDate = "2026-06-13T12:00:00";
const char* const kMapBarMoment = "1781352000";


void writeMapBarText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string mapBarFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Four lives, 830 gold, three stages won with 3, 2 and 3 stars.
std::string mapBarRecord() {
    return std::string("{\"record\": {\"version\": 10, \"totalGoldCount\": 830, \"propInfo\": {\"lifeInfo\": {\"value\": 4, "
                       "\"startTime\": ") + kMapBarMoment + "}}, \"nm_levelStarInfos\": {"
           "\"1\": {\"l\": \"1\", \"c\": 900, \"t\": 3}, \"2\": {\"l\": \"2\", \"c\": 900, \"t\": 2}, "
           "\"3\": {\"l\": \"3\", \"c\": 900, \"t\": 3}}}}\n";
}

}  // namespace

TEST(HarnessMapStatus, TheBarOverTheMapMatchesItsGoldenAndItsLivesButtonOpensThePopUp) {
    TempAppHome temp;
    const std::string record = temp.root() + "/map-bar.json";
    writeMapBarText(record, mapBarRecord());
    // The lives button stands 22 points under the window's top on both windows, at x 62 (view points, y
    // down); the script taps it at frame 100, after the picture.
    const std::string script = temp.root() + "/tap-lives.txt";
    writeMapBarText(script, "# Taps the status bar's lives button.\n100 down 62 22\n101 up 62 22\n");
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kMapBarArtefacts + "/map-status-" + p.name;
        std::filesystem::create_directories(dir);
        const std::string shot = dir + "/bar.png", before = dir + "/bar-tree.txt", after = dir + "/popup-tree.txt";
        const ProgramRun r = runProgram({kMapBarProgram, "--headless", "--profile", p.name, "--bundle", kMapBarBundle,
                                         "--seed", "7", "--data", temp.root() + "/data-" + p.name, "--save", record,
                                         "--date", kMapBarDate, "--start", "map", "--touches", script, "--shot",
                                         "1.5:" + shot, "--dump-tree", "1.5:" + before, "--dump-tree", "2.4:" + after,
                                         "--until", "time=2.5"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(harnessshots::thumbnail(shot).height, p.height / harnessshots::kThumbDivisor);
        harnessshots::expectMatchesGolden(shot, kMapBarData + "/golden/map_status_" + p.name + ".png");
        const std::string bar = mapBarFileText(before);
        EXPECT_NE(bar.find("MapStatusLayer tag=-1 z=99"), std::string::npos) << bar;
        for (const char* text : {"text=\"4\"", "text=\"09:59\"", "text=\"830\"", "text=\"8\""})
            EXPECT_NE(bar.find(text), std::string::npos) << text << "\n" << bar;
        EXPECT_EQ(bar.find("LifeLayer"), std::string::npos) << bar;
        const std::string popUp = mapBarFileText(after);
        EXPECT_NE(popUp.find("LifeLayer tag=1856 z=10"), std::string::npos) << popUp;
    }
}

// The simple player through the screens around a level, on the test bundle at the 480-point profile with
// four stages open: from the title menu it presses play, taps the map's frontier dot (dragging the map to
// it, since the small test map leaves it off the window), plays the stage start pop-up's first panel and
// clears stage 4 (0-3); from `--start stage:0-3` it plays the pop-up's first panel instead of closing it.
// And the stage start target's pop-up holds the map's buttons off as one a dot opens does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "HarnessSaves.h"
#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameSaveInfos.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"

namespace {

const std::string kPlaythroughProgram = OBEL_GAME_PROGRAM;
const std::string kPlaythroughBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;

void writePlaythroughText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Four stages open (the frontier is 0-3), some gold.
std::string fourStagesRecord() {
    return "{\"record\": {\"version\": 10, \"totalGoldCount\": 500, \"nm_maxUnlockLevel\": 4}}\n";
}

// The bot from `start` to the run's end, with four stages open, reporting the scenes.
ProgramRun botRunWithFourStages(TempAppHome& temp, const std::string& start) {
    const std::string record = temp.root() + "/four.json";
    writePlaythroughText(record, fourStagesRecord());
    return runProgram({kPlaythroughProgram, "--headless", "--profile", "phone", "--bundle", kPlaythroughBundle, "--seed",
                       "7", "--data", temp.root() + "/data", "--save", record, "--bot", "--start", start, "--states",
                       "--until", "end"});
}

bool playthroughHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The scenes the run reported, in order ("--states" lines).
std::vector<std::string> scenesOf(const std::string& out) {
    std::vector<std::string> scenes;
    const std::regex line("frame +[0-9]+: scene ([A-Za-z]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        scenes.push_back((*it)[1]);
    return scenes;
}

}  // namespace

TEST(HarnessBotPlaythrough, FromTheTitleMenuTheBotReachesTheFrontierStageAndClearsIt) {
    TempAppHome temp;
    const ProgramRun r = botRunWithFourStages(temp, "menu");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Menu, map, then the level (each through the loading scene), and nothing else in between.
    const std::vector<std::string> want = {"LoadingScene", "MenuScene",    "LoadingScene",
                                           "BigMapScene",  "LoadingScene", "GameScene"};
    EXPECT_EQ(scenesOf(r.out), want) << r.out;
    EXPECT_TRUE(playthroughHas(r.out, "harness: endings won 1, failed 0")) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: record stars [1-3] .* level 0-3 "))) << r.out;
    EXPECT_FALSE(playthroughHas(r.out, "stalled")) << r.out;
}

TEST(HarnessBotPlaythrough, TheStageStartTargetIsPlayedNotClosed) {
    TempAppHome temp;
    const ProgramRun r = botRunWithFourStages(temp, "stage:0-3");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> want = {"LoadingScene", "BigMapScene", "LoadingScene", "GameScene"};
    EXPECT_EQ(scenesOf(r.out), want) << r.out;
    EXPECT_TRUE(playthroughHas(r.out, "harness: endings won 1, failed 0")) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: record stars [1-3] .* level 0-3 "))) << r.out;
}

// The map's back button (289.5, 446.5 on the 480-point window) tapped while the target's pop-up shows: the
// pop-up takes the tap, so the map stays (through the map's button the run would leave for the title menu).
TEST(HarnessBotPlaythrough, TheStageStartTargetsPopUpKeepsATapOffTheMapsBackButton) {
    TempAppHome temp;
    const std::string record = temp.root() + "/four.json", script = temp.root() + "/back.txt";
    writePlaythroughText(record, fourStagesRecord());
    writePlaythroughText(script, "# The map's back button under the pop-up.\n40 down 289.5 446.5\n41 up 289.5 446.5\n");
    const ProgramRun r = runProgram({kPlaythroughProgram, "--headless", "--profile", "phone", "--bundle",
                                     kPlaythroughBundle, "--seed", "7", "--data", temp.root() + "/data", "--save", record,
                                     "--start", "stage:0-3", "--touches", script, "--states", "--until", "time=1.5"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> want = {"LoadingScene", "BigMapScene"};
    EXPECT_EQ(scenesOf(r.out), want) << r.out;
    EXPECT_TRUE(playthroughHas(r.out, "scene BigMapScene, state -1")) << r.out;
}

// A new player's first level holds play under the shooter guide (a touch on the shooter ends it): the bot
// taps the shooter and play begins, without leaving the guide as a pop-up it does not know.
TEST(HarnessBotPlaythrough, TheFirstLevelsShooterGuideIsEndedByATapOnTheShooter) {
    TempAppHome temp;
    const ProgramRun r = runProgram({kPlaythroughProgram, "--headless", "--profile", "phone", "--bundle",
                                     kPlaythroughBundle, "--seed", "7", "--data", temp.root() + "/data", "--bot",
                                     "--start", "classic:0-0", "--states", "--until", "state=0"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("frame +[0-9]+: state 2 -> 0"))) << r.out;
    EXPECT_TRUE(playthroughHas(r.out, "harness: bot shots 0, swaps 0, buttons 1\n")) << r.out;
    EXPECT_FALSE(playthroughHas(r.out, "left the pop-up")) << r.out;
}

// The first level's clearing step (the guide under tag 9999, after the shooter guide) stands the chain still
// until a shot goes between its two lit balls: the bot swaps the lit balls' colour into the gun and shoots
// into the gap, and the level plays on to its win, with no guide left as a pop-up it does not know.
TEST(HarnessBotPlaythrough, TheFirstLevelsClearingStepIsAnsweredByAShotIntoTheGap) {
    TempAppHome temp;
    const std::string shot = temp.root() + "/clearing.png";
    const ProgramRun r = runProgram({kPlaythroughProgram, "--headless", "--profile", "phone", "--bundle",
                                     kPlaythroughBundle, "--seed", "7", "--data", temp.root() + "/data", "--bot",
                                     "--start", "classic:0-0", "--stall", "10", "--shot-on",
                                     "node=GuideTopLayer#9999:" + shot, "--until", "end"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(shot)) << "the clearing step never showed";
    EXPECT_TRUE(playthroughHas(r.out, "harness: endings won 1, failed 0")) << r.out;
    EXPECT_FALSE(playthroughHas(r.out, "left the pop-up")) << r.out;
    EXPECT_FALSE(playthroughHas(r.out, "took the pop-up")) << r.out;
}

namespace {

// 2026-06-13T12:00:00 UTC: the out-of-lives runs' calendar start.
const char* const kNoLivesRunDate = "2026-06-13T12:00:00";
constexpr long long kNoLivesRunMoment = 1781352000;

// Four stages open, no life, `gold` gold, the refill clock started `refillStartedAgo` seconds before the run
// (a life comes after 600 s of it).
std::string noLivesRecord(int gold, long long refillStartedAgo) {
    return "{\"record\": {\"version\": 10, \"totalGoldCount\": " + std::to_string(gold) +
           ", \"nm_maxUnlockLevel\": 4, \"propInfo\": {\"lifeInfo\": {\"value\": 0, \"startTime\": " +
           std::to_string(kNoLivesRunMoment - refillStartedAgo) + "}}}}\n";
}

ProgramRun botRunWithNoLives(TempAppHome& temp, int gold, long long refillStartedAgo, const std::string& until) {
    const std::string record = temp.root() + "/no-lives.json";
    writePlaythroughText(record, noLivesRecord(gold, refillStartedAgo));
    return runProgram({kPlaythroughProgram, "--headless", "--profile", "phone", "--bundle", kPlaythroughBundle, "--seed",
                       "7", "--data", temp.root() + "/data", "--save", record, "--date", kNoLivesRunDate, "--bot",
                       "--start", "map", "--states", "--stall", "5", "--until", until});
}

// The frame at which the run's --states lines first show the scene (-1: never).
long firstFrameOfScene(const std::string& out, const std::string& scene) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("frame +([0-9]+): scene " + scene + "\n"))) return -1;
    return std::stol(m[1]);
}

}  // namespace

// Out of lives with no gold for one, the bot closes the lives pop-up the frontier dot opens and waits on the
// map (the 5 s stall check stays quiet however long it waits, and its presses before the wait make no cycle
// with those after), then plays the frontier stage once the refill brings a life, 12 s into the run (frame
// 721 at 60 frames a second).
TEST(HarnessBotPlaythrough, OutOfLivesWithoutGoldItWaitsOnTheMapForTheRefillThenPlays) {
    TempAppHome temp;
    const ProgramRun r = botRunWithNoLives(temp, 0, 600 - 12, "end");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_FALSE(playthroughHas(r.out, "stalled")) << r.out;
    EXPECT_TRUE(playthroughHas(r.out, "harness: endings won 1, failed 0")) << r.out;
    const long level = firstFrameOfScene(r.out, "GameScene");
    EXPECT_GT(level, 721) << r.out;
    EXPECT_LT(level, 721 + 10 * 60) << "the bot took the refilled life late: " << r.out;
}

// Out of lives with 99 gold, the bot buys the lives pop-up's one life and plays at once: the level starts
// well before any refill (600 s away) and the record holds no gold and the one bought life (a level takes
// a life only when it is lost).
TEST(HarnessBotPlaythrough, OutOfLivesWithTheGoldForOneItBuysALifeAndPlays) {
    TempAppHome temp;
    const ProgramRun r = botRunWithNoLives(temp, 99, 0, "scene=GameScene");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_LT(firstFrameOfScene(r.out, "GameScene"), 10 * 60) << r.out;
    int32_t gold = -1, lives = -1;
    ASSERT_TRUE(harnesssaves::readSavedRecord(temp.root() + "/data", kPlaythroughBundle, kNoLivesRunMoment + 10.0,
                                              [&](GameSaveInfos& s) {
                                                  gold = s.totalGoldCount();
                                                  lives = s.propInfo()->lifeInfo()->value();
                                              }));
    EXPECT_EQ(gold, 0);
    EXPECT_EQ(lives, 1);
}

// The game program's harness runs, as CI plays them on every change: the test bundle's one-colour level
// "win" replayed from a committed script to the clear (state 9) and on to the win screen's filled star bar, its level "fail" left alone until the
// chain rolls into the hole and the scene is handed the fail with its finished-level record, and level 0-1
// of the real bundle played by the simple player to a win. Each run keeps
// screenshots at the start, in mid-play and at the end in the build's artefacts folder, compared (as
// quarter-size thumbnails) with golden images within a per-channel tolerance. Also: two runs with the
// same options give the same bytes, a recorded run replays to the same end, the chains' golden hashes,
// the level's state timeline, and refused arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "GoldenHashes.h"
#include "HarnessShots.h"
#include "TempAppHome.h"
#include "platform/ImageIO.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = OBEL_GAME_PROGRAM;
const std::string kTestBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kData = OBEL_TEST_DATA_DIR;
const std::string kArtefacts = OBEL_HARNESS_ARTEFACTS;

// The artefacts folder of one run, emptied first.
std::string artefacts(const std::string& run) {
    const std::string dir = kArtefacts + "/" + run;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

ProgramRun play(std::vector<std::string> args) {
    args.insert(args.begin(), {kProgram, "--headless", "--profile", "phone"});
    ProgramRun r = runProgram(args);
    return r;
}

void expectMatchesGolden(const std::string& shot, const std::string& goldenName) {
    harnessshots::expectMatchesGolden(shot, kData + "/golden/" + goldenName);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The frame of the first "state A -> B" line of a --states timeline (-1 when absent).
long transitionFrame(const std::string& out, int from, int to) {
    std::smatch m;
    const std::regex line("frame +([0-9]+): state " + std::to_string(from) + " -> " + std::to_string(to) + "\n");
    return std::regex_search(out, m, line) ? std::stol(m[1]) : -1;
}

std::string hashOf(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("hash ([0-9a-f]{16})")) ? m[1].str() : std::string();
}

}  // namespace

TEST(HarnessCiRuns, TheWinLevelReplaysItsScriptToTheClear) {
    const std::string dir = artefacts("win");
    const ProgramRun r = play({"--bundle", kTestBundle, "--start", "classic:0-1", "--seed", "7", "--touches",
                               kData + "/win_0-1.txt", "--until", "notification=notification_Fill_Star_Over", "--states",
                               "--shot", "1:" + dir + "/start.png", "--shot", "7:" + dir + "/mid.png", "--shot-on",
                               "state=9:" + dir + "/clear.png", "--shot", "10.9:" + dir + "/letters.png", "--dump-tree",
                               "10.9:" + dir + "/letters.txt", "--shot-on", "node=GameWinFailLayer:" + dir + "/screen_in.png",
                               "--shot-on", "notification=notification_Fill_Star_Over:" + dir + "/screen.png"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const long clear = transitionFrame(r.out, 0, 9);
    // The run ends on the win screen, when its star bar has filled (3 s after the score block at 1.5 s).
    EXPECT_TRUE(contains(r.out, "harness: 1060 frames (17.650s), scene GameScene, state -1")) << r.out;
    EXPECT_TRUE(fs::exists(dir + "/screen_in.png")) << "the win screen came before its bar's end";
    // 1.35 s after the clear (state 9 at 9.55 s) the four end letters stand at full size across the middle.
    EXPECT_EQ(clear, 574) << r.out;
    const std::string tree = slurp(dir + "/letters.txt");
    for (const char* at : {"(91.25,231.75)", "(134.75,226.25)", "(183.75,240.25)", "(233.00,232.75)"})
        EXPECT_TRUE(contains(tree, std::string("CCSprite tag=-1 z=20 pos=") + at +
                                       " anchor=(0.50,0.50) scale=(1.00,1.00) opacity=255 visible"))
            << at << "\n" << tree;
    // The win run, the letters and the score bar's count end in the scene's win hand-over with the
    // finished-level record: three stars and their 8 gold on the one-colour level, the time bonus of the
    // seconds played on the fixed clock ((62 - 6) x 20), and no gun fields on a classic level.
    EXPECT_TRUE(contains(r.out, "endings won 1, failed 0")) << r.out;
    EXPECT_TRUE(contains(r.out, "harness: record stars 3 bonus 1120 time 6 gifts 0 combos 1/0 gold 8 score 5810 "
                                "level 0-1 colours 0/0 angle 0.000 gun (0.0, 0.0)\n"))
        << r.out;
    expectMatchesGolden(dir + "/start.png", "win_start.png");
    expectMatchesGolden(dir + "/mid.png", "win_mid.png");
    expectMatchesGolden(dir + "/clear.png", "win_clear.png");
    expectMatchesGolden(dir + "/letters.png", "win_letters.png");
    expectMatchesGolden(dir + "/screen.png", "win_screen_3star.png");
}

// The test bundle's level 0-3 is the "win" level without its background pictures: it is played, from the
// same script, on a plain background to the same win.
TEST(HarnessCiRuns, ALevelWithoutItsPictureIsPlayedOnAPlainBackground) {
    const std::string dir = artefacts("plain");
    const ProgramRun r = play({"--bundle", kTestBundle, "--start", "classic:0-3", "--seed", "7", "--touches",
                               kData + "/win_0-1.txt", "--until", "end=win", "--states", "--shot", "1:" + dir + "/start.png"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(transitionFrame(r.out, 0, 9), 574) << r.out;
    EXPECT_TRUE(contains(r.out, "endings won 1, failed 0")) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: record stars 3 .* level 0-3 "))) << r.out;
    // Where the level's picture would show its sky and title, the plain colour.
    platform::Image plain;
    std::string error;
    ASSERT_TRUE(platform::readPNG(dir + "/start.png", plain, &error)) << error;
    int plainPixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 280; x < 320; ++x) {
            const uint8_t* p = plain.pixel(x, y);
            if (std::abs(p[0] - 38) <= 8 && std::abs(p[1] - 44) <= 8 && std::abs(p[2] - 56) <= 8) ++plainPixels;
        }
    EXPECT_EQ(plainPixels, 40 * 40);
}

TEST(HarnessCiRuns, TheFailLevelRollsIntoItsHoleAfterTheRefusedReviveOfferAndHandsOverTheFail) {
    const std::string dir = artefacts("fail");
    const ProgramRun r = play({"--bundle", kTestBundle, "--start", "classic:0-2", "--seed", "7", "--touches",
                               kData + "/fail_close_0-2.txt", "--until", "end=fail", "--states", "--shot",
                               "1:" + dir + "/start.png", "--shot", "4.5:" + dir + "/mid.png", "--shot-on",
                               "state=8:" + dir + "/clear.png"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Play, then the revive offer, which waits (its buttons come on after 1.2 s) until the script taps its
    // close at frame 300/301; the next frame's step asks for the fail and starts the roll (so no frame ends
    // in the asking state), and the balls reach the hole.
    const long offer = transitionFrame(r.out, 0, 5);
    ASSERT_GT(offer, 0) << r.out;
    EXPECT_LT(offer + 72, 300) << "the close is tapped once the offer's buttons are on: " << r.out;
    EXPECT_EQ(transitionFrame(r.out, 5, 7), 302) << r.out;
    EXPECT_GT(transitionFrame(r.out, 7, 8), 302) << r.out;
    // The fail ending 0.3 s (18 frames, and the frames the delay and the hand-off start on) after the hole,
    // with the finished-level record of level 0-2.
    std::smatch end;
    ASSERT_TRUE(std::regex_search(r.out, end, std::regex("harness: ([0-9]+) frames"))) << r.out;
    const long afterHole = std::stol(end[1]) - transitionFrame(r.out, 7, 8);
    EXPECT_GE(afterHole, 18) << r.out;
    EXPECT_LE(afterHole, 20) << r.out;
    EXPECT_TRUE(contains(r.out, "endings won 0, failed 1")) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: record stars 0 bonus 0 time [0-9]+ gifts 0 .* level 0-2 ")))
        << r.out;
    expectMatchesGolden(dir + "/start.png", "fail_start.png");
    expectMatchesGolden(dir + "/mid.png", "fail_mid.png");
    expectMatchesGolden(dir + "/clear.png", "fail_end.png");
}

TEST(HarnessCiRuns, TheSimplePlayerWinsLevelOneOfTheRealBundle) {
    const std::string dir = artefacts("bot");
    const ProgramRun r = play({"--bundle", kBundle, "--start", "classic:0-1", "--seed", "3", "--bot", "--until",
                               "state=9", "--shot", "1:" + dir + "/start.png", "--shot", "6:" + dir + "/mid.png",
                               "--shot-on", "state=9:" + dir + "/clear.png"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "scene GameScene, state 9")) << r.out;
    EXPECT_TRUE(contains(r.out, "harness: bot shots ")) << r.out;
    expectMatchesGolden(dir + "/start.png", "bot_start.png");
    expectMatchesGolden(dir + "/mid.png", "bot_mid.png");
    expectMatchesGolden(dir + "/clear.png", "bot_clear.png");
}

TEST(HarnessRepeatability, TwoRunsWithTheSameOptionsWriteTheSameBytes) {
    std::vector<std::string> files[2];
    for (int run = 0; run < 2; ++run) {
        const std::string dir = artefacts("repeat" + std::to_string(run));
        const ProgramRun r = play({"--bundle", kBundle, "--start", "classic:0-1", "--seed", "5", "--bot", "--frames", "480",
                                   "--shot", "7:" + dir + "/shot.png", "--dump-tree", "7:" + dir + "/tree.txt",
                                   "--log", "sounds:" + dir + "/sounds.jsonl", "--log",
                                   "notifications:" + dir + "/notifications.jsonl", "--hash"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        for (const char* f : {"shot.png", "tree.txt", "sounds.jsonl", "notifications.jsonl"})
            files[run].push_back(slurp(dir + "/" + f));
    }
    for (std::size_t i = 0; i < files[0].size(); ++i) {
        EXPECT_FALSE(files[0][i].empty()) << i;
        EXPECT_TRUE(files[0][i] == files[1][i]) << "file " << i << " differs between the runs";
    }
    // The dump names the level's nodes with their fields.
    EXPECT_TRUE(contains(files[0][1], "GameScene tag=")) << files[0][1];
    EXPECT_TRUE(std::regex_search(files[0][1], std::regex("\n +GameLayer tag=-?[0-9]+ z=-?[0-9]+ pos=\\(")));
    EXPECT_TRUE(contains(files[0][2], "\"kind\":\"effect\"")) << files[0][2];
}

// A headless run rasterises only the frames it writes (the others are still played and drawn draw by
// draw): with no picture, a picture at a time, or pictures known only after their frame (the last frame, a
// game state: that frame is drawn again, rasterised) it plays the same game, hears the same sounds and
// builds the same nodes as the same run timed (which rasterises every frame), and its pictures are the
// same bytes.
TEST(HarnessRepeatability, ARunWithNoPictureRasterisesNothingAndPlaysTheSameGame) {
    constexpr int kRuns = 4, kTimed = 3;
    std::vector<std::string> files[kRuns];
    std::string hashes[kRuns];
    for (int run = 0; run < kRuns; ++run) {
        const std::string dir = artefacts("unrasterised" + std::to_string(run));
        std::vector<std::string> args = {"--bundle", kBundle, "--start", "classic:0-1", "--seed", "5", "--bot", "--frames",
                                         "480", "--dump-tree", "7:" + dir + "/tree.txt", "--log",
                                         "sounds:" + dir + "/sounds.jsonl", "--hash"};
        // Run 1 writes a picture at 7 s; runs 2 and 3 the same picture, one at a game state and the last
        // frame; run 3 is timed.
        if (run >= 1) args.insert(args.end(), {"--shot", "7:" + dir + "/shot.png"});
        if (run >= 2)
            args.insert(args.end(), {"--screenshot", dir + "/last.png", "--shot-on", "state=2:" + dir + "/state.png"});
        if (run == kTimed) args.push_back("--timing");
        const ProgramRun r = play(args);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(contains(r.out, "only the frames written are rasterised"), run != kTimed) << r.out;
        for (const char* f : {"tree.txt", "sounds.jsonl"}) files[run].push_back(slurp(dir + "/" + f));
        if (run >= 1) files[run].push_back(slurp(dir + "/shot.png"));
        if (run >= 2)
            for (const char* f : {"last.png", "state.png"}) files[run].push_back(slurp(dir + "/" + f));
        hashes[run] = hashOf(r.out);
    }
    EXPECT_FALSE(hashes[kTimed].empty());
    for (int run = 0; run < kTimed; ++run) {
        EXPECT_EQ(hashes[run], hashes[kTimed]) << run;
        for (std::size_t i = 0; i < files[run].size(); ++i) {
            EXPECT_FALSE(files[run][i].empty()) << run << " " << i;
            EXPECT_TRUE(files[run][i] == files[kTimed][i]) << "file " << i << " differs between runs " << run << " and the timed one";
        }
    }
}

TEST(HarnessRecording, ARecordedRunReplaysToTheSameEnd) {
    const std::string dir = artefacts("record");
    const ProgramRun played = play({"--bundle", kTestBundle, "--start", "classic:0-1", "--seed", "11", "--bot", "--until",
                                    "state=9", "--record", dir + "/touches.txt", "--hash"});
    ASSERT_EQ(played.exitCode, 0) << played.out;
    const std::string script = slurp(dir + "/touches.txt");
    EXPECT_TRUE(std::regex_search(script, std::regex("\n[0-9]+ down [0-9.]+ [0-9.]+\n[0-9]+ up "))) << script;
    const ProgramRun replayed = play({"--bundle", kTestBundle, "--start", "classic:0-1", "--seed", "11", "--touches",
                                      dir + "/touches.txt", "--until", "state=9", "--hash"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.out;
    EXPECT_FALSE(hashOf(played.out).empty());
    EXPECT_EQ(hashOf(replayed.out), hashOf(played.out));
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(played.out, a, std::regex("harness: ([0-9]+) frames")));
    ASSERT_TRUE(std::regex_search(replayed.out, b, std::regex("harness: ([0-9]+) frames")));
    EXPECT_EQ(a[1].str(), b[1].str());
}

// The chains' hash of the test levels after 600 frames from seed 7, the same values as the level tests'
// golden ones: the program plays a level exactly as the level scene does in a test.
TEST(HarnessLevelTimeline, TheChainsHashToTheirGoldenValues) {
    const ProgramRun win = play({"--bundle", kTestBundle, "--start", "classic:0-1", "--seed", "7", "--until",
                                 "level-frames=600", "--hash"});
    // The fail level's revive offer is refused by a tap on its close (no play steps while it waits).
    const ProgramRun fail = play({"--bundle", kTestBundle, "--start", "classic:0-2", "--seed", "7", "--touches",
                                  kData + "/fail_close_0-2.txt", "--until", "level-frames=600", "--hash"});
    EXPECT_EQ(hashOf(win.out), goldens::hex(goldens::kWinLevelHash)) << win.out;
    EXPECT_EQ(hashOf(fail.out), goldens::hex(goldens::kFailLevelHash)) << fail.out;
}

// The state timeline of level 0-9 (a level without a start guide, and without the gift guide that would
// hold the fast entry): the start light ends, 2.5 s of fast entry, then play, with the front printed every
// second; a scripted tap ends the start light (level 0-2).
TEST(HarnessLevelTimeline, TheStartLightTheFastEntryAndPlayFollowEachOther) {
    const ProgramRun first = play({"--bundle", kBundle, "--start", "classic:0-9", "--seed", "7", "--frames", "420",
                                   "--states"});
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const long lightEnd = transitionFrame(first.out, 1, 2), playStart = transitionFrame(first.out, 2, 0);
    ASSERT_GT(lightEnd, 0) << first.out;
    // 150 frames of 1/60 s after the first frame that counts it.
    EXPECT_GE(playStart - lightEnd, 150);
    EXPECT_LE(playStart - lightEnd, 152);
    // The front every second once the level shows: frames 60, 120 … 420.
    const std::regex frontLine("frame +[0-9]+: front [0-9]+");
    const auto fronts =
        std::distance(std::sregex_iterator(first.out.begin(), first.out.end(), frontLine), std::sregex_iterator());
    EXPECT_EQ(fronts, 7);

    // A tap during the start light ends it when the finger is lifted (1.05 s: frame 63 or 64), also on a
    // clock of 1/30 s (frame 32 or 33).
    const std::string dir = artefacts("timeline");
    put(dir + "/taps.txt", "1s down 160 240\n1.05s up 160 240\n");
    const ProgramRun tapped =
        play({"--bundle", kBundle, "--start", "classic:0-2", "--frames", "90", "--states", "--touches", dir + "/taps.txt"});
    EXPECT_TRUE(std::regex_search(tapped.out, std::regex("frame +(63|64): state 1 -> 2"))) << tapped.out;
    const ProgramRun slow = play({"--bundle", kBundle, "--start", "classic:0-2", "--frames", "45", "--states",
                                  "--clock", "fixed:0.0333333", "--touches", dir + "/taps.txt"});
    EXPECT_TRUE(std::regex_search(slow.out, std::regex("frame +(32|33): state 1 -> 2"))) << slow.out;
}

TEST(HarnessLevelTimeline, BadArgumentsAndUnplayableLevelsAreRefused) {
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--start", "classic:x"}, {"--frames", "-3"}, {"--shot", "start.png"},
                                               {"--start", "endless"}, {"--nonsense", "1"}, 
                                               {"--until", "state=12"}, {"--log", "smells:x"}, {"--clock", "fixed:0"},
                                               {"--profile", "watch"}}) {
        std::vector<std::string> args = {"--bundle", kBundle};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(play(args).exitCode, 2) << bad[0] << " " << bad.back();
    }
    EXPECT_EQ(play({"--bundle", kBundle, "--start", "classic:12-3", "--frames", "60"}).exitCode, 1);
    // A condition that never comes within the frames is a failure.
    EXPECT_EQ(play({"--bundle", kBundle, "--start", "classic:0-1", "--frames", "5", "--until", "state=9"}).exitCode, 1);
}

// Every --start choice arrives through the loading scene, and --until scene=NAME ends the run there.
TEST(HarnessLevelTimeline, EveryStartGoesThroughTheLoadingScene) {
    for (const auto& [start, scene] : std::vector<std::pair<std::string, std::string>>{
             {"menu", "MenuScene"}, {"map", "BigMapScene"}, {"street:1", "StreetScene"}, {"world:0-2", "GameScene"}}) {
        const ProgramRun r = play({"--bundle", kBundle, "--start", start, "--until", "scene=" + scene, "--frames", "60",
                                   "--states"});
        EXPECT_EQ(r.exitCode, 0) << start << "\n" << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("frame +1: scene LoadingScene\n"))) << r.out;
        EXPECT_TRUE(contains(r.out, "scene " + scene + ", state ")) << r.out;
    }
}

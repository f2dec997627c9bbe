// The intro movie as the game program plays it: from the level grid of world 0 a tap on level 0's start
// button starts the movie; the application goes to the background and comes back while it plays; the
// level follows when the movie has ended. A save of a new player whose house has its name (so the first
// level follows, not the street's house). The movie's picture and the level's first frame are compared, as
// quarter-size thumbnails, with their goldens (OBEL_UPDATE_GOLDEN=1 writes the missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameSaveInfos.h"
#include "app/SaveDump.h"
#include "support/Foundation.h"

namespace {

const std::string kIntroProgram = OBEL_GAME_PROGRAM;
const std::string kIntroBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kIntroData = OBEL_TEST_DATA_DIR;
const std::string kIntroArtefacts = OBEL_HARNESS_ARTEFACTS;

// A new player's record with the house named.
std::string namedHouseRecord() {
    AutoreleasePool pool;
    GameSaveInfos* r = GameSaveInfos::create();
    r->freshFill();
    bool ok = false;
    const Value record = SaveDump::describe(r, &ok);
    EXPECT_TRUE(ok);
    std::string text = Value::dictionary({{"record", record}}).toJSONString(1) + "\n";
    const std::regex ask("\"askInputHouseName\": *true");
    EXPECT_TRUE(std::regex_search(text, ask)) << text;
    return std::regex_replace(text, ask, "\"askInputHouseName\": false");
}

// The frame of the first line of the notification log naming `name` at or after `from`, or -1.
long frameOfNotice(const std::string& log, const std::string& name, std::size_t from = 0) {
    const std::size_t at = log.find("\"name\":\"" + name + "\"", from);
    if (at == std::string::npos) return -1;
    const std::size_t f = log.rfind("\"frame\":", at);
    return f == std::string::npos ? -1 : std::atol(log.c_str() + f + 8);
}

}  // namespace

TEST(HarnessIntroMovie, TheFirstLevelStartsAfterTheMovieThatPausedAndResumedInTheBackground) {
    const std::string dir = kIntroArtefacts + "/intro-movie";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string record = dir + "/named-house.json";
    std::ofstream(record, std::ios::binary) << namedHouseRecord();
    // Level 0's start button over its cell, in view points from the top left (phone).
    const std::string taps = dir + "/start-level-0.txt";
    std::ofstream(taps) << "# Taps level 0's start button.\n150 down 57 338\n152 up 57 338\n";
    const std::string notices = dir + "/notifications.jsonl";
    // The application becomes active first (a headless run starts inactive), so that going to the
    // background resigns it as a window losing focus does.
    const ProgramRun r = runProgram({kIntroProgram, "--headless", "--profile", "phone", "--bundle", kIntroBundle, "--seed",
                                     "7", "--data", dir + "/data", "--save", record, "--start", "levels:0", "--touches",
                                     taps, "--event", "1.0:foreground", "--event", "3.0:background", "--event",
                                     "3.5:foreground", "--shot", "2.9:" + dir + "/movie.png", "--shot-on",
                                     "scene=GameScene:" + dir + "/level.png", "--log", "notifications:" + notices,
                                     "--states", "--until", "scene=GameScene", "--frames", "600"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::ifstream in(notices);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The movie was paused and resumed inside the run and ended once, after coming back; the level came
    // after its end.
    const long back = frameOfNotice(log, "notification_app_enter_background");
    const long fore = frameOfNotice(log, "notification_app_enter_foreground", log.find("notification_app_enter_background"));
    const long ended = frameOfNotice(log, "MPMoviePlayerPlaybackDidFinishNotification");
    ASSERT_GT(back, 150) << log;
    EXPECT_GE(fore, back) << log;
    EXPECT_GT(ended, fore) << log;
    EXPECT_EQ(log.find("MPMoviePlayerPlaybackDidFinishNotification", log.find("MPMoviePlayerPlaybackDidFinishNotification") + 1),
              std::string::npos)
        << log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("frame +([0-9]+): scene GameScene"))) << r.out;
    EXPECT_GT(std::stol(m[1].str()), ended) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("frame +[0-9]+: scene LoadingScene\n(.*\n)*?.*scene GameScene")))
        << r.out;
    for (const char* shot : {"movie", "level"}) {
        SCOPED_TRACE(shot);
        harnessshots::expectMatchesGolden(dir + "/" + shot + ".png", kIntroData + "/golden/intro_" + shot + "_phone.png");
    }
}

// The title menu's two bulletin exchanges as the server stand-in hears them: every creation of the title
// menu asks for the bulletins (method 1) and then for the redeem permission (method 5). The run starts at
// the title menu, takes the day's login reward, goes to the world map by PLAY and back by the map's back
// button, so that a second title menu is made; the stand-in's log (the requests in the order they reached
// it: the harness sends them one at a time in the order the game made them) holds the four bulletin
// requests 1, 5, 1, 5, the map's own bulletin request between the pairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempAppHome.h"
#include "support/Value.h"

namespace {

const std::string kTitleBulletinProgram = OBEL_GAME_PROGRAM;
const std::string kTitleBulletinBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kTitleBulletinArtefacts = OBEL_HARNESS_ARTEFACTS;

// View points of the 480-point phone (y down): the login reward's OK at (160, 132), PLAY at (160, 226)
// and the map's back button at (289.5, 33.5) of the layout.
const char* const kTitleMenuTwice =
    "# The login reward's OK, PLAY, then the map's back to the title menu.\n"
    "1.5s down 160 348\n1.55s up 160 348\n"
    "3s down 160 254\n3.05s up 160 254\n"
    "6s down 289 446\n6.05s up 289 446\n";

struct BulletinAsk {
    long frame;
    long long method;
};

// The bulletin requests of a server log, in its order.
std::vector<BulletinAsk> bulletinAsks(const std::string& log) {
    std::vector<BulletinAsk> asks;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        bool ok = false;
        const Value v = Value::fromJSONString(line, &ok);
        if (!ok || v["path"].asString() != "/bulletin/api.php") continue;
        asks.push_back({static_cast<long>(v["frame"].longLongValue()), v["request"]["m"].longLongValue()});
    }
    return asks;
}

std::size_t titleBulletinCount(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(HarnessTitleMenuBulletins, EveryTitleMenuAsksForTheBulletinsThenForTheRedeemPermission) {
    TempAppHome temp;
    const std::string dir = kTitleBulletinArtefacts + "/title-bulletins";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string script = temp.root() + "/menu-map-menu.txt";
    std::ofstream(script) << kTitleMenuTwice;
    const std::string server = dir + "/server.jsonl";
    const ProgramRun r = runProgram({kTitleBulletinProgram, "--headless", "--profile", "phone", "--bundle",
                                     kTitleBulletinBundle, "--seed", "7", "--data", temp.root() + "/data", "--date",
                                     "2026-06-13T12:00:00", "--start", "menu", "--server", "standin", "--log",
                                     "server:" + server, "--touches", script, "--states", "--until", "time=7"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Menu, map, menu: two title menus were made.
    EXPECT_EQ(titleBulletinCount(r.out, ": scene MenuScene"), 2u) << r.out;
    EXPECT_EQ(titleBulletinCount(r.out, ": scene BigMapScene"), 1u) << r.out;

    std::ifstream in(server, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    const std::vector<BulletinAsk> asks = bulletinAsks(log);
    std::vector<long long> titleMethods;
    std::vector<long> titleFrames;
    for (const BulletinAsk& a : asks)
        if (a.method == 1 || a.method == 5) {
            titleMethods.push_back(a.method);
            titleFrames.push_back(a.frame);
        }
    EXPECT_EQ(titleMethods, (std::vector<long long>{1, 5, 1, 5})) << log;
    // Each pair is made by one title menu, in its first frame; the second pair after the map's own request.
    ASSERT_EQ(titleFrames.size(), 4u) << log;
    EXPECT_EQ(titleFrames[0], titleFrames[1]) << log;
    EXPECT_EQ(titleFrames[2], titleFrames[3]) << log;
    EXPECT_LT(titleFrames[1], titleFrames[2]) << log;
    ASSERT_EQ(asks.size(), 5u) << log;
    EXPECT_EQ(asks[2].method, 3) << log;
    EXPECT_GT(asks[2].frame, titleFrames[1]) << log;
    EXPECT_LT(asks[2].frame, titleFrames[2]) << log;
}

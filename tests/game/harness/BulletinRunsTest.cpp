// The bulletin exchange as the game program runs it (--start bulletin:1 over the menu hub) against the server
// stand-in with a fixture of three records: each record shows in turn and a scripted tap on OK turns to the
// next; after the last, the daily reward comes for day 5 (the settings hold four days in a row up to the day
// before the fixed date). The request the stand-in received, the gifts in the save (read back with savetool)
// and the pictures of the three panels at the 480-point ("phone") and 568-point ("tall") profiles are checked
// against golden thumbnails (OBEL_UPDATE_GOLDEN=1 writes the missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameArchive.h"
#include "app/LoginInfo.h"
#include "platform/WallClock.h"
#include "support/NSObject.h"
#include "support/PropertyList.h"
#include "support/Value.h"

namespace {

const std::string kBulletinProgram = OBEL_GAME_PROGRAM;
const std::string kBulletinBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kBulletinData = OBEL_TEST_DATA_DIR;
const std::string kBulletinArtefacts = OBEL_HARNESS_ARTEFACTS;
const std::string kBulletinSavetool = OBEL_SAVETOOL_PROGRAM;
const std::string kThreeBulletins = OBEL_SOURCE_DIR "/tools/gameserver-standin/fixtures/bulletin-three.json";


// 2026-06-09 12:00 UTC: the first of four login days before the run's fixed date (2026-06-13).
constexpr double kFirstLoginDay = 1780999200.0;

// User defaults whose login record counts four days in a row, the last one the day before the run.
void writeFourLoginDays(const std::string& path) {
    GameArchive::registerClasses();
    std::vector<uint8_t> archived;
    {
        platform::ScopedTimeZoneOffset utc(0);
        platform::ScopedWallClock clock(kFirstLoginDay);
        LoginInfo* info = LoginInfo::infoFirstLogin();
        for (int day = 2; day <= 4; ++day) {
            clock.advance(86400);
            ASSERT_EQ(info->computTimes(), day);
        }
        archived = GameArchive::archive(info);
    }
    ASSERT_FALSE(archived.empty());
    ASSERT_TRUE(PropertyList::writeFile(
        Value::dictionary({{"LAST_LOGIN_INFO", Value::data(archived.data(), archived.size())}}), path));
}

// The OK button stands at (160, 122) of the 480-point layout (y up), 44 higher on the tall window.
std::string okTaps(const harnessshots::Profile& p, const std::vector<int>& frames) {
    const float y = static_cast<float>(p.height) - (122.0f + p.shift);
    std::string script = "# Taps the bulletin panel's OK.\n";
    for (int f : frames)
        script += std::to_string(f) + " down 160 " + std::to_string(y) + "\n" + std::to_string(f + 1) + " up 160 " +
                  std::to_string(y) + "\n";
    return script;
}

}  // namespace

TEST(HarnessBulletin, ThreeRecordsShowInTurnThenTheDailyRewardOfDayFive) {
    TempAppHome temp;
    const std::string defaults = temp.root() + "/login.plist";
    writeFourLoginDays(defaults);
    if (HasFatalFailure()) return;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kBulletinArtefacts + "/bulletin-" + p.name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string data = temp.root() + "/data-" + p.name;
        const std::string touches = temp.root() + "/ok-" + p.name + ".txt";
        put(touches, okTaps(p, {130, 190, 250}));
        const std::string server = dir + "/server.jsonl";
        const std::string tree = dir + "/after.txt";
        const ProgramRun r = runProgram(
            {kBulletinProgram, "--headless", "--profile", p.name, "--bundle", kBulletinBundle, "--seed", "7", "--data",
             data, "--date", "2026-06-13T12:00:00", "--defaults", defaults, "--start", "bulletin:1", "--server",
             "standin:" + kThreeBulletins, "--log", "server:" + server, "--touches", touches, "--shot",
             "2.0:" + dir + "/first.png", "--shot", "3.0:" + dir + "/second.png", "--shot", "4.0:" + dir + "/third.png",
             "--dump-tree", "4.5:" + tree, "--until", "time=4.6"});
        ASSERT_EQ(r.exitCode, 0) << r.out;

        // One bulletin request, method 1 with an empty "d", that passed the stand-in's check.
        const std::string log = slurp(server);
        std::size_t asks = 0;
        for (std::size_t at = log.find("\"path\":\"/bulletin/api.php\""); at != std::string::npos;
             at = log.find("\"path\":\"/bulletin/api.php\"", at + 1))
            ++asks;
        EXPECT_EQ(asks, 1u) << log;
        EXPECT_NE(log.find("\"check\":true"), std::string::npos) << log;
        EXPECT_NE(log.find("\"d\":\"\""), std::string::npos) << log;
        EXPECT_NE(log.find("\"m\":1"), std::string::npos) << log;

        // After the third OK: no panel, the daily reward on the loading layer.
        const std::string nodes = slurp(tree);
        EXPECT_EQ(nodes.find("BulletinLayer"), std::string::npos) << nodes;
        EXPECT_NE(nodes.find("LogInLayer"), std::string::npos) << nodes;

        // The notice gave nothing; the second record 200 gold, the third two bombs and a ball eater.
        const ProgramRun dump = runProgram({kBulletinSavetool, "dump", data + "/Documents/savezr.dat"});
        ASSERT_EQ(dump.exitCode, 0) << dump.out;
        bool ok = false;
        const Value root = Value::fromJSONString(dump.out, &ok);
        ASSERT_TRUE(ok) << dump.out;
        const Value& record = root["record"];
        const Value& ids = record["lastSysGiftId"];
        ASSERT_TRUE(ids.isArray()) << dump.out;
        std::vector<std::string> received;
        for (const Value& id : ids.asArray()) received.push_back(id.isString() ? id.asString() : id.toJSONString());
        EXPECT_EQ(received, (std::vector<std::string>{"102", "103"})) << dump.out;

        // The settings counted today as the fifth login day in a row (the day the reward was offered for).
        const Value settings = PropertyList::readFile(data + "/Library/Preferences/defaults.plist");
        const Value& login = settings["LAST_LOGIN_INFO"];
        ASSERT_TRUE(login.isData()) << settings.toJSONString();
        AutoreleasePool pool;
        LoginInfo* counted = GameArchive::unarchive<LoginInfo>(login.asData());
        ASSERT_NE(counted, nullptr);
        EXPECT_EQ(counted->loginTimes_(), 5);

        harnessshots::expectMatchesGolden(dir + "/first.png", kBulletinData + "/golden/bulletin_first_" + p.name + ".png");
        harnessshots::expectMatchesGolden(dir + "/second.png",
                                          kBulletinData + "/golden/bulletin_second_" + p.name + ".png");
        harnessshots::expectMatchesGolden(dir + "/third.png", kBulletinData + "/golden/bulletin_third_" + p.name + ".png");
    }
}

// The simple player knows the panel's OK: it presses it once per record and reaches the daily reward.
TEST(HarnessBulletin, TheSimplePlayerPressesEachPanelsOkThroughToTheDailyReward) {
    TempAppHome temp;
    const ProgramRun r = runProgram({kBulletinProgram, "--headless", "--profile", "phone", "--bundle", kBulletinBundle,
                                     "--seed", "7", "--data", temp.root() + "/data", "--date", "2026-06-13T12:00:00",
                                     "--start", "bulletin:1", "--server", "standin:" + kThreeBulletins, "--bot",
                                     "--until", "node=LogInLayer"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("buttons 3"), std::string::npos) << r.out;
}

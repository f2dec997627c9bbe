// The classic world pages and a world's level grid as the game program shows them, at the 480-point
// ("phone") and 568-point ("tall") profiles, from a save of a new player whose first three levels of world 0
// are won with one, two and three stars (level 3 selected next): --start worlds (the hub back from a classic
// level, going on to the world pages) and then levels:0. Each picture is compared, as a quarter-size
// thumbnail, with its golden (OBEL_UPDATE_GOLDEN=1 writes the missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameSaveInfos.h"
#include "app/SaveDump.h"
#include "support/Foundation.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"

namespace {

const std::string kMenusProgram = OBEL_GAME_PROGRAM;
const std::string kMenusBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kMenusData = OBEL_TEST_DATA_DIR;
const std::string kMenusArtefacts = OBEL_HARNESS_ARTEFACTS;

// A new player's record with levels 0-0, 0-1 and 0-2 won (1, 2 and 3 stars), 0-3 open and selected.
std::string threeStarredRecord() {
    AutoreleasePool pool;
    GameSaveInfos* r = GameSaveInfos::create();
    r->freshFill();
    NSMutableDictionary* stars = NSMutableDictionary::dictionary();
    for (int level = 0; level < 3; ++level)
        stars->setObject(NSNumber::numberWithInt(level + 1), GameSaveInfos::levelStarInfosKey(0, level));
    r->setLevelStarInfos(stars);
    for (int level = 1; level <= 3; ++level) r->setOtherInfo("lok_0-" + std::to_string(level), NSNumber::numberWithBool(false));
    r->setOtherInfo("lastpllv_0", NSNumber::numberWithInt(2));
    bool ok = false;
    const Value record = SaveDump::describe(r, &ok);
    EXPECT_TRUE(ok);
    return Value::dictionary({{"record", record}}).toJSONString(1) + "\n";
}

void menusRun(const harnessshots::Profile& p) {
    const char* profile = p.name;
    const int height = p.height;
    const std::string dir = kMenusArtefacts + "/menus-" + profile;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string record = dir + "/three-starred.json";
    std::ofstream(record, std::ios::binary) << threeStarredRecord();
    const ProgramRun r = runProgram({kMenusProgram, "--headless", "--profile", profile, "--bundle", kMenusBundle, "--seed", "7",
                                     "--data", dir + "/data", "--save", record, "--touches", kMenusData + "/empty.txt",
                                     "--states", "--start", "worlds", "--shot", "1.9:" + dir + "/worlds.png",
                                     "--next-start", "2:levels:0", "--shot", "3.9:" + dir + "/levels.png", "--until",
                                     "time=3.9"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("scene MenuScene"), std::string::npos) << r.out;
    for (const char* shot : {"worlds", "levels"}) {
        SCOPED_TRACE(shot);
        const std::string file = dir + "/" + shot + ".png";
        EXPECT_EQ(harnessshots::thumbnail(file).height, height / harnessshots::kThumbDivisor);
        harnessshots::expectMatchesGolden(file, kMenusData + "/golden/menus_" + shot + "_" + profile + ".png");
    }
}

}  // namespace

TEST(HarnessMenus, WorldPagesAndLevelGridMatchTheirGoldensOnThe480PointPhone) { menusRun(harnessshots::kProfiles[0]); }

TEST(HarnessMenus, WorldPagesAndLevelGridMatchTheirGoldensOnThe568PointPhone) { menusRun(harnessshots::kProfiles[1]); }

// The save's limits as the game program meets them: a save file holding, in both level lists and the
// achievements, as many keys the game never writes as their limits allow, and a record whose data the game
// never writes takes exactly the bytes that leave its own data its room. Each is played to a win (a
// classic level, a world stage) whose stars, best score and gold reach the file; a run in which the writer
// refused any save would fail. Outside data one byte past that room is refused by --save, nothing played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HarnessSaves.h"
#include "OutsideData.h"
#include "TempAppHome.h"
#include "app/GameDataManager.h"
#include "app/SaveDump.h"
#include "app/SaveFile.h"
#include "app/SaveLoad.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/Value.h"

namespace {

const std::string kLimitProgram = OBEL_GAME_PROGRAM;
const std::string kLimitBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kLimitData = OBEL_TEST_DATA_DIR;

// A new player's record (as the game fills it) with every list of levels and worlds at its limit of keys the
// game never writes: past the last level, past the last world.
Ref<GameSaveInfos> recordAtTheListLimits() {
    Ref<GameSaveInfos> s = GameSaveInfos::create();
    s->freshFill();
    NSMutableDictionary* classic = NSMutableDictionary::dictionary();
    NSMutableDictionary* stages = NSMutableDictionary::dictionaryWithDictionary(s->nm_levelStarInfos());
    for (std::size_t i = 1; i <= GameSaveInfos::kMaxForeignLevelRecords; ++i) {
        const std::string key = std::to_string(GameSaveInfos::kMaxLevelRecords + i);
        classic->setObject(NSNumber::numberWithInt(3), key);
        NSMutableDictionary* stage = NSMutableDictionary::dictionary();
        ScoreInfo::setLevel(stage, 1, 900, 3);
        stages->setObject(stage, key);
    }
    s->setLevelStarInfos(classic);
    s->setNm_levelStarInfos(stages);
    for (std::size_t i = 0; i < GameSaveInfos::kMaxForeignAchievements; ++i)
        s->achievementInfos()->setObject(AchievementInfo::create(), std::to_string(GameSaveInfos::kWorldCount + i));
    return s;
}

// A new player's record whose data the game never writes (texts under keys of other programs) takes exactly
// `bytes` as the save measures it, as the JSON --save reads.
std::string recordWithOutsideData(std::size_t bytes) {
    Ref<GameSaveInfos> s = GameSaveInfos::create();
    s->freshFill();
    outsidedata::pad(s, bytes);
    return Value::dictionary({{"record", SaveDump::describe(s)}}).toJSONString(1);
}

// Runs the game on the save of `home` (or on `json` through --save) and plays a level to its win: classic
// 0-1 (the "win" level) to the hand-over of its end, or world stage 0-12 (the "win" level with two stars)
// through its win screen's score.
ProgramRun playToAWin(const std::string& home, bool world, const std::string& json = std::string()) {
    std::vector<std::string> args = {kLimitProgram, "--headless", "--profile", "phone", "--bundle", kLimitBundle, "--seed", "7",
                                     "--home", home, "--touches", kLimitData + "/win_0-1.txt"};
    if (!json.empty()) args.insert(args.end(), {"--save", json});
    if (world) args.insert(args.end(), {"--start", "world:0-12", "--until", "time=19"});
    else args.insert(args.end(), {"--start", "classic:0-1", "--until", "end=win"});
    return runProgramJoined(args);  // standard error too: the refusal's message
}

}  // namespace

TEST(HarnessSaveLimits, ASaveAtTheListLimitsTakesAClassicWinAndAMapWin) {
    for (const bool world : {false, true}) {
        SCOPED_TRACE(world ? "a map win" : "a classic win");
        TempAppHome temp;
        {
            AutoreleasePool pool;
            Ref<GameSaveInfos> s = recordAtTheListLimits();
            ASSERT_FALSE(s->listPastItsLimit());
            ASSERT_TRUE(SaveFile::write(GameDataManager::savePath(GameDataManager::kSaveFileName), s));
        }
        const ProgramRun r = playToAWin(temp.path(), world);
        ASSERT_EQ(r.exitCode, 0) << "no save refused: " << r.out;
        EXPECT_NE(r.out.find("harness: endings won 1, failed 0"), std::string::npos) << r.out;
        bool read = harnesssaves::readSavedRecord(temp.path(), kLimitBundle, std::nullopt, [&](GameSaveInfos& s) {
            EXPECT_EQ(s.levelStarInfos()->count(), GameSaveInfos::kMaxForeignLevelRecords + (world ? 0 : 1));
            EXPECT_EQ(s.nm_levelStarInfos()->count(), GameSaveInfos::kMaxForeignLevelRecords + (world ? 1 : 0));
            // Either win's screen also keeps the pack's achievements, under the game's own key.
            EXPECT_EQ(s.achievementInfos()->count(), GameSaveInfos::kMaxForeignAchievements + 1);
            EXPECT_NE(dynamic_cast<AchievementInfo*>(s.achievementInfos()->objectForKey("0")), nullptr);
            if (world) {
                auto* stage = dynamic_cast<NSDictionary*>(s.nm_levelStarInfos()->objectForKey("13"));
                EXPECT_EQ(ScoreInfo::getStar(stage), 2);
                EXPECT_EQ(ScoreInfo::getScore(stage), 5810);
            } else {
                auto* stars = dynamic_cast<NSNumber*>(s.levelStarInfos()->objectForKey("2"));
                ASSERT_NE(stars, nullptr);
                EXPECT_EQ(stars->intValue(), 3);
                EXPECT_GT(s.totalGoldCount(), 200) << "the win's gold";
            }
        });
        EXPECT_TRUE(read);
    }
}

TEST(HarnessSaveLimits, ARecordWhoseOutsideDataLeavesJustTheRoomTakesAClassicWin) {
    TempAppHome temp;
    for (const long delta : {0L, 1L}) {
        const std::size_t bytes = SaveFile::kMaxOutsideBytes + delta;
        SCOPED_TRACE(bytes);
        const std::string json = temp.root() + "/outside-" + std::to_string(bytes) + ".json";
        {
            AutoreleasePool pool;
            std::ofstream(json) << recordWithOutsideData(bytes);
            const SaveLoad::Result back = SaveLoad::readFile(json);
            if (delta > 0) {
                ASSERT_FALSE(back.ok);
                EXPECT_NE(back.error.find("the data the game does not write itself would take " + std::to_string(bytes) + " bytes"),
                          std::string::npos)
                    << back.error;
            } else {
                ASSERT_TRUE(back.ok) << back.error;
                ASSERT_EQ(SaveFile::outsideBytes(back.record), bytes);
            }
        }
        const std::string home = temp.root() + "/home-" + std::to_string(bytes);
        const ProgramRun r = playToAWin(home, false, json);
        if (delta > 0) {
            EXPECT_EQ(r.exitCode, 2) << r.out;
            EXPECT_NE(r.out.find("the data the game does not write itself would take " + std::to_string(bytes) + " bytes"),
                      std::string::npos)
                << r.out;
            EXPECT_FALSE(std::filesystem::exists(home + "/Documents/savezr.dat"));
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << "no save refused: " << r.out;
        EXPECT_NE(r.out.find("harness: endings won 1, failed 0"), std::string::npos) << r.out;
        bool read = harnesssaves::readSavedRecord(home, kLimitBundle, std::nullopt, [&](GameSaveInfos& s) {
            auto* stars = dynamic_cast<NSNumber*>(s.levelStarInfos()->objectForKey("2"));
            ASSERT_NE(stars, nullptr);
            EXPECT_EQ(stars->intValue(), 3);
            EXPECT_GT(s.totalGoldCount(), 200);
            EXPECT_EQ(SaveFile::outsideBytes(&s), bytes) << "the outside data as it came";
        });
        EXPECT_TRUE(read);
    }
}

// The player's state record: fresh values, per-level access, upgrades, awards, clothes and the archive.
#include <gtest/gtest.h>

#include <set>

#include "SaveTestSupport.h"
#include "StarTables.h"
#include "TestBundle.h"
#include "app/GameArchive.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/NewGameModeReader.h"
#include "support/PropertyList.h"

namespace {

// Gold levels of the test definitions: (0, 3) with 30 gold, (0, 7) with 50, (4, 10) with 70.
class Record : public SaveTest {
protected:
    // The base fixture is set up first, then the definitions are written, and the reader is ended
    // last so that one kept from an earlier test does not go on answering with other definitions.
    void SetUp() override {
        SaveTest::SetUp();
        Value root = Value::dictionary();
        root.set("0-3", Value::dictionary({{"key_NewGameMode", 1}, {"key_gold", 30}}));
        // This amount is a string while its neighbours are numbers. FreshValues expects 50 from
        // it, so the gold has to be read from either form.
        root.set("0-7", Value::dictionary({{"key_NewGameMode", 1}, {"key_gold", "50"}}));
        root.set("4-10", Value::dictionary({{"key_NewGameMode", 1}, {"key_gold", 70}}));
        // The 99 gold is bait: FreshValues expects 0 for this level, so a fill that looked at the
        // gold without checking the mode would be caught.
        root.set("0-4", Value::dictionary({{"key_NewGameMode", 2}, {"key_gold", 99}}));  // a time level
        bundle.writeFile("new.plist", PropertyList::write(root, PropertyList::Format::XML));
        NewGameModeReader::endSignleton();
    }
    // Creating and filling are separate steps: create() alone leaves the locks unset, as
    // MissingContainersAreNullSafe relies on, and freshFill() supplies the starting values.
    GameSaveInfos* fresh() {
        GameSaveInfos* s = GameSaveInfos::create();
        s->freshFill();
        return s;
    }
    // Google Test builds a new fixture object for each test, so the bundle exists before SetUp
    // writes into it and goes away with that test.
    obeltest::TestBundle bundle{"save_record"};
};

// The level is the one-based running number also used by the star keys, so callers holding a
// zero-based level add one. ScoreInfo stores it as text under "l".
NSMutableDictionary* scoreRecord(int level, int score, int star) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    ScoreInfo::setLevel(d, level, score, star);
    return d;
}

}  // namespace

// A key is the one-based running number of a level, with 25 levels to a pack and both arguments
// counted from zero: pack 2, level 24 gives 2 * 25 + 24 + 1 = 75.
TEST_F(Record, LevelKeys) {
    EXPECT_EQ(GameSaveInfos::levelStarInfosKey(0, 0), "1");
    EXPECT_EQ(GameSaveInfos::levelStarInfosKey(2, 24), "75");
    EXPECT_EQ(GameSaveInfos::levelStarInfosKey(9, 24), "250");
}

TEST_F(Record, FreshValues) {
    GameSaveInfos* s = fresh();
    EXPECT_EQ(s->totalGoldCount(), 200);
    // A record's version is the number of classic packs it knows (10 in this game).
    EXPECT_EQ(GameSaveInfos::kCurrentVersion, kClassicPackCount);
    EXPECT_EQ(s->version, GameSaveInfos::kCurrentVersion);
    EXPECT_EQ(s->maxUnlockWorld(), 0);
    EXPECT_EQ(s->loadingHelpID, 2);
    EXPECT_TRUE(s->soundEnable);
    EXPECT_TRUE(s->musicEnable);
    EXPECT_TRUE(s->freshToClothes);
    EXPECT_TRUE(s->askInputHouseName());
    EXPECT_FALSE(s->survialUnlock());
    EXPECT_EQ(s->nm_maxUnlockLevel(), 1);
    EXPECT_EQ(s->nm_lastSeletedLevel(), 1);
    ASSERT_NE(s->houseName(), nullptr);
    EXPECT_EQ(s->houseName()->str(), "");
    EXPECT_EQ(s->propInfo()->lifeInfo()->value(), 5);
    EXPECT_EQ(s->propInfo()->zhadanCount(), 3);
    // In a fresh record each world has its level 0 open and the later ones locked. A last played
    // level of -1 means none, because 0 is a real level.
    for (int world = 0; world < GameSaveInfos::kWorldCount; ++world) {
        EXPECT_FALSE(s->levelIsLockPack(world, 0)) << world;
        for (int level = 1; level < GameSaveInfos::kLevelsPerWorld; ++level)
            EXPECT_TRUE(s->levelIsLockPack(world, level)) << world << "-" << level;
        EXPECT_EQ(s->lastPlayLevelOf(world), -1);
        EXPECT_EQ(s->houseState(world), 0);
    }
    EXPECT_FALSE(s->levelIsLockPack(GameSaveInfos::kWorldCount, 3));  // a missing key means open
    EXPECT_EQ(s->specialLevelGold(0, 3), 30);
    EXPECT_EQ(s->specialLevelGold(0, 7), 50);
    EXPECT_EQ(s->specialLevelGold(4, 10), 70);
    EXPECT_EQ(s->specialLevelGold(0, 4), 0);  // not a gold level
    EXPECT_EQ(s->specialLevelGold(0, 0), 0);  // level 0 is never filled
    // Part 0 is a real part, so an empty slot is marked with -1. A fresh player wears parts 0, 3
    // and 2 in slots 1, 4 and 5.
    const int worn[] = {-1, 0, -1, -1, 3, 2};
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(s->clothesCurrentWearing(slot), worn[slot]);
    ASSERT_EQ(s->ownParts()->count(), 3u);
    s->freshFill();  // a second fill does not own parts twice
    EXPECT_EQ(s->ownParts()->count(), 3u);
}

// Passing true to setLevelLock never closes an open level again, so code may ask for a lock
// without taking away a player's progress. Passing false opens the level for good as far as this
// setter goes.
TEST_F(Record, LockOnlyClosesWhatIsClosed) {
    GameSaveInfos* s = fresh();
    s->setLevelLock(true, 0, 0);
    EXPECT_FALSE(s->levelIsLockPack(0, 0));
    s->setLevelLock(false, 0, 1);
    EXPECT_FALSE(s->levelIsLockPack(0, 1));
    s->setLevelLock(true, 0, 1);
    EXPECT_FALSE(s->levelIsLockPack(0, 1));
    s->setLevelLock(true, 0, 2);
    EXPECT_TRUE(s->levelIsLockPack(0, 2));
    // Any number kind reads alike.
    s->setOtherInfo("lok_0-2", NSNumber::numberWithDouble(0.0));
    EXPECT_FALSE(s->levelIsLockPack(0, 2));
    s->setOtherInfo("lok_0-2", NSNumber::numberWithInt(1));
    EXPECT_TRUE(s->levelIsLockPack(0, 2));
    s->setOtherInfo("lastpllv_3", NSNumber::numberWithDouble(7.0));
    EXPECT_EQ(s->lastPlayLevelOf(3), 7);
    // A damaged save's value outside the levels reads as the nearest end, so the level after it is a
    // number a reader can add one to.
    const std::pair<int32_t, int32_t> stored[] = {{-1, -1}, {24, 24}, {25, 24}, {-2, -1}, {INT32_MAX, 24}, {INT32_MIN, -1}};
    for (auto [value, read] : stored) {
        s->setOtherInfo("lastpllv_3", NSNumber::numberWithInt(value));
        EXPECT_EQ(s->lastPlayLevelOf(3), read) << value;
    }
}

// The level starts with 30 gold, so reading 0 after setting -5 shows that a negative amount is
// stored as zero and not simply ignored.
TEST_F(Record, SpecialGoldNeverNegative) {
    GameSaveInfos* s = fresh();
    const std::pair<int, int> cases[] = {{-5, 0}, {-1, 0}, {0, 0}, {1, 1}, {17, 17}};
    for (auto [in, out] : cases) {
        s->setSpecialLevelGold(in, 0, 3);
        EXPECT_EQ(s->specialLevelGold(0, 3), out) << in;
    }
}

TEST_F(Record, UpdateAppResetsTheWorldsAVersionDidNotKnow) {
    // firstReset is the first world expected to return to fresh values, or kWorlds when none does.
    // floorOne is the one reset world whose house state becomes 1, or -1 when there is none; in
    // these rows it is the highest unlocked world, if that world is among those reset.
    struct Case { int version; int maxWorld; int firstReset; int floorOne; };
    // A record of the version before the last pack came (it knew one pack fewer) gets that pack filled anew; one
    // of this version or a later one keeps every world.
    constexpr int kNow = GameSaveInfos::kCurrentVersion, kWorlds = GameSaveInfos::kWorldCount;
    const Case cases[] = {{0, 4, 4, 4},         {7, 4, 7, -1},          {7, 7, 7, 7},         {9, 9, 9, 9},
                          {kNow + 2, 4, kWorlds, -1}, {kNow, 4, kWorlds, -1}, {kNow - 1, 4, kWorlds - 1, -1}};
    for (const Case& c : cases) {
        GameSaveInfos* s = fresh();
        // Each marker differs from the fresh value (house state 0, level locked, last level -1),
        // so a reset world can be told from a kept one in all three checks.
        for (int w = 0; w < kWorlds; ++w) {
            s->setOtherInfo("housestate_" + std::to_string(w), NSNumber::numberWithInt(2));
            s->setOtherInfo("lok_" + std::to_string(w) + "-5", NSNumber::numberWithBool(false));
            s->setOtherInfo("lastpllv_" + std::to_string(w), NSNumber::numberWithInt(9));
        }
        s->setMaxUnlockWorld(c.maxWorld);
        // The fill has already stamped the current version, so the old one must be put back before
        // updateApp, which decides from it what to reset.
        s->version = c.version;
        s->updateApp();
        EXPECT_EQ(s->version, kNow);
        for (int w = 0; w < kWorlds; ++w) {
            const bool reset = w >= c.firstReset;
            EXPECT_EQ(s->levelIsLockPack(w, 5), reset) << c.version << " world " << w;
            EXPECT_EQ(s->lastPlayLevelOf(w), reset ? -1 : 9) << c.version << " world " << w;
            // For version 7 with world 7 unlocked, worlds 0 to 6 keep state 2, world 7 gets 1 and
            // the worlds after it get 0. With only world 4 unlocked, world 7 gets 0 as well.
            EXPECT_EQ(s->houseState(w), !reset ? 2 : (w == c.floorOne ? 1 : 0)) << c.version << " world " << w;
        }
    }
}

TEST_F(Record, AwardStatesNeverFall) {
    GameSaveInfos* s = fresh();
    s->setAchievementComboWithPack(1, 2);
    // The lower state arrives after the higher one and must be dropped, so a repeated or late
    // award call cannot undo what was reached.
    s->setAchievementComboWithPack(1, 1);
    EXPECT_EQ(s->getAchievementWithPack(1)->isCombo, 2);
    EXPECT_EQ(s->getAchievementWithPack(2)->isCombo, 0);

    // All stars: pack 0 needs 3 stars on every level but the gold levels 3 and 7.
    EXPECT_FALSE(s->isGetPackAllStarsWithPack(0));
    // The setter checks the condition itself: with stars still missing, the request for state 1
    // leaves the award at 0.
    s->setAchievementGetAllStarsWithPack(0, 1);
    EXPECT_EQ(s->getAchievementWithPack(0)->isGetAllStars, 0);
    for (int level = 0; level < 25; ++level)
        if (level != 3 && level != 7)
            startables::putStageRecord(s, GameSaveInfos::levelStarInfosKey(0, level), scoreRecord(level + 1, 100, level == 24 ? 2 : 3));
    EXPECT_FALSE(s->isGetPackAllStarsWithPack(0));  // level 24 has 2 stars
    // The second record goes in under the same key and replaces the one with 2 stars, so level 24
    // counts once in the total below: 23 levels with 3 stars make 69.
    startables::putStageRecord(s, GameSaveInfos::levelStarInfosKey(0, 24), scoreRecord(25, 100, 3));
    EXPECT_TRUE(s->isGetPackAllStarsWithPack(0));
    s->setAchievementGetAllStarsWithPack(0, 2);
    s->setAchievementGetAllStarsWithPack(0, 1);
    EXPECT_EQ(s->getAchievementWithPack(0)->isGetAllStars, 2);
    EXPECT_EQ(s->getTotalStars(), 23 * 3);

    // No gold: pack 0 has gold left in levels 3 and 7.
    s->setAchievementNoGoldWithPack(0, 1);
    EXPECT_EQ(s->getAchievementWithPack(0)->isNoGold, 0);
    s->setSpecialLevelGold(0, 0, 3);
    EXPECT_FALSE(s->isPackNoGold(0));
    // The negative amount is stored as 0, which counts as an emptied level. Level 3 was cleared
    // just before, so the pack now has no gold left.
    s->setSpecialLevelGold(-3, 0, 7);
    EXPECT_TRUE(s->isPackNoGold(0));
    s->setAchievementNoGoldWithPack(0, 1);
    EXPECT_EQ(s->getAchievementWithPack(0)->isNoGold, 1);
    EXPECT_TRUE(s->isPackNoGold(5));  // no gold levels at all
}

TEST_F(Record, KeyClothes) {
    struct Case { int world, level, part; };
    // Levels other than the four gold-mode ones, and packs outside 0 to 9, answer 0 and do not
    // fail. That 0 is also the id of a real part.
    const Case cases[] = {{3, 17, 65}, {0, 5, 50}, {0, 23, 62}, {9, 11, 88}, {9, 23, 90}, {7, 17, 79},
                          {3, 6, 0},   {3, 4, 0},  {3, 24, 0},  {kClassicPackCount, 5, 0},  {-1, 5, 0}};
    for (const Case& c : cases) EXPECT_EQ(GameSaveInfos::keyClothes(c.world, c.level), c.part) << c.world << "-" << c.level;
    // Every pack's four gold-mode levels ask for a part of their own: none open without one, none shared.
    std::set<int32_t> parts;
    for (int32_t world = 0; world < kClassicPackCount; ++world)
        for (int32_t level : {5, 11, 17, 23}) {
            const int32_t part = GameSaveInfos::keyClothes(world, level);
            EXPECT_GT(part, 0) << world << "-" << level;
            // insert() reports false for a part already in the set, so the message names the
            // second level of a clashing pair.
            EXPECT_TRUE(parts.insert(part).second) << world << "-" << level << " shares part " << part;
        }
    EXPECT_EQ(parts.size(), std::size_t(4 * kClassicPackCount));
    GameSaveInfos* s = fresh();
    EXPECT_TRUE(s->wearingKeyClothes(3, 6));  // key part 0, worn in slot 1
    EXPECT_FALSE(s->wearingKeyClothes(3, 17));
    // The arguments are the part and then the slot. Swapping them compiles without complaint,
    // since both are plain numbers.
    s->setCurrentWearingClothes(65, 3);
    EXPECT_TRUE(s->wearingKeyClothes(3, 17));
    // Slots run from 0 to 5, so 6 is the first one out of range and has no default part.
    EXPECT_EQ(GameSaveInfos::defaultIDOfPart(6), -1);
    EXPECT_TRUE(GameSaveInfos::isRemoveablePart(2));
    EXPECT_FALSE(GameSaveInfos::isRemoveablePart(4));
}

TEST_F(Record, ScoreRecordsSortHighestFirst) {
    NSMutableArray* list = NSMutableArray::arrayWithObjects({scoreRecord(1, 300, 1), scoreRecord(2, 500, 3), scoreRecord(3, 400, 2)});
    list->sortUsingComparator([](NSObject* a, NSObject* b) {
        // compareWithInfo returns -1 when its first record has the higher score, the reverse of a
        // usual number comparison. Testing for a negative result therefore sorts 300, 500, 400
        // into 500, 400, 300.
        return ScoreInfo::compareWithInfo(dynamic_cast<NSDictionary*>(a), dynamic_cast<NSDictionary*>(b)) < 0;
    });
    const int expected[] = {500, 400, 300};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ScoreInfo::getScore(dynamic_cast<NSDictionary*>(list->objectAtIndex(i))), expected[i]);
    NSDictionary* a = scoreRecord(7, 100, 2);
    // Only the score decides: the records differ in level and stars yet compare as equal.
    EXPECT_EQ(ScoreInfo::compareWithInfo(a, scoreRecord(1, 100, 0)), 0);
    EXPECT_EQ(ScoreInfo::compareWithInfo(a, scoreRecord(1, 99, 0)), -1);
    EXPECT_EQ(ScoreInfo::compareWithInfo(a, scoreRecord(1, 101, 0)), 1);
    EXPECT_EQ(ScoreInfo::getLevel(a), 7);
    EXPECT_EQ(ScoreInfo::getStar(a), 2);
    EXPECT_EQ(ScoreInfo::getStar(nullptr), 0);
    EXPECT_EQ(dynamic_cast<NSString*>(a->objectForKey("l"))->str(), "7");
}

TEST_F(Record, CompensationFill) {
    GameSaveInfos* s = fresh();
    s->freshFillforiOS7fix();
    // The compensation adds 5000 to the 200 gold of the fresh fill and does not replace it.
    EXPECT_EQ(s->totalGoldCount(), 5200);
    EXPECT_EQ(s->maxUnlockWorld(), 6);
    EXPECT_EQ(s->lastPlayedWorld, 7);
    EXPECT_FALSE(s->levelIsLockPack(6, 24));
    EXPECT_TRUE(s->levelIsLockPack(7, 1));
    EXPECT_EQ(s->houseState(6), 2);
    EXPECT_EQ(s->houseState(7), 0);
    // A level without an entry reads as -1, which keeps it apart from a stored count of 0.
    auto stars = [&](int w, int l) {
        auto* n = dynamic_cast<NSNumber*>(s->levelStarInfos()->objectForKey(GameSaveInfos::levelStarInfosKey(w, l)));
        return n ? n->intValue() : -1;
    };
    EXPECT_EQ(stars(0, 0), 3);
    EXPECT_EQ(stars(2, 24), 3);
    // The stars given fall with the world: 3 at the points checked in worlds 0 and 2, 2 in world
    // 3, and 1 in worlds 4 and 6. World 7 gets none.
    EXPECT_EQ(stars(3, 1), 2);
    EXPECT_EQ(stars(4, 1), 1);
    EXPECT_EQ(stars(6, 24), 1);
    EXPECT_EQ(stars(7, 0), -1);
    EXPECT_EQ(stars(0, 3), -1);  // a gold level keeps its gold instead
    EXPECT_EQ(s->specialLevelGold(0, 3), 30);
    EXPECT_EQ(s->totalGoldCount(), 5200);
}

TEST_F(Record, TheArchiveHoldsExactlyThePartKeys) {
    GameSaveInfos* s = fresh();
    const std::vector<uint8_t> bytes = GameArchive::archive(s);
    ASSERT_FALSE(bytes.empty());
    bool ok = false;
    const Value plist = PropertyList::read(bytes.data(), bytes.size(), &ok);
    ASSERT_TRUE(ok);
    // A keyed archive is a flat list of objects that refer to each other by index. The root is
    // found by following the CF$UID under "$top" into "$objects".
    const long rootIndex = plist["$top"]["root"]["CF$UID"].integerValue();
    const Value& root = plist["$objects"][rootIndex];
    std::set<std::string> keys;
    for (const auto& [k, v] : root.asDictionary()) keys.insert(k);
    // "$class" is the archiver's own reference to the class entry, not a field of the record.
    keys.erase("$class");
    // These spellings are what the file holds, odd ones included, so changing one changes the save
    // format. The sets must match exactly: a dropped key fails the test just as an added one does.
    const std::set<std::string> expected = {
        "key_gsv_maxunlockworld", "key_gsv_goldcount", "key_selectvipbonus", "key_gsv_lvstarinfos",
        "key_gsv_last_play_world", "key_gsv_own_parts", "key_gsv_house_name", "key_gsv_ask_input_house_name",
        "key_gsv_house_help_state", "key_gsv_sound_enable", "key_gsv_music_enable", "key_gsv_fresh_to_clothes",
        "key_gsv_loading_help_id", "key_gsv_survial_unlock", "key_gsv_all_other_fucking_infos", "key_gsv_version",
        "key_prop_info", "key_gsv_nm_levelstarinfos", "key_gsv_nm_achievementInfos", "key_gsv_nm_maxunlocklevel",
        "key_gsv_nm_lastseletedlevel", "key_gsv_last_sys_giftid", "key_gsv_recv_gifts"};
    EXPECT_EQ(keys, expected);
    const long classIndex = root["$class"]["CF$UID"].integerValue();
    EXPECT_EQ(plist["$objects"][classIndex]["$classname"].stringValue(), "GameSaveInfos");
}

TEST_F(Record, RoundTripKeepsEveryField) {
    // Most fields are changed from their fresh values before archiving, because a field that was
    // not stored could otherwise come back right by chance.
    GameSaveInfos* s = fresh();
    s->setMaxUnlockWorld(3);
    s->setSelectedBonus(2);
    s->lastPlayedWorld = 2;
    s->setHouseName(NSString::stringWithUTF8String("小屋"));
    s->houseHelp = 4;
    s->soundEnable = false;
    s->loadingHelpID = 5;
    s->setSurvialUnlock(true);
    s->setNm_maxUnlockLevel(40);
    s->setNm_lastSeletedLevel(39);
    s->lastSysGiftId()->addObject(NSString::stringWithUTF8String("12"));
    startables::putStageRecord(s, "5", scoreRecord(5, 1234, 3));
    // Setting the field directly skips the check in setAchievementNoGoldWithPack, so the test need
    // not empty the pack first.
    s->getAchievementWithPack(3)->isNoGold = 2;
    startables::putClassicStars(s, "1", NSNumber::numberWithInt(2));
    s->propInfo()->setJiguangCount(11);
    // Set to true here so that the false expected after reading proves the flag was left out of
    // the archive.
    s->setIsCanShowRedeem(true);
    GameSaveInfos* back = GameArchive::unarchive<GameSaveInfos>(GameArchive::archive(s));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->maxUnlockWorld(), 3);
    EXPECT_EQ(back->selectedBonus(), 2);
    EXPECT_EQ(back->lastPlayedWorld, 2);
    EXPECT_EQ(back->houseName()->str(), "小屋");
    EXPECT_EQ(back->houseHelp, 4);
    EXPECT_FALSE(back->soundEnable);
    EXPECT_TRUE(back->musicEnable);
    EXPECT_EQ(back->loadingHelpID, 5);
    EXPECT_TRUE(back->survialUnlock());
    EXPECT_EQ(back->nm_maxUnlockLevel(), 40);
    EXPECT_EQ(back->nm_lastSeletedLevel(), 39);
    EXPECT_EQ(back->lastSysGiftId()->count(), 1u);
    EXPECT_EQ(ScoreInfo::getScore(dynamic_cast<NSDictionary*>(back->nm_levelStarInfos()->objectForKey("5"))), 1234);
    EXPECT_EQ(back->getAchievementWithPack(3)->isNoGold, 2);
    EXPECT_EQ(back->propInfo()->jiguangCount(), 11);
    EXPECT_EQ(back->specialLevelGold(0, 7), 50);
    EXPECT_TRUE(back->levelIsLockPack(0, 1));
    EXPECT_EQ(back->ownParts()->count(), 3u);
    EXPECT_FALSE(back->isCanShowRedeem());  // never stored
    EXPECT_EQ(back->version, GameSaveInfos::kCurrentVersion);
}

TEST_F(Record, MissingContainersAreNullSafe) {
    // No fill is done, so the record has neither locks nor owned parts, and the containers are
    // then set to null to imitate a save that lacks them.
    GameSaveInfos* s = GameSaveInfos::create();
    s->setLevelStarInfos(nullptr);
    s->setOwnParts(nullptr);
    s->setHouseName(nullptr);
    s->setNm_levelStarInfos(nullptr);
    s->setAchievementInfos(nullptr);
    s->setLastSysGiftId(nullptr);
    s->setRecvGifts(nullptr);
    GameSaveInfos* back = GameArchive::unarchive<GameSaveInfos>(GameArchive::archive(s));
    ASSERT_NE(back, nullptr);
    // Reading treats missing containers in two ways: these three stay null, so their users must
    // check, while the score records, awards and gift lists below come back as objects.
    EXPECT_EQ(back->levelStarInfos(), nullptr);
    EXPECT_EQ(back->ownParts(), nullptr);
    EXPECT_EQ(back->houseName(), nullptr);
    ASSERT_NE(back->nm_levelStarInfos(), nullptr);
    ASSERT_NE(back->achievementInfos(), nullptr);
    ASSERT_NE(back->lastSysGiftId(), nullptr);
    ASSERT_NE(back->recvGifts(), nullptr);
    ASSERT_NE(back->propInfo(), nullptr);
    EXPECT_EQ(back->propInfo()->lifeInfo()->value(), 5);
    // With no lock entries the level reads as open, although a fresh record has it locked. An
    // unfilled record is therefore not the same as a new player's.
    EXPECT_FALSE(back->levelIsLockPack(0, 1));
    EXPECT_EQ(back->getTotalStars(), 0);
    EXPECT_FALSE(back->wearingKeyClothes(3, 17));
    EXPECT_FALSE(back->isGetPackAllStarsWithPack(0));
    EXPECT_EQ(back->getAchievementWithPack(1)->isCombo, 0);
    back->freshFillforiOS7fix();  // fills the containers it needs
    EXPECT_NE(back->levelStarInfos(), nullptr);
    EXPECT_NE(back->ownParts(), nullptr);
}

// The save file's limits never refuse the game's own next step. The level records and the achievements
// count only the keys the game does not write (at, one below and one above their limits, each followed by
// the game's own next write: a classic win, a map win, an achievement); the record's outside data (what
// the game never writes itself) leaves the room the game's own data can take (at, one below and one above
// that size, followed by a classic win and then by every own list and number at its largest); and the
// room, worked out in SaveRoom.h, holds the largest record the game itself can write.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "OutsideData.h"
#include "SaveTestSupport.h"
#include "StarTables.h"
#include "app/GameArchive.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "app/SaveFile.h"
#include "app/SaveRoom.h"
#include "app/StoreProducts.h"
#include "platform/SafeFile.h"
#include "support/NSDate.h"
#include "support/NSString.h"
#include "support/PropertyList.h"

namespace {

std::string roomSavePath() { return GameDataManager::savePath(GameDataManager::kSaveFileName); }

Ref<GameSaveInfos> roomOnDisk() {
    SaveFile::Read r = SaveFile::readCurrent(roomSavePath());
    return r.status == SaveFile::Read::Status::Ok ? r.record : Ref<GameSaveInfos>();
}

// Writes the record as the save file whatever its limits say: a file brought from outside.
void writeFromOutside(GameSaveInfos* record) {
    const std::optional<SaveFile::Key> key = SaveFile::saveKeyForWriting();
    ASSERT_TRUE(key);
    const std::vector<uint8_t> bytes = SaveFile::encode(record, *key);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(platform::writeFileAtomically(roomSavePath(), bytes.data(), bytes.size(), 0600, nullptr));
}

std::size_t widest(const std::vector<uint8_t>& plain) {
    return static_cast<std::size_t>(PropertyList::widestBinarySize(plain.data(), plain.size()));
}

// Every value the game writes, at its widest and each of its own (a number the writer would share with
// an equal one would take less): the largest record the game itself can write, over what `s` holds besides.
void fillLargestOwnData(GameSaveInfos* s, bool keepVersion) {
    int32_t next = std::numeric_limits<int32_t>::min();
    auto widestInt = [&next] { return next++; };  // negative: 8 bytes written
    auto number = [&] { return NSNumber::numberWithInt(widestInt()); };
    s->setMaxUnlockWorld(widestInt());
    s->setTotalGoldCount(widestInt());  // the record's own setters; a write they ask for waits or goes nowhere
    s->setSelectedBonus(widestInt());
    s->lastPlayedWorld = widestInt();
    s->setAskInputHouseName(true);
    s->houseHelp = widestInt();
    s->soundEnable = s->musicEnable = s->freshToClothes = true;
    s->loadingHelpID = widestInt();
    s->setSurvialUnlock(true);
    if (!keepVersion) s->version = widestInt();
    s->setNm_maxUnlockLevel(widestInt());
    s->setNm_lastSeletedLevel(widestInt());
    s->setHouseName(NSString::stringWithUTF8String("\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94"
                                                   "\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB\xE4\xB9\x9D\xE5\x8D\x81"));
    PropInfo* p = s->propInfo();
    p->setRiseAgainCount(widestInt());
    p->setZhadanCount(widestInt());
    p->setJiguangCount(widestInt());
    p->setChidouqiuCount(widestInt());
    LifeInfo* life = obelCreate<LifeInfo>([&](LifeInfo* l) {
        return l->initWithValue(widestInt(), NSDate::dateWithTimeIntervalSince1970(1773115200.125), true,
                                NSDate::dateWithTimeIntervalSince1970(1773115300.375));
    });
    life->setUnlimitedTimes(widestInt());
    p->setLifeInfo(life);
    for (int w = 0; w < GameSaveInfos::kWorldCount; ++w) {
        const std::string world = std::to_string(w);
        s->setOtherInfo("housestate_" + world, number());
        s->setOtherInfo("lastpllv_" + world, number());
        for (int l = 0; l < GameSaveInfos::kLevelsPerWorld; ++l) {
            s->setOtherInfo("lok_" + world + "-" + std::to_string(l), number());
            s->setOtherInfo("spgold_" + world + "-" + std::to_string(l), number());
        }
        AchievementInfo* a = AchievementInfo::create();
        a->isCombo = widestInt();
        a->isGetAllStars = widestInt();
        a->isNoGold = widestInt();
        s->achievementInfos()->setObject(a, world);
    }
    for (int slot = 0; slot < GameSaveInfos::kClothesSlots; ++slot) s->setOtherInfo("girlwearing_" + std::to_string(slot), number());
    NSMutableDictionary* classic = NSMutableDictionary::dictionaryWithDictionary(s->levelStarInfos());
    NSMutableDictionary* stages = NSMutableDictionary::dictionaryWithDictionary(s->nm_levelStarInfos());
    for (std::size_t n = 1; n <= GameSaveInfos::kMaxLevelRecords; ++n) {
        classic->setObject(number(), std::to_string(n));
        NSMutableDictionary* stage = NSMutableDictionary::dictionary();
        stage->setObject(number(), "l");
        stage->setObject(number(), "c");
        stage->setObject(number(), "t");
        stages->setObject(stage, std::to_string(n));
    }
    s->setLevelStarInfos(classic);
    s->setNm_levelStarInfos(stages);
    CCArray* parts = CCArray::array();
    for (std::size_t i = 0; i < GameSaveInfos::kMaxOwnParts; ++i) parts->addObject(number());
    s->setOwnParts(parts);
    NSMutableArray* gifts = NSMutableArray::array();
    for (std::size_t i = 0; i < GameSaveInfos::kMaxGiftIds; ++i) gifts->addObject(NSString::stringWithFormat("%d", widestInt()));
    s->setLastSysGiftId(gifts);
    NSMutableDictionary* orders = NSMutableDictionary::dictionary();
    const std::string longest = "com.quillaby.iphone.quillabyobel10";
    for (std::size_t i = 0; i < GameSaveInfos::kMaxPendingOrders; ++i) {
        char uuid[33];
        std::snprintf(uuid, sizeof uuid, "%032zx", i);
        orders->setObject(NSString::stringWithUTF8String(longest), storeOrderSerial(longest, uuid));
    }
    s->setPendingOrders(orders);
}

class OwnDataRoom : public SaveTest {
protected:
    GameDataManager* start() { return restartedDataManager(); }
    // A fresh record on disk and in the manager.
    GameDataManager* fresh() {
        GameDataManager::end();
        std::filesystem::remove(roomSavePath());
        return start();
    }
    // Pads the record's outside data (texts under keys the game does not write) to exactly `bytes`.
    static void padOutside(GameSaveInfos* s, std::size_t bytes) { outsidedata::pad(s, bytes); }
    // A classic win of level 0-1 as the level scene credits it: its stars, its gold, the last level played
    // and the next level opened, in one write.
    static void classicWin(GameDataManager* m) {
        GameDataManager::Transaction oneWrite(m);
        m->recordClassicStars(0, 1, 3);
        m->addGold(13);
        m->saveInfo()->setLastPlay(1, 0);
        m->saveInfo()->setLevelLock(false, 0, 2);
    }
};

}  // namespace

TEST_F(OwnDataRoom, TheLevelListsAndTheAchievementsCountOnlyTheKeysTheGameDoesNotWrite) {
    struct List {
        const char* name;
        std::size_t limit;
        // Puts n entries under keys the game never writes, and every own key but the one `step` writes.
        std::function<void(GameSaveInfos*, std::size_t)> fill;
        std::function<std::size_t(GameSaveInfos*)> count;
        // The game's own next write, and whether the file holds it.
        std::function<void(GameDataManager*)> step;
        std::function<bool(GameSaveInfos*)> stepOnDisk;
    };
    auto score = [](int32_t level) {
        NSMutableDictionary* r = NSMutableDictionary::dictionary();
        ScoreInfo::setLevel(r, level, 100, 1);
        return r;
    };
    const std::size_t levels = GameSaveInfos::kMaxLevelRecords;
    const List lists[] = {
        {"levelStarInfos", GameSaveInfos::kMaxForeignLevelRecords,
         [&](GameSaveInfos* s, std::size_t n) {
             NSMutableDictionary* d = NSMutableDictionary::dictionary();
             for (std::size_t i = 1; i <= levels; ++i)
                 if (i != 2) d->setObject(NSNumber::numberWithInt(1), std::to_string(i));
             // Past the last level, a leading zero, zero: none is a key the game writes.
             for (std::size_t i = 0; i < n; ++i)
                 d->setObject(NSNumber::numberWithInt(1), i == 0 ? std::string("0") : i == 1 ? std::string("02") : std::to_string(levels + i));
             s->setLevelStarInfos(d);
         },
         [](GameSaveInfos* s) { return s->levelStarInfos()->count(); },
         [](GameDataManager* m) { classicWin(m); },
         [](GameSaveInfos* s) { return GameDataManager::singleton()->classicStars(0, 1) == 3 && s->totalGoldCount() == 213; }},
        {"nm_levelStarInfos", GameSaveInfos::kMaxForeignLevelRecords,
         [&](GameSaveInfos* s, std::size_t n) {
             NSMutableDictionary* d = NSMutableDictionary::dictionary();
             for (std::size_t i = 1; i <= levels; ++i)
                 if (i != 2) d->setObject(score(static_cast<int32_t>(i)), std::to_string(i));
             for (std::size_t i = 0; i < n; ++i) d->setObject(score(1), "x" + std::to_string(i));
             s->setNm_levelStarInfos(d);
         },
         [](GameSaveInfos* s) { return s->nm_levelStarInfos()->count(); },
         [](GameDataManager* m) {
             // A map win of stage 0-1: its best and the next stage opened, in one write.
             GameDataManager::Transaction oneWrite(m);
             m->recordWorldBest(0, 1, 5000, 2);
             m->saveInfo()->setNm_maxUnlockLevel(3);
         },
         [](GameSaveInfos*) { return GameDataManager::singleton()->worldBestScore(0, 1) == 5000; }},
        {"achievementInfos", GameSaveInfos::kMaxForeignAchievements,
         [&](GameSaveInfos* s, std::size_t n) {
             NSMutableDictionary* d = NSMutableDictionary::dictionary();
             for (int w = 0; w < GameSaveInfos::kWorldCount; ++w)
                 if (w != 2) d->setObject(AchievementInfo::create(), std::to_string(w));
             for (std::size_t i = 0; i < n; ++i) d->setObject(AchievementInfo::create(), std::to_string(GameSaveInfos::kWorldCount + i));
             s->setAchievementInfos(d);
         },
         [](GameSaveInfos* s) { return s->achievementInfos()->count(); },
         [](GameDataManager* m) { m->saveInfo()->setAchievementComboWithPack(2, 1); },
         [](GameSaveInfos* s) {
             auto* a = dynamic_cast<AchievementInfo*>(s->achievementInfos()->objectForKey("2"));
             return a && a->isCombo == 1;
         }},
    };
    for (const List& list : lists) {
        for (const std::size_t n : {list.limit - 1, list.limit, list.limit + 1}) {
            SCOPED_TRACE(std::string(list.name) + " with " + std::to_string(n) + " keys the game does not write");
            GameDataManager* m = fresh();
            GameSaveInfos* s = m->saveInfo();
            list.fill(s, n);
            const std::size_t own = list.count(s) - n;
            if (n > list.limit) {
                EXPECT_EQ(s->listPastItsLimit(), std::string(list.name) + " holds " + std::to_string(n) +
                                                     " keys the game does not write: at most " + std::to_string(list.limit));
                EXPECT_FALSE(m->saveAll());
                // A file holding it is not read.
                writeFromOutside(s);
                EXPECT_EQ(SaveFile::readCurrent(roomSavePath()).status, SaveFile::Read::Status::Unreadable);
                continue;
            }
            EXPECT_FALSE(s->listPastItsLimit());
            ASSERT_TRUE(m->saveAll());
            // Loaded back, then the game's own next write: it reaches the file with everything else.
            m = start();
            ASSERT_EQ(list.count(m->saveInfo()), own + n);
            const long refused = SaveFile::refusedWrites();
            list.step(m);
            EXPECT_EQ(SaveFile::refusedWrites(), refused) << "no save refused";
            Ref<GameSaveInfos> disk = roomOnDisk();
            ASSERT_TRUE(disk);
            EXPECT_EQ(list.count(disk), own + 1 + n);
            m = start();
            EXPECT_TRUE(list.stepOnDisk(m->saveInfo()));
        }
    }
}

// The keys and values the game writes stay out of the outside part; everything else is in it as it is.
TEST_F(OwnDataRoom, TheOutsidePartHoldsWhatTheGameNeverWritesItself) {
    GameDataManager* m = fresh();
    GameSaveInfos* s = m->saveInfo();
    const std::size_t bare = SaveFile::outsideBytes(s);
    ASSERT_GT(bare, 0u);
    GameSaveInfos* o = s->outsidePart();
    EXPECT_EQ(o->allOtherInfos()->count(), 0u) << "a fresh record holds only the game's own keys";
    EXPECT_EQ(o->totalGoldCount(), 0);
    EXPECT_EQ(o->houseName(), nullptr);
    // The game's own steps leave it as it is.
    classicWin(m);
    m->recordWorldBest(0, 1, 5000, 2);
    s->setAchievementComboWithPack(2, 1);
    m->addGold(std::numeric_limits<int32_t>::max());
    ASSERT_TRUE(m->addPendingOrder(storeOrderSerial("com.quillaby.iphone.quillabyobel10", std::string(32, 'a')),
                                   "com.quillaby.iphone.quillabyobel10"));
    s->setHouseName(NSString::stringWithUTF8String("\xE5\xAE\xB6\xE5\xAE\xB6\xE5\xAE\xB6\xE5\xAE\xB6\xE5\xAE\xB6"));
    EXPECT_EQ(SaveFile::outsideBytes(s), bare);
    // Values of shapes the game does not write, under its own keys too, are outside data.
    struct Case {
        const char* what;
        std::function<void()> put;
        std::function<std::size_t(GameSaveInfos*)> count;
    };
    const Case cases[] = {
        {"a text under a level's star key", [&] { startables::putClassicStars(s, "5", NSString::stringWithUTF8String("3")); },
         [](GameSaveInfos* x) { return x->levelStarInfos()->count(); }},
        {"a stage record with a fourth key",
         [&] {
             NSMutableDictionary* r = NSMutableDictionary::dictionary();
             ScoreInfo::setLevel(r, 7, 10, 1);
             r->setObject(NSNumber::numberWithInt(1), "x");
             startables::putStageRecord(s, "7", r);
         },
         [](GameSaveInfos* x) { return x->nm_levelStarInfos()->count(); }},
        {"a text under a world's achievement key",
         [&] { s->achievementInfos()->setObject(NSString::stringWithUTF8String("no"), "4"); },
         [](GameSaveInfos* x) { return x->achievementInfos()->count(); }},
        {"a text under the game's own other key",
         [&] { s->setOtherInfo("lok_3-4", NSString::stringWithUTF8String("1")); },
         [](GameSaveInfos* x) { return x->allOtherInfos()->count(); }},
        {"a key of another program", [&] { s->setOtherInfo("theirs", NSNumber::numberWithInt(1)); },
         [](GameSaveInfos* x) { return x->allOtherInfos()->count(); }},
        {"a clothes part that is no number", [&] { s->ownParts()->addObject(NSString::stringWithUTF8String("7")); },
         [](GameSaveInfos* x) { return static_cast<std::size_t>(x->ownParts()->count()); }},
        {"a gift id of twelve characters",
         [&] { s->lastSysGiftId()->addObject(NSString::stringWithUTF8String("123456789012")); },
         [](GameSaveInfos* x) { return x->lastSysGiftId()->count(); }},
        {"a gift received", [&] { s->recvGifts()->addObject(NSNumber::numberWithInt(9)); },
         [](GameSaveInfos* x) { return static_cast<std::size_t>(x->recvGifts()->count()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = c.count(s->outsidePart());
        const std::size_t bytes = SaveFile::outsideBytes(s);
        c.put();
        EXPECT_EQ(c.count(s->outsidePart()), before + 1);
        EXPECT_GT(SaveFile::outsideBytes(s), bytes);
    }
    // A house name longer than the game takes.
    s->setHouseName(NSString::stringWithUTF8String("eleven char"));
    ASSERT_NE(s->outsidePart()->houseName(), nullptr);
    EXPECT_EQ(s->outsidePart()->houseName()->str(), "eleven char");
}

// Outside data at, one below and one above what leaves the room: the record at or below is read and the
// game's own steps after it are all written, its own data at its largest included; the one above is
// neither written nor read.
TEST_F(OwnDataRoom, TheOutsideDataLeavesTheRoomOfTheGamesOwnData) {
    for (const long delta : {-1L, 0L, 1L}) {
        const std::size_t target = SaveFile::kMaxOutsideBytes + delta;
        SCOPED_TRACE(target);
        GameDataManager* m = fresh();
        GameSaveInfos* s = m->saveInfo();
        padOutside(s, target);
        ASSERT_EQ(SaveFile::outsideBytes(s), target);
        if (delta > 0) {
            const std::optional<std::string> why = SaveFile::refusal(s);
            ASSERT_TRUE(why);
            EXPECT_EQ(*why, "the data the game does not write itself would take " + std::to_string(target) +
                                " bytes: at most " + std::to_string(SaveFile::kMaxOutsideBytes) +
                                " (the game's own data keeps " + std::to_string(SaveRoom::kOwnData) + " bytes of the 1048576)");
            const long refused = SaveFile::refusedWrites();
            EXPECT_FALSE(m->saveAll());
            EXPECT_EQ(SaveFile::refusedWrites(), refused + 1);
            writeFromOutside(s);
            EXPECT_EQ(SaveFile::readCurrent(roomSavePath()).status, SaveFile::Read::Status::Unreadable);
            continue;
        }
        EXPECT_FALSE(SaveFile::refusal(s));
        ASSERT_TRUE(m->saveAll());
        m = start();
        ASSERT_EQ(SaveFile::outsideBytes(m->saveInfo()), target) << "read back whole";
        const long refused = SaveFile::refusedWrites();
        classicWin(m);
        Ref<GameSaveInfos> disk = roomOnDisk();
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->totalGoldCount(), 213);
        // Every list and number of the game at its largest: still written, and read back.
        {
            GameDataManager::Transaction oneWrite(m);
            fillLargestOwnData(m->saveInfo(), true);
        }
        EXPECT_EQ(SaveFile::refusedWrites(), refused) << "no save refused";
        std::vector<uint8_t> bytes;
        ASSERT_EQ(SaveFile::readBytes(roomSavePath(), bytes), SaveFile::Read::Status::Ok);
        EXPECT_LE(bytes.size(), SaveFile::kMaxFileSize);
        disk = roomOnDisk();
        ASSERT_TRUE(disk);
        ASSERT_NE(disk->pendingOrders(), nullptr) << "the largest own data written";
        EXPECT_EQ(disk->pendingOrders()->count(), GameSaveInfos::kMaxPendingOrders);
        EXPECT_EQ(SaveFile::outsideBytes(disk), target);
    }
}

// The room worked out from the record's keys and widths holds the largest record the game can write,
// measured as the outside part is (every width at its widest), with no more to spare than what the writer
// keeps once (equal texts) and 1 % besides.
TEST_F(OwnDataRoom, TheRoomHoldsTheLargestRecordTheGameCanWrite) {
    GameSaveInfos* s = GameSaveInfos::create();
    s->freshFill();
    fillLargestOwnData(s, false);
    EXPECT_EQ(s->allOtherInfos()->count(), GameSaveInfos::kOwnOtherKeys);
    const std::size_t outside = SaveFile::outsideBytes(s);
    const std::size_t whole = widest(GameArchive::archive(s));
    ASSERT_GT(outside, 0u);
    ASSERT_GT(whole, outside);
    EXPECT_LE(whole, outside + SaveRoom::kOwnData);
    // What the writer keeps once here: the product identifier of the orders (one product), the running
    // numbers both level lists are keyed by, and the achievements' world numbers 1 to 9 among them.
    using namespace SaveRoom;
    const std::size_t sharedByTheWriter = (GameSaveInfos::kMaxPendingOrders - 1) * object(ascii(kLongestProductId)) +
                                          GameSaveInfos::kMaxLevelRecords * archived(ascii(kLevelKey)) +
                                          (GameSaveInfos::kWorldCount - 1) * archived(ascii(1));
    const std::size_t spare = outside + kOwnData - whole;
    EXPECT_GE(spare, sharedByTheWriter);
    EXPECT_LE(spare - sharedByTheWriter, kOwnData / 100) << "spare " << spare << " of " << kOwnData;
    // The real file is smaller still: the writer's widths follow the list's size.
    EXPECT_LT(GameArchive::archive(s).size(), whole);
    // The numbers behind it.
    EXPECT_EQ(SaveRoom::kLongestOrderSerial, storeOrderSerial("com.quillaby.iphone.quillabyobel10", std::string(32, '0')).size());
    for (const StoreProduct& p : storeProducts()) EXPECT_LE(std::string(p.identifier).size(), SaveRoom::kLongestProductId);
    EXPECT_EQ(std::to_string(std::numeric_limits<int32_t>::min()).size(), SaveRoom::kLongestGiftId);
}

// The way back from a dump: the JSON savetool dump prints, read into the record and written as a save,
// dumps again to the same JSON; a record of a known shape reads back through the manager; what does not
// fit the record is refused with its path and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SaveTestSupport.h"
#include "StarTables.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/SaveDump.h"
#include "app/SaveLoad.h"
#include "app/StoreProducts.h"
#include "platform/AppFolders.h"
#include "support/CCArray.h"
#include "support/NSArray.h"
#include "support/NSString.h"

namespace {

namespace lfs = std::filesystem;

// Pointers taken from an earlier manager are stale after this call, so the tests fetch the manager
// and its record again instead of holding on to them.
GameDataManager* loadedManager() { return restartedDataManager(); }

// Worked out anew on each call instead of once, because the round-trip test swaps the data folder
// halfway and the same call must then name the save file in the new folder.
std::string savePathHere() { return GameDataManager::savePath(GameDataManager::kSaveFileName); }

// A record with something in every field the dump shows.
void fillEverything(GameDataManager* m) {
    // The transaction lives to the end of the function, so the changes below go to the file
    // together when it closes. Callers may dump the file only after this function has returned.
    GameDataManager::Transaction t(m);
    GameSaveInfos* s = m->saveInfo();
    s->setTotalGoldCount(3210);
    s->setMaxUnlockWorld(3);
    s->lastPlayedWorld = 2;
    // A quote, a letter outside ASCII and a line break in one name: each has to be escaped or
    // encoded on the way into JSON and come back as the same bytes.
    s->setHouseName(NSString::stringWithUTF8String("Haus \"Ö\"\n"));
    s->setSelectedBonus(2);
    s->setSurvialUnlock(true);
    s->setNm_maxUnlockLevel(57);
    s->setNm_lastSeletedLevel(31);
    s->setLevelLock(false, 2, 6);
    s->setSpecialLevelGold(40, 1, 3);
    // This key and the two after it are not the game's own. A text, a fraction and a list of mixed
    // types show that foreign values keep their type through JSON, not just their wording.
    s->setOtherInfo("note", NSString::stringWithUTF8String("kept as it is"));
    s->setOtherInfo("ratio", NSNumber::numberWithDouble(0.25));
    s->setOtherInfo("nested", NSArray::arrayWithObjects({NSNumber::numberWithInt(1), NSString::stringWithUTF8String("two")}));
    // Level 26 gets 2 stars here and 3 in the stage record below. The different counts tell the
    // two lists apart: the star total checked later is 3, so it comes from the stage records alone
    // and is neither 2 nor 5.
    startables::putClassicStars(s, "26", NSNumber::numberWithInt(2));
    NSMutableDictionary* score = NSMutableDictionary::dictionary();
    ScoreInfo::setLevel(score, 26, 12345, 3);
    startables::putStageRecord(s, "26", score);
    s->setAchievementComboWithPack(1, 2);
    m->ownPart(42);
    // Losing a life also starts the refill clock, so the dump has a real start date to carry over
    // and not only a count of lives.
    m->minusLife();
    m->addProp3(1);
    m->recvSystemGifts(Value::dictionary({{"id", 77}, {"p", Value::dictionary({{"4", 2}})}}));
    s->recvGifts()->addObject(NSString::stringWithUTF8String("gift-1"));
}

// Adds nothing to SaveTest. It only gives these tests a group name of their own on top of the
// shared temporary home and test clock.
class SaveLoadFiles : public SaveTest {};

// The serial and the value stored under it must name the same product, so both are built from this
// one constant. The case that is refused for its product pairs such a serial with a different
// identifier.
const std::string kOrderProduct = "com.quillaby.iphone.quillabyobel2";
// Pads n to 32 hexadecimal digits, with one more byte in the buffer for the terminator: n = 1
// gives 31 zeros and a 1. Different n give different serials, which the count limits rely on,
// since equal keys would collapse into one entry.
std::string orderSerial(std::size_t n) {
    char uuid[33];
    std::snprintf(uuid, sizeof uuid, "%032zx", n);
    return storeOrderSerial(kOrderProduct, uuid);
}
// The remainder keeps each number within 0 to 999, the range a clothes part may have, so a list
// that is too long is refused for its length and not for a value. With n = 1001 the last entry is
// 0 again, and the expected message still counts 1001, so entries are counted before repeats are
// dropped.
std::string numberList(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(i % 1000);
    return s;
}
// The entries are quoted because gift ids must be texts. The first one goes without the leading
// comma: n = 2 gives "0","1".
std::string textList(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    return s;
}
// The running number makes the keys distinct, so n is exactly the number of foreign keys the
// reader has to count: k0 to k1000 for n = 1001.
std::string keyedNumbers(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": 1";
    return s;
}
// Every key of allOtherInfos the game writes itself, each once.
std::string everyOwnKey() {
    // Yields two keys for each world, two more for each of its levels and one for each clothes
    // slot. With 25 levels that is 52 keys a world. The value 0 suits them all, the last level
    // played included, whose range is -1 to 24. A new kind of key the game writes has to be added
    // here too.
    std::string s;
    auto add = [&s](const std::string& key) { s += (s.empty() ? "\"" : ",\"") + key + "\": 0"; };
    for (int w = 0; w < GameSaveInfos::kWorldCount; ++w) {
        add("housestate_" + std::to_string(w));
        add("lastpllv_" + std::to_string(w));
        for (int l = 0; l < GameSaveInfos::kLevelsPerWorld; ++l) {
            add("lok_" + std::to_string(w) + "-" + std::to_string(l));
            add("spgold_" + std::to_string(w) + "-" + std::to_string(l));
        }
    }
    for (int slot = 0; slot < GameSaveInfos::kClothesSlots; ++slot) add("girlwearing_" + std::to_string(slot));
    return s;
}
// Counts from 1, so the comma is left out at i = 1 and the first serial is the same one the
// single-order cases use.
std::string orders(std::size_t n) {
    std::string s;
    for (std::size_t i = 1; i <= n; ++i) s += (i > 1 ? ",\"" : "\"") + orderSerial(i) + "\": \"" + kOrderProduct + "\"";
    return s;
}

TEST_F(SaveLoadFiles, ADumpLoadedIntoANewFolderDumpsAgainTheSame) {
    GameDataManager* m = loadedManager();
    fillEverything(m);
    // Reads the file on disk and not the manager in memory, so whatever the transaction failed to
    // write would be missing here.
    SaveDump::Result first = SaveDump::dumpFile(savePathHere());
    ASSERT_TRUE(first.ok) << first.error;
    // Kept as text before the folder changes: from here on this string is the only thing that
    // carries the first record over to the new folder.
    const std::string json = first.value.toJSONString(2);

    TempAppHome other;  // a new data folder with a keychain of its own
    SaveLoad::Result r = SaveLoad::read(json);
    ASSERT_TRUE(r.ok) << r.error;
    std::string error;
    // ASSERT and not EXPECT, because without an installed file the dump and the comparisons below
    // would have nothing to work on.
    ASSERT_TRUE(SaveLoad::install(r.record, &error)) << error;
    SaveDump::Result second = SaveDump::dumpFile(savePathHere());
    ASSERT_TRUE(second.ok) << second.error;
    // The file was written under a key from the new folder's own keychain; nothing of the first
    // folder's key is needed to read it.
    EXPECT_EQ(second.value["key"].stringValue(), "save key");
    // Compares the records as printed text, so a changed number format, a lost key or a different
    // order of entries fails as well, not only a changed value.
    EXPECT_EQ(second.value["record"].toJSONString(2), first.value["record"].toJSONString(2));
    // Not a near miss: the values that matter are there.
    EXPECT_EQ(second.value["record"]["totalGoldCount"].intValue(), 3210);
    EXPECT_EQ(second.value["record"]["houseName"].stringValue(), "Haus \"Ö\"\n");
    // The same record as the game reads it.
    GameDataManager* back = loadedManager();
    // The dump and the loader could share the same mistake and still agree with each other, so a
    // few values are also read through the game's own accessors.
    EXPECT_EQ(back->saveInfo()->totalGoldCount(), 3210);
    EXPECT_EQ(back->saveInfo()->getTotalStars(), 3);
    EXPECT_TRUE(back->isOwnPart(42));
}

TEST_F(SaveLoadFiles, AHandWrittenRecordReadsBackThroughTheManager) {
    // Gold 1,234; level 3-7 (world 2, level 6) open; 42 stars over fourteen levels.
    std::string scores;
    // Builds the fourteen stage records, separated by commas from the second on. Inside each, "l"
    // repeats the level as text, since a bare number there is refused.
    for (int level = 1; level <= 14; ++level)
        scores += std::string(level > 1 ? ", " : "") + "\"" + std::to_string(level) + "\": {\"l\": \"" + std::to_string(level) +
                  "\", \"c\": 1000, \"t\": 3}";
    // The raw string is split around the scores; its second piece closes the stage records, the
    // record and the top level, hence three braces. The lock flags are given as true and false,
    // which the reader takes as well as whole numbers.
    const std::string json = R"({"record": {
        "version": 10, "totalGoldCount": 1234, "maxUnlockWorld": 2,
        "allOtherInfos": {"lok_2-6": false, "lok_2-7": true},
        "nm_levelStarInfos": {)" + scores + R"(}}})";
    SaveLoad::Result r = SaveLoad::read(json);
    ASSERT_TRUE(r.ok) << r.error;
    std::string error;
    ASSERT_TRUE(SaveLoad::install(r.record, &error)) << error;
    GameDataManager* m = loadedManager();
    GameSaveInfos* s = m->saveInfo();
    EXPECT_EQ(s->totalGoldCount(), 1234);
    // The two neighbouring levels have opposite flags, so an index off by one or a flag read the
    // wrong way round fails one of these two checks.
    EXPECT_FALSE(s->levelIsLockPack(2, 6));
    EXPECT_TRUE(s->levelIsLockPack(2, 7));
    EXPECT_EQ(s->getTotalStars(), 42);
    EXPECT_EQ(s->maxUnlockWorld(), 2);
    // Fields left out read as in a save that lacks them.
    EXPECT_EQ(s->propInfo()->lifeInfo()->value(), 5);
    // A list the save lacks is null and not empty, so code that walks the owned parts has to check
    // the pointer first.
    EXPECT_EQ(s->ownParts(), nullptr);
    EXPECT_FALSE(s->soundEnable);
}

TEST_F(SaveLoadFiles, WhatDoesNotFitTheRecordIsRefusedWithItsPathAndLine) {
    // An empty error marks a text that must be accepted. Limits are tested on both sides where it
    // matters: the last value that fits, then the first that does not, such as 2147483647 and
    // 2147483648 for the gold.
    struct Case {
        const char* name;
        std::string json;
        std::string error;  // the whole message
    };
    // The ranges that follow the pack count: worlds (maxUnlockWorld up to the count), the version (the packs a
    // record knows), the classic levels' numbers.
    const std::string worlds = std::to_string(GameSaveInfos::kWorldCount), pastWorlds = std::to_string(GameSaveInfos::kWorldCount + 1);
    // World keys are indexes from 0, so the last valid one is the count less one, while
    // maxUnlockWorld may equal the count itself.
    const std::string lastWorld = std::to_string(GameSaveInfos::kWorldCount - 1);
    const std::string version = std::to_string(GameSaveInfos::kCurrentVersion);
    const std::string pastVersion = std::to_string(GameSaveInfos::kCurrentVersion + 1);
    // Classic levels are numbered from 1, so here the count itself is still a valid key and 0 is
    // not.
    const std::string levels = std::to_string(kClassicLevelCount), pastLevels = std::to_string(kClassicLevelCount + 1);
    // In the expected paths plain names follow a dot, keys such as "3" or "lok_2-6" stand quoted
    // in brackets, and list positions count from 0: the third part is ownParts[2]. The date
    // 4102444801 is one second past the start of 2100 in UTC. Messages are compared whole, so
    // rewording one in the loader means changing it here.
    const Case cases[] = {
        {"not JSON", "{\"record\": {", "not JSON (or nested too deeply)"},
        {"top level not an object", "[1]", "the top level (line 1): must be an object"},
        {"no record", "{\"file\": \"x\"}", "the top level (line 1): no \"record\": give the JSON that savetool dump prints"},
        {"unknown top key", "{\"record\": {},\n \"extra\": 1}", "extra (line 2): unknown key"},
        {"file not a text", "{\"file\": 3, \"record\": {}}", "file (line 1): must be a text"},
        {"unknown record key", "{\"record\": {\n\"totalGoldCount\": 1,\n\"gold\": 2}}", "record.gold (line 3): unknown key"},
        {"gold as text", "{\"record\": {\n\"totalGoldCount\": \"12\"}}",
         "record.totalGoldCount (line 2): must be a whole number from 0 to 2147483647"},
        {"gold a real", "{\"record\": {\"totalGoldCount\": 1.5}}",
         "record.totalGoldCount (line 1): must be a whole number from 0 to 2147483647"},
        {"gold at the top", "{\"record\": {\"totalGoldCount\": 2147483647}}", ""},
        {"gold one above", "{\"record\": {\"totalGoldCount\": 2147483648}}",
         "record.totalGoldCount (line 1): 2147483648 is out of range: must be from 0 to 2147483647"},
        {"gold one below", "{\"record\": {\"totalGoldCount\": -1}}",
         "record.totalGoldCount (line 1): -1 is out of range: must be from 0 to 2147483647"},
        {"worlds at the top", "{\"record\": {\"maxUnlockWorld\": " + worlds + "}}", ""},
        {"worlds one above", "{\"record\": {\"maxUnlockWorld\": " + pastWorlds + "}}",
         "record.maxUnlockWorld (line 1): " + pastWorlds + " is out of range: must be from 0 to " + worlds},
        {"version one above", "{\"record\": {\"version\": " + pastVersion + "}}",
         "record.version (line 1): " + pastVersion + " is out of range: must be from 0 to " + version},
        {"switch as a number", "{\"record\": {\"soundEnable\": 1}}", "record.soundEnable (line 1): must be true or false"},
        {"stars one above", "{\"record\": {\"levelStarInfos\": {\n\"3\": 4}}}",
         "record.levelStarInfos[\"3\"] (line 2): 4 is out of range: must be from 0 to 3"},
        {"star level 0", "{\"record\": {\"levelStarInfos\": {\"0\": 1}}}",
         "record.levelStarInfos[\"0\"] (line 1): unknown level: keys are level numbers 1 to " + levels},
        {"star level at the top", "{\"record\": {\"levelStarInfos\": {\"" + levels + "\": 1}}}", ""},
        {"star level one above", "{\"record\": {\"levelStarInfos\": {\"" + pastLevels + "\": 1}}}",
         "record.levelStarInfos[\"" + pastLevels + "\"] (line 1): unknown level: keys are level numbers 1 to " + levels},
        {"score stars", "{\"record\": {\"nm_levelStarInfos\": {\n\"4\": {\"l\": \"4\",\n\"c\": 10,\n\"t\": 5}}}}",
         "record.nm_levelStarInfos[\"4\"].t (line 4): 5 is out of range: must be from 0 to 3"},
        {"score unknown key", "{\"record\": {\"nm_levelStarInfos\": {\"4\": {\"stars\": 1}}}}",
         "record.nm_levelStarInfos[\"4\"].stars (line 1): unknown key"},
        {"score level as a number", "{\"record\": {\"nm_levelStarInfos\": {\"4\": {\"l\": 4}}}}",
         "record.nm_levelStarInfos[\"4\"].l (line 1): must be a level number written as text, \"0\" to \"" + levels + "\""},
        {"part in a list", "{\"record\": {\"ownParts\": [1,\n 2,\n \"3\"]}}",
         "record.ownParts[2] (line 3): must be a whole number from 0 to 999"},
        {"parts not a list", "{\"record\": {\"ownParts\": {}}}", "record.ownParts (line 1): must be a list of clothes part numbers"},
        {"lock flag as text", "{\"record\": {\"allOtherInfos\": {\n\"lok_2-6\": \"no\"}}}",
         "record.allOtherInfos[\"lok_2-6\"] (line 2): must be a whole number from -2147483648 to 2147483647"},
        {"lives negative", "{\"record\": {\"propInfo\": {\n\"lifeInfo\": {\n\"value\": -1}}}}",
         "record.propInfo.lifeInfo.value (line 3): -1 is out of range: must be from 0 to 2147483647"},
        {"date past 2100", "{\"record\": {\"propInfo\": {\"lifeInfo\": {\"startTime\": 4102444801}}}}",
         "record.propInfo.lifeInfo.startTime (line 1): date out of range: must lie in 1970 to 2100"},
        {"date as text", "{\"record\": {\"propInfo\": {\"lifeInfo\": {\"startTime\": \"today\"}}}}",
         "record.propInfo.lifeInfo.startTime (line 1): must be a date in seconds since 1970, or null"},
        {"prop unknown", "{\"record\": {\"propInfo\": {\"bombs\": 1}}}", "record.propInfo.bombs (line 1): unknown key"},
        {"achievement one world past the last", "{\"record\": {\"achievementInfos\": {\"" + worlds + "\": {}}}}",
         "record.achievementInfos[\"" + worlds + "\"] (line 1): unknown world: keys are world numbers 0 to " + lastWorld},
        {"achievement state 3", "{\"record\": {\"achievementInfos\": {\"9\": {\"isNoGold\": 3}}}}",
         "record.achievementInfos[\"9\"].isNoGold (line 1): 3 is out of range: must be from 0 to 2"},
        {"gift id a number", "{\"record\": {\"lastSysGiftId\": [\"1\", 2]}}", "record.lastSysGiftId[1] (line 1): must be a text"},
        {"name too long", "{\"record\": {\"houseName\": \"" + std::string(4097, 'a') + "\"}}",
         "record.houseName (line 1): text longer than 4096 bytes"},
        {"escaped key found", "{\"record\": {\n\"levelStarInfos\": {\"1\": 1,\n \"\\u0032\": 9}}}",
         "record.levelStarInfos[\"2\"] (line 3): 9 is out of range: must be from 0 to 3"},
        // The last level played of a world is one of its 25 levels, or -1 for none.
        {"last level -1", "{\"record\": {\"allOtherInfos\": {\"lastpllv_3\": -1}}}", ""},
        {"last level 24", "{\"record\": {\"allOtherInfos\": {\"lastpllv_3\": 24}}}", ""},
        {"last level 25", "{\"record\": {\"allOtherInfos\": {\"lastpllv_3\": 25}}}",
         "record.allOtherInfos.lastpllv_3 (line 1): 25 is out of range: must be from -1 to 24"},
        {"last level -2", "{\"record\": {\"allOtherInfos\": {\"lastpllv_3\": -2}}}",
         "record.allOtherInfos.lastpllv_3 (line 1): -2 is out of range: must be from -1 to 24"},
        {"last level at the integer top", "{\"record\": {\"allOtherInfos\": {\n\"lastpllv_0\": 2147483647}}}",
         "record.allOtherInfos.lastpllv_0 (line 2): 2147483647 is out of range: must be from -1 to 24"},
        // Every list has its count limit, the writer's.
        {"parts at the limit", "{\"record\": {\"ownParts\": [" + numberList(1000) + "]}}", ""},
        {"parts one above", "{\"record\": {\"ownParts\": [" + numberList(1001) + "]}}",
         "record.ownParts (line 1): 1001 entries: a save holds at most 1000"},
        {"gifts one above", "{\"record\": {\"recvGifts\": [" + numberList(1001) + "]}}",
         "record.recvGifts (line 1): 1001 entries: a save holds at most 1000"},
        {"gift ids at the limit", "{\"record\": {\"lastSysGiftId\": [" + textList(1000) + "]}}", ""},
        {"gift ids one above", "{\"record\": {\"lastSysGiftId\": [" + textList(1001) + "]}}",
         "record.lastSysGiftId (line 1): 1001 entries: a save holds at most 1000"},
        {"other keys one below", "{\"record\": {\"allOtherInfos\": {" + keyedNumbers(999) + "}}}", ""},
        {"other keys at the limit", "{\"record\": {\"allOtherInfos\": {" + keyedNumbers(1000) + "}}}", ""},
        {"other keys one above", "{\"record\": {\"allOtherInfos\": {" + keyedNumbers(1001) + "}}}",
         "record.allOtherInfos (line 1): 1001 keys the game does not write: a save holds at most 1000"},
        // The game's own keys do not count: the limit of others, and every key the game writes, on top.
        {"other keys at the limit and the game's own", "{\"record\": {\"allOtherInfos\": {" + keyedNumbers(1000) + "," + everyOwnKey() + "}}}", ""},
        {"other keys one above among the game's own", "{\"record\": {\"allOtherInfos\": {" + everyOwnKey() + "," + keyedNumbers(1001) + "}}}",
         "record.allOtherInfos (line 1): 1001 keys the game does not write: a save holds at most 1000"},
        {"a key past the game's levels is another program's",
         "{\"record\": {\"allOtherInfos\": {" + keyedNumbers(1000) + ", \"lok_0-25\": 1}}}",
         "record.allOtherInfos (line 1): 1001 keys the game does not write: a save holds at most 1000"},
        // Store orders: serials of sold products naming that product.
        {"an order", "{\"record\": {\"pendingOrders\": {\"" + orderSerial(1) + "\": \"" + kOrderProduct + "\"}}}", ""},
        {"an order naming another product",
         "{\"record\": {\"pendingOrders\": {\n\"" + orderSerial(1) + "\": \"com.quillaby.iphone.quillabyobel3\"}}}",
         "record.pendingOrders[\"" + orderSerial(1) +
             "\"] (line 2): not an order of that product: keys are order serials of the store, values the product each names"},
        {"an order whose serial does not end in zq",
         "{\"record\": {\"pendingOrders\": {\"" + orderSerial(1).substr(0, orderSerial(1).size() - 2) + "qz\": \"" +
             kOrderProduct + "\"}}}",
         "record.pendingOrders[\"" + orderSerial(1).substr(0, orderSerial(1).size() - 2) +
             "qz\"] (line 1): not an order of that product: keys are order serials of the store, values the product each names"},
        {"an order's product not a text", "{\"record\": {\"pendingOrders\": {\"" + orderSerial(1) + "\": 2}}}",
         "record.pendingOrders[\"" + orderSerial(1) + "\"] (line 1): must be a text"},
        {"orders at the limit", "{\"record\": {\"pendingOrders\": {" + orders(1000) + "}}}", ""},
        {"orders one above", "{\"record\": {\"pendingOrders\": {" + orders(1001) + "}}}",
         "record.pendingOrders (line 1): 1001 entries: a save holds at most 1000"},
    };
    // The checks in this loop are EXPECTs, so one failing case does not hide those after it, and
    // the case name in the output tells which one it was.
    for (const Case& c : cases) {
        SaveLoad::Result r = SaveLoad::read(c.json);
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
            continue;
        }
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // A refused text must hand back no record at all, so a caller cannot go on to install one
        // that was read halfway.
        EXPECT_EQ(r.record, nullptr) << c.name;
    }
}

// The dump shows what the file holds: read later (by another clock), the lives are not refilled and an
// unlimited period not ended on the way, while the game reading the same file brings them up to date.
// A part is owned once, however often a record lists it: repeats are dropped when a dump or a save file is
// read (the first of them kept, in order), so they take no place a purchase needs.
TEST_F(SaveLoadFiles, RepeatedClothesPartsAreDroppedWhenARecordIsRead) {
    // Turns the list into plain numbers for comparison. A null list gives an empty vector, and an
    // entry that is not a number is left out.
    auto numbers = [](const CCArray* a) {
        std::vector<int> out;
        for (uint32_t i = 0; a && i < a->count(); ++i)
            if (auto* n = dynamic_cast<NSNumber*>(a->objectAtIndex(i))) out.push_back(n->intValue());
        return out;
    };
    // What remains of 3, 7, 3, 9, 7, 7, 0, 9, 0 when the first of each is kept: the order is that
    // of first appearance, not sorted, and 0 counts as a part like the others.
    const std::vector<int> once = {3, 7, 9, 0};
    SaveLoad::Result r = SaveLoad::read(R"({"record": {"ownParts": [3, 7, 3, 9, 7, 7, 0, 9, 0]}})");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(numbers(r.record->ownParts()), once);
    // A list at its limit made of one part: read as that part, with room for every purchase.
    std::string full;
    // Fills the list to its limit with part 4. Were the repeats kept, the purchase of part 12
    // below would find no place.
    for (std::size_t i = 0; i < GameSaveInfos::kMaxOwnParts; ++i) full += i ? ", 4" : "4";
    r = SaveLoad::read("{\"record\": {\"version\": 10, \"ownParts\": [" + full + "]}}");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(numbers(r.record->ownParts()), std::vector<int>{4});
    std::string error;
    ASSERT_TRUE(SaveLoad::install(r.record, &error)) << error;
    GameDataManager* m = loadedManager();
    EXPECT_TRUE(m->ownPart(12));
    EXPECT_EQ(numbers(m->saveInfo()->ownParts()), (std::vector<int>{4, 12}));
    // A save file holding repeats (an older game's, or one edited by hand).
    GameSaveInfos* s = m->saveInfo();
    CCArray* repeated = CCArray::array();
    // Builds the list directly and sets it whole, going round ownPart, so that the reader has
    // repeats to deal with.
    for (int part : {3, 7, 3, 9, 7, 7, 0, 9, 0}) repeated->addObject(NSNumber::numberWithInt(part));
    s->setOwnParts(repeated);
    ASSERT_TRUE(m->saveAll());
    // Lets go of the record in memory, so the list compared next can only come from the file.
    GameDataManager::end();
    EXPECT_EQ(numbers(loadedManager()->saveInfo()->ownParts()), once);
}

TEST_F(SaveLoadFiles, TheDumpShowsTheLivesAsTheFileHoldsThem) {
    GameDataManager* m = loadedManager();
    LifeInfo* l = m->saveInfo()->propInfo()->lifeInfo();
    m->minusLife();  // 4 lives, the refill clock started now
    m->setLifeUnlimited();
    // The test clock stands still until it is moved, so this one value is the start of both the
    // refill and the unlimited period. The dump must show it exactly, without rounding.
    const double start = clock().now();
    // Moves the clock on by one day, which is enough for the missing life to be refilled and for
    // the unlimited period to run out.
    clock().advance(86400);
    SaveDump::Result r = SaveDump::dumpFile(savePathHere());
    ASSERT_TRUE(r.ok) << r.error;
    const Value& lives = r.value["record"]["propInfo"]["lifeInfo"];
    // Still 4 after a day: a dump that brought the lives up to date first would show 5 here and an
    // ended period below.
    EXPECT_EQ(lives["value"].intValue(), 4);
    EXPECT_EQ(lives["startTime"].doubleValue(), start);
    EXPECT_TRUE(lives["isUnlimited"].boolValue());
    EXPECT_EQ(lives["unLimitedStartTime"].doubleValue(), start);
    EXPECT_EQ(lives["unlimitedTimes"].intValue(), 1);
    // The game, a day later: full again, the period over.
    l = loadedManager()->saveInfo()->propInfo()->lifeInfo();
    EXPECT_EQ(l->value(), 5);
    EXPECT_FALSE(l->isUnlimited());
}

TEST_F(SaveLoadFiles, ARecordTooLargeForASaveIsRefusedBeforeAnythingIsWritten) {
    // Within every count limit, but 300 texts of 4 KiB take more than a save may hold.
    std::string notes;
    // The number in front makes each text different, because the writer stores equal texts once
    // and the save would then stay small. Each is at most 4093 bytes, under the limit of 4096 for
    // one text, and together they take about 1.2 million bytes, more than the 1048576 allowed.
    for (int i = 0; i < 300; ++i) notes += (i ? ",\"note" : "\"note") + std::to_string(i) + "\": \"" + std::to_string(i) + std::string(4090, 'a') + "\"";
    const std::string json = "{\"file\": \"x\",\n \"record\": {\"totalGoldCount\": 500, \"allOtherInfos\": {" + notes + "}}}";
    SaveLoad::Result r = SaveLoad::read(json);
    EXPECT_FALSE(r.ok);
    // Searching backwards from position 0 matches only at the very start, so this tests the
    // beginning of the message. The byte count that follows is left open, as it depends on how the
    // save is encoded.
    EXPECT_EQ(r.error.rfind("record (line 2): the save would take ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(" bytes: at most 1048576"), std::string::npos) << r.error;
    // Inside the limit (170 texts: the data the game does not write leaves its own data the room it needs):
    // read and written, and the game reads it back with its gold.
    notes.clear();
    // The same texts, 170 of them: about 696,000 bytes, well below the size of a whole save.
    for (int i = 0; i < 170; ++i) notes += (i ? ",\"note" : "\"note") + std::to_string(i) + "\": \"" + std::to_string(i) + std::string(4090, 'a') + "\"";
    r = SaveLoad::read("{\"record\": {\"totalGoldCount\": 500, \"allOtherInfos\": {" + notes + "}}}");
    ASSERT_TRUE(r.ok) << r.error;
    std::string error;
    ASSERT_TRUE(SaveLoad::install(r.record, &error)) << error;
    EXPECT_EQ(loadedManager()->saveInfo()->totalGoldCount(), 500);
}

TEST_F(SaveLoadFiles, FilesAreReadWithinTheirCap) {
    const std::string dir = home().root();
    const std::string small = dir + "/small.json", big = dir + "/big.json";
    put(small, "{\"record\": {\"totalGoldCount\": 5}}");
    SaveLoad::Result r = SaveLoad::readFile(small);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.record->totalGoldCount(), 5);
    // One byte over the cap is refused unread; a folder and a missing file are named as such.
    put(big, std::string(SaveLoad::kMaxJSONBytes + 1, ' '));
    r = SaveLoad::readFile(big);
    // The file holds nothing but spaces and would fail as JSON too. That the message names the
    // size shows the size is checked first.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, big + ": larger than 8 MiB");
    EXPECT_EQ(SaveLoad::readFile(dir).error, dir + ": not a regular file");
    EXPECT_EQ(SaveLoad::readFile(dir + "/none.json").error, dir + "/none.json: no such file");
    // At the cap: read (and refused only for what it holds).
    std::string atCap = "{\"record\": {}}";
    // Spaces after the closing brace are valid JSON, so the text grows to exactly the cap without
    // changing what it says.
    atCap += std::string(SaveLoad::kMaxJSONBytes - atCap.size(), ' ');
    put(big, atCap);
    EXPECT_TRUE(SaveLoad::readFile(big).ok);
}

}  // namespace

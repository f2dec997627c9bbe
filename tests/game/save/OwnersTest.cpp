// The owners of the player's gold, lives, props, clothes and store orders in the saved-state manager: the
// gold's limits on every operation (0, one above, the top, one below it), the counts of bought lives and
// props at the top, one write per change with the file holding what the game holds, the clothes list's and
// the order table's caps at their limit and one past it, a failed write that keeps no order, a grant and
// its order's removal in one write, and the older orders file taken in once. Also the save file's list
// limits on both sides (the writer refuses what the reader refuses).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "LimitedChild.h"
#include "SaveTestSupport.h"
#include "StarTables.h"
#include "app/GameArchive.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/SaveFile.h"
#include "app/StorePendingOrders.h"
#include "app/StoreProducts.h"
#include "platform/AppFolders.h"
#include "platform/KeepAside.h"
#include "platform/SafeFile.h"
#include "support/NSString.h"

namespace {

namespace ofs = std::filesystem;

constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
const std::string kGoldPack = "com.quillaby.iphone.quillabyobel2";
const std::string kLivesPack = "com.quillaby.iphone.quillabyobel5";

std::string ownersSavePath() { return GameDataManager::savePath(GameDataManager::kSaveFileName); }
std::string ordersFilePath() { return GameDataManager::savePath(StorePendingOrders::kFileName); }

// The n-th serial of a product (distinct digits for each n).
std::string serialNumber(std::size_t n, const std::string& product = kGoldPack) {
    char uuid[33];
    std::snprintf(uuid, sizeof uuid, "%032zx", n);
    return storeOrderSerial(product, uuid);
}

// The record the save file holds now (nil when unreadable).
Ref<GameSaveInfos> onDisk() {
    SaveFile::Read r = SaveFile::readCurrent(ownersSavePath());
    return r.status == SaveFile::Read::Status::Ok ? r.record : Ref<GameSaveInfos>();
}

// Counts the finished atomic writes (the rename into place) while it lives.
class Renames {
public:
    Renames() {
        platform::testing::setAtomicWriteHook([this](const char* stage) { _count += std::string(stage) == "renamed"; });
    }
    ~Renames() { platform::testing::setAtomicWriteHook({}); }
    int count() const { return _count; }

private:
    int _count = 0;
};

class Owners : public SaveTest {
protected:
    GameDataManager* start() { return restartedDataManager(); }
    // Sets the purse without the owner (the test's own arrangement), on disk too.
    void setPurse(GameDataManager* m, int32_t gold) { m->saveInfo()->setTotalGoldCount(gold); }
    // Fills the table in memory with `n` orders (serials 1 … n) and writes it once.
    void fillOrders(GameDataManager* m, std::size_t n) {
        NSMutableDictionary* orders = NSMutableDictionary::dictionaryWithCapacity(n);
        for (std::size_t i = 1; i <= n; ++i) orders->setObject(NSString::stringWithUTF8String(kGoldPack), serialNumber(i));
        m->saveInfo()->setPendingOrders(orders);
        ASSERT_TRUE(m->saveAll());
    }
};

}  // namespace

// ---- Gold -------------------------------------------------------------------------------------------------

TEST_F(Owners, AddingGoldStopsAtTheTopAndAddsNothingForNoAmount) {
    GameDataManager* m = start();
    struct Case {
        int32_t purse;
        int64_t amount;
        int32_t after, added;
        int writes;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 1},
        {200, 11358, 11558, 11358, 1},
        {kTop - 2, 1, kTop - 1, 1, 1},
        {kTop - 2, 2, kTop, 2, 1},
        {kTop - 2, 3, kTop, 2, 1},
        {kTop, 1, kTop, 0, 1},
        {kTop, kTop, kTop, 0, 1},
        {5, int64_t(kTop) * 4, kTop, kTop - 5, 1},
        // The largest amount a caller can pass: the sum must not overflow on the way to the top.
        {5, std::numeric_limits<int64_t>::max(), kTop, kTop - 5, 1},
        {kTop, std::numeric_limits<int64_t>::max(), kTop, 0, 1},
        {500, 0, 500, 0, 0},
        {500, -1, 500, 0, 0},
        {500, std::numeric_limits<int64_t>::min(), 500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.purse) + " + " + std::to_string(c.amount));
        setPurse(m, c.purse);
        Renames writes;
        EXPECT_EQ(m->addGold(c.amount), c.added);
        EXPECT_EQ(m->gold(), c.after);
        EXPECT_EQ(writes.count(), c.writes);
        ASSERT_TRUE(onDisk());
        EXPECT_EQ(onDisk()->totalGoldCount(), c.after);
    }
}

TEST_F(Owners, ASpendLargerThanThePurseIsRefusedAndNothingIsWritten) {
    GameDataManager* m = start();
    struct Case {
        int32_t purse;
        int64_t price;
        bool paid;
        int32_t after;
    };
    const Case cases[] = {
        {800, 799, true, 1},    {800, 800, true, 0},       {800, 801, false, 800}, {0, 0, true, 0},
        {0, 1, false, 0},       {kTop, kTop, true, 0},     {kTop, int64_t(kTop) + 1, false, kTop},
        {500, -1, false, 500},  {500, std::numeric_limits<int64_t>::min(), false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.purse) + " - " + std::to_string(c.price));
        setPurse(m, c.purse);
        EXPECT_EQ(m->canAffordGold(c.price), c.paid);
        Renames writes;
        EXPECT_EQ(m->spendGold(c.price), c.paid);
        EXPECT_EQ(m->gold(), c.after);
        EXPECT_EQ(writes.count(), c.paid ? 1 : 0);
        EXPECT_EQ(onDisk()->totalGoldCount(), c.after);
    }
}

TEST_F(Owners, ADamagedNegativePurseCountsAsEmpty) {
    GameDataManager* m = start();
    setPurse(m, -50);
    EXPECT_EQ(m->gold(), 0);
    EXPECT_FALSE(m->canAffordGold(1));
    EXPECT_TRUE(m->canAffordGold(0));
    EXPECT_FALSE(m->spendGold(1));
    EXPECT_EQ(m->addGold(30), 30);
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 30);
}

TEST_F(Owners, ALifeForGoldIsOneWriteAtTheExactPrice) {
    GameDataManager* m = start();
    for (int32_t purse : {GameDataManager::kOneLifePrice - 1, GameDataManager::kOneLifePrice, kTop}) {
        SCOPED_TRACE(purse);
        setPurse(m, purse);
        const int32_t lives = m->saveInfo()->propInfo()->lifeInfo()->value();
        Renames writes;
        const bool bought = m->addOneLife();
        EXPECT_EQ(bought, purse >= GameDataManager::kOneLifePrice);
        EXPECT_EQ(m->gold(), bought ? purse - GameDataManager::kOneLifePrice : purse);
        EXPECT_EQ(m->saveInfo()->propInfo()->lifeInfo()->value(), lives + (bought ? 1 : 0));
        EXPECT_EQ(writes.count(), bought ? 1 : 0);
    }
}

TEST_F(Owners, EveryChangeOfLivesAndPropsIsOnDiskAtOnceInOneWrite) {
    GameDataManager* m = start();
    // The lives and props of a record as one comparable text.
    auto goods = [](const GameSaveInfos* s) {
        const PropInfo* p = s->propInfo();
        return std::to_string(p->lifeInfo()->value()) + (p->lifeInfo()->isUnlimited() ? "u" : "") + " " +
               std::to_string(p->riseAgainCount()) + " " + std::to_string(p->zhadanCount()) + " " +
               std::to_string(p->jiguangCount()) + " " + std::to_string(p->chidouqiuCount());
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* after;
    };
    // From a fresh record: 5 lives, 3 of each prop. The unlimited period comes last (a life is not lost in it).
    const Case cases[] = {
        {"a life lost", [&] { m->minusLife(); }, "4 3 3 3 3"},
        {"five lives bought", [&] { m->addFiveLife(); }, "9 3 3 3 3"},
        {"a rise-again used", [&] { m->minuesRiseAgain(); }, "9 2 3 3 3"},
        {"three rise-agains bought", [&] { m->addRiseAgain3(); }, "9 5 3 3 3"},
        {"a bomb used", [&] { EXPECT_TRUE(m->minusProp(0)); }, "9 5 2 3 3"},
        {"three lasers bought", [&] { m->addProp3(1); }, "9 5 2 6 3"},
        {"a ball eater used", [&] { EXPECT_TRUE(m->minusProp(2)); }, "9 5 2 6 2"},
        {"unlimited lives bought", [&] { m->setLifeUnlimited(); }, "9u 5 2 6 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renames writes;
        c.change();
        EXPECT_EQ(goods(m->saveInfo()), c.after);
        EXPECT_EQ(writes.count(), 1);
        const Ref<GameSaveInfos> disk = onDisk();
        ASSERT_TRUE(disk);
        EXPECT_EQ(goods(disk.get()), c.after) << "the file lags behind the game";
    }
}

TEST_F(Owners, BoughtLivesAndPropsStopAtTheTopOfTheirCount) {
    GameDataManager* m = start();
    struct Case {
        const char* what;
        int32_t step;
        std::function<void(PropInfo*, int32_t)> set;
        std::function<int32_t(const PropInfo*)> get;
        std::function<void()> buy;
    };
    const Case cases[] = {
        {"a life for gold", 1, [](PropInfo* p, int32_t v) { p->lifeInfo()->setValue(v); },
         [](const PropInfo* p) { return p->lifeInfo()->value(); },
         [&] { EXPECT_TRUE(m->addOneLife()); }},
        {"five lives", 5, [](PropInfo* p, int32_t v) { p->lifeInfo()->setValue(v); },
         [](const PropInfo* p) { return p->lifeInfo()->value(); }, [&] { m->addFiveLife(); }},
        {"rise-again", 3, [](PropInfo* p, int32_t v) { p->setRiseAgainCount(v); }, [](const PropInfo* p) { return p->riseAgainCount(); },
         [&] { m->addRiseAgain3(); }},
        {"bombs", 3, [](PropInfo* p, int32_t v) { p->setZhadanCount(v); }, [](const PropInfo* p) { return p->zhadanCount(); },
         [&] { m->addProp3(0); }},
        {"lasers", 3, [](PropInfo* p, int32_t v) { p->setJiguangCount(v); }, [](const PropInfo* p) { return p->jiguangCount(); },
         [&] { m->addProp3(1); }},
        {"ball eaters", 3, [](PropInfo* p, int32_t v) { p->setChidouqiuCount(v); }, [](const PropInfo* p) { return p->chidouqiuCount(); },
         [&] { m->addProp3(2); }},
    };
    for (const Case& c : cases) {
        // One below the room the purchase needs, exactly that room, one more than it, and the top itself.
        for (int32_t start : {kTop - c.step - 1, kTop - c.step, kTop - c.step + 1, kTop}) {
            SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(start));
            setPurse(m, GameDataManager::kOneLifePrice);  // the price of a life, exactly
            PropInfo* props = m->saveInfo()->propInfo();
            c.set(props, start);
            const int32_t expected = static_cast<int32_t>(std::min<int64_t>(int64_t(start) + c.step, kTop));
            Renames writes;
            c.buy();
            EXPECT_EQ(c.get(props), expected);
            EXPECT_EQ(writes.count(), 1);
            const Ref<GameSaveInfos> disk = onDisk();
            ASSERT_TRUE(disk);
            EXPECT_EQ(c.get(disk->propInfo()), expected);
        }
    }
}

TEST_F(Owners, AGiftsGoodsAreOneWriteAndItsGoldSaturates) {
    GameDataManager* m = start();
    setPurse(m, kTop - 10);
    Renames writes;
    m->recvSystemGifts(Value::dictionary({{"id", 9}, {"p", Value::dictionary({{"1", 500}, {"5", 2}, {"2", 1}})}}));
    EXPECT_EQ(m->gold(), kTop);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(onDisk()->totalGoldCount(), kTop);
    EXPECT_EQ(onDisk()->propInfo()->zhadanCount(), 5);
}

// The received gift ids are a window of the newest kMaxGiftIds, oldest first: a new id is always taken
// (the oldest makes room), a known one is applied again and kept once where it stands, and the file holds
// the window in its order.
TEST_F(Owners, GiftIdsAreAWindowOfTheNewestAndEveryNewGiftIsTaken) {
    GameDataManager* m = start();
    const std::size_t window = GameSaveInfos::kMaxGiftIds;
    auto idsOf = [](GameSaveInfos* s) {
        std::vector<std::string> out;
        if (NSMutableArray* a = s ? s->lastSysGiftId() : nullptr)
            for (NSObject* o : *a) out.push_back(dynamic_cast<NSString*>(o) ? static_cast<NSString*>(o)->str() : "?");
        return out;
    };
    std::vector<std::string> expected;
    NSMutableArray* ids = NSMutableArray::array();
    for (std::size_t i = 0; i + 2 < window; ++i) {
        expected.push_back(std::to_string(100000 + i));
        ids->addObject(NSString::stringWithUTF8String(expected.back()));
    }
    m->saveInfo()->setLastSysGiftId(ids);
    setPurse(m, 100);
    struct Case {
        const char* what;
        int id;
        int gold;            // the purse after the gift
        std::size_t dropped; // ids dropped from the front by it
        bool appended;
    };
    const Case cases[] = {
        {"one below the window's end: taken", 1, 110, 0, true},
        {"the window's last place: taken", 2, 120, 0, true},
        {"a full window: taken, the oldest dropped", 3, 130, 1, true},
        {"and the next: the next oldest dropped", 4, 140, 1, true},
        {"a known id: applied again, kept once where it stands", 2, 150, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renames writes;
        m->recvSystemGifts(Value::dictionary({{"id", c.id}, {"p", Value::dictionary({{"1", 10}})}}));
        EXPECT_EQ(m->gold(), c.gold);
        EXPECT_EQ(writes.count(), 1) << "the goods and the id in one write";
        expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(c.dropped));
        if (c.appended) expected.push_back(std::to_string(c.id));
        EXPECT_EQ(idsOf(m->saveInfo()), expected);
        EXPECT_LE(m->saveInfo()->lastSysGiftId()->count(), window);
        EXPECT_EQ(idsOf(onDisk()), expected) << "the file holds the window in its order";
    }
    EXPECT_EQ(expected.size(), window);
    EXPECT_EQ(expected.front(), "100002");
    // Read back and going on from the file: the window and its order stay.
    GameDataManager::end();
    m = GameDataManager::singleton();
    m->loadAll();
    EXPECT_EQ(idsOf(m->saveInfo()), expected);
    m->recvSystemGifts(Value::dictionary({{"id", 5}, {"p", Value::dictionary({{"1", 10}})}}));
    expected.erase(expected.begin());
    expected.push_back("5");
    EXPECT_EQ(idsOf(onDisk()), expected);
    EXPECT_EQ(onDisk()->totalGoldCount(), 160);
}

TEST_F(Owners, AClothesPartIsOwnedUpToTheListsLimitAndNoneAfter) {
    GameDataManager* m = start();
    const std::size_t limit = GameSaveInfos::kMaxOwnParts;
    CCArray* parts = CCArray::arrayWithCapacity(static_cast<uint32_t>(limit));
    for (std::size_t i = 0; i + 2 < limit; ++i) parts->addObject(NSNumber::numberWithInt(static_cast<int>(100000 + i)));
    m->saveInfo()->setOwnParts(parts);
    ASSERT_TRUE(m->saveAll());
    // limit − 1 and limit: owned and on disk, one write each.
    for (int32_t part : {7001, 7002}) {
        SCOPED_TRACE(part);
        Renames writes;
        EXPECT_TRUE(m->canOwnPart(part));
        EXPECT_TRUE(m->ownPart(part));
        EXPECT_TRUE(m->isOwnPart(part));
        EXPECT_EQ(writes.count(), 1);
    }
    EXPECT_EQ(parts->count(), limit);
    ASSERT_TRUE(onDisk()) << "a full list reads back";
    EXPECT_EQ(onDisk()->ownParts()->count(), limit);
    // limit + 1: refused, nothing kept or written; a part owned already is still owned.
    Renames writes;
    EXPECT_FALSE(m->ownPart(7003));
    EXPECT_FALSE(m->isOwnPart(7003));
    EXPECT_EQ(parts->count(), limit);
    EXPECT_TRUE(m->ownPart(7001));
    // Asked before a purchase: on the full list a new part has no room, one owned already is still owned.
    EXPECT_FALSE(m->canOwnPart(7003));
    EXPECT_TRUE(m->canOwnPart(7001));
    EXPECT_TRUE(m->canOwnPart(100000));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(onDisk()->ownParts()->count(), limit);
}

// ---- Level results: stars and best scores ----------------------------------------------------------------

namespace {

constexpr int64_t kNone = -1;  // no record of the level
constexpr int64_t kHuge = std::numeric_limits<int64_t>::max(), kLeast = std::numeric_limits<int64_t>::min();

// A classic level's stored stars as the record holds them ("-" for none).
std::string storedStars(const GameSaveInfos* s, int32_t pack, int32_t level) {
    const NSDictionary* stars = s ? s->levelStarInfos() : nullptr;
    auto* n = stars ? dynamic_cast<NSNumber*>(stars->objectForKey(GameSaveInfos::levelStarInfosKey(pack, level))) : nullptr;
    return n ? std::to_string(n->intValue()) : "-";
}

// A world stage's stored record as "level/score/stars" ("-" for none).
std::string storedBest(const GameSaveInfos* s, int32_t pack, int32_t level) {
    const NSDictionary* records = s ? s->nm_levelStarInfos() : nullptr;
    auto* r = records ? dynamic_cast<NSDictionary*>(records->objectForKey(GameSaveInfos::levelStarInfosKey(pack, level))) : nullptr;
    if (!r) return "-";
    return std::to_string(ScoreInfo::getLevel(r)) + "/" + std::to_string(ScoreInfo::getScore(r)) + "/" + std::to_string(ScoreInfo::getStar(r));
}

NSMutableDictionary* levelScoreRecord(int32_t number, int32_t score, int32_t stars) {
    NSMutableDictionary* r = NSMutableDictionary::dictionary();
    ScoreInfo::setLevel(r, number, score, stars);
    return r;
}

}  // namespace

TEST_F(Owners, AClassicLevelsStarsRiseWithinZeroToThreeInOneWrite) {
    GameDataManager* m = start();
    struct Case {
        int64_t stored;  // kNone: no record; else written in the record before (a damaged value included)
        int64_t stars;
        bool raised;
        const char* after;
    };
    const Case cases[] = {
        {kNone, 0, false, "-"},  {kNone, 1, true, "1"},  {1, 1, false, "1"},      {1, 2, true, "2"},
        {2, 3, true, "3"},       {3, 3, false, "3"},     {3, 4, false, "3"},      {2, 4, true, "3"},
        {kNone, 3, true, "3"},   {kNone, 4, true, "3"},  {kNone, kHuge, true, "3"}, {0, -1, false, "0"},
        {2, 1, false, "2"},      {3, kLeast, false, "3"},
        // A damaged record past the top counts as three: never lowered, never raised past three.
        {7, 3, false, "7"},      {-4, 1, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " then " + std::to_string(c.stars));
        m->saveInfo()->setLevelStarInfos(NSMutableDictionary::dictionary());
        if (c.stored != kNone)
            startables::putClassicStars(m->saveInfo(), GameSaveInfos::levelStarInfosKey(4, 17),
                                        NSNumber::numberWithInt(static_cast<int>(c.stored)));
        ASSERT_TRUE(m->saveAll());
        Renames writes;
        EXPECT_EQ(m->recordClassicStars(4, 17, c.stars), c.raised);
        EXPECT_EQ(storedStars(m->saveInfo(), 4, 17), c.after);
        EXPECT_EQ(m->classicStars(4, 17), c.after == std::string("-") ? 0 : std::clamp(std::stoi(c.after), 0, 3));
        EXPECT_EQ(writes.count(), c.raised ? 1 : 0);
        ASSERT_TRUE(onDisk());
        EXPECT_EQ(storedStars(onDisk().get(), 4, 17), c.after) << "the file lags behind the game";
    }
}

TEST_F(Owners, AResultOutsideTheClassicPacksIsNotKept) {
    GameDataManager* m = start();
    m->saveInfo()->setLevelStarInfos(nullptr);
    m->saveInfo()->setNm_levelStarInfos(nullptr);
    struct Case {
        int32_t pack, level;
        bool kept;
    };
    constexpr int32_t kLast = kClassicPackCount - 1, kLastLevel = kLevelsPerClassicPack - 1;
    const Case cases[] = {{0, 0, true},
                          {kLast, kLastLevel, true},
                          {kLast + 1, 0, false},
                          {-1, 0, false},
                          {0, kLastLevel + 1, false},
                          {0, -1, false},
                          {kLast, kLastLevel + 1, false},
                          {std::numeric_limits<int32_t>::max(), 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pack) + "-" + std::to_string(c.level));
        Renames writes;
        EXPECT_EQ(m->recordClassicStars(c.pack, c.level, 2), c.kept);
        EXPECT_EQ(m->classicStars(c.pack, c.level), c.kept ? 2 : 0);
        NSDictionary* best = m->recordWorldBest(c.pack, c.level, 900, 2);
        EXPECT_EQ(best != nullptr, c.kept);
        EXPECT_EQ(m->worldBestScore(c.pack, c.level), c.kept ? 900 : 0);
        EXPECT_EQ(writes.count(), c.kept ? 2 : 0);
    }
    // Only the two levels in range hold records: nothing else was made.
    EXPECT_EQ(m->saveInfo()->levelStarInfos()->count(), 2u);
    EXPECT_EQ(m->saveInfo()->nm_levelStarInfos()->count(), 2u);
    EXPECT_EQ(storedBest(m->saveInfo(), kLast, kLastLevel), std::to_string(kClassicLevelCount) + "/900/2");
    EXPECT_EQ(storedBest(m->saveInfo(), 0, 0), "1/900/2");
}

TEST_F(Owners, AWorldStagesBestChangesOnlyForAHigherScoreWithinItsRanges) {
    GameDataManager* m = start();
    constexpr int32_t kTopScore = GameDataManager::kMaxScore;
    struct Case {
        int64_t storedScore;  // kNone: no record
        int64_t score, stars;
        const char* after;  // level/score/stars, "-" for none
    };
    const Case cases[] = {
        {kNone, 0, 1, "-"},           {kNone, 1, 1, "53/1/1"},         {500, 500, 3, "53/500/2"},
        {500, 499, 3, "53/500/2"},    {500, 501, 3, "53/501/3"},       {500, 501, 1, "53/501/1"},
        {500, 600, 4, "53/600/3"},    {500, 600, kHuge, "53/600/3"},   {500, 600, -1, "53/600/0"},
        {500, 600, kLeast, "53/600/0"}, {kNone, -5, 2, "-"},           {kNone, kLeast, 2, "-"},
        {kNone, kHuge, 3, "53/2147483647/3"}, {kTopScore - 1, kTopScore, 2, "53/2147483647/2"},
        {kTopScore, kHuge, 3, "53/2147483647/2"},
        // A damaged negative best reads as none: any score above 0 beats it.
        {-30, 1, 1, "53/1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedScore) + " then " + std::to_string(c.score) + " with " + std::to_string(c.stars));
        m->saveInfo()->setNm_levelStarInfos(NSMutableDictionary::dictionary());
        if (c.storedScore != kNone)
            startables::putStageRecord(m->saveInfo(), "53", levelScoreRecord(53, static_cast<int32_t>(c.storedScore), 2));
        ASSERT_TRUE(m->saveAll());
        const std::string before = storedBest(m->saveInfo(), 2, 2);
        Renames writes;
        NSDictionary* record = m->recordWorldBest(2, 2, c.score, c.stars);
        const bool changed = before != c.after;
        EXPECT_EQ(record != nullptr, changed);
        if (record) {
            EXPECT_EQ(record, m->saveInfo()->nm_levelStarInfos()->objectForKey("53")) << "the record kept is the one answered";
        }
        EXPECT_EQ(storedBest(m->saveInfo(), 2, 2), c.after);
        EXPECT_EQ(writes.count(), changed ? 1 : 0);
        ASSERT_TRUE(onDisk());
        EXPECT_EQ(storedBest(onDisk().get(), 2, 2), c.after) << "the file lags behind the game";
    }
}

// A stage's best goes under that stage's running number and nowhere else, and is read back from there only:
// stages whose pack and level are each other's (2-7 and 7-2, 1-0 and 0-1), the last stage of the map (2-24)
// and the last level of the last pack, each into a table that already holds the others.
TEST_F(Owners, AWorldStagesBestIsKeptUnderItsOwnRunningNumberAlone) {
    GameDataManager* m = start();
    m->saveInfo()->setNm_levelStarInfos(NSMutableDictionary::dictionary());
    struct Case {
        int32_t pack, level;
        std::string key;
        int32_t score;
    };
    const Case cases[] = {{2, 7, "58", 4100},  {7, 2, "178", 3700}, {1, 0, "26", 2900}, {0, 1, "2", 2300}, {2, 24, "75", 6100},
                          {kClassicPackCount - 1, kLevelsPerClassicPack - 1, std::to_string(kClassicLevelCount), 5300}};
    std::vector<std::string> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pack) + "-" + std::to_string(c.level));
        Renames writes;
        NSDictionary* record = m->recordWorldBest(c.pack, c.level, c.score, 2);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(writes.count(), 1);
        keys.push_back(c.key);
        std::vector<std::string> held;
        for (const auto& [key, value] : m->saveInfo()->nm_levelStarInfos()->entries()) held.push_back(key);
        std::sort(held.begin(), held.end());
        std::vector<std::string> expected = keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(held, expected) << "one record more, under the stage's own number";
        EXPECT_EQ(m->saveInfo()->nm_levelStarInfos()->objectForKey(c.key), record);
        EXPECT_EQ(ScoreInfo::getLevel(record), std::stoi(c.key));
        EXPECT_EQ(m->worldBestScore(c.pack, c.level), c.score);
    }
    // Each stage reads its own best, not its mirror's.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pack) + "-" + std::to_string(c.level));
        EXPECT_EQ(m->worldBestScore(c.pack, c.level), c.score);
        EXPECT_EQ(storedBest(onDisk().get(), c.pack, c.level), c.key + "/" + std::to_string(c.score) + "/2");
    }
    EXPECT_EQ(m->worldBestScore(24, 2), 0) << "no stage 24-2";
}

// A damaged negative best reads as none (0), as a damaged negative count of classic stars does; the record
// stays as it is until a score above 0 replaces it.
TEST_F(Owners, ADamagedNegativeBestReadsAsNone) {
    GameDataManager* m = start();
    struct Case {
        int64_t stored;
        int32_t read;
    };
    const Case cases[] = {{-1, 0}, {-30, 0}, {std::numeric_limits<int32_t>::min(), 0}, {0, 0}, {1, 1}, {2500, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        m->saveInfo()->setNm_levelStarInfos(NSMutableDictionary::dictionary());
        startables::putStageRecord(m->saveInfo(), "58", levelScoreRecord(58, static_cast<int32_t>(c.stored), 2));
        m->saveInfo()->setLevelStarInfos(NSMutableDictionary::dictionary());
        startables::putClassicStars(m->saveInfo(), GameSaveInfos::levelStarInfosKey(2, 7),
                                    NSNumber::numberWithInt(static_cast<int>(std::max<int64_t>(c.stored, -4))));
        EXPECT_EQ(m->worldBestScore(2, 7), c.read);
        if (c.stored < 0) {
            EXPECT_EQ(m->classicStars(2, 7), 0) << "the classic rule the world's follows";
        }
        // A score of 0 beats nothing; 1 beats any damaged best.
        EXPECT_EQ(m->recordWorldBest(2, 7, 0, 1), nullptr);
        EXPECT_EQ(storedBest(m->saveInfo(), 2, 7), "58/" + std::to_string(c.stored) + "/2");
        EXPECT_EQ(m->recordWorldBest(2, 7, 1, 1) != nullptr, c.read < 1);
    }
}

TEST_F(Owners, ALevelsResultAndItsGoldAreOneWriteInATransaction) {
    GameDataManager* m = start();
    Renames writes;
    {
        GameDataManager::Transaction t(m);
        EXPECT_TRUE(m->recordClassicStars(1, 3, 2));
        EXPECT_TRUE(m->recordWorldBest(1, 3, 4000, 3));
        EXPECT_EQ(m->addGold(40), 40);
        EXPECT_EQ(writes.count(), 0);
    }
    EXPECT_EQ(writes.count(), 1);
    const Ref<GameSaveInfos> disk = onDisk();
    ASSERT_TRUE(disk);
    EXPECT_EQ(storedStars(disk.get(), 1, 3), "2");
    EXPECT_EQ(storedBest(disk.get(), 1, 3), "29/4000/3");
    EXPECT_EQ(disk->totalGoldCount(), 240);
}

TEST_F(Owners, TheServersScoresMergeInOneWriteWithinTheirRanges) {
    GameDataManager* m = start();
    using Records = std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>>;  // key, level, score, stars
    auto table = [](const Records& rs) {
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        for (const auto& [key, level, score, stars] : rs) d->setObject(levelScoreRecord(level, score, stars), key);
        return d;
    };
    // The local table as "key:level/score/stars …" in key order.
    auto local = [&](const GameSaveInfos* s) {
        std::map<std::string, std::string> sorted;
        if (const NSDictionary* records = s->nm_levelStarInfos())
            for (const auto& [key, value] : records->entries()) {
                auto* r = dynamic_cast<const NSDictionary*>(value.get());
                sorted[key] = std::to_string(ScoreInfo::getLevel(r)) + "/" + std::to_string(ScoreInfo::getScore(r)) + "/" +
                              std::to_string(ScoreInfo::getStar(r));
            }
        std::string out;
        for (const auto& [key, value] : sorted) out += (out.empty() ? "" : " ") + key + ":" + value;
        return out;
    };
    struct Case {
        const char* what;
        Records mine, theirs;
        bool upload;
        std::string after;
    };
    const int32_t top = kClassicLevelCount;  // the last classic level's running number
    const std::string topKey = std::to_string(top), pastKey = std::to_string(top + 1);
    const Case cases[] = {
        {"an empty table takes them all", {}, {{"3", 3, 100, 2}, {"7", 7, 50, 1}}, false, "3:3/100/2 7:7/50/1"},
        {"a higher local score goes up", {{"3", 3, 200, 3}}, {{"3", 3, 100, 1}}, true, "3:3/200/3"},
        {"a higher server score comes down", {{"3", 3, 100, 1}}, {{"3", 3, 200, 3}}, false, "3:3/200/3"},
        {"an equal score keeps the local stars", {{"3", 3, 100, 1}}, {{"3", 3, 100, 3}}, false, "3:3/100/1"},
        {"a level the server lacks goes up", {{"3", 3, 100, 1}}, {{"4", 4, 10, 1}}, true, "3:3/100/1 4:4/10/1"},
        {"stars past three come as three, a negative score as 0", {},
         {{"1", 1, 90, 9}, {"2", 2, -5, -2}}, false, "1:1/90/3 2:2/0/0"},
        {"keys that name no stage are skipped", {{"5", 5, 1, 1}},
         {{"0", 0, 9, 1}, {pastKey, top + 1, 9, 1}, {topKey, top, 9, 1}, {"03", 3, 9, 1}, {"x", 3, 9, 1}, {"6", 7, 9, 1}}, true,
         topKey + ":" + topKey + "/9/1 5:5/1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->saveInfo()->setNm_levelStarInfos(c.mine.empty() ? nullptr : table(c.mine));
        ASSERT_TRUE(m->saveAll());
        Renames writes;
        EXPECT_EQ(m->mergeServerScores(table(c.theirs)), c.upload);
        EXPECT_EQ(local(m->saveInfo()), c.after);
        EXPECT_EQ(writes.count(), 1);
        ASSERT_TRUE(onDisk());
        EXPECT_EQ(local(onDisk().get()), c.after) << "the file lags behind the game";
    }
    // Nothing from the server: nothing changes or is written.
    m->saveInfo()->setNm_levelStarInfos(table({{"3", 3, 100, 1}}));
    ASSERT_TRUE(m->saveAll());
    Renames writes;
    EXPECT_FALSE(m->mergeServerScores(NSDictionary::dictionary()));
    EXPECT_FALSE(m->mergeServerScores(nullptr));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(local(m->saveInfo()), "3:3/100/1");
}

// ---- Store orders ------------------------------------------------------------------------------------------

TEST_F(Owners, TheOrderTableTakesOrdersUpToItsLimitAndNoneAfter) {
    GameDataManager* m = start();
    const std::size_t limit = GameSaveInfos::kMaxPendingOrders;
    fillOrders(m, limit - 2);
    // limit − 1 and limit: taken and on disk.
    for (std::size_t n : {limit - 1, limit}) {
        SCOPED_TRACE(n);
        Renames writes;
        EXPECT_TRUE(m->addPendingOrder(serialNumber(n), kGoldPack));
        EXPECT_EQ(m->pendingOrderCount(), n);
        EXPECT_EQ(writes.count(), 1);
    }
    ASSERT_TRUE(onDisk()) << "a full table reads back";
    EXPECT_EQ(onDisk()->pendingOrders()->count(), limit);
    // limit + 1: refused before any write is tried (the writer would refuse the table too), nothing kept.
    Renames writes;
    const long tried = m->fileWrites();
    EXPECT_FALSE(m->addPendingOrder(serialNumber(limit + 1), kGoldPack));
    EXPECT_EQ(m->pendingOrderCount(), limit);
    EXPECT_FALSE(m->pendingOrderProduct(serialNumber(limit + 1)));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(m->fileWrites(), tried);
    // After one is granted there is room again.
    EXPECT_TRUE(m->grantPendingOrder(serialNumber(1), {}));
    EXPECT_TRUE(m->addPendingOrder(serialNumber(limit + 1), kGoldPack));
}

TEST_F(Owners, ATablePastItsLimitIsNeitherWrittenNorRead) {
    GameDataManager* m = start();
    fillOrders(m, GameSaveInfos::kMaxPendingOrders);
    const Ref<GameSaveInfos> before = onDisk();
    ASSERT_TRUE(before);
    m->saveInfo()->pendingOrders()->setObject(NSString::stringWithUTF8String(kGoldPack), serialNumber(0));
    EXPECT_EQ(*m->saveInfo()->listPastItsLimit(), "pendingOrders holds 1001 entries: at most 1000");
    EXPECT_FALSE(m->saveAll());
    EXPECT_EQ(onDisk()->pendingOrders()->count(), GameSaveInfos::kMaxPendingOrders) << "the old file stays";
    // A file holding such a record (written past the writer) is unreadable.
    const std::optional<SaveFile::Key> key = SaveFile::storedSaveKey();
    ASSERT_TRUE(key);
    const std::vector<uint8_t> bytes = SaveFile::encode(m->saveInfo(), *key);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(platform::writeFileAtomically(ownersSavePath(), bytes.data(), bytes.size(), 0600));
    EXPECT_EQ(SaveFile::readCurrent(ownersSavePath()).status, SaveFile::Read::Status::Unreadable);
}

TEST_F(Owners, AnOrderIsRecordedOnlyWhenItIsAnOrderOfThatProductAndNoTransactionIsOpen) {
    GameDataManager* m = start();
    EXPECT_FALSE(m->addPendingOrder(serialNumber(1), kLivesPack)) << "the serial names another product";
    EXPECT_FALSE(m->addPendingOrder("quillaby_" + kGoldPack + "_" + std::string(32, 'a') + "zz", kGoldPack));
    EXPECT_FALSE(m->addPendingOrder(serialNumber(1, "com.quillaby.iphone.quillabyobel11"), "com.quillaby.iphone.quillabyobel11"));
    {
        GameDataManager::Transaction t(m);
        EXPECT_FALSE(m->addPendingOrder(serialNumber(1), kGoldPack)) << "it must be on disk before the payment starts";
    }
    EXPECT_EQ(m->pendingOrderCount(), 0u);
    EXPECT_TRUE(m->addPendingOrder(serialNumber(1), kGoldPack));
    EXPECT_EQ(m->pendingOrderProduct(serialNumber(1)), kGoldPack);
}

TEST_F(Owners, AnOrderWhoseWriteFailedIsNotKept) {
    GameDataManager* m = start();
    ASSERT_TRUE(m->addPendingOrder(serialNumber(1), kGoldPack));
    const auto size = ofs::file_size(ownersSavePath());
    // In a child whose files may not grow past the save as it is: the second order does not fit, a change of
    // the gold alone does.
    const int code = runLimited(
        [&] {
            if (m->addPendingOrder(serialNumber(2), kGoldPack)) return 1;
            if (m->pendingOrderProduct(serialNumber(2))) return 2;
            if (m->pendingOrderCount() != 1) return 3;
            if (m->addGold(1) != 1) return 4;
            const Ref<GameSaveInfos> disk = onDisk();
            if (!disk || disk->totalGoldCount() != 201) return 5;
            if (disk->pendingOrders()->count() != 1 || disk->pendingOrders()->objectForKey(serialNumber(2))) return 6;
            return 0;
        },
        LimitedRun{.fileSizeBytes = static_cast<rlim_t>(size)});
    EXPECT_EQ(code, 0) << "1: accepted; 2, 3: kept in memory; 4, 5: the next write failed; 6: on disk";
}

TEST_F(Owners, AGrantAndItsOrdersRemovalAreOneWrite) {
    GameDataManager* m = start();
    ASSERT_TRUE(m->addPendingOrder(serialNumber(1), kGoldPack));
    ASSERT_TRUE(m->addPendingOrder(serialNumber(2), kGoldPack));
    int calls = 0;
    Renames writes;
    EXPECT_TRUE(m->grantPendingOrder(serialNumber(1), [&](const std::string& product) {
        ++calls;
        EXPECT_EQ(product, kGoldPack);
        EXPECT_FALSE(m->pendingOrderProduct(serialNumber(1))) << "out before the goods come";
        m->addGold(11358);
        m->addProp3(0);
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(writes.count(), 1);
    const Ref<GameSaveInfos> disk = onDisk();
    EXPECT_EQ(disk->totalGoldCount(), 200 + 11358);
    EXPECT_EQ(disk->propInfo()->zhadanCount(), 6);
    EXPECT_FALSE(disk->pendingOrders()->objectForKey(serialNumber(1)));
    EXPECT_TRUE(disk->pendingOrders()->objectForKey(serialNumber(2)));
    // Not pending (any more): nothing called, nothing written.
    EXPECT_FALSE(m->grantPendingOrder(serialNumber(1), [&](const std::string&) { ++calls; }));
    EXPECT_FALSE(m->grantPendingOrder(serialNumber(3), [&](const std::string&) { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(Owners, AGrantWhoseWriteFailsLeavesTheOrderPendingAndUngrantedOnDisk) {
    GameDataManager* m = start();
    ASSERT_TRUE(m->addPendingOrder(serialNumber(1), kGoldPack));
    const auto size = ofs::file_size(ownersSavePath());
    const int code = runLimited(
        [&] {
            // No file may be written at all: the grant stays in memory only.
            m->grantPendingOrder(serialNumber(1), [&](const std::string&) { m->addGold(11358); });
            const Ref<GameSaveInfos> disk = onDisk();
            if (!disk) return 1;
            if (disk->totalGoldCount() != 200 || !disk->pendingOrders()->objectForKey(serialNumber(1))) return 2;
            return m->pendingOrderProduct(serialNumber(1)) ? 3 : 0;
        },
        LimitedRun{.fileSizeBytes = 0});
    EXPECT_EQ(code, 0) << "1: unreadable; 2: half written; 3: still pending in memory (a second answer would grant again)";
    EXPECT_EQ(ofs::file_size(ownersSavePath()), size);
}

// ---- The older orders file ---------------------------------------------------------------------------------

TEST_F(Owners, AnOlderOrdersFileIsTakenInOnceAndRemoved) {
    start();
    const std::string good = serialNumber(7, kLivesPack);
    put(ordersFilePath(), "{\"orders\":{\"" + good + "\":\"" + kLivesPack + "\"}}");
    GameDataManager* m = start();
    EXPECT_EQ(m->pendingOrderProduct(good), kLivesPack);
    EXPECT_FALSE(ofs::exists(ordersFilePath()));
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(onDisk()->pendingOrders()->count(), 1u);
    // Granted, then the same file comes back (a removal that had failed): never read again.
    EXPECT_TRUE(m->grantPendingOrder(good, {}));
    put(ordersFilePath(), "{\"orders\":{\"" + good + "\":\"" + kLivesPack + "\"}}");
    m = start();
    EXPECT_FALSE(m->pendingOrderProduct(good));
    EXPECT_FALSE(ofs::exists(ordersFilePath()));
}

TEST_F(Owners, AnOlderOrdersFileTakenInBeforeTheFirstSaveIsKeptUntilTheSaveHoldsIt) {
    // No save yet (a first start after an update that lost nothing else): the fresh record takes the orders.
    const std::string good = serialNumber(3);
    put(ordersFilePath(), "{\"orders\":{\"" + good + "\":\"" + kGoldPack + "\"}}");
    GameDataManager* m = start();
    EXPECT_EQ(m->pendingOrderProduct(good), kGoldPack);
    EXPECT_EQ(onDisk()->pendingOrders()->count(), 1u);
    EXPECT_FALSE(ofs::exists(ordersFilePath()));
}

TEST_F(Owners, ADamagedOlderOrdersFileIsKeptAsideAndGivesNothing) {
    const std::string good = serialNumber(1);
    struct Case {
        const char* what;
        std::string text;
        std::size_t orders;
    };
    const Case cases[] = {
        {"good", "{\"orders\":{\"" + good + "\":\"" + kGoldPack + "\"}}", 1},
        {"empty table", "{\"orders\":{}}", 0},
        {"not JSON", "{\"orders\":", 0},
        {"empty file", "", 0},
        {"no orders", "{}", 0},
        {"orders not an object", "{\"orders\":[]}", 0},
        {"product not text", "{\"orders\":{\"" + good + "\":2}}", 0},
        {"product differs from the serial", "{\"orders\":{\"" + good + "\":\"" + kLivesPack + "\"}}", 0},
        {"a tail not ending in zq",
         "{\"orders\":{\"quillaby_" + kGoldPack + "_" + std::string(32, 'a') + "zz\":\"" + kGoldPack + "\"}}", 0},
        {"one bad among good", "{\"orders\":{\"" + good + "\":\"" + kGoldPack + "\",\"x\":\"y\"}}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start()->saveInfo()->setPendingOrders(nullptr);  // a record from before the table moved in
        GameDataManager::singleton()->saveAll();
        for (const std::string& f : platform::keptAsideFiles(ordersFilePath(), StorePendingOrders::kDamagedTag)) ofs::remove(f);
        put(ordersFilePath(), c.text);
        GameDataManager* m = start();
        EXPECT_EQ(m->pendingOrderCount(), c.orders);
        const bool damaged = c.orders == 0 && std::string(c.what) != "empty table";
        EXPECT_EQ(platform::keptAsideFiles(ordersFilePath(), StorePendingOrders::kDamagedTag).size(), damaged ? 1u : 0u);
        EXPECT_FALSE(ofs::exists(ordersFilePath()));
        ASSERT_TRUE(onDisk());
        ASSERT_TRUE(onDisk()->pendingOrders()) << "the record says the file was taken in";
    }
}

// The file goes only once the record holding its orders is on disk: a start whose write fails leaves the file
// for the next start, which takes its orders in.
TEST_F(Owners, AnOlderOrdersFileStaysWhenTheSaveHoldingItsOrdersCannotBeWritten) {
    start();
    const std::string good = serialNumber(5, kLivesPack);
    const std::string text = "{\"orders\":{\"" + good + "\":\"" + kLivesPack + "\"}}";
    put(ordersFilePath(), text);
    const int code = runLimited(
        [&] {
            GameDataManager* m = start();
            if (!ofs::exists(ordersFilePath())) return 1;
            const Ref<GameSaveInfos> disk = onDisk();
            if (!disk) return 2;
            if (disk->pendingOrders()) return 3;
            return m->pendingOrderProduct(good) == kLivesPack ? 0 : 4;
        },
        LimitedRun{.fileSizeBytes = 0});
    EXPECT_EQ(code, 0) << "1: the file went with its orders nowhere on disk; 2: the save was damaged; 3: the failed "
                          "write reached the disk; 4: the orders were not taken into memory";
    ASSERT_TRUE(ofs::exists(ordersFilePath()));
    GameDataManager* m = start();
    EXPECT_EQ(m->pendingOrderProduct(good), kLivesPack);
    EXPECT_FALSE(ofs::exists(ordersFilePath()));
    ASSERT_TRUE(onDisk());
    ASSERT_TRUE(onDisk()->pendingOrders());
    EXPECT_EQ(onDisk()->pendingOrders()->count(), 1u);
}

// A damaged file that cannot be kept aside stays where it is and the record does not say it was taken in, so
// the next start reads it again and keeps it aside then (never removed unread).
TEST_F(Owners, ADamagedOlderOrdersFileThatCannotBeKeptAsideIsReadAgainAtTheNextStart) {
    start();
    const std::string damaged = "{\"orders\":";
    put(ordersFilePath(), damaged);
    struct Fault {
        Fault() {
            platform::testing::setKeepAsideFault([](const std::string& path) { return path == ordersFilePath(); });
        }
        ~Fault() { platform::testing::setKeepAsideFault({}); }
    };
    {
        Fault fault;
        testing::internal::CaptureStderr();
        GameDataManager* m = start();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("could not be kept aside"), std::string::npos) << log;
        EXPECT_EQ(m->pendingOrderCount(), 0u);
        EXPECT_EQ(m->saveInfo()->pendingOrders(), nullptr) << "nothing says the file was taken in";
        m->addGold(1);  // a later write of the same run
    }
    ASSERT_TRUE(ofs::exists(ordersFilePath()));
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(onDisk()->pendingOrders(), nullptr);
    EXPECT_TRUE(platform::keptAsideFiles(ordersFilePath(), StorePendingOrders::kDamagedTag).empty());
    start();
    EXPECT_FALSE(ofs::exists(ordersFilePath()));
    const std::vector<std::string> kept = platform::keptAsideFiles(ordersFilePath(), StorePendingOrders::kDamagedTag);
    ASSERT_EQ(kept.size(), 1u) << "kept aside at the next start, not removed";
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    ASSERT_TRUE(onDisk());
    EXPECT_TRUE(onDisk()->pendingOrders());
}

// A record's table read back keeps only orders of a sold product whose serial names that product: an order
// of anything else is never granted, whatever answer names it later.
TEST_F(Owners, ARecordsOrdersOfProductsThatAreNotSoldAreDroppedAtLoadAndNeverGranted) {
    auto serialOf = [](const std::string& product) {
        return storeOrderSerial(product, "0123456789abcdef0123456789abcdef");
    };
    const std::string first = "com.quillaby.iphone.quillabyobel1", last = "com.quillaby.iphone.quillabyobel10";
    const std::string below = "com.quillaby.iphone.quillabyobel0", above = "com.quillaby.iphone.quillabyobel11";
    struct Case {
        const char* what;
        std::string serial;
        Ref<NSObject> product;
        bool kept;
    };
    const Case cases[] = {
        {"the first product", serialOf(first), NSString::stringWithUTF8String(first), true},
        {"the last product", serialOf(last), NSString::stringWithUTF8String(last), true},
        {"one below the first", serialOf(below), NSString::stringWithUTF8String(below), false},
        {"one above the last", serialOf(above), NSString::stringWithUTF8String(above), false},
        {"another product than its serial's", serialOf(kGoldPack), NSString::stringWithUTF8String(kLivesPack), false},
        {"a product that is no text", serialOf(kLivesPack), NSNumber::numberWithInt(5), false},
        {"a serial that is no serial", "quillaby_" + kGoldPack + "_x", NSString::stringWithUTF8String(kGoldPack), false},
    };
    GameDataManager* m = start();
    NSMutableDictionary* orders = NSMutableDictionary::dictionary();
    for (const Case& c : cases) orders->setObject(c.product.get(), c.serial);
    m->saveInfo()->setPendingOrders(orders);
    ASSERT_TRUE(m->saveAll());
    m = start();
    EXPECT_EQ(m->pendingOrderCount(), 2u);
    int grants = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m->pendingOrderProduct(c.serial).has_value(), c.kept);
        EXPECT_EQ(m->grantPendingOrder(c.serial, [&](const std::string&) { ++grants; }), c.kept);
    }
    EXPECT_EQ(grants, 2);
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(onDisk()->pendingOrders()->count(), 0u);
}

// Damaged files kept aside at one start after another: the newest three stay, the older ones go.
TEST_F(Owners, OnlyTheNewestThreeDamagedOrdersFilesAreKeptAside) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        start()->saveInfo()->setPendingOrders(nullptr);  // a record from before the table moved in
        ASSERT_TRUE(GameDataManager::singleton()->saveAll());
        put(ordersFilePath(), "damaged " + std::to_string(n));
        clock().advance(1);
        start();
        EXPECT_FALSE(ofs::exists(ordersFilePath()));
        const std::vector<std::string> kept = platform::keptAsideFiles(ordersFilePath(), StorePendingOrders::kDamagedTag);
        ASSERT_EQ(kept.size(), static_cast<std::size_t>(std::min(n, 3)));
        std::ifstream newest(kept.back(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(newest), {}), "damaged " + std::to_string(n));
    }
}

TEST_F(Owners, TheOlderFilesTableIsCappedAtTheRecordsLimit) {
    StorePendingOrders::Table table;
    auto text = [&] {
        std::string s = "{\"orders\":{";
        for (const auto& [serial, product] : table) s += (s.back() == '{' ? "\"" : ",\"") + serial + "\":\"" + product + "\"";
        return s + "}}";
    };
    for (std::size_t i = 1; i < GameSaveInfos::kMaxPendingOrders; ++i) table.emplace(serialNumber(i), kGoldPack);
    EXPECT_TRUE(StorePendingOrders::parseFile(text())) << "one below the limit";
    table.emplace(serialNumber(GameSaveInfos::kMaxPendingOrders), kGoldPack);
    EXPECT_TRUE(StorePendingOrders::parseFile(text())) << "at the limit";
    table.emplace(serialNumber(GameSaveInfos::kMaxPendingOrders + 1), kGoldPack);
    EXPECT_FALSE(StorePendingOrders::parseFile(text())) << "one above the limit";
    // The file's size: a small table padded with blanks to one below, at and one above the byte limit.
    table.clear();
    table.emplace(serialNumber(1), kGoldPack);
    const std::string small = text();
    for (const std::size_t size :
         {StorePendingOrders::kMaxFileBytes - 1, StorePendingOrders::kMaxFileBytes, StorePendingOrders::kMaxFileBytes + 1}) {
        SCOPED_TRACE(size);
        std::string padded = small;
        padded.resize(size, ' ');
        const std::optional<StorePendingOrders::Table> read = StorePendingOrders::parseFile(padded);
        EXPECT_EQ(read.has_value(), size <= StorePendingOrders::kMaxFileBytes);
        if (read) { EXPECT_EQ(read->size(), 1u); }
    }
}

// ---- Every list of the record ------------------------------------------------------------------------------

TEST_F(Owners, EveryListHasItsLimitOnBothSidesOfTheFile) {
    struct Case {
        const char* name;
        std::size_t limit;
        std::function<void(GameSaveInfos*, std::size_t)> fill;
        const char* what = "entries";
    };
    auto numbers = [](std::size_t n) {
        CCArray* a = CCArray::arrayWithCapacity(static_cast<uint32_t>(n));
        for (std::size_t i = 0; i < n; ++i) a->addObject(NSNumber::numberWithInt(static_cast<int>(i)));
        return a;
    };
    // The level records and the achievements count the keys the game does not write (its own keys, the
    // levels' and worlds' numbers, are a fixed set on top): these keys lie past the last level and world.
    auto keyed = [](std::size_t n, auto value) {
        NSMutableDictionary* d = NSMutableDictionary::dictionaryWithCapacity(n);
        for (std::size_t i = 1; i <= n; ++i) d->setObject(value(i), std::to_string(GameSaveInfos::kMaxLevelRecords + i));
        return d;
    };
    const Case cases[] = {
        {"ownParts", GameSaveInfos::kMaxOwnParts, [&](GameSaveInfos* s, std::size_t n) { s->setOwnParts(numbers(n)); }},
        {"recvGifts", GameSaveInfos::kMaxRecvGifts, [&](GameSaveInfos* s, std::size_t n) { s->setRecvGifts(numbers(n)); }},
        {"lastSysGiftId", GameSaveInfos::kMaxGiftIds,
         [&](GameSaveInfos* s, std::size_t n) {
             NSMutableArray* a = NSMutableArray::array();
             for (std::size_t i = 0; i < n; ++i) a->addObject(NSString::stringWithFormat("%zu", i));
             s->setLastSysGiftId(a);
         }},
        {"levelStarInfos", GameSaveInfos::kMaxForeignLevelRecords,
         [&](GameSaveInfos* s, std::size_t n) { s->setLevelStarInfos(keyed(n, [](std::size_t) { return NSNumber::numberWithInt(1); })); },
         "keys the game does not write"},
        {"nm_levelStarInfos", GameSaveInfos::kMaxForeignLevelRecords,
         [&](GameSaveInfos* s, std::size_t n) {
             s->setNm_levelStarInfos(keyed(n, [](std::size_t i) {
                 NSMutableDictionary* r = NSMutableDictionary::dictionary();
                 ScoreInfo::setLevel(r, static_cast<int32_t>(i), 10, 1);
                 return r;
             }));
         },
         "keys the game does not write"},
        {"achievementInfos", GameSaveInfos::kMaxForeignAchievements,
         [&](GameSaveInfos* s, std::size_t n) { s->setAchievementInfos(keyed(n, [](std::size_t) { return AchievementInfo::create(); })); },
         "keys the game does not write"},
    };
    GameDataManager* m = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSaveInfos* s = m->saveInfo();
        c.fill(s, c.limit);
        EXPECT_FALSE(s->listPastItsLimit());
        ASSERT_TRUE(m->saveAll()) << "at the limit: written";
        ASSERT_TRUE(onDisk()) << "and read back";
        c.fill(s, c.limit + 1);
        EXPECT_EQ(s->listPastItsLimit(), std::string(c.name) + " holds " + std::to_string(c.limit + 1) + " " + c.what +
                                              ": at most " + std::to_string(c.limit));
        EXPECT_FALSE(m->saveAll()) << "one above: not written";
        EXPECT_FALSE(SaveFile::write(ownersSavePath(), s));
        ASSERT_TRUE(onDisk()) << "the old file stays";
        c.fill(s, 0);
        ASSERT_TRUE(m->saveAll());
    }
}

// allOtherInfos holds the game's own keys (a fixed set) and whatever other programs put there: only the
// latter count, so the game's own next key never makes a save the writer refuses.
TEST_F(Owners, TheOtherInfosLimitCountsOnlyKeysTheGameDoesNotWrite) {
    GameDataManager* m = start();
    GameSaveInfos* s = m->saveInfo();
    NSMutableDictionary* others = s->allOtherInfos();
    const std::size_t own = others->count();
    ASSERT_GT(own, 250u) << "a fresh record holds the game's own keys";
    EXPECT_EQ(s->foreignOtherInfoCount(), 0u);
    const std::size_t limit = GameSaveInfos::kMaxOtherInfos;
    auto foreignUpTo = [&](std::size_t n) {
        for (std::size_t i = 0; i < limit + 1; ++i) others->removeObjectForKey("x" + std::to_string(i));
        for (std::size_t i = 0; i < n; ++i) others->setObject(NSNumber::numberWithInt(1), "x" + std::to_string(i));
    };
    for (const std::size_t n : {limit - 1, limit, limit + 1}) {
        SCOPED_TRACE(n);
        foreignUpTo(n);
        EXPECT_EQ(s->foreignOtherInfoCount(), n);
        const bool fits = n <= limit;
        EXPECT_EQ(!s->listPastItsLimit(), fits);
        const long refused = SaveFile::refusedWrites();
        EXPECT_EQ(m->saveAll(), fits);
        EXPECT_EQ(SaveFile::refusedWrites(), refused + (fits ? 0 : 1)) << "a refusal is counted (a harness run fails on it)";
    }
    EXPECT_EQ(s->listPastItsLimit(), "allOtherInfos holds 1001 keys the game does not write: at most 1000");
    // At the limit, the game's own keys come and go and every save is written: a last level played of a
    // world the record lacked, a level opened, a house floor, a worn part.
    foreignUpTo(limit);
    others->removeObjectForKey("lastpllv_3");
    others->removeObjectForKey("housestate_9");
    others->removeObjectForKey("girlwearing_5");
    others->removeObjectForKey("lok_9-24");
    ASSERT_TRUE(m->saveAll());
    s->setLastPlay(5, 3);
    s->sethouseState(2, 9);
    s->setCurrentWearingClothes(7, 5);
    s->setOtherInfo("lok_9-24", NSNumber::numberWithBool(true));
    s->setLevelLock(false, 9, 24);
    EXPECT_EQ(others->count(), own + limit);
    EXPECT_TRUE(m->saveAll());
    GameSaveInfos* disk = onDisk();
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->lastPlayLevelOf(3), 5);
    EXPECT_EQ(disk->houseState(9), 2);
    EXPECT_EQ(disk->clothesCurrentWearing(5), 7);
    EXPECT_FALSE(disk->levelIsLockPack(9, 24));
    EXPECT_EQ(disk->foreignOtherInfoCount(), limit);
}

TEST_F(Owners, TheGamesOwnOtherInfoKeysAreExactlyItsLevelsWorldsAndSlots) {
    struct Case {
        std::string key;
        bool own;
    };
    // The last world and level, and one past each, from the counts.
    const std::string w = std::to_string(GameSaveInfos::kWorldCount - 1), pastW = std::to_string(GameSaveInfos::kWorldCount);
    const std::string l = std::to_string(GameSaveInfos::kLevelsPerWorld - 1), pastL = std::to_string(GameSaveInfos::kLevelsPerWorld);
    const Case cases[] = {
        {"lok_0-0", true},        {"lok_" + w + "-" + l, true}, {"lok_" + pastW + "-0", false}, {"lok_" + w + "-" + pastL, false},
        {"lok_0-1", true},        {"spgold_3-7", true},    {"spgold_" + w + "-" + l, true}, {"spgold_" + pastW + "-" + l, false},
        {"spgold_0-" + pastL, false}, {"lok_01-1", false}, {"lok_1-01", false},     {"lok_-1-0", false},
        {"lok_1-", false},        {"lok_1", false},        {"lok_", false},         {"lok_1-2x", false},
        {"lok_1_2", false},       {"lok_+1-2", false},     {"housestate_0", true},  {"housestate_" + w, true},
        {"housestate_" + pastW, false}, {"housestate_", false}, {"lastpllv_" + w, true}, {"lastpllv_" + pastW, false},
        {"lastpllv_-1", false},   {"girlwearing_0", true}, {"girlwearing_5", true}, {"girlwearing_6", false},
        {"girlwearing_5 ", false}, {"Lok_1-2", false},     {"x", false},            {"", false},
        {"lok_99999999999-1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(GameSaveInfos::isOwnOtherKey(c.key), c.own) << c.key;
    // Every key the game can write, and no more than the fixed set.
    std::size_t keys = 0;
    for (int w = 0; w < GameSaveInfos::kWorldCount; ++w) {
        for (const char* name : {"housestate_", "lastpllv_"}) keys += GameSaveInfos::isOwnOtherKey(name + std::to_string(w));
        for (int l = 0; l < GameSaveInfos::kLevelsPerWorld; ++l)
            for (const char* name : {"lok_", "spgold_"})
                keys += GameSaveInfos::isOwnOtherKey(name + std::to_string(w) + "-" + std::to_string(l));
    }
    for (int slot = 0; slot < GameSaveInfos::kClothesSlots; ++slot) keys += GameSaveInfos::isOwnOtherKey("girlwearing_" + std::to_string(slot));
    EXPECT_EQ(keys, GameSaveInfos::kOwnOtherKeys);
    // The fills of a new player and of the compensations write nothing else.
    for (auto fill : {&GameSaveInfos::freshFill, &GameSaveInfos::freshFillforiOS7fix, &GameSaveInfos::freshFillforTest}) {
        GameSaveInfos* s = GameSaveInfos::create();
        (s->*fill)();
        EXPECT_GT(s->allOtherInfos()->count(), 250u);
        EXPECT_EQ(s->foreignOtherInfoCount(), 0u);
    }
}

TEST_F(Owners, ARecordLargerThanTheReaderTakesIsNotWrittenAndTheOldFileStays) {
    GameDataManager* m = start();
    m->addGold(1);
    GameSaveInfos* s = m->saveInfo();
    // 300 texts of 4 KiB: within every count limit, past the file's size limit once enciphered.
    for (int i = 0; i < 300; ++i)
        s->setOtherInfo("note" + std::to_string(i), NSString::stringWithUTF8String(std::to_string(i) + std::string(4090, 'a')));
    const std::optional<std::string> why = SaveFile::refusal(s);
    ASSERT_TRUE(why);
    EXPECT_EQ(why->rfind("the save would take ", 0), 0u) << *why;
    EXPECT_NE(why->find("bytes: at most 1048576"), std::string::npos) << *why;
    m->addGold(1);
    EXPECT_FALSE(m->saveAll());
    ASSERT_TRUE(onDisk()) << "never a file the reader would refuse";
    EXPECT_EQ(onDisk()->totalGoldCount(), 201);
    // Smaller again: written.
    for (int i = 0; i < 300; ++i) s->setOtherInfo("note" + std::to_string(i), nullptr);
    EXPECT_FALSE(SaveFile::refusal(s));
    EXPECT_TRUE(m->saveAll());
    EXPECT_EQ(onDisk()->totalGoldCount(), 202);
}

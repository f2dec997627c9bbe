// The player's whole state in one archived record: gold, opened worlds and levels, stars and best scores,
// gold left in gold levels, the house, the dress-up girl's clothes, the VIP bonus, the sound switches,
// achievements, props and lives, and the ids of received server gifts. One live instance, owned by
// GameDataManager, which writes it to the save file after every change.
//
//   GameSaveInfos* s = GameDataManager::singleton()->saveInfo();
//   s->levelIsLockPack(0, 1);            // YES in a fresh record
//   GameDataManager::singleton()->addGold(500);   // the gold's owner: saturates, saves at once
//   s->soundEnable = false;  GameDataManager::singleton()->saveAll();   // public fields: callers save
//
// Levels: a classic pack (world) 0 … kWorldCount − 1 holds levels 0 … kLevelsPerWorld − 1 (LevelCounts.h: ten
// packs of 25 in this game); the running number of level l of pack p is p × kLevelsPerWorld + l + 1. Containers that a decoded record may lack (levelStarInfos, ownParts, allOtherInfos,
// houseName, pendingOrders) stay nil; every access below is null-safe.
//
// Gold changes only through its owner, GameDataManager (addGold, spendGold), and a level's stars and best
// score through theirs (recordClassicStars, recordWorldBest, mergeServerScores): the setters below are the
// record's own and the loaders'. Every list of the record has a count limit (kMax…); a record past one is
// neither written nor read back (listPastItsLimit). Where the game writes a list under keys of a fixed set
// (the level records, the achievements, its allOtherInfos keys), only the other keys count, so the game's
// own next key never takes a record past a limit; outsidePart holds what the game never writes itself, and
// the save file measures it against the room its own data needs (SaveFile::outsideBytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "LevelCounts.h"
#include "PropInfo.h"
#include "support/CCArray.h"
#include "support/NSArray.h"
#include "support/NSCoder.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSObject.h"
#include "support/NSString.h"

namespace SaveLoad {
class RecordReader;
}

// Per-pack achievement states: 0 not earned, 1 earned and not shown, 2 shown and rewarded.
class AchievementInfo : public NSObject, public NSCoding {
public:
    static AchievementInfo* create() { return obelCreate<AchievementInfo>(); }
    int32_t isCombo = 0;
    int32_t isGetAllStars = 0;
    int32_t isNoGold = 0;
    void encodeWithCoder(NSCoder* coder) override;
    bool initWithCoder(NSCoder* coder) override;
};

// The result of the last play, handed from the level to the level screen (not archived).
class LevelUnlockInfos : public NSObject {
public:
    int32_t playedPack() const { return _playedPack; }
    void setPlayedPack(int32_t v) { _playedPack = v; }
    int32_t playedLevel() const { return _playedLevel; }
    void setPlayedLevel(int32_t v) { _playedLevel = v; }
    int32_t newUnlockLevel() const { return _newUnlockLevel; }
    void setNewUnlockLevel(int32_t v) { _newUnlockLevel = v; }
    int32_t newGetGolds() const { return _newGetGolds; }
    void setNewGetGolds(int32_t v) { _newGetGolds = v; }

private:
    int32_t _playedPack = 0, _playedLevel = 0, _newUnlockLevel = 0, _newGetGolds = 0;
};

// Score records: mutable dictionaries {"l": "<running number>", "c": score, "t": stars}, the form the
// game's server speaks too.
namespace ScoreInfo {
void setLevel(NSMutableDictionary* record, int32_t level, int32_t score, int32_t star);
int32_t getLevel(const NSDictionary* record);  // 0 for a nil record or a missing value
int32_t getScore(const NSDictionary* record);
int32_t getStar(const NSDictionary* record);
// By score, highest first: −1 (ascending) when the receiver's score is higher, 0 when equal, 1 when lower.
int compareWithInfo(const NSDictionary* record, const NSDictionary* other);
}  // namespace ScoreInfo

class GameSaveInfos : public NSObject, public NSCoding {
public:
    static constexpr int kWorldCount = kClassicPackCount;
    static constexpr int kLevelsPerWorld = kLevelsPerClassicPack;
    // A record's version is the number of packs it knows (updateApp fills the ones it does not).
    static constexpr int32_t kCurrentVersion = kWorldCount;
    static constexpr int kClothesSlots = 6;
    // The level records (levelStarInfos, nm_levelStarInfos) hold one entry per level under its running
    // number, the achievements one per world under its number (isLevelRecordKey, isAchievementKey): fixed
    // sets of keys that never count. Keys the game never writes are outside data, at most as many as these
    // lists ever held, so every record read before is read still.
    static constexpr std::size_t kMaxLevelRecords = kClassicLevelCount;
    static constexpr std::size_t kMaxForeignLevelRecords = kMaxLevelRecords;
    static constexpr std::size_t kMaxAchievements = kWorldCount;
    static constexpr std::size_t kMaxForeignAchievements = kMaxAchievements;
    // ownParts: one per part number.
    static constexpr std::size_t kMaxOwnParts = 1000;
    // allOtherInfos: the keys of other programs (isOwnOtherKey false). The game's own keys are a fixed set
    // (kOwnOtherKeys at most) and never count, so no step of the game can push a record past its limit.
    static constexpr std::size_t kMaxOtherInfos = 1000;
    static constexpr std::size_t kOwnOtherKeys = 2 * kWorldCount * kLevelsPerWorld + 2 * kWorldCount + kClothesSlots;
    static constexpr std::size_t kMaxGiftIds = 1000;
    static constexpr std::size_t kMaxRecvGifts = 1000;
    static constexpr std::size_t kMaxPendingOrders = 1000;
    // The longest house name the game takes, in UTF-16 units.
    static constexpr std::size_t kMaxHouseNameUnits = 10;

    static GameSaveInfos* create() { return obelCreate<GameSaveInfos>(); }
    // Empty containers, every number 0; GameDataManager follows it with freshFill.
    bool init() override;
    void encodeWithCoder(NSCoder* coder) override;
    // Missing integers read 0 and booleans NO; a missing propInfo is a new one, missing score records,
    // achievements and gift lists are empty; levelStarInfos, ownParts, allOtherInfos, houseName and
    // pendingOrders stay nil. Values of another class read as missing; pending orders that are no order of a
    // sold product are dropped.
    bool initWithCoder(NSCoder* coder) override;

    // The first list holding more entries than its limit, as "ownParts holds 1001 entries: at most 1000",
    // or nullopt. The save file's reader and writer and the dump loader all refuse such a record.
    std::optional<std::string> listPastItsLimit() const;
    // A record holding only what the game never writes itself: the keys of other programs and values of
    // shapes the game does not write (kept as they are, the same objects), in containers that are all
    // present and empty otherwise; every number 0, no house name, props and lives 0 without dates. What the
    // game's own steps change is never in it, so they never change it.
    GameSaveInfos* outsidePart() const;

    // A new player's values.
    void freshFill();
    // The compensation for a lost save: six worlds open and starred, 5200 gold.
    void freshFillforiOS7fix();
    void freshFillforTest();
    // Upgrades a record of an older version (worlds it did not know are reset) to version 10.
    void updateApp();
    static int32_t versionWorldNumber(int32_t version) { return version == 0 ? 4 : version; }

    bool levelIsLockPack(int32_t pack, int32_t level) const;
    // Stores the flag only while the level is locked: an open level stays open.
    void setLevelLock(bool lock, int32_t pack, int32_t level);
    // "lastpllv_%d": -1 (none) to 24; a stored value outside that range reads as its nearest end.
    int32_t lastPlayLevelOf(int32_t world) const;
    void setLastPlay(int32_t level, int32_t world);  // saves
    int32_t specialLevelGold(int32_t pack, int32_t level) const;
    void setSpecialLevelGold(int32_t gold, int32_t pack, int32_t level);  // a negative amount as 0; saves
    int32_t houseState(int32_t floor) const;
    void sethouseState(int32_t state, int32_t floor);  // saves
    int32_t clothesCurrentWearing(int32_t slot) const;
    void setCurrentWearingClothes(int32_t partId, int32_t slot);  // saves

    static std::string levelStarInfosKey(int32_t pack, int32_t level);
    static int32_t defaultIDOfPart(int32_t slot);
    static bool isRemoveablePart(int32_t slot);
    static int32_t defaultGoldOfSpecialLevel(int32_t pack, int32_t level);
    // The key clothes part of a world's level 5, 11, 17 or 23 (kKeyClothes in KeyClothes.h); 0 for any other
    // level or world.
    static int32_t keyClothes(int32_t world, int32_t level);

    bool wearingKeyClothes(int32_t world, int32_t level) const;
    int32_t getTotalStars() const;
    // Created with all states 0 and stored on first use.
    AchievementInfo* getAchievementWithPack(int32_t pack);
    bool isGetPackAllStarsWithPack(int32_t pack) const;
    bool isPackNoGold(int32_t pack) const;
    // Raise the state (never lower it) and save; the last two only while the pack earned it.
    void setAchievementComboWithPack(int32_t pack, int32_t state);
    void setAchievementGetAllStarsWithPack(int32_t pack, int32_t state);
    void setAchievementNoGoldWithPack(int32_t pack, int32_t state);

    // Number of an "allOtherInfos" key (booleans, integers, reals and numeric texts alike; 0 missing).
    int32_t otherInfo(const std::string& key) const;
    // Whether an "allOtherInfos" key is one the game itself writes: "lok_W-L" and "spgold_W-L" of a level,
    // "housestate_W" and "lastpllv_W" of a world, "girlwearing_S" of a clothes slot, each number written
    // as "%d" writes it and within the tables (worlds below kWorldCount, levels below kLevelsPerWorld, slots 0-5).
    static bool isOwnOtherKey(std::string_view key);
    // A level record key the game writes: a running number 1 … kMaxLevelRecords as "%d" writes it.
    static bool isLevelRecordKey(std::string_view key);
    // An achievement key the game writes: a world 0 … kWorldCount − 1 as "%d" writes it.
    static bool isAchievementKey(std::string_view key);
    // The allOtherInfos keys the game does not write itself (the ones kMaxOtherInfos limits).
    std::size_t foreignOtherInfoCount() const;
    void setOtherInfo(const std::string& key, NSObject* value);

    int32_t maxUnlockWorld() const { return _maxUnlockWorld; }
    void setMaxUnlockWorld(int32_t v) { _maxUnlockWorld = v; }
    int32_t totalGoldCount() const { return _totalGoldCount; }
    void setTotalGoldCount(int32_t v);  // saves; the game changes gold only through GameDataManager
    bool askInputHouseName() const { return _askInputHouseName; }
    void setAskInputHouseName(bool v);  // saves
    bool survialUnlock() const { return _survialUnlock; }
    void setSurvialUnlock(bool v) { _survialUnlock = v; }
    int32_t selectedBonus() const { return _selectedBonus; }
    void setSelectedBonus(int32_t v);  // saves
    // The star tables are read here and written only by their owner (GameDataManager's results) and the
    // save reader: readers get a view they cannot change.
    const NSDictionary* levelStarInfos() const { return _levelStarInfos.get(); }
    void setLevelStarInfos(NSMutableDictionary* d) { _levelStarInfos = d; }
    CCArray* ownParts() const { return _ownParts; }
    void setOwnParts(CCArray* a) { _ownParts = a; }
    NSString* houseName() const { return _houseName; }
    void setHouseName(const NSString* name);  // copied
    CCArray* recvGifts() const { return _recvGifts; }
    void setRecvGifts(CCArray* a) { _recvGifts = a; }
    const NSDictionary* nm_levelStarInfos() const { return _nm_levelStarInfos.get(); }
    void setNm_levelStarInfos(NSMutableDictionary* d) { _nm_levelStarInfos = d; }
    NSMutableDictionary* achievementInfos() const { return _achievementInfos; }
    void setAchievementInfos(NSMutableDictionary* d) { _achievementInfos = d; }
    int32_t nm_maxUnlockLevel() const { return _nm_maxUnlockLevel; }
    void setNm_maxUnlockLevel(int32_t v) { _nm_maxUnlockLevel = v; }
    int32_t nm_lastSeletedLevel() const { return _nm_lastSeletedLevel; }
    void setNm_lastSeletedLevel(int32_t v) { _nm_lastSeletedLevel = v; }
    NSMutableArray* lastSysGiftId() const { return _lastSysGiftId; }
    void setLastSysGiftId(NSMutableArray* a) { _lastSysGiftId = a; }
    bool isCanShowRedeem() const { return _isCanShowRedeem; }
    void setIsCanShowRedeem(bool v) { _isCanShowRedeem = v; }
    PropInfo* propInfo() const { return _propInfo; }
    NSMutableDictionary* allOtherInfos() const { return _allOtherInfos; }
    // The store orders paid for and not yet answered: order serial → product identifier (texts). Nil in a
    // record that never held the table (the orders then still lie in the older orders file, which the
    // manager moves in at start-up). Changed only through GameDataManager.
    NSMutableDictionary* pendingOrders() const { return _pendingOrders; }
    void setPendingOrders(NSMutableDictionary* d) { _pendingOrders = d; }

    // Public fields the sound manager, the loading scene and the screens read and write directly.
    int32_t lastPlayedWorld = 0;
    int32_t houseHelp = 0;
    bool soundEnable = false;
    bool musicEnable = false;
    bool freshToClothes = false;
    int32_t loadingHelpID = 0;
    int32_t version = 0;

private:
    void fillWorld(int32_t world, bool resetHouse);  // the per-world keys of freshFill
    void fillCompensation(int32_t worlds, const int32_t* starsOfWorld);
    void save() const;
    NSMutableDictionary* others();  // allOtherInfos, made when missing
    friend class GameDataManager;   // changes gold and lives together under one save
    friend class SaveLoad::RecordReader;  // fills a record from a dump without saving

    int32_t _maxUnlockWorld = 0, _totalGoldCount = 0, _selectedBonus = 0;
    Ref<NSMutableDictionary> _levelStarInfos;
    Ref<CCArray> _ownParts;
    Ref<NSString> _houseName;
    bool _askInputHouseName = false;
    bool _survialUnlock = false;
    Ref<NSMutableDictionary> _allOtherInfos;
    Ref<PropInfo> _propInfo;
    Ref<NSMutableDictionary> _nm_levelStarInfos;
    Ref<NSMutableDictionary> _achievementInfos;
    int32_t _nm_maxUnlockLevel = 0, _nm_lastSeletedLevel = 0;
    Ref<NSMutableArray> _lastSysGiftId;
    Ref<CCArray> _recvGifts;
    bool _isCanShowRedeem = false;
    Ref<NSMutableDictionary> _pendingOrders;
};

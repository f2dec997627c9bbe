// The player's state for the whole run: reads (or migrates) the save file at start-up, hands out the one
// GameSaveInfos record, writes the file after every change, and offers the operations on lives, props,
// clothes and server gifts that change the record and save in one step. Also the fixed order of the
// survival-mode levels.
//
//   GameDataManager* m = GameDataManager::singleton();
//   m->loadAll();                         // once, at start-up
//   m->saveInfo()->totalGoldCount();
//   if (m->addOneLife()) ...              // 99 gold for a life; saves and posts "notification_buy_Life_Product"
//
// Save-file rules (SaveFile.h): an unreadable "savezr.dat" is kept aside as
// "savezr.dat.unreadable-<UTC time>" (the newest three kept) before a fresh record is written; when no key
// can be had at all, nothing is written or renamed for the rest of the run. A failed write keeps the
// state in memory and is retried at the next change.
//
// Several changes, one write: a transaction defers every save made while it is open to the end of the
// outermost one, so gold and the goods it bought reach the file together or not at all.
//
//   {
//       GameDataManager::Transaction t;      // on the singleton
//       if (m->spendGold(300)) m->ownPart(42);
//   }                                        // one atomic write here (when anything asked to save)
//
// The manager is the one owner of the player's gold: every change goes through addGold / spendGold, which
// keep it within 0 … kMaxGold (an addition saturates at the top, a spend larger than the purse is refused)
// and save once. It also keeps the store's pending orders in the record, so that a purchase's grant and the
// removal of its order are one write (grantPendingOrder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GameSaveInfos.h"
#include "SaveFile.h"
#include "support/CCArray.h"
#include "support/NSDictionary.h"
#include "support/NSObject.h"
#include "support/Value.h"

namespace platform {
struct AlertRequest;
}

// The identifiers that open the oldest save files ("game.sv", "save.dat"); used to decipher only, never
// to write and never logged. Each AES key is the MD5 of the text's ASCII bytes.
struct LegacySaveKeys {
    std::string deviceIdentifier;                 // default: KXDevice::uniqueIdentifier()
    std::vector<std::string> gameSvPassPhrases;   // tried after the device identifier, in order
    std::vector<std::string> saveDatPassPhrases;
    static LegacySaveKeys defaults();
};

class GameDataManager : public NSObject {
public:
    static constexpr const char* kSaveFileName = "savezr.dat";
    static constexpr const char* kBuyLifeNotification = "notification_buy_Life_Product";
    static constexpr int32_t kOneLifePrice = 99;
    static constexpr int kSurvivalLevelCount = 64;
    static constexpr int32_t kMaxGold = 2147483647;

    static GameDataManager* singleton();
    static void end();

    // The migration setting (nullopt: the defaults) and the gift amount cap (default 1,000,000).
    static void setLegacySaveKeys(std::optional<LegacySaveKeys> keys);
    static void setGiftAmountCap(int32_t cap);

    void loadAll();
    // Writes the record to "savezr.dat"; false when nothing was written (no key, a failed write, no record).
    bool saveAll();
    bool saveAlltoFile() { return saveAll(); }

    // A scope whose saves are deferred to the end of the outermost open scope, which writes once when any
    // save was asked for inside (and not at all otherwise). Inside one, saveAll answers true without
    // writing (false still when nothing could ever be written). A process that dies inside leaves the file
    // as it was before the outermost scope began. Leaving by an exception still writes: the changes made
    // so far stay in the record in memory (nothing rolls them back), and the file must not disagree with
    // what the running game shows and goes on saving; outside a transaction each change would have been
    // written at once anyway. The scope holds the manager, so an `end()` inside does not free it early.
    class Transaction {
    public:
        Transaction();
        explicit Transaction(GameDataManager* manager);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Ref<GameDataManager> _manager;
    };
    bool inTransaction() const { return _transactionDepth > 0; }
    // How many times the save file was written (or tried) in this run: a test can tell one write from two.
    long fileWrites() const { return _fileWrites; }
    GameSaveInfos* saveInfo() const { return _saveInfo; }
    // The answer to the compensation question: button 1 fills the compensation; any button saves.
    void alertView(const platform::AlertRequest* alert, int buttonIndex);

    NSNumber* getStarLevelInfoWithPack(int32_t pack, int32_t level) const;
    static int32_t partTypeFrom(const std::string& name);
    static std::string clothesKey(int32_t partId);
    bool haveSuit() const;
    bool isOwnPart(int32_t partId) const;
    // Adds the part (unless owned) and saves; NO, with nothing changed, when ownParts is full.
    bool ownPart(int32_t partId);
    // Whether ownPart would answer YES: the part is owned or the list has room.
    bool canOwnPart(int32_t partId) const;
    // A purchase: the price spent and the part owned in one write, or NO with nothing changed or written
    // when the list has no room for it or the purse is short (both asked before any gold is spent).
    bool buyPart(int32_t partId, int64_t price);
    CCArray* allClothesInfos() const { return _allClothesInfos; }
    void setAllClothesInfos(CCArray* a) { _allClothesInfos = a; }

    int32_t survialLevelNumberWith(int32_t pack, int32_t level);
    void goToFirstSurvialLevel(int32_t& pack, int32_t& level);
    void goToNextSurvialLevel(int32_t& pack, int32_t& level);
    NSDictionary* survialLevelInfos() const { return _survialLevelInfos; }

    // ---- Gold ------------------------------------------------------------------------------------------------
    // The purse (0 when there is no record; a damaged negative count reads 0).
    int32_t gold() const;
    // Whether a price (0 or more) can be paid; a negative price is no price: NO.
    bool canAffordGold(int64_t price) const;
    // Adds gold and saves once; the total stops at kMaxGold. An amount of 0 or less adds nothing and writes
    // nothing. Answers the gold actually added.
    int32_t addGold(int64_t amount);
    // Takes the price and saves once; NO, with nothing changed or written, when the price is negative or
    // larger than the purse.
    bool spendGold(int64_t price);

    // ---- Level results: stars and best scores -------------------------------------------------------------------
    // The one owner of a level's result (GameDataManagerResults.cpp): a classic level's stars and a world
    // stage's best record (score and stars) change only here, each kept within its range (stars 0 … 3, a
    // score 0 … kMaxScore), never lowered, and saved in one write. A level outside the classic packs
    // (kClassicPackCount packs of kLevelsPerClassicPack) takes nothing. Outside a transaction each change is its own write; inside one it joins the transaction's.
    static constexpr int32_t kMaxStars = 3;
    static constexpr int32_t kMaxScore = 2147483647;
    // A classic level's stars, 0 … 3 (0 for none, a level out of range, or no record).
    int32_t classicStars(int32_t pack, int32_t level) const;
    // Raises a classic level's stars to `stars` (clamped to 0 … 3) and saves once. NO, with nothing changed
    // or written, when they are not higher than the stored ones or the level is out of range.
    bool recordClassicStars(int32_t pack, int32_t level, int64_t stars);
    // A world stage's best score (0 for none or out of range).
    int32_t worldBestScore(int32_t pack, int32_t level) const;
    // When `score` (clamped to 0 … kMaxScore) beats the stage's best, its record becomes {the stage's running
    // number, the score, `stars` clamped to 0 … 3} and is saved once; answers that record (nil, with nothing
    // changed or written, when it is no better or the stage out of range).
    NSDictionary* recordWorldBest(int32_t pack, int32_t level, int64_t score, int64_t stars);
    // Takes the server's score records {"<running number>": {"l", "c", "t"}} into the world stages' table in
    // one write: an empty local table takes them all; otherwise a server record comes down where the local
    // one is missing or lower (an equal score keeps the local record). Records are copied within their
    // ranges; one under a key that names no stage, or whose "l" differs from its key, is skipped. Answers
    // whether a local record is missing on the server or higher there (it should go up). An empty server
    // table changes and writes nothing.
    bool mergeServerScores(const NSDictionary* server);

    // ---- Store orders ------------------------------------------------------------------------------------------
    // Records an order before it is paid and writes the save at once. NO, with nothing kept, when the entry is
    // no order of a sold product, the table is full (GameSaveInfos::kMaxPendingOrders), the save cannot be
    // written, or a transaction is open (the order must be on disk before the payment starts).
    bool addPendingOrder(const std::string& serial, const std::string& productId);
    // The product of a pending order, or nullopt.
    std::optional<std::string> pendingOrderProduct(std::string_view serial) const;
    std::size_t pendingOrderCount() const;
    // Takes the order out of the table and calls `grant` with its product inside one transaction: the save
    // file receives the grant and the removal in one write, or neither. NO (nothing called) when the serial
    // is not pending.
    bool grantPendingOrder(const std::string& serial, const std::function<void(const std::string& productId)>& grant);

    void minusLife();
    bool addOneLife();
    void addFiveLife();
    void setLifeUnlimited();
    bool isLifeUnlimited() const;
    bool isNoLife() const;

    static PropInfo* getProInfo();
    void minuesRiseAgain();
    void addRiseAgain3();
    bool minusProp(int kind);
    void addProp3(int kind);

    // A gift of the game's server: {"id": number or numeric text, "p": {"<type>": amount, …}}, applied and
    // saved in one write. lastSysGiftId keeps the newest GameSaveInfos::kMaxGiftIds ids in the order they
    // came: a new id past that drops the oldest. A known id is applied again and kept once, where it was.
    void recvSystemGifts(const Value& gift);
    void recvSystemGifts(const NSDictionary* gift);

    // The documents-folder path of a save file name.
    static std::string savePath(const std::string& fileName);

    ~GameDataManager() override;

private:
    void buildSurvivalOrder();
    void loadLegacy();
    // Fresh record (init + freshFill).
    void makeFresh();
    void adopt(GameSaveInfos* record);
    // Moves the orders of the older pending-order file into the record (once) and removes the file.
    void adoptPendingOrdersFile();
    void postBuyLife();

    Ref<GameSaveInfos> _saveInfo;
    Ref<CCArray> _allClothesInfos;
    Ref<NSMutableDictionary> _survialLevelInfos;
    std::vector<std::pair<int32_t, int32_t>> _survivalPairs;
    // Set when the save file could not be read for want of a key: it must not be written over.
    bool _writeBlocked = false;
    bool _writeBlockedLogged = false;
    // Open transaction scopes, and whether a save was asked for inside them.
    int _transactionDepth = 0;
    bool _writeDeferred = false;
    long _fileWrites = 0;
};

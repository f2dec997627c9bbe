/*
 * Owns the player's save record in memory and decides when it reaches the disk. Loading picks the
 * newest save file present, falls back to older ones, then takes in the separate pending-order
 * file and builds the survival level order. Methods that change gold, lives, props, parts or
 * orders edit the record and call saveAll, which writes at once, defers to the end of an open
 * transaction, or refuses when the existing file must be left alone. Until loadAll has run there
 * is no record, and the methods answer with false, zero or null.
 */
#include "GameDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "GameArchive.h"
#include "StorePendingOrders.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "platform/AppFolders.h"
#include "platform/FileRead.h"
#include "platform/KeepAside.h"
#include "platform/SafeFile.h"
#include "platform/SystemAlert.h"
#include "platform/SystemLog.h"
#include "support/NSNotificationCenter.h"
#include "support/SharedInstances.h"

namespace {

GameDataManager* gShared = nullptr;
// Empty means that loadLegacy builds the default keys when it needs them.
std::optional<LegacySaveKeys> gLegacyKeys;
// The most that one entry of a gift may give.
int32_t gGiftCap = 1000000;

// Pairs (pack, level) of the survival order, index 0 first.
constexpr const char* kSurvivalOrder =
    "0 0 1 1 2 0 3 1 0 3 1 4 2 1 3 0 "
    "0 2 1 8 2 8 3 5 0 17 1 0 2 3 3 3 "
    "0 4 1 3 2 4 3 8 0 6 1 2 2 6 3 7 "
    "0 5 1 11 2 2 3 9 0 7 1 6 2 9 3 10 "
    "0 11 1 10 2 10 3 6 0 8 1 7 2 11 3 2 "
    "0 10 1 12 2 12 3 14 0 19 1 18 2 15 3 23 "
    "0 16 1 17 2 22 3 15 0 21 1 22 2 18 3 19 "
    "0 23 1 24 2 23 3 21 0 20 1 13 2 16 3 24";

// Looks at the path itself and not at a link's target, so a dangling link counts as present.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A gift's number: an integer, a finite real (truncated) or a text holding one; nullopt for anything else.
std::optional<int64_t> giftNumber(const Value& v) {
    double d;
    // Integers skip the double, which holds only 53 bits exactly, so a large id keeps all its
    // digits.
    if (v.isInteger()) return v.longLongValue();
    if (v.isReal()) d = v.doubleValue();
    else if (v.isString()) {
        const std::string& s = v.asString();
        if (s.empty() || s.size() > 64) return std::nullopt;
        char* end = nullptr;
        // Blanks and tabs after the number are allowed: "12 " gives 12, while "12x" is refused
        // because text remains.
        d = std::strtod(s.c_str(), &end);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        if (!end || *end != '\0' || end == s.c_str()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // strtod also accepts "inf" and "nan", which have no integer value.
    if (!std::isfinite(d)) return std::nullopt;
    // The bounds lie just inside the range of int64_t, so the cast is defined for huge values; it
    // drops the fraction, so 2.9 gives 2.
    return static_cast<int64_t>(std::clamp(d, -9e18, 9e18));
}

}  // namespace

LegacySaveKeys LegacySaveKeys::defaults() {
    LegacySaveKeys k;
    k.deviceIdentifier = KXDevice::uniqueIdentifier();
    k.gameSvPassPhrases = {"5CEE100C7196319B1A5799604B88CA92", "E26DBCA479AD154DCE1A77249FF0AC7C"};
    k.saveDatPassPhrases = {"B76E3E83721D2D327A1879C7ADE3ED34", "E26DBCA479AD154DCE1A77249FF0AC7C"};
    return k;
}

// Takes effect at the next loadLegacy; passing nullopt goes back to the defaults.
void GameDataManager::setLegacySaveKeys(std::optional<LegacySaveKeys> keys) { gLegacyKeys = std::move(keys); }
// A negative cap becomes 0, so capping a gift's amount cannot turn it into a deduction.
void GameDataManager::setGiftAmountCap(int32_t cap) { gGiftCap = std::max<int32_t>(cap, 0); }

// Only creates the manager. The record is absent until loadAll is called.
GameDataManager* GameDataManager::singleton() {
    if (!gShared) {
        gShared = new GameDataManager();
        SharedInstances::registerReset("GameDataManager", 30, [] { GameDataManager::end(); });
    }
    return gShared;
}

void GameDataManager::end() {
    if (GameDataManager* m = gShared) {
        // Cleared first, so code run during the release does not find the manager being destroyed.
        gShared = nullptr;
        m->release();
    }
}

GameDataManager::~GameDataManager() = default;

std::string GameDataManager::savePath(const std::string& fileName) {
    return platform::applicationDocumentsPath() + "/" + fileName;
}

// Changes memory only. Each caller decides whether the fresh record may be written, since writing
// could replace a file that is still wanted.
void GameDataManager::makeFresh() {
    GameSaveInfos* fresh = GameSaveInfos::create();
    fresh->freshFill();
    _saveInfo = fresh;
}

// Any version other than the current one goes through updateApp. The result is not saved here;
// that is left to the caller.
void GameDataManager::adopt(GameSaveInfos* record) {
    _saveInfo = record;
    if (record->version != GameSaveInfos::kCurrentVersion) record->updateApp();
}

void GameDataManager::loadAll() {
    GameArchive::registerClasses();
    // Every load decides anew whether the file may be written.
    _writeBlocked = false;
    const std::string path = savePath(kSaveFileName);

    // Temporary files of writes that were cut off are never the save; they go, by the one rule that spares
    // a temporary another running game is still writing (SafeFile.h).
    platform::removeStaleTemporaries(platform::applicationDocumentsPath());

    // The current file wins over "savefx7.dat", and that one over the oldest files. Once a current
    // file has been written, later starts stay in this branch.
    if (exists(path)) {
        SaveFile::Read r = SaveFile::readCurrent(path);
        switch (r.status) {
            case SaveFile::Read::Status::Ok: {
                // Compared before adopt, which may bring the version up to date and hide that a
                // write is needed.
                const bool upgrade = r.record->version != GameSaveInfos::kCurrentVersion;
                adopt(r.record);
                if (upgrade) saveAll();
                break;
            }
            // The path was there for exists() but the read found no file, so this is handled like
            // a first start.
            case SaveFile::Read::Status::Missing:
                makeFresh();
                saveAll();
                break;
            case SaveFile::Read::Status::Unreadable:
                makeFresh();
                // The damaged file must be out of the way before saveAll, which writes to the same
                // path.
                if (auto aside = platform::keepFileAside(path, SaveFile::kAsideTag, SaveFile::kAsideKept)) {
                    platform::systemLog("Save file unreadable; kept aside as " + *aside + ", starting afresh");
                    saveAll();
                } else {
                    platform::systemLog("Save file unreadable and cannot be kept aside; it is not written over");
                    _writeBlocked = true;
                }
                break;
            // Unlike a damaged file, this one may open in a later run that has a key. The game
            // plays on a fresh record that stays in memory.
            case SaveFile::Read::Status::NoKey:
                platform::systemLog("Save file cannot be opened: no key available; it is left alone this run");
                makeFresh();
                _writeBlocked = true;
                break;
        }
    } else if (const std::string fx7 = savePath("savefx7.dat"); exists(fx7)) {
        SaveFile::Read r = SaveFile::readCurrent(fx7);
        if (r.status == SaveFile::Read::Status::Ok) {
            adopt(r.record);
        } else {
            makeFresh();
            // Without a key to try, a fresh "savezr.dat" would hide the older file for good.
            if (r.status == SaveFile::Read::Status::NoKey) {
                platform::systemLog("Older save file cannot be opened: no key available; nothing written this run");
                _writeBlocked = true;
            }
        }
        // Writes under the current file name, so the next start no longer needs the older file.
        // With the block just set, this call writes nothing.
        saveAll();
    } else {
        loadLegacy();
    }
    // Needs the record loaded above and the final state of the write block, so it comes after
    // every branch.
    adoptPendingOrdersFile();
    buildSurvivalOrder();
}

// Moves the orders of the older separate file into the save record. The steps are ordered so that
// a crash between any two of them neither loses an order nor takes one in twice.
void GameDataManager::adoptPendingOrdersFile() {
    if (!_saveInfo || _writeBlocked) return;  // a save that must not be written takes in nothing
    const std::string path = savePath(StorePendingOrders::kFileName);
    if (!exists(path)) return;
    std::error_code ec;
    // The presence of the table, even an empty one, is the mark that the file was taken in.
    if (_saveInfo->pendingOrders()) {
        // Moved in by an earlier start whose removal of the file failed: never read twice, so an order granted
        // since cannot come back.
        std::filesystem::remove(path, ec);
        platform::systemLog("store: the older pending-order file was taken in before; removed");
        return;
    }
    std::vector<uint8_t> bytes;
    const platform::FileRead r = platform::readFile(path, StorePendingOrders::kMaxFileBytes, bytes);
    std::optional<StorePendingOrders::Table> table;
    // A file that could not be read whole leaves the table unset and is handled like one that does
    // not parse.
    if (r == platform::FileRead::Ok)
        table = StorePendingOrders::parseFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Made even when there is nothing to put in it, since storing it is what marks the file as
    // done.
    NSMutableDictionary* orders = NSMutableDictionary::dictionaryWithCapacity(table ? table->size() : 0);
    if (table) {
        for (const auto& [serial, product] : *table) orders->setObject(NSString::stringWithUTF8String(product), serial);
    } else {
        // Kept for a person to look at; nothing in it is granted.
        const std::optional<std::string> aside = platform::keepFileAside(path, StorePendingOrders::kDamagedTag, 3);
        platform::systemLogf("store: pending orders unreadable (%s); %s", r == platform::FileRead::Ok ? "damaged" : platform::describe(r),
                             aside ? "kept aside" : "could not be kept aside");
        if (!aside) return;  // read again at the next start
    }
    _saveInfo->setPendingOrders(orders);
    // The file goes only once the record holding its orders is on disk; until then the next start reads it
    // again (nothing of it was granted: the grants would be in that same record).
    if (!saveAll()) return;
    // Only a file that parsed is removed here; a damaged one was already handled by keepFileAside.
    if (table && !std::filesystem::remove(path, ec))
        platform::systemLogf("store: the older pending-order file could not be removed (%s); it is not read again", ec.message().c_str());
    if (table) platform::systemLogf("store: %zu pending orders taken into the save", table->size());
}

// Reads the two oldest save formats. "save.dat" comes second, so its result takes the place of
// what "game.sv" gave.
void GameDataManager::loadLegacy() {
    const LegacySaveKeys keys = gLegacyKeys ? *gLegacyKeys : LegacySaveKeys::defaults();
    auto keyList = [&](const std::vector<std::string>& phrases) {
        // The key from the device identifier goes first, followed by the phrases in their listed
        // order.
        std::vector<SaveFile::Key> list{SaveFile::md5KeyOfText(keys.deviceIdentifier)};
        for (const std::string& p : phrases) list.push_back(SaveFile::md5KeyOfText(p));
        return list;
    };
    // Set while the file holds exactly the state at hand: the fresh record just written.
    bool freshOnFile = false;
    auto readInto = [&](const std::string& file, const std::vector<std::string>& phrases) {
        SaveFile::Read r = SaveFile::readWithKeys(savePath(file), keyList(phrases));
        if (r.status == SaveFile::Read::Status::Ok) {
            adopt(r.record);
            // The adopted record came from an older file, so an earlier fresh write no longer
            // matches the state in memory.
            freshOnFile = false;
        } else {
            makeFresh();
            // Takes the result of the write, so a failed one is not mistaken for a file that is up
            // to date.
            freshOnFile = saveAll();
        }
    };
    if (exists(savePath("game.sv"))) {
        readInto("game.sv", keys.gameSvPassPhrases);
    } else {
        makeFresh();
        freshOnFile = saveAll();
    }
    if (exists(savePath("save.dat"))) {
        readInto("save.dat", keys.saveDatPassPhrases);
        KXVersion* system = KXDevice::systemVersion();
        if (system && system->major() >= 7) {
            // The player may answer long after this method returns, when the manager may be gone;
            // a strong reference would keep it alive until then.
            WeakRef<GameDataManager> self(this);
            platform::AlertRequest alert;
            alert.title = "升级系统导致存档丢失";
            alert.message = "补偿方式：解锁前7包关卡；赠送一些草莓；赠送价值170元的5000金币。";
            alert.cancelButtonTitle = "自己重玩";
            alert.otherButtonTitles = {"接受补偿"};
            alert.onClick = [self](int button) {
                if (GameDataManager* m = self.get()) m->alertView(nullptr, button);
            };
            platform::showAlert(std::move(alert));
        }
    } else if (!freshOnFile) {
        // The state read from "game.sv" (or a fresh record whose first write failed) goes to the file. A fresh
        // record that was just written is on the file already: writing the same bytes again only cost the
        // first launch its time.
        saveAll();
    }
}

// Either answer ends in a save, so declining also puts the current record on disk.
void GameDataManager::alertView(const platform::AlertRequest*, int buttonIndex) {
    if (!_saveInfo) return;
    // Index 1 is the accepting button. The record is refilled first, and the second fill then
    // works on top of it.
    if (buttonIndex == 1) {
        _saveInfo->freshFill();
        _saveInfo->freshFillforiOS7fix();
    }
    saveAll();
}

// True means either written or deferred. Inside a transaction it is therefore no proof that the
// record is on disk, which addPendingOrder has to take into account.
bool GameDataManager::saveAll() {
    if (!_saveInfo) return false;
    if (_writeBlocked) {
        // Logged once only, since a blocked run may reach this point at every change.
        if (!_writeBlockedLogged) platform::systemLog("Save not written: the unreadable save file is left alone this run");
        _writeBlockedLogged = true;
        return false;
    }
    if (_transactionDepth > 0) {
        _writeDeferred = true;
        return true;
    }
    // Counts attempts, including those that fail.
    ++_fileWrites;
    return SaveFile::write(savePath(kSaveFileName), _saveInfo);
}

GameDataManager::Transaction::Transaction() : Transaction(GameDataManager::singleton()) {}

GameDataManager::Transaction::Transaction(GameDataManager* manager) : _manager(manager) {
    // Transactions nest by this counter; while it is above zero saveAll only notes that a write is
    // due.
    if (manager) ++manager->_transactionDepth;
}

GameDataManager::Transaction::~Transaction() {
    GameDataManager* m = _manager;
    // With two nested transactions the inner one lowers the depth from 2 to 1 and writes nothing;
    // the outer one reaches 0 and writes once, if any save was asked for.
    if (!m || --m->_transactionDepth > 0 || !m->_writeDeferred) return;
    m->_writeDeferred = false;
    // A destructor must not throw, and may run while an exception unwinds: a failure to write is logged
    // by the writer and the record stays in memory for the next save, as with any failed write.
    try {
        m->saveAll();
    } catch (...) {
        platform::systemLog("Save at the end of a transaction failed unexpectedly; kept in memory until the next change");
    }
}

// Fills two views of the same order: a map from "pack-level" to position, and a list from position
// to pair. They must be built together, since goToNextSurvialLevel looks up in one and reads from
// the other.
void GameDataManager::buildSurvivalOrder() {
    _survialLevelInfos = NSMutableDictionary::dictionaryWithCapacity(kSurvivalLevelCount);
    // loadAll may run more than once; without this the pairs would be appended again and the
    // positions would shift.
    _survivalPairs.clear();
    std::istringstream in(kSurvivalOrder);
    int32_t pack, level;
    while (in >> pack >> level) {
        char key[32];
        std::snprintf(key, sizeof key, "%d-%d", pack, level);
        // The size before the pair is appended is its own index: "0-0" gets 0, "1-1" gets 1 and
        // "2-0" gets 2.
        _survialLevelInfos->setObject(NSNumber::numberWithInt(static_cast<int>(_survivalPairs.size())), key);
        _survivalPairs.emplace_back(pack, level);
    }
}

int32_t GameDataManager::survialLevelNumberWith(int32_t pack, int32_t level) {
    // Makes the lookup work before loadAll, and also fills the pairs that goToNextSurvialLevel
    // reads afterwards.
    if (!_survialLevelInfos) buildSurvivalOrder();
    char key[32];
    std::snprintf(key, sizeof key, "%d-%d", pack, level);
    auto* n = dynamic_cast<NSNumber*>(_survialLevelInfos->objectForKey(key));
    // A pair outside the order answers 0, the same as the first level, so callers cannot tell the
    // two apart.
    return n ? n->intValue() : 0;
}

void GameDataManager::goToFirstSurvialLevel(int32_t& pack, int32_t& level) {
    pack = 0;
    level = 0;
}

void GameDataManager::goToNextSurvialLevel(int32_t& pack, int32_t& level) {
    const int32_t index = survialLevelNumberWith(pack, level);
    // Pack 2, level 0 is at index 2, so index 3 follows, which is pack 3, level 1. After the last
    // of the 64 pairs the order starts again at 0. An unknown pair counts as index 0 and leads to
    // index 1.
    const std::size_t next = static_cast<std::size_t>(index) + 1 >= _survivalPairs.size() ? 0 : static_cast<std::size_t>(index) + 1;
    pack = _survivalPairs[next].first;
    level = _survivalPairs[next].second;
}

// Null when there is no record, no entry for the level, or an entry that is not a number.
NSNumber* GameDataManager::getStarLevelInfoWithPack(int32_t pack, int32_t level) const {
    if (!_saveInfo || !_saveInfo->levelStarInfos()) return nullptr;
    return dynamic_cast<NSNumber*>(_saveInfo->levelStarInfos()->objectForKey(GameSaveInfos::levelStarInfosKey(pack, level)));
}

// The position in the list is the part type, so the order must not change: "sui" gives 2, the slot
// haveSuit asks about. Other names give -1.
int32_t GameDataManager::partTypeFrom(const std::string& name) {
    static const char* const kNames[] = {"hea", "clo", "sui", "gla", "hai", "eye"};
    for (int32_t i = 0; i < 6; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

std::string GameDataManager::clothesKey(int32_t partId) { return "clk" + std::to_string(partId); }

bool GameDataManager::haveSuit() const { return _saveInfo && _saveInfo->clothesCurrentWearing(2) != -1; }

bool GameDataManager::isOwnPart(int32_t partId) const {
    CCArray* parts = _saveInfo ? _saveInfo->ownParts() : nullptr;
    if (!parts) return false;
    // Entries that are not numbers are passed over rather than matched.
    for (uint32_t i = 0; i < parts->count(); ++i)
        if (auto* n = dynamic_cast<NSNumber*>(parts->objectAtIndex(i)); n && n->intValue() == partId) return true;
    return false;
}

// True means the part is in the record, whether or not the write succeeded. A part already owned
// is neither added twice nor saved again.
bool GameDataManager::ownPart(int32_t partId) {
    if (!_saveInfo) return false;
    if (isOwnPart(partId)) return true;
    if (!_saveInfo->ownParts()) _saveInfo->setOwnParts(CCArray::array());
    if (_saveInfo->ownParts()->count() >= GameSaveInfos::kMaxOwnParts) {
        platform::systemLog("Save: no room for another clothes part");
        return false;
    }
    _saveInfo->ownParts()->addObject(NSNumber::numberWithInt(partId));
    saveAll();
    return true;
}

// Gives the answer ownPart would give without changing anything, so that a purchase can ask before
// taking gold. A record with no list yet has room.
bool GameDataManager::canOwnPart(int32_t partId) const {
    if (!_saveInfo) return false;
    if (isOwnPart(partId)) return true;
    CCArray* parts = _saveInfo->ownParts();
    return !parts || parts->count() < GameSaveInfos::kMaxOwnParts;
}

bool GameDataManager::buyPart(int32_t partId, int64_t price) {
    if (!canOwnPart(partId)) {
        platform::systemLog("Save: no room for another clothes part; nothing bought");
        return false;
    }
    if (!canAffordGold(price)) return false;
    // Opened after the refusals. It joins the saves of spendGold and ownPart into one write, so
    // the file cannot hold the payment without the part.
    Transaction once(this);
    // Both answers were asked above: neither can refuse now, so the gold never goes without the part.
    return spendGold(price) && ownPart(partId);
}

// ---- Gold ------------------------------------------------------------------------------------------------------

int32_t GameDataManager::gold() const { return _saveInfo ? std::max(_saveInfo->_totalGoldCount, 0) : 0; }

// A negative price is refused, since subtracting it would add gold. With 100 gold a price of 100
// passes and 101 does not.
bool GameDataManager::canAffordGold(int64_t price) const { return price >= 0 && price <= gold(); }

int32_t GameDataManager::addGold(int64_t amount) {
    if (!_saveInfo || amount <= 0) return 0;
    const int32_t before = gold();
    // The amount is capped before the addition, so the 64-bit sum cannot overflow.
    _saveInfo->_totalGoldCount = static_cast<int32_t>(std::min<int64_t>(int64_t(before) + std::min<int64_t>(amount, kMaxGold), kMaxGold));
    saveAll();
    // Answers what was really added: 10 below the limit, a gift of 50 returns 10.
    return _saveInfo->_totalGoldCount - before;
}

bool GameDataManager::spendGold(int64_t price) {
    if (!_saveInfo || !canAffordGold(price)) return false;
    // The cast loses nothing, because an affordable price is at most gold(), itself an int32_t.
    // Starting from gold() also treats a negative stored total as 0.
    _saveInfo->_totalGoldCount = gold() - static_cast<int32_t>(price);
    saveAll();
    return true;
}

// ---- Store orders ----------------------------------------------------------------------------------------------

bool GameDataManager::addPendingOrder(const std::string& serial, const std::string& productId) {
    if (!_saveInfo || !StorePendingOrders::isValidEntry(serial, productId)) return false;
    // Here saveAll would answer true without writing, so its result could not show that the order
    // is on disk.
    if (inTransaction()) {
        platform::systemLog("store: an order cannot be recorded inside a transaction (it must be on disk before the payment)");
        return false;
    }
    if (!_saveInfo->pendingOrders()) _saveInfo->setPendingOrders(NSMutableDictionary::dictionary());
    NSMutableDictionary* orders = _saveInfo->pendingOrders();
    // Checked before the lookup, so a full table refuses even a serial it already holds.
    if (orders->count() >= GameSaveInfos::kMaxPendingOrders) {
        platform::systemLog("store: too many unanswered orders; no new payment starts");
        return false;
    }
    // Noted before the entry is set, so that a failed write removes only an entry this call
    // created.
    const bool known = orders->objectForKey(serial) != nullptr;
    orders->setObject(NSString::stringWithUTF8String(productId), serial);
    if (saveAll()) return true;
    // Not on disk: not kept either, so the payment does not start and nothing waits for it.
    if (!known) orders->removeObjectForKey(serial);
    return false;
}

std::optional<std::string> GameDataManager::pendingOrderProduct(std::string_view serial) const {
    NSMutableDictionary* orders = _saveInfo ? _saveInfo->pendingOrders() : nullptr;
    auto* product = orders ? dynamic_cast<NSString*>(orders->objectForKey(serial)) : nullptr;
    if (!product) return std::nullopt;
    // Answers a string of its own, which stays valid after the entry is removed from the table.
    return product->str();
}

std::size_t GameDataManager::pendingOrderCount() const {
    NSMutableDictionary* orders = _saveInfo ? _saveInfo->pendingOrders() : nullptr;
    return orders ? orders->count() : 0;
}

// Trades a pending order for its goods in a single write. False means the serial is unknown and
// grant was not called, so a second answer for the same order gives nothing.
bool GameDataManager::grantPendingOrder(const std::string& serial, const std::function<void(const std::string&)>& grant) {
    const std::optional<std::string> product = pendingOrderProduct(serial);
    if (!product) return false;
    // Keeps the manager alive if the grant ends it. Declared before the transaction, it is
    // destroyed after it, so the closing write still has a manager.
    Ref<GameDataManager> keep(this);
    Transaction once(this);
    // Out of the table first, so nothing the grant sets off can grant it again.
    _saveInfo->pendingOrders()->removeObjectForKey(serial);
    // Marks the write as due, so the removal reaches the file even when grant saves nothing.
    saveAll();
    if (grant) grant(*product);
    return true;
}

void GameDataManager::postBuyLife() {
    NSNotificationCenter::defaultCenter()->postNotificationName(kBuyLifeNotification, nullptr);
}

void GameDataManager::minusLife() {
    if (!_saveInfo) return;
    _saveInfo->propInfo()->lifeInfo()->minusValue();
    saveAll();
}

bool GameDataManager::addOneLife() {
    if (!_saveInfo || !canAffordGold(kOneLifePrice)) return false;
    {
        // The inner block ends the transaction before the notification, so observers run after the
        // payment and the life were written together, unless an outer transaction is still open.
        Transaction once(this);
        spendGold(kOneLifePrice);
        _saveInfo->propInfo()->lifeInfo()->addValue1();
        saveAll();
    }
    postBuyLife();
    return true;
}

// Takes no gold, unlike addOneLife; any payment is the caller's matter.
void GameDataManager::addFiveLife() {
    if (!_saveInfo) return;
    _saveInfo->propInfo()->lifeInfo()->addValue5();
    postBuyLife();
    saveAll();
}

void GameDataManager::setLifeUnlimited() {
    if (!_saveInfo) return;
    _saveInfo->propInfo()->lifeInfo()->setUnlimited();
    postBuyLife();
    saveAll();
}

bool GameDataManager::isLifeUnlimited() const { return _saveInfo && _saveInfo->propInfo()->lifeInfo()->isUnlimited(); }

bool GameDataManager::isNoLife() const {
    if (!_saveInfo) return false;
    LifeInfo* l = _saveInfo->propInfo()->lifeInfo();
    // Unlimited life counts as having life even when the counter stands at 0.
    return l->value() <= 0 && !l->isUnlimited();
}

// Goes through the shared manager and creates it if needed, but answers null until a record is
// loaded.
PropInfo* GameDataManager::getProInfo() {
    GameSaveInfos* s = singleton()->saveInfo();
    return s ? s->propInfo() : nullptr;
}

void GameDataManager::minuesRiseAgain() {
    if (!_saveInfo) return;
    _saveInfo->propInfo()->minusRiseAgain();
    saveAll();
}

void GameDataManager::addRiseAgain3() {
    if (!_saveInfo) return;
    _saveInfo->propInfo()->addRiseAgain3();
    saveAll();
}

bool GameDataManager::minusProp(int kind) {
    // A refused use changes nothing, so it is not saved either.
    if (!_saveInfo || !_saveInfo->propInfo()->minusProp(kind)) return false;
    saveAll();
    return true;
}

void GameDataManager::addProp3(int kind) {
    if (!_saveInfo) return;
    _saveInfo->propInfo()->addProp3(kind);
    saveAll();
}

void GameDataManager::recvSystemGifts(const NSDictionary* gift) { recvSystemGifts(Value::fromObject(gift)); }

// Takes a gift dictionary with an "id" and, under "p", amounts keyed by type number. Each entry is
// judged on its own, so a malformed one is skipped and the rest still count.
void GameDataManager::recvSystemGifts(const Value& gift) {
    if (!_saveInfo || !gift.isDictionary()) return;
    const std::optional<int64_t> id = giftNumber(gift["id"]);
    if (!id) return;  // no gift without an id
    // Ids are compared as text, so they are brought to one form first: the integer 12, the real
    // 12.0 and the text "12" all become "12".
    NSString* idText = NSString::stringWithFormat("%d", NSNumber::clampToInt(*id));
    if (!_saveInfo->lastSysGiftId()) _saveInfo->setLastSysGiftId(NSMutableArray::array());
    NSMutableArray* ids = _saveInfo->lastSysGiftId();
    if (!ids->containsObject(idText)) {
        // The newest kMaxGiftIds ids are kept, oldest first: the server is told those, and a long-time
        // player's oldest ids make room rather than the gifts stopping.
        ids->addObject(idText);
        while (ids->count() > GameSaveInfos::kMaxGiftIds) ids->removeObjectAtIndex(0);
    }
    // The gift's goods reach the file in one write.
    Transaction once(this);

    const Value& parts = gift["p"];
    if (parts.isDictionary()) {
        PropInfo* props = _saveInfo->propInfo();
        for (const auto& [typeText, amount] : parts.asDictionary()) {
            // The type is a dictionary key and so arrives as text; it goes through the same number
            // check as the amount.
            const std::optional<int64_t> type = giftNumber(Value(typeText));
            const std::optional<int64_t> n = giftNumber(amount);
            if (!type || !n || *n <= 0) continue;  // malformed or nothing to give
            // With the default cap an amount of 5000000 is cut to 1000000.
            const int64_t count = std::min<int64_t>(*n, gGiftCap);
            switch (*type) {
                case 1: addGold(count); break;
                case 2:
                    props->lifeInfo()->setValue(saturatingAdd(props->lifeInfo()->value(), count));
                    postBuyLife();
                    break;
                case 3:
                    setLifeUnlimited();
                    postBuyLife();
                    break;
                case 4: props->setRiseAgainCount(saturatingAdd(props->riseAgainCount(), count)); break;
                case 5: props->setZhadanCount(saturatingAdd(props->zhadanCount(), count)); break;
                case 6: props->setJiguangCount(saturatingAdd(props->jiguangCount(), count)); break;
                case 7: props->setChidouqiuCount(saturatingAdd(props->chidouqiuCount(), count)); break;
                // A type number not listed above gives nothing and does not stop the other
                // entries.
                default: break;
            }
        }
    }
    // Also reached when the gift brought no goods, since the id list may have changed.
    saveAlltoFile();
}

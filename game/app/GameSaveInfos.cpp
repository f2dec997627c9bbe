/*
 * Holds the player's progress, records, clothes, settings and pending orders, and turns them into
 * a keyed archive and back. Much of the state per world, level and clothes slot sits in one
 * dictionary, _allOtherInfos, under built text keys such as "lok_2-5", which typed getters and
 * setters hide. Values come from freshFill for a new game or from initWithCoder for a stored one,
 * and updateApp refills worlds according to the stored version. Many setters save at once, while
 * setOtherInfo, setLevelLock, setHouseName and the fill methods leave saving to the caller.
 * listPastItsLimit and outsidePart pick out content the game does not write itself.
 */
#include "GameSaveInfos.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "GameDataManager.h"
#include "KeyClothes.h"
#include "LifeInfo.h"
#include "NewGameModeReader.h"
#include "StorePendingOrders.h"
#include "platform/SystemLog.h"

namespace {

// The longest pattern used here, "spgold_%d-%d", needs at most 30 characters with two int32
// values, so 48 bytes suffice. snprintf would cut a longer key without notice, and two keys could
// then become one.
std::string format(const char* pattern, int a) {
    char buf[48];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}
std::string format(const char* pattern, int a, int b) {
    char buf[48];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

// Numbers stored as booleans, integers, reals or numeric texts all read as integers.
int32_t intOf(const NSObject* o) {
    // Null fails both casts and reads as 0, so callers cannot tell an absent entry from a stored
    // 0.
    if (auto* n = dynamic_cast<const NSNumber*>(o)) return n->intValue();
    if (auto* s = dynamic_cast<const NSString*>(o)) return s->intValue();
    return 0;
}

// The mutable cast comes first, because a mutable dictionary is also an NSDictionary and would be
// copied for nothing. The copy is autoreleased, so the caller has to keep it in an owning field.
// Any other class gives null, which each caller must be ready for.
NSMutableDictionary* mutableDictionaryOf(NSObject* o) {
    if (auto* m = dynamic_cast<NSMutableDictionary*>(o)) return m;
    if (auto* d = dynamic_cast<NSDictionary*>(o)) return static_cast<NSMutableDictionary*>(ccAutorelease(d->mutableCopy()));
    return nullptr;
}

NSMutableArray* mutableArrayOf(NSObject* o) {
    if (auto* m = dynamic_cast<NSMutableArray*>(o)) return m;
    if (auto* a = dynamic_cast<NSArray*>(o)) return static_cast<NSMutableArray*>(ccAutorelease(a->mutableCopy()));
    return nullptr;
}

CCArray* ccArrayOf(NSObject* o) {
    if (auto* c = dynamic_cast<CCArray*>(o)) return c;
    if (auto* a = dynamic_cast<NSArray*>(o)) return CCArray::arrayWithNSArray(a);
    return nullptr;
}

// The owned parts of a decoded record, each number once (the first of repeats kept, in order): a repeat
// would take a place a purchase needs.
CCArray* ownPartsOf(NSObject* o) {
    CCArray* a = ccArrayOf(o);
    if (!a) return nullptr;
    CCArray* out = CCArray::arrayWithCapacity(a->count());
    std::vector<int32_t> seen;
    for (uint32_t i = 0; i < a->count(); ++i) {
        NSObject* e = a->objectAtIndex(i);
        // Only numbers are compared; an entry of another class passes through and keeps its place.
        // The list 3, 2, 3 comes out as 3, 2 and the log reports one dropped part.
        if (auto* n = dynamic_cast<NSNumber*>(e)) {
            if (std::find(seen.begin(), seen.end(), n->intValue()) != seen.end()) continue;
            seen.push_back(n->intValue());
        }
        out->addObject(e);
    }
    if (out->count() < a->count()) platform::systemLogf("Save: %u repeated clothes parts dropped", a->count() - out->count());
    return out;
}

bool ccArrayHoldsNumber(const CCArray* a, int32_t value) {
    if (!a) return false;
    for (uint32_t i = 0; i < a->count(); ++i)
        if (auto* n = dynamic_cast<NSNumber*>(a->objectAtIndex(i)); n && n->intValue() == value) return true;
    return false;
}

bool isGoldLevel(int32_t pack, int32_t level) { return NewGameModeReader::isGoldModeWithPack(pack, level); }

// The pending orders of a decoded record: the text entries that are orders of a sold product; nil for none.
NSMutableDictionary* pendingOrdersOf(NSObject* o) {
    auto* d = dynamic_cast<NSDictionary*>(o);
    // Null rather than an empty dictionary, so that encodeWithCoder leaves the key out again for a
    // save that had no orders.
    if (!d) return nullptr;
    NSMutableDictionary* out = NSMutableDictionary::dictionaryWithCapacity(d->count());
    std::size_t dropped = 0;
    for (const auto& [serial, value] : *d) {
        auto* product = dynamic_cast<const NSString*>(value.get());
        if (product && StorePendingOrders::isValidEntry(serial, product->str())) out->setObject(value.get(), serial);
        else ++dropped;
    }
    if (dropped > 0) platform::systemLogf("Save: %zu pending orders that name no sold product dropped", dropped);
    return out;
}

// A whole number as "%d" writes it (no sign, no leading zero) from 0 to `last`, at the front of `text`;
// the rest of the text is left in it.
bool takeIndex(std::string_view& text, int last) {
    // Counting stops at four digits, so the value cannot pass 9999 or overflow. A fifth digit
    // stays in the text, where the callers' test for an empty rest or a '-' refuses the key.
    std::size_t digits = 0;
    while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // "0" passes, "00" and "07" do not. With a last of 24, "12-3" succeeds and leaves "-3"; "25"
    // fails. On failure the text is left as it was.
    if (digits == 0 || (digits > 1 && text[0] == '0')) return false;
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 10 + (text[i] - '0');
    if (value > last) return false;
    text.remove_prefix(digits);
    return true;
}

std::optional<std::string> pastLimit(const char* name, std::size_t count, std::size_t limit, const char* what = "entries") {
    // A list exactly at its limit passes. With a limit of 50, 51 parts would give "ownParts holds
    // 51 entries: at most 50".
    if (count <= limit) return std::nullopt;
    return std::string(name) + " holds " + std::to_string(count) + " " + what + ": at most " + std::to_string(limit);
}

constexpr const char* kForeignKeys = "keys the game does not write";

// The entries of a keyed list that are not the game's own (its key, or its value, of another shape).
template <class IsOwn>
std::size_t foreignEntries(const NSDictionary* d, IsOwn isOwn) {
    // isOwn gets the key and the value, so each caller chooses how strict to be: listPastItsLimit
    // judges by the key alone, outsidePart by both.
    std::size_t foreign = 0;
    if (d)
        for (const auto& [key, value] : *d) foreign += isOwn(key, value.get()) ? 0 : 1;
    return foreign;
}
template <class IsOwn>
void copyForeignEntries(const NSDictionary* from, NSMutableDictionary* to, IsOwn isOwn) {
    if (from)
        for (const auto& [key, value] : *from)
            if (!isOwn(key, value.get())) to->setObject(value.get(), key);
}

// The shapes of the values the game writes, for which the save file keeps room (SaveRoom.h).
bool isNumber(const NSObject* o) { return dynamic_cast<const NSNumber*>(o) != nullptr; }
// An int32 as "%d" writes it: a minus at most and 1 to 10 digits.
bool isIntText(const NSObject* o) {
    auto* s = dynamic_cast<const NSString*>(o);
    if (!s) return false;
    std::string_view t = s->str();
    // One minus is taken off, then 1 to 10 digits must remain, so "-" and "--5" fail. This checks
    // the shape and not the value: "9999999999" passes although it exceeds an int32.
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    if (t.empty() || t.size() > 10) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}
// A stage's record as recordWorldBest and the server merge write it: a mutable dictionary of at most "l",
// "c" and "t", numbers or (for "l") the running number as a text of digits.
bool isScoreRecord(const NSObject* o) {
    auto* d = dynamic_cast<const NSMutableDictionary*>(o);
    if (!d || d->count() > 3) return false;
    for (const auto& [key, value] : *d) {
        if (key != "l" && key != "c" && key != "t") return false;
        if (isNumber(value.get())) continue;
        auto* text = dynamic_cast<const NSString*>(value.get());
        // isIntText has to come first: it is false for a null or empty text, so size() and [0] are
        // only reached with at least one character there.
        if (key != "l" || !isIntText(text) || text->str().size() > 3 || text->str()[0] == '-') return false;
    }
    return true;
}
// Key and value must both fit. A valid level key that holds a text instead of a number counts as
// foreign.
bool ownLevelStars(const std::string& key, const NSObject* value) { return GameSaveInfos::isLevelRecordKey(key) && isNumber(value); }
bool ownScoreRecord(const std::string& key, const NSObject* value) {
    return GameSaveInfos::isLevelRecordKey(key) && isScoreRecord(value);
}
bool ownAchievement(const std::string& key, const NSObject* value) {
    return GameSaveInfos::isAchievementKey(key) && dynamic_cast<const AchievementInfo*>(value);
}
bool ownOtherInfo(const std::string& key, const NSObject* value) { return GameSaveInfos::isOwnOtherKey(key) && isNumber(value); }
bool ownPendingOrder(const std::string& serial, const NSObject* value) {
    auto* product = dynamic_cast<const NSString*>(value);
    return product && StorePendingOrders::isValidEntry(serial, product->str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Achievements and score records

void AchievementInfo::encodeWithCoder(NSCoder* c) {
    // Despite their names the three fields are int32 states, which the setAchievement methods
    // raise with std::max, so they are stored as integers and not as booleans.
    c->encodeInt32(isCombo, "key_isCombo");
    c->encodeInt32(isGetAllStars, "key_isGetAllStars");
    c->encodeInt32(isNoGold, "key_isNoGold");
}

bool AchievementInfo::initWithCoder(NSCoder* c) {
    isCombo = c->decodeInt32ForKey("key_isCombo");
    isGetAllStars = c->decodeInt32ForKey("key_isGetAllStars");
    isNoGold = c->decodeInt32ForKey("key_isNoGold");
    return true;
}

namespace ScoreInfo {
void setLevel(NSMutableDictionary* record, int32_t level, int32_t score, int32_t star) {
    if (!record) return;
    // The running number goes in as a text and the other two as numbers. intOf reads either form,
    // so a record whose "l" is a number gives the same level.
    record->setObject(NSString::stringWithFormat("%d", level), "l");
    record->setObject(NSNumber::numberWithInt(score), "c");
    record->setObject(NSNumber::numberWithInt(star), "t");
}
int32_t getLevel(const NSDictionary* record) { return record ? intOf(record->objectForKey("l")) : 0; }
int32_t getScore(const NSDictionary* record) { return record ? intOf(record->objectForKey("c")) : 0; }
int32_t getStar(const NSDictionary* record) { return record ? intOf(record->objectForKey("t")) : 0; }
// The sign is the reverse of a usual compare: -1 means that record has the higher score, so 500
// against 300 gives -1. Stars and level play no part, and a null record counts as score 0.
int compareWithInfo(const NSDictionary* record, const NSDictionary* other) {
    const int32_t a = getScore(record), b = getScore(other);
    return a > b ? -1 : (a == b ? 0 : 1);
}
}  // namespace ScoreInfo

// ---------------------------------------------------------------------------------------------------
// The record

bool GameSaveInfos::init() {
    // These numbers reserve room and are not limits; listPastItsLimit checks those. _propInfo and
    // _pendingOrders are not made here, so whoever fills a new record has to set them.
    _levelStarInfos = NSMutableDictionary::dictionaryWithCapacity(80);
    _nm_levelStarInfos = NSMutableDictionary::dictionaryWithCapacity(80);
    _achievementInfos = NSMutableDictionary::dictionaryWithCapacity(10);
    _allOtherInfos = NSMutableDictionary::dictionaryWithCapacity(100);
    _ownParts = CCArray::arrayWithCapacity(50);
    _recvGifts = CCArray::arrayWithCapacity(10);
    _lastSysGiftId = NSMutableArray::arrayWithCapacity(1);
    _isCanShowRedeem = false;
    return true;
}

// The key texts are the save format. Each must match its twin in initWithCoder letter for letter,
// odd spellings such as "survial" and "lastseleted" included; a corrected key would no longer find
// the value in existing saves.
void GameSaveInfos::encodeWithCoder(NSCoder* c) {
    c->encodeInt32(_maxUnlockWorld, "key_gsv_maxunlockworld");
    c->encodeInt32(_totalGoldCount, "key_gsv_goldcount");
    c->encodeInt32(_selectedBonus, "key_selectvipbonus");
    c->encodeObject(_levelStarInfos, "key_gsv_lvstarinfos");
    c->encodeInt32(lastPlayedWorld, "key_gsv_last_play_world");
    c->encodeObject(_ownParts, "key_gsv_own_parts");
    c->encodeObject(_houseName, "key_gsv_house_name");
    c->encodeBool(_askInputHouseName, "key_gsv_ask_input_house_name");
    c->encodeInt32(houseHelp, "key_gsv_house_help_state");
    c->encodeBool(soundEnable, "key_gsv_sound_enable");
    c->encodeBool(musicEnable, "key_gsv_music_enable");
    c->encodeBool(freshToClothes, "key_gsv_fresh_to_clothes");
    c->encodeInt32(loadingHelpID, "key_gsv_loading_help_id");
    c->encodeBool(_survialUnlock, "key_gsv_survial_unlock");
    c->encodeObject(_allOtherInfos, "key_gsv_all_other_fucking_infos");
    c->encodeInt32(version, "key_gsv_version");
    c->encodeObject(_propInfo, "key_prop_info");
    c->encodeObject(_nm_levelStarInfos, "key_gsv_nm_levelstarinfos");
    c->encodeObject(_achievementInfos, "key_gsv_nm_achievementInfos");
    c->encodeInt32(_nm_maxUnlockLevel, "key_gsv_nm_maxunlocklevel");
    c->encodeInt32(_nm_lastSeletedLevel, "key_gsv_nm_lastseletedlevel");
    c->encodeObject(_lastSysGiftId, "key_gsv_last_sys_giftid");
    c->encodeObject(_recvGifts, "key_gsv_recv_gifts");
    if (_pendingOrders) c->encodeObject(_pendingOrders, "key_gsv_pending_orders");
}

bool GameSaveInfos::initWithCoder(NSCoder* c) {
    _maxUnlockWorld = c->decodeInt32ForKey("key_gsv_maxunlockworld");
    _totalGoldCount = c->decodeInt32ForKey("key_gsv_goldcount");
    _selectedBonus = c->decodeInt32ForKey("key_selectvipbonus");
    // There is no replacement here when the stored object is no dictionary, so _levelStarInfos can
    // be null after a load. Readers have to check it, and fillCompensation and recordClassicStars
    // create it before they write. The same holds for _ownParts and _allOtherInfos.
    _levelStarInfos = mutableDictionaryOf(c->decodeObjectForKey("key_gsv_lvstarinfos"));
    lastPlayedWorld = c->decodeInt32ForKey("key_gsv_last_play_world");
    _ownParts = ownPartsOf(c->decodeObjectForKey("key_gsv_own_parts"));
    _houseName = c->decodeObjectOfClass<NSString>("key_gsv_house_name");
    _askInputHouseName = c->decodeBoolForKey("key_gsv_ask_input_house_name");
    houseHelp = c->decodeInt32ForKey("key_gsv_house_help_state");
    soundEnable = c->decodeBoolForKey("key_gsv_sound_enable");
    musicEnable = c->decodeBoolForKey("key_gsv_music_enable");
    freshToClothes = c->decodeBoolForKey("key_gsv_fresh_to_clothes");
    loadingHelpID = c->decodeInt32ForKey("key_gsv_loading_help_id");
    _survialUnlock = c->decodeBoolForKey("key_gsv_survial_unlock");
    _allOtherInfos = mutableDictionaryOf(c->decodeObjectForKey("key_gsv_all_other_fucking_infos"));
    version = c->decodeInt32ForKey("key_gsv_version");
    _propInfo = c->decodeObjectOfClass<PropInfo>("key_prop_info");
    // A save without prop info gets the same start values that freshFill gives a new game.
    if (!_propInfo) _propInfo = PropInfo::infoFirst();
    _nm_levelStarInfos = mutableDictionaryOf(c->decodeObjectForKey("key_gsv_nm_levelstarinfos"));
    if (!_nm_levelStarInfos) _nm_levelStarInfos = NSMutableDictionary::dictionary();
    _achievementInfos = mutableDictionaryOf(c->decodeObjectForKey("key_gsv_nm_achievementInfos"));
    if (!_achievementInfos) _achievementInfos = NSMutableDictionary::dictionary();
    _nm_maxUnlockLevel = c->decodeInt32ForKey("key_gsv_nm_maxunlocklevel");
    _nm_lastSeletedLevel = c->decodeInt32ForKey("key_gsv_nm_lastseletedlevel");
    _lastSysGiftId = mutableArrayOf(c->decodeObjectForKey("key_gsv_last_sys_giftid"));
    if (!_lastSysGiftId) _lastSysGiftId = NSMutableArray::array();
    _recvGifts = ccArrayOf(c->decodeObjectForKey("key_gsv_recv_gifts"));
    if (!_recvGifts) _recvGifts = CCArray::array();
    // This flag is not archived, so it is false again after each load.
    _isCanShowRedeem = false;
    _pendingOrders = pendingOrdersOf(c->decodeObjectForKey("key_gsv_pending_orders"));
    return true;
}

// Returns a message for the first list past its limit, or nullopt. In the keyed lists only foreign
// keys count, because the game's own keys are bounded by their patterns; plain arrays and the
// pending orders are counted whole.
std::optional<std::string> GameSaveInfos::listPastItsLimit() const {
    auto count = [](const auto& container) -> std::size_t { return container ? container->count() : 0; };
    auto foreignKeys = [](const NSDictionary* d, auto isOwnKey) {
        return foreignEntries(d, [&](const std::string& key, const NSObject*) { return isOwnKey(key); });
    };
    // All eight checks run while the list is built, before the loop looks at the first, so the
    // order decides only which message is returned.
    for (auto found : {pastLimit("levelStarInfos", foreignKeys(_levelStarInfos, isLevelRecordKey), kMaxForeignLevelRecords, kForeignKeys),
                       pastLimit("ownParts", count(_ownParts), kMaxOwnParts),
                       pastLimit("allOtherInfos", foreignOtherInfoCount(), kMaxOtherInfos, kForeignKeys),
                       pastLimit("nm_levelStarInfos", foreignKeys(_nm_levelStarInfos, isLevelRecordKey), kMaxForeignLevelRecords, kForeignKeys),
                       pastLimit("achievementInfos", foreignKeys(_achievementInfos, isAchievementKey), kMaxForeignAchievements, kForeignKeys),
                       pastLimit("lastSysGiftId", count(_lastSysGiftId), kMaxGiftIds),
                       pastLimit("recvGifts", count(_recvGifts), kMaxRecvGifts),
                       pastLimit("pendingOrders", count(_pendingOrders), kMaxPendingOrders)})
        if (found) return found;
    return std::nullopt;
}

// Builds a separate record that holds only what falls outside the shapes the game writes. Numbers
// and switches such as gold, locks or sound are not carried over, so the result is no copy to play
// on.
GameSaveInfos* GameSaveInfos::outsidePart() const {
    GameSaveInfos* o = create();
    copyForeignEntries(_levelStarInfos, o->_levelStarInfos, ownLevelStars);
    copyForeignEntries(_nm_levelStarInfos, o->_nm_levelStarInfos, ownScoreRecord);
    copyForeignEntries(_achievementInfos, o->_achievementInfos, ownAchievement);
    copyForeignEntries(_allOtherInfos, o->_allOtherInfos, ownOtherInfo);
    // init makes no order dictionary, and copyForeignEntries writes to its target without a null
    // check, so it has to exist first. Since it is then not null, encodeWithCoder writes its key
    // even when it stays empty.
    o->_pendingOrders = NSMutableDictionary::dictionary();
    copyForeignEntries(_pendingOrders, o->_pendingOrders, ownPendingOrder);
    // Part ids are stored as numbers, so an entry of another class is foreign. The null test sits
    // in the loop condition because a loaded record may have no list.
    for (uint32_t i = 0; _ownParts && i < _ownParts->count(); ++i)
        if (!isNumber(_ownParts->objectAtIndex(i))) o->_ownParts->addObject(_ownParts->objectAtIndex(i));
    for (std::size_t i = 0; _lastSysGiftId && i < _lastSysGiftId->count(); ++i)
        if (!isIntText(_lastSysGiftId->objectAtIndex(i))) o->_lastSysGiftId->addObject(_lastSysGiftId->objectAtIndex(i));
    // Both records now hold the same array: an entry added through one shows up in the other.
    o->_recvGifts = _recvGifts;  // the game never writes the gifts received
    // A name within the limit is the game's own and is left out; only a longer one is carried, in
    // full.
    if (_houseName && _houseName->length() > kMaxHouseNameUnits) o->_houseName = _houseName;
    o->_propInfo = obelCreate<PropInfo>();  // every count 0
    o->_propInfo->setLifeInfo(obelCreate<LifeInfo>([](LifeInfo* l) { return l->initWithValue(0, nullptr, false, nullptr); }));
    return o;
}

// Writers come through here, since the dictionary can be null after a load. The const readers test
// for null themselves and create nothing.
NSMutableDictionary* GameSaveInfos::others() {
    if (!_allOtherInfos) _allOtherInfos = NSMutableDictionary::dictionaryWithCapacity(100);
    return _allOtherInfos;
}

bool GameSaveInfos::isOwnOtherKey(std::string_view key) {
    // A matching prefix is cut off the key, while a failed match leaves the key whole, so the
    // tests below can try one prefix after another.
    auto prefixed = [&key](std::string_view prefix) {
        if (key.substr(0, prefix.size()) != prefix) return false;
        key.remove_prefix(prefix.size());
        return true;
    };
    const int lastWorld = kWorldCount - 1, lastLevel = kLevelsPerWorld - 1;
    if (prefixed("lok_") || prefixed("spgold_")) {
        // "lok_2-5" passes as world 2, '-', level 5 with nothing left over; "lok_2" and "lok_2-5x"
        // fail. The empty test must come before front(), which is undefined on an empty view.
        if (!takeIndex(key, lastWorld) || key.empty() || key.front() != '-') return false;
        key.remove_prefix(1);
        return takeIndex(key, lastLevel) && key.empty();
    }
    if (prefixed("housestate_") || prefixed("lastpllv_")) return takeIndex(key, lastWorld) && key.empty();
    if (prefixed("girlwearing_")) return takeIndex(key, kClothesSlots - 1) && key.empty();
    return false;
}

// takeIndex accepts "0", but running numbers start at 1, so that key is refused separately.
bool GameSaveInfos::isLevelRecordKey(std::string_view key) {
    return key != "0" && takeIndex(key, static_cast<int>(kMaxLevelRecords)) && key.empty();
}

// Achievements are keyed by the plain pack number, which starts at 0, so unlike a level record "0"
// is valid here.
bool GameSaveInfos::isAchievementKey(std::string_view key) { return takeIndex(key, kWorldCount - 1) && key.empty(); }

std::size_t GameSaveInfos::foreignOtherInfoCount() const {
    return foreignEntries(_allOtherInfos, [](const std::string& key, const NSObject*) { return isOwnOtherKey(key); });
}

// An absent key reads as 0, which the callers take as an open level, no gold or house state 0.
int32_t GameSaveInfos::otherInfo(const std::string& key) const {
    return _allOtherInfos ? intOf(_allOtherInfos->objectForKey(key)) : 0;
}

// A null value removes the entry. Nothing is saved here, so that a fill can write hundreds of
// entries without a save for each; single setters call save() themselves.
void GameSaveInfos::setOtherInfo(const std::string& key, NSObject* value) {
    if (value) others()->setObject(value, key);
    else others()->removeObjectForKey(key);
}

// Puts a world back to its start: no level played, the first level open, the others locked and the
// gold levels filled with their default gold. Entries already there are overwritten.
void GameSaveInfos::fillWorld(int32_t world, bool resetHouse) {
    if (resetHouse) setOtherInfo(format("housestate_%d", world), NSNumber::numberWithInt(0));
    setOtherInfo(format("lastpllv_%d", world), NSNumber::numberWithInt(-1));
    setOtherInfo(format("lok_%d-0", world), NSNumber::numberWithBool(false));
    // Starts at 1 because level 0 has just been opened; a start at 0 would lock it and leave the
    // world without an open level.
    for (int32_t level = 1; level < kLevelsPerWorld; ++level) {
        if (isGoldLevel(world, level))
            setOtherInfo(format("spgold_%d-%d", world, level), NSNumber::numberWithInt(defaultGoldOfSpecialLevel(world, level)));
        setOtherInfo(format("lok_%d-%d", world, level), NSNumber::numberWithBool(true));
    }
}

// Level stars, stage records, achievements, gifts and pending orders are not touched. They are
// empty afterwards only if the record was empty there before, as it is straight after init.
void GameSaveInfos::freshFill() {
    _maxUnlockWorld = 0;
    _totalGoldCount = 200;
    _selectedBonus = 0;
    lastPlayedWorld = 0;
    _houseName = NSString::string();
    _askInputHouseName = true;
    houseHelp = 0;
    soundEnable = true;
    musicEnable = true;
    freshToClothes = true;
    loadingHelpID = 2;
    _survialUnlock = false;
    version = kCurrentVersion;
    _nm_maxUnlockLevel = 1;
    _nm_lastSeletedLevel = 1;
    _propInfo = PropInfo::infoFirst();
    for (int32_t world = 0; world < kWorldCount; ++world) fillWorld(world, true);
    // The list can be null in a record that came from initWithCoder.
    if (!_ownParts) _ownParts = CCArray::arrayWithCapacity(50);
    for (int32_t slot = 0; slot < kClothesSlots; ++slot) {
        // By the defaults, slots 1, 4 and 5 wear parts 0, 3 and 2, which also become owned. Slots
        // 0, 2 and 3 get -1, which stands for no part and must not enter the owned list.
        const int32_t part = defaultIDOfPart(slot);
        setOtherInfo(format("girlwearing_%d", slot), NSNumber::numberWithInt(part));
        // A second fill (the compensation runs two) does not own a part twice.
        if (part != -1 && !ccArrayHoldsNumber(_ownParts, part)) _ownParts->addObject(NSNumber::numberWithInt(part));
    }
}

// Opens every level of the first `worlds` worlds. Gold levels get their default gold, the others
// the star number of their world. starsOfWorld must hold at least `worlds` entries, as its length
// cannot be checked here.
void GameSaveInfos::fillCompensation(int32_t worlds, const int32_t* starsOfWorld) {
    if (!_levelStarInfos) _levelStarInfos = NSMutableDictionary::dictionaryWithCapacity(80);
    for (int32_t world = 0; world < worlds; ++world) {
        setOtherInfo(format("housestate_%d", world), NSNumber::numberWithInt(2));
        setOtherInfo(format("lastpllv_%d", world), NSNumber::numberWithInt(24));
        for (int32_t level = 0; level < kLevelsPerWorld; ++level) {
            setOtherInfo(format("lok_%d-%d", world, level), NSNumber::numberWithBool(false));
            if (isGoldLevel(world, level))
                setOtherInfo(format("spgold_%d-%d", world, level), NSNumber::numberWithInt(defaultGoldOfSpecialLevel(world, level)));
            else
                _levelStarInfos->setObject(NSNumber::numberWithInt(starsOfWorld[world]), levelStarInfosKey(world, level));
        }
    }
}

void GameSaveInfos::freshFillforiOS7fix() {
    // The fresh fill has to run first: it locks the levels and sets the start values, so run later
    // it would undo everything below.
    freshFill();
    _maxUnlockWorld = 6;
    _totalGoldCount = 5200;
    lastPlayedWorld = 7;
    // One entry per world, read by index: the length must match the count given to
    // fillCompensation.
    static const int32_t kStars[] = {3, 3, 3, 2, 1, 1, 1};
    fillCompensation(7, kStars);
}

void GameSaveInfos::freshFillforTest() {
    freshFill();
    _maxUnlockWorld = 7;
    _totalGoldCount = 1200;
    lastPlayedWorld = 8;
    static const int32_t kStars[] = {3, 3, 3, 3, 1, 1, 1, 1};
    fillCompensation(8, kStars);
}

// Worlds below the version's world number keep their state; that world and those after it start
// anew. If the number is 8 of 10 worlds, worlds 8 and 9 are refilled. The caller has to save
// afterwards.
void GameSaveInfos::updateApp() {
    const int32_t w = versionWorldNumber(version);
    if (w <= kWorldCount - 1) {
        // A damaged negative version resets every world, not keys of negative worlds.
        for (int32_t i = std::max(w, 0); i < kWorldCount; ++i) {
            // State 1 goes only to the version's world, and only if the player had unlocked
            // exactly up to it. fillWorld is told to leave the house alone, because it would set
            // this back to 0.
            setOtherInfo(format("housestate_%d", i), NSNumber::numberWithInt(i == w && w == _maxUnlockWorld ? 1 : 0));
            fillWorld(i, false);
        }
    }
    version = kCurrentVersion;
}

// A level without an entry counts as open, because a missing key reads as 0.
bool GameSaveInfos::levelIsLockPack(int32_t pack, int32_t level) const {
    return otherInfo(format("lok_%d-%d", pack, level)) != 0;
}

void GameSaveInfos::setLevelLock(bool lock, int32_t pack, int32_t level) {
    // Only a locked level is changed, so a call with lock true can never close an open one. No
    // save happens here, unlike in setLastPlay.
    if (levelIsLockPack(pack, level)) setOtherInfo(format("lok_%d-%d", pack, level), NSNumber::numberWithBool(lock));
}

int32_t GameSaveInfos::lastPlayLevelOf(int32_t world) const {
    // The stored number is limited when it is read: 99 becomes the last level of the world, and -1
    // stays as fillWorld wrote it. A missing entry gives 0, the first level.
    return std::clamp(otherInfo(format("lastpllv_%d", world)), -1, kLevelsPerWorld - 1);
}

void GameSaveInfos::setLastPlay(int32_t level, int32_t world) {
    setOtherInfo(format("lastpllv_%d", world), NSNumber::numberWithInt(level));
    save();
}

int32_t GameSaveInfos::specialLevelGold(int32_t pack, int32_t level) const {
    return otherInfo(format("spgold_%d-%d", pack, level));
}

void GameSaveInfos::setSpecialLevelGold(int32_t gold, int32_t pack, int32_t level) {
    // Negative gold is stored as 0, which isPackNoGold takes as a level with none left.
    setOtherInfo(format("spgold_%d-%d", pack, level), NSNumber::numberWithInt(std::max(gold, 0)));
    save();
}

int32_t GameSaveInfos::houseState(int32_t floor) const { return otherInfo(format("housestate_%d", floor)); }

void GameSaveInfos::sethouseState(int32_t state, int32_t floor) {
    setOtherInfo(format("housestate_%d", floor), NSNumber::numberWithInt(state));
    save();
}

// A missing entry reads as 0, which is a real part id (the default of slot 1) and not the -1 for
// no part. freshFill therefore writes an entry for each slot.
int32_t GameSaveInfos::clothesCurrentWearing(int32_t slot) const { return otherInfo(format("girlwearing_%d", slot)); }

void GameSaveInfos::setCurrentWearingClothes(int32_t partId, int32_t slot) {
    setOtherInfo(format("girlwearing_%d", slot), NSNumber::numberWithInt(partId));
    save();
}

std::string GameSaveInfos::levelStarInfosKey(int32_t pack, int32_t level) {
    // The product is taken in 64 bits so that a large pack cannot overflow. With 25 levels a
    // world, pack 2 and level 4 give 2 * 25 + 4 + 1 = "55". The 1 makes keys start at "1", as
    // isLevelRecordKey expects. Neither argument is range-checked.
    return std::to_string(int64_t(pack) * kLevelsPerWorld + level + 1);
}

int32_t GameSaveInfos::defaultIDOfPart(int32_t slot) {
    // -1 marks a slot without a default part; a slot out of range gives the same answer.
    static const int32_t kDefaults[kClothesSlots] = {-1, 0, -1, -1, 3, 2};
    return slot >= 0 && slot < kClothesSlots ? kDefaults[slot] : -1;
}

// These are the slots whose default in defaultIDOfPart is -1. The other three have a default part,
// so the two methods have to be changed together.
bool GameSaveInfos::isRemoveablePart(int32_t slot) { return slot == 0 || slot == 2 || slot == 3; }

int32_t GameSaveInfos::defaultGoldOfSpecialLevel(int32_t pack, int32_t level) {
    NewGameModeInfo* info = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    return info ? info->gold() : 0;
}

int32_t GameSaveInfos::keyClothes(int32_t world, int32_t level) {
    // The world indexes the table and so needs this check. The level is only compared with the
    // listed ones, so an odd value simply finds nothing and gives 0.
    if (world < 0 || world >= kWorldCount) return 0;
    for (std::size_t k = 0; k < std::size(kKeyClothesLevels); ++k)
        if (kKeyClothesLevels[k] == level) return kKeyClothes[world][k];
    return 0;
}

bool GameSaveInfos::wearingKeyClothes(int32_t world, int32_t level) const {
    const int32_t key = keyClothes(world, level);
    for (int32_t slot = 0; slot < kClothesSlots; ++slot)
        if (clothesCurrentWearing(slot) == key) return true;
    return false;
}

int32_t GameSaveInfos::getTotalStars() const {
    // Summing in 64 bits keeps large numbers from a damaged record from overflowing on the way.
    // Only the stage records count here; the classic stars in _levelStarInfos are not included.
    int64_t total = 0;
    if (_nm_levelStarInfos)
        for (const auto& [key, record] : *_nm_levelStarInfos)
            total += ScoreInfo::getStar(dynamic_cast<const NSDictionary*>(record.get()));
    return saturatingAdd(0, total);
}

// Asking is enough to create the entry, so this cannot serve as a mere test for one. An object of
// another class under the key is replaced by a new achievement.
AchievementInfo* GameSaveInfos::getAchievementWithPack(int32_t pack) {
    if (!_achievementInfos) _achievementInfos = NSMutableDictionary::dictionary();
    const std::string key = std::to_string(pack);
    if (auto* a = dynamic_cast<AchievementInfo*>(_achievementInfos->objectForKey(key))) return a;
    AchievementInfo* a = AchievementInfo::create();
    _achievementInfos->setObject(a, key);
    return a;
}

bool GameSaveInfos::isGetPackAllStarsWithPack(int32_t pack) const {
    for (int32_t level = 0; level < kLevelsPerWorld; ++level) {
        // Gold levels are passed over because they are judged by their gold, in isPackNoGold. Each
        // other level needs exactly 3 stars; one without a record reads as 0 and ends the search.
        if (isGoldLevel(pack, level)) continue;
        NSObject* record = _nm_levelStarInfos ? _nm_levelStarInfos->objectForKey(levelStarInfosKey(pack, level)) : nullptr;
        if (ScoreInfo::getStar(dynamic_cast<NSDictionary*>(record)) != 3) return false;
    }
    return true;
}

// A pack without gold levels also returns true, since nothing in it can have gold left.
bool GameSaveInfos::isPackNoGold(int32_t pack) const {
    for (int32_t level = 0; level < kLevelsPerWorld; ++level)
        if (isGoldLevel(pack, level) && specialLevelGold(pack, level) > 0) return false;
    return true;
}

void GameSaveInfos::setAchievementComboWithPack(int32_t pack, int32_t state) {
    AchievementInfo* a = getAchievementWithPack(pack);
    // The state only ever rises: with 2 stored, a call with 1 keeps 2. The two methods below
    // follow the same rule.
    a->isCombo = std::max(a->isCombo, state);
    save();
}

void GameSaveInfos::setAchievementGetAllStarsWithPack(int32_t pack, int32_t state) {
    // The condition is tested here, so callers need not know whether the pack is complete. If it
    // is not, no achievement entry is made and nothing is saved.
    if (!isGetPackAllStarsWithPack(pack)) return;
    AchievementInfo* a = getAchievementWithPack(pack);
    a->isGetAllStars = std::max(a->isGetAllStars, state);
    save();
}

void GameSaveInfos::setAchievementNoGoldWithPack(int32_t pack, int32_t state) {
    // The gold is read from the stored entries, so the last setSpecialLevelGold must come before
    // this call, or the pack still counts as having gold.
    if (!isPackNoGold(pack)) return;
    AchievementInfo* a = getAchievementWithPack(pack);
    a->isNoGold = std::max(a->isNoGold, state);
    save();
}

void GameSaveInfos::setTotalGoldCount(int32_t v) {
    _totalGoldCount = v;
    save();
}

void GameSaveInfos::setAskInputHouseName(bool v) {
    _askInputHouseName = v;
    save();
}

void GameSaveInfos::setSelectedBonus(int32_t v) {
    _selectedBonus = v;
    save();
}

void GameSaveInfos::setHouseName(const NSString* name) {
    // copy() returns an object the caller owns, and adopt takes that ownership over without a
    // second retain, which would leak it. Later changes to the caller's string do not reach the
    // record. A null name clears the field, and saving is left to the caller.
    _houseName = name ? Ref<NSString>::adopt(static_cast<NSString*>(name->copy())) : Ref<NSString>();
}

// saveAll is not told which record called it. A setter used on a detached record, such as one from
// outsidePart, still starts a save but does not hand that record over.
void GameSaveInfos::save() const { GameDataManager::singleton()->saveAll(); }

/*
 * Keeps the game's records and switches in the user defaults on top of DefaultDataEngine. Records
 * go through GameArchive to bytes and back, so a change to a record got from here is lost until
 * the matching setter stores it. The start props also stay in memory: `getPropInfo` leaves them in
 * `_gamePropInfo`, and `savePropInfo` writes that object back.
 */
#include "MorvantSettingEngine.h"

#include "GameArchive.h"
#include "support/NSArray.h"
#include "support/NSString.h"

namespace {

// An empty archive becomes a null Value, the same as the setters store for a nil record.
Value archivedValue(NSObject* record) {
    const std::vector<uint8_t> bytes = GameArchive::archive(record);
    return bytes.empty() ? Value() : Value::data(bytes.data(), bytes.size());
}

template <class T>
T* decodedRecord(const Value& v) {
    // A missing key or a value of another type ends here, before `asData` is used.
    if (!v.isData()) return nullptr;
    return GameArchive::unarchive<T>(v.asData());
}

}  // namespace

MorvantSettingEngine* MorvantSettingEngine::sharedEngine() {
    if (auto* e = dynamic_cast<MorvantSettingEngine*>(sharedSlot())) return e;
    auto* e = new MorvantSettingEngine();
    // The engine is installed only after `init`, so nothing called from there may ask for
    // `sharedEngine`: it would start building another.
    e->init();
    installShared(e);
    return e;
}

bool MorvantSettingEngine::init() {
    DefaultDataEngine::init();
    // Called for its side effect of filling `_gamePropInfo`; it needs the base init first because
    // it reads the defaults and may write to them.
    getPropInfo();
    // The separate marker key keeps the player's choice: once it is set, a switch turned off later
    // is not turned on again at the next start.
    if (!boolForKey("FIRST_SET_FULL_PUSH_YES")) {
        setBOOL(true, "is_Full_Push");
        setBOOL(true, "FIRST_SET_FULL_PUSH_YES");
    }
    return true;
}

void MorvantSettingEngine::setOriginValue() { setLastFailedInfo(LastFailedInfo::infoWithLastFailedPack(-1, -1)); }

void MorvantSettingEngine::setLastFailedInfo(LastFailedInfo* info) {
    setObject(info ? archivedValue(info) : Value(), "LastL_Failed_Info");
}

LastFailedInfo* MorvantSettingEngine::getLastFailedInfo() {
    return decodedRecord<LastFailedInfo>(objectForKey("LastL_Failed_Info"));
}

void MorvantSettingEngine::setLastfailedinfoOriginalWithPack(int32_t, int32_t) {
    setLastFailedInfo(LastFailedInfo::infoWithLastFailedPack(-1, -1));
}

void MorvantSettingEngine::setLastLoginInfo(LoginInfo* info) {
    setObject(info ? archivedValue(info) : Value(), "LAST_LOGIN_INFO");
}

LoginInfo* MorvantSettingEngine::getLastLoginInfo() { return decodedRecord<LoginInfo>(objectForKey("LAST_LOGIN_INFO")); }

int MorvantSettingEngine::getLoginTimes() {
    LoginInfo* info = getLastLoginInfo();
    if (!info) {
        setLastLoginInfo(LoginInfo::infoFirstLogin());
        setSendFriendsArray(nullptr);
        return 1;
    }
    // This changes the record in place, so it must be stored again below. A first call ever
    // returns 1; a second on the same day finds that record and gets 0.
    const int times = info->computTimes();
    setLastLoginInfo(info);
    return times;
}

void MorvantSettingEngine::setPropInfo(GamePropInfo* info) {
    setObject(info ? archivedValue(info) : Value(), "START_PROP_INFO");
}

GamePropInfo* MorvantSettingEngine::getPropInfo() {
    GamePropInfo* info = decodedRecord<GamePropInfo>(objectForKey("START_PROP_INFO"));
    // A record that does not decode is replaced in the defaults by the new one.
    if (!info) {
        info = GamePropInfo::create();
        setPropInfo(info);
    }
    // Swaps the object in memory, so unsaved changes to the earlier one are not carried over.
    _gamePropInfo = info;
    return info;
}

NSArray* MorvantSettingEngine::getSendFriendsArray() const {
    const Value v = objectForKey("SEND_FRIEND_ARRAY");
    // Nil means no stored list; a stored empty list gives an empty array.
    if (!v.isArray()) return nullptr;
    NSMutableArray* out = NSMutableArray::array();
    for (const Value& item : v.asArray())
        if (item.isString()) out->addObject(NSString::stringWithUTF8String(item.asString()));
    return out;
}

void MorvantSettingEngine::setSendFriendsArray(const NSArray* ids) {
    if (!ids) {
        setObject(Value(), "SEND_FRIEND_ARRAY");
        return;
    }
    Value list = Value::array();
    for (const auto& obj : *ids)
        if (auto* s = dynamic_cast<NSString*>(obj.get())) list.append(Value(s->str()));
    setObject(list, "SEND_FRIEND_ARRAY");
}

void MorvantSettingEngine::addSendFriendArray(std::string_view friendId) {
    NSArray* stored = getSendFriendsArray();
    NSMutableArray* ids = stored ? NSMutableArray::arrayWithArray(stored) : NSMutableArray::array();
    // Duplicates are not filtered: an id added twice is stored twice, which `isHavedGiveLife`
    // answers just the same.
    ids->addObject(NSString::stringWithUTF8String(friendId));
    setSendFriendsArray(ids);
}

bool MorvantSettingEngine::isHavedGiveLife(std::string_view friendId) const {
    NSArray* stored = getSendFriendsArray();
    if (!stored) return false;
    for (const auto& obj : *stored)
        if (auto* s = dynamic_cast<NSString*>(obj.get()); s && s->isEqualToString(friendId)) return true;
    return false;
}

void MorvantSettingEngine::setReachGuideType(long type) {
    // With 4 stored, 3 or 4 writes nothing and 6 replaces it.
    if (type > getReachGuideType()) setInteger(type, "REACH_GUIDE_TYPE");
}

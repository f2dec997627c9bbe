#include "SaveDump.h"

#include "GameSaveInfos.h"
#include "SaveFile.h"
#include "support/NSArray.h"
#include "support/NSNull.h"

namespace SaveDump {
namespace {

Value dateValue(const NSDate* d) { return d ? Value(d->timeIntervalSince1970()) : Value(); }

// The record's lists as plain arrays, so that one conversion covers them all.
NSObject* plainArrayOf(const CCArray* a) {
    if (!a) return NSNull::null();
    NSMutableArray* out = NSMutableArray::arrayWithCapacity(a->count());
    for (uint32_t i = 0; i < a->count(); ++i) out->addObject(a->objectAtIndex(i));
    return out;
}

NSObject* orNull(NSObject* o) { return o ? o : NSNull::null(); }
// The record's star tables are read-only views: the array holds a copy of the entries (the values shared).
NSObject* tableOrNull(const NSDictionary* d) { return d ? orNull(NSDictionary::dictionaryWithDictionary(d)) : NSNull::null(); }

Value lifeValue(const LifeInfo* l) {
    if (!l) return Value();
    return Value::dictionary({{"value", l->value()},
                              {"startTime", dateValue(l->startTime())},
                              {"isUnlimited", l->isUnlimited()},
                              {"unLimitedStartTime", dateValue(l->unLimitedStartTime())},
                              {"unlimitedTimes", l->unlimitedTimes()}});
}

Value achievementsOf(const NSDictionary* d) {
    if (!d) return Value();
    Value out = Value::dictionary();
    for (const auto& [pack, obj] : *d) {
        auto* a = dynamic_cast<const AchievementInfo*>(obj.get());
        out.set(pack, a ? Value::dictionary({{"isCombo", a->isCombo}, {"isGetAllStars", a->isGetAllStars}, {"isNoGold", a->isNoGold}})
                        : Value());
    }
    return out;
}

}  // namespace

Value describe(GameSaveInfos* s, bool* ok) {
    if (ok) *ok = true;
    if (!s) return Value();
    // The record's objects in one conversion under one size limit: their parts may be shared any number of
    // times over (a save is outside data), and a refusal of the whole is clearer than a partial dump.
    enum { kLevelStars, kOwnParts, kOthers, kNmLevelStars, kGiftIds, kGifts, kPendingOrders };
    NSArray* parts = NSArray::arrayWithObjects({tableOrNull(s->levelStarInfos()), plainArrayOf(s->ownParts()),
                                                orNull(s->allOtherInfos()), tableOrNull(s->nm_levelStarInfos()),
                                                orNull(s->lastSysGiftId()), plainArrayOf(s->recvGifts()),
                                                orNull(s->pendingOrders())});
    bool converted = false;
    const Value objects = Value::fromObject(parts, &converted);
    if (!converted) {
        if (ok) *ok = false;
        return Value();
    }
    PropInfo* p = s->propInfo();
    Value props = p ? Value::dictionary({{"lifeInfo", lifeValue(p->lifeInfo())},
                                         {"riseAgainCount", p->riseAgainCount()},
                                         {"zhadanCount", p->zhadanCount()},
                                         {"jiguangCount", p->jiguangCount()},
                                         {"chidouqiuCount", p->chidouqiuCount()}})
                    : Value();
    return Value::dictionary({
        {"maxUnlockWorld", s->maxUnlockWorld()},
        {"totalGoldCount", s->totalGoldCount()},
        {"selectedBonus", s->selectedBonus()},
        {"levelStarInfos", objects.at(kLevelStars)},
        {"lastPlayedWorld", s->lastPlayedWorld},
        {"ownParts", objects.at(kOwnParts)},
        {"houseName", s->houseName() ? Value(s->houseName()->str()) : Value()},
        {"askInputHouseName", s->askInputHouseName()},
        {"houseHelp", s->houseHelp},
        {"soundEnable", s->soundEnable},
        {"musicEnable", s->musicEnable},
        {"freshToClothes", s->freshToClothes},
        {"loadingHelpID", s->loadingHelpID},
        {"survialUnlock", s->survialUnlock()},
        {"allOtherInfos", objects.at(kOthers)},
        {"version", s->version},
        {"propInfo", std::move(props)},
        {"nm_levelStarInfos", objects.at(kNmLevelStars)},
        {"achievementInfos", achievementsOf(s->achievementInfos())},
        {"nm_maxUnlockLevel", s->nm_maxUnlockLevel()},
        {"nm_lastSeletedLevel", s->nm_lastSeletedLevel()},
        {"lastSysGiftId", objects.at(kGiftIds)},
        {"recvGifts", objects.at(kGifts)},
        {"pendingOrders", objects.at(kPendingOrders)},
    });
}

Result dumpFile(const std::string& path) {
    Result out;
    // The lives as the file holds them: refilled or ended by this tool's clock they would not be what the
    // game wrote (nor what it reads back under its own calendar).
    LifeInfo::DecodeAsStored asStored;
    SaveFile::Read r = SaveFile::readCurrent(path);
    switch (r.status) {
        case SaveFile::Read::Status::Missing: out.error = "no such save file"; return out;
        case SaveFile::Read::Status::NoKey: out.error = "no key available in the documents folder's keychain"; return out;
        case SaveFile::Read::Status::Unreadable: out.error = "unreadable: no key opens it, or it is damaged"; return out;
        case SaveFile::Read::Status::Ok: break;
    }
    bool described = false;
    Value record = describe(r.record, &described);
    if (!described) {
        out.error = "the record shares its parts so often that it would copy out past " +
                    std::to_string(Value::kMaxSharedCopyBytes >> 20) + " MiB; not shown";
        return out;
    }
    out.ok = true;
    out.value = Value::dictionary(
        {{"file", path}, {"key", r.underOlderKey ? "device key" : "save key"}, {"record", std::move(record)}});
    return out;
}

}  // namespace SaveDump

#include "SaveDump.h"

#include "GameSaveInfos.h"
#include "SaveFile.h"

namespace SaveDump {
namespace {

Value dateValue(const NSDate* d) { return d ? Value(d->timeIntervalSince1970()) : Value(); }

Value arrayOf(const CCArray* a) {
    if (!a) return Value();
    Value out = Value::array();
    for (uint32_t i = 0; i < a->count(); ++i) out.append(Value::fromObject(a->objectAtIndex(i)));
    return out;
}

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

Value describe(GameSaveInfos* s) {
    if (!s) return Value();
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
        {"levelStarInfos", Value::fromObject(s->levelStarInfos())},
        {"lastPlayedWorld", s->lastPlayedWorld},
        {"ownParts", arrayOf(s->ownParts())},
        {"houseName", s->houseName() ? Value(s->houseName()->str()) : Value()},
        {"askInputHouseName", s->askInputHouseName()},
        {"houseHelp", s->houseHelp},
        {"soundEnable", s->soundEnable},
        {"musicEnable", s->musicEnable},
        {"freshToClothes", s->freshToClothes},
        {"loadingHelpID", s->loadingHelpID},
        {"survialUnlock", s->survialUnlock()},
        {"allOtherInfos", Value::fromObject(s->allOtherInfos())},
        {"version", s->version},
        {"propInfo", std::move(props)},
        {"nm_levelStarInfos", Value::fromObject(s->nm_levelStarInfos())},
        {"achievementInfos", achievementsOf(s->achievementInfos())},
        {"nm_maxUnlockLevel", s->nm_maxUnlockLevel()},
        {"nm_lastSeletedLevel", s->nm_lastSeletedLevel()},
        {"lastSysGiftId", Value::fromObject(s->lastSysGiftId())},
        {"recvGifts", arrayOf(s->recvGifts())},
    });
}

Result dumpFile(const std::string& path) {
    Result out;
    SaveFile::Read r = SaveFile::readCurrent(path);
    switch (r.status) {
        case SaveFile::Read::Status::Missing: out.error = "no such save file"; return out;
        case SaveFile::Read::Status::NoKey: out.error = "no key available in the documents folder's keychain"; return out;
        case SaveFile::Read::Status::Unreadable: out.error = "unreadable: no key opens it, or it is damaged"; return out;
        case SaveFile::Read::Status::Ok: break;
    }
    out.ok = true;
    out.value = Value::dictionary(
        {{"file", path}, {"key", r.underOlderKey ? "device key" : "save key"}, {"record", describe(r.record)}});
    return out;
}

}  // namespace SaveDump

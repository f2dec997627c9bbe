/*
 * Builds per-level difficulty records from the property list "1.plist" packed in "map.ar". The
 * constructor decodes the member once into `dataDic_`; each lookup then builds a new record from
 * the entry under the "pack-level" key, so records are not cached. A record reads its own fields,
 * then its sub-records; colour, clustering and magic go through one helper twice, with a different
 * key prefix for the normal and the easy variant. The shared reader is made on first use and lasts
 * until `endSignleton`, so a pointer to it must not be kept across that call.
 */
#include "app/MapDiffcultyReader.h"

#include <memory>

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/DataValues.h"
#include "app/NewGameModeReader.h"
#include "support/NSDictionary.h"
#include "support/SharedInstances.h"

bool ColorInfo::initWithColorTotal(int32_t total, int32_t start1, int32_t end1, int32_t start2, int32_t end2) {
    _color_total = total;
    _color_start1 = start1;
    _color_end1 = end1;
    _color_start2 = start2;
    _color_end2 = end2;
    return true;
}

// The arguments run from part5 down to part2 and are all floats, so the compiler will not catch a
// swapped pair.
bool ContinultyInfo::initWithPart5(float part5, float part4, float part2) {
    _part5 = part5;
    _part4 = part4;
    _part2 = part2;
    return true;
}

bool AddMagicEffectInfo::initWithScale(float scale, int32_t start, int32_t end) {
    _scale = scale;
    _start = start;
    _end = end;
    return true;
}

bool AddBalloonInfo::initWithIsAddBalloon(bool isAddBalloon, float startPercent, int32_t nextTime) {
    _isAddBalloon = isAddBalloon;
    _add_Balloon_Start_Part_Percent = startPercent;
    _add_Balloon_Next_Time = nextTime;
    return true;
}

bool StarInfo::initWithBonusGameTime(int32_t bonusGameTime, int32_t one, int32_t two, int32_t three) {
    _bonusGameTime = bonusGameTime;
    _oneStarScore = one;
    _twoStarScore = two;
    _threeStarScore = three;
    return true;
}

// The Ref fields keep the three sub-records alive after the caller's own Refs are gone.
bool EasyGameModeInfo::initWithContinultyInfo(ContinultyInfo* continulty, AddMagicEffectInfo* magic, ColorInfo* color) {
    _continultyInfo = continulty;
    _addMagicEffectInfo = magic;
    _colorInfo = color;
    return true;
}

namespace {

// The colour, clustering and magic sub-records under the keys with the given prefix ("key_" for the
// normal ones, "key_easyMode_" for the easy ones).
struct PlaySubRecords {
    Ref<ColorInfo> color;
    Ref<ContinultyInfo> continulty;
    Ref<AddMagicEffectInfo> magic;
};

PlaySubRecords readPlaySubRecords(const Value& e, const std::string& prefix) {
    // The prefix and the short name make the full key: "key_easyMode_" with "color_total" reads
    // "key_easyMode_color_total".
    auto i = [&](const char* key) { return e[prefix + key].intValue(); };
    auto f = [&](const char* key) { return definitionFloat(e[prefix + key]); };
    PlaySubRecords r;
    r.color = obelCreate<ColorInfo>([&](ColorInfo* c) {
        return c->initWithColorTotal(i("color_total"), i("color_start1"), i("color_end1"), i("color_start2"),
                                     i("color_end2"));
    });
    r.continulty = obelCreate<ContinultyInfo>([&](ContinultyInfo* c) {
        return c->initWithPart5(f("continulty_part5"), f("continulty_part4"), f("continulty_part2"));
    });
    r.magic = obelCreate<AddMagicEffectInfo>([&](AddMagicEffectInfo* m) {
        return m->initWithScale(f("add_magic_effect_time_scale"), i("add_magic_effect_start"), i("add_magic_effect_end"));
    });
    return r;
}

}  // namespace

bool MapDiffcultyInfo::initWithDataDictionary(const Value& e) {
    if (!NSObject::init()) return false;
    // Pack and level come from the entry's own keys, not from the key it was looked up by, so a
    // level without an entry reports 0 and 0 whatever was asked for.
    _pack = e["key_pack"].intValue();
    _level = e["key_level"].intValue();
    _total_balls = e["key_total_balls"].intValue();
    _fast_part = definitionFloat(e["key_fast_part"]);
    _speedScale = definitionFloat(e["key_speed_scale"]);
    _path1Reverse = e["key_path1_reverse"].boolValue();
    _path2Reverse = e["key_path2_reverse"].boolValue();

    PlaySubRecords normal = readPlaySubRecords(e, "key_");
    _colorInfo = normal.color;
    _continultyInfo = normal.continulty;
    _addMagicEffectInfo = normal.magic;
    // Balloons and star scores are read once, under the normal keys; the easy variant has none of
    // its own.
    _addBalloonInfo = obelCreate<AddBalloonInfo>([&](AddBalloonInfo* b) {
        return b->initWithIsAddBalloon(e["key_add_balloon_is"].boolValue(),
                                       definitionFloat(e["key_add_balloon_start_part_Percent"]),
                                       e["key_add_balloon_next_time"].intValue());
    });
    _starInfo = obelCreate<StarInfo>([&](StarInfo* s) {
        return s->initWithBonusGameTime(e["key_bonus_Game_Time"].intValue(), e["key_one_Star_Score"].intValue(),
                                        e["key_two_Star_Score"].intValue(), e["key_three_Star_Score"].intValue());
    });
    // An easy key that is missing reads as 0 and does not fall back to the normal value, so an
    // entry must carry both sets.
    PlaySubRecords easy = readPlaySubRecords(e, "key_easyMode_");
    _easyGameModeInfo = obelCreate<EasyGameModeInfo>([&](EasyGameModeInfo* m) {
        return m->initWithContinultyInfo(easy.continulty, easy.magic, easy.color);
    });
    return true;
}

// The reader's destructor is private, so a plain std::unique_ptr could not delete it; this friend
// supplies the deleter and holds the one slot.
struct MapDiffcultyReaderHolder {
    static std::unique_ptr<MapDiffcultyReader, void (*)(MapDiffcultyReader*)>& instance() {
        // Starts empty, so the archive is not read before the first `getSingleton`. The deleter
        // stays in place across resets.
        static std::unique_ptr<MapDiffcultyReader, void (*)(MapDiffcultyReader*)> reader(nullptr, destroy);
        return reader;
    }
    static void destroy(MapDiffcultyReader* r) { delete r; }
};

MapDiffcultyReader* MapDiffcultyReader::getSingleton() {
    auto& holder = MapDiffcultyReaderHolder::instance();
    if (!holder) {
        holder.reset(new MapDiffcultyReader());
        // Runs for each reader made, so also after an `endSignleton`. The callback goes through
        // the holder and does nothing when the slot is already empty.
        SharedInstances::registerReset("MapDiffcultyReader", 5, [] { MapDiffcultyReader::endSignleton(); });
    }
    return holder.get();
}

void MapDiffcultyReader::endSignleton() { MapDiffcultyReaderHolder::instance().reset(); }

Value MapDiffcultyReader::dictionaryFromData(const NSData* data) {
    // Releases the decoding temporaries on return; the returned Value is built before the pool
    // ends.
    AutoreleasePool pool;
    NSDictionary* dict = dictionaryWithContentsOfData(data);
    return dict ? Value::fromObject(dict) : Value();
}

MapDiffcultyReader::MapDiffcultyReader() {
    AutoreleasePool pool;
    dataDic_ = dictionaryFromData(ArchiveLoader::singleton()->getData("1.plist", resourceArchivePath("map.ar")));
}

MapDiffcultyInfo* MapDiffcultyReader::getMapDiffcultyInfoWithPack(int32_t pack, int32_t level) const {
    // Pack 0, level 1 looks up "0-1". A null entry still goes through the init, so the sub-records
    // exist and callers can chain through them.
    const Value& entry = dataDic_[levelDefinitionKey(pack, level)];
    return obelCreate<MapDiffcultyInfo>([&](MapDiffcultyInfo* info) { return info->initWithDataDictionary(entry); });
}

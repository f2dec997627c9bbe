/*
 * Builds per-level mode records from the bundle's "new.plist". The constructor reads and decodes
 * the file once into `dataDic_`, and each lookup builds a new record from the entry under the
 * "pack-level" key. A failed read or a root that is no dictionary leaves a null Value, from which
 * lookups give all-zero records instead of an error. `levelDefinitionKey` is shared with the
 * difficulty reader, so a change to its format affects both files.
 */
#include "app/NewGameModeReader.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "app/DataValues.h"
#include "platform/FileRead.h"
#include "support/CCFileUtils.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"

bool NewGameModeInfo::initWithDataDictionary(const Value& entry) {
    if (!NSObject::init()) return false;
    _mode = entry["key_NewGameMode"].intValue();
    // This key has no "key_" prefix, unlike the others here.
    _guideType = entry["LEVEL_GUIDE"].intValue();
    _gold = entry["key_gold"].intValue();
    _bossType = entry["key_boss_type"].intValue();
    _bossLife = entry["key_boss_life"].intValue();
    _bossColorStart = entry["key_boss_color_start"].intValue();
    _bossColorEnd = entry["key_boss_color_end"].intValue();
    _bossAngryTimes = entry["key_bossAngryTimes"].intValue();
    _bossAngrySpeed = entry["key_bossAngrySpeed"].intValue();
    _time = definitionFloat(entry["key_time"]);
    _timePropNumber = entry["key_timePropNumber"].intValue();
    _fog_Number = entry["key_fog_Number"].intValue();
    _demon_Number = entry["key_demon_Number"].intValue();
    // The key says prop type, but the value goes to `_badBallType`.
    _badBallType = entry["key_prop_type"].intValue();
    _propPercent = definitionFloat(entry["key_prop_percent"]);
    _eruptNeedTimes = entry["key_eruptNeedTimes"].intValue();
    _unlockPropNumber = entry["key_unlockPropNumber"].intValue();
    return true;
}

// Unlisted types such as 3, 4, 6 and 8 give 0, and so does type 0, which a level without an entry
// has.
int NewGameModeInfo::getGuideKind() const {
    if (_guideType == -1) return 3;
    if (_guideType == 1 || _guideType == 2) return 2;
    if (_guideType == 5 || _guideType == 7 || _guideType == 9) return 3;
    return 0;
}

std::string levelDefinitionKey(int32_t pack, int32_t level) {
    // The longest key needs 24 bytes: two numbers of up to 11 characters such as -2147483648, the
    // dash and the end mark.
    char key[32];
    std::snprintf(key, sizeof key, "%d-%d", static_cast<int>(pack), static_cast<int>(level));
    return key;
}

// Owns the one reader; a function-local static, so there is never a second.
struct NewGameModeReaderHolder {
    static std::unique_ptr<NewGameModeReader, void (*)(NewGameModeReader*)>& instance() {
        // The deleter is a function pointer, so it must be passed even while the slot is empty;
        // the holder is a friend because the destructor is private.
        static std::unique_ptr<NewGameModeReader, void (*)(NewGameModeReader*)> reader(nullptr, destroy);
        return reader;
    }
    static void destroy(NewGameModeReader* r) { delete r; }
};

NewGameModeReader* NewGameModeReader::getSingleton() {
    auto& holder = NewGameModeReaderHolder::instance();
    if (!holder) {
        holder.reset(new NewGameModeReader());
        // Registered for each reader made; the callback finds an empty slot if the reader was
        // already dropped, and then does nothing.
        SharedInstances::registerReset("NewGameModeReader", 5, [] { NewGameModeReader::endSignleton(); });
    }
    return holder.get();
}

void NewGameModeReader::endSignleton() { NewGameModeReaderHolder::instance().reset(); }

Value NewGameModeReader::dictionaryFromBytes(const uint8_t* bytes, std::size_t length) {
    bool ok = false;
    Value root = PropertyList::read(bytes, length, &ok);
    // Both tests are needed: a list that parses well can still have an array or a text as its
    // root.
    return ok && root.isDictionary() ? root : Value();
}

NewGameModeReader::NewGameModeReader() {
    std::vector<uint8_t> bytes;
    const std::string path = CCFileUtils::sharedFileUtils()->bundlePath() + "/new.plist";
    // Any result but Ok leaves `dataDic_` null. The bound passed, 8 << 20, is 8,388,608 bytes.
    if (platform::readFile(path, kMaxFileBytes, bytes) == platform::FileRead::Ok) dataDic_ = dictionaryFromBytes(bytes.data(), bytes.size());
}

NewGameModeInfo* NewGameModeReader::getNewGameModeInfoWithPack(int32_t pack, int32_t level) const {
    const Value& entry = dataDic_[levelDefinitionKey(pack, level)];
    return obelCreate<NewGameModeInfo>([&](NewGameModeInfo* info) { return info->initWithDataDictionary(entry); });
}

bool NewGameModeReader::isGoldModeWithPack(int32_t pack, int32_t level) {
    // Builds a full record on each call; a level without an entry has mode 0 and so answers false.
    return getSingleton()->getNewGameModeInfoWithPack(pack, level)->mode() == 1;
}

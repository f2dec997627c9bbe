// Level mode definitions: each level's play mode, guide, gold, boss, time limit, special and bad balls,
// cannon charges and start props, from the bundle file "new.plist" (a property-list dictionary keyed
// "%d-%d" by pack and level, both from 0). Every key is optional (0 when missing); numbers may be stored
// as numeric text.
//
//   NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, 1);
//   if (m->mode() == 1) ...                        // gold level
//   NewGameModeReader::isGoldModeWithPack(0, 1);
//
// A missing or unreadable file, or a level without an entry, reads as the all-zero record.
#pragma once

#include <cstdint>
#include <string>

#include "support/NSObject.h"
#include "support/Value.h"

class NewGameModeInfo : public NSObject {
public:
    // A null entry gives every field 0.
    bool initWithDataDictionary(const Value& entry);

    int32_t mode() const { return _mode; }
    int32_t guideType() const { return _guideType; }
    int32_t gold() const { return _gold; }
    int32_t bossType() const { return _bossType; }
    int32_t bossLife() const { return _bossLife; }
    int32_t bossColorStart() const { return _bossColorStart; }
    int32_t bossColorEnd() const { return _bossColorEnd; }
    int32_t bossAngryTimes() const { return _bossAngryTimes; }
    int32_t bossAngrySpeed() const { return _bossAngrySpeed; }
    float time() const { return _time; }
    int32_t timePropNumber() const { return _timePropNumber; }
    int32_t fog_Number() const { return _fog_Number; }
    int32_t demon_Number() const { return _demon_Number; }
    int32_t badBallType() const { return _badBallType; }
    float propPercent() const { return _propPercent; }
    int32_t eruptNeedTimes() const { return _eruptNeedTimes; }
    int32_t unlockPropNumber() const { return _unlockPropNumber; }

    // How the level opens: 3 hint pop-up first (guide −1, 5, 7, 9), 2 play at once with the guide inside
    // play (1, 2), 0 the guide pop-up of the guide type (any other).
    int getGuideKind() const;

private:
    int32_t _mode = 0, _guideType = 0, _gold = 0, _bossType = 0, _bossLife = 0, _bossColorStart = 0,
            _bossColorEnd = 0, _bossAngryTimes = 0, _bossAngrySpeed = 0;
    float _time = 0;
    int32_t _timePropNumber = 0, _fog_Number = 0, _demon_Number = 0, _badBallType = 0;
    float _propPercent = 0;
    int32_t _eruptNeedTimes = 0, _unlockPropNumber = 0;
};

// The shared reader of "new.plist". One instance at most: it is made by `getSingleton` and dropped by
// `endSignleton`; it cannot be made, copied or released otherwise.
class NewGameModeReader {
public:
    static constexpr uint64_t kMaxFileBytes = 8u << 20;

    static NewGameModeReader* getSingleton();
    // Drops the shared reader; the next `getSingleton` reads the file again.
    static void endSignleton();

    NewGameModeReader(const NewGameModeReader&) = delete;
    NewGameModeReader& operator=(const NewGameModeReader&) = delete;

    // A new autoreleased record of the entry "pack-level"; the all-zero record when there is none.
    NewGameModeInfo* getNewGameModeInfoWithPack(int32_t pack, int32_t level) const;
    static bool isGoldModeWithPack(int32_t pack, int32_t level);

    // The file's root dictionary, or a null Value when the file is missing or no plist dictionary.
    const Value& dataDic() const { return dataDic_; }
    // What a definitions file's bytes give as the root dictionary (a null Value for anything else).
    static Value dictionaryFromBytes(const uint8_t* bytes, std::size_t length);

private:
    NewGameModeReader();
    ~NewGameModeReader() = default;
    friend struct NewGameModeReaderHolder;

    Value dataDic_;
};

// The "%d-%d" key of a level in the definition files.
std::string levelDefinitionKey(int32_t pack, int32_t level);

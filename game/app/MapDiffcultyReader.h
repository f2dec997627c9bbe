// Level difficulty definitions: each level's ball count, speed, path reversal, colours and their
// clustering, magic effects, balloons and star scores, plus the easy variant used after repeated failure.
// All come from the member "1.plist" of "map.ar" (a property-list dictionary keyed "%d-%d" by pack and
// level). Every key is optional (0, 0.0 or NO when missing); numbers may be numeric text and booleans
// numbers.
//
//   MapDiffcultyInfo* d = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(0, 1);
//   d->speedScale(); d->starInfo()->threeStarScore(); d->easyGameModeInfo()->colorInfo()->color_start1();
//
// A missing archive or member, or a level without an entry, reads as the all-zero record (speed scale 0
// stops the chains: shipped levels always carry one, which the content checker enforces). Every record has
// its six sub-records.
#pragma once

#include <cstdint>

#include "support/NSObject.h"
#include "support/Value.h"

class NSData;

class ColorInfo : public NSObject {
public:
    bool initWithColorTotal(int32_t total, int32_t start1, int32_t end1, int32_t start2, int32_t end2);
    int32_t color_total() const { return _color_total; }
    int32_t color_start1() const { return _color_start1; }
    int32_t color_end1() const { return _color_end1; }
    int32_t color_start2() const { return _color_start2; }
    int32_t color_end2() const { return _color_end2; }

private:
    int32_t _color_total = 0, _color_start1 = 0, _color_end1 = 0, _color_start2 = 0, _color_end2 = 0;
};

class ContinultyInfo : public NSObject {
public:
    bool initWithPart5(float part5, float part4, float part2);
    float part5() const { return _part5; }
    float part4() const { return _part4; }
    float part2() const { return _part2; }

private:
    float _part5 = 0, _part4 = 0, _part2 = 0;
};

class AddMagicEffectInfo : public NSObject {
public:
    bool initWithScale(float scale, int32_t start, int32_t end);
    float scale() const { return _scale; }
    int32_t start() const { return _start; }
    int32_t end() const { return _end; }

private:
    float _scale = 0;
    int32_t _start = 0, _end = 0;
};

class AddBalloonInfo : public NSObject {
public:
    bool initWithIsAddBalloon(bool isAddBalloon, float startPercent, int32_t nextTime);
    bool isAddBalloon() const { return _isAddBalloon; }
    int32_t add_Balloon_Next_Time() const { return _add_Balloon_Next_Time; }
    float add_Balloon_Start_Part_Percent() const { return _add_Balloon_Start_Part_Percent; }

private:
    bool _isAddBalloon = false;
    int32_t _add_Balloon_Next_Time = 0;
    float _add_Balloon_Start_Part_Percent = 0;
};

class StarInfo : public NSObject {
public:
    bool initWithBonusGameTime(int32_t bonusGameTime, int32_t one, int32_t two, int32_t three);
    int32_t bonusGameTime() const { return _bonusGameTime; }
    int32_t oneStarScore() const { return _oneStarScore; }
    int32_t twoStarScore() const { return _twoStarScore; }
    int32_t threeStarScore() const { return _threeStarScore; }

private:
    int32_t _bonusGameTime = 0, _oneStarScore = 0, _twoStarScore = 0, _threeStarScore = 0;
};

class EasyGameModeInfo : public NSObject {
public:
    bool initWithContinultyInfo(ContinultyInfo* continulty, AddMagicEffectInfo* magic, ColorInfo* color);
    ContinultyInfo* continultyInfo() const { return _continultyInfo; }
    AddMagicEffectInfo* addMagicEffectInfo() const { return _addMagicEffectInfo; }
    ColorInfo* colorInfo() const { return _colorInfo; }

private:
    Ref<ContinultyInfo> _continultyInfo;
    Ref<AddMagicEffectInfo> _addMagicEffectInfo;
    Ref<ColorInfo> _colorInfo;
};

class MapDiffcultyInfo : public NSObject {
public:
    // A null entry gives the all-zero record (with its six sub-records).
    bool initWithDataDictionary(const Value& entry);

    int32_t pack() const { return _pack; }
    int32_t level() const { return _level; }
    int32_t total_balls() const { return _total_balls; }
    float fast_part() const { return _fast_part; }
    float speedScale() const { return _speedScale; }
    bool path1Reverse() const { return _path1Reverse; }
    bool path2Reverse() const { return _path2Reverse; }
    ColorInfo* colorInfo() const { return _colorInfo; }
    ContinultyInfo* continultyInfo() const { return _continultyInfo; }
    AddMagicEffectInfo* addMagicEffectInfo() const { return _addMagicEffectInfo; }
    AddBalloonInfo* addBalloonInfo() const { return _addBalloonInfo; }
    StarInfo* starInfo() const { return _starInfo; }
    EasyGameModeInfo* easyGameModeInfo() const { return _easyGameModeInfo; }

private:
    int32_t _pack = 0, _level = 0, _total_balls = 0;
    float _fast_part = 0, _speedScale = 0;
    bool _path1Reverse = false, _path2Reverse = false;
    Ref<ColorInfo> _colorInfo;
    Ref<ContinultyInfo> _continultyInfo;
    Ref<AddMagicEffectInfo> _addMagicEffectInfo;
    Ref<AddBalloonInfo> _addBalloonInfo;
    Ref<StarInfo> _starInfo;
    Ref<EasyGameModeInfo> _easyGameModeInfo;
};

// The shared reader of "1.plist". One instance at most: made by `getSingleton`, dropped by `endSignleton`;
// it cannot be made, copied or released otherwise.
class MapDiffcultyReader {
public:
    static MapDiffcultyReader* getSingleton();
    // Drops the shared reader; the next `getSingleton` reads the member again.
    static void endSignleton();

    MapDiffcultyReader(const MapDiffcultyReader&) = delete;
    MapDiffcultyReader& operator=(const MapDiffcultyReader&) = delete;

    // A new autoreleased record of the entry "pack-level"; the all-zero record when there is none.
    MapDiffcultyInfo* getMapDiffcultyInfoWithPack(int32_t pack, int32_t level) const;

    // The member's root dictionary, or a null Value when it is missing or no plist dictionary.
    const Value& dataDic() const { return dataDic_; }
    // What the member's bytes give as the root dictionary (a null Value for anything else).
    static Value dictionaryFromData(const NSData* data);

private:
    MapDiffcultyReader();
    ~MapDiffcultyReader() = default;
    friend struct MapDiffcultyReaderHolder;

    Value dataDic_;
};

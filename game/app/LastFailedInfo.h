// The last failed level and how many times in a row it failed; it decides the easy mode of a level.
// Stored by the settings engine under "LastL_Failed_Info".
//
//   LastFailedInfo* f = MorvantSettingEngine::sharedEngine()->getLastFailedInfo();
//   if (f) f->isEqualPack(2, 5);                    // after a fail: counts and stores
//   if (f && f->isEasyModeWithPack(2, 5)) ...       // at a level start: a fresh draw each call
#pragma once

#include <cstdint>

#include "support/NSCoder.h"
#include "support/NSObject.h"

class LastFailedInfo : public NSObject, public NSCoding {
public:
    static LastFailedInfo* infoWithLastFailedPack(int32_t pack, int32_t level) {
        return obelCreate<LastFailedInfo>([&](LastFailedInfo* i) { return i->initWithLastFailedPack(pack, level); });
    }
    // A record of that level with a count of 1.
    bool initWithLastFailedPack(int32_t pack, int32_t level);

    bool isSimpleEqualPack(int32_t pack, int32_t level) const { return pack == _pack && level == _level; }
    // After a fail: the same level counts one more and is stored (YES); another level stores a new record
    // with count 1 (NO) and leaves the receiver as it was.
    bool isEqualPack(int32_t pack, int32_t level);
    // NO for another level; for this one, YES when the count reaches a threshold drawn anew on every call:
    // 2, 3 or 4 with the chances 20 %, 60 % and 20 % (from the engine's random source).
    bool isEasyModeWithPack(int32_t pack, int32_t level) const;

    int32_t pack_() const { return _pack; }
    int32_t level_() const { return _level; }
    int32_t times_() const { return _times; }

    void encodeWithCoder(NSCoder* coder) override;
    bool initWithCoder(NSCoder* coder) override;

private:
    int32_t _pack = 0, _level = 0, _times = 0;
};

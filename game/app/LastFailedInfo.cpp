/*
 * Remembers one failed level with its run of failures, and turns that count into a random yes or
 * no for easy mode. A fail goes through isEqualPack, which hands the settings engine either this
 * record or a fresh one; isEasyModeWithPack only reads.
 */
#include "LastFailedInfo.h"

#include <limits>

#include "MorvantSettingEngine.h"
#include "support/ccRandom.h"

bool LastFailedInfo::initWithLastFailedPack(int32_t pack, int32_t level) {
    _pack = pack;
    _level = level;
    _times = 1;
    return true;
}

bool LastFailedInfo::isEqualPack(int32_t pack, int32_t level) {
    if (isSimpleEqualPack(pack, level)) {
        // The count stops at the int32 maximum, since one more would overflow a signed integer.
        if (_times < std::numeric_limits<int32_t>::max()) ++_times;
        MorvantSettingEngine::sharedEngine()->setLastFailedInfo(this);
        return true;
    }
    MorvantSettingEngine::sharedEngine()->setLastFailedInfo(infoWithLastFailedPack(pack, level));
    return false;
}

bool LastFailedInfo::isEasyModeWithPack(int32_t pack, int32_t level) const {
    if (!isSimpleEqualPack(pack, level)) return false;
    const double r = static_cast<double>(ccRandom()) / 2147483648.0;
    // At 2 fails only a draw below 0.2 passes, at 3 a draw below 0.8, and from 4 on every draw
    // does.
    const int threshold = r < 0.2 ? 2 : (r < 0.8 ? 3 : 4);
    return _times >= threshold;
}

void LastFailedInfo::encodeWithCoder(NSCoder* c) {
    c->encodeInt32(_pack, "key_pack");
    c->encodeInt32(_level, "key_level");
    c->encodeInt32(_times, "key_times");
}

bool LastFailedInfo::initWithCoder(NSCoder* c) {
    _pack = c->decodeInt32ForKey("key_pack");
    _level = c->decodeInt32ForKey("key_level");
    _times = c->decodeInt32ForKey("key_times");
    return true;
}

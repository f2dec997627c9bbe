/*
 * Holds the player's life record and prop counts, and saves them as a keyed archive. Additions
 * stop at the 32-bit limits, and uses are counted down and logged to analytics. The in-play props
 * are chosen by a kind from 0 to 2, which `countOfKind` turns into the field to change.
 */
#include "PropInfo.h"

#include <algorithm>
#include <limits>

#include "platform/Analytics.h"

int32_t saturatingAdd(int32_t a, int64_t b) {
    const int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The bound is 4294967295 either way, enough to move `a` from one limit to the other, so the
    // clamp does not alter the result. For example, 2147483646 plus 3 gives 2147483647.
    b = std::clamp<int64_t>(b, lo - hi, hi - lo);  // keeps a + b from overflowing 64 bits
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) + b, lo, hi));
}

bool PropInfo::initFirst() {
    _lifeInfo = LifeInfo::infoFirst();
    _riseAgainCount = _zhadanCount = _jiguangCount = _chidouqiuCount = 3;
    return _lifeInfo != nullptr;
}

void PropInfo::addRiseAgain3() { _riseAgainCount = saturatingAdd(_riseAgainCount, 3); }

void PropInfo::minusRiseAgain() {
    // A count read from a damaged save may be negative, down to the 32-bit limit: never below 0, never past it.
    _riseAgainCount = _riseAgainCount > 0 ? _riseAgainCount - 1 : 0;
    // Logged even when the count was already 0, unlike in `minusProp`.
    logNimbra("hu_kou_tuo_xian");
}

int32_t* PropInfo::countOfKind(int kind) {
    switch (kind) {
        case 0: return &_zhadanCount;
        case 1: return &_jiguangCount;
        case 2: return &_chidouqiuCount;
        default: return nullptr;
    }
}

bool PropInfo::minusProp(int kind) {
    int32_t* count = countOfKind(kind);
    // An unknown kind or a count of 0 or less changes nothing and logs nothing.
    if (!count || *count < 1) return false;
    --*count;
    // Indexed by kind, so the order must match `countOfKind`, whose null check above keeps the
    // index within 0 to 2.
    static const char* const kNames[] = {"zha_dan", "ji_guang", "chi_dou"};
    logNimbra(kNames[kind]);
    return true;
}

void PropInfo::addProp3(int kind) {
    if (int32_t* count = countOfKind(kind)) *count = saturatingAdd(*count, 3);
}

void PropInfo::logNimbra(const std::string& propName) {
    platform::Analytics::logEvent("Other_Data", {{"Used_prop", propName}});
}

void PropInfo::encodeWithCoder(NSCoder* c) {
    // The keys must stay the same as in `initWithCoder`, or existing saves lose their values.
    c->encodeObject(_lifeInfo, "key_LifeInfo");
    c->encodeInt32(_riseAgainCount, "key_riseAgainCount");
    c->encodeInt32(_zhadanCount, "key_zhadanCount");
    c->encodeInt32(_jiguangCount, "key_jiguangCount");
    c->encodeInt32(_chidouqiuCount, "key_chidouqiuCount");
}

bool PropInfo::initWithCoder(NSCoder* c) {
    _lifeInfo = c->decodeObjectOfClass<LifeInfo>("key_LifeInfo");
    // An archive without a readable life record gets a first-run one, so the rest of the save
    // still loads.
    if (!_lifeInfo) _lifeInfo = LifeInfo::infoFirst();
    _riseAgainCount = c->decodeInt32ForKey("key_riseAgainCount");
    _zhadanCount = c->decodeInt32ForKey("key_zhadanCount");
    _jiguangCount = c->decodeInt32ForKey("key_jiguangCount");
    _chidouqiuCount = c->decodeInt32ForKey("key_chidouqiuCount");
    return true;
}

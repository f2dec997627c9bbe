/*
 * Turns the end-of-level record into bytes and back through a cursor that each helper moves on by
 * one field, so writer and reader must list the fields in the same order.
 */
#include "play/WinFailLayerInfos.h"

#include <bit>
#include <initializer_list>

#include "platform/ByteOrder.h"

namespace {

// The cursor is taken by reference, so successive calls fill adjacent fields.
void put(uint8_t*& p, uint32_t v) {
    platform::storeLE32(p, v);
    p += 4;
}

uint32_t get(const uint8_t*& p) {
    const uint32_t v = platform::readLE32(p);
    p += 4;
    return v;
}

// The casts keep the bit pattern: -1 is stored as four 0xFF bytes and reads back as -1.
void putInt(uint8_t*& p, int32_t v) { put(p, static_cast<uint32_t>(v)); }
void putFloat(uint8_t*& p, float v) { put(p, std::bit_cast<uint32_t>(v)); }
int32_t getInt(const uint8_t*& p) { return static_cast<int32_t>(get(p)); }
float getFloat(const uint8_t*& p) { return std::bit_cast<float>(get(p)); }

}  // namespace

// The caller must provide all 60 bytes, as no size is passed.
void WinFailLayerInfos::writeBytes(uint8_t* out) const {
    uint8_t* p = out;
    for (int32_t v : {star, bonusScore, gameTime, vipGifts, maxCombo, maxSysCombo, gold, score, pack, level,
                      readyColor, nextColor})
        putInt(p, v);
    // Twelve integers fill bytes 0 to 47, so the angle starts at 48 and the position at 52.
    putFloat(p, gunAngle);
    putFloat(p, gunPosition.x);
    putFloat(p, gunPosition.y);
}

bool WinFailLayerInfos::readBytes(const uint8_t* in, std::size_t size, WinFailLayerInfos* out) {
    // Bytes beyond the first 60 are ignored.
    if (!in || !out || size < kByteSize) return false;
    const uint8_t* p = in;
    WinFailLayerInfos r;
    for (int32_t* f : {&r.star, &r.bonusScore, &r.gameTime, &r.vipGifts, &r.maxCombo, &r.maxSysCombo, &r.gold,
                       &r.score, &r.pack, &r.level, &r.readyColor, &r.nextColor})
        *f = getInt(p);
    r.gunAngle = getFloat(p);
    r.gunPosition.x = getFloat(p);
    r.gunPosition.y = getFloat(p);
    *out = r;
    return true;
}

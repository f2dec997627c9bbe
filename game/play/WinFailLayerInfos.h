// The record of a finished level: filled by the level controller at the end of a level and handed, by
// value, to the level scene and from there to the end screens. Fifteen 32-bit fields in a fixed order:
// twelve integers, then the gun's angle and position as floats. The last five serve the survival level
// change (the gun flies to the next level with the same two balls on it); they stay 0 on other levels.
//
// Its stored form (the street hand-over keeps it) is the fields in order, each four bytes little-endian,
// 60 bytes; written and read field by field, never as a memory image:
//
//   uint8_t bytes[WinFailLayerInfos::kByteSize];
//   info.writeBytes(bytes);
//   WinFailLayerInfos back;
//   bool ok = WinFailLayerInfos::readBytes(bytes, sizeof bytes, &back);  // false when fewer than 60 bytes
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/ccTypes.h"

struct WinFailLayerInfos {
    static constexpr std::size_t kFieldCount = 15;
    static constexpr std::size_t kByteSize = kFieldCount * 4;

    int32_t star = 0;         // stars earned, 0 to 3
    int32_t bonusScore = 0;   // the level's bonus score (time bonus included)
    int32_t gameTime = 0;     // play time in whole seconds
    int32_t vipGifts = 0;     // bonus drops hit
    int32_t maxCombo = 0;     // longest run of clearing shots
    int32_t maxSysCombo = 0;  // longest chain reaction
    int32_t gold = 0;         // gold won
    int32_t score = 0;        // the level's final score
    int32_t pack = 0;
    int32_t level = 0;
    int32_t readyColor = 0;   // survival only: the ball ready on the gun
    int32_t nextColor = 0;    // survival only: the next ball
    float gunAngle = 0;       // survival only: radians
    CGPoint gunPosition;      // survival only: the shooter's position

    // The 60-byte stored form.
    void writeBytes(uint8_t* out) const;
    // Reads the stored form; false (and `out` untouched) when fewer than 60 bytes are given.
    static bool readBytes(const uint8_t* in, std::size_t size, WinFailLayerInfos* out);

    bool operator==(const WinFailLayerInfos&) const = default;
};

static_assert(sizeof(int32_t) == 4 && sizeof(float) == 4, "32-bit fields");
static_assert(sizeof(WinFailLayerInfos) == WinFailLayerInfos::kByteSize, "fifteen 32-bit fields, no padding");

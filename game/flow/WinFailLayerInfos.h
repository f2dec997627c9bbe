// The record of a finished level, filled by the level controller at the end and handed to the end screens.
#pragma once

#include <cstdint>

#include "support/ccTypes.h"

struct WinFailLayerInfos {
    int32_t stars = 0;
    int32_t bonus = 0;
    float time = 0;
    int32_t vipGifts = 0;
    int32_t maxPlayerCombo = 0;
    int32_t maxSystemCombo = 0;
    int32_t gold = 0;
    int32_t score = 0;
    int32_t pack = 0;
    int32_t level = 0;
    int32_t readyColor = 0;
    int32_t nextColor = 0;
    float gunAngle = 0;
    CGPoint gunPosition;
};

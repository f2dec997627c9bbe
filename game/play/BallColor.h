// The display colour of each ball colour number, shared by the pointer, clouds, colour effects and the art
// drawn for the balls.
#pragma once

#include <cstdint>

#include "support/ccTypes.h"

// 1–7 the playable colours, 8 no colour (black), anything else white.
ccColor3B ballColor3B(int32_t color);

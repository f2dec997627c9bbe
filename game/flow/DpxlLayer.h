// The cannon-transform layer, in its least form: it only knows how long its animation runs.
#pragma once

#include <cstdint>

#include "nodes/CCLayer.h"

class DpxlLayer : public CCLayer {
public:
    static DpxlLayer* layerWithBulletColor(int32_t bulletColor, int32_t readyColor);
    bool initWithBulletColor(int32_t bulletColor, int32_t readyColor);
    float delayTime() const { return 1.0f; }
};

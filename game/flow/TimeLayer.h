// The countdown of a time-limit level, in its least form: the level's time counts down with play.
#pragma once

#include <cstdint>

#include "nodes/CCLayer.h"

class TimeLayer : public CCLayer {
public:
    static TimeLayer* layerWithPack(int32_t pack, int32_t level);
    bool initTimeWithPack(int32_t pack, int32_t level);
    // Counts dt off the time left; true once the time is up (never for a level without a time).
    bool updateRemainSecondAndReturnIsOver(float dt, int32_t score);
    // Extra time: 3 s more (may pass the level's total).
    void addRemainSecond();
    float remainSecond() const { return remain_; }
    void setRemainSecond(float s) { remain_ = s; }

private:
    float remain_ = 0;
    bool timed_ = false;
};

// Least form: the daily login reward pop-up for day 1 to 8. It records the day and shows nothing yet; the
// daily-reward work replaces it in place.
//
//   scene->addChild(LogInLayer::layerWithTimes(day), 99);
#pragma once

#include "app/TopLayer.h"

class LogInLayer : public TopLayer {
public:
    static LogInLayer* layerWithTimes(int times);
    bool initWithTimes(int times);
    int times() const { return times_; }

private:
    int times_ = 0;
};

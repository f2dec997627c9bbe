#include "meta/LogInLayer.h"

LogInLayer* LogInLayer::layerWithTimes(int times) {
    return obelCreate<LogInLayer>([&](LogInLayer* l) { return l->initWithTimes(times); });
}

bool LogInLayer::initWithTimes(int times) {
    if (!TopLayer::init()) return false;
    times_ = times;
    return true;
}

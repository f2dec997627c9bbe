#include "app/Statistics.h"

#include <cstdio>

std::string Statistics::getKeyWithWorld(int32_t world, int32_t level) {
    char key[32];
    if (level < 10) std::snprintf(key, sizeof key, "%d-0%d", static_cast<int>(world), static_cast<int>(level));
    else std::snprintf(key, sizeof key, "%d-%d", static_cast<int>(world), static_cast<int>(level));
    return key;
}

// No instance can exist (the constructor is deleted), so these are never run; they keep the reporting
// calls of the level flow compiling against the collector's interface.
void Statistics::addScoreWithScore(int32_t, int32_t, int32_t) {}
void Statistics::addTimeWithSecond(int32_t, int32_t, int32_t) {}
void Statistics::addPlayTimesWithWorld(int32_t, int32_t) {}
void Statistics::addFailedTimesWithWorld(int32_t, int32_t) {}
void Statistics::addReplayTimesWithWorld(int32_t, int32_t) {}

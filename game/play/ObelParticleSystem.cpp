/*
 * Runs an emitter along a level path by frame count: moveFrom stores the run and schedules
 * updateObelMove, which shifts the index, moves the emitter to that sample and unschedules itself
 * at the end.
 */
#include "play/ObelParticleSystem.h"

#include <limits>

#include "play/MapReader.h"
#include "play/ObelPointInfo.h"

void ObelParticleSystem::moveFrom(int32_t from, int32_t to, bool moveForward) {
    endIndex_ = to;
    currentIndex_ = from;
    addIndex_ = moveForward;
    schedule(schedule_selector(ObelParticleSystem::updateObelMove));
}

void ObelParticleSystem::updateObelMove(float) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    if (addIndex_) {
        currentIndex_ = currentIndex_ > kMax - kPathPointsPerFrame ? kMax : currentIndex_ + kPathPointsPerFrame;
    } else {
        currentIndex_ = currentIndex_ < kMin + kPathPointsPerFrame ? kMin : currentIndex_ - kPathPointsPerFrame;
    }
    if (map_) setPosition(map_->infoOf(currentIndex_, path_)->position());
    // Tested after the step, so a run may overshoot: 0 to 325 ends at 360.
    if (addIndex_ ? currentIndex_ >= endIndex_ : currentIndex_ <= endIndex_)
        unschedule(schedule_selector(ObelParticleSystem::updateObelMove));
}

// Small helpers the level's effects share: a step after a delay, and a one-off particle burst.
#pragma once

#include <algorithm>
#include <functional>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "particles/CCParticleSystemQuad.h"

namespace playfx {

// Runs `step` after `seconds` (none below 0) as one action.
inline CCFiniteTimeAction* afterSeconds(float seconds, std::function<void()> step) {
    return CCSequence::actions(CCDelayTime::actionWithDuration(std::max(0.0f, seconds)),
                               CCCallBlock::actionWithBlock(std::move(step)));
}

// A particle of the bundle at the point, removed when it finishes (nothing when the file is missing).
inline void burstAt(CCNode* parent, const char* file, CGPoint at, int z) {
    if (auto* fx = CCParticleSystem::particleWithFile<CCParticleSystemQuad>(file)) {
        fx->setAutoRemoveOnFinish(true);
        fx->setPosition(at);
        parent->addChild(fx, z);
    }
}

}  // namespace playfx

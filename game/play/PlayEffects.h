// Small helpers the level's effects share: a step after a delay, and a one-off particle burst.
#pragma once

#include <algorithm>
#include <functional>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GL.h"

namespace playfx {

// Runs `step` after `seconds` (none below 0) as one action.
inline CCFiniteTimeAction* afterSeconds(float seconds, std::function<void()> step) {
    return CCSequence::actions(CCDelayTime::actionWithDuration(std::max(0.0f, seconds)),
                               CCCallBlock::actionWithBlock(std::move(step)));
}

// An effect that only adds light (its blending adds to what is below) is drawn after its neighbours of the
// same z in the level layer (CCNode::setDrawPutOff): sparks of many bursts between score labels then take a
// draw call a texture rather than one for each burst and label. Other effects keep their place.
template <class Effect>
inline Effect* glowingAfterNeighbours(Effect* fx) {
    if (fx && fx->blendFunc().dst == GL_ONE) fx->setDrawPutOff(true);
    return fx;
}

// A particle of the bundle at the point, removed when it finishes (nothing when the file is missing).
inline void burstAt(CCNode* parent, const char* file, CGPoint at, int z) {
    if (auto* fx = glowingAfterNeighbours(CCParticleSystem::particleWithFile<CCParticleSystemQuad>(file))) {
        fx->setAutoRemoveOnFinish(true);
        fx->setPosition(at);
        parent->addChild(fx, z);
    }
}

}  // namespace playfx

// Short random shakes: four relative moves of a quarter of the duration each, along one random direction
// drawn from the engine's random source: by d, back by d, on by −d, back by d, so the node ends where it
// started.
//
//   node->runAction(ShakeAction::shakeActionWithDuration(0.4f, 6));
#pragma once

#include "support/NSObject.h"

class CCFiniteTimeAction;

class ShakeAction : public NSObject {
public:
    // A new shake (a sequence) of duration D and radius R: θ = 2π × ccRandom() / 2^31,
    // d = (R cos θ, R sin θ).
    static CCFiniteTimeAction* shakeActionWithDuration(float duration, float maxR);
};

/*
 * Builds the shake from relative moves whose offsets sum to zero, so it works wherever the node
 * stands.
 */
#include "ui/ShakeAction.h"

#include <cmath>
#include <numbers>

#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "support/ccRandom.h"

CCFiniteTimeAction* ShakeAction::shakeActionWithDuration(float duration, float maxR) {
    const double u = static_cast<double>(ccRandom()) / 2147483648.0;
    const double theta = 2.0 * std::numbers::pi * u;
    const CGPoint d = ccp(static_cast<float>(maxR * std::cos(theta)), static_cast<float>(maxR * std::sin(theta)));
    const CGPoint back = ccp(-d.x, -d.y);
    const float quarter = duration / 4;
    // With maxR 6, duration 0.4 and θ = 0, the node stands at offsets 6, 0, −6 and 0 after
    // successive moves of 0.1 s.
    return CCSequence::actions(CCMoveBy::actionWithDuration(quarter, d), CCMoveBy::actionWithDuration(quarter, back),
                               CCMoveBy::actionWithDuration(quarter, back), CCMoveBy::actionWithDuration(quarter, d));
}

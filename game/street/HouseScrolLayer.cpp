/*
 * Hooks the scroll layer into touch dispatch at its own priority and passes frame steps on.
 */
#include "street/HouseScrolLayer.h"

#include "nodes/CCTouchDispatcher.h"

void HouseScrolLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, kTouchPriority, false);
}

void HouseScrolLayer::onFrameUpdate(float dt) { KXCUIScrollLayer::onFrameUpdate(dt); }

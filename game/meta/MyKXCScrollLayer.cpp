/*
 * Registers the strip for touches as a targeted handler that doesn't swallow.
 */
#include "meta/MyKXCScrollLayer.h"

#include "nodes/CCTouchDispatcher.h"

void MyKXCScrollLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, kTouchPriority, false);
}

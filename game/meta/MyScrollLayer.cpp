/*
 * Registers the list for touches, and does nothing when there is no dispatcher.
 */
#include "meta/MyScrollLayer.h"

#include "nodes/CCTouchDispatcher.h"

void MyScrollLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher())
        d->addTargetedDelegate(this, kTouchPriority, false);
}

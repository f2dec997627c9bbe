/*
 * Prepares the veil and its touch handling; both initialisers enable touch only after the colour
 * layer's own init succeeded.
 */
#include "ui/TopLayer.h"

#include "nodes/CCTouchDispatcher.h"

bool TopLayer::initNotBlack() {
    if (!CCLayerColor::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool TopLayer::initWithAlpha(uint8_t alpha) {
    if (!CCLayerColor::initWithColor(ccc4(0, 0, 0, alpha))) return false;
    setTouchEnabled(true);
    return true;
}

void TopLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, kTouchPriority, true);
}

// The claim is what makes the swallowing registration work: the dispatcher swallows a touch only
// when its delegate claims it.
bool TopLayer::ccTouchBegan(UITouch*, UIEvent*) { return true; }

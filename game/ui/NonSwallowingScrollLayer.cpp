/*
 * Joins the touch dispatcher on terms that let other handlers still receive a touch claimed here.
 */
#include "ui/NonSwallowingScrollLayer.h"

#include "nodes/CCTouchDispatcher.h"

void NonSwallowingScrollLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher())
        d->addTargetedDelegate(this, kTouchPriority, false);
}

/*
 * Builds the dispatcher's handler records and refuses a delegate that lacks the right protocol.
 * The factories run initWithDelegate, which finds the protocol by dynamic_cast, lets the base
 * class store the delegate and priority, and then reads the phases it answers. Dispatch later
 * calls through the stored protocol pointer without casting again.
 */
#include "nodes/CCTouchHandler.h"

#include "nodes/CCTouchDelegateProtocol.h"
#include "support/NSSet.h"

CCTouchHandler::CCTouchHandler() = default;
CCTouchHandler::~CCTouchHandler() = default;

bool CCTouchHandler::initWithDelegate(NSObject* delegate, int priority) {
    if (!NSObject::init() || !delegate) return false;
    _delegate = delegate;
    _priority = priority;
    // Left at zero here; each subclass fills in its own bits, which must happen after this base
    // call.
    _enabledSelectors = 0;
    return true;
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(NSObject* delegate, int priority) {
    return obelCreate<CCStandardTouchHandler>([&](CCStandardTouchHandler* h) { return h->initWithDelegate(delegate, priority); });
}

bool CCStandardTouchHandler::initWithDelegate(NSObject* delegate, int priority) {
    // A null delegate also casts to null and is refused.
    _allAtOnce = dynamic_cast<CCTouchAllAtOnceDelegate*>(delegate);
    if (!_allAtOnce || !CCTouchHandler::initWithDelegate(delegate, priority)) return false;
    _enabledSelectors = _allAtOnce->touchesMethodsImplemented() & kCCTouchSelectorAllBits;
    return true;
}

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(NSObject* delegate, int priority, bool swallowsTouches) {
    return obelCreate<CCTargetedTouchHandler>(
        [&](CCTargetedTouchHandler* h) { return h->initWithDelegate(delegate, priority, swallowsTouches); });
}

bool CCTargetedTouchHandler::initWithDelegate(NSObject* delegate, int priority, bool swallowsTouches) {
    _oneByOne = dynamic_cast<CCTouchOneByOneDelegate*>(delegate);
    if (!_oneByOne || !CCTouchHandler::initWithDelegate(delegate, priority)) return false;
    _claimedTouches = NSMutableSet::setWithCapacity(2);
    _swallowsTouches = swallowsTouches;
    _enabledSelectors = _oneByOne->touchMethodsImplemented() & kCCTouchSelectorAllBits;
    return true;
}

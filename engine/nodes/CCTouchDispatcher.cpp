/*
 * Keeps registered delegates as handlers in two priority-sorted lists and runs each touch phase
 * through them. The four phase methods lead into touches(), which locks the lists, offers each
 * touch to the targeted handlers, passes what they did not swallow to the standard handlers, then
 * unlocks and applies the queued changes. Registration calls read the lock to choose between
 * editing the lists at once and queueing. Both lists must stay in ascending priority, since
 * insertion counts on that order and dispatch simply walks from front to back.
 */
#include "nodes/CCTouchDispatcher.h"

#include <algorithm>

#include "director/UITouch.h"
#include "nodes/CCTouchHandler.h"
#include "support/NSSet.h"

namespace {
CCTouchDispatcher* (*g_sharedSource)() = nullptr;
}

int ccTouchHandlerCompare(const CCTouchHandler* a, const CCTouchHandler* b) {
    // Compares instead of subtracting, which could overflow with priorities near the ends of the
    // int range.
    if (a->priority() < b->priority()) return -1;
    if (a->priority() > b->priority()) return 1;
    return 0;
}

CCTouchDispatcher::CCTouchDispatcher() = default;
CCTouchDispatcher::~CCTouchDispatcher() = default;

bool CCTouchDispatcher::init() {
    if (!NSObject::init()) return false;
    _dispatchEvents = true;
    _targetedHandlers.reserve(8);
    _standardHandlers.reserve(4);
    _handlersToAdd.reserve(8);
    _handlersToRemove.reserve(8);
    _handlerHelperData[kCCTouchBegan] = {kCCTouchSelectorBeganBit};
    _handlerHelperData[kCCTouchMoved] = {kCCTouchSelectorMovedBit};
    _handlerHelperData[kCCTouchEnded] = {kCCTouchSelectorEndedBit};
    _handlerHelperData[kCCTouchCancelled] = {kCCTouchSelectorCancelledBit};
    return true;
}

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher() { return g_sharedSource ? g_sharedSource() : nullptr; }
void CCTouchDispatcher::setSharedDispatcherSource(CCTouchDispatcher* (*source)()) { g_sharedSource = source; }

// ---- Registration ------------------------------------------------------------------------------------

void CCTouchDispatcher::forceAddHandler(CCTouchHandler* handler, std::vector<Ref<CCTouchHandler>>& list) {
    // After every lower priority, before every equal one: the newest of equal priority is asked first.
    std::size_t index = 0;
    // Counting the lower priorities gives the insert position only because the list is already
    // sorted. With -128, 0, 0, 5 a new 0 finds one lower value and goes in at index 1, ahead of
    // both zeros.
    for (const auto& h : list)
        if (h->priority() < handler->priority()) ++index;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), Ref<CCTouchHandler>(handler));
}

void CCTouchDispatcher::addHandler(CCTouchHandler* handler) {
    if (!handler) return;
    const bool targeted = dynamic_cast<CCTargetedTouchHandler*>(handler) != nullptr;
    if (!_locked) {
        forceAddHandler(handler, targeted ? _targetedHandlers : _standardHandlers);
        return;
    }
    // A delegate whose removal is pending keeps the handler it already has.
    if (removeDelegateFromQueue(handler->delegate(), _handlersToRemove)) return;
    _handlersToAdd.emplace_back(handler);
    _toAdd = true;
}

void CCTouchDispatcher::addStandardDelegate(NSObject* delegate, int priority) {
    addHandler(CCStandardTouchHandler::handlerWithDelegate(delegate, priority));
}

void CCTouchDispatcher::addTargetedDelegate(NSObject* delegate, int priority, bool swallowsTouches) {
    addHandler(CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches));
}

void CCTouchDispatcher::forceRemoveDelegate(NSObject* delegate) {
    // At most one handler of each kind.
    for (auto* list : {&_targetedHandlers, &_standardHandlers}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const Ref<CCTouchHandler>& h) { return h->delegate() == delegate; });
        if (it != list->end()) list->erase(it);
    }
}

void CCTouchDispatcher::removeDelegate(NSObject* delegate) {
    if (!delegate) return;
    if (!_locked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // A pending add of this delegate is simply dropped.
    if (removeDelegateFromQueue(delegate, _handlersToAdd)) return;
    // The handler stays in the live lists until the flush, so the delegate can still be called
    // during the rest of this dispatch. The queue entry retains the delegate until then.
    _handlersToRemove.emplace_back(delegate);
    _toRemove = true;
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    _standardHandlers.clear();
    _targetedHandlers.clear();
}

void CCTouchDispatcher::removeAllDelegates() {
    if (!_locked)
        forceRemoveAllDelegates();
    else
        _toQuit = true;
}

bool CCTouchDispatcher::removeDelegateFromQueue(NSObject* delegate, std::vector<Ref<NSObject>>& queue) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        // A queue holds either handlers or bare delegates, so a handler entry is matched through
        // its delegate and a bare entry by itself.
        auto* handler = dynamic_cast<CCTouchHandler*>(it->get());
        if ((handler && handler->delegate() == delegate) || (!handler && it->get() == delegate)) {
            queue.erase(it);
            return true;
        }
    }
    return false;
}

CCTouchHandler* CCTouchDispatcher::findHandler(NSObject* delegate) const {
    // Live handlers are searched before queued ones, targeted before standard. The pointer
    // returned is borrowed, not retained for the caller.
    for (auto* list : {&_targetedHandlers, &_standardHandlers})
        for (const auto& h : *list)
            if (h->delegate() == delegate) return h.get();
    if (_toAdd)
        for (const auto& o : _handlersToAdd) {
            auto* h = static_cast<CCTouchHandler*>(o.get());
            if (h->delegate() == delegate) return h;
        }
    return nullptr;
}

void CCTouchDispatcher::rearrangeHandlers(std::vector<Ref<CCTouchHandler>>& list) {
    // A stable sort keeps handlers of equal priority in the order they already had.
    std::stable_sort(list.begin(), list.end(),
                     [](const Ref<CCTouchHandler>& a, const Ref<CCTouchHandler>& b) { return ccTouchHandlerCompare(a, b) < 0; });
}

void CCTouchDispatcher::setPriority(int priority, NSObject* delegate) {
    // A queued handler can be found too; its new priority then decides its place when it is
    // inserted at the flush.
    if (CCTouchHandler* h = findHandler(delegate)) h->setPriority(priority);
    rearrangeHandlers(_targetedHandlers);
    rearrangeHandlers(_standardHandlers);
}

// ---- Dispatch ----------------------------------------------------------------------------------------

void CCTouchDispatcher::touches(NSSet* touches, UIEvent* event, unsigned touchType) {
    if (!touches || touchType >= kCCTouchMax) return;
    // Keep ourselves and the touches alive whatever the callbacks do.
    Ref<NSObject> selfGuard(this);
    Ref<NSSet> touchesGuard(touches);
    _locked = true;

    const std::size_t targetedCount = _targetedHandlers.size();
    const std::size_t standardCount = _standardHandlers.size();
    // Swallowing has to hide touches from the standard handlers, yet the caller's set must stay as
    // it is. A copy is made only when both kinds are registered; otherwise the original set is
    // used.
    const bool needsCopy = targetedCount && standardCount;
    Ref<NSMutableSet> standardCopy;
    if (needsCopy) standardCopy = Ref<NSMutableSet>::adopt(touches->mutableCopy());
    NSSet* standardSet = needsCopy ? standardCopy.get() : touches;
    const ccTouchHandlerHelperData& helper = _handlerHelperData[touchType];

    if (targetedCount) {
        // Walk a snapshot: the live list does not change while locked, but handlers must survive their calls.
        std::vector<Ref<CCTouchHandler>> handlers(_targetedHandlers);
        for (NSObject* obj : touches->allObjects()) {
            auto* touch = static_cast<UITouch*>(obj);
            for (const auto& ref : handlers) {
                auto* handler = static_cast<CCTargetedTouchHandler*>(ref.get());
                CCTouchOneByOneDelegate* d = handler->oneByOneDelegate();
                bool claimed = false;
                // The began phase goes to every handler reached, whatever its enabled bits,
                // because its answer decides the claim.
                if (touchType == kCCTouchBegan) {
                    claimed = d->ccTouchBegan(touch, event);
                    if (claimed) handler->claimedTouches()->addObject(touch);
                } else if (handler->claimedTouches()->containsObject(touch)) {
                    claimed = true;
                    // A phase missing from the bits is not delivered, but the claim still stands,
                    // so the touch can still be swallowed below.
                    if (handler->enabledSelectors() & helper.type) {
                        switch (touchType) {
                            case kCCTouchMoved: d->ccTouchMoved(touch, event); break;
                            case kCCTouchEnded: d->ccTouchEnded(touch, event); break;
                            case kCCTouchCancelled: d->ccTouchCancelled(touch, event); break;
                        }
                    }
                    // The touch is finished, so its claim is dropped whether or not the delegate
                    // answers this phase; otherwise the set would keep ended touches.
                    if (helper.type & (kCCTouchSelectorEndedBit | kCCTouchSelectorCancelledBit))
                        handler->claimedTouches()->removeObject(touch);
                }
                if (claimed && handler->swallowsTouches()) {
                    // For touches A and B with A swallowed, the standard handlers get a set of
                    // just B.
                    if (needsCopy) standardCopy->removeObject(touch);
                    // Leaves the handler loop only; the next touch starts again at the first
                    // handler.
                    break;
                }
            }
        }
    }

    if (standardCount && standardSet->count() > 0) {
        std::vector<Ref<CCTouchHandler>> handlers(_standardHandlers);
        for (const auto& ref : handlers) {
            auto* handler = static_cast<CCStandardTouchHandler*>(ref.get());
            if (!(handler->enabledSelectors() & helper.type)) continue;
            CCTouchAllAtOnceDelegate* d = handler->allAtOnceDelegate();
            switch (touchType) {
                case kCCTouchBegan: d->ccTouchesBegan(standardSet, event); break;
                case kCCTouchMoved: d->ccTouchesMoved(standardSet, event); break;
                case kCCTouchEnded: d->ccTouchesEnded(standardSet, event); break;
                case kCCTouchCancelled: d->ccTouchesCancelled(standardSet, event); break;
            }
        }
    }

    standardCopy.reset();
    // Unlocked before the flush; selfGuard still keeps this object alive while delegates are
    // released below.
    _locked = false;

    if (_toAdd) {
        _toAdd = false;
        std::vector<Ref<NSObject>> queue;
        // Swapping empties the member first, and the local vector holds the handlers until the
        // live lists do.
        queue.swap(_handlersToAdd);
        for (const auto& o : queue) {
            auto* h = static_cast<CCTouchHandler*>(o.get());
            forceAddHandler(h, dynamic_cast<CCTargetedTouchHandler*>(h) ? _targetedHandlers : _standardHandlers);
        }
    }
    if (_toRemove) {
        _toRemove = false;
        std::vector<Ref<NSObject>> queue;
        queue.swap(_handlersToRemove);
        // Erasing a handler ends its hold on the delegate, but the local queue still retains it
        // until the loop is over.
        for (const auto& d : queue) forceRemoveDelegate(d.get());
    }
    if (_toQuit) {
        _toQuit = false;
        forceRemoveAllDelegates();
    }
}

// The dispatchEvents flag is tested only in these four entry points, so a direct touches() call
// runs regardless of it.
void CCTouchDispatcher::touchesBegan(NSSet* t, UIEvent* e) { if (_dispatchEvents) touches(t, e, kCCTouchBegan); }
void CCTouchDispatcher::touchesMoved(NSSet* t, UIEvent* e) { if (_dispatchEvents) touches(t, e, kCCTouchMoved); }
void CCTouchDispatcher::touchesEnded(NSSet* t, UIEvent* e) { if (_dispatchEvents) touches(t, e, kCCTouchEnded); }
void CCTouchDispatcher::touchesCancelled(NSSet* t, UIEvent* e) { if (_dispatchEvents) touches(t, e, kCCTouchCancelled); }

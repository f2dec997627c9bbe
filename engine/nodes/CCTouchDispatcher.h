// The one entry point of touches: the view hands it each phase's touches; it offers them to targeted
// handlers (one touch at a time, lowest priority value first; a claimant hears the touch's later phases,
// a swallowing claimant hides it from everyone after it) and then to standard handlers (whole sets).
//
// Usage:
//   CCTouchDispatcher* d = CCDirector::sharedDirector()->touchDispatcher();
//   d->addTargetedDelegate(popup, -128, true);   // popup: NSObject + CCTouchOneByOneDelegate
//   d->removeDelegate(popup);
//
// Handlers added or removed during a dispatch (from inside a touch callback) take effect when the
// dispatch ends: adds first, then removals, then a pending removal of everything. A delegate stays
// retained while it is registered. Main thread only.
#pragma once

#include <vector>

#include "nodes/CCTouchDelegateProtocol.h"
#include "support/NSObject.h"

class CCTouchHandler;
class NSSet;
class UIEvent;

struct ccTouchHandlerHelperData {
    int type;  // the phase's bit in a handler's enabled selectors
};

class CCTouchDispatcher : public NSObject, public CCTouchDelegate {
public:
    CCTouchDispatcher();
    ~CCTouchDispatcher() override;
    bool init() override;

    // The dispatcher of the shared director (older name).
    static CCTouchDispatcher* sharedDispatcher();
    // Where `sharedDispatcher` finds the director's dispatcher (set by the director).
    static void setSharedDispatcherSource(CCTouchDispatcher* (*source)());

    // `delegate` adopts CCTouchAllAtOnceDelegate.
    void addStandardDelegate(NSObject* delegate, int priority);
    // `delegate` adopts CCTouchOneByOneDelegate.
    void addTargetedDelegate(NSObject* delegate, int priority, bool swallowsTouches);
    void removeDelegate(NSObject* delegate);
    void removeAllDelegates();
    void setPriority(int priority, NSObject* delegate);

    bool dispatchEvents() const { return _dispatchEvents; }
    void setDispatchEvents(bool on) { _dispatchEvents = on; }

    // CCTouchDelegate: the view's four phases.
    void touchesBegan(NSSet* touches, UIEvent* event) override;
    void touchesMoved(NSSet* touches, UIEvent* event) override;
    void touchesEnded(NSSet* touches, UIEvent* event) override;
    void touchesCancelled(NSSet* touches, UIEvent* event) override;

    // One dispatch of a phase (kCCTouchBegan … kCCTouchCancelled).
    void touches(NSSet* touches, UIEvent* event, unsigned touchType);

    CCTouchHandler* findHandler(NSObject* delegate) const;

    // The live handler lists, ascending priority (read-only views for inspection).
    const std::vector<Ref<CCTouchHandler>>& targetedHandlers() const { return _targetedHandlers; }
    const std::vector<Ref<CCTouchHandler>>& standardHandlers() const { return _standardHandlers; }
    bool isLocked() const { return _locked; }

private:
    void forceAddHandler(CCTouchHandler* handler, std::vector<Ref<CCTouchHandler>>& list);
    void forceRemoveDelegate(NSObject* delegate);
    void forceRemoveAllDelegates();
    bool removeDelegateFromQueue(NSObject* delegate, std::vector<Ref<NSObject>>& queue);
    void addHandler(CCTouchHandler* handler);
    static void rearrangeHandlers(std::vector<Ref<CCTouchHandler>>& list);

    std::vector<Ref<CCTouchHandler>> _targetedHandlers;
    std::vector<Ref<CCTouchHandler>> _standardHandlers;
    bool _locked = false;
    bool _toAdd = false;
    bool _toRemove = false;
    bool _toQuit = false;
    bool _dispatchEvents = true;
    std::vector<Ref<NSObject>> _handlersToAdd;     // handlers
    std::vector<Ref<NSObject>> _handlersToRemove;  // delegates
    ccTouchHandlerHelperData _handlerHelperData[kCCTouchMax];
};

// -1 when the first handler's priority is lower, 1 when higher, 0 when equal.
int ccTouchHandlerCompare(const CCTouchHandler* a, const CCTouchHandler* b);

// The dispatcher's record of one registered delegate: the delegate (retained), its priority and the
// phases it answers. Targeted handlers also keep the touches their delegate claimed and whether a claim
// swallows the touch.
#pragma once

#include "support/NSObject.h"

class NSObject;
class NSMutableSet;
class CCTouchOneByOneDelegate;
class CCTouchAllAtOnceDelegate;

class CCTouchHandler : public NSObject {
public:
    CCTouchHandler();
    ~CCTouchHandler() override;

    // The delegate as an object (retained by the handler).
    NSObject* delegate() const { return _delegate.get(); }
    void setDelegate(NSObject* d) { _delegate = d; }
    int priority() const { return _priority; }
    void setPriority(int p) { _priority = p; }
    int enabledSelectors() const { return _enabledSelectors; }
    void setEnabledSelectors(int bits) { _enabledSelectors = bits; }

    bool initWithDelegate(NSObject* delegate, int priority);

protected:
    Ref<NSObject> _delegate;
    int _priority = 0;
    int _enabledSelectors = 0;
};

class CCStandardTouchHandler : public CCTouchHandler {
public:
    // `delegate` must be an NSObject that adopts CCTouchAllAtOnceDelegate.
    static CCStandardTouchHandler* handlerWithDelegate(NSObject* delegate, int priority);
    bool initWithDelegate(NSObject* delegate, int priority);
    CCTouchAllAtOnceDelegate* allAtOnceDelegate() const { return _allAtOnce; }

private:
    CCTouchAllAtOnceDelegate* _allAtOnce = nullptr;
};

class CCTargetedTouchHandler : public CCTouchHandler {
public:
    // `delegate` must be an NSObject that adopts CCTouchOneByOneDelegate.
    static CCTargetedTouchHandler* handlerWithDelegate(NSObject* delegate, int priority, bool swallowsTouches);
    bool initWithDelegate(NSObject* delegate, int priority, bool swallowsTouches);

    bool swallowsTouches() const { return _swallowsTouches; }
    void setSwallowsTouches(bool s) { _swallowsTouches = s; }
    NSMutableSet* claimedTouches() const { return _claimedTouches.get(); }
    CCTouchOneByOneDelegate* oneByOneDelegate() const { return _oneByOne; }

private:
    bool _swallowsTouches = false;
    Ref<NSMutableSet> _claimedTouches;
    CCTouchOneByOneDelegate* _oneByOne = nullptr;
};

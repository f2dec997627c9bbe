// The touch protocols. The view talks to a `CCTouchDelegate` (the dispatcher); nodes that want touches
// adopt `CCTouchOneByOneDelegate` (one touch at a time, claimed in its began phase) or
// `CCTouchAllAtOnceDelegate` (whole sets of touches), and register with the dispatcher.
//
// A class that adopts one of these must also derive from NSObject: the dispatcher retains its delegates.
// Optional methods have empty default bodies. `touchMethodsImplemented()` tells the dispatcher which
// phases a delegate answers (bits 1 began, 2 moved, 4 ended, 8 cancelled); a delegate that leaves some
// phases out may narrow it, by default every phase counts as answered.
#pragma once

class NSSet;
class UITouch;
class UIEvent;

enum {
    kCCTouchSelectorBeganBit = 1 << 0,
    kCCTouchSelectorMovedBit = 1 << 1,
    kCCTouchSelectorEndedBit = 1 << 2,
    kCCTouchSelectorCancelledBit = 1 << 3,
    kCCTouchSelectorAllBits = kCCTouchSelectorBeganBit | kCCTouchSelectorMovedBit | kCCTouchSelectorEndedBit |
                              kCCTouchSelectorCancelledBit,
};

enum { kCCTouchBegan = 0, kCCTouchMoved = 1, kCCTouchEnded = 2, kCCTouchCancelled = 3, kCCTouchMax = 4 };

// The view's side: the four phases with the set of touches in that phase.
class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;
    virtual void touchesBegan(NSSet* touches, UIEvent* event) = 0;
    virtual void touchesMoved(NSSet* touches, UIEvent* event) = 0;
    virtual void touchesEnded(NSSet* touches, UIEvent* event) = 0;
    virtual void touchesCancelled(NSSet* touches, UIEvent* event) = 0;
};

class CCTouchOneByOneDelegate {
public:
    virtual ~CCTouchOneByOneDelegate() = default;
    // YES claims the touch: only a claimant hears its later phases.
    virtual bool ccTouchBegan(UITouch* touch, UIEvent* event) = 0;
    virtual void ccTouchMoved(UITouch* touch, UIEvent* event) { (void)touch; (void)event; }
    virtual void ccTouchEnded(UITouch* touch, UIEvent* event) { (void)touch; (void)event; }
    virtual void ccTouchCancelled(UITouch* touch, UIEvent* event) { (void)touch; (void)event; }
    virtual int touchMethodsImplemented() const { return kCCTouchSelectorAllBits; }
};

class CCTouchAllAtOnceDelegate {
public:
    virtual ~CCTouchAllAtOnceDelegate() = default;
    virtual void ccTouchesBegan(NSSet* touches, UIEvent* event) { (void)touches; (void)event; }
    virtual void ccTouchesMoved(NSSet* touches, UIEvent* event) { (void)touches; (void)event; }
    virtual void ccTouchesEnded(NSSet* touches, UIEvent* event) { (void)touches; (void)event; }
    virtual void ccTouchesCancelled(NSSet* touches, UIEvent* event) { (void)touches; (void)event; }
    virtual int touchesMethodsImplemented() const { return kCCTouchSelectorAllBits; }
};

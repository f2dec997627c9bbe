/*
 * Drives a touch dispatcher with hand-made touches and reads the result from one shared log, to
 * which each recording delegate adds a line per call. Targeted delegates are asked first, touch by
 * touch, and may claim or swallow a touch; standard delegates then get the touches that are left
 * as a set. Within each kind the lower priority number goes first. Many tests change the
 * registrations from inside a began callback, because such changes wait until the running dispatch
 * is over, and pending adds and removals of the same delegate cancel out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "director/UITouch.h"
#include "nodes/CCTouchDispatcher.h"
#include "nodes/CCTouchHandler.h"
#include "support/NSSet.h"

namespace {

using Log = std::vector<std::string>;

// A delegate for single touches whose answers a test can set: whether it claims, which phases it
// says it implements, and what it does while being called.
class Targeted : public NSObject, public CCTouchOneByOneDelegate {
public:
    Targeted(std::string name, Log* log, bool claims = true) : name(std::move(name)), log(log), claims(claims) {}
    // The order matters: the line is logged first, then the hook runs, and claims is read last, so
    // a hook can look at the log and still decide the answer for this very touch.
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        log->push_back(name + ":began");
        if (onBegan) onBegan();
        return claims;
    }
    void ccTouchMoved(UITouch*, UIEvent*) override { log->push_back(name + ":moved"); }
    void ccTouchEnded(UITouch*, UIEvent*) override { log->push_back(name + ":ended"); }
    void ccTouchCancelled(UITouch*, UIEvent*) override { log->push_back(name + ":cancelled"); }
    // The dispatcher asks this before calling a phase, so clearing bits makes the delegate look as
    // if it lacked those methods.
    int touchMethodsImplemented() const override { return bits; }
    std::string name;
    Log* log;
    bool claims;
    int bits = kCCTouchSelectorAllBits;
    // Runs inside the dispatch, which lets a test add, remove or reorder delegates at that moment.
    // Empty by default.
    std::function<void()> onBegan;
};

// A delegate for whole sets. Its log lines carry the number of touches received, which shows how
// many the targeted handlers left over.
class Standard : public NSObject, public CCTouchAllAtOnceDelegate {
public:
    Standard(std::string name, Log* log) : name(std::move(name)), log(log) {}
    void record(const char* phase, NSSet* touches) {
        log->push_back(name + ":" + phase + ":" + std::to_string(touches->count()));
        // Kept as a plain pointer without retaining the set, so it serves for comparing identity
        // and not for reading the set later.
        lastSet = touches;
    }
    void ccTouchesBegan(NSSet* t, UIEvent*) override { record("began", t); }
    void ccTouchesMoved(NSSet* t, UIEvent*) override { record("moved", t); }
    void ccTouchesEnded(NSSet* t, UIEvent*) override { record("ended", t); }
    void ccTouchesCancelled(NSSet* t, UIEvent*) override { record("cancelled", t); }
    std::string name;
    Log* log;
    NSSet* lastSet = nullptr;
};

class TouchDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = Ref<CCTouchDispatcher>::adopt(new CCTouchDispatcher());
        ASSERT_TRUE(dispatcher->init());
        touchA = UITouch::touchAt(CGPointMake(10, 10), 0);
        touchB = UITouch::touchAt(CGPointMake(20, 20), 0);
    }
    // Creates a delegate and hands its first reference to the autorelease pool, so tests hold
    // plain pointers and release nothing themselves.
    template <class T, class... Args>
    T* make(Args&&... args) {
        T* t = new T(std::forward<Args>(args)...);
        t->autorelease();
        return t;
    }
    // Sends one phase with a freshly built set and no event. A test that compares the identity of
    // the set has to call the dispatcher directly.
    void phase(unsigned type, std::initializer_list<NSObject*> touches) {
        NSSet* set = NSSet::setWithObjects(touches);
        switch (type) {
            case kCCTouchBegan: dispatcher->touchesBegan(set, nullptr); break;
            case kCCTouchMoved: dispatcher->touchesMoved(set, nullptr); break;
            case kCCTouchEnded: dispatcher->touchesEnded(set, nullptr); break;
            // Every value other than began, moved and ended is sent as a cancel.
            default: dispatcher->touchesCancelled(set, nullptr); break;
        }
    }
    Ref<CCTouchDispatcher> dispatcher;
    UITouch* touchA = nullptr;
    UITouch* touchB = nullptr;
    Log log;
};

}  // namespace

// With priority -5, c goes first although it was added last; a and b are equal at 0, so the newer
// b precedes a. All three refuse the touch, so each gets its turn.
TEST_F(TouchDispatch, LowerPriorityFirstAndNewestFirstAmongEquals) {
    auto* a = make<Targeted>("a", &log, false);
    auto* b = make<Targeted>("b", &log, false);
    auto* c = make<Targeted>("c", &log, false);
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 0, false);
    dispatcher->addTargetedDelegate(c, -5, false);
    phase(kCCTouchBegan, {touchA});
    EXPECT_EQ(log, (Log{"c:began", "b:began", "a:began"}));
}

// The popup claims and swallows, so neither the targeted nor the standard delegate beneath it may
// log anything, in began or in the later phases.
TEST_F(TouchDispatch, SwallowingClaimHidesTheTouchFromLowerHandlersInEveryPhase) {
    auto* popup = make<Targeted>("popup", &log, true);
    auto* below = make<Targeted>("below", &log, true);
    auto* std0 = make<Standard>("std", &log);
    dispatcher->addTargetedDelegate(popup, -128, true);
    dispatcher->addTargetedDelegate(below, 0, true);
    dispatcher->addStandardDelegate(std0, 0);
    for (unsigned p : {kCCTouchBegan, kCCTouchMoved, kCCTouchEnded}) phase(p, {touchA});
    EXPECT_EQ(log, (Log{"popup:began", "popup:moved", "popup:ended"}));
}

TEST_F(TouchDispatch, UnclaimedSecondTouchStillReachesLowerHandlers) {
    auto* popup = make<Targeted>("popup", &log, true);
    auto* std0 = make<Standard>("std", &log);
    // The popup's own line is already in the log when this runs: the size is 1 at the first touch,
    // giving true, and 2 at the second, giving false.
    popup->onBegan = [&] { popup->claims = (log.size() == 1); };  // claims only the first touch
    dispatcher->addTargetedDelegate(popup, -128, true);
    dispatcher->addStandardDelegate(std0, 0);
    phase(kCCTouchBegan, {touchA, touchB});
    ASSERT_EQ(log.size(), 3u);
    // Two lines come from the popup, one per touch; the set that goes on holds only the refused
    // touch, hence the count of 1.
    EXPECT_EQ(log[2], "std:began:1");
    ASSERT_NE(std0->lastSet, nullptr);
}

// The handler is registered as swallowing, but that has no effect without a claim, and only
// claimed touches bring it the moved and ended phases.
TEST_F(TouchDispatch, RefusedTouchIsNotHeardAgain) {
    auto* a = make<Targeted>("a", &log, false);
    dispatcher->addTargetedDelegate(a, 0, true);
    phase(kCCTouchBegan, {touchA});
    phase(kCCTouchMoved, {touchA});
    phase(kCCTouchEnded, {touchA});
    EXPECT_EQ(log, (Log{"a:began"}));
}

// Both targeted delegates come before the standard one, even b with priority 1 against its 0:
// priorities order handlers within a list, not across the two lists.
TEST_F(TouchDispatch, NonSwallowingClaimantLetsTheTouchGoOn) {
    auto* a = make<Targeted>("a", &log, true);
    auto* b = make<Targeted>("b", &log, true);
    auto* s = make<Standard>("std", &log);
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);
    dispatcher->addStandardDelegate(s, 0);
    phase(kCCTouchBegan, {touchA});
    phase(kCCTouchEnded, {touchA});
    EXPECT_EQ(log, (Log{"a:began", "b:began", "std:began:1", "a:ended", "b:ended", "std:ended:1"}));
}

TEST_F(TouchDispatch, StandardHandlersGetTheViewSetAloneAndACopyBesideTargeted) {
    auto* s = make<Standard>("std", &log);
    dispatcher->addStandardDelegate(s, 0);
    NSSet* set = NSSet::setWithObjects({touchA});
    dispatcher->touchesBegan(set, nullptr);
    // With no targeted handlers, the caller's own set is passed on unchanged.
    EXPECT_EQ(s->lastSet, set);

    auto* t = make<Targeted>("t", &log, false);
    dispatcher->addTargetedDelegate(t, 0, true);
    dispatcher->touchesBegan(set, nullptr);
    // The presence of a targeted handler is enough for a separate set to be made, even though this
    // one refuses the touch and takes nothing out.
    EXPECT_NE(s->lastSet, set);

    // Every touch swallowed: the standard handler is not called at all.
    t->claims = true;
    log.clear();
    dispatcher->touchesBegan(NSSet::setWithObjects({touchB}), nullptr);
    EXPECT_EQ(log, (Log{"t:began"}));
}

// The newcomer's priority of -1 would put it ahead of a, yet it is not called in the phase that
// added it.
TEST_F(TouchDispatch, DelegateAddedDuringDispatchHearsOnlyLaterPhases) {
    auto* late = make<Targeted>("late", &log, true);
    auto* a = make<Targeted>("a", &log, false);
    a->onBegan = [&] { dispatcher->addTargetedDelegate(late, -1, false); };
    dispatcher->addTargetedDelegate(a, 0, false);
    phase(kCCTouchBegan, {touchA});
    EXPECT_EQ(log, (Log{"a:began"}));
    // By the time the phase call returns, the waiting handler is already in the list.
    EXPECT_EQ(dispatcher->targetedHandlers().size(), 2u);
    // Without clearing the hook, the second began would register the same delegate once more.
    a->onBegan = nullptr;
    phase(kCCTouchBegan, {touchB});
    EXPECT_EQ(log, (Log{"a:began", "late:began", "a:began"}));
}

// The handler removes itself in the middle of the loop over the list. The removal waits for the
// end of the dispatch, so b is not skipped, and from the next phase on only b is called: three
// lines in total.
TEST_F(TouchDispatch, SelfRemovalIsDeferredAndOthersAreStillAsked) {
    auto* a = make<Targeted>("a", &log, false);
    auto* b = make<Targeted>("b", &log, false);
    a->onBegan = [&] { dispatcher->removeDelegate(a); };
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);
    phase(kCCTouchBegan, {touchA});
    EXPECT_EQ(log, (Log{"a:began", "b:began"}));
    EXPECT_EQ(dispatcher->targetedHandlers().size(), 1u);
    phase(kCCTouchBegan, {touchB});
    EXPECT_EQ(log.back(), "b:began");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TouchDispatch, RemoveThenReAddInOneDispatchKeepsTheOldHandler) {
    auto* a = make<Targeted>("a", &log, false);
    dispatcher->addTargetedDelegate(a, 5, true);
    // Remembered to tell the old handler object from a new one that merely has the same delegate.
    CCTouchHandler* original = dispatcher->findHandler(a);
    a->onBegan = [&] {
        dispatcher->removeDelegate(a);
        dispatcher->addTargetedDelegate(a, -50, false);
    };
    phase(kCCTouchBegan, {touchA});
    ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);
    EXPECT_EQ(dispatcher->targetedHandlers()[0].get(), original);
    // The second registration asked for -50. Removal and add cancel each other, so that request is
    // lost and 5 stays.
    EXPECT_EQ(original->priority(), 5);
}

TEST_F(TouchDispatch, AddThenRemoveInOneDispatchCancelsTheAdd) {
    auto* a = make<Targeted>("a", &log, false);
    auto* other = make<Targeted>("other", &log, false);
    a->onBegan = [&] {
        dispatcher->addTargetedDelegate(other, 0, false);
        dispatcher->removeDelegate(other);
    };
    dispatcher->addTargetedDelegate(a, 0, false);
    phase(kCCTouchBegan, {touchA});
    // Only a is left; the other delegate was still waiting when its removal came, so it does not
    // enter the list.
    EXPECT_EQ(dispatcher->targetedHandlers().size(), 1u);
}

// The standard delegate is still called in the phase during which everything was removed; both
// lists are empty once that phase has ended.
TEST_F(TouchDispatch, RemoveAllFromCallbackAlsoDropsHandlersAddedDuringIt) {
    auto* a = make<Targeted>("a", &log, false);
    auto* other = make<Targeted>("other", &log, false);
    auto* s = make<Standard>("std", &log);
    a->onBegan = [&] {
        dispatcher->addTargetedDelegate(other, 0, false);
        dispatcher->removeAllDelegates();
    };
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addStandardDelegate(s, 0);
    phase(kCCTouchBegan, {touchA});
    EXPECT_EQ(log, (Log{"a:began", "std:began:1"}));
    EXPECT_TRUE(dispatcher->targetedHandlers().empty());
    EXPECT_TRUE(dispatcher->standardHandlers().empty());
}

// A phase that arrives while dispatching is off is dropped and not made up for later: the claim
// stays until an ended phase is sent with dispatching on again.
TEST_F(TouchDispatch, SwitchedOffDropsPhasesAndKeepsClaims) {
    auto* a = make<Targeted>("a", &log, true);
    dispatcher->addTargetedDelegate(a, 0, true);
    phase(kCCTouchBegan, {touchA});
    dispatcher->setDispatchEvents(false);
    phase(kCCTouchEnded, {touchA});
    // The cast is valid because this delegate was registered as targeted only, so the handler
    // found is of that class.
    auto* h = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(a));
    EXPECT_TRUE(h->claimedTouches()->containsObject(touchA));
    EXPECT_EQ(log, (Log{"a:began"}));
    dispatcher->setDispatchEvents(true);
    phase(kCCTouchEnded, {touchA});
    EXPECT_FALSE(h->claimedTouches()->containsObject(touchA));
}

// Only began is announced as implemented, so moved and cancelled are not delivered. The claim must
// go all the same, or the handler would hold on to a touch that is over.
TEST_F(TouchDispatch, EndedRemovesClaimEvenWhenTheDelegateDoesNotAnswerIt) {
    auto* a = make<Targeted>("a", &log, true);
    a->bits = kCCTouchSelectorBeganBit;
    dispatcher->addTargetedDelegate(a, 0, true);
    phase(kCCTouchBegan, {touchA});
    phase(kCCTouchMoved, {touchA});
    phase(kCCTouchCancelled, {touchA});
    auto* h = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(a));
    EXPECT_EQ(h->claimedTouches()->count(), 0u);
    EXPECT_EQ(log, (Log{"a:began"}));
}

TEST_F(TouchDispatch, HandlersRetainTheirDelegatesUntilRemoved) {
    auto* a = make<Targeted>("a", &log, true);
    // Counted before registering, and so includes the reference that make left to the pool.
    uint32_t before = a->retainCount();
    {
        AutoreleasePool pool;  // the new handler is autoreleased; only the list should hold it after
        dispatcher->addTargetedDelegate(a, 0, true);
    }
    EXPECT_EQ(a->retainCount(), before + 1);
    dispatcher->removeDelegate(a);
    // The handler must be gone for this to hold. Without the inner pool it would still be waiting
    // for its release here and keep its reference to the delegate.
    EXPECT_EQ(a->retainCount(), before);
    dispatcher->removeDelegate(nullptr);  // ignored
}

// Moving a from 0 to 20 puts it behind b at 10 without a new registration. The comparison gives -1
// when its first handler belongs before the second.
TEST_F(TouchDispatch, SetPriorityResortsAtOnce) {
    auto* a = make<Targeted>("a", &log, false);
    auto* b = make<Targeted>("b", &log, false);
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 10, false);
    dispatcher->setPriority(20, a);
    phase(kCCTouchBegan, {touchA});
    EXPECT_EQ(log, (Log{"b:began", "a:began"}));
    EXPECT_EQ(ccTouchHandlerCompare(dispatcher->findHandler(b), dispatcher->findHandler(a)), -1);
}

// Priority changes reach the standard list too, at once and in both directions.
TEST_F(TouchDispatch, SetPriorityResortsTheStandardHandlers) {
    auto* s1 = make<Standard>("s1", &log);
    auto* s2 = make<Standard>("s2", &log);
    auto* s3 = make<Standard>("s3", &log);
    dispatcher->addStandardDelegate(s1, 0);
    dispatcher->addStandardDelegate(s2, 10);
    dispatcher->addStandardDelegate(s3, 20);
    // From first to last: priorities 30, 10 and 20 give the order s2, s3, s1.
    dispatcher->setPriority(30, s1);
    EXPECT_EQ(dispatcher->findHandler(s1)->priority(), 30);
    phase(kCCTouchBegan, {touchA});
    EXPECT_EQ(log, (Log{"s2:began:1", "s3:began:1", "s1:began:1"}));
    log.clear();
    // Now the other way, from the middle to the front: -5, 10 and 30 give s3, s2, s1.
    dispatcher->setPriority(-5, s3);
    phase(kCCTouchMoved, {touchA});
    EXPECT_EQ(log, (Log{"s3:moved:1", "s2:moved:1", "s1:moved:1"}));
    // A delegate that is not registered changes nothing.
    log.clear();
    // At -100 the stranger would be called first if this call registered it; the log shows the
    // order from before, without it.
    dispatcher->setPriority(-100, make<Standard>("stranger", &log));
    phase(kCCTouchEnded, {touchA});
    EXPECT_EQ(log, (Log{"s3:ended:1", "s2:ended:1", "s1:ended:1"}));
}

// A handler added during a dispatch can have its priority changed before it is inserted: it is inserted
// where its new priority puts it.
TEST_F(TouchDispatch, SetPriorityOnAHandlerWaitingToBeAdded) {
    auto* t = make<Targeted>("t", &log, false);
    auto* s1 = make<Standard>("s1", &log);
    auto* late = make<Standard>("late", &log);
    dispatcher->addTargetedDelegate(t, 0, false);
    dispatcher->addStandardDelegate(s1, 10);
    // At 0 the new handler would go before s1, which has 10; at 50 it belongs behind. The second
    // began shows which of the two values was used for inserting.
    t->onBegan = [&] {
        dispatcher->addStandardDelegate(late, 0);
        dispatcher->setPriority(50, late);
    };
    phase(kCCTouchBegan, {touchA});
    // Cleared so that the next began does not add the delegate a second time.
    t->onBegan = nullptr;
    ASSERT_EQ(dispatcher->standardHandlers().size(), 2u);
    EXPECT_EQ(dispatcher->findHandler(late)->priority(), 50);
    log.clear();
    phase(kCCTouchBegan, {touchA});
    EXPECT_EQ(log, (Log{"t:began", "s1:began:1", "late:began:1"}));
}

namespace {
// Takes touches both ways: one at a time and as sets.
class BothKinds : public NSObject, public CCTouchOneByOneDelegate, public CCTouchAllAtOnceDelegate {
public:
    explicit BothKinds(Log* log) : log(log) {}
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        log->push_back("both:began");
        // Refusing leaves the touch in the set, so the same delegate also hears of it through the
        // standard list.
        return false;
    }
    void ccTouchesBegan(NSSet*, UIEvent*) override { log->push_back("both:set"); }
    Log* log;
};
}  // namespace

// A delegate registered in both lists: its targeted handler is the one found, so only that one moves.
TEST_F(TouchDispatch, SetPriorityOfADelegateInBothListsMovesItsTargetedHandler) {
    // The delegate starts out first in both lists. After the change to 10 it stands behind t in
    // the targeted list, while its standard handler keeps 0 and stays ahead of s.
    auto* both = make<BothKinds>(&log);
    auto* t = make<Targeted>("t", &log, false);
    auto* s = make<Standard>("s", &log);
    dispatcher->addTargetedDelegate(both, 0, false);
    dispatcher->addStandardDelegate(both, 0);
    dispatcher->addTargetedDelegate(t, 5, false);
    dispatcher->addStandardDelegate(s, 5);
    dispatcher->setPriority(10, both);
    phase(kCCTouchBegan, {touchA});
    EXPECT_EQ(log, (Log{"t:began", "both:began", "both:set", "s:began:1"}));
    EXPECT_EQ(dispatcher->targetedHandlers()[1]->priority(), 10);
    EXPECT_EQ(dispatcher->standardHandlers()[0]->priority(), 0);
}

// The call must leave the list empty, not store a handler whose delegate cannot take single
// touches.
TEST_F(TouchDispatch, DelegateOfTheWrongKindIsNotRegistered) {
    auto* s = make<Standard>("std", &log);
    dispatcher->addTargetedDelegate(s, 0, true);  // not a one-by-one delegate
    EXPECT_TRUE(dispatcher->targetedHandlers().empty());
}

// Removed and added again inside one dispatch, a delegate keeps the handler it had, its priority and its
// kind, whatever the new registration asks: a priority asked before it, equal to it or after it, or the
// other kind of handler.
TEST_F(TouchDispatch, RemoveThenReAddKeepsTheOldHandlerWhateverTheNewPriorityOrKind) {
    struct Case {
        const char* name;
        int priority;
        bool standard;
    };
    for (const Case& c : {Case{"earlier", -50, false}, Case{"equal", 5, false}, Case{"later", 50, false},
                          Case{"the other kind", 5, true}}) {
        SCOPED_TRACE(c.name);
        // Clears the handlers of the previous round. Their trigger would otherwise fire again, and
        // its hook refers to variables of a round that has ended.
        dispatcher->removeAllDelegates();
        auto* d = make<BothKinds>(&log);
        dispatcher->addTargetedDelegate(d, 5, true);
        CCTouchHandler* original = dispatcher->findHandler(d);
        // Priority -100 puts the trigger before d, so the removal and the new registration happen
        // while d's handler is still waiting for its turn.
        auto* trigger = make<Targeted>("trigger", &log, false);
        trigger->onBegan = [&] {
            dispatcher->removeDelegate(d);
            if (c.standard) dispatcher->addStandardDelegate(d, c.priority);
            else dispatcher->addTargetedDelegate(d, c.priority, false);
        };
        dispatcher->addTargetedDelegate(trigger, -100, false);
        phase(kCCTouchBegan, {touchA});
        ASSERT_EQ(dispatcher->targetedHandlers().size(), 2u);
        // Index 0 is the trigger at -100, index 1 the delegate at 5. The handler must be the same
        // object, not an equal one.
        EXPECT_EQ(dispatcher->targetedHandlers()[1].get(), original);
        EXPECT_EQ(original->priority(), 5);
        // The second registration asked for no swallowing or for the standard kind, so a true here
        // shows that nothing of it was taken over.
        EXPECT_TRUE(static_cast<CCTargetedTouchHandler*>(original)->swallowsTouches());
        EXPECT_TRUE(dispatcher->standardHandlers().empty());
    }
}

// Added (a second time: registrations are not checked for duplicates) and removed inside one dispatch, a
// registered delegate only loses the pending add: it keeps the handler it had, whatever the add asked.
TEST_F(TouchDispatch, AddThenRemoveOfARegisteredDelegateKeepsItsHandler) {
    struct Case {
        const char* name;
        int priority;
        bool standard;
    };
    // The registered handler has priority 0, so the pending add would land before it, after it or
    // in the other list. In each case the removal has to hit the add and not the handler.
    for (const Case& c : {Case{"earlier", -50, false}, Case{"later", 50, false}, Case{"the other kind", 0, true}}) {
        SCOPED_TRACE(c.name);
        dispatcher->removeAllDelegates();
        auto* d = make<BothKinds>(&log);
        dispatcher->addTargetedDelegate(d, 0, false);
        CCTouchHandler* original = dispatcher->findHandler(d);
        auto* trigger = make<Targeted>("trigger", &log, false);
        trigger->onBegan = [&] {
            if (c.standard) dispatcher->addStandardDelegate(d, c.priority);
            else dispatcher->addTargetedDelegate(d, c.priority, false);
            // Called after the add, the reverse of the test before. It cancels the waiting
            // registration, and the one made outside the dispatch remains.
            dispatcher->removeDelegate(d);
        };
        dispatcher->addTargetedDelegate(trigger, -100, false);
        phase(kCCTouchBegan, {touchA});
        // The trigger and the original handler; a third entry would mean that the pending add had
        // gone through.
        ASSERT_EQ(dispatcher->targetedHandlers().size(), 2u);
        EXPECT_EQ(dispatcher->targetedHandlers()[1].get(), original);
        EXPECT_EQ(original->priority(), 0);
        EXPECT_TRUE(dispatcher->standardHandlers().empty());
    }
}

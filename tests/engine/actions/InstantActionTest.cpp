/*
 * Checks the actions that finish in a single step: visibility, placing, flipping and calls to
 * blocks or selectors. Tests with the ActionRunner fixture queue an action on a node and let a
 * tick run it; the others start and step an action by hand. Small helper classes record what
 * reaches them. The later tests concern ownership: which pending calls keep their target alive,
 * and what happens when a target is freed before its call.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "ActionRunner.h"
#include "ActionTestSupport.h"
#include "actions/CCActionInstant.h"
#include "actions/CCFlippable.h"

namespace {
// Implements the flippable interface next to CCNode, so the flip actions can reach it. It just
// stores the flags for the test to read.
class FlipNode : public CCNode, public CCFlippable {
public:
    void setFlipX(bool f) override { flipX = f; }
    void setFlipY(bool f) override { flipY = f; }
    bool flipX = false, flipY = false;
};

// Receives the selector calls and counts them.
class Receiver : public NSObject {
public:
    // The flag lies outside the object, so a test can read it after the object is gone.
    ~Receiver() override {
        if (destroyed) *destroyed = true;
    }
    void plain() {
        ++calls;
        if (counter) ++*counter;
    }
    void withNode(CCNode* n) {
        ++calls;
        node = n;
    }
    void withNodeData(CCNode* n, void* d) {
        ++calls;
        node = n;
        data = d;
    }
    void withObject(NSObject* o) {
        ++calls;
        object = o;
    }
    int calls = 0;
    // Plain pointers without a retain: recording an argument must not change the reference counts
    // that the tests compare.
    CCNode* node = nullptr;
    void* data = nullptr;
    NSObject* object = nullptr;
    bool* destroyed = nullptr;
    // A second count kept outside, for the test in which the receiver is destroyed right after its
    // call.
    int* counter = nullptr;
};

}  // namespace

// runAction() just registers the action, and the next manager step executes it. Code after
// runAction() can therefore count on the block not having run yet.
TEST_F(ActionRunner, CallBlockRunsOnceAtTheFirstManagerStepNeverInsideRunAction) {
    int calls = 0;
    node->runAction(CCCallBlock::actionWithBlock([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    tick(0.1f);
    EXPECT_EQ(calls, 1);
    ticks(3, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionRunner, ANodeThatIsNotRunningCallsOnceItEnters) {
    int calls = 0;
    // This node has not entered, so its action is registered paused and ticks pass it by.
    // onEnter() resumes it.
    CCNode* waiting = CCNode::node();
    waiting->runAction(CCCallBlock::actionWithBlock([&] { ++calls; }));
    ticks(2, 0.1f);
    EXPECT_EQ(calls, 0);
    waiting->onEnter();
    tick(0.1f);
    EXPECT_EQ(calls, 1);
    waiting->onExit();
}

TEST_F(ActionRunner, BlockNAfterADelayGetsTheNodeInTheFrameTheDelayEnds) {
    std::vector<CCNode*> seen;
    // The block captures frame by reference, and the loop below uses this same variable as its
    // counter, so calledAt receives the number of the running frame.
    int frame = 0, calledAt = 0;
    node->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(0.5f), CCCallBlockN::actionWithBlock([&](CCNode* n) {
                                              seen.push_back(n);
                                              calledAt = frame;
                                          })));
    for (frame = 1; frame <= 5; ++frame) tick(0.25f);
    EXPECT_EQ(seen, std::vector<CCNode*>{node});
    EXPECT_EQ(calledAt, 3);  // 0, 0.5 of the delay, then 1: the delay ends and the call runs
}

// The table builds its actions up front, which works because each one is run once. Both start
// states are tried for the toggle, since its result depends on them.
TEST_F(ActionRunner, VisibilityPlaceAndFlips) {
    FlipNode* f = CCNode::node<FlipNode>();
    f->onEnter();
    struct Case {
        const char* name;
        CCFiniteTimeAction* action;
        bool visibleBefore;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"show", CCShow::action(), false, true},
        {"hide", CCHide::action(), true, false},
        {"toggle visible", CCToggleVisibility::action(), true, false},
        {"toggle hidden", CCToggleVisibility::action(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->setVisible(c.visibleBefore);
        f->runAction(c.action);
        // Zero time is enough: an instant action needs a step, not elapsed time.
        tick(0.f);
        EXPECT_EQ(f->visible(), c.visibleAfter);
    }
    // Three actions wait on the node at once, and the single tick below runs all of them.
    f->runAction(CCPlace::actionWithPosition(ccp(12, 34)));
    f->runAction(CCFlipX::actionWithFlipX(true));
    f->runAction(CCFlipY::actionWithFlipY(true));
    tick(0.f);
    EXPECT_EQ(f->position(), ccp(12, 34));
    EXPECT_TRUE(f->flipX);
    EXPECT_TRUE(f->flipY);
    // A plain node is not flippable: nothing happens.
    node->runAction(CCFlipX::actionWithFlipX(true));
    tick(0.f);
    f->onExit();
}

// An instant action reports done even before it has started. Reversing swaps show and hide and
// negates the flip flag, while the toggle is its own opposite.
TEST(InstantAction, DurationZeroDoneAndReverses) {
    CCActionInstant* i = CCShow::action();
    EXPECT_EQ(i->duration(), 0.f);
    EXPECT_TRUE(i->isDone());
    EXPECT_EQ(classOf(*CCShow::action()->reverse()), typeid(CCHide));
    EXPECT_EQ(classOf(*CCHide::action()->reverse()), typeid(CCShow));
    EXPECT_EQ(classOf(*CCToggleVisibility::action()->reverse()), typeid(CCToggleVisibility));
    auto* fx = dynamic_cast<CCFlipX*>(CCFlipX::actionWithFlipX(true)->reverse());
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->flipX());
    auto* fy = dynamic_cast<CCFlipY*>(CCFlipY::actionWithFlipY(false)->reverse());
    ASSERT_NE(fy, nullptr);
    EXPECT_TRUE(fy->flipY());
}

TEST(InstantAction, CopiesDropTheTagAndKeepTheirParameters) {
    CCPlace* p = CCPlace::actionWithPosition(ccp(5, 6));
    p->setTag(9);
    auto c = adopt(p->copy());
    // -1 is the tag of an action that was given none, so the 9 was not carried over.
    EXPECT_EQ(c->tag(), -1);
    EXPECT_EQ(classOf(*c), typeid(CCPlace));
    CCNode* n = CCNode::node();
    c->startWithTarget(n);
    c->step(0.f);
    EXPECT_EQ(n->position(), ccp(5, 6));

    auto fx = adopt(CCFlipX::actionWithFlipX(true)->copy());
    EXPECT_TRUE(fx->flipX());
}

// Each action holds its own reference to the object: 1 from the test, 2 with the action, 3 with
// the copy. The object therefore remains valid for either one, whichever ends first.
TEST(InstantAction, CallBlockOCopyCallsTheSameBlockWithTheSameObject) {
    Ref<NSObject> obj = Ref<NSObject>::adopt(new NSObject());
    std::vector<NSObject*> seen;
    CCCallBlockO* a = CCCallBlockO::actionWithBlock([&](NSObject* o) { seen.push_back(o); }, obj);
    EXPECT_EQ(obj->retainCount(), 2u);
    auto c = adopt(a->copy());
    EXPECT_EQ(obj->retainCount(), 3u);
    // A block that takes an object needs no node, so a null target is fine here.
    c->startWithTarget(nullptr);
    c->step(0.f);
    a->startWithTarget(nullptr);
    a->step(0.f);
    EXPECT_EQ(seen, (std::vector<NSObject*>{obj.get(), obj.get()}));
}

// The four selector forms differ in what they pass: nothing, the node, the node with a raw
// pointer, or an object. Each action finishes within its tick, so the call count grows by exactly
// one per form.
TEST_F(ActionRunner, SelectorCallsPassTheirArguments) {
    Ref<Receiver> r = Ref<Receiver>::adopt(new Receiver());
    Ref<NSObject> arg = Ref<NSObject>::adopt(new NSObject());
    int payload = 0;
    node->runAction(CCCallFunc::actionWithTarget(r, callfunc_selector(Receiver::plain)));
    tick(0.f);
    EXPECT_EQ(r->calls, 1);
    node->runAction(CCCallFuncN::actionWithTarget(r, callfuncN_selector(Receiver::withNode)));
    tick(0.f);
    EXPECT_EQ(r->calls, 2);
    EXPECT_EQ(r->node, node);
    // Cleared so that the later check cannot pass on the value left by the previous call.
    r->node = nullptr;
    CCCallFuncND* nd = CCCallFuncND::actionWithTarget(r, callfuncND_selector(Receiver::withNodeData), &payload);
    EXPECT_EQ(nd->callbackMethod(), callfuncND_selector(Receiver::withNodeData));
    node->runAction(nd);
    tick(0.f);
    EXPECT_EQ(r->calls, 3);
    EXPECT_EQ(r->node, node);
    EXPECT_EQ(r->data, &payload);  // unchanged, and never released
    // The object argument is retained by its action, unlike the raw data pointer, whose owner must
    // keep it valid until the call.
    uint32_t argCount = arg->retainCount();
    CCCallFuncO* o = CCCallFuncO::actionWithTarget(r, callfuncO_selector(Receiver::withObject), arg);
    EXPECT_EQ(arg->retainCount(), argCount + 1);
    node->runAction(o);
    tick(0.f);
    EXPECT_EQ(r->calls, 4);
    EXPECT_EQ(r->object, arg.get());

    // Copies call the same selector with the same arguments.
    auto ndCopy = adopt(nd->copy());
    // Cleared for the same reason as the node above: the pointer must come from the copy's own
    // call.
    r->data = nullptr;
    ndCopy->startWithTarget(node);
    ndCopy->step(0.f);
    EXPECT_EQ(r->data, &payload);
    EXPECT_NE(nd->description().find(" | Tag = -1 | selector = 0x"), std::string::npos) << nd->description();
}

TEST_F(ActionRunner, APendingCallKeepsItsObjectAlive) {
    bool destroyed = false;
    int calls = 0;
    // A bare pointer, so the test controls the reference that it gives up below.
    Receiver* r = new Receiver();
    r->destroyed = &destroyed;
    r->counter = &calls;
    {
        AutoreleasePool pool;
        CCCallFunc* call = CCCallFunc::actionWithTarget(r, callfunc_selector(Receiver::plain));
        // One reference from new, one from the action.
        EXPECT_EQ(r->retainCount(), 2u);
        CCNode* waiting = CCNode::node();
        waiting->retain();
        waiting->runAction(call);  // paused: the node is not running
        r->release();              // every other reference is gone
        // Draining releases the pool's references. The waiting node survives through the retain
        // above, and the action through its registration, so the action is now the sole owner of
        // the receiver.
        pool.drain();
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(r->retainCount(), 1u);
        // Entering resumes the paused action, and the tick runs it.
        waiting->onEnter();
        tick(0.f);
        EXPECT_EQ(calls, 1);  // the object lived until its call; the done action then lets it go
        waiting->onExit();
        waiting->release();
    }
    EXPECT_TRUE(destroyed);
}

namespace {
// A node that counts the calls it receives and notes its destruction.
class CalleeNode : public CCNode {
public:
    ~CalleeNode() override {
        if (destroyed) *destroyed = true;
    }
    void plain() { ++calls; }
    void withNode(CCNode*) { ++calls; }
    int calls = 0;
    bool* destroyed = nullptr;
};
}  // namespace

TEST_F(ActionRunner, ACallToANodeDoesNotKeepItAliveAndIsDroppedOnceItIsFreed) {
    bool destroyed = false;
    auto* callee = new CalleeNode();
    // Created with plain new, so init() has to be called by hand before the node is used.
    callee->init();
    callee->destroyed = &destroyed;
    {
        AutoreleasePool pool;
        CCCallFunc* call = CCCallFunc::actionWithTarget(callee, callfunc_selector(CalleeNode::plain));
        EXPECT_EQ(call->targetCallback(), callee);
        EXPECT_EQ(callee->retainCount(), 1u);  // a node is owned by its tree, not by calls to it
        node->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(0.1f), call));
        // This one runs in the first tick, while the call in the sequence has to wait for its
        // delay. The callee can thus be freed with exactly one call still pending.
        node->runAction(CCCallFuncN::actionWithTarget(callee, callfuncN_selector(CalleeNode::withNode)));
    }
    tick(0.f);
    EXPECT_EQ(callee->calls, 1);  // the plain call is still waiting
    // Gives up the sole reference. Had a call action retained the node, the destructor would not
    // run here.
    callee->release();
    EXPECT_TRUE(destroyed);
    ticks(3, 0.1f);  // the waiting call finds its node gone and does nothing
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// The pending call, the repeat around it and the scheduled selector all point back to the node
// that carries them. If one of these registrations retained the node, it would hold itself alive
// and the flag would stay false.
TEST(CallActions, ANodeCallingItselfIsFreedWithItsOwnerEvenThoughItNeverRan) {
    bool destroyed = false;
    {
        AutoreleasePool pool;
        auto* n = CCNode::node<CalleeNode>();
        n->destroyed = &destroyed;
        // Registered paused (the node is not running): a pending call to itself, forever.
        n->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOne(
            CCDelayTime::actionWithDuration(0.05f), CCCallFunc::actionWithTarget(n, callfunc_selector(CalleeNode::plain)))));
        // Adds a scheduler registration beside the action, since that must not own the node
        // either.
        n->schedule(schedule_selector(CalleeNode::update), 0.1f);
    }
    EXPECT_TRUE(destroyed);  // its only owner, the pool, let it go
}

/*
 * Drives actions by hand through startWithTarget, step and stop, with no scheduler or action
 * manager involved, and checks the base action and the two wrappers CCRepeatForever and CCSpeed.
 * The wrappers are given a TestInterval of known duration, whose elapsed time, recorded progress
 * and start and stop counters show what the wrapper passed on. The first step after a start only
 * applies progress 0 and its dt is not counted, so expected times run from the second step. The
 * factories return autoreleased actions, while copy() hands the caller a reference that the tests
 * adopt.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "ActionTestSupport.h"
#include "actions/CCAction.h"
#include "nodes/CCNode.h"
#include "nodes/CCNodeRGBA.h"

namespace {
// Has neither a node nor a colour part, so an action started on it must report null for both. It
// also serves as the second NSObject base of TwoRoots.
class BareTarget : public NSObject {};

// Adds no behaviour, so the class reported by typeid is the only thing that tells a copy of it
// from a plain CCRepeatForever.
class MyRepeat : public CCRepeatForever {
public:
    CC_ACTION_CLASS(MyRepeat)
};
class MySpeed : public CCSpeed {
public:
    CC_ACTION_CLASS(MySpeed)
};
class MyAction : public CCAction {
public:
    CC_ACTION_CLASS(MyAction)
};

// Targets whose node and colour parts sit at other places than in the engine's own classes.
class Tagged {
public:
    virtual ~Tagged() = default;
    virtual int label() const { return label_; }
    int label_ = 3;
    double pad_[3] = {};
};
// Tagged brings its own virtual functions, label and three doubles, so the node part needs its own
// pointer adjustment. An offset worked out for a plain CCNode would give a wrong address here.
class TaggedNode : public Tagged, public CCNode {};
class TaggedColourNode : public Tagged, public CCNodeRGBA {};
// Two NSObject parts: the one the action is given decides where the cast starts.
class TwoRoots : public BareTarget, public CCNodeRGBA {};

template <class T>
Ref<T> own(T* p) {
    return Ref<T>(p);
}
}  // namespace

TEST(ActionCore, NewActionsHaveNoTagAndCopiesCarryTheTagButNotTheTarget) {
    BareTarget t;
    CCAction* a = CCAction::action<MyAction>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), -1);
    EXPECT_EQ(a->target(), nullptr);
    a->setTag(42);
    a->startWithTarget(&t);
    Ref<CCAction> c = Ref<CCAction>::adopt(a->copy());
    EXPECT_EQ(c->retainCount(), 1u);
    EXPECT_EQ(classOf(*c), typeid(MyAction));  // the receiver's class
    EXPECT_EQ(c->tag(), 42);
    EXPECT_EQ(c->target(), nullptr);  // a copy is never started
    EXPECT_EQ(c->originalTarget(), nullptr);
}

TEST(ActionCore, StopClearsTheTargetAndKeepsTheOriginalTarget) {
    BareTarget t;
    CCAction* a = CCAction::action();
    a->startWithTarget(&t);
    EXPECT_EQ(a->target(), &t);
    EXPECT_EQ(a->originalTarget(), &t);
    // A plain CCAction counts as done straight after its start, without a single step.
    EXPECT_TRUE(a->isDone());
    a->stop();
    EXPECT_EQ(a->target(), nullptr);
    EXPECT_EQ(a->originalTarget(), &t);
}

TEST(ActionCore, DescriptionShowsClassAddressAndTag) {
    CCAction* a = CCAction::action();
    a->setTag(7);
    const std::string d = a->description();
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    // The address digits that follow differ from run to run and are not compared.
    EXPECT_EQ(d.rfind("<CCAction = 0x", 0), 0u) << d;
    EXPECT_NE(d.find(" | Tag = 7>"), std::string::npos) << d;
}

TEST(ActionCore, FiniteTimeActionHasNoReverse) {
    CCFiniteTimeAction* f = CCAction::action<CCFiniteTimeAction>();
    f->setDuration(2.f);
    EXPECT_FLOAT_EQ(f->duration(), 2.f);
    // Null is a legal result of reverse(), so wrappers that reverse their inner action have to
    // cope with it.
    EXPECT_EQ(f->reverse(), nullptr);
}

// ---- repeat forever ------------------------------------------------------------------------------

TEST(RepeatForever, CarriesTheOvershootIntoTheNextRound) {
    struct Case {
        const char* name;
        std::vector<float> steps;
        float elapsedAfter;
        int startsAfter;  // including the start by the repeat-forever itself
        float lastProgress;
    };
    // With a 1 s inner action, 0.4 s steps give elapsed 0, 0.4, 0.8 and 1.2. The last passes the
    // end by 0.2, which becomes the elapsed time of round 2. A 2.5 s step leaves 1.5 over, and
    // this is handed on whole, not split into further rounds: elapsed is 1.5 with progress clamped
    // to 1. The next 0.1 s makes 1.6, so round 3 begins at 0.6.
    const Case cases[] = {
        {"four 0.4-s steps: 0.2 s into round 2", {0.4f, 0.4f, 0.4f, 0.4f}, 0.2f, 2, 0.2f},
        {"first step is the first tick", {0.4f}, 0.f, 1, 0.f},
        {"a 2.5-s step restarts once and runs to the end of round 2", {0.f, 2.5f}, 1.5f, 2, 1.f},
        {"the next step restarts again", {0.f, 2.5f, 0.1f}, 0.6f, 3, 0.6f},
    };
    BareTarget t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestInterval* inner = TestInterval::actionWithDuration(1.f);
        CCRepeatForever* rf = CCRepeatForever::actionWithAction(inner);
        rf->startWithTarget(&t);
        for (float dt : c.steps) {
            rf->step(dt);
            // Checked after every step, because the step in which the inner action finishes must
            // not make the wrapper look done.
            EXPECT_FALSE(rf->isDone());
        }
        EXPECT_NEAR(inner->elapsed(), c.elapsedAfter, 1e-5f);
        EXPECT_EQ(inner->starts, c.startsAfter);
        // Must stay an ASSERT: back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(inner->progress.empty());
        EXPECT_NEAR(inner->progress.back(), c.lastProgress, 1e-5f);
        EXPECT_EQ(inner->target(), &t);
    }
}

TEST(RepeatForever, RestartAppliesProgressZeroThenTheOvershoot) {
    BareTarget t;
    TestInterval* inner = TestInterval::actionWithDuration(1.f);
    CCRepeatForever* rf = CCRepeatForever::actionWithAction(inner);
    rf->startWithTarget(&t);
    for (int i = 0; i < 4; ++i) rf->step(0.4f);
    // The fourth step alone yields three entries: 1 ends the round, 0 is the first tick after the
    // restart, and 0.2 applies the overshoot. Without the extra zero tick the overshoot would be
    // lost as the uncounted first step.
    const std::vector<float> expected = {0.f, 0.4f, 0.8f, 1.f, 0.f, 0.2f};
    ASSERT_EQ(inner->progress.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(inner->progress[i], expected[i], 1e-5f) << i;
}

// The inner action keeps its target and sees no stop, in contrast to CCSpeed, which passes stop
// on.
TEST(RepeatForever, StopDoesNotStopTheInnerAction) {
    BareTarget t;
    TestInterval* inner = TestInterval::actionWithDuration(1.f);
    CCRepeatForever* rf = CCRepeatForever::actionWithAction(inner);
    rf->startWithTarget(&t);
    rf->stop();
    EXPECT_EQ(rf->target(), nullptr);
    EXPECT_EQ(inner->stops, 0);
    EXPECT_EQ(inner->target(), &t);
}

TEST(RepeatForever, ReverseAndCopy) {
    TestInterval* inner = TestInterval::actionWithDuration(0.5f);
    MyRepeat* rf = CCRepeatForever::actionWithAction<MyRepeat>(inner);
    EXPECT_EQ(inner->retainCount(), 2u);  // autoreleased + held by the wrapper

    CCRepeatForever* rev = rf->reverse();
    ASSERT_NE(rev, nullptr);
    auto* revInner = dynamic_cast<TestInterval*>(rev->innerAction());
    ASSERT_NE(revInner, nullptr);
    EXPECT_TRUE(revInner->reversed);
    EXPECT_FALSE(rev->isDone());

    Ref<CCRepeatForever> c = Ref<CCRepeatForever>::adopt(rf->copy());
    EXPECT_EQ(classOf(*c), typeid(MyRepeat));
    ASSERT_NE(c->innerAction(), nullptr);
    EXPECT_NE(c->innerAction(), inner);  // a copy of the inner action
    EXPECT_FLOAT_EQ(c->innerAction()->duration(), 0.5f);
    EXPECT_EQ(c->innerAction()->retainCount(), 1u);  // held by the copy only
}

TEST(RepeatForever, WrapperReleasesItsInnerAction) {
    // The inner pool drains at its closing brace, before the count is compared. A wrapper that
    // failed to release its inner action would leave the count above the baseline.
    long baseline = NSObject::liveObjectCount();
    {
        AutoreleasePool pool;
        CCRepeatForever::actionWithAction(TestInterval::actionWithDuration(1.f));
        CCSpeed::actionWithAction(TestInterval::actionWithDuration(1.f), 2.f);
    }
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}

// ---- speed ---------------------------------------------------------------------------------------

TEST(Speed, ScalesEveryStep) {
    struct Case {
        const char* name;
        float speed;
        int steps;  // of 0.1 s after the first tick
        bool done;
        float elapsed;
    };
    // Elapsed is steps × 0.1 × speed: 5 steps at speed 2 give 1.0 and finish the 1 s action, 4
    // give 0.8, and 10 at speed 0.5 give 0.5.
    const Case cases[] = {
        {"speed 2: done after 0.5 s", 2.f, 5, true, 1.0f},
        {"speed 2: not yet after 0.4 s", 2.f, 4, false, 0.8f},
        {"speed 0.5", 0.5f, 10, false, 0.5f},
        {"speed 0 never advances", 0.f, 50, false, 0.f},
    };
    BareTarget t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestInterval* inner = TestInterval::actionWithDuration(1.f);
        CCSpeed* sp = CCSpeed::actionWithAction(inner, c.speed);
        sp->startWithTarget(&t);
        sp->step(0.1f);  // first tick
        for (int i = 0; i < c.steps; ++i) sp->step(0.1f);
        EXPECT_EQ(sp->isDone(), c.done);
        EXPECT_NEAR(inner->elapsed(), c.elapsed, 1e-5f);
    }
}

TEST(Speed, ChangingTheSpeedTakesEffectAtTheNextStep) {
    BareTarget t;
    TestInterval* inner = TestInterval::actionWithDuration(10.f);
    CCSpeed* sp = CCSpeed::actionWithAction(inner, 1.f);
    sp->startWithTarget(&t);
    // This first tick adds nothing. The second step adds 1, and the third, at speed 3, adds 3,
    // which makes the 4 expected below.
    sp->step(1.f);
    sp->step(1.f);
    sp->setSpeed(3.f);
    EXPECT_FLOAT_EQ(sp->speed(), 3.f);
    sp->step(1.f);
    EXPECT_NEAR(inner->elapsed(), 4.f, 1e-5f);
}

TEST(Speed, StopStopsTheInnerActionFirst) {
    BareTarget t;
    TestInterval* inner = TestInterval::actionWithDuration(1.f);
    CCSpeed* sp = CCSpeed::actionWithAction(inner, 1.f);
    sp->startWithTarget(&t);
    EXPECT_EQ(inner->starts, 1);
    sp->stop();
    EXPECT_EQ(inner->stops, 1);
    EXPECT_EQ(inner->target(), nullptr);
    EXPECT_EQ(sp->target(), nullptr);
    EXPECT_EQ(sp->originalTarget(), &t);
}

TEST(Speed, ReverseIsAlwaysASpeedAndCopyKeepsTheReceiversClass) {
    TestInterval* inner = TestInterval::actionWithDuration(2.f);
    MySpeed* sp = CCSpeed::actionWithAction<MySpeed>(inner, 1.5f);
    CCSpeed* rev = sp->reverse();
    ASSERT_NE(rev, nullptr);
    // The reverse drops the subclass and is a plain CCSpeed, while the copy further down stays a
    // MySpeed. Both keep the speed factor unchanged.
    EXPECT_EQ(classOf(*rev), typeid(CCSpeed));
    EXPECT_FLOAT_EQ(rev->speed(), 1.5f);
    auto* revInner = dynamic_cast<TestInterval*>(rev->innerAction());
    ASSERT_NE(revInner, nullptr);
    EXPECT_TRUE(revInner->reversed);

    Ref<CCSpeed> c = Ref<CCSpeed>::adopt(sp->copy());
    EXPECT_EQ(classOf(*c), typeid(MySpeed));
    EXPECT_FLOAT_EQ(c->speed(), 1.5f);
    ASSERT_NE(c->innerAction(), nullptr);
    EXPECT_NE(c->innerAction(), inner);
    EXPECT_FLOAT_EQ(c->innerAction()->duration(), 2.f);
}

TEST(Speed, WithoutAnInnerActionIsDoneAndStepsNothing) {
    // e.g. the reverse of an action that has none: it must not hold its target forever.
    CCSpeed* sp = CCSpeed::actionWithAction(nullptr, 1.f);
    BareTarget t;
    sp->startWithTarget(&t);
    sp->step(0.1f);
    EXPECT_TRUE(sp->isDone());
    // CCFiniteTimeAction reverses to null, so the reversed speed is itself valid but holds no
    // inner action.
    CCSpeed* rev = CCSpeed::actionWithAction(CCAction::action<CCFiniteTimeAction>(), 1.f)->reverse();
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(rev->innerAction(), nullptr);
    EXPECT_TRUE(rev->isDone());
}

// One action started on targets of many classes in turn (more classes than the casts are remembered for, and
// the same classes again after that) always sees the target's own node and colour parts, or none.
TEST(ActionCore, TheTargetsNodeAndColourPartsFollowEachTargetsClass) {
    BareTarget bare;
    CCNode node;
    CCNodeRGBA colourNode;
    TaggedNode taggedNode;
    TaggedColourNode taggedColour;
    TwoRoots twoRoots;
    CCAction* a = CCAction::action<MyAction>();
    // TwoRoots has two NSObject parts, so it is entered twice through explicit casts; an implicit
    // conversion would be ambiguous. Both entries have the same dynamic class but different
    // starting addresses, so a cast remembered by class alone would be wrong for one of them. The
    // action is also its own target once.
    std::vector<NSObject*> targets = {&bare,
                                      &node,
                                      &colourNode,
                                      &taggedNode,
                                      &taggedColour,
                                      static_cast<BareTarget*>(&twoRoots),
                                      static_cast<CCNode*>(static_cast<CCNodeRGBA*>(&twoRoots)),
                                      a};
    // Holds the extra targets by reference while the raw pointers in targets are in use. Three
    // objects of each class check that a remembered cast works for another object of that class.
    std::vector<Ref<NSObject>> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(own<NSObject>(CCAction::action<MyRepeat>()));
        more.push_back(own<NSObject>(CCAction::action<MySpeed>()));
    }
    for (auto& m : more) targets.push_back(m.get());
    for (int round = 0; round < 3; ++round) {
        // With 14 targets, round 1 turns i = 0 into index 13 and i = 13 into index 0.
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // Forwards, then backwards: every class comes after every other at least once.
            NSObject* t = targets[round == 1 ? targets.size() - 1 - i : i];
            SCOPED_TRACE(classOf(*t).name());
            a->startWithTarget(t);
            EXPECT_EQ(a->target(), t);
            // dynamic_cast gives the reference answer, including null for a target without that
            // part. From the BareTarget side of TwoRoots it crosses over to the node side.
            EXPECT_EQ(a->targetNode(), dynamic_cast<CCNode*>(t));
            EXPECT_EQ(a->targetRGBA(), dynamic_cast<CCRGBAProtocol*>(t));
            a->stop();
            // Both parts must be cleared along with the target, or the action would keep pointers
            // into an object it no longer runs on.
            EXPECT_EQ(a->targetNode(), nullptr);
            EXPECT_EQ(a->targetRGBA(), nullptr);
        }
    }
}

/*
 * Checks the actions that last for a time and the containers built from them: sequence, spawn,
 * repeat, reversed time and a forced target. Step() turns frame times into progress from 0 to 1,
 * and each container translates its own progress for its inner actions. Recorder and TestInterval
 * stand in as inner actions and keep the values they receive, with TestInterval also counting
 * starts and stops. Tests either feed progress with update(), feed time with step(), or let a
 * manager drive a node. Reverse and copy are checked for class, order and ownership.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "ActionRunner.h"
#include "ActionTestSupport.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "support/CCArray.h"
#include "support/NSNumber.h"

namespace {
// Adds nothing except what the macro provides. The tests use it to see whether factories,
// reverse() and copy() stay in the class they were called for.
class MySequence : public CCSequence {
public:
    CC_ACTION_CLASS(MySequence)
};
class MyDelay : public CCDelayTime {
public:
    CC_ACTION_CLASS(MyDelay)
};
void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
    // A failed ASSERT leaves this helper, which keeps the loop from reading past the end of the
    // shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "at " << i;
}
}  // namespace

// In the first row the opening 0.5 is dropped, so elapsed time runs 0, 0.25, 0.75, 1.25 and the
// last value is clamped to 1. A zero duration is stored as FLT_EPSILON, which keeps the division
// valid; elapsed 0 is still below it, so a second step is needed. With -1 the elapsed 0 already
// exceeds the duration.
TEST(IntervalAction, StepTurnsTimeIntoProgress) {
    struct Case {
        const char* name;
        float duration;
        float storedDuration;
        std::vector<float> steps;
        std::vector<float> progress;
        int doneAfter;  // steps until isDone
    };
    const Case cases[] = {
        {"first dt dropped, end clamped", 1.f, 1.f, {0.5f, 0.25f, 0.5f, 0.5f}, {0.f, 0.25f, 0.75f, 1.f}, 4},
        {"zero duration needs two steps", 0.f, FLT_EPSILON, {0.1f, 0.1f}, {0.f, 1.f}, 2},
        {"negative duration done at once", -1.f, -1.f, {0.5f}, {0.f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder* r = Recorder::actionWithDuration(c.duration);
        EXPECT_EQ(r->duration(), c.storedDuration);
        CCNode* n = CCNode::node();
        r->startWithTarget(n);
        int doneAt = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            r->step(c.steps[i]);
            // Keeps the first step that reports done; 0 means not done yet, so step numbers start
            // at 1.
            if (!doneAt && r->isDone()) doneAt = int(i) + 1;
        }
        EXPECT_EQ(r->progress, c.progress);
        EXPECT_EQ(doneAt, c.doneAfter);
    }
}

TEST(IntervalAction, SetDurationZeroStoresZeroAndIsDoneAfterOneStep) {
    Recorder* r = Recorder::actionWithDuration(2.f);
    // The setter stores 0 as given, unlike the factory, which turns it into FLT_EPSILON. Elapsed 0
    // then meets the duration after one step, and progress must still be 0 and not the result of 0
    // / 0.
    r->setDuration(0.f);
    EXPECT_EQ(r->duration(), 0.f);
    r->startWithTarget(nullptr);
    r->step(1.f);
    EXPECT_EQ(r->progress, std::vector<float>{0.f});
    EXPECT_TRUE(r->isDone());
}

TEST(IntervalAction, PlainInitIsRefusedAndRestartBeginsAtZero) {
    // An interval action without a duration is refused at creation, and the creator returns null.
    EXPECT_EQ(obelCreate<CCActionInterval>(), nullptr);
    Recorder* r = Recorder::actionWithDuration(1.f);
    r->startWithTarget(nullptr);
    r->step(0.f);
    r->step(0.6f);
    EXPECT_FLOAT_EQ(r->elapsed(), 0.6f);
    const CCFiniteTimeAction* asFinite = r;
    EXPECT_FLOAT_EQ(asFinite->elapsed(), 0.6f);  // the override is what repeat-forever reads
    r->startWithTarget(nullptr);
    EXPECT_EQ(r->elapsed(), 0.f);
    // Starting again also re-arms the dropping of the first dt. Even a step of 5 seconds gives
    // progress 0, so a long pause before a restart cannot skip the action.
    r->step(5.f);
    EXPECT_EQ(r->progress.back(), 0.f);
}

// Both results must be MyDelay and not CCDelayTime, which a fixed class name in copy() or
// reverse() would produce.
TEST(IntervalAction, CopyKeepsClassAndDuration) {
    MyDelay* d = MyDelay::actionWithDuration<MyDelay>(1.5f);
    auto c = adopt(d->copy());
    EXPECT_EQ(classOf(*c), typeid(MyDelay));
    EXPECT_EQ(c->duration(), 1.5f);
    Ref<CCFiniteTimeAction> r = d->reverse();
    EXPECT_EQ(classOf(*r), typeid(MyDelay));
    EXPECT_EQ(r->duration(), 1.5f);
}

// ---- sequence ------------------------------------------------------------------------------------

TEST(Sequence, SplitsTheProgressBetweenItsParts) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    TestInterval* b = TestInterval::actionWithDuration(2.f);
    CCSequence* s = CCSequence::actionOne(a, b);
    EXPECT_FLOAT_EQ(s->duration(), 3.f);
    s->startWithTarget(nullptr);
    EXPECT_FLOAT_EQ(s->split(), 1.f / 3.f);
    s->update(1.f / 6.f);
    EXPECT_FLOAT_EQ(a->progress.back(), 0.5f);
    s->update(0.5f);
    EXPECT_EQ(a->progress.back(), 1.f);  // left: finished with 1 and stopped
    EXPECT_EQ(a->stops, 1);
    EXPECT_FLOAT_EQ(b->progress.back(), 0.25f);
    EXPECT_EQ(b->starts, 1);
}

// One large step can pass the first part completely. It is still started, given 1 and stopped, so
// its end state is applied before the second part begins.
TEST(Sequence, AJumpOverTheFirstPartRunsBothOnce) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    TestInterval* b = TestInterval::actionWithDuration(1.f);
    CCSequence* s = CCSequence::actionOne(a, b);
    s->startWithTarget(nullptr);
    s->update(1.f);
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(a->progress, std::vector<float>{1.f});
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(b->starts, 1);
    EXPECT_EQ(b->progress, std::vector<float>{1.f});
}

// Progress can fall, for example inside a reversed or overshooting ease. The second part is then
// set to 0 and stopped, which undoes its effect, before the first part is started again at 0.25 /
// 0.5 = 0.5.
TEST(Sequence, GoingBackRewindsTheSecondPartAndRestartsTheFirst) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    TestInterval* b = TestInterval::actionWithDuration(1.f);
    CCSequence* s = CCSequence::actionOne(a, b);
    s->startWithTarget(nullptr);
    s->update(0.75f);
    s->update(0.25f);
    EXPECT_EQ(b->progress, (std::vector<float>{0.5f, 0.f}));
    EXPECT_EQ(b->stops, 1);
    EXPECT_EQ(a->starts, 2);  // the jump-over start, then the restart
    EXPECT_FLOAT_EQ(a->progress.back(), 0.5f);
}

// A finished part is not updated again while the progress stays in it: the call at the end of a sequence
// runs once, whether the sequence is told its end twice or an ease that overshoots its end holds the progress
// past it for several frames.
TEST(Sequence, AFinishedPartIsNotUpdatedAgain) {
    int calls = 0;
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    CCSequence* s = CCSequence::actionOne(a, CCCallBlock::actionWithBlock([&] { ++calls; }));
    s->startWithTarget(nullptr);
    s->update(1.f);
    EXPECT_EQ(calls, 1);
    s->update(1.f);
    EXPECT_EQ(calls, 1);

    calls = 0;
    TestInterval* move = TestInterval::actionWithDuration(1.f);
    // The call has no duration, so the split lies at 1. The back-out curve passes 1 well before
    // its own end, about 1.088 at half time, and so reaches the call early and stays beyond it.
    auto* eased = CCEaseBackOut::actionWithAction(CCSequence::actionOne(move, CCCallBlock::actionWithBlock([&] { ++calls; })));
    eased->startWithTarget(nullptr);
    int pastTheEnd = 0;
    // Eleven steps: the first drops its dt, and the other ten cover the duration of 1 second.
    for (int i = 0; i <= 10; ++i) {
        eased->step(0.1f);
        // The move receives exactly 1 when the sequence leaves it, so this counts the frames spent
        // past the split.
        if (!move->progress.empty() && move->progress.back() == 1.f) ++pastTheEnd;
    }
    EXPECT_GT(pastTheEnd, 2) << "the ease held the progress past the end for several frames";
    EXPECT_EQ(calls, 1);
}

// A list a, b, c becomes a sequence of (a, b) followed by c. One action alone is returned
// unwrapped, and an empty list gives null, so callers cannot rely on getting a CCSequence back.
TEST(Sequence, FoldsListsFromTheLeft) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    TestInterval* b = TestInterval::actionWithDuration(2.f);
    TestInterval* c = TestInterval::actionWithDuration(3.f);
    EXPECT_EQ(CCSequence::actions(a), a);
    EXPECT_EQ(CCSequence::actions(a, nullptr), a);
    EXPECT_EQ(CCSequence::actions(static_cast<CCFiniteTimeAction*>(nullptr)), nullptr);
    EXPECT_EQ(CCSequence::actionWithArray(std::vector<CCFiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(CCSequence::actionWithArray(CCArray::array()), nullptr);

    auto* s = dynamic_cast<CCSequence*>(CCSequence::actions(a, b, c, nullptr));
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->duration(), 6.f);
    // The first two actions sit one level down; actionAt() on the outer sequence does not reach
    // them directly.
    auto* inner = dynamic_cast<CCSequence*>(s->actionAt(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->actionAt(0), a);
    EXPECT_EQ(inner->actionAt(1), b);
    EXPECT_EQ(s->actionAt(1), c);

    // Everything after the first nullptr is ignored; the receiving class builds every level.
    auto* m = dynamic_cast<MySequence*>(CCSequence::actions<MySequence>({a, b, nullptr, c}));
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->duration(), 3.f);

    auto* fromArray = dynamic_cast<CCSequence*>(CCSequence::actionsWithArray(CCArray::arrayWithObjects({a, b, c})));
    ASSERT_NE(fromArray, nullptr);
    EXPECT_FLOAT_EQ(fromArray->duration(), 6.f);
}

// An array given to the list constructors holds finite-time actions; the list ends at its first element that
// is not one (an action without an end, any other object), as it ends at a null pointer.
TEST(Sequence, AnArrayEndsAtItsFirstElementThatIsNoFiniteAction) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    TestInterval* b = TestInterval::actionWithDuration(2.f);
    TestInterval* c = TestInterval::actionWithDuration(4.f);
    CCAction* forever = CCRepeatForever::actionWithAction(TestInterval::actionWithDuration(1.f));
    CCNode* node = CCNode::node();
    struct Case {
        const char* what;
        std::initializer_list<NSObject*> items;
        float sequence, spawn;  // the durations; −1: nothing made
        // Set where just one action is left before the list ends. It must come back itself,
        // without a wrapper.
        CCFiniteTimeAction* alone;
    };
    // Sequence durations add up and spawn durations take the longest: 1 + 2 + 4 = 7 against 4.
    // Where the list ends after the second action, the results are 3 and 2.
    const Case cases[] = {
        {"actions only", {a, b, c}, 7.f, 4.f, nullptr},
        {"a node second", {a, node, b}, 1.f, 1.f, a},
        {"a node first", {node, a, b}, -1.f, -1.f, nullptr},
        {"an endless action third", {a, b, forever, c}, 3.f, 2.f, nullptr},
        {"an endless action first", {forever, a}, -1.f, -1.f, nullptr},
        {"a number last", {a, b, NSNumber::numberWithInt(1)}, 3.f, 2.f, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CCArray* array = CCArray::arrayWithObjects(k.items);
        CCFiniteTimeAction* seq = CCSequence::actionWithArray(array);
        CCFiniteTimeAction* spawn = CCSpawn::actionWithArray(array);
        // Both array constructors must agree on whether there is something to build.
        EXPECT_EQ(CCSequence::actionsWithArray(array) != nullptr, seq != nullptr);
        if (k.sequence < 0) {
            EXPECT_EQ(seq, nullptr);
            EXPECT_EQ(spawn, nullptr);
            // Nothing was made, so there are no durations to read.
            continue;
        }
        ASSERT_NE(seq, nullptr);
        ASSERT_NE(spawn, nullptr);
        EXPECT_FLOAT_EQ(seq->duration(), k.sequence);
        EXPECT_FLOAT_EQ(spawn->duration(), k.spawn);
        if (k.alone) {
            EXPECT_EQ(seq, k.alone);
            EXPECT_EQ(spawn, k.alone);
        }
    }
}

TEST(Sequence, LaidEndToEndTimingOfAFold) {
    // 1 s, 2 s, 1 s run through the real manager with 0.5 s frames.
    Recorder* a = Recorder::actionWithDuration(1.f);
    Recorder* b = Recorder::actionWithDuration(2.f);
    Recorder* c = Recorder::actionWithDuration(1.f);
    CCNode* n = CCNode::node();
    n->onEnter();
    n->runAction(CCSequence::actions(a, b, c, nullptr));
    // Nine frames for 4 seconds, because the first frame counts as time 0. The scheduler drives
    // the same action manager that the node registered with.
    for (int i = 0; i < 9; ++i) CCDirector::sharedDirector()->scheduler()->update(0.5f);
    // A frame that falls on a border serves both neighbours: at 1 second the first action gets 1
    // and the second gets 0. That is why the three lists hold 11 values for 9 frames.
    expectNear(a->progress, {0.f, 0.5f, 1.f});
    expectNear(b->progress, {0.f, 0.25f, 0.5f, 0.75f, 1.f});
    expectNear(c->progress, {0.f, 0.5f, 1.f});
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->onExit();
}

// Reversing swaps the two parts and reverses each of them, so the 2 second action comes first.
// Copying is deep: the copy gets parts of its own and can run beside the original.
TEST(Sequence, ReverseAndCopy) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    TestInterval* b = TestInterval::actionWithDuration(2.f);
    MySequence* s = MySequence::actionOne<MySequence>(a, b);
    CCSequence* r = s->reverse();
    EXPECT_EQ(classOf(*r), typeid(MySequence));
    auto* r0 = dynamic_cast<TestInterval*>(r->actionAt(0));
    auto* r1 = dynamic_cast<TestInterval*>(r->actionAt(1));
    ASSERT_TRUE(r0 && r1);
    EXPECT_EQ(r0->duration(), 2.f);
    EXPECT_TRUE(r0->reversed);
    EXPECT_EQ(r1->duration(), 1.f);
    auto c = adopt(s->copy());
    EXPECT_EQ(classOf(*c), typeid(MySequence));
    EXPECT_NE(c->actionAt(0), a);
    EXPECT_EQ(c->actionAt(0)->duration(), 1.f);
    EXPECT_EQ(c->actionAt(1)->retainCount(), 1u);  // owned by the copy alone
}

TEST_F(ActionRunner, LeadingAndTrailingInstantActionsFireOnce) {
    struct Case {
        const char* name;
        bool leading;
        // With a delay of 1 second and frames of 0.5, progress runs 0, 0.5, 1. A leading call thus
        // fires in frame 1 and a trailing one in frame 3.
        int framesBefore;  // frames after which the call must have run, not before
    };
    const Case cases[] = {{"leading", true, 1}, {"trailing", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        CCFiniteTimeAction* call = CCCallBlock::actionWithBlock([&] { ++calls; });
        CCFiniteTimeAction* wait = CCDelayTime::actionWithDuration(1.f);
        node->runAction(c.leading ? CCSequence::actionOne(call, wait) : CCSequence::actionOne(wait, call));
        EXPECT_EQ(calls, 0);
        // The loop goes on after the call is due, so a second firing would be noticed. Five frames
        // also let the sequence finish before the next case uses the node.
        for (int f = 1; f <= 5; ++f) {
            tick(0.5f);
            EXPECT_EQ(calls, f >= c.framesBefore ? 1 : 0) << "frame " << f;
        }
    }
}

// ---- spawn ---------------------------------------------------------------------------------------

TEST(Spawn, PadsTheShorterPart) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    TestInterval* b = TestInterval::actionWithDuration(3.f);
    CCSpawn* s = CCSpawn::actionOne(a, b);
    EXPECT_FLOAT_EQ(s->duration(), 3.f);
    ASSERT_NE(dynamic_cast<CCSequence*>(s->one()), nullptr);
    EXPECT_EQ(s->two(), b);
    s->startWithTarget(nullptr);
    s->update(1.f / 3.f);
    // At a third of 3 seconds the short action has just ended; from there on the delay absorbs the
    // progress.
    EXPECT_FLOAT_EQ(a->progress.back(), 1.f);
    s->update(0.5f);
    EXPECT_FLOAT_EQ(a->progress.back(), 1.f);  // stays at its end
    EXPECT_EQ(a->stops, 1);
    EXPECT_FLOAT_EQ(b->progress.back(), 0.5f);

    // The reverse runs the shorter action at the end: a delay of 2 s first.
    CCSpawn* r = s->reverse();
    EXPECT_FLOAT_EQ(r->duration(), 3.f);
    auto* padded = dynamic_cast<CCSequence*>(r->one());
    ASSERT_NE(padded, nullptr);
    auto* delay = dynamic_cast<CCDelayTime*>(padded->actionAt(0));
    ASSERT_NE(delay, nullptr);
    EXPECT_FLOAT_EQ(delay->duration(), 2.f);

    auto c = adopt(s->copy());
    EXPECT_FLOAT_EQ(c->duration(), 3.f);
    // The copied part is already padded to 3 seconds and must not be padded a second time.
    EXPECT_FLOAT_EQ(c->one()->duration(), 3.f);
    EXPECT_EQ(CCSpawn::actions(a), a);
    EXPECT_EQ(CCSpawn::actionWithArray(std::vector<CCFiniteTimeAction*>{}), nullptr);
}

// ---- repeat --------------------------------------------------------------------------------------

TEST(Repeat, RoundsOfAnIntervalAction) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    CCRepeat* r = CCRepeat::actionWithAction(a, 3);
    EXPECT_FLOAT_EQ(r->duration(), 3.f);
    r->startWithTarget(nullptr);
    EXPECT_EQ(a->starts, 1);
    struct Step {
        float dt;
        std::vector<float> tail;  // progress values added to the inner action in this step
        unsigned total;
    };
    const Step steps[] = {
        {0.f, {0.f}, 0},
        {0.5f, {0.5f}, 0},
        // Crossing a round: update 1, stop, a new start, then the whole repeat's progress past the
        // round's start (0.41667 - 0.33333), not scaled by the count.
        {0.75f, {1.f, 1.f / 12.f}, 1},
        {1.f, {1.f, 1.f / 12.f}, 2},
        {1.f, {1.f}, 3},  // the last step ends the last round
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dt);
        // Remembering the old size lets each step be compared with just the values it added.
        size_t before = a->progress.size();
        EXPECT_FALSE(r->isDone());
        r->step(s.dt);
        std::vector<float> added(a->progress.begin() + before, a->progress.end());
        ASSERT_EQ(added.size(), s.tail.size());
        for (size_t i = 0; i < added.size(); ++i) EXPECT_NEAR(added[i], s.tail[i], 1e-5f);
        EXPECT_EQ(r->total(), s.total);
    }
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(a->starts, 3);
}

TEST(Repeat, AStepExactlyOnARoundsEndEndsThatRound) {
    TestInterval* a = TestInterval::actionWithDuration(1.f);
    CCRepeat* r = CCRepeat::actionWithAction(a, 2);
    r->startWithTarget(nullptr);
    r->step(0.f);
    r->step(1.f);  // exactly the end of the first round
    // Progress is 1 / 2, exactly the border. The finished round is counted at once and not in the
    // following step.
    EXPECT_EQ(r->total(), 1u);
    EXPECT_EQ(a->starts, 2);
    ASSERT_EQ(a->progress.size(), 3u);
    EXPECT_FLOAT_EQ(a->progress[1], 1.f);  // the round ends; it is never sent back
    EXPECT_FLOAT_EQ(a->progress[2], 0.f);  // the next round starts
    r->step(1.f);  // exactly the end of the last round
    EXPECT_EQ(r->total(), 2u);
    EXPECT_EQ(a->starts, 2);
    ASSERT_EQ(a->progress.size(), 4u);
    EXPECT_FLOAT_EQ(a->progress[3], 1.f);
    EXPECT_TRUE(r->isDone());
}

// A round of an instant action takes no time, so the repeat has just two steps: one at progress 0
// and one at its end. Three rounds give 2 calls, both in the second frame, and one round gives
// none. Code that needs n calls cannot simply repeat an instant action n times.
TEST_F(ActionRunner, RepeatOfAnInstantActionRunsOneRoundFewerAndZeroEndsAtOnce) {
    struct Case {
        unsigned times;
        int calls;
        int framesUntilDone;
    };
    const Case cases[] = {{3, 2, 2}, {1, 0, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        int calls = 0;
        CCRepeat* r = CCRepeat::actionWithAction(CCCallBlock::actionWithBlock([&] { ++calls; }), c.times);
        node->runAction(r);
        int frames = 0;
        // The limit of 10 keeps a repeat that never finishes from hanging the test.
        while (node->numberOfRunningActions() > 0 && frames < 10) {
            tick(0.1f);
            ++frames;
            if (frames == 1) {
                EXPECT_EQ(calls, 0);  // the first tick at progress 0 runs nothing
            }
        }
        EXPECT_EQ(frames, c.framesUntilDone);
        EXPECT_EQ(calls, c.calls);

        // A copy repeats as often as the original.
        calls = 0;
        // The temporary reference ends with this statement, so the running copy lives on through
        // the manager's own reference.
        node->runAction(adopt(r->copy()));
        ticks(3, 0.1f);
        EXPECT_EQ(calls, c.calls);
        node->stopAllActions();
    }
}

// The duration confirms the count: 4 x 0.5 = 2 seconds. The inner action is reversed in the one
// case and duplicated in the other, never shared with the original.
TEST(Repeat, ReverseAndCopyKeepTheCount) {
    TestInterval* a = TestInterval::actionWithDuration(0.5f);
    CCRepeat* r = CCRepeat::actionWithAction(a, 4);
    CCRepeat* rev = r->reverse();
    EXPECT_EQ(rev->times(), 4u);
    EXPECT_FLOAT_EQ(rev->duration(), 2.f);
    EXPECT_TRUE(dynamic_cast<TestInterval*>(rev->innerAction())->reversed);
    auto c = adopt(r->copy());
    EXPECT_EQ(c->times(), 4u);
    EXPECT_NE(c->innerAction(), a);
}

// ---- reverse time, targeted ----------------------------------------------------------------------

TEST(ReverseTime, RunsTheInnerActionBackwards) {
    TestInterval* a = TestInterval::actionWithDuration(2.f);
    CCReverseTime* r = CCReverseTime::actionWithAction(a);
    EXPECT_FLOAT_EQ(r->duration(), 2.f);
    r->startWithTarget(nullptr);
    EXPECT_EQ(a->starts, 1);
    r->step(0.f);
    r->step(0.5f);
    r->step(1.5f);
    EXPECT_EQ(a->progress, (std::vector<float>{1.f, 0.75f, 0.f}));
    r->stop();
    EXPECT_EQ(a->stops, 1);
    // Reversing twice leads back to a forward action: the result is a new action of the inner
    // class, without a reversing wrapper.
    Ref<CCFiniteTimeAction> back = r->reverse();
    EXPECT_EQ(classOf(*back), typeid(TestInterval));
    EXPECT_NE(back.get(), a);
}

TEST(TargetedAction, RunsOnTheForcedTarget) {
    CCNode* a = CCNode::node();
    CCNode* b = CCNode::node();
    TestInterval* inner = TestInterval::actionWithDuration(1.f);
    // The forced target is retained, so it outlives the action even if its parent drops it.
    uint32_t bCount = b->retainCount();
    CCTargetedAction* t = CCTargetedAction::actionWithTarget(b, inner);
    EXPECT_EQ(b->retainCount(), bCount + 1);
    EXPECT_FLOAT_EQ(t->duration(), 1.f);
    // The action is started on one node and passes the other to its inner action, so the two
    // targets differ from here on.
    t->startWithTarget(a);
    EXPECT_EQ(inner->target(), b);
    EXPECT_EQ(t->target(), a);
    t->update(0.5f);
    EXPECT_EQ(inner->progress.back(), 0.5f);
    // Stopping is passed on, and the inner action forgets its target. The outer one keeps its own,
    // so a non-null target() does not mean that it is still running.
    t->stop();
    EXPECT_EQ(inner->stops, 1);
    EXPECT_EQ(inner->target(), nullptr);
    EXPECT_EQ(t->target(), a);  // its own target is not cleared
    auto c = adopt(t->copy());
    EXPECT_EQ(c->forcedTarget(), b);
}

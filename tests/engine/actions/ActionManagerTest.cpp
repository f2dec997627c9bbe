#include <gtest/gtest.h>

#include <climits>

#include "ActionTestSupport.h"
#include "actions/CCActionManager.h"
#include "support/CCScheduler.h"

namespace {
class Target : public NSObject {
public:
    explicit Target(std::vector<std::string>* log = nullptr, std::string name = {}) : _log(log), _name(name) {}
    void update(float dt) override {
        lastDt = dt;
        if (_log) _log->push_back(_name + ".update");
    }
    float lastDt = 0.f;

private:
    std::vector<std::string>* _log;
    std::string _name;
};

class ActionManagerTest : public ::testing::Test {
protected:
    Ref<Target> target() { return Ref<Target>::adopt(new Target()); }
    // A fresh, autoreleased hook action.
    HookAction* hook(int doneAfter = -1) {
        HookAction* a = CCAction::action<HookAction>();
        a->doneAfter = doneAfter;
        a->destroyed = &destroyed;
        a->log = &stepped;
        return a;
    }
    // Declared so that the pool drains first and the manager goes before the counters it reports to.
    int destroyed = 0;
    std::vector<HookAction*> stepped;
    Ref<CCActionManager> m = Ref<CCActionManager>::adopt(new CCActionManager());
    AutoreleasePool pool;
};
}  // namespace

TEST_F(ActionManagerTest, AddStartsTheActionAndRetainsActionAndTarget) {
    auto t = target();
    HookAction* a = hook();
    m->addAction(a, t, false);
    EXPECT_EQ(a->target(), t.get());
    EXPECT_EQ(a->originalTarget(), t.get());
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(t->retainCount(), 2u);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 1u);
    m->removeAllActionsFromTarget(t);
    EXPECT_EQ(t->retainCount(), 1u);
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 0u);
}

TEST_F(ActionManagerTest, ADoneActionIsStoppedAndRemovedInTheFrameOfItsLastStep) {
    auto t = target();
    HookAction* quick = hook(2);
    HookAction* slow = hook(-1);
    m->addAction(quick, t, false);
    m->addAction(slow, t, false);
    m->update(0.1f);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 2u);
    quick->retain();  // to look at it afterwards
    m->update(0.1f);
    EXPECT_EQ(quick->stops, 1);
    EXPECT_EQ(quick->target(), nullptr);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 1u);
    EXPECT_EQ(slow->steps, 2);  // the following action still ran this frame
    m->update(0.1f);
    EXPECT_EQ(quick->steps, 2);
    quick->release();
}

TEST_F(ActionManagerTest, RemovalFromOutsideDoesNotSendStop) {
    auto t = target();
    HookAction* a = hook();
    a->retain();
    m->addAction(a, t, false);
    m->update(0.1f);
    m->removeAction(a);
    EXPECT_EQ(a->stops, 0);
    EXPECT_EQ(a->target(), t.get());  // left as the last step left it
    m->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    a->release();
}

TEST_F(ActionManagerTest, TargetsStepInOrderOfTheirFirstActionAndActionsInOrderOfAddition) {
    auto t1 = target(), t2 = target();
    HookAction *a = hook(), *b = hook(), *c = hook(), *d = hook();
    m->addAction(a, t2, false);
    m->addAction(b, t1, false);
    m->addAction(c, t2, false);
    m->addAction(d, t1, false);
    m->update(0.1f);
    EXPECT_EQ(stepped, (std::vector<HookAction*>{a, c, b, d}));
    // t2 loses its actions and gets one again: it now comes last.
    m->removeAllActionsFromTarget(t2);
    HookAction* e = hook();
    m->addAction(e, t2, false);
    stepped.clear();
    m->update(0.1f);
    EXPECT_EQ(stepped, (std::vector<HookAction*>{b, d, e}));
}

TEST_F(ActionManagerTest, RemoveAllActionsFromTargetInsideItsOwnStep) {
    auto t = target();
    {
        AutoreleasePool pool;  // the manager holds the only references afterwards
        HookAction *first = hook(), *second = hook(), *third = hook();
        first->onStep = [&](HookAction*) {
            m->removeAllActionsFromTarget(t);
            EXPECT_EQ(destroyed, 2);  // the others go at once; the running one is kept
        };
        m->addAction(first, t, false);
        m->addAction(second, t, false);
        m->addAction(third, t, false);
    }
    EXPECT_EQ(t->retainCount(), 2u);
    m->update(0.1f);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 0u);
    EXPECT_EQ(t->retainCount(), 1u);  // the element went after the step
}

// "Stop everything, then start this": a step that empties its target's list and adds a new action to the
// same target. The element stays for the new action, which runs from the next frame on; only an element
// left empty goes after the step.
TEST_F(ActionManagerTest, AStepThatRemovesAllOfItsTargetsActionsAndAddsOneKeepsTheNewOne) {
    auto t = target();
    HookAction* next = hook();
    {
        AutoreleasePool inner;
        HookAction *first = hook(), *second = hook();
        first->onStep = [&](HookAction*) {
            m->removeAllActionsFromTarget(t);
            m->addAction(next, t, false);
        };
        m->addAction(first, t, false);
        m->addAction(second, t, false);
    }
    m->update(0.1f);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 1u);
    EXPECT_EQ(next->steps, 0) << "added during the step: not stepped in it";
    m->update(0.1f);
    EXPECT_EQ(next->steps, 1);
    EXPECT_EQ(next->target(), t.get());
    m->update(0.1f);
    EXPECT_EQ(next->steps, 2);
    EXPECT_EQ(destroyed, 2) << "the two removed ones";
}

TEST_F(ActionManagerTest, AnActionRemovingItselfStaysAliveUntilItsStepReturns) {
    auto t = target();
    HookAction* b;
    {
        AutoreleasePool pool;
        HookAction* a = hook(1);  // would be done too: must not be stopped or removed twice
        b = hook();
        a->onStep = [&](HookAction* self) {
            m->removeAction(self);
            EXPECT_EQ(destroyed, 0);
        };
        m->addAction(a, t, false);
        m->addAction(b, t, false);
    }
    m->update(0.1f);
    EXPECT_EQ(destroyed, 1);  // a, after its step returned
    EXPECT_EQ(b->steps, 1);   // the pass went on with the next action
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 1u);
}

TEST_F(ActionManagerTest, AnActionWhoseStopRemovesItsTargetsActionsIsFreedOnce) {
    auto t = target();
    {
        AutoreleasePool pool;
        HookAction* a = hook(1);
        a->onStop = [&](HookAction*) { m->removeAllActionsFromTarget(t); };
        m->addAction(a, t, false);
    }
    long baseline = NSObject::liveObjectCount();
    m->update(0.1f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(NSObject::liveObjectCount(), baseline - 1);
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(ActionManagerTest, TargetOfTheLastActionStaysAliveUntilTheStepReturns) {
    // Like a sequence whose last action removes its node: the element holds the target meanwhile.
    Target* t = new Target();
    bool alive = true;
    HookAction* a = hook();
    a->onStep = [&](HookAction*) {
        m->removeAllActionsFromTarget(t);
        t->release();  // the node's last outside owner lets it go
        alive = t->retainCount() == 2u;  // held by the manager alone: its element and the running turn
    };
    m->addAction(a, t, false);
    m->update(0.1f);
    EXPECT_TRUE(alive);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 0u);  // pointer only compared, never read
}

TEST_F(ActionManagerTest, TagsFindAndRemoveTheFirstMatchOnly) {
    auto t = target(), other = target();
    HookAction *a = hook(), *b = hook(), *c = hook();
    a->setTag(5);
    b->setTag(5);
    c->setTag(6);
    m->addAction(c, t, false);
    m->addAction(a, t, false);
    m->addAction(b, t, false);
    EXPECT_EQ(m->getActionByTag(5, t), a);
    EXPECT_EQ(m->getActionByTag(9, t), nullptr);
    EXPECT_EQ(m->getActionByTag(5, other), nullptr);  // no element is created
    EXPECT_EQ(other->retainCount(), 1u);
    m->removeActionByTag(5, t);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 2u);
    EXPECT_EQ(m->getActionByTag(5, t), b);
    m->removeActionByTag(5, other);
    m->removeActionByTag(42, t);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 2u);
}

TEST_F(ActionManagerTest, RemoveByTagAlsoMatchesTheOriginalTarget) {
    auto t = target(), elsewhere = target();
    HookAction* a = hook();
    a->setTag(3);
    m->addAction(a, t, false);
    a->startWithTarget(elsewhere);  // now belongs to another target as far as the action knows
    m->removeActionByTag(3, t);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 1u);
    EXPECT_EQ(m->getActionByTag(3, t), a);  // the lookup does not compare it
}

TEST_F(ActionManagerTest, PausingUsesTheElementsOwnFlag) {
    struct Case {
        const char* name;
        bool pauseBeforeAdd;
        bool addPaused;
        bool secondAddPaused;
        bool runs;
    };
    const Case cases[] = {
        {"pause before any action has no effect", true, false, false, true},
        {"added paused", false, true, false, false},
        {"a later add keeps the element's flag", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = target();
        if (c.pauseBeforeAdd) m->pauseTarget(t);
        HookAction* a = hook();
        m->addAction(a, t, c.addPaused);
        m->addAction(hook(), t, c.secondAddPaused);
        m->update(0.1f);
        EXPECT_EQ(a->steps == 1, c.runs);
        m->removeAllActionsFromTarget(t);
    }
}

TEST_F(ActionManagerTest, PausedTargetsKeepTheirActionsAndResume) {
    auto t1 = target(), t2 = target(), t3 = target();
    HookAction *a = hook(), *b = hook(), *c = hook();
    m->addAction(a, t1, false);
    m->addAction(b, t2, true);
    m->addAction(c, t3, false);
    CCTargetSet paused = m->pauseAllRunningActions();
    EXPECT_EQ(paused.count(), 2u);  // t2 was paused already
    EXPECT_TRUE(paused.containsObject(t1));
    EXPECT_FALSE(paused.containsObject(t2));
    m->update(0.1f);
    EXPECT_TRUE(stepped.empty());
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t2), 1u);
    m->resumeTargets(paused);
    m->update(0.1f);
    EXPECT_EQ(stepped, (std::vector<HookAction*>{a, c}));
}

TEST_F(ActionManagerTest, ActionsAddedDuringAStep) {
    auto early = target(), current = target(), late = target();
    HookAction *e = hook(), *driver = hook(), *l = hook();
    HookAction *toCurrent = hook(), *toEarly = hook(), *toLate = hook(), *toNew = hook();
    auto fresh = target();
    m->addAction(e, early, false);
    m->addAction(driver, current, false);
    m->addAction(l, late, false);
    bool added = false;
    driver->onStep = [&](HookAction*) {
        if (added) return;
        added = true;
        m->addAction(toCurrent, current, false);
        m->addAction(toEarly, early, false);
        m->addAction(toLate, late, false);
        m->addAction(toNew, fresh, false);
    };
    m->update(0.1f);
    EXPECT_EQ(stepped, (std::vector<HookAction*>{e, driver, toCurrent, l, toLate, toNew}));
    EXPECT_EQ(toEarly->steps, 0);
}

TEST_F(ActionManagerTest, UnknownAndNilArgumentsAreIgnored) {
    auto t = target();
    m->removeAction(nullptr);
    m->removeAction(hook());  // never added
    m->removeAllActionsFromTarget(nullptr);
    m->removeAllActionsFromTarget(t);
    m->pauseTarget(nullptr);
    m->addAction(nullptr, t, false);
    m->addAction(hook(), nullptr, false);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 0u);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(nullptr), 0u);
    EXPECT_EQ(t->retainCount(), 1u);
    const std::string d = m->description();
    EXPECT_EQ(d.rfind("<CCActionManager = 0x", 0), 0u) << d;
    EXPECT_EQ(d.back(), '>');
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesTargetsAndActions) {
    auto t = target();
    {
        AutoreleasePool pool;
        m->addAction(hook(), t, false);
    }
    m.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(ActionManagerTest, RunsFirstUnderTheSchedulerAndSeesItsTimeScale) {
    std::vector<std::string> log;
    Ref<CCScheduler> s = Ref<CCScheduler>::adopt(new CCScheduler());
    Ref<Target> early = Ref<Target>::adopt(new Target(&log, "early"));
    s->scheduleUpdateForTarget(early, -100, false);
    s->scheduleUpdateForTarget(m, kCCPrioritySystem, false);
    auto t = target();
    HookAction* a = hook();
    a->onStep = [&](HookAction*) { log.push_back("action"); };
    m->addAction(a, t, false);
    s->setTimeScale(0.5f);
    s->update(0.2f);
    EXPECT_EQ(log, (std::vector<std::string>{"action", "early.update"}));
    EXPECT_FLOAT_EQ(a->lastDt, 0.1f);
    s->unscheduleAll();  // actions stop advancing
    s->update(0.2f);
    EXPECT_EQ(a->steps, 1);
}

TEST_F(ActionManagerTest, RepeatForeverUnderTheManager) {
    auto t = target();
    TestInterval* inner = TestInterval::actionWithDuration(1.f);
    m->addAction(CCRepeatForever::actionWithAction(inner), t, false);
    for (int i = 0; i < 4; ++i) m->update(0.4f);
    EXPECT_NEAR(inner->elapsed(), 0.2f, 1e-5f);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 1u);  // never done
    EXPECT_EQ(inner->stops, 0);
}

TEST_F(ActionManagerTest, SpeedUnderTheManagerFinishesAndStopsItsInnerAction) {
    auto t = target();
    TestInterval* inner = TestInterval::actionWithDuration(1.f);
    m->addAction(CCSpeed::actionWithAction(inner, 2.f), t, false);
    m->update(0.1f);  // first tick
    for (int i = 0; i < 4; ++i) m->update(0.1f);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 1u);
    m->update(0.1f);
    EXPECT_EQ(m->numberOfRunningActionsInTarget(t), 0u);
    EXPECT_EQ(inner->stops, 1);
}

// ---- targets owned by their tree (nodes) ------------------------------------------------------------

namespace {
// A target owned through a tree, as a node is: the manager does not retain it; it removes its actions
// when it is freed, and notes that it was.
class TreeTarget : public Target {
public:
    TreeTarget(CCActionManager* m, bool* freed) : _m(m), _freed(freed) {}
    ~TreeTarget() override {
        _m->removeAllActionsFromTarget(this);
        *_freed = true;
    }
    bool isOwnedByItsTree() const override { return true; }
    int touched = 0;

private:
    CCActionManager* _m;
    bool* _freed;
};
}  // namespace

TEST_F(ActionManagerTest, TreeOwnedTargetsAreNotRetainedAndTheirActionsGoWithThem) {
    bool freed = false;
    auto* t = new TreeTarget(m, &freed);
    HookAction* a = hook();
    HookAction* b = hook();
    m->addAction(a, t, true);  // paused, as a node that never ran
    m->addAction(b, t, false);
    EXPECT_EQ(t->retainCount(), 1u);
    pool.drain();  // the manager alone holds the actions now
    NSObject* key = t;
    t->release();
    EXPECT_TRUE(freed);
    EXPECT_EQ(destroyed, 2);  // both actions went with it
    EXPECT_EQ(m->numberOfRunningActionsInTarget(key), 0u);
    m->update(0.1f);
    EXPECT_TRUE(stepped.empty());
}

TEST_F(ActionManagerTest, AStepThatFreesItsTreeOwnedTargetKeepsItUntilTheStepReturns) {
    bool freed = false;
    auto* t = new TreeTarget(m, &freed);
    auto other = target();
    bool aliveAfterRelease = false;
    HookAction* a = hook();
    a->onStep = [&](HookAction*) {
        t->release();  // its owner lets it go from inside its own action
        aliveAfterRelease = !freed;
        ++t->touched;  // still a live object until the step returns
    };
    HookAction* later = hook();
    m->addAction(a, t, false);
    m->addAction(later, other, false);
    pool.drain();
    m->update(0.1f);
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_TRUE(freed);
    EXPECT_EQ(later->steps, 1);  // the pass went on with the next target
    EXPECT_EQ(destroyed, 1);     // the freed target's action went with it
    m->update(0.1f);
    EXPECT_EQ(later->steps, 2);
}

TEST_F(ActionManagerTest, AStepThatFreesAnotherTreeOwnedTargetDropsItsActionsAtOnce) {
    bool freed = false;
    auto first = target();
    auto* victim = new TreeTarget(m, &freed);
    HookAction* killer = hook();
    HookAction* victims = hook();
    killer->onStep = [&](HookAction*) {
        if (!freed) victim->release();
    };
    m->addAction(killer, first, false);
    m->addAction(victims, victim, false);
    pool.drain();
    m->update(0.1f);
    EXPECT_TRUE(freed);
    EXPECT_EQ(stepped, (std::vector<HookAction*>{killer}));  // the victim's action never stepped
    EXPECT_EQ(destroyed, 1);
}

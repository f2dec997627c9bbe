// Per-frame cost of the scheduler and the action manager with many registrations.
#include <benchmark/benchmark.h>

#include <vector>

#include "actions/CCAction.h"
#include "actions/CCActionManager.h"
#include "support/CCScheduler.h"

namespace {
// Times whole update calls on a scheduler and an action manager filled with registrations before
// the clock starts, plus the cost of adding and removing timers. Counter is the shared target and
// Endless the shared action; both only add up the time they are given, so the figures are mostly
// dispatch. The targets vectors hold references to the counters while the loops run.
class Counter : public NSObject {
public:
    void update(float dt) override { sum += dt; }
    void tick(float dt) { sum += dt; }
    float sum = 0.f;
};

class Endless : public CCAction {
public:
    CC_ACTION_CLASS(Endless)
    void step(float dt) override { t += dt; }
    // Never done, so the manager has no reason to drop the action and the load stays the same in
    // each timed frame.
    bool isDone() const override { return false; }
    float t = 0.f;
};

void BM_SchedulerFrame(benchmark::State& state) {
    AutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    Ref<CCScheduler> s = Ref<CCScheduler>::adopt(new CCScheduler());
    std::vector<Ref<Counter>> targets;
    for (int i = 0; i < n; ++i) {
        targets.push_back(Ref<Counter>::adopt(new Counter()));
        // Priorities cycle through -1, 0 and 1 (i = 0, 1, 2), so negative, zero and positive
        // priorities are all in play.
        s->scheduleUpdateForTarget(targets.back(), i % 3 - 1, false);
        s->scheduleSelector(schedule_selector(Counter::tick), targets.back(), 0.f, false);
    }
    for (auto _ : state) s->update(1.f / 60);
    // Each target has two registrations, so n = 100 counts 200 items a frame.
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_SchedulerFrame)->Arg(100)->Arg(1000);

void BM_ActionManagerFrame(benchmark::State& state) {
    AutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    Ref<CCActionManager> m = Ref<CCActionManager>::adopt(new CCActionManager());
    std::vector<Ref<Counter>> targets;
    for (int i = 0; i < n; ++i) {
        targets.push_back(Ref<Counter>::adopt(new Counter()));
        m->addAction(CCAction::action<Endless>(), targets.back(), false);
        m->addAction(CCAction::action<Endless>(), targets.back(), false);
    }
    for (auto _ : state) m->update(1.f / 60);
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_ActionManagerFrame)->Arg(100)->Arg(1000);

void BM_RegisterAndRemove(benchmark::State& state) {
    AutoreleasePool pool;
    Ref<CCScheduler> s = Ref<CCScheduler>::adopt(new CCScheduler());
    std::vector<Ref<Counter>> targets;
    for (int i = 0; i < 200; ++i) targets.push_back(Ref<Counter>::adopt(new Counter()));
    for (auto _ : state) {
        // The 0.5 s interval never elapses, because update is not called here. The second loop
        // removes what this one added, so each iteration starts with no timers.
        for (auto& t : targets) s->scheduleSelector(schedule_selector(Counter::tick), t, 0.5f, false);
        for (auto& t : targets) s->unscheduleAllForTarget(t);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_RegisterAndRemove);
}  // namespace

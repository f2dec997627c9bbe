// Test-only actions shared by the action tests.
#pragma once

#include <algorithm>
#include <cfloat>
#include <functional>
#include <typeinfo>
#include <vector>

#include "actions/CCAction.h"
#include "actions/CCActionInterval.h"

// The class an object really is. The tests ask it of a copy held by a smart pointer or of a fresh
// reverse(): reached through a call, the object is bound here first, so typeid is given a plain reference.
template <class T>
const std::type_info& classOf(const T& object) {
    return typeid(object);
}

// A timed action that records its progress: the interval action's own timing (the first step after a start
// is the first tick at progress 0, later steps add dt, progress = elapsed / duration clamped to 0..1), with
// counts of its starts and stops and a reverse that says it is one.
class TestInterval : public CCActionInterval {
public:
    CC_ACTION_CLASS(TestInterval)

    static TestInterval* actionWithDuration(float d) { return CCActionInterval::actionWithDuration<TestInterval>(d); }
    TestInterval* copy() const override {
        auto* c = static_cast<TestInterval*>(CCActionInterval::copy());
        c->reversed = reversed;
        return c;
    }
    void startWithTarget(NSObject* t) override {
        CCActionInterval::startWithTarget(t);
        ++starts;
    }
    void stop() override {
        ++stops;
        CCActionInterval::stop();
    }
    void update(float t) override { progress.push_back(t); }
    CCFiniteTimeAction* reverse() const override {
        TestInterval* r = actionWithDuration(_duration);
        r->reversed = !reversed;
        return r;
    }

    std::vector<float> progress;
    int starts = 0;
    int stops = 0;
    bool reversed = false;
};

// An action driven by hooks: counts its steps and stops, runs `onStep` from its step, done after
// `doneAfter` steps (never when negative), and reports its destruction.
class HookAction : public CCAction {
public:
    CC_ACTION_CLASS(HookAction)

    ~HookAction() override {
        if (destroyed) ++*destroyed;
    }
    void step(float dt) override {
        ++steps;
        lastDt = dt;
        if (log) log->push_back(this);
        if (onStep) onStep(this);
        stepReturned = true;
    }
    void stop() override {
        ++stops;
        if (onStop) onStop(this);
        CCAction::stop();
    }
    bool isDone() const override { return doneAfter >= 0 && steps >= doneAfter; }

    int steps = 0;
    int stops = 0;
    int doneAfter = -1;
    float lastDt = 0.f;
    bool stepReturned = false;
    int* destroyed = nullptr;
    std::vector<HookAction*>* log = nullptr;
    std::function<void(HookAction*)> onStep, onStop;
};

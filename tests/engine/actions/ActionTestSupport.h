// Test-only actions shared by the action tests.
#pragma once

#include <algorithm>
#include <cfloat>
#include <functional>
#include <vector>

#include "actions/CCAction.h"

// A minimal timed action with the interval timing rules: the first step after a start is the first
// tick (elapsed 0), later steps add dt; progress = elapsed / duration clamped to 0..1; done at the end.
class TestInterval : public CCFiniteTimeAction {
public:
    CC_ACTION_CLASS(TestInterval)

    static TestInterval* actionWithDuration(float d) {
        return obelCreate<TestInterval>([&](TestInterval* a) { return a->initWithDuration(d); });
    }
    bool initWithDuration(float d) {
        if (!init()) return false;
        _duration = d == 0.f ? FLT_EPSILON : d;
        _elapsed = 0.f;
        _firstTick = true;
        return true;
    }
    TestInterval* copy() const override {
        TestInterval* c = ccNewOfSameClass(this);
        c->initWithDuration(_duration);
        c->reversed = reversed;
        return c;
    }
    void startWithTarget(NSObject* t) override {
        CCFiniteTimeAction::startWithTarget(t);
        _elapsed = 0.f;
        _firstTick = true;
        ++starts;
    }
    void stop() override {
        ++stops;
        CCFiniteTimeAction::stop();
    }
    void step(float dt) override {
        if (_firstTick) {
            _firstTick = false;
            _elapsed = 0.f;
        } else {
            _elapsed += dt;
        }
        float t = _elapsed / std::max(_duration, FLT_EPSILON);
        t = std::min(1.f, t);
        update(t > 0.f ? t : 0.f);
    }
    bool isDone() const override { return _elapsed >= _duration; }
    void update(float t) override { progress.push_back(t); }
    float elapsed() const override { return _elapsed; }
    CCFiniteTimeAction* reverse() const override {
        TestInterval* r = actionWithDuration(_duration);
        r->reversed = !reversed;
        return r;
    }

    std::vector<float> progress;
    int starts = 0;
    int stops = 0;
    bool reversed = false;

private:
    float _elapsed = 0.f;
    bool _firstTick = true;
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

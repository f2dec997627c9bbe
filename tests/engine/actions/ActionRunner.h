// A running node driven by the director's real scheduler and action manager with a manual dt.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "actions/CCActionInterval.h"
#include "director/CCDirector.h"
#include "nodes/CCNode.h"
#include "support/CCScheduler.h"

// An interval action that records every progress value it is updated with.
class Recorder : public CCActionInterval {
public:
    CC_ACTION_CLASS(Recorder)
    template <class T = Recorder>
    static T* actionWithDuration(float d) { return CCActionInterval::actionWithDuration<T>(d); }
    void startWithTarget(NSObject* t) override {
        CCActionInterval::startWithTarget(t);
        ++starts;
    }
    void stop() override {
        ++stops;
        CCActionInterval::stop();
    }
    void update(float t) override { progress.push_back(t); }
    std::vector<float> progress;
    int starts = 0, stops = 0;
};

class ActionRunner : public ::testing::Test {
protected:
    void SetUp() override {
        node = CCNode::node();
        node->onEnter();  // running: actions step from the next frame on
    }
    void TearDown() override {
        if (node) node->onExit();
    }
    // One frame of the director's scheduler (the action manager runs first).
    static void tick(float dt) { CCDirector::sharedDirector()->scheduler()->update(dt); }
    static void ticks(int n, float dt) {
        for (int i = 0; i < n; ++i) tick(dt);
    }
    CCNode* node = nullptr;
};

// Takes over a reference the caller owns.
template <class T>
Ref<T> adopt(T* p) {
    return Ref<T>::adopt(p);
}

inline void expectPoint(CGPoint got, CGPoint want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

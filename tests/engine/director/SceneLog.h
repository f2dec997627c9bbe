// A scene that logs its lifecycle, its draws, its updates and its destruction into a test's log: the
// director tests check which scenes got which messages, in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "director/CCDirectorDisplayLink.h"
#include "nodes/CCScene.h"
#include "support/SharedInstances.h"

namespace {

std::vector<std::string>* g_log = nullptr;
void note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

// A scene that logs its lifecycle, its draws and its updates, and notes its destruction.
class LogScene : public CCScene {
public:
    static LogScene* make(std::string name, bool transition = false) {
        auto* s = CCScene::node<LogScene>();
        s->name = std::move(name);
        s->transition = transition;
        return s;
    }
    ~LogScene() override { note("free " + name); }
    bool isTransition() const override { return transition; }
    void onEnter() override {
        note("enter " + name);
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("enterDone " + name);
        CCScene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("exitStart " + name);
        CCScene::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit " + name);
        CCScene::onExit();
    }
    void cleanup() override {
        note("cleanup " + name);
        CCScene::cleanup();
    }
    void draw() override { note("draw " + name); }
    void update(float) override { note("update " + name); }

    std::string name;
    bool transition = false;
};

// A test with the shared director and a log that scenes write to.
class SceneLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    }
    void TearDown() override {
        // Tear the director down while the log is still here (scenes log their destruction).
        AutoreleasePool pool;
        SharedInstances::resetAll();
        g_log = nullptr;
    }
    // Runs f inside its own autorelease pool, so scenes made there are held only by the director.
    template <class F>
    void pooled(F f) {
        AutoreleasePool pool;
        f();
    }

    std::vector<std::string> log;
    CCDirectorDisplayLink* director = nullptr;
};

}  // namespace

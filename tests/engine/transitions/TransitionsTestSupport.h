// Shared helpers of the transition tests: every transition class by name, a scene that records the
// messages it gets, and a headless view the director draws into with a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessGL.h"
#include "HeadlessView.h"
#include "director/CCDirectorDisplayLink.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "nodes/CCTouchDispatcher.h"
#include "sprites/CCSprite.h"
#include "support/CCScheduler.h"
#include "transitions/CCTransition.h"
#include "transitions/CCTransitionPageTurn.h"
#include "transitions/CCTransitionProgress.h"

namespace transitionstest {

using Maker = std::function<CCTransitionScene*(float, CCScene*)>;

// Adapts a class's two-argument factory to Maker, so classes whose factories differ can share the
// one table in allTransitions().
template <class T>
Maker plain() {
    return [](float d, CCScene* s) { return CCTransitionScene::transitionWithDuration<T>(d, s); };
}
// Binds the orientation when the table is built, so callers still pass only a duration and a
// scene.
template <class T>
Maker oriented(int o) {
    return [o](float d, CCScene* s) { return CCTransitionSceneOriented::transitionWithDuration<T>(d, s, o); };
}

// Every transition class, made the way a caller makes it.
inline std::vector<std::pair<std::string, Maker>> allTransitions() {
    // The names are more than labels: SceneOrderPerClass picks its expected scene order from them.
    // A name starting with "Fade", other than "Fade" itself, or starting with "Progress" means the
    // incoming scene lies behind, while "PageTurn" is matched whole. So "FadeTR" expects behind,
    // but "CrossFade" and "PageTurnBack" expect on top; renaming or adding an entry can change
    // what that test demands.
    return {
        {"RotoZoom", plain<CCTransitionRotoZoom>()},
        {"JumpZoom", plain<CCTransitionJumpZoom>()},
        {"MoveInL", plain<CCTransitionMoveInL>()},
        {"MoveInR", plain<CCTransitionMoveInR>()},
        {"MoveInT", plain<CCTransitionMoveInT>()},
        {"MoveInB", plain<CCTransitionMoveInB>()},
        {"SlideInL", plain<CCTransitionSlideInL>()},
        {"SlideInR", plain<CCTransitionSlideInR>()},
        {"SlideInT", plain<CCTransitionSlideInT>()},
        {"SlideInB", plain<CCTransitionSlideInB>()},
        {"ShrinkGrow", plain<CCTransitionShrinkGrow>()},
        {"FlipX", oriented<CCTransitionFlipX>(0)},
        {"FlipY", oriented<CCTransitionFlipY>(1)},
        {"FlipAngular", oriented<CCTransitionFlipAngular>(1)},
        {"ZoomFlipX", oriented<CCTransitionZoomFlipX>(1)},
        {"ZoomFlipY", oriented<CCTransitionZoomFlipY>(0)},
        {"ZoomFlipAngular", oriented<CCTransitionZoomFlipAngular>(0)},
        {"Fade", [](float d, CCScene* s) { return CCTransitionFade::transitionWithDuration(d, s, ccc3(255, 0, 0)); }},
        {"CrossFade", plain<CCTransitionCrossFade>()},
        {"TurnOffTiles", plain<CCTransitionTurnOffTiles>()},
        {"SplitCols", plain<CCTransitionSplitCols>()},
        {"SplitRows", plain<CCTransitionSplitRows>()},
        {"FadeTR", plain<CCTransitionFadeTR>()},
        {"FadeBL", plain<CCTransitionFadeBL>()},
        {"FadeUp", plain<CCTransitionFadeUp>()},
        {"FadeDown", plain<CCTransitionFadeDown>()},
        {"PageTurn", [](float d, CCScene* s) { return CCTransitionPageTurn::transitionWithDuration(d, s, false); }},
        {"PageTurnBack", [](float d, CCScene* s) { return CCTransitionPageTurn::transitionWithDuration(d, s, true); }},
        {"ProgressRadialCCW", plain<CCTransitionProgressRadialCCW>()},
        {"ProgressRadialCW", plain<CCTransitionProgressRadialCW>()},
        {"ProgressHorizontal", plain<CCTransitionProgressHorizontal>()},
        {"ProgressVertical", plain<CCTransitionProgressVertical>()},
        {"ProgressInOut", plain<CCTransitionProgressInOut>()},
        {"ProgressOutIn", plain<CCTransitionProgressOutIn>()},
    };
}

// A scene filled with one colour that records its lifecycle messages as "<message> <name>".
class RecordingScene : public CCScene {
public:
    // The log is borrowed, not copied: the vector must outlive every message the scene can still
    // receive. Several scenes may share one log, which is how the tests see the order of messages
    // between them.
    static RecordingScene* make(std::string name, std::vector<std::string>* log, ccColor4B colour) {
        auto* s = CCScene::node<RecordingScene>();
        s->name = std::move(name);
        s->log = log;
        if (CCLayerColor* layer = CCLayerColor::layerWithColor(colour)) s->addChild(layer);
        return s;
    }
    // Here and in the overrides below, the entry is written before the base class runs, so the log
    // keeps the order of arrival even if the base call sets off further messages.
    void onEnter() override {
        note("enter");
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("enterDone");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("exitStart");
        CCScene::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        CCScene::onExit();
    }
    void cleanup() override {
        note("cleanup");
        CCScene::cleanup();
    }
    // Read at the moment of each message, so a test may rename a scene between runs; entries
    // already logged keep the old name.
    std::string name;
    std::vector<std::string>* log = nullptr;

private:
    void note(const std::string& what) {
        // Tests compare whole strings, so the single space matters: note("enter") on a scene named
        // "B" adds "enter B".
        if (log) log->push_back(what + " " + name);
    }
};

// The director drawing into a w × h headless view, stepped by hand.
class TransitionViewTest : public ::testing::Test {
protected:
    explicit TransitionViewTest(float w = 48, float h = 32) : view(w, h) {}
    void SetUp() override {
        ASSERT_TRUE(view);
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    }
    void TearDown() override {
        // The director is shared between tests, so timers left here would carry over into the next
        // one. The pool is drained afterwards, while the view still exists.
        director->scheduler()->unscheduleAll();
        pool.drain();
    }
    // One frame, `dt` seconds after the previous one.
    void frame(double dt = 1.0 / 20) {
        // mainLoop takes an absolute time, not a step, so the clock must keep growing: from 1, two
        // default frames pass 1.05 and then 1.10.
        clock += dt;
        director->mainLoop(clock);
    }
    // Steps no frame itself, so call frame() first to get an up-to-date picture.
    platform::Image shot() { return view.view->readPixels(); }
    bool touchesOn() const { return director->touchDispatcher()->dispatchEvents(); }

    // Declared before the pool and therefore destroyed after it.
    HeadlessView view;
    CCDirectorDisplayLink* director = nullptr;
    AutoreleasePool pool;
    double clock = 1;
};

}  // namespace transitionstest

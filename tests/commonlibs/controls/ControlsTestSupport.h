// Shared fixture of the controls' tests: a 320 × 480 headless view on the director, a scene, touches that
// go the real way (pointer events → the view's touch input → the director's touch dispatcher) with the time
// stamps a test chooses, and fixed frame steps through the director's scheduler.
//
//   class MyTest : public ctltest::ControlsFixture {};
//   TEST_F(MyTest, X) {
//       scene->addChild(layer); start();
//       down(10, 20, 1.0); move(30, 20, 1.05); up(30, 20, 1.1);   // GL points, seconds
//       tick(1.0f / 60, 10);                                        // ten frames of 1/60 s
//   }
// Points are GL points (origin at the lower-left corner of the window); they come back from the director's
// convertToGL through the projection with float rounding (about 1e-4 points), so compare with a tolerance. The touch input counts taps: a
// down close in time and place to the previous up of the same pointer is the next tap of a series, so
// tests that want separate single taps leave time between them (or use `sendBegan` with a tap count).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "nodes/CCTouchDispatcher.h"
#include "support/CCScheduler.h"
#include "support/NSSet.h"

namespace ctltest {

using platform::WindowEvent;

// A plain targeted handler that claims every touch it is offered, at a chosen priority, swallowing or not,
// and logs what it hears ("began", "moved", "ended", "cancelled"; with `order`, its name at each begin).
//   auto* lower = ctltest::ClaimingHandler::make(10);   scene->addChild(lower);
class ClaimingHandler : public CCLayer {
public:
    static ClaimingHandler* make(int priority, bool swallows = true) {
        auto* h = CCLayer::node<ClaimingHandler>();
        h->setTouchMode(kCCTouchesOneByOne);
        h->setTouchPriority(priority);
        h->setTouchSwallow(swallows);
        h->setTouchEnabled(true);
        return h;
    }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        ++began;
        events.push_back("began");
        if (order) order->push_back(name);
        return true;
    }
    void ccTouchMoved(UITouch*, UIEvent*) override {
        ++moved;
        events.push_back("moved");
    }
    void ccTouchEnded(UITouch*, UIEvent*) override {
        ++ended;
        events.push_back("ended");
    }
    void ccTouchCancelled(UITouch*, UIEvent*) override {
        ++cancelled;
        events.push_back("cancelled");
    }
    int began = 0, moved = 0, ended = 0, cancelled = 0;
    std::vector<std::string> events;
    std::vector<std::string>* order = nullptr;
    std::string name = "claimer";
};

class ControlsFixture : public ::testing::Test {
protected:
    static constexpr float kWidth = 320, kHeight = 480;

    void SetUp() override {
        ASSERT_TRUE(view) << "no headless GL view";
        scene = CCScene::node();
        input = std::make_unique<CCTouchInput>(view.view);
    }
    // Runs the scene: its layers enter the stage and register for touches.
    void start() { view.frame(scene); }
    // Draws one more frame of the running scene.
    void draw() { view.frame(); }

    void pointer(WindowEvent::Type type, float glX, float glY, double t, int64_t id = 0) {
        WindowEvent e{};
        e.type = type;
        e.x = glX;
        e.y = kHeight - glY;
        e.pointerId = id;
        e.timestamp = t;
        input->handlePointer(e);
    }
    void down(float x, float y, double t, int64_t id = 0) { pointer(WindowEvent::Type::PointerDown, x, y, t, id); }
    void move(float x, float y, double t, int64_t id = 0) { pointer(WindowEvent::Type::PointerMoved, x, y, t, id); }
    void up(float x, float y, double t, int64_t id = 0) { pointer(WindowEvent::Type::PointerUp, x, y, t, id); }
    void cancel(float x, float y, double t, int64_t id = 0) {
        pointer(WindowEvent::Type::PointerCancelled, x, y, t, id);
    }

    // A touch made by hand (for a chosen tap count), and its phases straight to the director's dispatcher.
    UITouch* makeTouch(float glX, float glY, double t, unsigned tapCount = 1) {
        UITouch* touch = UITouch::touchAt(CGPointMake(glX, kHeight - glY), t, view.view);
        touch->setTapCount(tapCount);
        return touch;
    }
    void sendBegan(UITouch* touch) {
        dispatcher()->touchesBegan(NSSet::setWithObject(touch), UIEvent::eventWithTimestamp(touch->timestamp()));
    }
    void sendMoved(UITouch* touch, float glX, float glY, double t) {
        touch->updateTouch(CGPointMake(glX, kHeight - glY), UITouchPhaseMoved, t);
        dispatcher()->touchesMoved(NSSet::setWithObject(touch), UIEvent::eventWithTimestamp(t));
    }
    void sendEnded(UITouch* touch, float glX, float glY, double t) {
        touch->updateTouch(CGPointMake(glX, kHeight - glY), UITouchPhaseEnded, t);
        dispatcher()->touchesEnded(NSSet::setWithObject(touch), UIEvent::eventWithTimestamp(t));
    }

    CCTouchDispatcher* dispatcher() const { return CCTouchDispatcher::sharedDispatcher(); }

    // n frames of dt seconds through the director's scheduler (timers and scheduled frame steps).
    void tick(float dt, int n = 1) {
        for (int i = 0; i < n; ++i) view.director->scheduler()->update(dt);
    }

    AutoreleasePool pool;
    HeadlessView view{kWidth, kHeight};
    std::unique_ptr<CCTouchInput> input;
    CCScene* scene = nullptr;
};

}  // namespace ctltest

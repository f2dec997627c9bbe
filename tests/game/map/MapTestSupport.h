// Shared pieces of the map's tests: fingers with pointer ids and time stamps through the real touch path
// (pointer events → CCTouchInput → the view → the dispatcher), a slider scene on the content bundle with the
// director's fixed frame clock, and points of edges.
//
//   mapparts::Fingers f(view->view, 480);          // window height, for GL → view points
//   f.down(0, ccp(160, 240), 1.0);  f.move(0, ccp(260, 240), 1.1);  f.up(0, ccp(260, 240), 1.1);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "actions/CCActionCatmullRom.h"
#include "director/CCTouchInput.h"
#include "map/MapMenu.h"
#include "map/SliderLayer.h"

namespace mapparts {

// Fingers by pointer id, placed in GL points (origin lower left) and stamped with the given times.
class Fingers {
public:
    Fingers(CCGLView* view, float windowHeight) : input_(std::make_unique<CCTouchInput>(view)), height_(windowHeight) {}
    void down(int64_t id, CGPoint p, double time) { send(platform::WindowEvent::Type::PointerDown, id, p, time); }
    void move(int64_t id, CGPoint p, double time) { send(platform::WindowEvent::Type::PointerMoved, id, p, time); }
    void up(int64_t id, CGPoint p, double time) { send(platform::WindowEvent::Type::PointerUp, id, p, time); }
    void cancel(int64_t id, CGPoint p, double time) { send(platform::WindowEvent::Type::PointerCancelled, id, p, time); }

private:
    void send(platform::WindowEvent::Type type, int64_t id, CGPoint p, double time) {
        platform::WindowEvent e{};
        e.type = type;
        e.x = p.x;
        e.y = height_ - p.y;
        e.pointerId = id;
        e.timestamp = time;
        input_->handlePointer(e);
    }
    std::unique_ptr<CCTouchInput> input_;
    float height_;
};

// A scene with a slider whose content is `contentSize` points (before its scale of 1.3) and a MapMenu in
// the content, set as the slider's menu.
class SliderScene : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        host = CCScene::node();
        slider = SliderLayer::node();
        content()->setContentSize(contentSize());
        dots = MapMenu::node();
        content()->addChild(dots);
        slider->setCanTouchMenu(dots);
        host->addChild(slider);
        start(host);
        fingers = std::make_unique<Fingers>(view->view, windowHeight());
    }
    void TearDown() override {
        fingers.reset();
        SceneFixture::TearDown();
    }
    virtual CGSize contentSize() const { return CGSizeMake(800, 1200); }
    CCLayer* content() const { return slider->contentLayer(); }
    // Places the content (anchor (0, 0)) with its lower-left corner at `corner`.
    void placeContent(CGPoint corner) {
        content()->setAnchorPoint(CGPointZero);
        content()->setPosition(corner);
    }
    CGRect box() const { return content()->boundingBox(); }

    CCScene* host = nullptr;
    SliderLayer* slider = nullptr;
    MapMenu* dots = nullptr;
    std::unique_ptr<Fingers> fingers;
};

inline CCPointArray* edgeOf(std::initializer_list<CGPoint> points) {
    CCPointArray* a = CCPointArray::arrayWithCapacity(30);
    for (const CGPoint& p : points) a->addControlPoint(p);
    return a;
}

}  // namespace mapparts

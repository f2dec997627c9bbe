// A running scene on a headless 320 × 480 view with frames at 60 a second and fingers that touch the
// view through the real touch path (view → director's dispatcher → delegates).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "HeadlessView.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "math/CGGeometry.h"
#include "nodes/CCScene.h"
#include "nodes/CCTouchDispatcher.h"
#include "support/NSSet.h"

namespace exttest {

class Stage : public ::testing::Test {
protected:
    void SetUp() override {
        hv = std::make_unique<HeadlessView>(320, 480);
        ASSERT_TRUE(*hv);
        input = std::make_unique<CCTouchInput>(hv->view);
        scene = CCScene::node();
        hv->frame(scene);  // runs the scene
        frame();
    }
    void TearDown() override {
        input.reset();
        hv.reset();
    }
    // One frame, 1/60 s after the previous one.
    void frame() {
        t += 1.0 / 60;
        static_cast<CCDirectorDisplayLink*>(hv->director)->mainLoop(t);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Fingers at GL points (origin lower left); the view takes them with the origin at the top left.
    void pointer(platform::WindowEvent::Type type, float x, float y, int64_t id = 0) {
        platform::WindowEvent e{};
        e.type = type;
        e.x = x;
        e.y = 480 - y;
        e.pointerId = id;
        e.timestamp = t;
        input->handlePointer(e);
    }
    void down(float x, float y, int64_t id = 0) { pointer(platform::WindowEvent::Type::PointerDown, x, y, id); }
    void move(float x, float y, int64_t id = 0) { pointer(platform::WindowEvent::Type::PointerMoved, x, y, id); }
    void up(float x, float y, int64_t id = 0) { pointer(platform::WindowEvent::Type::PointerUp, x, y, id); }
    CCTouchDispatcher* dispatcher() { return hv->director->touchDispatcher(); }

    std::unique_ptr<HeadlessView> hv;
    std::unique_ptr<CCTouchInput> input;
    CCScene* scene = nullptr;
    double t = 1;
};

}  // namespace exttest

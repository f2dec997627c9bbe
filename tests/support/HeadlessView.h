// A headless GL view attached to the shared director: the engine's real drawing path with no window.
// Tests build a scene, call `frame()` and read the pixels back.
#pragma once

#include <gtest/gtest.h>

#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "nodes/CCScene.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"

class HeadlessView {
public:
    // `depthFormat` 0 gives no depth or stencil buffer; GL_DEPTH24_STENCIL8_OES gives both.
    explicit HeadlessView(float width = 32, float height = 32, unsigned depthFormat = 0) {
        CCGLView::setContextDefaults(true, "test");
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, width, height), kEAGLColorFormatRGB565, depthFormat);
        if (!view) return;
        director = CCDirector::sharedDirector();
        director->setView(view);
        view->layoutSubviews();
        director->setProjection(kCCDirectorProjection2D);
    }
    ~HeadlessView() {
        // The director's end empties the GL caches while the context still exists.
        if (director) director->end();
    }
    explicit operator bool() const { return view != nullptr; }

    // Runs the scene (or keeps the running one) and draws one frame.
    void frame(CCScene* scene = nullptr) {
        if (scene) {
            if (director->runningScene()) director->replaceScene(scene);
            else director->runWithScene(scene);
        }
        director->drawScene();
    }
    // The pixel at (x, y) in view pixels, origin top left.
    const uint8_t* pixel(int x, int y) {
        shot = view->readPixels();
        return shot.pixel(x, y);
    }

    CCGLView* view = nullptr;
    CCDirector* director = nullptr;
    platform::Image shot;
};

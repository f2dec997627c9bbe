// A headless GL view made the director's view (2D projection, points = pixels at scale 1), for tests
// that draw through the engine and read the frame back.
#pragma once

#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "render/CCDrawingPrimitives.h"
#include "render/CCShaderCache.h"

class HeadlessDirectorView {
public:
    explicit HeadlessDirectorView(float width = 320, float height = 480) {
        CCGLView::setContextDefaults(true, "test");
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, width, height), kEAGLColorFormatRGBA8);
        if (!view) return;
        _hold = view;
        CCDirector::sharedDirector()->setView(view);
        view->layoutSubviews();
    }
    // GL objects of the caches go while the context is still current.
    ~HeadlessDirectorView() {
        if (!view) return;
        view->makeCurrent();
        ccReleaseDrawShader();
        CCShaderCache::purgeSharedShaderCache();
        CCDirector::sharedDirector()->setView(nullptr);
    }
    // The pixel at (x, y) in GL coordinates (origin bottom left).
    const uint8_t* pixelAtGL(const platform::Image& img, int x, int y) const { return img.pixel(x, img.height - 1 - y); }

    CCGLView* view = nullptr;

private:
    Ref<CCGLView> _hold;
};

// Figures for grid effects on the software rasteriser (headless EGL, 480 × 320): one effect step on the
// grids the transitions use (a 16 × 12 page turn, an 18 × 12 turn-off-tiles, a 32 × 24 wave), and one
// node drawn through a grid (render into the grid texture, then the warped mesh onto the screen).
#include <benchmark/benchmark.h>

#include <memory>

#include "actions/CCActionGrid3D.h"
#include "actions/CCActionTiledGrid.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/GL.h"

namespace {

constexpr float kW = 480, kH = 320;

// The director drawing a scene with one coloured layer into a headless 480 × 320 view.
struct World {
    AutoreleasePool pool;
    CCDirector* director = CCDirector::sharedDirector();
    CCGLView* view = nullptr;
    Ref<CCScene> scene;
    Ref<CCLayerColor> layer;
    World() {
        CCGLView::setContextDefaults(true, "bench");
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, kW, kH), kEAGLColorFormatRGBA8, 0);
        if (!view) return;
        director->setView(view);
        view->layoutSubviews();
        director->setProjection(kCCDirectorProjection2D);
        scene = CCScene::node();
        layer = CCLayerColor::layerWithColor(ccc4(200, 80, 40, 255));
        scene->addChild(layer);
        director->runWithScene(scene);
    }
    ~World() {
        layer.reset();
        scene.reset();
        pool.drain();
        if (view) director->end();
    }
    void frame() { director->drawScene(); }
};

template <class MakeEffect>
void stepEffect(benchmark::State& state, MakeEffect make) {
    World w;
    if (!w.view) {
        state.SkipWithError("no GL context");
        return;
    }
    CCGridAction* effect = make();
    effect->startWithTarget(w.layer);
    float t = 0;
    for (auto _ : state) {
        effect->update(t);
        t = t >= 1 ? 0 : t + 0.01f;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PageTurnStep16x12(benchmark::State& state) {
    stepEffect(state, [] { return CCPageTurn3D::actionWithDuration(1, CGSize(16, 12)); });
}
BENCHMARK(BM_PageTurnStep16x12);

void BM_TurnOffTilesStep18x12(benchmark::State& state) {
    stepEffect(state, [] { return CCTurnOffTiles::actionWithDuration(1, CGSize(18, 12), 1u); });
}
BENCHMARK(BM_TurnOffTilesStep18x12);

void BM_Waves3DStep32x24(benchmark::State& state) {
    stepEffect(state, [] { return CCWaves3D::actionWithDuration(1, CGSize(32, 24), 4, 20); });
}
BENCHMARK(BM_Waves3DStep32x24);

// A whole frame of a scene whose layer draws through a 16 × 12 grid, against the same frame plainly.
void BM_FrameThroughGrid(benchmark::State& state) {
    World w;
    if (!w.view) {
        state.SkipWithError("no GL context");
        return;
    }
    if (state.range(0)) {
        CCGridAction* effect = CCPageTurn3D::actionWithDuration(1, CGSize(16, 12));
        effect->startWithTarget(w.layer);
        effect->update(0.5f);
    }
    w.frame();
    for (auto _ : state) {
        w.frame();
        glFinish();
    }
}
BENCHMARK(BM_FrameThroughGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Figures for running actions: 10,000 sprites of one texture, each turning and moving with two repeated
// actions, on a 640 × 960 headless frame. One frame's action step (the scheduler's update, which steps
// the action manager) alone, and with the scene's visit (the sprites' quads batched and handed to GL).
// Google Benchmark's CPU time is the main thread's: the software rasteriser's own threads are not in it,
// the driver's vertex work on the main thread is (compare BM_Visit, the visit alone); BM_EngineFrame leaves
// the driver out.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchRun.h"
#include "BenchSupport.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "director/CCDirector.h"
#include "nodes/CCScene.h"
#include "render/CCTexture2D.h"
#include "render/ccQuadBatch.h"
#include "support/CCScheduler.h"
#include "sprites/CCSprite.h"
#include "support/SharedInstances.h"

namespace {

constexpr int kW = 640, kH = 960, kSpriteSize = 32;

struct ActionScene {
    std::unique_ptr<platform::GLContext> gl;
    AutoreleasePool pool;
    Ref<CCScene> scene;

    bool build(int sprites) {
        gl = obelbench::headlessContext(kW, kH);
        if (!gl) return false;
        std::vector<uint8_t> px(kSpriteSize * kSpriteSize * 4, 200);
        Ref<CCTexture2D> texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, kSpriteSize, kSpriteSize,
                                   CGSizeMake(kSpriteSize, kSpriteSize));
        });
        scene = CCScene::node();
        CCDirector::sharedDirector()->runWithScene(scene.get());
        scene->onEnter();
        for (int i = 0; i < sprites; ++i) {
            CCSprite* s = CCSprite::spriteWithTexture(texture.get());
            s->setPosition(ccp(static_cast<float>((i * 37) % kW), static_cast<float>((i * 53) % kH)));
            scene->addChild(s);
            s->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(2.f, 360.f)));
            s->runAction(CCRepeatForever::actionWithAction(
                CCSequence::actionOne(CCMoveBy::actionWithDuration(1.f, ccp(20, 10)),
                                      CCMoveBy::actionWithDuration(1.f, ccp(-20, -10)))));
        }
        return true;
    }
    ~ActionScene() {
        scene = nullptr;
        SharedInstances::resetAll();
    }
};

void step(float dt) { CCDirector::sharedDirector()->scheduler()->update(dt); }
void visit(CCScene* s) {
    glClear(GL_COLOR_BUFFER_BIT);
    s->visit();
    ccQuadBatchFlush();
}

void BM_ActionStep(benchmark::State& state) {
    ActionScene a;
    if (!a.build(static_cast<int>(state.range(0)))) return state.SkipWithError("no GL context");
    for (auto _ : state) step(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ActionStep)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Visit(benchmark::State& state) {
    ActionScene a;
    if (!a.build(static_cast<int>(state.range(0)))) return state.SkipWithError("no GL context");
    step(1 / 60.f);
    for (auto _ : state) {
        visit(a.scene.get());
        state.PauseTiming();
        glFinish();  // the rasteriser's work stays out of the figure
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Visit)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ActionStepAndVisit(benchmark::State& state) {
    ActionScene a;
    if (!a.build(static_cast<int>(state.range(0)))) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        step(1 / 60.f);
        visit(a.scene.get());
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ActionStepAndVisit)->Arg(10000)->Unit(benchmark::kMillisecond);
// A fixed number of frames, for instruction counts under callgrind (the same on a busy machine):
//   valgrind --tool=callgrind bench_actions --benchmark_filter=iterations
BENCHMARK(BM_ActionStepAndVisit)->Arg(10000)->Iterations(obelbench::iterations(20))->Unit(benchmark::kMillisecond);

// The engine's own work of a frame: the actions' step and the visit, the batched quads handed to a sink in
// place of GL (the driver's work is not the engine's). Before each timed frame a real one is drawn and
// finished, untimed, so the caches are as a real frame leaves them. Pinned to one core
// (`taskset -c 3 bench_actions --benchmark_filter=EngineFrame`) the rasteriser's threads share it too.
void sinkQuads(const ccV3F_C4B_T2F* vertices, unsigned quads) { benchmark::DoNotOptimize(vertices + quads); }

void BM_EngineFrame(benchmark::State& state) {
    ActionScene a;
    if (!a.build(static_cast<int>(state.range(0)))) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        state.PauseTiming();
        step(1 / 60.f);
        visit(a.scene.get());
        glFinish();
        ccQuadBatchSetSink(sinkQuads);
        state.ResumeTiming();
        step(1 / 60.f);
        a.scene->visit();
        state.PauseTiming();
        ccQuadBatchSetSink(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineFrame)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFrame)->Arg(10000)->Iterations(obelbench::iterations(20))->Unit(benchmark::kMillisecond);

}  // namespace

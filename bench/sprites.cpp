// Figures for sprites on the software rasteriser (headless EGL): 10,000 sprites of one sheet in a batch
// node, each moved and rotated every frame, timed per phase (moving, quad refresh, atlas draw, whole
// visit) with the draw calls per frame; and 10,000 self-drawn sprites for comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"
#include "support/ccGlobals.h"

namespace {

constexpr int kSprites = 10000;
constexpr int kW = 320, kH = 480;

struct Scene {
    std::unique_ptr<platform::GLContext> gl;
    AutoreleasePool pool;
    Ref<CCTexture2D> sheet;
    Ref<CCSpriteBatchNode> batch;
    std::vector<CCSprite*> batched;
    std::vector<Ref<CCSprite>> loose;
    int frame = 0;

    Scene() {
        platform::GLContextOptions o;
        o.width = kW;
        o.height = kH;
        o.headless = true;
        gl = platform::GLContext::create(o, nullptr);
        if (!gl) return;
        gl->makeCurrent();
        gl->bindDefaultFramebuffer();
        glViewport(0, 0, kW, kH);
        kmMat4 ortho;
        mat4MakeOrthographic(&ortho, 0, kW, 0, kH, -1024, 1024);
        ccMatrixSelectMode(CC_GL_PROJECTION);
        ccMatrixLoadMatrix(&ortho);
        ccMatrixSelectMode(CC_GL_MODELVIEW);
        ccMatrixLoadIdentity();

        std::vector<uint8_t> px(64 * 64 * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37);
        sheet = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 64, 64, CGSizeMake(64, 64));
        });
        batch = CCSpriteBatchNode::batchNodeWithTexture(sheet.get(), kSprites);
        for (int i = 0; i < kSprites; ++i) {
            const CGRect cell = CGRectMake(static_cast<float>((i % 4) * 16), static_cast<float>((i / 4 % 4) * 16), 16, 16);
            CCSprite* s = CCSprite::spriteWithTexture(sheet.get(), cell);
            batch->addChild(s);
            batched.push_back(s);
            loose.emplace_back(CCSprite::spriteWithTexture(sheet.get(), cell));
        }
        batch->visit();  // first sort
        pool.drain();
    }

    void move(std::vector<CCSprite*>& list) {
        ++frame;
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            list[static_cast<size_t>(i)]->setPosition(
                ccp(static_cast<float>((i * 7 + frame) % kW), static_cast<float>((i * 13 + frame) % kH)));
            list[static_cast<size_t>(i)]->setRotation(static_cast<float>((i + frame) % 360));
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_BatchMove(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    for (auto _ : state) s.move(s.batched);
}
BENCHMARK(BM_BatchMove)->Unit(benchmark::kMillisecond);

void BM_BatchQuadRefresh(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        state.PauseTiming();
        s.move(s.batched);
        state.ResumeTiming();
        for (CCSprite* sp : s.batched) sp->updateTransform();
    }
}
BENCHMARK(BM_BatchQuadRefresh)->Unit(benchmark::kMillisecond);

void BM_BatchAtlasDraw(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        state.PauseTiming();
        s.move(s.batched);
        for (CCSprite* sp : s.batched) sp->updateTransform();
        glClear(GL_COLOR_BUFFER_BIT);
        state.ResumeTiming();
        s.batch->textureAtlas()->drawQuads();
        glFinish();
    }
}
BENCHMARK(BM_BatchAtlasDraw)->Unit(benchmark::kMillisecond);

void BM_BatchFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    unsigned long calls = 0;
    for (auto _ : state) {
        s.move(s.batched);
        glClear(GL_COLOR_BUFFER_BIT);
        const unsigned long before = ccDrawCallCount;
        s.batch->visit();
        glFinish();
        calls = ccDrawCallCount - before;
    }
    state.counters["draw_calls_per_frame"] = static_cast<double>(calls);
}
BENCHMARK(BM_BatchFrame)->Unit(benchmark::kMillisecond);

void BM_SelfDrawnFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    std::vector<CCSprite*> list;
    for (auto& r : s.loose) list.push_back(r.get());
    unsigned long calls = 0;
    for (auto _ : state) {
        s.move(list);
        glClear(GL_COLOR_BUFFER_BIT);
        const unsigned long before = ccDrawCallCount;
        for (CCSprite* sp : list) sp->visit();
        glFinish();
        calls = ccDrawCallCount - before;
    }
    state.counters["draw_calls_per_frame"] = static_cast<double>(calls);
}
BENCHMARK(BM_SelfDrawnFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Figures for particles on the software rasteriser (headless EGL, 320 × 480): 20 systems of 200
// particles each (the size of the game's clear effects), kept full. Timed per frame: the simulation
// update of all 20 (with the upload of each system's quads when self-drawn), the draw of all 20 one by
// one, and the same systems in one batch node (update, and the batch's single draw). Draw calls per
// frame are counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "director/CCDirector.h"
#include "particles/CCParticleBatchNode.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "render/CCTexture2D.h"
#include "support/ccGlobals.h"
#include "support/ccRandom.h"

namespace {

constexpr int kSystems = 20;
// Particles per system; the batch node's capacity is the product with kSystems, 20 × 200 = 4000.
constexpr unsigned int kParticles = 200;
constexpr int kW = 320, kH = 480;
constexpr float kFrame = 1.f / 60;

// Makes one endless system with its place taken from `i`. The self-drawn and the batched sets both
// come from here, so their timings differ by the way of drawing and not by the effect.
CCParticleSystemQuad* clearEffect(CCTexture2D* texture, int i) {
    auto* s = CCParticleSystem::particleWithTotalParticles<CCParticleSystemQuad>(kParticles);
    s->setTexture(texture);
    s->setDuration(kCCParticleDurationInfinity);
    s->setLife(1);
    s->setLifeVar(0.2f);
    // 200 particles a second with a mean life of 1 s replace about as many as die, which keeps a
    // system near its 200 limit. Changing the life means changing this rate too.
    s->setEmissionRate(kParticles / 1.f);
    s->setAngle(90);
    s->setAngleVar(180);
    s->setSpeed(80);
    s->setSpeedVar(30);
    s->setGravity(ccp(0, -60));
    s->setStartSize(18);
    s->setStartSizeVar(6);
    s->setEndSize(4);
    s->setStartSpin(0);
    s->setEndSpin(180);
    s->setStartColor(ccc4f(1, 0.7f, 0.2f, 1));
    s->setEndColor(ccc4f(1, 0.2f, 0.6f, 0));
    s->setBlendAdditive(true);
    // A grid of four columns and five rows: system 7 is in column 3, row 1, at (280, 150), and the
    // last, 19, at (280, 420), inside the 320 × 480 surface.
    s->setPosition(ccp(40.f + (i % 4) * 80.f, 60.f + (i / 4) * 90.f));
    return s;
}

struct Scene {
    // Declared first and so destroyed last: the texture, systems and batch are released while the
    // context still exists. It is null when no context could be made, and each benchmark tests it
    // before using the rest.
    std::unique_ptr<platform::GLContext> gl;
    // Being a member, it is in place before the constructor body runs and catches what is
    // autoreleased there.
    AutoreleasePool pool;
    Ref<CCTexture2D> texture;
    std::vector<Ref<CCParticleSystemQuad>> loose;    // self-drawn
    std::vector<Ref<CCParticleSystemQuad>> batched;  // in `batch`
    Ref<CCParticleBatchNode> batch;

    Scene() {
        gl = obelbench::headlessContext(kW, kH);
        if (!gl) return;
        CCDirector::sharedDirector();
        // The sequence sits behind a shared pointer, so copies of the callable advance one
        // sequence instead of each repeating it from the start.
        ccSetRandomSource([seq = std::make_shared<ccRandomSequence>(7)] { return (*seq)(); });

        // A soft white disc, 32 × 32.
        std::vector<uint8_t> px(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Pixel centres mapped to the range -1 to 1: column 0 gives -0.96875 and column 31
                // gives 0.96875, so the disc is centred between columns 15 and 16.
                const float dx = (x + 0.5f) / 16 - 1, dy = (y + 0.5f) / 16 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                uint8_t* p = px.data() + (y * 32 + x) * 4;
                p[0] = p[1] = p[2] = 255;
                // Alpha falls linearly from the centre: pixel (16, 16) has d ≈ 0.044 and gets 243.
                // Outside the circle 1 - d would be negative, which must not reach the cast to an
                // unsigned byte, hence the test.
                p[3] = static_cast<uint8_t>(d >= 1 ? 0 : 255 * (1 - d));
            }
        texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CGSizeMake(32, 32));
        });
        batch = CCParticleBatchNode::batchNodeWithTexture(texture.get(), kSystems * kParticles);
        for (int i = 0; i < kSystems; ++i) {
            // Both systems of a pair get the same `i`, so they share a position.
            loose.emplace_back(clearEffect(texture.get(), i));
            CCParticleSystemQuad* b = clearEffect(texture.get(), i);
            batch->addChild(b);
            batched.emplace_back(b);
        }
        // Two seconds in: every system full and in its steady state.
        for (int f = 0; f < 120; ++f) {
            // The 120 steps cover 2 s, longer than the longest life of 1.2 s, so the first
            // particles have already died and been replaced.
            for (auto& s : loose) s->update(kFrame);
            for (auto& s : batched) s->update(kFrame);
        }
        // The Ref members keep the texture, systems and batch alive past this point; the pool only
        // gives up its own claims.
        pool.drain();
    }
    // Counts the self-drawn systems only.
    unsigned int live() const {
        unsigned int n = 0;
        for (const auto& s : loose) n += s->particleCount();
        return n;
    }
};

// Built on the first call and shared by all the benchmarks here, so each goes on from the particle
// state the previous one left.
Scene& scene() {
    static Scene s;
    return s;
}

void BM_SelfDrawnUpdate(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    for (auto _ : state)
        for (auto& p : s.loose) p->update(kFrame);
    state.counters["particles"] = s.live();
}
BENCHMARK(BM_SelfDrawnUpdate)->Unit(benchmark::kMicrosecond);

void BM_SelfDrawnDraw(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    unsigned long calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& p : s.loose) p->update(kFrame);
        glClear(GL_COLOR_BUFFER_BIT);
        // Waits for outstanding GL work, including the clear, while the clock is stopped, so that
        // it is not charged to the draw.
        glFinish();
        state.ResumeTiming();
        const unsigned long before = ccDrawCallCount;
        for (auto& p : s.loose) p->visit();
        // GL may queue commands, so the timed part has to include the wait for the drawing to
        // complete.
        glFinish();
        // Overwritten on each pass: the counter reports the last frame's calls, not a sum.
        calls = ccDrawCallCount - before;
    }
    state.counters["draw_calls_per_frame"] = static_cast<double>(calls);
}
BENCHMARK(BM_SelfDrawnDraw)->Unit(benchmark::kMicrosecond);

void BM_BatchedUpdate(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    // The systems are stepped directly; the batch node itself is not visited, so no drawing is
    // timed.
    for (auto _ : state)
        for (auto& p : s.batched) p->update(kFrame);
}
BENCHMARK(BM_BatchedUpdate)->Unit(benchmark::kMicrosecond);

void BM_BatchedDraw(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    unsigned long calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& p : s.batched) p->update(kFrame);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        state.ResumeTiming();
        const unsigned long before = ccDrawCallCount;
        // One visit of the batch stands in for the twenty visits of the self-drawn case.
        s.batch->visit();
        glFinish();
        calls = ccDrawCallCount - before;
    }
    state.counters["draw_calls_per_frame"] = static_cast<double>(calls);
}
BENCHMARK(BM_BatchedDraw)->Unit(benchmark::kMicrosecond);

// A whole frame as the game sees it: update, clear, draw, finish.
void BM_SelfDrawnFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        for (auto& p : s.loose) p->update(kFrame);
        glClear(GL_COLOR_BUFFER_BIT);
        for (auto& p : s.loose) p->visit();
        glFinish();
    }
}
BENCHMARK(BM_SelfDrawnFrame)->Unit(benchmark::kMicrosecond);

// The counterpart of BM_SelfDrawnFrame with the same steps in the same order, so the two results
// can be compared directly.
void BM_BatchedFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gl) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        for (auto& p : s.batched) p->update(kFrame);
        glClear(GL_COLOR_BUFFER_BIT);
        s.batch->visit();
        glFinish();
    }
}
BENCHMARK(BM_BatchedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

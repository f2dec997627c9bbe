// What a screen pays to open on a keyframe animation: a file of 60 tracks (50 images from "image.ar",
// 6 holders, 4 sounds) with 360 keyframes in all, on the software rasteriser (headless EGL, 320 × 480).
// Timed: reading and building the nodes (textures already cached, and with the texture cache emptied
// first), reading + building + starting every track (what a screen does before its first frame), and
// one frame of the action manager stepping the running animation.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "anim/AeAnimation.h"
#include "app/ArchiveLoader.h"
#include "app/ArchivePacker.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/RasterImage.h"
#include "render/CCTextureCache.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"

namespace {

// Times an animation file from JSON text to running actions. The JSON from bigFile() and an
// archive of generated PNGs go into a temporary folder, which Bundle sets as the bundle path.
// bundle() does this once, and the benchmarks share the result and its GL context, skipping with
// an error when there is no context. Those that play the tracks also enter a scene and update the
// scheduler once, so that the actions are under way.
constexpr int kImages = 50, kHolders = 6, kSounds = 4, kMembers = 20;

std::string kf(double d, const std::string& v) { return "{\"duration\":" + std::to_string(d) + ",\"value\":" + v + "}"; }
std::string xy(double x, double y) { return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}"; }

// 60 tracks; each image or holder has 2 position, 1 anchor, 2 scale, 1 opacity and 1 rotation keyframe
// (7 × 56 = 392 keyframes), a third of them Bézier moves, one in six looping.
std::string bigFile() {
    // This leading entry is not one of the 60 tracks that BM_LoadAndBuild expects; the index of
    // the tracks starts at 1 after it.
    std::string s = "[{\"filename\":\"[empty]\",\"outpoint\":2,\"width\":320,\"height\":480}";
    int index = 1;
    for (int i = 0; i < kImages + kHolders; ++i, ++index) {
        // Keeps the tracks on the 320 × 480 screen, x within 20 to 299 and y within 30 to 449: for
        // i = 10, 370 % 280 = 90 gives x = 110.
        const double x = 20 + (i * 37) % 280, y = 30 + (i * 53) % 420;
        const bool bezier = i % 3 == 0;
        // The 50 images share 20 archive members, so img0.png serves tracks 0, 20 and 40.
        const std::string name = i < kImages ? "img" + std::to_string(i % kMembers) + ".png" : "#holder" + std::to_string(i);
        // Every fifth track hangs on the one before it: i = 4 has index 5 and parent 4, while the
        // others have parent 0. A Bézier track lifts the two inner control points by 40; otherwise
        // they coincide with the start and end points.
        s += ",{\"filename\":\"" + name + "\",\"index\":" + std::to_string(index) +
             ",\"parent\":" + std::to_string(i % 5 == 4 ? index - 1 : 0) + ",\"inpoint\":" + std::to_string(i % 4 * 0.1) +
             ",\"outpoint\":2" + (i % 6 == 5 ? ",\"comment\":\"[rotate.loop]\"" : "") +
             ",\"position\":[" +
             kf(0, "{\"startpos\":" + xy(x - 60, y) + ",\"cp1\":" + xy(x - 60, y) + ",\"cp2\":" + xy(x - 60, y + (bezier ? 40 : 0)) + "}") + "," +
             kf(0.4, "{\"startpos\":" + xy(x, y) + ",\"cp1\":" + xy(x, y + (bezier ? 40 : 0)) + ",\"cp2\":" + xy(x, y) + "}") +
             "],\"anchor_pt\":[" + kf(0, xy(0.5, 0.5)) + "],\"scale\":[" + kf(0, xy(0.2, 0.2)) + "," + kf(0.3, xy(1, 1)) +
             "],\"opacity\":[" + kf(0.25, "100") + "],\"rotate\":[" + kf(0.5, std::to_string(i % 30)) + "]}";
    }
    for (int i = 0; i < kSounds; ++i, ++index)
        s += ",{\"filename\":\"s" + std::to_string(i) + ".mp3\",\"index\":" + std::to_string(index) + ",\"inpoint\":0.5}";
    return s + "]";
}

// Members are destroyed in reverse order, so the pool goes before the GL context. The process id
// in the folder name keeps parallel runs apart. The constructor writes its files even without a
// context, so callers test gl themselves.
struct Bundle {
    std::unique_ptr<platform::GLContext> gl = obelbench::headlessContext(320, 480);
    AutoreleasePool pool;
    std::string dir = std::filesystem::temp_directory_path().string() + "/bench_anim_" + std::to_string(::getpid());
    std::string file = dir + "/big.json";

    Bundle() {
        std::filesystem::create_directories(dir);
        ArchivePacker packer;
        for (int i = 0; i < kMembers; ++i) {
            std::vector<uint8_t> px(64 * 48 * 4, static_cast<uint8_t>(40 + i * 10)), png;
            platform::RasterImage::encodePNG(64, 48, px.data(), png);
            packer.addMember("img" + std::to_string(i) + ".png", png);
        }
        std::string error;
        std::vector<uint8_t> bytes = packer.archiveBytes(&error);
        write(dir + "/image.ar", std::string(bytes.begin(), bytes.end()));
        write(file, bigFile());
        CCFileUtils::sharedFileUtils()->setBundlePath(dir);
        ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar"));
        SoundManager::setSoundSink(RecordingSoundSink::sink());
    }
    ~Bundle() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void write(const std::string& path, const std::string& bytes) {
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
};

// Built on the first call and kept until the program ends, so one folder and one open archive
// serve every repeat of the benchmarks.
Bundle& bundle() {
    static Bundle b;
    return b;
}

void BM_LoadAndBuild(benchmark::State& state) {
    Bundle& b = bundle();
    if (!b.gl) return state.SkipWithError("no GL context");
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            CCTextureCache::sharedTextureCache()->removeAllTextures();
            state.ResumeTiming();
        }
        // Declared before the animation, so the animation is released first and the pool drained
        // after it; both fall inside the timed body and count in the figure.
        AutoreleasePool pool;
        Ref<AeAnimation> a = AeAnimation::animationWithJsonFile(b.file);
        benchmark::DoNotOptimize(a.get());
        if (a->listTimeLines().size() != kImages + kHolders + kSounds) state.SkipWithError("tracks missing");
    }
    state.counters["tracks"] = kImages + kHolders + kSounds;
}
BENCHMARK(BM_LoadAndBuild)->Arg(0)->Arg(1)->ArgNames({"cold"})->Unit(benchmark::kMicrosecond);

void BM_LoadBuildAndStart(benchmark::State& state) {
    Bundle& b = bundle();
    if (!b.gl) return state.SkipWithError("no GL context");
    // Made outside the loop's pool, so draining that pool leaves the scene alive. It is entered
    // before the layer is added because cocos2d keeps the actions of a node that is not running
    // paused.
    CCScene* scene = CCScene::node();
    scene->onEnter();
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    for (auto _ : state) {
        AutoreleasePool pool;
        Ref<AeAnimation> a = AeAnimation::animationWithJsonFile(b.file);
        scene->addChild(a->layer());
        a->playWithAutoRemove(true);
        scheduler->update(1.f / 60);  // the first frame starts every action
        // Only the removal is untimed: the clock runs again before the animation is released and
        // the pool drained.
        state.PauseTiming();
        a->removeAndCleanup(true);
        state.ResumeTiming();
    }
    scene->onExit();
}
BENCHMARK(BM_LoadBuildAndStart)->Unit(benchmark::kMicrosecond);

void BM_FrameOfActions(benchmark::State& state) {
    Bundle& b = bundle();
    if (!b.gl) return state.SkipWithError("no GL context");
    CCScene* scene = CCScene::node();
    scene->onEnter();
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    Ref<AeAnimation> a = AeAnimation::animationWithJsonFile(b.file);
    scene->addChild(a->layer());
    a->playWithAutoRemove(false);
    scheduler->update(1.f / 60);
    // The restart comes after 89 timed frames; with the update above that makes 90 steps of 1/60
    // s, or 1.5 s.
    int frame = 0;
    for (auto _ : state) {
        // Within the first 1.5 s, where every kind is still moving; then start again.
        if (++frame == 90) {
            state.PauseTiming();
            a->removeAndCleanup(true);
            // The old animation has left the scene by now, so two never run at once and the figure
            // stays that of one.
            a = AeAnimation::animationWithJsonFile(b.file);
            scene->addChild(a->layer());
            a->playWithAutoRemove(false);
            scheduler->update(1.f / 60);
            frame = 0;
            state.ResumeTiming();
        }
        scheduler->update(1.f / 60);
    }
    a->removeAndCleanup(true);
    scene->onExit();
}
BENCHMARK(BM_FrameOfActions)->Unit(benchmark::kMicrosecond);

}  // namespace

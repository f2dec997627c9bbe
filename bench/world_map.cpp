// The world map on the content kit's bundle, headless at 640 × 960 pixels (the phone at scale 2): the build of
// the first map of a process (as at the start-up warm-up: the path strips sampled and every picture decoded,
// with empty caches before each build), the build of a visit (the strips re-attached, the pictures cached),
// and whole frames of the map at rest and during the arrival after a gold-mode stage (250 gold in three
// pieces, an award animation, the marker's jump). Reported: microseconds a build, and per frame the
// microseconds and the draw calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchRun.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Helper.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "map/BigMapLayer.h"
#include "math/ccMatrixStack.h"
#include "nodes/CCScene.h"
#include "platform/AppFolders.h"
#include "platform/GL.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"
#include "support/ccGlobals.h"
#include "support/ccRandom.h"

namespace {

using Clock = std::chrono::steady_clock;

// A temporary application home over the content bundle, the archives open and a fresh record.
struct MapBenchWorld {
    std::string home;
    std::unique_ptr<platform::ScopedApplicationHome> scope;
    CCDirector* director = nullptr;

    bool make() {
        home = obelbench::temporaryFolder("obel-bench-map");
        if (home.empty()) return false;
        const std::string bundle = OBEL_CONTENT_BUNDLE_DIR;
        scope = std::make_unique<platform::ScopedApplicationHome>(home, bundle);
        CCGLView::setContextDefaults(true, "bench");
        CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGB565, 0);
        if (!view) return false;
        director = CCDirector::sharedDirector();
        director->setView(view);
        director->enableRetinaDisplay(true);
        view->layoutSubviews();
        CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
        CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        ArchiveLoader* loader = ArchiveLoader::singleton();
        if (!loader->openArchiveFile(resourceArchivePath("image.ar")) || !loader->openArchiveFile(resourceArchivePath("map.ar")))
            return false;
        GameDataManager::singleton()->loadAll();
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
        SoundManager::setSoundSink(RecordingSoundSink::sink());
        return true;
    }
    ~MapBenchWorld() {
        BigMapLayer::forgetSharedStrips();
        if (director) director->end();
        GameDataManager::end();
        SoundManager::end();
        SoundManager::setSoundSink(nullptr);
        SoundManager::setSwitchStore(nullptr);
        Helper::end();
        ArchiveLoader::end();
        scope.reset();
        std::error_code ec;
        if (!home.empty()) std::filesystem::remove_all(home, ec);
    }
};

// Runs `body` on a made world under a pool and the fixed random source; skips the benchmark without one.
template <class Body>
void onMapBenchWorld(benchmark::State& state, Body&& body) {
    AutoreleasePool outer;
    MapBenchWorld world;
    if (!world.make()) {
        state.SkipWithError("no GL view or no bundle");
        return;
    }
    ccScopedRandomSource random(1);
    body(world);
}

void BM_WorldMapBuild(benchmark::State& state, bool firstOfProcess) {
    onMapBenchWorld(state, [&](MapBenchWorld&) {
        double us = 0;
        int builds = 0;
        for (auto _ : state) {
            AutoreleasePool pool;
            if (firstOfProcess) {
                BigMapLayer::forgetSharedStrips();
                CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
                CCTextureCache::sharedTextureCache()->removeAllTextures();
            } else if (BigMapLayer::sharedStripCount() == 0) Ref<BigMapLayer> warm(BigMapLayer::layerWithIsPass(false, 0));
            const auto t0 = Clock::now();
            Ref<BigMapLayer> map(BigMapLayer::layerWithIsPass(false, 0));
            const auto t1 = Clock::now();
            if (!map) {
                state.SkipWithError("the map cannot be built");
                break;
            }
            const double took = std::chrono::duration<double, std::micro>(t1 - t0).count();
            us += took;
            ++builds;
            state.SetIterationTime(took * 1e-6);
        }
        state.counters["us_build"] = us / std::max(1, builds);
    });
}

struct MapFrames {
    double us = 0, draws = 0;
    int frames = 0;
};

// `count` whole frames of 1/60 s, each timed and its draw calls counted into `t`.
void timedMapFrames(CCDirector* director, CCScene* scene, int count, MapFrames& t) {
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        director->scheduler()->update(1.0f / 60.0f);
        ccDrawCallCount = 0;
        glClear(GL_COLOR_BUFFER_BIT);
        ccMatrixPush();
        scene->visit();
        ccMatrixPop();
        glFinish();
        const auto t1 = Clock::now();
        t.us += std::chrono::duration<double, std::micro>(t1 - t0).count();
        t.draws += static_cast<double>(ccDrawCallCount);
        ++t.frames;
    }
}

void BM_WorldMapFrames(benchmark::State& state, bool arrival) {
    onMapBenchWorld(state, [&](MapBenchWorld& world) {
        GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
        int goldLevel = 0;
        for (int l = 0; l < 25; ++l)
            if (NewGameModeReader::isGoldModeWithPack(0, l)) {
                goldLevel = l;
                break;
            }
        MapFrames t;
        for (auto _ : state) {
            AutoreleasePool pool;
            if (arrival) {
                save->setNm_maxUnlockLevel(goldLevel + 2);
                save->setNm_lastSeletedLevel(goldLevel + 1);
                save->setSpecialLevelGold(300, 0, goldLevel);
                save->setAchievementGetAllStarsWithPack(0, 1);
            }
            CCScene* scene = CCScene::node();
            BigMapLayer* map = BigMapLayer::layerWithIsPass(arrival, arrival ? 250 : 0);
            if (!map) {
                state.SkipWithError("the map cannot be built");
                break;
            }
            scene->addChild(map);
            scene->onEnter();
            scene->onEnterTransitionDidFinish();
            // At rest: after the unlock step. During the arrival: its first three seconds.
            MapFrames warm;
            timedMapFrames(world.director, scene, arrival ? 1 : obelbench::count(121, 12), warm);
            MapFrames here;
            timedMapFrames(world.director, scene, obelbench::count(180, 12), here);
            scene->onExit();
            scene->cleanup();
            t.us += here.us, t.draws += here.draws, t.frames += here.frames;
            state.SetIterationTime(here.us * 1e-6 / std::max(1, here.frames));
        }
        state.counters["us_frame"] = t.us / std::max(1, t.frames);
        state.counters["draw_calls"] = t.draws / std::max(1, t.frames);
    });
}

void BM_WorldMapFirstBuild(benchmark::State& s) { BM_WorldMapBuild(s, true); }
void BM_WorldMapVisitBuild(benchmark::State& s) { BM_WorldMapBuild(s, false); }
void BM_WorldMapFramesAtRest(benchmark::State& s) { BM_WorldMapFrames(s, false); }
void BM_WorldMapFramesArrival(benchmark::State& s) { BM_WorldMapFrames(s, true); }
BENCHMARK(BM_WorldMapFirstBuild)->UseManualTime()->Iterations(obelbench::iterations(10))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapVisitBuild)->UseManualTime()->Iterations(obelbench::iterations(10))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapFramesAtRest)->UseManualTime()->Iterations(obelbench::iterations(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapFramesArrival)->UseManualTime()->Iterations(obelbench::iterations(3))->Unit(benchmark::kMillisecond);

}  // namespace

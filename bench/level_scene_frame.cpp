// Whole frames of a level scene, drawn headless at 640 × 960 pixels (the phone at scale 2): a two-path level
// of 250 balls with its background, score bar and gun, from the content kit's bundle, in play after its start
// guide's OK (level 0-1 opens with one). Two moments: play
// (the chains rolling, the gun aimed) and a clear burst (four groups cleared at once, with their particles
// and labels, measured over the half second after). Reported per frame: microseconds in the scheduler's
// update, in the visit that issues the drawing, and in the GL finish that waits for the software
// rasteriser, and the draw calls.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchPaths.h"
#include "BenchRun.h"
#include "StartGuides.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/ArchivePacker.h"
#include "app/GameDataManager.h"
#include "app/Helper.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "flow/GameMenuLayer.h"
#include "flow/GameScene.h"
#include "math/ccMatrixStack.h"
#include "platform/AppFolders.h"
#include "platform/GL.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/NodeContainer.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"
#include "support/PropertyList.h"
#include "support/Value.h"
#include "support/ccGlobals.h"
#include "support/ccRandom.h"

namespace {

using Clock = std::chrono::steady_clock;

// The content bundle with its "map.ar" remade: every member kept, level 0-1 replaced by two long snaking
// paths holding 250 balls.
struct SceneBundle {
    std::string dir;
    std::unique_ptr<platform::ScopedApplicationHome> home;

    bool make(std::string* error) {
        dir = obelbench::temporaryFolder("obel-bench-scene");
        if (dir.empty()) return false;
        const std::string content = OBEL_CONTENT_BUNDLE_DIR;
        for (const auto& e : std::filesystem::directory_iterator(content))
            if (e.path().filename() != "map.ar")
                std::filesystem::create_symlink(e.path(), dir + "/" + e.path().filename().string());
        std::filesystem::create_directories(dir + "/home");
        // The kit's archive, read member by member.
        const std::string source = content + "/map.ar";
        ArchiveLoader* loader = ArchiveLoader::singleton();
        if (!loader->openArchiveFile(source)) return false;
        ArchivePacker packer;
        for (const auto& entry : *loader->bundleForArchive(source)->fileInfos()) {
            const std::string& name = entry.first;
            NSData* data = loader->getData(name, source);
            if (!data) return false;
            std::vector<uint8_t> bytes = data->vector();
            if (name == "0-1/0-1.txt") {
                const std::string path = Value::dictionary({{"path_count", 2},
                                                            {"anchor_points1", obelbench::snake(40, 380, 22)},
                                                            {"anchor_points2", obelbench::snake(720, 400, 22)},
                                                            {"obel_pos", Value::dictionary({{"x", 384}, {"y", 500}})}})
                                             .toJSONString();
                bytes.assign(path.begin(), path.end());
            } else if (name == "1.plist") {
                Value all = PropertyList::read(bytes.data(), bytes.size());
                Value level = all["0-1"];
                level.set("key_total_balls", 250);
                level.set("key_fast_part", 0.5);
                level.set("key_color_start2", 1);
                level.set("key_color_end2", 5);
                all.set("0-1", level);
                bytes = PropertyList::write(all, PropertyList::Format::XML);
            }
            if (!packer.addMember(name, std::move(bytes))) return false;
        }
        loader->closeArchiveFile(source);
        const std::vector<uint8_t> ar = packer.archiveBytes(error);
        FILE* f = std::fopen((dir + "/map.ar").c_str(), "wb");
        if (!f) return false;
        std::fwrite(ar.data(), 1, ar.size(), f);
        std::fclose(f);
        home = std::make_unique<platform::ScopedApplicationHome>(dir + "/home", dir);
        CCFileUtils::sharedFileUtils()->setBundlePath(dir);
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        return loader->openArchiveFile(resourceArchivePath("map.ar")) &&
               loader->openArchiveFile(resourceArchivePath("image.ar"));
    }
    ~SceneBundle() {
        home.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

struct FrameTimes {
    double update = 0, visit = 0, finish = 0, draws = 0;
    int frames = 0;
};

// One frame as the director draws it, timed in its three parts.
void timedFrame(CCDirector* director, FrameTimes& t) {
    const auto t0 = Clock::now();
    director->scheduler()->update(1.0f / 60.0f);
    const auto t1 = Clock::now();
    ccDrawCallCount = 0;
    glClear(GL_COLOR_BUFFER_BIT);
    ccMatrixPush();
    director->runningScene()->visit();
    ccMatrixPop();
    const auto t2 = Clock::now();
    glFinish();
    const auto t3 = Clock::now();
    t.update += std::chrono::duration<double, std::micro>(t1 - t0).count();
    t.visit += std::chrono::duration<double, std::micro>(t2 - t1).count();
    t.finish += std::chrono::duration<double, std::micro>(t3 - t2).count();
    t.draws += static_cast<double>(ccDrawCallCount);
    ++t.frames;
}

// Four groups of three balls from the front of the first chain, each of one colour, cleared at once.
void clearBurst(GameLayer* level) {
    NodeContainer* chain = level->path1;
    ObelNode* b = chain->firstBall();
    for (int g = 0; g < 4; ++g) {
        CCArray* group = CCArray::array();
        for (int i = 0; i < 3 && b != chain->tailBall(); ++i, b = b->nextNode()) {
            b->setColor(g + 1);
            if (b->body()) b->body()->changeColorCore(g + 1);
            group->addObject(b);
        }
        for (int skip = 0; skip < 2 && b != chain->tailBall(); ++skip) b = b->nextNode();
        if (group->count() == 3) level->removeNodes(group, chain, 0);
    }
}

void levelSceneFrames(benchmark::State& state, bool burst) {
    AutoreleasePool outer;
    SceneBundle bundle;
    std::string error;
    CCGLView::setContextDefaults(true, "bench");
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGB565, 0);
    if (!view) {
        state.SkipWithError("no GL view");
        return;
    }
    CCDirector* director = CCDirector::sharedDirector();
    director->setView(view);
    director->enableRetinaDisplay(true);
    view->layoutSubviews();
    if (!bundle.make(&error)) {
        state.SkipWithError(("the level cannot be made: " + error).c_str());
        director->end();
        return;
    }
    CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
    GameDataManager::singleton()->loadAll();
    SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
    SoundManager::setSoundSink(RecordingSoundSink::sink());
    ccScopedRandomSource random(1);

    FrameTimes t;
    int64_t balls = 0;
    double barDraws = 0;
    {
        AutoreleasePool pool;
        GameScene* scene = GameScene::sceneWithClassic(0, 1);
        director->runWithScene(scene);
        director->scheduler()->update(1.0f / 60.0f);  // the level's start: its guide (or goal, or play)
        obeltest::pressStartGuides(scene);
        GameLayer* level = scene->gameLayer();
        if (!level) {
            state.SkipWithError("level 0-1 reached no play: no level controller after its start guide");
        } else {
            level->startLightFinish();
            FrameTimes warm;
            // The fast entry and some play.
            for (int i = 0; i < obelbench::count(300, 30); ++i) timedFrame(director, warm);
            balls = level->path1->length() + (level->path2 ? level->path2->length() : 0);
            if (balls == 0) state.SkipWithError("level 0-1 is not in play: no ball on its paths after its entry");
            level->gunAngle = -1.0f;
            // The score bar's share of the draw calls, drawn on its own once.
            ccDrawCallCount = 0;
            ccMatrixPush();
            scene->gameMenuLayer()->visit();
            ccMatrixPop();
            barDraws = static_cast<double>(ccDrawCallCount);
            for (auto _ : state) {
                if (burst) clearBurst(level);
                for (int i = 0; i < 30; ++i) timedFrame(director, t);
                state.SetIterationTime((t.update + t.visit + t.finish) * 1e-6 / std::max(1, t.frames) * 30);
            }
        }
    }
    const double n = std::max(1, t.frames);
    state.counters["balls"] = static_cast<double>(balls);
    state.counters["us_update"] = t.update / n;
    state.counters["us_visit"] = t.visit / n;
    state.counters["us_finish"] = t.finish / n;
    state.counters["us_frame"] = (t.update + t.visit + t.finish) / n;
    state.counters["draw_calls"] = t.draws / n;
    state.counters["bar_draw_calls"] = barDraws;
    director->end();
    GameDataManager::end();
    SoundManager::end();
    SoundManager::setSoundSink(nullptr);
    SoundManager::setSwitchStore(nullptr);
    Helper::end();
    ArchiveLoader::end();
}

void BM_LevelSceneFramePlay(benchmark::State& state) { levelSceneFrames(state, false); }
void BM_LevelSceneFrameClearBurst(benchmark::State& state) { levelSceneFrames(state, true); }
BENCHMARK(BM_LevelSceneFramePlay)->UseManualTime()->Iterations(obelbench::iterations(10))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSceneFrameClearBurst)->UseManualTime()->Iterations(obelbench::iterations(10))->Unit(benchmark::kMillisecond);

}  // namespace

// One frame of play on a two-path level holding 250 balls, drawing off: the level controller's sub-step
// (fast moves, back and inertia engines, main engine with the aim test folded into its walk), as the
// frame loop runs it every 1/60 s. Reported per frame, with the balls on the paths as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchRun.h"
#include "BenchPaths.h"
#include "BenchSupport.h"
#include "app/ArchiveLoader.h"
#include "app/ArchivePacker.h"
#include "app/GameDataManager.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "platform/AppFolders.h"
#include "play/BallStandInArt.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "support/CCFileUtils.h"
#include "support/Foundation.h"
#include "support/PropertyList.h"
#include "support/Value.h"
#include "support/ccRandom.h"

namespace {

using obelbench::snake;

// A bundle folder with "map.ar" holding the level 0-1 and its difficulty entry.
struct BenchLevel {
    // Stays empty when no temporary folder could be made, and the destructor tests for exactly
    // that before it removes anything.
    std::string dir;
    // Held as a pointer because it can only be built once `dir` is known, and so that the
    // destructor can release it before the folder goes.
    std::unique_ptr<platform::ScopedApplicationHome> home;

    // Builds the bundle in dependency order: the archive is written first, then the home and
    // bundle path are pointed at it, then the archive is opened. It returns false at the first
    // step that reports failure and leaves the clean-up of a half-made folder to the destructor.
    bool make() {
        dir = obelbench::temporaryFolder("obel-bench-level");
        if (dir.empty()) return false;
        std::filesystem::create_directories(dir + "/home");
        const std::string path = Value::dictionary({{"path_count", 2},
                                                    {"anchor_points1", snake(40, 380, 22)},
                                                    {"anchor_points2", snake(720, 400, 22)},
                                                    {"obel_pos", Value::dictionary({{"x", 384}, {"y", 500}})}})
                                     .toJSONString();
        // The key "0-1" has to agree with the member name "0-1/0-1.txt" and with the
        // initWithPack(0, 1) call in the benchmark; change all three together.
        const Value difficulty = Value::dictionary(
            {{"0-1", Value::dictionary({{"key_total_balls", 250},
                                        {"key_fast_part", 0.5},
                                        {"key_speed_scale", 1.0},
                                        {"key_color_start1", 1},
                                        {"key_color_end1", 5},
                                        {"key_color_start2", 1},
                                        {"key_color_end2", 5},
                                        {"key_continulty_part5", 0.9},
                                        {"key_continulty_part4", 0.7},
                                        {"key_continulty_part2", 0.4}})}});
        ArchivePacker packer;
        if (!packer.addMember("0-1/0-1.txt", std::vector<uint8_t>(path.begin(), path.end()))) return false;
        if (!packer.addMember("1.plist", PropertyList::write(difficulty, PropertyList::Format::XML))) return false;
        std::string error;
        const std::vector<uint8_t> bytes = packer.archiveBytes(&error);
        FILE* f = std::fopen((dir + "/map.ar").c_str(), "wb");
        if (!f) return false;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing flushes the buffered bytes, so the archive is on disk before openArchiveFile
        // reads it at the end.
        std::fclose(f);
        home = std::make_unique<platform::ScopedApplicationHome>(dir + "/home", dir);
        CCFileUtils::sharedFileUtils()->setBundlePath(dir);
        if (!BallStandInArt::install(dir, &error)) return false;
        // Both readers are ended after the bundle path has changed and before a level is read, so
        // that an instance left from earlier use does not serve this level.
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        return ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar"));
    }
    ~BenchLevel() {
        // The home was built on this folder, so it is let go before the folder is deleted.
        home.reset();
        // With an error code remove_all reports a failure there instead of throwing, which matters
        // because an exception leaving a destructor ends the program.
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// Walks from the first ball up to the tail ball, which ends the walk and is not counted. Only
// position indices above 0 count: balls at 30, 12, 0 and -18 give 2. A null container gives 0.
int32_t ballsOnPath(NodeContainer* c) {
    int32_t n = 0;
    if (!c) return 0;
    for (ObelNode* b = c->firstBall(); b != c->tailBall(); b = b->nextNode()) n += b->postionIndex() > 0;
    return n;
}

void BM_LevelFrameTwoPaths250Balls(benchmark::State& state) {
    AutoreleasePool outer;
    auto gl = obelbench::headlessContext(320, 480);
    if (!gl) {
        state.SkipWithError("no GL context");
        return;
    }
    CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480));
    BenchLevel bundle;
    if (!bundle.make()) {
        state.SkipWithError("the level cannot be made");
        return;
    }
    GameDataManager::singleton()->loadAll();
    SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
    SoundManager::setSoundSink(RecordingSoundSink::sink());
    // Created once before the loop, so the passes share one random source and it is not restarted
    // for each level.
    ccScopedRandomSource random(1);

    int64_t frames = 0, onPath = 0, samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass has its own pool, so what it autoreleases does not pile up over the
        // iterations.
        AutoreleasePool pool;
        MapReader* map = obelCreate<MapReader>([](MapReader* m) { return m->initWithPack(0, 1); });
        // The short circuit matters: a null map is never sampled, and no layer is made from a map
        // whose comput() failed.
        GameLayer* layer = map && map->comput() ? GameLayer::layerWithNewGame(map, false) : nullptr;
        if (!layer) {
            state.SkipWithError("no level");
            break;
        }
        // From here the loops below drive the layer by hand, so the scheduler must not call its
        // selectors as well.
        layer->unscheduleAllSelectors();
        layer->gameState = GameLayer::kStateFastEnter;
        layer->gunAngle = -1.0f;  // across both chains
        for (int i = 0; i < 240; ++i) {  // the fast entry and a second of play
            layer->update(1.0f / 60.0f);
            // Every third frame is 3/60 = 0.05 s, the interval passed in. The 240 warm-up frames
            // thus make 80 calls and the 60 timed ones 20; a different frame step needs a
            // different divisor.
            if (i % 3 == 0) layer->updatePathSpeed(0.05f);
        }
        // Counted between warm-up and timing, so the counter describes the chains as the measured
        // second begins.
        onPath += ballsOnPath(layer->path1) + ballsOnPath(layer->path2);
        ++samples;
        state.ResumeTiming();
        for (int i = 0; i < 60; ++i) {
            layer->update(1.0f / 60.0f);
            if (i % 3 == 0) layer->updatePathSpeed(0.05f);
        }
        frames += 60;
    }
    state.SetItemsProcessed(frames);
    state.counters["frames"] = static_cast<double>(frames);
    // The average over the passes, with 0 when no pass got as far as counting.
    state.counters["balls_on_paths"] = samples ? static_cast<double>(onPath) / samples : 0;
    // Microseconds of CPU a frame (the library prints the inverted rate with an "s" unit).
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    GameDataManager::end();
    SoundManager::end();
    SoundManager::setSoundSink(nullptr);
    SoundManager::setSwitchStore(nullptr);
}
BENCHMARK(BM_LevelFrameTwoPaths250Balls)->Unit(benchmark::kMillisecond);

}  // namespace

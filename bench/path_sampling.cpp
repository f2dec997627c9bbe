// Sampling of a long two-path level (about 10,000 path points in all), the work a level load pays once,
// and reading an archive's index.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchRun.h"
#include "BenchPaths.h"
#include "app/ArchiveLoader.h"
#include "app/ArchivePacker.h"
#include "director/CCDirector.h"
#include "play/MapReader.h"
#include "support/Foundation.h"
#include "support/Value.h"

namespace {

using obelbench::snake;

// The level file as text, in the layout initWithPathFileData is given below. Both paths use the
// same third argument, 6, to `snake`; the sample count the benchmark reports depends on these
// shapes.
std::string levelJSON() {
    return Value::dictionary({{"path_count", 2},
                              {"anchor_points1", snake(60, 370, 6)},
                              {"anchor_points2", snake(700, 400, 6)},
                              {"shadow_start_end_points", Value::array({Value::dictionary({{"x", 200}, {"y", 900}}),
                                                                        Value::dictionary({{"x", 300}, {"y", 700}})})}})
        .toJSONString();
}

void BM_SampleTwoPathLevel(benchmark::State& state) {
    AutoreleasePool pool;
    CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480));
    const std::string json = levelJSON();
    // Made in the outer pool, so it outlives the inner pool of each pass and its creation is not
    // timed.
    NSData* data = NSData::dataWithBytes(json.data(), json.size());
    int64_t samples = 0;
    for (auto _ : state) {
        AutoreleasePool inner;
        // A new reader for each pass, so the sampling starts from the file data every time instead
        // of finding finished paths.
        MapReader* map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPathFileData(0, 1, data); });
        if (!map->comput()) state.SkipWithError(map->loadError().c_str());
        // Paths are numbered from 1 here. The input never changes, so the last pass's total can
        // stand for every pass when the items are worked out below.
        samples = map->lengthOfPath(1) + map->lengthOfPath(2);
        benchmark::DoNotOptimize(samples);
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_SampleTwoPathLevel)->Unit(benchmark::kMillisecond);

void BM_OpenArchiveIndex(benchmark::State& state) {
    AutoreleasePool pool;
    const int members = static_cast<int>(state.range(0));
    ArchivePacker packer;
    // Members are only 64 bytes each, so the archive grows mainly in its number of entries, which
    // is what this benchmark varies.
    for (int i = 0; i < members; ++i) packer.addMember("sheet" + std::to_string(i) + ".png", std::vector<uint8_t>(64, 7));
    const std::string folder = obelbench::temporaryFolder("obel-bench-archive");
    if (folder.empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    // The member count in the name keeps the 100 and 2000 member archives under different paths.
    const std::string path = folder + "/bench_archive_" + std::to_string(members) + ".ar";
    std::string error;
    if (!packer.writeToFile(path, &error)) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        AutoreleasePool inner;
        benchmark::DoNotOptimize(ArchiveLoader::singleton()->openArchiveFile(path));
    }
    // The loader is ended before the folder holding its archive is removed, and the next run
    // starts with a new one.
    ArchiveLoader::end();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_OpenArchiveIndex)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

// Writing the player's save: archive a full record (every world-map and classic record filled), encipher
// it and replace the file with its flushes to disk, as every change of the state does. Also the parts
// alone, and reading the file back. The file size is reported as the counter "bytes".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchRun.h"
#include "app/GameArchive.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/SaveFile.h"
#include "platform/AppFolders.h"
#include "support/Foundation.h"

namespace {

// A temporary application home for the run (the documents folder and the keychain below it).
struct Home {
    Home() {
        // A folder of the run's own or no run: the removal below must never meet a shared folder.
        dir = obelbench::temporaryFolder("obel-bench-save");
        if (dir.empty()) {
            std::perror("bench_save_file: cannot make a temporary folder");
            std::exit(1);
        }
        platform::setApplicationHomePath(dir + "/home");
    }
    ~Home() {
        platform::setApplicationHomePath("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

// Every classic level starred, every world-map level with a score record, achievements for every pack,
// some gifts and parts: the largest record a player builds.
GameSaveInfos* fullRecord() {
    GameSaveInfos* s = GameSaveInfos::create();
    s->freshFill();
    // The tables are built whole and set as the save reader sets them (the record's own are read-only views).
    NSMutableDictionary* stars = NSMutableDictionary::dictionaryWithDictionary(s->levelStarInfos());
    NSMutableDictionary* scores = NSMutableDictionary::dictionaryWithDictionary(s->nm_levelStarInfos());
    for (int pack = 0; pack < GameSaveInfos::kWorldCount; ++pack) {
        for (int level = 0; level < GameSaveInfos::kLevelsPerWorld; ++level) {
            const std::string key = GameSaveInfos::levelStarInfosKey(pack, level);
            stars->setObject(NSNumber::numberWithInt(3), key);
            NSMutableDictionary* score = NSMutableDictionary::dictionary();
            ScoreInfo::setLevel(score, pack * 25 + level + 1, 123456 + level, 3);
            scores->setObject(score, key);
            s->setOtherInfo("lok_" + std::to_string(pack) + "-" + std::to_string(level), NSNumber::numberWithBool(false));
        }
        s->getAchievementWithPack(pack)->isCombo = 2;
    }
    s->setLevelStarInfos(stars);
    s->setNm_levelStarInfos(scores);
    for (int part = 4; part < 90; ++part) s->ownParts()->addObject(NSNumber::numberWithInt(part));
    for (int gift = 0; gift < 50; ++gift) s->lastSysGiftId()->addObject(NSString::stringWithFormat("%d", 1000 + gift));
    return s;
}

void BM_SaveFullRecord(benchmark::State& state) {
    Home home;
    AutoreleasePool pool;
    Ref<GameSaveInfos> record = fullRecord();
    const std::string path = GameDataManager::savePath(GameDataManager::kSaveFileName);
    for (auto _ : state) {
        if (!SaveFile::write(path, record)) state.SkipWithError("save not written");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveFullRecord)->Unit(benchmark::kMillisecond);

void BM_ArchiveAndEncipherFullRecord(benchmark::State& state) {
    AutoreleasePool pool;
    Ref<GameSaveInfos> record = fullRecord();
    const SaveFile::Key key = SaveFile::md5KeyOfText("bench");
    std::size_t size = 0;
    for (auto _ : state) {
        AutoreleasePool inner;
        size = SaveFile::encode(record, key).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ArchiveAndEncipherFullRecord)->Unit(benchmark::kMicrosecond);

void BM_ReadFullRecord(benchmark::State& state) {
    Home home;
    AutoreleasePool pool;
    const std::string path = GameDataManager::savePath(GameDataManager::kSaveFileName);
    SaveFile::write(path, fullRecord());
    for (auto _ : state) {
        AutoreleasePool inner;
        SaveFile::Read r = SaveFile::readCurrent(path);
        if (r.status != SaveFile::Read::Status::Ok) state.SkipWithError("save not read");
    }
}
BENCHMARK(BM_ReadFullRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

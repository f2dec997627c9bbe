// Generates the classic campaign from the hand-authored shapes (a file that lacks a shape some pack names is
// refused, naming the pack): every level of every classic pack (kPacks × kLevelsPerPack, app/LevelCounts.h;
// path file, background and its "-hd" twin, tunnel pictures) below --map-dir, the difficulty table "1.plist" beside
// them, and the mode table "new.plist" in --bundle-dir. With --levels only the levels listed are generated,
// and the two tables hold only them (for looking at a few levels quickly). With --test-dir it also writes the
// test bundle's levels there: 0-0 as the campaign's (starting at once), 0-1 "win", 0-2 "fail", 0-3 "plain" (no
// background pictures), and "win" levels with the start overlays: 0-4 a level goal (guide −1), 0-5 a boss goal
// (mode 3, boss type 2), 0-6 a start guide of two pages (12, with its slow-shot balls), 0-7 a prop guide (7),
// 1-1, the survival order's second level, and the mode fixtures: 0-8 a time limit of 10 s, 0-9 a boss (kind 2,
// life 6), 0-10 a cloud (bad-ball type 6) and 0-11 fog (type 3, with a cannon of two charges), and the win
// screen's fixtures: 0-12 and 0-13, the "win" level whose play (5810 points) earns two stars and none (map
// members below TEST/map, "new.plist" in TEST).
//
//   levelgen --shapes tools/content/shapes.json --map-dir STAGE/map --bundle-dir BUNDLE [--test-dir DIR]
//            [--levels P-L,...] [--stamp FILE]
//
// The same shapes give the same bytes; levels are drawn on a few threads, each writing its own files.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "art/LevelArt.h"
#include "util/Output.h"
#include "platform/CommandLine.h"
#include "support/PropertyList.h"

using namespace content;

namespace {

// The one-star scores of the win screen's fixtures: 5810 points are two stars of 2400 (4800 to 7199), and
// below the one star of 6000.
constexpr int kTwoStarFixtureOneStar = 2400;
constexpr int kNoStarFixtureOneStar = 6000;

std::string keyOf(int pack, int level) { return std::to_string(pack) + "-" + std::to_string(level); }

bool writeLevelFiles(const std::string& dir, const Level& level) {
    const std::string key = keyOf(level.pack, level.level);
    const std::string prefix = dir + "/" + key + "/" + key;
    bool ok = writeOutput(prefix + ".txt", level.pathFile.toJSONString(1) + "\n");
    if (level.background) {
        ok = writeOutput(prefix + ".jpg", encodeJPEG(drawLevelBackground(level, 1))) && ok;
        ok = writeOutput(prefix + "-hd.jpg", encodeJPEG(drawLevelBackground(level, 2))) && ok;
    }
    for (std::size_t k = 0; k < level.tunnelPictureSizes.size(); ++k) {
        const std::string name = prefix + "-" + std::to_string(k);
        ok = writeOutput(name + ".png", encodePNG(drawTunnelPicture(level, static_cast<int>(k), 1))) && ok;
        ok = writeOutput(name + "-hd.png", encodePNG(drawTunnelPicture(level, static_cast<int>(k), 2))) && ok;
    }
    return ok;
}

bool writeTables(const std::vector<Level>& levels, const std::string& difficultyPath, const std::string& modePath) {
    Value difficulty = Value::dictionary(), mode = Value::dictionary();
    for (const Level& l : levels) {
        difficulty.set(keyOf(l.pack, l.level), l.difficulty);
        mode.set(keyOf(l.pack, l.level), l.mode);
    }
    bool a = false, b = false;
    const auto d = PropertyList::write(difficulty, PropertyList::Format::XML, &a);
    const auto m = PropertyList::write(mode, PropertyList::Format::XML, &b);
    return a && b && writeOutput(difficultyPath, d) && writeOutput(modePath, m);
}

bool writeAll(const std::vector<Level>& levels, const std::string& mapDir) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < levels.size();)
                if (!writeLevelFiles(mapDir, levels[i])) ok = false;
        });
    for (std::thread& t : pool) t.join();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shapesPath, mapDir, bundleDir, testDir, stamp;
    std::vector<std::pair<int, int>> chosen;  // empty: the whole campaign
    platform::CommandLine cl("levelgen", "usage: levelgen --shapes FILE --map-dir DIR --bundle-dir DIR [--test-dir DIR] "
                                         "[--levels P-L,...] [--stamp FILE]\n");
    cl.text("--shapes", "FILE", &shapesPath)
        .text("--map-dir", "DIR", &mapDir)
        .text("--bundle-dir", "DIR", &bundleDir)
        .text("--test-dir", "DIR", &testDir)
        .option("--levels", "P-L,...",
                [&](const std::string& v, std::string* error) {
                    if (parseLevelList(v, &chosen, error)) return true;
                    *error = "--levels: " + *error;
                    return false;
                })
        .text("--stamp", "FILE", &stamp);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    if (shapesPath.empty() || mapDir.empty() || bundleDir.empty())
        return cl.refuse("--shapes, --map-dir and --bundle-dir are required");
    std::vector<Shape> shapes;
    std::string error;
    if (!readShapes(shapesPath, &shapes, &error) || !checkCampaignShapes(shapes, shapesPath, &error)) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 1;
    }
    if (chosen.empty())
        for (int p = 0; p < kPacks; ++p)
            for (int l = 0; l < kLevelsPerPack; ++l) chosen.push_back({p, l});
    std::vector<Level> levels;
    for (const auto& [p, l] : chosen) levels.push_back(generateLevel(shapes, p, l));
    bool ok = writeAll(levels, mapDir) && writeTables(levels, mapDir + "/1.plist", bundleDir + "/new.plist");
    if (!testDir.empty()) {
        const std::vector<Level> test = {testFirstLevel(shapes),          testWinLevel(shapes, 0, 1),
                                         testFailLevel(shapes, 0, 2),      testPlainLevel(shapes, 0, 3),
                                         testGuideLevel(shapes, 0, 4, -1), testBossGoalLevel(shapes, 0, 5, 2),
                                         testGuideLevel(shapes, 0, 6, 12), testGuideLevel(shapes, 0, 7, 7),
                                         testSurvivalNextLevel(shapes, 1, 1),
                                         testTimeLevel(shapes, 0, 8, 10),   testBossLevel(shapes, 0, 9, 2, 6),
                                         testBadBallLevel(shapes, 0, 10, 6), testBadBallLevel(shapes, 0, 11, 3),
                                         testWinLevelWithStars(shapes, 0, 12, kTwoStarFixtureOneStar),
                                         testWinLevelWithStars(shapes, 0, 13, kNoStarFixtureOneStar),
                                         // the survival order's third level: a survival game ends there quickly
                                         testFailLevel(shapes, 2, 0)};
        ok = writeAll(test, testDir + "/map") && writeTables(test, testDir + "/map/1.plist", testDir + "/new.plist") && ok;
    }
    if (!ok) return 1;
    std::printf("levelgen: %zu levels from %zu shapes\n", levels.size(), shapes.size());
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}

// Every level-data trap, planted in a generated level that is otherwise sound, read back through the game's
// readers (path file and difficulty table in "map.ar", mode table "new.plist") and reported by the checker.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "bundle/Animations.h"
#include "KitShapes.h"
#include "util/Manifest.h"
#include "levels/LevelGen.h"
#include "levels/LevelTraps.h"
#include "TestBundle.h"
#include "app/ArchiveLoader.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "director/CCDirector.h"
#include "play/MapReader.h"
#include "support/PropertyList.h"

using content::LevelProblem;
using content::Trap;

namespace {

// The guard the content build uses: whether the kit writes the start guide of a type with its OK button
// (the "xinshou{type}.json" the manifest describes).
bool kitStartGuideHasOK(int type) {
    // Read once per test process: the static is filled on the first call and later calls reuse it.
    // A manifest that can't be read is reported by EXPECT_TRUE rather than ASSERT_TRUE, because an
    // ASSERT returns void and this lambda must return a Manifest.
    static const content::Manifest manifest = [] {
        content::Manifest m;
        std::string error;
        EXPECT_TRUE(content::readManifest(std::string(OBEL_SOURCE_DIR) + "/tools/content/manifest.txt", &m, &error)) << error;
        return m;
    }();
    for (const content::Entry* e : manifest.ofKind("anim")) {
        // Type 3 looks for "xinshou3.json". A type with no such entry falls out of the loop and
        // counts as having no OK button.
        if (e->name != "xinshou" + std::to_string(type) + ".json") continue;
        std::vector<content::AnimLayer> layers;
        std::string error;
        if (!content::animLayers(*e, &layers, &error)) return false;
        // The page is built in memory from the manifest's layers, so the answer doesn't depend on
        // a kit having been written to disk first.
        return content::startGuideHasOKButton(Value::fromJSONString(content::animationJSON(*e, layers, false, {})));
    }
    return false;
}

// Fixture for the tests that go through real files. Each test gets its own instance, and so its
// own bundle. check() writes a level, reads it back and returns the checker's problems; traps()
// reduces those to values that can be compared.
class LevelTrapsTest : public ::testing::Test {
protected:
    void SetUp() override { CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480)); }
    void TearDown() override {
        // The readers are singletons that outlive the fixture, so they are ended here to keep one
        // test's level data out of the next.
        ArchiveLoader::end();
        MapDiffcultyReader::endSignleton();
        NewGameModeReader::endSignleton();
    }

    // Writes the level into the bundle as the kit does and checks it through the readers.
    std::vector<LevelProblem> check(const content::Level& level, std::function<bool(int)> guideOK = nullptr) {
        // Pack 0, level 3 gives "0-3". The same key names the entry in both tables and the path
        // file, "0-3/0-3.txt", so the three must be built from one string.
        const std::string key = std::to_string(level.pack) + "-" + std::to_string(level.level);
        Value difficulty = Value::dictionary(), mode = Value::dictionary();
        difficulty.set(key, level.difficulty);
        mode.set(key, level.mode);
        // The mode table is a loose file in the bundle, while the difficulty table goes into the
        // archive as "1.plist" beside the path file. Both tables hold just the one level under
        // check.
        bundle.writeFile("new.plist", PropertyList::write(mode, PropertyList::Format::XML));
        bundle.pack("map.ar", {{key + "/" + key + ".txt", obeltest::bytesOf(level.pathFile.toJSONString())},
                               {"1.plist", PropertyList::write(difficulty, PropertyList::Format::XML)}});
        // Tests call check() several times with changed levels. The readers are ended after the
        // new files are written and before anything is read, or a later call could be answered
        // from the previous level's data.
        ArchiveLoader::end();
        MapDiffcultyReader::endSignleton();
        NewGameModeReader::endSignleton();
        // The archive has to be open before the map reader is initialised, since the path file is
        // read out of it.
        EXPECT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
        MapReader* map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(level.pack, level.level); });
        // The result is passed to the checker instead of being asserted, so a level that fails to
        // compute still comes back as a list of problems the test can compare.
        const bool computed = map->comput();
        // An empty std::function converts to false, so calls without a guard get the one that
        // consults the kit's manifest. Tests pass their own to control the answer for a guide
        // type.
        if (!guideOK) guideOK = kitStartGuideHasOK;
        return content::checkLevelTraps(map, computed, level.pathFile, guideOK);
    }
    // Keeps order and repeats. Comparing the result with a one-element vector therefore also
    // demands that the trap was reported exactly once.
    static std::vector<Trap> traps(const std::vector<LevelProblem>& problems) {
        std::vector<Trap> out;
        for (const LevelProblem& p : problems) out.push_back(p.trap);
        return out;
    }

    // Declared first, so it is built before the bundle and the shapes and destroyed after them,
    // once TearDown has ended the singletons.
    AutoreleasePool pool;
    obeltest::TestBundle bundle{"traps"};
    std::vector<content::Shape> all = shapes();
};

}  // namespace

TEST_F(LevelTrapsTest, EveryGeneratedLevelPassesEveryTrap) {
    // One level of every kind the generator makes (all 250 are checked by the build's content check).
    for (auto [pack, level] : std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 4}, {2, 3}, {3, 5}, {4, 8}, {5, 14},
                                                                {6, 24}, {9, 24}, {9, 23}, {9, 16}}) {
        // Problems are reported one by one with their message, so a failure names the level and
        // the reason instead of only saying the list wasn't empty.
        const auto problems = check(content::generateLevel(all, pack, level));
        for (const LevelProblem& p : problems) ADD_FAILURE() << pack << "-" << level << ": " << p.message;
    }
    EXPECT_TRUE(check(content::testWinLevel(all, 0, 1)).empty());
    EXPECT_TRUE(check(content::testFailLevel(all, 0, 2)).empty());
}

// Plants one fault at a time in a level known to be sound and expects that fault's trap and no
// unrelated one.
TEST_F(LevelTrapsTest, EachPlantedTrapIsReportedAlone) {
    const content::Level good = content::generateLevel(all, 0, 3);  // one path, classic mode
    // One planted fault: the text shown on failure, the edit that plants it, and the trap that
    // must answer.
    struct Case {
        const char* what;
        std::function<void(content::Level&)> plant;
        Trap trap;
    };
    // Each edit leaves the rest of the level sound, so the blame can only fall on one trap. The
    // boss case, for instance, also fills in the colour range 1 to 4, which leaves the missing
    // life as its only fault. "Stars not rising" makes the two-star score equal to the three-star
    // score: equality is already a fault.
    const std::vector<Case> cases = {
        {"speed scale missing", [](content::Level& l) { l.difficulty.erase("key_speed_scale"); }, Trap::SpeedScale},
        {"speed scale 0", [](content::Level& l) { l.difficulty.set("key_speed_scale", 0.0); }, Trap::SpeedScale},
        {"no balls", [](content::Level& l) { l.difficulty.set("key_total_balls", 0); }, Trap::BallCount},
        {"no fast entry", [](content::Level& l) { l.difficulty.erase("key_fast_part"); }, Trap::FastPart},
        {"colour 0", [](content::Level& l) { l.difficulty.set("key_color_start1", 0); }, Trap::ColourRange},
        {"colour 8", [](content::Level& l) { l.difficulty.set("key_color_end2", 8); }, Trap::ColourRange},
        {"colour start above end", [](content::Level& l) { l.difficulty.set("key_color_start1", 5), l.difficulty.set("key_color_end1", 4); }, Trap::ColourRange},
        {"easy colours missing", [](content::Level& l) { l.difficulty.erase("key_easyMode_color_start2"); }, Trap::ColourRange},
        {"magic 11", [](content::Level& l) { l.difficulty.set("key_add_magic_effect_end", 11); }, Trap::MagicRange},
        {"magic -1", [](content::Level& l) { l.difficulty.set("key_easyMode_add_magic_effect_start", -1); }, Trap::MagicRange},
        {"magic time scale 0", [](content::Level& l) { l.difficulty.set("key_add_magic_effect_time_scale", 0.0); }, Trap::MagicRange},
        {"three stars 0", [](content::Level& l) { l.difficulty.set("key_three_Star_Score", 0); }, Trap::ThreeStarScore},
        {"stars not rising", [](content::Level& l) { l.difficulty.set("key_two_Star_Score", l.difficulty["key_three_Star_Score"].intValue()); }, Trap::ThreeStarScore},
        {"start guide without a page", [](content::Level& l) { l.mode.set("LEVEL_GUIDE", 17); }, Trap::GuideType},
        {"start guide of a negative type", [](content::Level& l) { l.mode.set("LEVEL_GUIDE", -2); }, Trap::GuideType},
        {"cannon charge 0", [](content::Level& l) { l.mode.set("key_eruptNeedTimes", 0); }, Trap::CannonCharge},
        {"time level without time", [](content::Level& l) { l.mode.set("key_NewGameMode", 2); }, Trap::TimeLimit},
        {"gold level without gold", [](content::Level& l) { l.mode.set("key_NewGameMode", 1); }, Trap::GoldAmount},
        {"boss without life", [](content::Level& l) { l.mode.set("key_NewGameMode", 3), l.mode.set("key_boss_color_start", 1), l.mode.set("key_boss_color_end", 4); }, Trap::Boss},
        {"four anchors", [](content::Level& l) {
             // Keeps anchors 0 to 3 of the sound path, one fewer than the five used by the
             // shortest path in the tests below.
             Value a = Value::array();
             for (int i = 0; i < 4; ++i) a.append(l.pathFile["anchor_points1"][i]);
             l.pathFile.set("anchor_points1", a);
         }, Trap::Anchors},
        {"odd tunnel ends", [](content::Level& l) {
             // A single point, where tunnel ends come in pairs. It is taken from the path's own
             // anchors so that its odd count is what stands out.
             l.pathFile.set("shadow_start_end_points", Value::array({l.pathFile["anchor_points1"][4]}));
         }, Trap::TunnelEnds},
        {"gift guide without gifts", [](content::Level& l) { l.mode.set("LEVEL_GUIDE", 2), l.pathFile.set("gift_points", Value::array()); }, Trap::GiftPoints},
    };
    // Without a clean baseline a trap found below could come from the generated level and not from
    // the planted edit, so the test stops here if there is one.
    ASSERT_TRUE(check(good).empty());
    for (const Case& c : cases) {
        // Every case has to start from the sound level, or faults planted earlier would show up in
        // later reports.
        content::Level level = good;
        c.plant(level);
        const auto found = traps(check(level));
        // Searches the list instead of comparing it whole, so a fault that is reported more than
        // once, or together with the companions allowed below, still passes.
        EXPECT_NE(std::find(found.begin(), found.end(), c.trap), found.end()) << c.what;
        // Nothing else is blamed (a four-anchor path also has too few samples).
        for (Trap t : found)
            if (t != c.trap && !(c.trap == Trap::Anchors && (t == Trap::Samples || t == Trap::Unplayable)))
                ADD_FAILURE() << c.what << " also reported " << content::trapName(t);
    }
}

// The accepting side of the limits whose rejecting side is in the table above: colours run from 1
// to 7 (0 and 8 are trapped) and magic effects from 0 to 10 (-1 and 11 are trapped).
TEST_F(LevelTrapsTest, ColourAndMagicLimitsAreInclusive) {
    content::Level level = content::generateLevel(all, 0, 3);
    // Start and end are equal here, at the top of the range for one pair and at the bottom for the
    // other. A range of one colour is allowed; only a start above its end is a trap.
    level.difficulty.set("key_color_start1", 7);
    level.difficulty.set("key_color_end1", 7);
    level.difficulty.set("key_color_start2", 1);
    level.difficulty.set("key_color_end2", 1);
    level.difficulty.set("key_add_magic_effect_start", 10);
    level.difficulty.set("key_add_magic_effect_end", 10);
    level.difficulty.set("key_easyMode_add_magic_effect_start", 0);
    level.difficulty.set("key_easyMode_add_magic_effect_end", 0);
    EXPECT_TRUE(check(level).empty());
}

TEST_F(LevelTrapsTest, FogAndDemonCountsMayReachHalfTheShorterChainButNotMore) {
    // Each tuple ties a bad-ball type to the mode entry holding its count and to the trap that
    // guards the count.
    for (auto [type, key, trap] : {std::tuple{3, "key_fog_Number", Trap::FogCount},
                                   std::tuple{5, "key_demon_Number", Trap::DemonCount}}) {
        // A two-path level: each chain holds half the balls.
        content::Level level;
        // The inner break leaves only the level loop; the pack loop then ends through its own
        // condition, because the level found has a path_count of 2.
        for (int p = 0; p < content::kPacks && level.pathFile["path_count"].intValue() != 2; ++p)
            for (int l = 0; l < content::kLevelsPerPack; ++l) {
                // A classic level without bad balls.
                const content::Level candidate = content::generateLevel(all, p, l);
                // Special modes and levels that already have bad balls are skipped, so the type
                // and count set below are the only ones in play.
                if (candidate.pathFile["path_count"].intValue() == 2 && candidate.mode["key_NewGameMode"].intValue() == 0 &&
                    !candidate.mode.contains("key_prop_type")) {
                    level = candidate;
                    break;
                }
            }
        // Also fails when the search found nothing, since level is then still in its default
        // state.
        ASSERT_EQ(level.pathFile["path_count"].intValue(), 2);
        // 40 balls on two paths make chains of 20, and half of that is 10. So a count of 10 must
        // pass and 11 must be trapped.
        level.difficulty.set("key_total_balls", 40);
        level.mode.set("key_prop_type", type);
        level.mode.set(key, 10);
        EXPECT_TRUE(check(level).empty()) << key;
        level.mode.set(key, 11);
        EXPECT_EQ(traps(check(level)), std::vector<Trap>{trap}) << key;
        // Only the bad-ball type that places them counts them.
        level.mode.set("key_prop_type", type == 3 ? 5 : 3);
        EXPECT_TRUE(check(level).empty()) << key;
    }
}

TEST_F(LevelTrapsTest, AGuideOfKindZeroNeedsAStartGuideWithItsOKButton) {
    content::Level level = content::generateLevel(all, 0, 3);
    // Type 17 has no page in the kit, so the default guard refuses it.
    level.mode.set("LEVEL_GUIDE", 17);
    EXPECT_EQ(traps(check(level)), std::vector<Trap>{Trap::GuideType});
    // The same level passes once the guard accepts 17. The checker thus relies on the guard's
    // answer for the type and keeps no fixed list of its own.
    EXPECT_TRUE(check(level, [](int type) { return type == 17; }).empty());
    // Every start guide the campaign opens (and a level without a guide entry, type 0) has its page with OK.
    for (int guide : {0, 3, 4, 6, 8, 10, 11, 12, 13, 14, 15}) {
        level.mode.set("LEVEL_GUIDE", guide);
        EXPECT_TRUE(check(level).empty()) << guide;
        // With a guard that refuses everything, each of these types must be reported. That proves
        // the pass on the line before came from asking the guard and not from skipping the check.
        EXPECT_EQ(traps(check(level, [](int) { return false; })), std::vector<Trap>{Trap::GuideType}) << guide;
    }
    // With the entry removed the level is still clean under the kit's guard.
    level.mode.erase("LEVEL_GUIDE");
    EXPECT_TRUE(check(level).empty());
    // Kinds 3 (−1, 5, 7, 9) and 2 (1, 2) open no start guide.
    for (int guide : {-1, 5, 7, 9, 1}) {
        // Type -1 is accepted here although -2 is a trap in the table above. Type 2 is left out of
        // the loop because it depends on gift points, and the table covers it without them.
        level.mode.set("LEVEL_GUIDE", guide);
        EXPECT_TRUE(check(level).empty()) << guide;
    }
    // Hand-written pages test the button search apart from the kit. A page with an "#ok" layer
    // among others is accepted; a page with just a picture at index 3, one with just a picture at
    // index 2, and an empty Value are refused.
    const Value withButton = Value::fromJSONString(R"([{"index": 1, "filename": "[empty]"},
        {"index": 3, "filename": "#ok"}, {"index": 4, "filename": "xsjc.png"}])");
    EXPECT_TRUE(content::startGuideHasOKButton(withButton));
    EXPECT_FALSE(content::startGuideHasOKButton(Value::fromJSONString(R"([{"index": 3, "filename": "xsjc-qd.png"}])")));
    EXPECT_FALSE(content::startGuideHasOKButton(Value::fromJSONString(R"([{"index": 2, "filename": "xsjc.png"}])")));
    EXPECT_FALSE(content::startGuideHasOKButton(Value()));
}

// Replaces a sound level's path with straight ones, each wrong in at most one respect, and reads
// them back through the files.
TEST_F(LevelTrapsTest, PathsTooShortOrOutsideTheWindowAreReported) {
    content::Level level = content::generateLevel(all, 0, 3);
    // Straight paths along design y = 500, the shooter well above them.
    level.pathFile.set("obel_pos", Value::fromJSONString(R"({"x":384,"y":800})"));
    // A short straight path: five anchors, far fewer than 1002 samples.
    level.pathFile.set("anchor_points1", Value::fromJSONString(
        R"([{"x":0,"y":0},{"x":200,"y":500},{"x":230,"y":500},{"x":260,"y":500},{"x":300,"y":500}])"));
    // The hole has to follow the new last anchor. Left at the old place it would lie away from the
    // path's end and bring in the end-hole trap as well.
    level.pathFile.set("end_pos1", level.pathFile["anchor_points1"][4]);
    EXPECT_EQ(traps(check(level)), std::vector<Trap>{Trap::Samples});
    // A long path that leaves the window on the right (design x above 724.4).
    level.pathFile.set("anchor_points1", Value::fromJSONString(
        R"([{"x":0,"y":0},{"x":100,"y":500},{"x":400,"y":500},{"x":600,"y":500},{"x":760,"y":500}])"));
    level.pathFile.set("end_pos1", level.pathFile["anchor_points1"][4]);
    // The last anchor, at 760, lies beyond the 724.4 limit. The path below stops at 720, 4.4
    // inside it, and must be clean.
    EXPECT_EQ(traps(check(level)), std::vector<Trap>{Trap::OutsideWindow});
    // One just inside stays clear.
    level.pathFile.set("anchor_points1", Value::fromJSONString(
        R"([{"x":0,"y":0},{"x":100,"y":500},{"x":400,"y":500},{"x":600,"y":500},{"x":720,"y":500}])"));
    level.pathFile.set("end_pos1", level.pathFile["anchor_points1"][4]);
    for (const LevelProblem& p : check(level)) ADD_FAILURE() << p.message;
}

// The geometric traps on tracks built of straight runs sampled 0.2 points apart, as the path reader samples.
namespace {

using GeoPoint = content::TrackGeometry::Point;

// Samples a straight run with both end points included: from x = 20 to x = 300 is 280 / 0.2 = 1400
// steps, hence 1401 samples. The two points must be at least 0.1 apart, since a shorter run rounds
// to zero steps and t would divide by zero.
std::vector<GeoPoint> run(GeoPoint from, GeoPoint to) {
    const double length = std::hypot(double(to.x) - from.x, double(to.y) - from.y);
    // Rounded, not truncated, so that a quotient landing a hair below a whole number doesn't lose
    // a step and shift the sample indices the tunnel cases count on.
    const int steps = static_cast<int>(std::lround(length / 0.2));
    std::vector<GeoPoint> out;
    for (int i = 0; i <= steps; ++i) {
        // Each sample is computed from the start point, so rounding errors don't add up along the
        // run.
        const double t = double(i) / steps;
        out.push_back({static_cast<float>(from.x + (to.x - from.x) * t), static_cast<float>(from.y + (to.y - from.y) * t)});
    }
    return out;
}
// Appends b without its first point, which must equal a's last; keeping it would put the same
// sample in twice. b must not be empty.
std::vector<GeoPoint> joined(std::vector<GeoPoint> a, const std::vector<GeoPoint>& b) {
    a.insert(a.end(), b.begin() + 1, b.end());
    return a;
}

// One path along y = 240 from x = 20 to x = 300 (1401 samples), its hole at its end, the gun 140 below.
content::TrackGeometry straightTrack() {
    // paths, tunnels and holes are parallel lists: index i in each belongs to path i. That is why
    // even a path without tunnels gets an empty entry.
    content::TrackGeometry g;
    g.paths.push_back(run({20, 240}, {300, 240}));
    g.tunnels.emplace_back();
    g.holes.push_back({300, 240});
    g.gun = {160, 100};
    return g;
}
void addPath(content::TrackGeometry& g, std::vector<GeoPoint> path) {
    // The hole is read from the path's last sample before the path is moved away on the next line;
    // the order can't be swapped.
    g.holes.push_back(path.back());
    g.paths.push_back(std::move(path));
    g.tunnels.emplace_back();
}

// Runs the checker on bare geometry, with no files or readers involved, and keeps repeats as
// traps() does.
std::vector<Trap> geometryTraps(const content::TrackGeometry& g) {
    std::vector<Trap> out;
    for (const LevelProblem& p : content::checkTrackGeometry(g)) out.push_back(p.trap);
    return out;
}

// A track builder and whether its track must be trapped. The builder makes a fresh track on every
// call, so cases can't affect one another.
struct GeometryCase {
    const char* what;
    std::function<content::TrackGeometry()> make;
    bool trapped;
};

}  // namespace

// Most limits are tried with three values: exactly on the limit (clean), just past it (trapped)
// and just inside it (clean). A comparison that is off by one or uses the wrong strictness fails
// at least one of them.
TEST(LevelTrapsGeometry, EachGeometricTrapHoldsAtItsLimitAndFiresJustPastIt) {
    // The helpers return a lambda that captures its number by value, because it runs later, when
    // the table is walked and the helper's argument is gone. The gun's x of 160 lies within the
    // track's span, so its distance to the track is exactly below.
    auto gunAt = [](float below) {
        return [below] { auto g = straightTrack(); g.gun = {160, 240 - below}; return g; };
    };
    auto giftAt = [](float below) {
        return [below] { auto g = straightTrack(); g.gifts.push_back({100, 240 - below}); return g; };
    };
    // The gun moves with the track and stays 150 away from it; otherwise a low track could bring
    // in the gun clearance trap too.
    auto trackAtHeight = [](float y) {
        return [y] {
            auto g = straightTrack();
            g.paths[0] = run({20, y}, {300, y});
            g.holes[0] = {300, y};
            g.gun = {160, y + 150};
            return g;
        };
    };
    // Up from under the bar (58 points of it), then along its top edge: under the bar for a share of
    // 58 / (58 + run) of the track.
    auto entranceOf = [](float along) {
        return [along] {
            auto g = straightTrack();
            // The limit is a fifth: 58 / (58 + 232) = 0.2 passes, 58 / (58 + 227) = 0.2035 is
            // trapped and 58 / (58 + 237) = 0.1966 passes. The stretch along y = 58 counts as
            // clear of the bar.
            g.paths[0] = joined(run({40, 0}, {40, 58}), run({40, 58}, {40 + along, 58}));
            g.holes[0] = g.paths[0].back();
            g.gun = {160, 250};
            return g;
        };
    };
    auto gapOf = [](float gap) {
        return [gap] {
            auto g = straightTrack();
            // joined() drops the repeated (150, 240), so the two-point list adds only the point
            // beyond the gap, and the next run carries on from there. The result has exactly one
            // wide step.
            g.paths[0] = joined(run({20, 240}, {150, 240}), {{150, 240}, {150 + gap, 240}});
            g.paths[0] = joined(g.paths[0], run({150 + gap, 240}, {300, 240}));
            return g;
        };
    };
    auto holeOff = [](float off) {
        return [off] { auto g = straightTrack(); g.holes[0] = {300 + off, 240}; return g; };
    };
    // A second path running up x = 200 + d, beside path 1's hole at (200, 240).
    auto strayOverHole = [](float d) {
        // The second path passes the hole at (200 + d, 240), exactly d away. The case of 29 is
        // still more than the 28 that two paths must keep, so the crossing trap stays silent and
        // only the hole is blamed.
        return [d] {
            auto g = straightTrack();
            g.paths[0] = run({20, 240}, {200, 240});
            g.holes[0] = {200, 240};
            g.gun = {100, 400};
            addPath(g, run({200 + d, 100}, {200 + d, 400}));
            return g;
        };
    };
    // Two paths side by side d apart along y = 240 and y = 240 + d, each turning away at its ends.
    auto sideBySide = [](float d) {
        return [d] {
            content::TrackGeometry g;
            // The turns carry each path's end at least 100 points away from the other path.
            // Without them the holes would lie within 30 of a neighbour and the end-hole trap
            // would fire as well.
            addPath(g, joined(run({20, 240}, {200, 240}), run({200, 240}, {200, 100})));
            addPath(g, joined(run({200, 240 + d}, {20, 240 + d}), run({20, 240 + d}, {20, 400})));
            g.gun = {110, 150};
            return g;
        };
    };
    // Path 2 crossing path 1 (y = 240) at (160, 240) at the angle given.
    auto crossingAt = [](double degrees) {
        return [degrees] {
            auto g = straightTrack();
            // Half the crossing path's length is 130, measured from the crossing point. At 40
            // degrees c is about 99.6 and s about 83.6, so it runs from (60.4, 156.4) to (259.6,
            // 323.6).
            const double a = degrees * 3.14159265358979323846 / 180, c = 130 * std::cos(a), s = 130 * std::sin(a);
            addPath(g, run({static_cast<float>(160 - c), static_cast<float>(240 - s)},
                           {static_cast<float>(160 + c), static_cast<float>(240 + s)}));
            // The default gun at (160, 100) would be only 10 from the lower end of the path that
            // crosses at 90 degrees, which starts at (160, 110).
            g.gun = {280, 60};
            return g;
        };
    };
    // Takes sample indices, 0.2 points apart: 100 to 230 is 130 steps, or 26 points, and 100 to
    // 225 is 25. Both end positions are copied from the path so that the off-the-path check has
    // nothing to report.
    auto tunnel = [](int entrance, int exit) {
        return [entrance, exit] {
            auto g = straightTrack();
            g.tunnels[0].push_back({entrance, exit, g.paths[0][entrance], g.paths[0][exit]});
            return g;
        };
    };
    auto tunnels = [](int firstExit, int secondEntrance) {
        return [firstExit, secondEntrance] {
            auto g = straightTrack();
            // The outer ends are fixed at samples 20 and 390, which makes both tunnels longer than
            // 26 points and keeps them before the end heads. Only the sample where they meet is
            // under test: 200 and 200 share one, 200 and 201 don't.
            g.tunnels[0].push_back({20, firstExit, g.paths[0][20], g.paths[0][firstExit]});
            g.tunnels[0].push_back({secondEntrance, 390, g.paths[0][secondEntrance], g.paths[0][390]});
            return g;
        };
    };
    auto tunnelEndOff = [](float off) {
        return [off] {
            auto g = straightTrack();
            // Only the entrance position is shifted, straight across the path, so its distance to
            // its sample is exactly off. The indices 100 and 300 give a valid length of 40 points.
            g.tunnels[0].push_back({100, 300, {g.paths[0][100].x, g.paths[0][100].y + off}, g.paths[0][300]});
            return g;
        };
    };
    // Each row names the one trap its failing cases must report. A trap with several separate
    // rules, such as the tunnel range, has a row for each.
    const struct {
        Trap trap;
        std::vector<GeometryCase> cases;
    } table[] = {
        {Trap::GunClearance, {{"gun 45 from the track", gunAt(45), false},
                              {"gun 44 from the track", gunAt(44), true},
                              {"gun 46 from the track", gunAt(46), false}}},
        {Trap::GiftClearance, {{"gift 41.2 from the track", giftAt(41.2f), false},
                               {"gift 41.1 from the track", giftAt(41.1f), true},
                               {"gift 41.3 from the track", giftAt(41.3f), false}}},
        {Trap::ScoreBar, {{"track at the bar's top", trackAtHeight(58), false},
                          {"track a point under it", trackAtHeight(57), true},
                          {"track a point above it", trackAtHeight(59), false}}},
        {Trap::ScoreBar, {{"a fifth of the track under the bar", entranceOf(232), false},
                          {"a little more", entranceOf(227), true},
                          {"a little less", entranceOf(237), false}}},
        {Trap::SampleGap, {{"a gap of 1.5", gapOf(1.5f), false},
                           {"a gap of 1.6", gapOf(1.6f), true},
                           {"a gap of 1.4", gapOf(1.4f), false}}},
        {Trap::EndHole, {{"hole 2 past the last sample", holeOff(2), false},
                         {"hole 2.1 past it", holeOff(2.1f), true},
                         {"hole 1.9 past it", holeOff(1.9f), false}}},
        {Trap::EndHole, {{"another path 30 from the hole", strayOverHole(30), false},
                         {"29 from it", strayOverHole(29), true},
                         {"31 from it", strayOverHole(31), false}}},
        {Trap::Crossing, {{"paths 28 apart", sideBySide(28), false},
                          {"paths 27 apart", sideBySide(27), true},
                          {"paths 29 apart", sideBySide(29), false}}},
        {Trap::Crossing, {{"crossing at 40 degrees", crossingAt(40), false},
                          {"crossing at 39 degrees", crossingAt(39), true},
                          {"crossing at 41 degrees", crossingAt(41), false},
                          {"crossing at 90 degrees", crossingAt(90), false}}},
        {Trap::TunnelRange, {{"tunnel of 26 points", tunnel(100, 230), false},
                             {"tunnel of 25 points", tunnel(100, 225), true},
                             {"tunnel of 27 points", tunnel(100, 235), false},
                             {"tunnel backwards", tunnel(300, 200), true}}},
        // 1401 samples: the end heads stand from sample 400 on.
        {Trap::TunnelRange, {{"exit just before the end heads", tunnel(100, 399), false},
                             {"exit at the end heads", tunnel(100, 400), true},
                             {"exit a sample earlier", tunnel(100, 398), false}}},
        {Trap::TunnelRange, {{"tunnels sharing a sample", tunnels(200, 200), true},
                             {"tunnels a sample apart", tunnels(200, 201), false}}},
        {Trap::TunnelRange, {{"tunnel end 13 off the path", tunnelEndOff(13), false},
                             {"tunnel end 13.1 off the path", tunnelEndOff(13.1f), true},
                             {"tunnel end 12.9 off the path", tunnelEndOff(12.9f), false}}},
    };
    // The helpers start from this track, so it has to be clean before their results mean anything.
    ASSERT_TRUE(content::checkTrackGeometry(straightTrack()).empty());
    for (const auto& row : table)
        for (const GeometryCase& c : row.cases) {
            const std::vector<Trap> found = geometryTraps(c.make());
            // A case is either clean or blamed on its own trap alone.
            std::string messages;
            // The track is built a second time just to collect the messages; the builder returns
            // the same track for the same captured numbers.
            for (const LevelProblem& p : content::checkTrackGeometry(c.make())) messages += "\n  " + p.message;
            // The comparison is exact, so a fault must be reported once and not once per sample:
            // the track at y = 57 has all 1401 samples under the bar and still gives a single
            // trap.
            EXPECT_EQ(found, c.trapped ? std::vector<Trap>{row.trap} : std::vector<Trap>{}) << c.what << messages;
        }
}

// Neighbouring samples in the bend are naturally closer than the clearance, and the 28 case
// requires that this alone isn't blamed. Only separate stretches of the path count against each
// other.
TEST(LevelTrapsGeometry, AHairpinIsAStretchOfItsOwnPath) {
    // One path out along y = 240 and back along y = 240 + d, joined by a half circle: the two sides must stay
    // the clearance apart like two paths.
    for (auto [d, trapped] : {std::pair{28.0f, false}, std::pair{27.0f, true}, std::pair{40.0f, false}}) {
        content::TrackGeometry g;
        std::vector<GeoPoint> p = run({20, 240}, {200, 240});
        // The half circle has radius d / 2 and length pi * d / 2. For d = 28 that is about 43.98
        // points, giving 219 steps of roughly 0.2.
        const int steps = static_cast<int>(3.14159265 * d / 2 / 0.2);
        // Starts at 1 because angle -90 degrees is (200, 240), the sample the first run ended on.
        // The bend passes x = 200 + d / 2 and ends at (200, 240 + d).
        for (int i = 1; i <= steps; ++i) {
            const double a = -3.14159265358979323846 / 2 + 3.14159265358979323846 * i / steps;
            p.push_back({static_cast<float>(200 + d / 2 * std::cos(a)), static_cast<float>(240 + d / 2 + d / 2 * std::sin(a))});
        }
        p = joined(p, run(p.back(), {20, 240 + d}));
        // Leads the path's end away to (20, 420), so the hole isn't left d from the outgoing side,
        // which starts at x = 20.
        p = joined(p, run({20, 240 + d}, {20, 420}));
        addPath(g, p);
        g.gun = {110, 120};
        EXPECT_EQ(geometryTraps(g), trapped ? std::vector<Trap>{Trap::Crossing} : std::vector<Trap>{}) << d;
    }
}

// Ties the two halves together: the geometry checks above use hand-built tracks, while this runs
// them on a level that went through the files and readers.
TEST_F(LevelTrapsTest, GeometricTrapsApplyToTheLevelAsRead) {
    // The shooter placed on the track of a generated level: reported through the path reader's samples.
    content::Level level = content::generateLevel(all, 0, 3);
    ASSERT_TRUE(check(level).empty());
    // The shooter stands on one of the path's own anchors, so its distance to the track is
    // practically zero, far below the 45 it needs.
    level.pathFile.set("obel_pos", level.pathFile["anchor_points1"][4]);
    EXPECT_EQ(traps(check(level)), std::vector<Trap>{Trap::GunClearance});
    // A gift point on the track.
    level = content::generateLevel(all, 0, 3);
    level.pathFile.set("gift_points", Value::array({level.pathFile["anchor_points1"][7]}));
    // Starting again from a fresh level matters here: with the shooter still on the track the gun
    // clearance trap would be in the list too.
    EXPECT_EQ(traps(check(level)), std::vector<Trap>{Trap::GiftClearance});
}

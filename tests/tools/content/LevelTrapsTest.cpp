// Every level-data trap, planted in a generated level that is otherwise sound, read back through the game's
// readers (path file and difficulty table in "map.ar", mode table "new.plist") and reported by the checker.
#include <gtest/gtest.h>

#include <functional>

#include "KitShapes.h"
#include "LevelGen.h"
#include "LevelTraps.h"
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


class LevelTrapsTest : public ::testing::Test {
protected:
    void SetUp() override { CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480)); }
    void TearDown() override {
        ArchiveLoader::end();
        MapDiffcultyReader::endSignleton();
        NewGameModeReader::endSignleton();
    }

    // Writes the level into the bundle as the kit does and checks it through the readers.
    std::vector<LevelProblem> check(const content::Level& level, std::function<bool(int)> guideOK = nullptr) {
        const std::string key = std::to_string(level.pack) + "-" + std::to_string(level.level);
        Value difficulty = Value::dictionary(), mode = Value::dictionary();
        difficulty.set(key, level.difficulty);
        mode.set(key, level.mode);
        bundle.writeFile("new.plist", PropertyList::write(mode, PropertyList::Format::XML));
        bundle.pack("map.ar", {{key + "/" + key + ".txt", obeltest::bytesOf(level.pathFile.toJSONString())},
                               {"1.plist", PropertyList::write(difficulty, PropertyList::Format::XML)}});
        ArchiveLoader::end();
        MapDiffcultyReader::endSignleton();
        NewGameModeReader::endSignleton();
        EXPECT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
        MapReader* map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(level.pack, level.level); });
        const bool computed = map->comput();
        if (!guideOK) guideOK = [](int) { return false; };
        return content::checkLevelTraps(map, computed, level.pathFile, guideOK);
    }
    static std::vector<Trap> traps(const std::vector<LevelProblem>& problems) {
        std::vector<Trap> out;
        for (const LevelProblem& p : problems) out.push_back(p.trap);
        return out;
    }

    AutoreleasePool pool;
    obeltest::TestBundle bundle{"traps"};
    std::vector<content::Shape> all = shapes();
};

}  // namespace

TEST_F(LevelTrapsTest, EveryGeneratedLevelPassesEveryTrap) {
    // One level of every kind the generator makes (all 250 are checked by the build's content check).
    for (auto [pack, level] : std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 4}, {2, 3}, {3, 5}, {4, 8}, {5, 14},
                                                                {6, 24}, {9, 24}, {9, 23}, {9, 16}}) {
        const auto problems = check(content::generateLevel(all, pack, level));
        for (const LevelProblem& p : problems) ADD_FAILURE() << pack << "-" << level << ": " << p.message;
    }
    EXPECT_TRUE(check(content::testWinLevel(all, 0, 1)).empty());
    EXPECT_TRUE(check(content::testFailLevel(all, 0, 2)).empty());
}

TEST_F(LevelTrapsTest, EachPlantedTrapIsReportedAlone) {
    const content::Level good = content::generateLevel(all, 0, 3);  // one path, classic mode
    struct Case {
        const char* what;
        std::function<void(content::Level&)> plant;
        Trap trap;
    };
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
        {"guide 0", [](content::Level& l) { l.mode.set("LEVEL_GUIDE", 0); }, Trap::GuideType},
        {"guide missing", [](content::Level& l) { l.mode.erase("LEVEL_GUIDE"); }, Trap::GuideType},
        {"cannon charge 0", [](content::Level& l) { l.mode.set("key_eruptNeedTimes", 0); }, Trap::CannonCharge},
        {"time level without time", [](content::Level& l) { l.mode.set("key_NewGameMode", 2); }, Trap::TimeLimit},
        {"gold level without gold", [](content::Level& l) { l.mode.set("key_NewGameMode", 1); }, Trap::GoldAmount},
        {"boss without life", [](content::Level& l) { l.mode.set("key_NewGameMode", 3), l.mode.set("key_boss_color_start", 1), l.mode.set("key_boss_color_end", 4); }, Trap::Boss},
        {"four anchors", [](content::Level& l) {
             Value a = Value::array();
             for (int i = 0; i < 4; ++i) a.append(l.pathFile["anchor_points1"][i]);
             l.pathFile.set("anchor_points1", a);
         }, Trap::Anchors},
        {"odd tunnel ends", [](content::Level& l) {
             l.pathFile.set("shadow_start_end_points", Value::array({l.pathFile["anchor_points1"][4]}));
         }, Trap::TunnelEnds},
        {"gift guide without gifts", [](content::Level& l) { l.mode.set("LEVEL_GUIDE", 2), l.pathFile.set("gift_points", Value::array()); }, Trap::GiftPoints},
    };
    ASSERT_TRUE(check(good).empty());
    for (const Case& c : cases) {
        content::Level level = good;
        c.plant(level);
        const auto found = traps(check(level));
        EXPECT_NE(std::find(found.begin(), found.end(), c.trap), found.end()) << c.what;
        // Nothing else is blamed (a four-anchor path also has too few samples).
        for (Trap t : found)
            if (t != c.trap && !(c.trap == Trap::Anchors && (t == Trap::Samples || t == Trap::Unplayable)))
                ADD_FAILURE() << c.what << " also reported " << content::trapName(t);
    }
}

TEST_F(LevelTrapsTest, ColourAndMagicLimitsAreInclusive) {
    content::Level level = content::generateLevel(all, 0, 3);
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
    for (auto [type, key, trap] : {std::tuple{3, "key_fog_Number", Trap::FogCount},
                                   std::tuple{5, "key_demon_Number", Trap::DemonCount}}) {
        // A two-path level: each chain holds half the balls.
        content::Level level = content::generateLevel(all, 1, 4);
        ASSERT_EQ(level.pathFile["path_count"].intValue(), 2);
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
    level.mode.set("LEVEL_GUIDE", 4);
    EXPECT_EQ(traps(check(level)), std::vector<Trap>{Trap::GuideType});
    EXPECT_TRUE(check(level, [](int type) { return type == 4; }).empty());
    // Kinds 3 (−1, 5, 7, 9) and 2 (1, 2) open no start guide.
    for (int guide : {-1, 5, 7, 9, 1}) {
        level.mode.set("LEVEL_GUIDE", guide);
        EXPECT_TRUE(check(level).empty()) << guide;
    }
    const Value withButton = Value::fromJSONString(R"([{"index": 1, "filename": "[empty]"},
        {"index": 3, "filename": "#ok"}, {"index": 4, "filename": "xsjc.png"}])");
    EXPECT_TRUE(content::startGuideHasOKButton(withButton));
    EXPECT_FALSE(content::startGuideHasOKButton(Value::fromJSONString(R"([{"index": 3, "filename": "xsjc-qd.png"}])")));
    EXPECT_FALSE(content::startGuideHasOKButton(Value::fromJSONString(R"([{"index": 2, "filename": "xsjc.png"}])")));
    EXPECT_FALSE(content::startGuideHasOKButton(Value()));
}

TEST_F(LevelTrapsTest, PathsTooShortOrOutsideTheWindowAreReported) {
    content::Level level = content::generateLevel(all, 0, 3);
    // A short straight path: five anchors, far fewer than 1002 samples.
    level.pathFile.set("anchor_points1", Value::fromJSONString(
        R"([{"x":0,"y":0},{"x":200,"y":500},{"x":230,"y":500},{"x":260,"y":500},{"x":300,"y":500}])"));
    EXPECT_EQ(traps(check(level)), std::vector<Trap>{Trap::Samples});
    // A long path that leaves the window on the right (design x above 724.4).
    level.pathFile.set("anchor_points1", Value::fromJSONString(
        R"([{"x":0,"y":0},{"x":100,"y":500},{"x":400,"y":500},{"x":600,"y":500},{"x":760,"y":500}])"));
    EXPECT_EQ(traps(check(level)), std::vector<Trap>{Trap::OutsideWindow});
    // One just inside stays clear.
    level.pathFile.set("anchor_points1", Value::fromJSONString(
        R"([{"x":0,"y":0},{"x":100,"y":500},{"x":400,"y":500},{"x":600,"y":500},{"x":720,"y":500}])"));
    EXPECT_TRUE(check(level).empty());
}

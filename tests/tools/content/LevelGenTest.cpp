#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "KitShapes.h"
#include "bundle/Animations.h"
#include "levels/LevelGen.h"
#include "util/Manifest.h"
#include "play/GameLayer.h"


TEST(LevelGen, TheSameLevelIsGeneratedTheSameWay) {
    const auto s = shapes();
    const content::Level a = content::generateLevel(s, 4, 17), b = content::generateLevel(s, 4, 17);
    EXPECT_EQ(a.pathFile.toJSONString(), b.pathFile.toJSONString());
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.difficulty, b.difficulty);
    EXPECT_NE(a.difficulty, content::generateLevel(s, 4, 16).difficulty);
}

TEST(LevelGen, TheCampaignCoversEveryKindOfLevel) {
    const auto s = shapes();
    bool fortyInFour = false, tunnelWithGifts = false, twoPaths = false, gold = false, time = false, boss = false,
         badBall = false;
    std::set<std::string> shapesUsed;
    for (int p = 0; p < content::kPacks; ++p) {
        for (int l = 0; l < content::kLevelsPerPack; ++l) {
            const content::Level level = content::generateLevel(s, p, l);
            const Value& d = level.difficulty;
            const Value& m = level.mode;
            shapesUsed.insert(level.shapeName);
            // Gold levels exactly at 5, 11, 17 and 23 of every pack, with their gold.
            const bool goldSlot = l == 5 || l == 11 || l == 17 || l == 23;
            EXPECT_EQ(m["key_NewGameMode"].intValue() == 1, goldSlot) << p << "-" << l;
            if (goldSlot) {
                EXPECT_GT(m["key_gold"].intValue(), 0);
            }
            EXPECT_EQ(d["key_pack"].intValue(), p);
            EXPECT_EQ(d["key_level"].intValue(), l);
            fortyInFour = fortyInFour || (level.pathFile["path_count"].intValue() == 1 &&
                                          d["key_total_balls"].intValue() == 40 && d["key_color_end1"].intValue() == 4);
            tunnelWithGifts = tunnelWithGifts || (level.pathFile["shadow_count"].intValue() > 0 &&
                                                  level.pathFile["gift_points"].size() > 0);
            twoPaths = twoPaths || level.pathFile["path_count"].intValue() == 2;
            gold = gold || goldSlot;
            time = time || m["key_NewGameMode"].intValue() == 2;
            boss = boss || m["key_NewGameMode"].intValue() == 3;
            badBall = badBall || m["key_prop_type"].intValue() > 0;
            // Each tunnel picture has its place and each tunnel its two ends.
            EXPECT_EQ(level.pathFile["shadow_points"].size(), level.tunnelPictureSizes.size());
            EXPECT_EQ(level.pathFile["shadow_start_end_points"].size(), 2 * level.tunnelPictureSizes.size());
        }
    }
    EXPECT_TRUE(fortyInFour);
    EXPECT_TRUE(tunnelWithGifts);
    EXPECT_TRUE(twoPaths);
    EXPECT_TRUE(gold && time && boss && badBall);
    EXPECT_EQ(shapesUsed.size(), s.size());
    // The first stages of the world map are classic levels that open with their start pages: shooting, then
    // swapping at the shooter.
    for (int l = 0; l <= 1; ++l) {
        const content::Level level = content::generateLevel(s, 0, l);
        EXPECT_EQ(level.mode["key_NewGameMode"].intValue(), 0);
        EXPECT_EQ(level.mode["LEVEL_GUIDE"].intValue(), l == 0 ? 0 : 3);
    }
    EXPECT_DOUBLE_EQ(content::generateLevel(s, 0, 0).difficulty["key_fast_part"].doubleValue(), 0.35);
}

TEST(LevelGen, AnchorListsHaveThreeEntriesPerSegmentAfterTheUnusedOne) {
    const std::vector<content::Point> w = {{100, 100}, {200, 150}, {300, 100}, {400, 150}};
    const auto a = content::anchorsThrough(w);
    ASSERT_EQ(a.size(), 1u + 1u + 3u * 3u);  // n = 3k + 2
    EXPECT_EQ(a[1].x, 100);
    EXPECT_EQ(a[4].x, 200);
    EXPECT_EQ(a[10].x, 400);
    // Control points stay near their chord.
    for (std::size_t i = 2; i + 1 < a.size(); i += 3) {
        EXPECT_GE(a[i].x, 100);
        EXPECT_LE(a[i].x, 400);
    }
}

TEST(LevelGen, TheTestLevelsWinAndFailQuickly) {
    const auto s = shapes();
    const content::Level win = content::testWinLevel(s, 0, 1), fail = content::testFailLevel(s, 0, 2);
    EXPECT_EQ(win.difficulty["key_color_start1"].intValue(), 1);
    EXPECT_EQ(win.difficulty["key_color_end1"].intValue(), 1);
    EXPECT_EQ(win.difficulty["key_color_end2"].intValue(), 1);
    EXPECT_EQ(win.difficulty["key_easyMode_color_end1"].intValue(), 1);
    EXPECT_LE(win.difficulty["key_total_balls"].intValue(), 10);
    EXPECT_EQ(win.difficulty["key_add_magic_effect_end"].intValue(), 0);
    EXPECT_GT(fail.difficulty["key_speed_scale"].doubleValue(), 3.0);
    EXPECT_LT(fail.pathFile["anchor_points1"].size(), content::generateLevel(s, 0, 0).pathFile["anchor_points1"].size());
    for (const content::Level* l : {&win, &fail}) EXPECT_EQ(l->mode["LEVEL_GUIDE"].intValue(), 1);
}

TEST(LevelGenLevelList, ListsAreReadWithinTheCampaignsLimits) {
    using Levels = std::vector<std::pair<int, int>>;
    struct Case {
        std::string text;
        bool accepted;
        Levels levels;
    };
    const int lastPack = content::kPacks - 1, lastLevel = content::kLevelsPerPack - 1;
    auto key = [](int pack, int level) { return std::to_string(pack) + "-" + std::to_string(level); };
    const Case cases[] = {
        {"0-0", true, {{0, 0}}},
        {key(lastPack, lastLevel), true, {{lastPack, lastLevel}}},  // the last pack's last level
        {key(lastPack + 1, 0), false, {}},                          // one pack past the last
        {key(lastPack, lastLevel + 1), false, {}},                  // one level past the last
        {key(0, lastLevel) + "," + key(0, lastLevel + 1), false, {}},
        {"3-7,0-1,3-7", true, {{0, 1}, {3, 7}}},  // campaign order, once each
        {"", false, {}},
        {"3-7,", false, {}},
        {",3-7", false, {}},
        {"-1-0", false, {}},
        {"+1-0", false, {}},
        {"3 -7", false, {}},
        {"3-7x", false, {}},
        {"37", false, {}},
        {"3-", false, {}},
        {"00003-7", false, {}},  // no more digits than a level needs
        {"0003-07", true, {{3, 7}}},
    };
    for (const Case& c : cases) {
        Levels levels = {{99, 99}};
        std::string error;
        EXPECT_EQ(content::parseLevelList(c.text, &levels, &error), c.accepted) << "'" << c.text << "'";
        if (c.accepted) {
            EXPECT_EQ(levels, c.levels) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
            EXPECT_EQ(levels, (Levels{{99, 99}})) << c.text << ": a refused list changes nothing";
        }
    }
}

// Every shape the campaign names is in the shapes file; a file that lacks one is refused with the pack whose
// levels would have taken it (the file's first shape instead), or as the spiral or the ring.
TEST(LevelGen, AShapesFileLackingAPacksShapeIsRefusedNamingThePack) {
    const auto s = shapes();
    std::string error;
    EXPECT_TRUE(content::checkCampaignShapes(s, "shapes.json", &error)) << error;
    // The first pack whose levels take each shape (its own pack: later packs borrow only earlier packs').
    std::map<std::string, int> firstPack;
    for (int p = 0; p < content::kPacks; ++p)
        for (int l = 0; l < content::kLevelsPerPack; ++l) firstPack.emplace(content::generateLevel(s, p, l).shapeName, p);
    ASSERT_EQ(firstPack.size(), s.size());
    for (const content::Shape& gone : s) {
        std::vector<content::Shape> lacking;
        for (const content::Shape& kept : s)
            if (kept.name != gone.name) lacking.push_back(kept);
        error.clear();
        EXPECT_FALSE(content::checkCampaignShapes(lacking, "shapes.json", &error)) << gone.name;
        const std::string named = gone.name == "spiral" || gone.name == "ring"
                                      ? "shapes.json: the campaign's shape " + gone.name + " is missing"
                                      : "shapes.json: pack " + std::to_string(firstPack[gone.name]) + " lacks its shapes " + gone.name;
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
    error.clear();
    EXPECT_FALSE(content::checkCampaignShapes({}, "shapes.json", &error));
    EXPECT_FALSE(error.empty());
}

TEST(LevelGen, EveryPackBringsNewShapesAndTheKnobsRise) {
    const auto s = shapes();
    std::set<std::string> seen;
    double previousSpeed = 0, previousLength = 1e9;
    int previousColours = 0;
    for (int p = 0; p < content::kPacks; ++p) {
        std::set<std::string> fresh;
        double speed = 0, length = 0;
        int colours = 0, twoPaths = 0;
        for (int l = 0; l < content::kLevelsPerPack; ++l) {
            const content::Level level = content::generateLevel(s, p, l);
            if (!seen.count(level.shapeName)) fresh.insert(level.shapeName);
            speed += level.difficulty["key_speed_scale"].doubleValue();
            colours = std::max(colours, level.difficulty["key_color_end1"].intValue());
            twoPaths += level.pathFile["path_count"].intValue() == 2;
            // The design length of path 1 along its anchors' ends.
            const Value& a = level.pathFile["anchor_points1"];
            for (std::size_t i = 4; i < a.size(); i += 3)
                length += std::hypot(a[i]["x"].doubleValue() - a[i - 3]["x"].doubleValue(),
                                     a[i]["y"].doubleValue() - a[i - 3]["y"].doubleValue());
        }
        EXPECT_FALSE(fresh.empty()) << "pack " << p << " brings no shape of its own";
        for (const std::string& n : fresh) seen.insert(n);
        EXPECT_GT(speed, previousSpeed) << p;
        EXPECT_GE(colours, previousColours) << p;
        // Two-path boards come once the player knows the single tracks.
        if (p < 4) {
            EXPECT_EQ(twoPaths, 0) << p;
        }
        previousSpeed = speed;
        previousColours = colours;
        if (p == 0 || p == content::kPacks - 1) {
            EXPECT_LT(length, previousLength) << "the first pack's tracks are the longest, the last pack's the shortest";
            previousLength = length;
        }
    }
    EXPECT_GE(seen.size(), 30u);
}

// The first two packs bring every guide the game has a page or an overlay for, each where it makes sense: a
// bad ball's page on the first level with that bad ball (and on no later one), the goal overlay on the first
// level of each mode, the prop guides where the prop bar has opened the prop, the gift guide only on levels
// with gift points.
TEST(LevelGen, TheFirstPacksBringEveryGuideWhereItMakesSense) {
    const auto s = shapes();
    std::map<int, std::vector<std::pair<int, int>>> where;
    std::map<int, std::pair<int, int>> firstBadBall;  // bad-ball type → its first level
    std::map<int, std::pair<int, int>> firstMode;
    for (int p = 0; p < 2; ++p)
        for (int l = 0; l < content::kLevelsPerPack; ++l) {
            const content::Level level = content::generateLevel(s, p, l);
            const int guide = level.mode["LEVEL_GUIDE"].intValue();
            where[guide].push_back({p, l});
            if (const int bad = level.mode["key_prop_type"].intValue(); bad > 0 && !firstBadBall.count(bad))
                firstBadBall[bad] = {p, l};
            firstMode.emplace(level.mode["key_NewGameMode"].intValue(), std::make_pair(p, l));
            if (guide == 2) {
                EXPECT_GT(level.pathFile["gift_points"].size(), 0u) << p << "-" << l;
            }
        }
    for (int guide : {0, 3, -1, 5, 7, 9, 10, 12, 13, 15}) EXPECT_TRUE(where.count(guide)) << guide;
    // The first level with gift points keeps the gift guide.
    for (int l = 0; l < content::kLevelsPerPack; ++l) {
        const content::Level level = content::generateLevel(s, 0, l);
        if (level.pathFile["gift_points"].size() == 0) continue;
        EXPECT_EQ(level.mode["LEVEL_GUIDE"].intValue(), 2) << "0-" << l;
        break;
    }
    using PL = std::vector<std::pair<int, int>>;
    EXPECT_EQ(where[0], (PL{{0, 0}}));
    EXPECT_EQ(where[3], (PL{{0, 1}}));
    // Bad-ball pages: gun rotation (type 2), slow shots (4), demon (5), score loss (7).
    const std::pair<int, int> pages[] = {{10, 2}, {12, 4}, {13, 5}, {15, 7}};
    for (auto [guide, bad] : pages) {
        ASSERT_TRUE(firstBadBall.count(bad)) << bad;
        EXPECT_EQ(where[guide], PL{firstBadBall[bad]}) << guide;
    }
    // Goals: a common level, and the first gold, time and boss levels.
    for (int mode = 1; mode <= 3; ++mode) {
        ASSERT_TRUE(firstMode.count(mode));
        EXPECT_NE(std::find(where[-1].begin(), where[-1].end(), firstMode[mode]), where[-1].end()) << mode;
    }
    // Prop guides where the prop is open (the bar opens the bomb from the fourth level of the campaign, the
    // single-point gun from the twelfth and the ball eater from the twenty-eighth), in that order.
    const std::pair<int, int> props[] = {{5, 4}, {7, 12}, {9, 28}};
    int previous = -1;
    for (auto [guide, opens] : props) {
        ASSERT_EQ(where[guide].size(), 1u) << guide;
        const int index = where[guide][0].first * content::kLevelsPerPack + where[guide][0].second;
        EXPECT_GE(index, opens) << guide;
        EXPECT_GT(index, previous) << guide;
        previous = index;
    }
    // Every later level starts at once or with the gift guide.
    for (int p = 2; p < content::kPacks; ++p)
        for (int l = 0; l < content::kLevelsPerPack; ++l) {
            const int guide = content::generateLevel(s, p, l).mode["LEVEL_GUIDE"].intValue();
            EXPECT_TRUE(guide == 1 || guide == 2) << p << "-" << l << ": " << guide;
        }
}

TEST(LevelGen, TheTestBundlesGuideFixtures) {
    const auto s = shapes();
    // 0-0 stays the campaign's first level, starting at once.
    const content::Level first = content::testFirstLevel(s);
    EXPECT_EQ(first.mode["LEVEL_GUIDE"].intValue(), 1);
    EXPECT_EQ(first.difficulty.toJSONString(0), content::generateLevel(s, 0, 0).difficulty.toJSONString(0));
    const content::Level goal = content::testGuideLevel(s, 0, 4, -1);
    EXPECT_EQ(goal.mode["LEVEL_GUIDE"].intValue(), -1);
    EXPECT_EQ(goal.difficulty["key_color_end1"].intValue(), 1);
    EXPECT_EQ(goal.mode["key_prop_type"].intValue(), 0);
    const content::Level boss = content::testBossGoalLevel(s, 0, 5, 2);
    EXPECT_EQ(boss.mode["key_NewGameMode"].intValue(), 3);
    EXPECT_EQ(boss.mode["key_boss_type"].intValue(), 2);
    EXPECT_EQ(boss.mode["LEVEL_GUIDE"].intValue(), -1);
    // The slow-shot page comes with slow-shot balls.
    const content::Level twoPages = content::testGuideLevel(s, 0, 6, 12);
    EXPECT_EQ(twoPages.mode["LEVEL_GUIDE"].intValue(), 12);
    EXPECT_EQ(twoPages.mode["key_prop_type"].intValue(), 4);
    const content::Level next = content::testSurvivalNextLevel(s, 1, 1);
    EXPECT_EQ(next.pack, 1);
    EXPECT_EQ(next.level, 1);
    EXPECT_EQ(next.mode["LEVEL_GUIDE"].intValue(), 1);
    EXPECT_EQ(next.shapeName, content::generateLevel(s, 1, 1).shapeName);
    EXPECT_LE(next.difficulty["key_total_balls"].intValue(), 10);
}

// The in-level guides are fixed pictures: the clearing step's finger taps where the first level's shooter
// stands, and the gift guide's where the game lays the tutorial gift, on both screens (the tall twin lifts
// both by 44). A level shape moved under the finger, or a finger moved off the gun, fails here.
TEST(LevelGen, TheInLevelGuidesTapTheFirstLevelsShooterAndTheTutorialGift) {
    content::Manifest m;
    std::string error;
    ASSERT_TRUE(content::readManifest(OBEL_SOURCE_DIR "/tools/content/manifest.txt", &m, &error)) << error;
    auto fingerOf = [&](const std::string& file) {
        for (const content::Entry& e : m.entries) {
            if (e.kind != "anim" || e.name != file) continue;
            std::vector<content::AnimLayer> layers;
            EXPECT_TRUE(content::animLayers(e, &layers, &error)) << error;
            EXPECT_EQ(e.attributes.at("look"), "tap") << file;
            for (const content::AnimLayer& l : layers)
                if (l.name == "xsjc_hand.png") return std::pair<double, double>(l.x, l.y);
        }
        ADD_FAILURE() << file << " has no finger";
        return std::pair<double, double>(-1, -1);
    };
    const content::Level first = content::generateLevel(shapes(), 0, 0);
    const Value& shooter = first.pathFile["obel_pos"];
    // The game's mapping of the level's design space onto the 480-point window.
    const double x = shooter["x"].doubleValue() * 0.47 - 20.48, y = shooter["y"].doubleValue() * 0.47 - 0.64;
    const auto clearing = fingerOf("xinshou1.json");
    EXPECT_NEAR(clearing.first, x, 0.01);
    EXPECT_NEAR(clearing.second, y, 0.01);
    const auto gift = fingerOf("xinshou2.json");
    EXPECT_DOUBLE_EQ(gift.first, GameLayer::kTutorialGiftX);
    EXPECT_DOUBLE_EQ(gift.second, GameLayer::kTutorialGiftY);
}

// The world map description and the clothes catalogue the kit writes: complete by their own checks, and
// the checks catch what the map and the figure cannot live with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/LevelCounts.h"
#include "art/Clothes.h"
#include "levels/WorldMap.h"

using namespace content;

TEST(ContentWorldMap, CompleteAndInsideTheMap) {
    const Value map = Value::fromJSONString(bigMapJSON());
    EXPECT_TRUE(bigMapProblems(map).empty());
    ASSERT_EQ(map["path_points_array1"].size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(map["path_points_array1"][s].size() % 3, 2u);
    EXPECT_EQ(map["level_points_array"][2].size(), 25u);
    EXPECT_EQ(map["builds_array"][1].size(), 7u);
    // File units are twice the content points: the first piece's centre (240, 210) in content.
    EXPECT_NEAR(mapContent(map["bg_pos_array"][0]["x"].doubleValue()), 240, 0.01);
    EXPECT_NEAR(mapContent(map["bg_pos_array"][0]["y"].doubleValue()), 210, 0.01);
    EXPECT_EQ(bigMapJSON(), bigMapJSON());
}

TEST(ContentWorldMap, ProblemsAreFound) {
    struct Row {
        const char* what;
        std::function<void(Value&)> spoil;
    };
    const Row rows[] = {
        {"an edge of 4 points", [](Value& m) {
             Value e = Value::array();
             for (int i = 0; i < 4; ++i) e.append(m["path_points_array1"][0][i]);
             Value strips = m["path_points_array1"];
             strips.mutableArray()[0] = e;
             m.set("path_points_array1", strips);
         }},
        {"24 dots", [](Value& m) {
             Value packs = m["level_points_array"];
             packs.mutableArray()[1].mutableArray().pop_back();
             m.set("level_points_array", packs);
         }},
        {"a dot off the map", [](Value& m) {
             Value packs = m["level_points_array"];
             packs.mutableArray()[0].mutableArray()[3] = Value::dictionary({{"x", 5000}, {"y", 10}});
             m.set("level_points_array", packs);
         }},
        {"no working_pos", [](Value& m) { m.erase("working_pos"); }},
        {"six build records", [](Value& m) {
             Value packs = m["builds_array"];
             packs.mutableArray()[2].mutableArray().pop_back();
             m.set("builds_array", packs);
         }},
    };
    for (const Row& r : rows) {
        Value map = bigMap();
        r.spoil(map);
        EXPECT_FALSE(bigMapProblems(map).empty()) << r.what;
    }
}

// The game's reader and the kit's check are one rule set: they agree on the bundle's file and on every seed of
// the reader's fuzz target (the shipped file cut and altered).
TEST(ContentWorldMap, TheGameAndTheKitAgreeOnEveryFile) {
    std::vector<std::filesystem::path> files = {std::filesystem::path(OBEL_CONTENT_BUNDLE_DIR) / kBigMapFile};
    for (const auto& e : std::filesystem::directory_iterator(std::string(OBEL_SOURCE_DIR) + "/fuzz/corpus/fuzz_bigmap"))
        files.push_back(e.path());
    ASSERT_GE(files.size(), 8u);
    int accepted = 0, refused = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        bool parsed = false;
        const Value map = Value::fromJSONString(text, &parsed);
        BigMapDescription d;
        const bool game = readBigMapDescription(reinterpret_cast<const uint8_t*>(text.data()), text.size(), d);
        const bool kit = parsed && bigMapProblems(map).empty();
        EXPECT_EQ(game, kit);
        (game ? accepted : refused)++;
    }
    // Both kinds are among them.
    EXPECT_GE(accepted, 2);
    EXPECT_GE(refused, 5);
}

TEST(ContentClothes, CatalogueHoldsDefaultsKeyClothesAndOnePieceFaces) {
    const Value catalogue = Value::fromJSONString(clothesCatalogueJSON());
    EXPECT_TRUE(clothesCatalogueProblems(catalogue).empty());
    EXPECT_EQ(keyClothesIds().size(), std::size_t(4 * kClassicPackCount));
    for (const ClothesPart& p : clothesCatalogue()) {
        EXPECT_GE(p.type, 0);
        EXPECT_LE(p.type, 5);
        if (p.type == 5) {
            EXPECT_EQ(p.pieces.size(), 1u) << p.id;
        }
    }
    // A face with two pieces, a missing default and a duplicate id are refused.
    Value spoiled = catalogue;
    for (Value& p : spoiled.mutableArray())
        if (p["id"].intValue() == 2) p.set("pieces", Value::array({Value::dictionary({{"z", 1}, {"x", 0}, {"y", 0}}),
                                                                    Value::dictionary({{"z", 1}, {"x", 0}, {"y", 0}})}));
    EXPECT_FALSE(clothesCatalogueProblems(spoiled).empty());
    Value noHair = Value::array();
    for (const Value& p : catalogue.asArray())
        if (p["id"].intValue() != 3) noHair.append(p);
    EXPECT_FALSE(clothesCatalogueProblems(noHair).empty());
    Value twice = catalogue;
    twice.append(catalogue[0]);
    EXPECT_FALSE(clothesCatalogueProblems(twice).empty());
    // A catalogue that does not parse is one problem, not a crash.
    EXPECT_FALSE(clothesCatalogueProblems(Value::fromJSONString("[{\"id\": 0,")).empty());
    // The members: body and overlays in the three folders, and a blink picture for each face.
    const auto members = clothesMembers(clothesCatalogue());
    auto has = [&](const std::string& n) {
        for (const auto& m : members)
            if (m.name == n) return true;
        return false;
    };
    EXPECT_TRUE(has("Clothes/shenzi.png") && has("Clothes-hd/shenzi.png") && has("ClothesSmall/shenzi.png"));
    EXPECT_TRUE(has("Clothes/2-2.png"));   // face 2's blink
    EXPECT_TRUE(has("Clothes-hd/0-2.png"));  // garment 0's second piece
    EXPECT_TRUE(has("Clothes/iconLight.png"));
}

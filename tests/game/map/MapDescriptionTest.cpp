// The world map description "BigMap.txt" as the game reads it: the shipped file in content points, and every
// way a file can be cut or spoilt refused with its reason, at the limits of each rule.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "map/BigMapDescription.h"
#include "support/Value.h"

namespace {

// Binary mode hands over the bytes as they are on disk, so the text's length is the file's own
// size. A file that can't be opened gives an empty string, not a failure here; the first test
// asserts against that before it reads anything.
std::string shippedMapText() {
    std::ifstream in(std::string(OBEL_CONTENT_BUNDLE_DIR) + "/BigMap.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The length goes along with the pointer, so a text cut at any byte can be passed as it is.
bool readMapText(const std::string& text, BigMapDescription& out, std::string* error = nullptr) {
    return readBigMapDescription(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out, error);
}

// A copy of the shipped description with one change.
std::string spoiltMap(const std::function<void(Value&)>& spoil) {
    // The text is parsed and written out again, so a spoilt copy may differ from the shipped file
    // in layout. The cases that cut or pad raw bytes therefore start from shippedMapText() itself.
    Value map = Value::fromJSONString(shippedMapText());
    spoil(map);
    return map.toJSONString();
}

Value mapPoint(const Value& x, const Value& y) { return Value::dictionary({{"x", x}, {"y", y}}); }

// Pack and level count from 0, as in the reader's "dot 0-3" messages. The array is taken out,
// changed and set back under its key, so the change reaches the map even when the Value taken out
// is a copy.
void setDot(Value& map, int pack, int level, const Value& point) {
    Value packs = map["level_points_array"];
    packs.mutableArray()[static_cast<std::size_t>(pack)].mutableArray()[static_cast<std::size_t>(level)] = point;
    map.set("level_points_array", packs);
}

// Both edges of strip 0 cut to `n` points.
void cutEdges(Value& map, std::size_t n) {
    // Both edges are cut alike so that they still match in length; otherwise the refusal could
    // come from the rule on differing lengths instead of the one on the number of points. An edge
    // that already has n points or fewer stays as it is.
    for (const char* key : {"path_points_array1", "path_points_array2"}) {
        Value strips = map[key];
        auto& edge = strips.mutableArray()[0].mutableArray();
        while (edge.size() > n) edge.pop_back();
        map.set(key, strips);
    }
}

}  // namespace

TEST(MapDescription, TheShippedFileReadsInContentPoints) {
    const std::string text = shippedMapText();
    ASSERT_FALSE(text.empty());
    BigMapDescription d;
    std::string error;
    ASSERT_TRUE(readMapText(text, d, &error)) << error;
    // Asserted rather than expected, because packs are indexed further down.
    ASSERT_EQ(d.levels.size(), 3u);
    for (const auto& pack : d.levels) EXPECT_EQ(pack.size(), 25u);
    ASSERT_EQ(d.builds.size(), 3u);
    for (const auto& pack : d.builds) EXPECT_EQ(pack.size(), 7u);
    EXPECT_EQ(d.edges1.size(), 3u);
    EXPECT_EQ(d.edges2.size(), 3u);
    EXPECT_EQ(d.bgFiles.size(), 4u);
    // v × 0.5 − 0.64 on both axes: the first piece's centre (481.28, 421.28) is (240, 210).
    EXPECT_NEAR(d.bgPositions[0].x, 240, 1e-4);
    EXPECT_NEAR(d.bgPositions[0].y, 210, 1e-4);
    // The expected values are worked out from the file's own numbers, so these checks hold the
    // conversion and not one particular drawing of the map. The last dot of the last pack also
    // shows that the order of packs and levels is kept.
    const Value raw = Value::fromJSONString(text);
    EXPECT_FLOAT_EQ(d.levels[2][24].y, raw["level_points_array"][2][24]["y"].floatValue() * 0.5f - 0.64f);
    EXPECT_FLOAT_EQ(d.builds[1][3].position.x, raw["builds_array"][1][3]["cord"]["x"].floatValue() * 0.5f - 0.64f);
    EXPECT_EQ(d.builds[1][3].name, raw["builds_array"][1][3]["file"].asString());
}

// Each case breaks one rule and names part of the message it must give, so a file refused for some
// other reason fails the test too.
TEST(MapDescription, SpoiltFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        const char* reason;  // a part of the error
    };
    // The lower limit follows the same conversion: file y 1.26 is 0.63 − 0.64 = −0.01, just below
    // the map.
    const std::string shipped = shippedMapText();
    // The map is 480 × 1680 content points: file x 961.2 is content 479.96, 961.3 is 480.01.
    const std::vector<Case> cases = {
        {"cut in half", shipped.substr(0, shipped.size() / 2), false, "not JSON"},
        {"an array", "[1, 2]", false, "not a JSON object"},
        {"24 dots in pack 1", spoiltMap([](Value& m) {
             // Only the inner array shrinks: there are still three packs, so the count of dots is
             // what gets refused.
             Value packs = m["level_points_array"];
             packs.mutableArray()[1].mutableArray().pop_back();
             m.set("level_points_array", packs);
         }), false, "pack 1 does not hold 25 dots"},
        {"two packs of dots", spoiltMap([](Value& m) {
             Value packs = m["level_points_array"];
             packs.mutableArray().pop_back();
             m.set("level_points_array", packs);
         }), false, "3 packs"},
        {"six build records", spoiltMap([](Value& m) {
             Value packs = m["builds_array"];
             packs.mutableArray()[2].mutableArray().pop_back();
             m.set("builds_array", packs);
         }), false, "7 build records"},
        {"edges of 5 points", spoiltMap([](Value& m) { cutEdges(m, 5); }), true, ""},
        {"edges of 4 points", spoiltMap([](Value& m) { cutEdges(m, 4); }), false, "has 4 points"},
        {"edges of 7 points", spoiltMap([](Value& m) { cutEdges(m, 7); }), false, "has 7 points"},
        {"a coordinate as numeric text", spoiltMap([](Value& m) { setDot(m, 0, 3, mapPoint("100.5", " 200")); }), true, ""},
        {"a coordinate that is no number", spoiltMap([](Value& m) { setDot(m, 0, 3, mapPoint("12px", 200)); }), false,
         "dot 0-3 is not a point"},
        {"a coordinate missing", spoiltMap([](Value& m) { setDot(m, 0, 3, Value::dictionary({{"x", 10}})); }), false,
         "dot 0-3 is not a point"},
        {"a coordinate as true", spoiltMap([](Value& m) { setDot(m, 0, 3, mapPoint(true, 10)); }), false, "not a point"},
        {"a coordinate beyond a float", spoiltMap([](Value& m) { setDot(m, 0, 3, mapPoint(1e39, 10)); }), false, "not a point"},
        {"a dot just inside the right edge", spoiltMap([](Value& m) { setDot(m, 1, 4, mapPoint(961.2, 10)); }), true, ""},
        {"a dot just past the right edge", spoiltMap([](Value& m) { setDot(m, 1, 4, mapPoint(961.3, 10)); }), false,
         "dot 1-4 lies outside the map"},
        {"a dot just below the map", spoiltMap([](Value& m) { setDot(m, 1, 4, mapPoint(10, 1.26)); }), false, "outside"},
        {"a picture name that climbs out", spoiltMap([](Value& m) {
             Value packs = m["builds_array"];
             packs.mutableArray()[0].mutableArray()[5].set("file", "../x.png");
             m.set("builds_array", packs);
         }), false, "build record 0/5 has no usable file name"},
        {"a background without a name", spoiltMap([](Value& m) {
             Value files = m["bg_filenames"];
             // The entry is replaced, not removed, so the list of names keeps its length and the
             // piece itself is at fault.
             files.mutableArray()[2] = Value(5);
             m.set("bg_filenames", files);
         }), false, "background piece 2"},
        {"no working_pos", spoiltMap([](Value& m) { m.erase("working_pos"); }), false, "working_pos"},
        {"edges of different lengths", spoiltMap([](Value& m) {
             // Only the second edge of strip 1 is shortened, which cutEdges can't do since it cuts
             // both.
             Value strips = m["path_points_array2"];
             auto& edge = strips.mutableArray()[1].mutableArray();
             edge.pop_back(), edge.pop_back(), edge.pop_back();
             m.set("path_points_array2", strips);
         }), false, "differ in length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new description for each case, so nothing read by an earlier one can pass for this
        // one's result.
        BigMapDescription d;
        std::string error;
        EXPECT_EQ(readMapText(c.text, d, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(d.levels.size(), 3u);
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // A refused file leaves no half-read map behind, even when the fault lies in a part
            // other than the dots or the background.
            EXPECT_TRUE(d.levels.empty());
            EXPECT_TRUE(d.bgFiles.empty());
        }
    }
}

TEST(MapDescription, TheSizeAndPictureCapsHoldAtTheirLimits) {
    const std::string shipped = shippedMapText();
    BigMapDescription d;
    std::string error;
    // Spaces after the closing brace are still valid JSON, so only the size changes. This needs a
    // shipped file no longer than the cap, since resize would otherwise cut it.
    std::string padded = shipped;
    padded.resize(bigmap::kMaxFileSize, ' ');
    EXPECT_TRUE(readMapText(padded, d, &error)) << error;
    padded.push_back(' ');
    EXPECT_FALSE(readMapText(padded, d, &error));
    EXPECT_EQ(error, "too large");

    // 21 build records and as many background pieces as make 1024 pictures, then one more.
    auto withPieces = [&](std::size_t pieces) {
        // Names and centres grow together so that the two lists keep matching. Every piece has the
        // same file name, so the cap has to count entries and not different pictures.
        return spoiltMap([&](Value& m) {
            Value files = Value::array(), centres = Value::array();
            for (std::size_t i = 0; i < pieces; ++i) {
                files.append(Value("bigmap_bg0.jpg"));
                centres.append(mapPoint(481.28, 421.28));
            }
            m.set("bg_filenames", files);
            m.set("bg_pos_array", centres);
        });
    };
    // Three packs of 7 build records make 21, so 1003 pieces reach exactly 1024 and pass, while
    // 1004 make 1025 and are refused.
    EXPECT_TRUE(readMapText(withPieces(bigmap::kMaxPictures - 21), d, &error)) << error;
    EXPECT_FALSE(readMapText(withPieces(bigmap::kMaxPictures - 20), d, &error));
    EXPECT_NE(error.find("more than 1024 pictures"), std::string::npos) << error;
    // No bytes at all is a refusal as well, with a null pointer and a length of 0.
    EXPECT_FALSE(readBigMapDescription(nullptr, 0, d, &error));
}

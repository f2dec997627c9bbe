// The least world-map layer: it reads "BigMap.txt" through a guarded reader and loads the map's pictures into
// the caches; a missing or bad description logs and leaves an empty layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "TestBundle.h"
#include "map/BigMapLayer.h"
#include "sprites/CCSpriteFrameCache.h"

using scenetest::SceneFixture;

namespace {
// The reader gets the bytes with their length and not a C string, so nothing depends on a closing
// NUL.
bool read(const std::string& text, std::vector<BigMapLayer::Picture>& out, std::string* error = nullptr) {
    return BigMapLayer::readMap(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out, error);
}
// Builds a valid description with n distinct names, for the limit cases: n = 2 gives p0.png and
// p1.png, with the comma put before each name but the first.
std::string pictures(int n) {
    std::string s = R"({"bg_filenames": [)";
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "\"p" + std::to_string(i) + ".png\"";
    return s + "]}";
}
}  // namespace

TEST(BigMapReaderTest, ReadsPiecesAndBuildRecords) {
    std::vector<BigMapLayer::Picture> p;
    ASSERT_TRUE(read(R"({"bg_filenames": ["a.jpg", "b.jpg"], "bg_pos_array": [{"x": 100, "y": "200"}],
                         "builds_array": [[{"file": "c.png", "cord": {"x": 2.28, "y": 1.28}}], []]})", p));
    // Two pieces come first, then the one build record; the empty second pack adds nothing.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].name, "a.jpg");
    // x is 100 × 0.5 − 0.64 = 49.36. The y is given as text, "200", and still counts as a number:
    // 99.36.
    EXPECT_EQ(p[0].position, ccp(49.36f, 99.36f));  // file units × 0.5 − 0.64
    // The position list is shorter than the name list, so the second piece is placed as if its
    // centre were 0, 0.
    EXPECT_EQ(p[1].position, ccp(-0.64f, -0.64f));  // no centre given
    EXPECT_EQ(p[2].name, "c.png");
    EXPECT_FLOAT_EQ(p[2].position.x, 0.5f);
}

// A fault in the description as a whole refuses it and leaves no pictures, while a bad name drops
// only that entry: of the five names in the fourth case, ok.png alone stays.
TEST(BigMapReaderTest, RefusesBadDescriptionsAndSkipsBadNames) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"bg_filenames\": [", false, 0},
        {"an array", "[1, 2]", false, 0},
        {"empty object", "{}", true, 0},
        {"names that climb out, absolute or empty", R"({"bg_filenames": ["../x.png", "/etc/passwd", "", 5, "ok.png"]})", true, 1},
        {"a name holding a NUL", std::string("{\"bg_filenames\": [\"a\\u0000.png\"]}"), true, 0},
        {"huge coordinates", R"({"bg_filenames": ["a.png"], "bg_pos_array": [{"x": 1e300, "y": "-1e300"}]})", true, 1},
        {"a number beyond JSON's doubles", R"({"bg_filenames": ["a.png"], "bg_pos_array": [{"x": 1e999}]})", false, 0},
        {"pictures at the limit", pictures(static_cast<int>(BigMapLayer::kMaxPictures)), true, BigMapLayer::kMaxPictures},
        {"one picture over the limit", pictures(static_cast<int>(BigMapLayer::kMaxPictures) + 1), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BigMapLayer::Picture> p;
        std::string error;
        EXPECT_EQ(read(c.text, p, &error), c.ok) << error;
        EXPECT_EQ(p.size(), c.count);
        for (const auto& q : p) {
            // 1e300 fits a double but not a float, whose largest value is about 3.4e38, so a plain
            // conversion would not give a finite position.
            EXPECT_TRUE(std::isfinite(q.position.x));
            EXPECT_TRUE(std::isfinite(q.position.y));
        }
    }
    std::vector<BigMapLayer::Picture> p;
    // One byte over the limit. Spaces alone are not valid JSON either, so the exact error text
    // shows that the size was the reason.
    std::string big(BigMapLayer::kMaxMapFileSize + 1, ' ');
    std::string error;
    EXPECT_FALSE(read(big, p, &error));
    EXPECT_EQ(error, "too large");
}

class BigMapLayerTest : public SceneFixture {};

TEST_F(BigMapLayerTest, BuildsTheMapAndFillsTheCaches) {
    BigMapLayer* layer = BigMapLayer::layerWithIsPass(true, 30);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isPass());
    EXPECT_EQ(layer->gold(), 30);
    // That is 4 + 21 = 25 pictures, and each must have become one child of the layer.
    EXPECT_EQ(layer->pictures().size(), 4u + 3 * 7);  // four pieces, seven build records a pack
    EXPECT_EQ(layer->children()->count(), layer->pictures().size());
    EXPECT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("bigmap_cupshadow2.png"), nullptr);
}

TEST(BigMapLayerBundleTest, MissingOrTruncatedDescriptionLogsAndLeavesAnEmptyLayer) {
    AutoreleasePool pool;
    obeltest::TestBundle bundle("bigmap");
    // The empty text writes no file and so tests the missing description. It must come first,
    // because the second round leaves a file in the bundle.
    for (const std::string& text : {std::string(), std::string("{\"bg_filenames\": [\"bigmap_b")}) {
        if (!text.empty()) bundle.writeFile("BigMap.txt", obeltest::bytesOf(text));
        ::testing::internal::CaptureStderr();
        BigMapLayer* layer = BigMapLayer::layerWithIsPass(false, 0);
        // The capture is ended before the assertions, since a failing ASSERT returns at once and
        // would leave it running.
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(layer, nullptr);
        // A layer that was given no child may have no child array at all, so null counts as 0
        // here.
        EXPECT_EQ(layer->children() ? layer->children()->count() : 0u, 0u);
        EXPECT_NE(log.find("BigMap.txt"), std::string::npos) << log;
    }
}

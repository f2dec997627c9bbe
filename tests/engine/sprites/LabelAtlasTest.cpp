/*
 * Checks how a label drawn from a fixed-size character map turns text into textured quads, and
 * which maps it refuses. The cases build a map, hand it to a label directly or through a property
 * list on disk, and read the results back from the label's atlas. A character's cell is its code
 * less the first character's, split into column and row by the number of cells in a row. Texture
 * coordinates are fractions of the map with v growing downwards, while vertices are in points with
 * y growing upwards.
 */
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "labels/CCLabelAtlas.h"
#include "render/CCTextureAtlas.h"
#include "support/NSException.h"

using namespace spritetest;

namespace {

// GoogleTest builds a new fixture for each test, so each has its own context; the fatal assertion
// keeps a test body from running without one.
class LabelAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL();
        ASSERT_TRUE(gl);
    }
    std::unique_ptr<platform::GLContext> gl;
};

}  // namespace

TEST_F(LabelAtlasTest, QuadsForAString) {
    CCTexture2D* map = makeTexture(120, 32);  // ten cells of 12 × 32: '0' to '9'
    CCLabelAtlas* l = CCLabelAtlas::labelWithString<CCLabelAtlas>("25", std::string("unused"), 12, 32, '0');
    EXPECT_EQ(l, nullptr);  // no such map file
    l = obelCreate<CCLabelAtlas>([&](CCLabelAtlas* x) { return x->initWithString("25", map, 12, 32, '0'); });
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->itemsPerRow(), 10u);
    EXPECT_EQ(l->contentSize().width, 24);
    EXPECT_EQ(l->contentSize().height, 32);
    EXPECT_EQ(l->quadsToDraw(), 2u);
    const ccV3F_C4B_T2F_Quad* q = l->textureAtlas()->quads();
    // '2' is cell 2 of ten, so it spans 24/120 = 0.2 to 36/120 = 0.3; '5' starts at 60/120 = 0.5.
    // On screen the second character begins one cell width along, at 12.
    EXPECT_FLOAT_EQ(q[0].tl.texCoords.u, 0.2f);
    EXPECT_FLOAT_EQ(q[0].tr.texCoords.u, 0.3f);
    EXPECT_FLOAT_EQ(q[1].bl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(q[1].bl.texCoords.v, 1.f);
    EXPECT_FLOAT_EQ(q[1].tl.texCoords.v, 0.f);
    EXPECT_EQ(q[1].bl.vertices.x, 12);
    EXPECT_EQ(q[1].tr.vertices.x, 24);
    EXPECT_EQ(q[1].tr.vertices.y, 32);

    // A longer text grows the atlas to exactly its length.
    l->setString("90210");
    EXPECT_EQ(l->textureAtlas()->capacity(), 5u);
    EXPECT_EQ(l->quadsToDraw(), 5u);
    EXPECT_FLOAT_EQ(l->textureAtlas()->quads()[0].tl.texCoords.u, 0.9f);
    // Any different text is shown, whatever its hash.
    l->setString("90211");
    // Only the fifth character differs from the text before: '0' started at 0, '1' starts at 0.1.
    EXPECT_FLOAT_EQ(l->textureAtlas()->quads()[4].tl.texCoords.u, 0.1f);
    EXPECT_EQ(l->string(), "90211");
}

// A map of two rows: the characters after the first row's last come from the second row, by column.
TEST_F(LabelAtlasTest, CharactersPastTheFirstRowComeFromTheNextRow) {
    CCTexture2D* map = makeTexture(48, 64);  // four cells of 12 × 32 a row: '0' to '3', then '4' to '7'
    auto* l = obelCreate<CCLabelAtlas>([&](CCLabelAtlas* x) { return x->initWithString("3472", map, 12, 32, '0'); });
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->itemsPerRow(), 4u);
    const ccV3F_C4B_T2F_Quad* q = l->textureAtlas()->quads();
    struct Cell {
        float left, top;
    };
    // In the order of the text "3472". '4' is cell 4: 4 / 4 gives row 1 and 4 % 4 column 0, hence
    // left 0 and top 0.5. '2' goes back to the first row, at column 2.
    const Cell cells[] = {{0.75f, 0.f}, {0.f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(q[i].tl.texCoords.u, cells[i].left);
        EXPECT_FLOAT_EQ(q[i].tr.texCoords.u, cells[i].left + 0.25f);
        EXPECT_FLOAT_EQ(q[i].tl.texCoords.v, cells[i].top);
        EXPECT_FLOAT_EQ(q[i].bl.texCoords.v, cells[i].top + 0.5f);
    }
}

TEST_F(LabelAtlasTest, ColourIsPremultipliedButAnswersAsSet) {
    CCTexture2D* map = makeTexture(120, 32);
    auto* l = obelCreate<CCLabelAtlas>([&](CCLabelAtlas* x) { return x->initWithString("1", map, 12, 32, '0'); });
    ASSERT_NE(l, nullptr);
    l->setOpacityModifyRGB(true);
    l->setOpacity(128);
    // With premultiplying on, white at opacity 128 is drawn as 255 × 128 / 255 = 128. The colour
    // that was set is kept apart, so switching the mode off brings back 255 without loss.
    EXPECT_EQ(l->displayedColor().r, 128);
    EXPECT_EQ(l->color().r, 255);
    l->setOpacityModifyRGB(false);
    EXPECT_EQ(l->color().r, 255);
    EXPECT_EQ(l->displayedColor().r, 255);
}

TEST_F(LabelAtlasTest, RefusesTilesWiderThanTheMapAndRaisesOnAbstractUpdate) {
    CCTexture2D* map = makeTexture(10, 10);
    // A map 10 wide holds no whole cell of 12, which would leave zero cells in a row.
    EXPECT_EQ(obelCreate<CCLabelAtlas>([&](CCLabelAtlas* x) { return x->initWithString("1", map, 12, 32, '0'); }),
              nullptr);
    // Tiles of 5 × 5 fit the same map, so the base node itself is made; updating its values is
    // left to subclasses, and calling it here must raise.
    auto* node = obelCreate<CCAtlasNode>([&](CCAtlasNode* n) { return n->initWithTexture(map, 5, 5, 1); });
    ASSERT_NE(node, nullptr);
    try {
        node->updateAtlasValues();
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "CCAtlasNode:Abstract");
    }
}

TEST_F(LabelAtlasTest, PropertyListForm) {
    ScaleGuard scale(2);
    const std::string dir = tempDir("labelatlas");
    ASSERT_TRUE(writeQuadrantPNG(dir + "/digits.png", 240, 64));
    NSDictionary* d = NSDictionary::dictionaryWithEntries({{"version", integer(1)},
                                                           {"textureFilename", str("digits.png")},
                                                           {"itemWidth", integer(24)},
                                                           {"itemHeight", integer(64)},
                                                           {"firstChar", integer(48)}});
    ASSERT_TRUE(writePlist(dir + "/digits.plist", d));
    CCLabelAtlas* l = CCLabelAtlas::labelWithString("07", dir + "/digits.plist");
    ASSERT_NE(l, nullptr);
    // At scale 2 the list's 24 × 64 pixels become 12 × 32 points. The texture fraction does not
    // depend on the scale: '7' starts at 7 × 24 / 240 = 0.7.
    EXPECT_EQ(l->itemWidth(), 12u);  // pixels ÷ scale
    EXPECT_EQ(l->itemHeight(), 32u);
    EXPECT_FLOAT_EQ(l->textureAtlas()->quads()[1].tl.texCoords.u, 0.7f);
    EXPECT_EQ(CCLabelAtlas::labelWithString("0", dir + "/none.plist"), nullptr);
}

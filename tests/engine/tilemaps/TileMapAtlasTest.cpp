/*
 * Builds tile atlases from tiny TGA maps and a generated tile picture, then inspects the quads,
 * the cell lookup and the colours they hold. A cell's red value picks the picture item and 0 means
 * empty, so only filled cells own a quad and can be changed later. A map that cannot be loaded
 * raises an exception, whereas a bad picture or item size yields null. The tests need a running GL
 * context, which the fixture starts before any atlas is made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "HeadlessGL.h"
#include "TileMapTestSupport.h"
#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "render/CCShaderCache.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "support/NSException.h"
#include "tilemaps/CCTileMapAtlas.h"

using namespace tmtest;

namespace {

class TileMapAtlasTest : public GLFixture {
protected:
    void SetUp() override {
        startGL();
        // 4 items per row and 2 rows of 16 × 16.
        ASSERT_TRUE(writeTilesetPNG(dir + "/items.png", 4, 2, 16, 16));
    }
    // Rewrites map.tga on each call; the result may be null, so tests assert on it first.
    CCTileMapAtlas* atlas(const std::string& tga) {
        writeFile(dir + "/map.tga", tga);
        return CCTileMapAtlas::tileMapAtlasWithTileFile(dir + "/items.png", dir + "/map.tga", 16, 16);
    }
    // The lower-left corner of quad i, in cells.
    static CGPoint quadCell(CCTileMapAtlas* a, unsigned i) {
        const ccV3F_C4B_T2F_Quad& q = a->textureAtlas()->quads()[i];
        return ccp(q.bl.vertices.x / 16, q.bl.vertices.y / 16);
    }
};

}  // namespace

TEST_F(TileMapAtlasTest, NonEmptyCellsBecomeQuadsInColumnOrder) {
    // Row 0: 0, 1, 2; row 1: 3, 0, 4.
    CCTileMapAtlas* a = atlas(mapTGA(3, 2, {0, 1, 2, 3, 0, 4}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->itemsToRender(), 4);
    EXPECT_EQ(a->textureAtlas()->totalQuads(), 4u);
    // Columns are walked from left to right and each from y 0 upwards; (0,0) and (1,1) are empty
    // and skipped. Row 0 is the bottom row on screen.
    const CGPoint expected[4] = {ccp(0, 1), ccp(1, 0), ccp(2, 0), ccp(2, 1)};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(quadCell(a, i).x, expected[i].x) << i;
        EXPECT_EQ(quadCell(a, i).y, expected[i].y) << i;
    }
    // The key is "x,y" and the value is the quad's index, so the last filled cell has 3. Empty
    // cells have no key.
    EXPECT_EQ(static_cast<NSNumber*>(a->posToAtlasIndex()->objectForKey("2,1"))->intValue(), 3);
    EXPECT_EQ(a->posToAtlasIndex()->objectForKey("1,1"), nullptr);
    EXPECT_EQ(a->contentSize().width, 48);
    EXPECT_EQ(a->contentSize().height, 32);
    EXPECT_EQ(a->tileAt(ccp(2, 1)).r, 4);
    EXPECT_EQ(a->tgaInfo()->bitsPerPixel, 24);
}

TEST_F(TileMapAtlasTest, TheRedValuePicksTheItemRowByRow) {
    CCTileMapAtlas* a = atlas(mapTGA(1, 1, {6}));
    ASSERT_NE(a, nullptr);
    const ccV3F_C4B_T2F_Quad& q = a->textureAtlas()->quads()[0];
    // Item 6 with 4 a row: x index 2, y index 1 of a 64 × 32 picture.
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.5f);
    // v grows downwards in the picture, so the bottom edge has the larger value: 32 / 32 = 1
    // against 16 / 32 at the top.
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 1.0f);
    EXPECT_EQ(q.tr.vertices.x, 16);
    EXPECT_EQ(q.tr.vertices.y, 16);
    EXPECT_EQ(q.bl.colors.a, 255);
}

TEST_F(TileMapAtlasTest, SetTileChangesOnlyFilledCellsAndTheirQuad) {
    CCTileMapAtlas* a = atlas(mapTGA(3, 2, {0, 1, 2, 3, 0, 4}));
    ASSERT_NE(a, nullptr);
    // The quads are copied because setTile edits the atlas buffer in place; a kept pointer would
    // show the new values.
    const ccV3F_C4B_T2F_Quad before[4] = {a->textureAtlas()->quads()[0], a->textureAtlas()->quads()[1],
                                          a->textureAtlas()->quads()[2], a->textureAtlas()->quads()[3]};
    a->setTile(ccc3(5, 0, 0), ccp(1, 1));  // empty: nothing
    EXPECT_EQ(a->tileAt(ccp(1, 1)).r, 0);
    // The whole colour is stored, but only red chooses the item; green and blue just have to be
    // kept.
    a->setTile(ccc3(5, 9, 9), ccp(2, 0));  // quad 2
    EXPECT_EQ(a->tileAt(ccp(2, 0)).r, 5);
    EXPECT_EQ(a->tileAt(ccp(2, 0)).g, 9);
    const ccV3F_C4B_T2F_Quad* q = a->textureAtlas()->quads();
    EXPECT_FLOAT_EQ(q[2].bl.texCoords.u, 0.25f);  // item 5: x index 1
    EXPECT_FLOAT_EQ(q[2].tl.texCoords.v, 0.5f);
    for (unsigned i : {0u, 1u, 3u}) EXPECT_EQ(std::memcmp(&q[i], &before[i], sizeof q[i]), 0) << i;
    // Outside the image nothing is read or written.
    a->setTile(ccc3(1, 1, 1), ccp(3, 0));
    a->setTile(ccc3(1, 1, 1), ccp(-1, 0));
    EXPECT_EQ(a->tileAt(ccp(0, 2)).r, 0);
    // Every ordered comparison with NaN is false and converting it to an integer is undefined, so
    // the bounds check has to reject it before the cast.
    EXPECT_EQ(a->tileAt(ccp(NAN, 0)).r, 0);
    // Releasing the map drops the colours but not the quads: reads now give 0, writes do nothing,
    // and the four quads remain.
    a->releaseMap();
    EXPECT_EQ(a->tgaInfo(), nullptr);
    EXPECT_EQ(a->tileAt(ccp(0, 1)).r, 0);
    a->setTile(ccc3(1, 1, 1), ccp(0, 1));
    EXPECT_EQ(a->textureAtlas()->totalQuads(), 4u);
}

TEST_F(TileMapAtlasTest, MapsThatCannotBeLoadedRaise) {
    auto raises = [&](const std::string& file, const char* why) {
        try {
            CCTileMapAtlas::tileMapAtlasWithTileFile(dir + "/items.png", file, 16, 16);
            ADD_FAILURE() << "no exception: " << why;
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), "TileMapAtlasLoadTGA") << why;
            EXPECT_EQ(e.reason(), "TileMapAtas cannot load TGA file") << why;
        }
    };
    raises(dir + "/missing.tga", "missing");  // also starts the shared services
    // Counted only after the first failure, because the services started by it stay alive and
    // would look like a leak.
    const long before = NSObject::liveObjectCount();
    raises(dir + "/missing.tga", "missing");
    // 2 × 2 cells of one byte are four bytes, so the file is complete and only its depth can be
    // refused.
    writeFile(dir + "/grey.tga", tgaHeader(3, 2, 2, 8) + "abcd");
    raises(dir + "/grey.tga", "8-bit map: cells are three bytes");
    writeFile(dir + "/rgba.tga", tgaHeader(2, 1, 1, 32) + "abcd");
    raises(dir + "/rgba.tga", "32-bit map");
    // 4 × 4 cells of three bytes need 48 bytes, and three are present.
    writeFile(dir + "/short.tga", tgaHeader(2, 4, 4, 24) + "abc");
    raises(dir + "/short.tga", "truncated");
    EXPECT_EQ(NSObject::liveObjectCount(), before);  // the half-made node was given back
    // A tile picture that cannot load, or item sizes that fit no item: nil, no exception.
    writeFile(dir + "/ok.tga", mapTGA(1, 1, {1}));
    EXPECT_EQ(CCTileMapAtlas::tileMapAtlasWithTileFile(dir + "/none.png", dir + "/ok.tga", 16, 16), nullptr);
    // An item width of 0 would divide by zero, and 128 is wider than the 64-pixel picture, leaving
    // no items per row.
    EXPECT_EQ(CCTileMapAtlas::tileMapAtlasWithTileFile(dir + "/items.png", dir + "/ok.tga", 0, 16), nullptr);
    EXPECT_EQ(CCTileMapAtlas::tileMapAtlasWithTileFile(dir + "/items.png", dir + "/ok.tga", 128, 16), nullptr);
}

TEST_F(TileMapAtlasTest, AnEmptyMapHasNoQuads) {
    CCTileMapAtlas* a = atlas(mapTGA(2, 2, {0, 0, 0, 0}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->itemsToRender(), 0);
    EXPECT_EQ(a->textureAtlas()->totalQuads(), 0u);
    a->visit();  // draws nothing, safely
}

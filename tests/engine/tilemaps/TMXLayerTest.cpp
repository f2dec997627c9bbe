/*
 * Loads small TMX maps written to disk and checks the layers built from them: cell positions,
 * vertex depths, flip flags, tile edits, tile-set choice and memory release. The fixture starts GL
 * and writes a tile-set image, map() writes and loads a document, and the tests then look at the
 * layer's quads directly. Several tests rest on one rule: the atlas holds a quad for each filled
 * cell, in ascending cell order, and the cell index array runs parallel to it. Edits must keep
 * both in step with the atlas indices of the tile sprites already fetched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "HeadlessGL.h"
#include "TileMapTestSupport.h"
#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/ccGlobals.h"
#include "tilemaps/CCTMXTiledMap.h"

using namespace tmtest;

namespace {

class TMXLayerTest : public GLFixture {
protected:
    void SetUp() override {
        // The context comes first because loading a map turns the tile-set image into a GL
        // texture.
        startGL();
        // 4 × 2 tiles of 32 × 32: GIDs 1 … 8.
        ASSERT_TRUE(writeTilesetPNG(dir + "/tiles.png", 4, 2, 32, 32));
    }
    // Each call overwrites the same map.tmx, so a test that needs two maps loads them one after
    // the other. `tw` and `th` serve as both the map's grid and the tile size of the first tile
    // set, whose GIDs start at 1. `extra` lands between that tile set and the layers. The result
    // is null when the map is refused.
    CCTMXTiledMap* map(const std::string& orientation, int w, int h, int tw, int th, const std::string& layers,
                       const std::string& extra = "") {
        const std::string path = dir + "/map.tmx";
        writeFile(path, mapDocument(orientation, w, h, tw, th, tilesetElement("tiles", 1, tw, th, "tiles.png") + extra + layers));
        return CCTMXTiledMap::tiledMapWithTMXFile(path);
    }
    // The cell index of each quad, in quad order.
    static std::vector<uint32_t> quadCells(CCTMXLayer* l) {
        // A cell index is x + y × layer width, so cell (1, 1) of a layer two wide is 3. Empty
        // cells have no entry.
        const ccCArray* a = l->atlasIndexArray();
        return std::vector<uint32_t>(a->items, a->items + a->count);
    }
    // The lower-left corner of quad i.
    static CGPoint quadOrigin(CCTMXLayer* l, unsigned i) {
        // This is the lower-left corner only while the tile is not turned: a diagonal flag moves
        // the `bl` vertex to another corner of the cell.
        const ccV3F_C4B_T2F_Quad& q = l->textureAtlas()->quads()[i];
        return ccp(q.bl.vertices.x, q.bl.vertices.y);
    }
};

std::vector<uint32_t> filled(int n, uint32_t gid) { return std::vector<uint32_t>(static_cast<size_t>(n), gid); }

}  // namespace

TEST_F(TMXLayerTest, OrthogonalCellsSitRowByRowFromTheTop) {
    CCTMXTiledMap* m = map("orthogonal", 10, 10, 32, 32, layerElement("ground", 10, 10, filled(100, 1)));
    ASSERT_NE(m, nullptr);
    CCTMXLayer* l = m->layerNamed("ground");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->positionAt(ccp(0, 0)).x, 0);
    // Tile rows count down from the top while y grows upwards: (10 − 0 − 1) × 32 = 288 for the
    // first row and 0 for the last.
    EXPECT_EQ(l->positionAt(ccp(0, 0)).y, 288);
    EXPECT_EQ(l->positionAt(ccp(9, 9)).x, 288);
    EXPECT_EQ(l->positionAt(ccp(9, 9)).y, 0);
    EXPECT_EQ(l->contentSize().width, 320);
    EXPECT_EQ(m->contentSize().height, 320);
    EXPECT_EQ(l->textureAtlas()->totalQuads(), 100u);
    EXPECT_EQ(quadOrigin(l, 0).y, 288);  // quad 0 is cell (0, 0) at the top left
    EXPECT_EQ(quadOrigin(l, 99).x, 288);
    EXPECT_EQ(l->tileset()->imageSize().width, 128);  // told by the loaded texture
    EXPECT_EQ(m->mapOrientation(), CCTMXOrientationOrtho);
}

TEST_F(TMXLayerTest, PositionsAtContentScaleTwoAreInPoints) {
    // The scale is a global, so it is put back before the assertion: a failed ASSERT leaves the
    // test at once and would otherwise pass scale 2 on to later tests.
    const float old = ccContentScale;
    ccContentScale = 2;
    CCTMXTiledMap* m = map("orthogonal", 10, 10, 32, 32, layerElement("g", 10, 10, filled(100, 1)));
    ccContentScale = old;
    ASSERT_NE(m, nullptr);
    CCTMXLayer* l = m->layerNamed("g");
    // 10 tiles × 32 pixels / 2 = 160 points.
    EXPECT_EQ(l->contentSize().width, 160);
    ccContentScale = 2;
    // positionAt() reads the scale when it is called, which is why it is set again here: 288 / 2 =
    // 144.
    EXPECT_EQ(l->positionAt(ccp(0, 0)).y, 144);
    ccContentScale = old;
}

TEST_F(TMXLayerTest, IsometricAndHexagonalPositions) {
    CCTMXTiledMap* iso = map("isometric", 10, 10, 64, 32, layerElement("g", 10, 10, filled(100, 2)));
    ASSERT_NE(iso, nullptr);
    CCTMXLayer* l = iso->layerNamed("g");
    // Isometric x is 32 × (10 + x − y − 1) and y is 16 × (20 − x − y − 2). Cell (0, 0) gives 32 ×
    // 9 = 288 and 16 × 18 = 288; cell (9, 0) gives 32 × 18 = 576 and 16 × 9 = 144.
    EXPECT_EQ(l->positionAt(ccp(0, 0)).x, 288);
    EXPECT_EQ(l->positionAt(ccp(0, 0)).y, 288);
    EXPECT_EQ(l->positionAt(ccp(9, 0)).x, 576);
    EXPECT_EQ(l->positionAt(ccp(9, 0)).y, 144);
    EXPECT_EQ(iso->mapOrientation(), CCTMXOrientationIso);

    CCTMXTiledMap* hex = map("hexagonal", 4, 4, 32, 32, layerElement("g", 4, 4, filled(16, 3)));
    ASSERT_NE(hex, nullptr);
    CCTMXLayer* h = hex->layerNamed("g");
    // The top row sits at (4 − 0 − 1) × 32 = 96, and an odd column drops by 16 to 80.
    EXPECT_EQ(h->positionAt(ccp(0, 0)).y, 96);
    EXPECT_EQ(h->positionAt(ccp(1, 0)).y, 80);  // odd columns half a tile lower
    EXPECT_EQ(h->positionAt(ccp(2, 0)).y, 96);
    EXPECT_EQ(h->positionAt(ccp(1, 0)).x, 24);  // three quarters of a tile across
}

TEST_F(TMXLayerTest, LayerOffsetsByOrientation) {
    CCTMXTiledMap* m = map("orthogonal", 2, 2, 32, 16,
                           layerElement("o", 2, 2, filled(4, 1), Encoding::Base64, " x=\"2\" y=\"1\""));
    ASSERT_NE(m, nullptr);
    // The layer's x and y attributes count tiles: 2 × 32 = 64 to the right and 1 × 16 = 16
    // downwards, hence the minus sign.
    EXPECT_EQ(m->layerNamed("o")->position().x, 64);
    EXPECT_EQ(m->layerNamed("o")->position().y, -16);
    CCTMXLayer* l = m->layerNamed("o");
    // Changing the orientation on the loaded layer lets the other formulas be tried without a new
    // map. Isometric gives 16 × (2 − 1) = 16 and 8 × (−2 − 1) = −24; hexagonal layers give 0 here
    // whatever the tile offset asked for.
    l->setLayerOrientation(CCTMXOrientationIso);
    EXPECT_EQ(l->calculateLayerOffset(ccp(2, 1)).x, 16);
    EXPECT_EQ(l->calculateLayerOffset(ccp(2, 1)).y, -24);
    l->setLayerOrientation(CCTMXOrientationHex);
    EXPECT_EQ(l->calculateLayerOffset(ccp(2, 1)).x, 0);
}

TEST_F(TMXLayerTest, VertexZFromTheLayerProperties) {
    const std::string autoProps = "<properties><property name=\"cc_vertexz\" value=\"automatic\"/>"
                                  "<property name=\"cc_alpha_func\" value=\"0.5\"/></properties>";
    std::string layer = layerElement("a", 10, 10, filled(100, 1));
    // The first '>' closes the opening layer tag, so the properties become the layer's first child
    // element, ahead of its data.
    layer.insert(layer.find('>') + 1, autoProps);
    std::string fixed = layerElement("f", 10, 10, filled(100, 1));
    fixed.insert(fixed.find('>') + 1, "<properties><property name=\"cc_vertexz\" value=\"-7\"/></properties>");
    CCTMXTiledMap* m = map("orthogonal", 10, 10, 32, 32, layer + fixed);
    ASSERT_NE(m, nullptr);
    CCTMXLayer* a = m->layerNamed("a");
    EXPECT_TRUE(a->useAutomaticVertexZ());
    // Automatic depth on an orthogonal layer is −(height − row): −(10 − 0) = −10 for the top row
    // and −(10 − 9) = −1 for the bottom one. The column plays no part, and lower rows come nearer
    // to the viewer.
    EXPECT_EQ(a->vertexZForPos(ccp(3, 0)), -10);
    EXPECT_EQ(a->vertexZForPos(ccp(3, 9)), -1);
    // The depth has to reach the vertices of the quad as well as the value that the layer reports.
    EXPECT_EQ(a->textureAtlas()->quads()[0].bl.vertices.z, -10);
    // A layer with automatic depth draws with the alpha-test program.
    EXPECT_EQ(a->shaderProgram(), CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest));
    EXPECT_EQ(m->layerNamed("f")->vertexZForPos(ccp(5, 5)), -7);
    EXPECT_EQ(static_cast<NSString*>(m->layerNamed("f")->propertyNamed("cc_vertexz"))->str(), "-7");
    a->setLayerOrientation(CCTMXOrientationIso);
    // Isometric depth runs along the diagonal: width + height is 20, less the cell's x + y of 5,
    // which gives −15.
    EXPECT_EQ(a->vertexZForPos(ccp(2, 3)), -(20 - 5));
}

TEST_F(TMXLayerTest, FlipBitsFlipAndTurnTheTile) {
    const uint32_t H = kCCTMXTileHorizontalFlag, V = kCCTMXTileVerticalFlag, D = kCCTMXTileDiagonalFlag;
    // The same tile 5 fills all six cells and only the flag bits differ, so any difference between
    // the quads comes from the flags.
    CCTMXTiledMap* m = map("orthogonal", 6, 1, 32, 32, layerElement("g", 6, 1, {5, 5 | H, 5 | V, 5 | D | H, 5 | D | V, 5 | D}));
    ASSERT_NE(m, nullptr);
    CCTMXLayer* l = m->layerNamed("g");
    uint32_t flags = 0;
    // The flags are taken out of the returned GID and handed back through the pointer, so callers
    // can compare GIDs without masking.
    EXPECT_EQ(l->tileGIDAt(ccp(1, 0), &flags), 5u);
    EXPECT_EQ(flags, H);
    EXPECT_EQ(l->tileGIDAt(ccp(3, 0), &flags), 5u);
    EXPECT_EQ(flags, D | H);

    const ccV3F_C4B_T2F_Quad* q = l->textureAtlas()->quads();
    // Tile 5 is the first of the second row: u 0 … 0.25, v 0.5 … 1.
    EXPECT_FLOAT_EQ(q[0].bl.texCoords.u, 0);
    EXPECT_FLOAT_EQ(q[0].br.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(q[0].tl.texCoords.v, 0.5f);
    // Horizontal: left and right texture edges swap. Vertical: top and bottom swap.
    EXPECT_FLOAT_EQ(q[1].bl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(q[1].br.texCoords.u, 0);
    // A vertical flip leaves the vertices alone and swaps v: the top-left corner now reads 1 where
    // the unflipped tile reads 0.5.
    EXPECT_FLOAT_EQ(q[2].tl.texCoords.v, 1);
    EXPECT_FLOAT_EQ(q[2].bl.texCoords.v, 0.5f);

    // Diagonal with horizontal: turned 90° clockwise about the cell's centre, so the cell still covers
    // x 96 … 128, y 0 … 32, and its bottom-left corner now shows the texture's top-left.
    const ccV3F_C4B_T2F_Quad& d = q[3];
    // A turned quad's named corners no longer tell which is leftmost or highest, so the extent is
    // taken over all four.
    const float minX = std::min({d.bl.vertices.x, d.br.vertices.x, d.tl.vertices.x, d.tr.vertices.x});
    const float maxY = std::max({d.bl.vertices.y, d.br.vertices.y, d.tl.vertices.y, d.tr.vertices.y});
    EXPECT_NEAR(minX, 96, 1e-3);
    EXPECT_NEAR(maxY, 32, 1e-3);
    EXPECT_NEAR(d.bl.vertices.x, 96, 1e-3);  // quad's bl corner turned to the top left
    EXPECT_NEAR(d.bl.vertices.y, 32, 1e-3);

    // The tile sprites show the same set-up.
    CCSprite* s = l->reusedTileWithRect(CGRectMake(0, 32, 32, 32));
    // One sprite goes through a series of set-ups. Diagonal with vertical is a turn of 270° and no
    // flip.
    l->setupTileSprite(s, ccp(4, 0), 5 | D | V);
    EXPECT_EQ(s->rotation(), 270);
    EXPECT_FALSE(s->flipX());
    // A turned tile has its anchor in the middle, so that it rotates within its cell, and its
    // position moves to the cell's centre to match: 4 × 32 + 16 = 144.
    EXPECT_EQ(s->anchorPoint().x, 0.5f);
    EXPECT_EQ(s->position().x, 4 * 32 + 16);
    l->setupTileSprite(s, ccp(5, 0), 5 | D);
    // Diagonal alone, and diagonal with both other flags, need a mirror as well as a turn, since a
    // rotation by itself cannot swap the axes.
    EXPECT_EQ(s->rotation(), 270);
    EXPECT_TRUE(s->flipX());
    l->setupTileSprite(s, ccp(5, 0), 5 | D | H | V);
    EXPECT_EQ(s->rotation(), 90);
    EXPECT_TRUE(s->flipX());
    // The sprite still carries the 90° turn, the x flip and the middle anchor of the last set-up.
    // Every one of them has to be reset, or a reused sprite would show an earlier tile's state.
    l->setupTileSprite(s, ccp(0, 0), 5 | V);
    EXPECT_EQ(s->rotation(), 0);
    EXPECT_TRUE(s->flipY());
    EXPECT_FALSE(s->flipX());
    EXPECT_EQ(s->anchorPoint().x, 0);
}

TEST_F(TMXLayerTest, InsertingBetweenFilledCellsKeepsQuadsInCellOrder) {
    CCTMXTiledMap* m = map("orthogonal", 5, 1, 32, 32, layerElement("g", 5, 1, {1, 0, 0, 2, 3}));
    ASSERT_NE(m, nullptr);
    CCTMXLayer* l = m->layerNamed("g");
    EXPECT_EQ(quadCells(l), (std::vector<uint32_t>{0, 3, 4}));
    // Fetching a tile creates a sprite for its cell. Its tag is the cell index, 4, while its atlas
    // index is the place of its quad, 2, because cells 1 and 2 are empty.
    CCSprite* behind = l->tileAt(ccp(4, 0));
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(behind->atlasIndex(), 2u);
    EXPECT_EQ(behind->tag(), 4);

    // Cell 2 lies between the filled cells 0 and 3, so its quad goes in at place 1 and the quads
    // of cells 3 and 4 each move up one.
    l->setTileGID(6, ccp(2, 0));
    EXPECT_EQ(quadCells(l), (std::vector<uint32_t>{0, 2, 3, 4}));
    EXPECT_EQ(l->textureAtlas()->totalQuads(), 4u);
    EXPECT_EQ(quadOrigin(l, 1).x, 64);  // the new quad is second
    EXPECT_EQ(quadOrigin(l, 2).x, 96);
    EXPECT_EQ(behind->atlasIndex(), 3u);  // shifted by one
    EXPECT_EQ(l->tileGIDAt(ccp(2, 0)), 6u);

    l->setTileGID(4, ccp(1, 0), kCCTMXTileVerticalFlag);
    EXPECT_EQ(quadCells(l), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    // The second insertion is also in front of this tile; with no empty cell left, its atlas index
    // equals its cell index.
    EXPECT_EQ(behind->atlasIndex(), 4u);
    uint32_t flags = 0;
    EXPECT_EQ(l->tileGIDAt(ccp(1, 0), &flags), 4u);
    EXPECT_EQ(flags, kCCTMXTileVerticalFlag);
    // Each quad sits at its own cell after all the edits.
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(quadOrigin(l, i).x, 32.f * i) << i;
}

TEST_F(TMXLayerTest, ChangingATileRewritesOnlyItsQuad) {
    CCTMXTiledMap* m = map("orthogonal", 3, 1, 32, 32, layerElement("g", 3, 1, {1, 1, 1}));
    ASSERT_NE(m, nullptr);
    CCTMXLayer* l = m->layerNamed("g");
    // A copy and not a reference, because the edit works on the atlas's own array and would change
    // what is compared. For the same reason `q` is fetched only after the edit.
    const ccV3F_C4B_T2F_Quad before0 = l->textureAtlas()->quads()[0];
    l->setTileGID(2, ccp(1, 0));
    const ccV3F_C4B_T2F_Quad* q = l->textureAtlas()->quads();
    EXPECT_FLOAT_EQ(q[1].bl.texCoords.u, 0.25f);  // tile 2
    EXPECT_FLOAT_EQ(q[0].bl.texCoords.u, before0.bl.texCoords.u);
    EXPECT_EQ(l->textureAtlas()->totalQuads(), 3u);
    // The same GID and flags change nothing; another flag does.
    const unsigned long uploads = l->textureAtlas()->vertexUploadCount();
    l->setTileGID(2, ccp(1, 0));
    EXPECT_EQ(l->textureAtlas()->vertexUploadCount(), uploads);
    l->setTileGID(2, ccp(1, 0), kCCTMXTileHorizontalFlag);
    // Tile 2 covers u 0.25 … 0.5, and the horizontal flip puts the right edge, 0.5, at the left
    // corner.
    EXPECT_FLOAT_EQ(l->textureAtlas()->quads()[1].bl.texCoords.u, 0.5f);

    // A fetched tile sprite takes the new rectangle.
    CCSprite* s = l->tileAt(ccp(2, 0));
    l->setTileGID(3, ccp(2, 0));
    // Tile 3 starts two tiles into the image row, at 2 × 32 = 64. The sprite is updated in place,
    // so pointers that callers hold stay usable.
    EXPECT_EQ(s->textureRect().origin.x, 64);
    EXPECT_EQ(l->tileAt(ccp(2, 0)), s);
}

TEST_F(TMXLayerTest, RemovingTilesWithAndWithoutSprites) {
    CCTMXTiledMap* m = map("orthogonal", 4, 1, 32, 32, layerElement("g", 4, 1, {1, 2, 3, 4}));
    ASSERT_NE(m, nullptr);
    CCTMXLayer* l = m->layerNamed("g");
    CCSprite* last = l->tileAt(ccp(3, 0));
    CCSprite* second = l->tileAt(ccp(1, 0));
    // Only fetched tiles are children; the other two exist as quads alone.
    EXPECT_EQ(l->childrenCount(), 2u);

    // Not fetched: only its quad goes, and the sprites behind it move down one.
    l->removeTileAt(ccp(0, 0));
    EXPECT_EQ(quadCells(l), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(l->textureAtlas()->totalQuads(), 3u);
    // With cell 0 gone, cell 1 has the first quad. If the index kept its old value, the sprite
    // would write over the quad of cell 2.
    EXPECT_EQ(second->atlasIndex(), 0u);
    EXPECT_EQ(last->atlasIndex(), 2u);
    EXPECT_EQ(l->tileGIDAt(ccp(0, 0)), 0u);

    // Fetched: the sprite child and its quad go.
    l->removeTileAt(ccp(1, 0));
    EXPECT_EQ(l->childrenCount(), 1u);
    EXPECT_EQ(quadCells(l), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(l->textureAtlas()->totalQuads(), 2u);
    // Cells 2 and 3 remain, so the sprite of cell 3 now has the second quad.
    EXPECT_EQ(last->atlasIndex(), 1u);
    EXPECT_EQ(l->tileAt(ccp(1, 0)), nullptr);

    // Removing the sprite as a child clears its cell too.
    l->removeChild(last, true);
    EXPECT_EQ(l->tileGIDAt(ccp(3, 0)), 0u);
    EXPECT_EQ(quadCells(l), (std::vector<uint32_t>{2}));
    // Removing null, like removing from an empty cell below, must change nothing.
    l->removeChild(nullptr, true);
    l->removeTileAt(ccp(0, 0));  // already empty
    EXPECT_EQ(l->textureAtlas()->totalQuads(), 1u);
    // Setting 0 removes.
    l->setTileGID(0, ccp(2, 0));
    EXPECT_EQ(l->textureAtlas()->totalQuads(), 0u);
}

TEST_F(TMXLayerTest, CellsOutsideTheLayerAreIgnored) {
    CCTMXTiledMap* m = map("orthogonal", 2, 2, 32, 32, layerElement("g", 2, 2, {1, 2, 3, 4}));
    ASSERT_NE(m, nullptr);
    CCTMXLayer* l = m->layerNamed("g");
    // Besides plain misses there are values that are unfit for conversion to an integer. −0.5
    // would be cut to 0 and hit a real cell, and converting NaN or 1e30 to an int is undefined in
    // C++, so the range has to be checked on the floats first.
    for (CGPoint p : {ccp(-1, 0), ccp(2, 0), ccp(0, 2), ccp(0, -0.5f), ccp(NAN, 0), ccp(1e30f, 1e30f)}) {
        EXPECT_EQ(l->tileAt(p), nullptr);
        EXPECT_EQ(l->tileGIDAt(p), 0u);
        l->setTileGID(7, p);
        l->removeTileAt(p);
    }
    // Neither the set nor the remove calls above may have reached a cell.
    EXPECT_EQ(quadCells(l), (std::vector<uint32_t>{0, 1, 2, 3}));
    // The fractions are dropped, giving cell (1, 1), whose index is 1 + 1 × 2 = 3.
    EXPECT_EQ(l->tileAt(ccp(1.5f, 1.9f))->tag(), 3);  // cells are whole numbers
    // Children other than tiles are not accepted.
    l->addChild(CCSprite::node<CCSprite>(), 0, 99);
    EXPECT_EQ(l->getChildByTag(99), nullptr);

    // After the tile array is released every cell reads as 0 and edits are ignored, but the quads
    // already in the atlas remain.
    l->releaseMap();
    EXPECT_EQ(l->tiles(), nullptr);
    EXPECT_EQ(l->tileGIDAt(ccp(0, 0)), 0u);
    l->setTileGID(5, ccp(0, 0));
    EXPECT_EQ(l->textureAtlas()->totalQuads(), 4u);  // what was drawn stays
}

TEST_F(TMXLayerTest, MapBuildsVisibleLayersWithTheirTileSets) {
    // This tile set uses the same image but starts at GID 9, so its tile id 2 has the GID 9 + 2 =
    // 11.
    const std::string second = "<tileset name=\"more\" firstgid=\"9\" tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\"/>"
                               "<tile id=\"2\"><properties><property name=\"solid\" value=\"1\"/></properties></tile></tileset>";
    CCTMXTiledMap* m = map("orthogonal", 2, 1, 32, 32,
                           layerElement("back", 2, 1, {1, 2}) + layerElement("hidden", 2, 1, {1, 1}, Encoding::Base64, " visible=\"0\"") +
                               layerElement("front", 2, 1, {0, 10}) + layerElement("empty", 2, 1, {0, 0}),
                           "<properties><property name=\"title\" value=\"two\"/></properties>" + second);
    ASSERT_NE(m, nullptr);
    // "back", "front" and "empty" become children; the invisible layer is not built at all.
    EXPECT_EQ(m->childrenCount(), 3u);
    EXPECT_EQ(m->layerNamed("hidden"), nullptr);
    CCTMXLayer* front = m->layerNamed("front");
    ASSERT_NE(front, nullptr);
    // The hidden layer uses up no number, so "front" gets 1 and not 2.
    EXPECT_EQ(front->zOrder(), 1);
    EXPECT_EQ(front->tag(), 1);
    // GID 10 lies at or above the second set's first GID of 9, which picks that set over the
    // first.
    EXPECT_EQ(front->tileset()->name(), "more");
    EXPECT_EQ(m->layerNamed("back")->tileset()->name(), "tiles");
    // With no GID in the layer there is nothing to choose a tile set by, so it stays null and the
    // layer has no texture, yet the map still loads.
    EXPECT_EQ(m->layerNamed("empty")->tileset(), nullptr);
    EXPECT_EQ(m->layerNamed("empty")->texture(), nullptr);
    // The empty cell does not count towards the minimum, which would otherwise be 0.
    EXPECT_EQ(front->minGID(), 10u);
    EXPECT_EQ(m->layerNamed("back")->maxGID(), 2u);
    ASSERT_NE(m->propertiesForGID(11), nullptr);
    EXPECT_EQ(m->propertiesForGID(12), nullptr);
    EXPECT_EQ(static_cast<NSString*>(m->propertyNamed("title"))->str(), "two");
    EXPECT_EQ(m->objectGroupNamed("none"), nullptr);
    EXPECT_EQ(m->layerNamed("nothing"), nullptr);
}

TEST_F(TMXLayerTest, MapsWithUnusableLayersAreRefused) {
    // A visible layer whose data was not read, whose tile-set image is missing, or without data at all.
    EXPECT_EQ(map("orthogonal", 2, 1, 32, 32, layerElement("short", 2, 1, {1})), nullptr);
    EXPECT_EQ(map("orthogonal", 2, 1, 32, 32, "<layer name=\"n\" width=\"2\" height=\"1\"/>"), nullptr);
    const std::string path = dir + "/bad.tmx";
    // Written out here because map() names an image that exists, and this case needs one that does
    // not.
    writeFile(path, mapDocument("orthogonal", 2, 1, 32, 32,
                                tilesetElement("t", 1, 32, 32, "absent.png") + layerElement("l", 2, 1, {1, 1})));
    EXPECT_EQ(CCTMXTiledMap::tiledMapWithTMXFile(path), nullptr);
    EXPECT_EQ(CCTMXTiledMap::tiledMapWithTMXFile(dir + "/none.tmx"), nullptr);
    // The same unusable layer marked invisible does not stop the map.
    EXPECT_NE(map("orthogonal", 2, 1, 32, 32, layerElement("short", 2, 1, {1}, Encoding::Base64, " visible=\"0\"")),
              nullptr);
}

TEST_F(TMXLayerTest, MapsAreFreedWithTheirLayersAndTiles) {
    {
        AutoreleasePool warmUp;  // the shared services a first map starts
        ASSERT_NE(map("orthogonal", 1, 1, 32, 32, layerElement("g", 1, 1, {1})), nullptr);
    }
    // The cache is emptied before both counts, so that a texture it still holds cannot make them
    // differ.
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    const long before = NSObject::liveObjectCount();
    {
        AutoreleasePool pool;
        CCTMXTiledMap* m = map("orthogonal", 3, 1, 32, 32, layerElement("g", 3, 1, {1, 2, 3}));
        ASSERT_NE(m, nullptr);
        // A fetched sprite and an edited cell are included, so the count also covers what a layer
        // creates after loading.
        m->layerNamed("g")->tileAt(ccp(1, 0));
        m->layerNamed("g")->setTileGID(4, ccp(0, 0));
    }
    // The texture stays in the cache; everything else is gone.
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

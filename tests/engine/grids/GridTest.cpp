// Grid meshes: vertex and index layout, texture coordinates (plain and flipped), tiles that share no
// corners, the reuse counter, the window-sized texture, the size limits of 16-bit indices, the
// framebuffer check, and drawing through a grid.
#include <gtest/gtest.h>

#include "GridsTestSupport.h"
#include "actions/CCActionGrid3D.h"
#include "math/ccMatrixStack.h"
#include "nodes/CCLayer.h"
#include "platform/GL.h"
#include "render/CCTexturePixelFormat.h"
#include "sprites/CCSprite.h"
#include "ScreenshotFiles.h"

using namespace gridstest;

namespace {
class GridTest : public GridViewTest {};
}  // namespace

TEST_F(GridTest, OneCellMeshHasFourVerticesAndTwoTriangles) {
    CCGrid3D* g = CCGrid3D::gridWithSize(CGSize(1, 1), texture(64, 32, CGSize(48, 32)), false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->vertices().size(), 4u);
    EXPECT_EQ(g->indices(), (std::vector<uint16_t>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(g->step().x, 48.f);
    EXPECT_EQ(g->step().y, 32.f);
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(0, 0)), 0, 0, 0));
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(1, 0)), 48, 0, 0));
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(0, 1)), 0, 32, 0));
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(1, 1)), 48, 32, 0));
    // u runs to the content's right edge over the texture's pixel width.
    const auto& tc = g->texCoordinates();
    EXPECT_FLOAT_EQ(tc[2 * 2], 48.f / 64);  // vertex (1, 0) is element 2
    EXPECT_FLOAT_EQ(tc[2 * 3 + 1], 1.f);    // vertex (1, 1): v = 32 / 32
    EXPECT_FALSE(g->active());
    EXPECT_EQ(g->reuseGrid(), 0);
}

TEST_F(GridTest, ElementOrderAndIndicesOfALargerMesh) {
    // 3 × 2 cells: vertex (i, j) is element i × 3 + j; cell (i, j) has its indices at j × 3 + i.
    CCGrid3D* g = CCGrid3D::gridWithSize(CGSize(3, 2), texture(64, 64, CGSize(60, 40)), false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->vertices().size(), 12u);
    EXPECT_EQ(g->indices().size(), 36u);
    EXPECT_TRUE(vertexIs(g->vertices()[2 * 3 + 1], 40, 20, 0));
    // Cell (2, 1): a = 7, b = 10, c = 11, d = 8, stored at cell number 1 × 3 + 2 = 5.
    const std::vector<uint16_t> cell(g->indices().begin() + 5 * 6, g->indices().begin() + 6 * 6);
    EXPECT_EQ(cell, (std::vector<uint16_t>{7, 10, 8, 10, 11, 8}));
}

TEST_F(GridTest, FlippedTextureRunsVTopDownAndToggleRebuilds) {
    CCGrid3D* g = CCGrid3D::gridWithSize(CGSize(2, 2), texture(64, 64, CGSize(48, 40)), true);
    ASSERT_NE(g, nullptr);
    // Vertex (0, 1) at y = 20: v = (40 - 20) / 64; vertex (0, 0): 40 / 64.
    EXPECT_FLOAT_EQ(g->texCoordinates()[1 * 2 + 1], 20.f / 64);
    EXPECT_FLOAT_EQ(g->texCoordinates()[0 * 2 + 1], 40.f / 64);
    ccVertex3F v = g->vertex(CGPoint(1, 1));
    v.z = 9;
    g->setVertex(CGPoint(1, 1), v);
    g->setIsTextureFlipped(true);  // no change: the warping stays
    EXPECT_EQ(g->vertex(CGPoint(1, 1)).z, 9.f);
    g->setIsTextureFlipped(false);  // rebuilt: plain v and a flat mesh
    EXPECT_EQ(g->vertex(CGPoint(1, 1)).z, 0.f);
    EXPECT_FLOAT_EQ(g->texCoordinates()[1 * 2 + 1], 20.f / 64);
    EXPECT_FLOAT_EQ(g->texCoordinates()[0 * 2 + 1], 0.f);
}

TEST_F(GridTest, TiledMeshHasSeparateQuads) {
    CCTiledGrid3D* g = CCTiledGrid3D::gridWithSize(CGSize(2, 3), texture(64, 64, CGSize(40, 60)), false);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->vertices().size(), 6u);
    EXPECT_EQ(g->indices().size(), 36u);
    // Tile k uses 4k .. 4k + 3 only.
    EXPECT_EQ(std::vector<uint16_t>(g->indices().begin() + 18, g->indices().begin() + 24),
              (std::vector<uint16_t>{12, 13, 14, 13, 14, 15}));
    // Tile (1, 2) is element 1 × 3 + 2 = 5: corners bl, br, tl, tr.
    const ccQuad3 q = g->tile(CGPoint(1, 2));
    EXPECT_TRUE(vertexIs(q.bl, 20, 40, 0));
    EXPECT_TRUE(vertexIs(q.br, 40, 40, 0));
    EXPECT_TRUE(vertexIs(q.tl, 20, 60, 0));
    EXPECT_TRUE(vertexIs(q.tr, 40, 60, 0));
    EXPECT_FLOAT_EQ(g->texCoordinates()[5 * 8 + 6], 40.f / 64);  // tr u
    EXPECT_FLOAT_EQ(g->texCoordinates()[5 * 8 + 7], 60.f / 64);  // tr v
    // Moving one tile leaves its neighbours where they were.
    ccQuad3 moved = q;
    moved.bl.x += 5;
    g->setTile(CGPoint(1, 2), moved);
    EXPECT_TRUE(vertexIs(g->tile(CGPoint(1, 1)).tl, 20, 40, 0));
    EXPECT_TRUE(vertexIs(g->tile(CGPoint(0, 2)).br, 20, 40, 0));
    EXPECT_TRUE(vertexIs(g->originalTile(CGPoint(1, 2)).bl, 20, 40, 0));
}

TEST_F(GridTest, ReuseCopiesOnlyWhileTheCounterLasts) {
    CCGrid3D* g = CCGrid3D::gridWithSize(CGSize(1, 1), texture(32, 32, CGSize(32, 32)), false);
    ASSERT_NE(g, nullptr);
    auto lift = [&](float z) {
        ccVertex3F v = g->vertex(CGPoint(1, 1));
        v.z = z;
        g->setVertex(CGPoint(1, 1), v);
    };
    lift(1);
    g->reuse();  // counter 0: nothing
    EXPECT_EQ(g->originalVertex(CGPoint(1, 1)).z, 0.f);
    g->setReuseGrid(2);
    g->reuse();
    EXPECT_EQ(g->originalVertex(CGPoint(1, 1)).z, 1.f);
    lift(2);
    g->reuse();
    EXPECT_EQ(g->originalVertex(CGPoint(1, 1)).z, 2.f);
    lift(3);
    g->reuse();  // used up
    EXPECT_EQ(g->originalVertex(CGPoint(1, 1)).z, 2.f);
    EXPECT_EQ(g->reuseGrid(), 0);

    CCTiledGrid3D* t = CCTiledGrid3D::gridWithSize(CGSize(1, 1), texture(32, 32, CGSize(32, 32)), false);
    ccQuad3 q = t->tile(CGPoint(0, 0));
    q.tr.z = 4;
    t->setTile(CGPoint(0, 0), q);
    t->reuse();
    EXPECT_EQ(t->originalTile(CGPoint(0, 0)).tr.z, 0.f);
    t->setReuseGrid(1);
    t->reuse();
    EXPECT_EQ(t->originalTile(CGPoint(0, 0)).tr.z, 4.f);
}

TEST_F(GridTest, WindowSizedTextureFollowsTheView) {
    // The headless view is 48 × 32 and 16-bit: a 64 × 32 RGB565 texture with content 48 × 32.
    CCGrid3D* g = CCGrid3D::gridWithSize(CGSize(4, 2));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->texture()->pixelsWide(), 64u);
    EXPECT_EQ(g->texture()->pixelsHigh(), 32u);
    EXPECT_EQ(g->texture()->pixelFormat(), kCCTexture2DPixelFormat_RGB565);
    EXPECT_EQ(g->texture()->contentSizeInPixels(), CGSize(48, 32));
    EXPECT_EQ(g->step().x, 12.f);
    EXPECT_FLOAT_EQ(g->texCoordinates()[4 * 3 * 2], 48.f / 64);  // vertex (4, 0): u at the right edge
    const std::string d = g->description();
    EXPECT_EQ(d.rfind("<CCGrid3D = 0x", 0), 0u) << d;
    EXPECT_EQ(d.substr(d.size() - 20), " | Dimensions = 4x2>") << d;
}

TEST(GridWindowTest, FourEightyByThreeTwentyGivesFiveTwelveSquare) {
    HeadlessView view(480, 320);
    ASSERT_TRUE(view);
    AutoreleasePool pool;
    CCTiledGrid3D* g = CCTiledGrid3D::gridWithSize(CGSize(16, 12));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->texture()->pixelsWide(), 512u);
    EXPECT_EQ(g->texture()->pixelsHigh(), 512u);
    EXPECT_FLOAT_EQ(g->tile(CGPoint(15, 0)).br.x, 480.f);
    EXPECT_FLOAT_EQ(g->texCoordinates()[15 * 12 * 8 + 2], 480.f / 512);
    EXPECT_NE(g->description().find("| Dimensions = 16x12>"), std::string::npos);
}

TEST_F(GridTest, SizesBeyondSixteenBitIndicesAreRefused) {
    struct Case {
        CGSize size;
        bool tiled;
        bool fits;
    };
    const Case cases[] = {
        {{255, 255}, false, true},   // 256 × 256 = 65536 vertices
        {{256, 255}, false, false},  // 257 × 256
        {{255, 256}, false, false},
        {{128, 128}, true, true},  // 4 × 16384 corners
        {{129, 128}, true, false},
        {{1, 1}, false, true},
        {{0, 4}, false, false},
        {{4, 0.5f}, true, false},
        {{NAN, 2}, false, false},
        {{INFINITY, 2}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " tiled " << c.tiled);
        EXPECT_EQ(CCGridBase::fitsIndices(c.size, c.tiled), c.fits);
    }
    CCTexture2D* tex = texture(32, 32, CGSize(32, 32));
    EXPECT_NE(CCGrid3D::gridWithSize(CGSize(255, 255), tex, false), nullptr);
    EXPECT_EQ(CCGrid3D::gridWithSize(CGSize(256, 255), tex, false), nullptr);
    EXPECT_EQ(CCTiledGrid3D::gridWithSize(CGSize(129, 128), tex, false), nullptr);
}

TEST_F(GridTest, BaseClassOperationsAreAbstract) {
    Ref<CCGridBase> g = Ref<CCGridBase>::adopt(new CCGridBase());
    EXPECT_EQ(raisedBy([&] { g->initWithSize(CGSize(1, 1), texture(32, 32, CGSize(32, 32)), false); }),
              "GridBase / Abstract class needs implementation");
    EXPECT_EQ(raisedBy([&] { g->blit(); }), "GridBase / Abstract class needs implementation");
    EXPECT_EQ(raisedBy([&] { g->reuse(); }), "GridBase / Abstract class needs implementation");
}

TEST_F(GridTest, IncompleteFramebufferRaisesAndRestoresTheBinding) {
    GLint before = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    Ref<CCGrid3D> g = Ref<CCGrid3D>::adopt(new CCGrid3D());
    // No texture to attach: the framebuffer has no colour attachment.
    EXPECT_EQ(raisedBy([&] { g->initWithSize(CGSize(1, 1), nullptr, false); }),
              "Frame Grabber / Could not attach texture to framebuffer");
    GLint after = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, before);
}

TEST_F(GridTest, DeactivatingReappliesTheProjection) {
    CCGrid3D* g = CCGrid3D::gridWithSize(CGSize(1, 1));
    ASSERT_NE(g, nullptr);
    g->set2DProjection();  // a pixel projection with a depth range of ±1
    kmMat4 gridProjection;
    ccMatrixGet(CC_GL_PROJECTION, &gridProjection);
    g->setActive(false);  // already inactive: the director's projection comes back all the same
    kmMat4 restored;
    ccMatrixGet(CC_GL_PROJECTION, &restored);
    EXPECT_NE(gridProjection.mat[10], restored.mat[10]);
    CCDirector::sharedDirector()->setProjection(kCCDirectorProjection2D);
    kmMat4 director;
    ccMatrixGet(CC_GL_PROJECTION, &director);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(restored.mat[i], director.mat[i]);
}

namespace {

// A scene with one sprite covering the 48 × 32 window, showing the quadrant picture.
class GridDrawTest : public GridViewTest {
protected:
    void SetUp() override {
        GridViewTest::SetUp();
        scene = CCScene::node();
        sprite = CCSprite::spriteWithTexture(obeltest::quadrantTexture(48, 32));
        sprite->setPosition(CGPoint(24, 16));
        scene->addChild(sprite);
    }
    platform::Image frame() {
        view.frame(scene);
        return view.view->readPixels();
    }
    static bool near(const uint8_t* a, const uint8_t* b, int tol) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > tol) return false;
        return true;
    }
    CCScene* scene = nullptr;
    CCSprite* sprite = nullptr;
};

}  // namespace

TEST_F(GridDrawTest, IdentityGridDrawsThePlainPicture) {
    const platform::Image plain = frame();
    CCGrid3D* g = CCGrid3D::gridWithSize(CGSize(6, 4));
    ASSERT_NE(g, nullptr);
    sprite->setGrid(g);
    g->setActive(true);
    const platform::Image gridded = frame();
    int off = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (!near(plain.pixel(x, y), gridded.pixel(x, y), 8)) ++off;
    EXPECT_EQ(off, 0);
    // Inactive again: drawn plainly, the grid still on the node.
    g->setActive(false);
    const platform::Image after = frame();
    EXPECT_TRUE(near(after.pixel(2, 2), plain.pixel(2, 2), 0));
    EXPECT_EQ(sprite->grid(), g);
    obeltest::writeShot(gridded, "grid_identity.png");
}

TEST_F(GridDrawTest, MovedVerticesWarpThePicture) {
    const platform::Image plain = frame();
    CCGrid3D* g = CCGrid3D::gridWithSize(CGSize(1, 1));
    ASSERT_NE(g, nullptr);
    sprite->setGrid(g);
    g->setActive(true);
    // Mirror the picture by swapping the mesh's columns.
    for (float j : {0.f, 1.f}) {
        ccVertex3F left = g->vertex(CGPoint(0, j)), right = g->vertex(CGPoint(1, j));
        std::swap(left.x, right.x);
        g->setVertex(CGPoint(0, j), left);
        g->setVertex(CGPoint(1, j), right);
    }
    const platform::Image mirrored = frame();
    // Top-left (red) now shows the top-right's green, and the other way round.
    EXPECT_TRUE(near(mirrored.pixel(4, 4), plain.pixel(43, 4), 8));
    EXPECT_TRUE(near(mirrored.pixel(43, 27), plain.pixel(4, 27), 8));
    EXPECT_FALSE(near(mirrored.pixel(4, 4), plain.pixel(4, 4), 8));
}

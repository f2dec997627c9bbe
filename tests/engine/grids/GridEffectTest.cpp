// The vertex and tile effects' figures at chosen times, on grids over a 480 × 320 picture (steps of
// 120 × 80 on a 4 × 4 grid), with the random source injected where an effect draws from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "GridsTestSupport.h"
#include "actions/CCActionGrid3D.h"
#include "actions/CCActionTiledGrid.h"
#include "support/ccRandom.h"

using namespace gridstest;

namespace {

constexpr float kPi = 3.1415927f;

class GridEffectTest : public GridViewTest {
protected:
    void TearDown() override {
        ccResetRandomSource();
        GridViewTest::TearDown();
    }
    // A node carrying an active grid over a picture of `content` points that the next effect takes
    // over (so the effect works on this picture size, not the window's).
    template <class G>
    G* install(CCNode* n, CGSize gridSize, CGSize content = CGSize(480, 320)) {
        G* g = G::gridWithSize(gridSize, texture(512, 512, content), false);
        n->setGrid(g);
        g->setActive(true);
        g->setReuseGrid(1);
        return g;
    }
    // Starts the effect on a fresh node over its own grid and applies progress t.
    CCGrid3D* run3D(CCGrid3DAction* a, float t, CGSize content = CGSize(480, 320)) {
        CCNode* n = CCNode::node();
        CCGrid3D* g = install<CCGrid3D>(n, a->gridSize(), content);
        a->startWithTarget(n);
        a->update(t);
        return g;
    }
    CCTiledGrid3D* runTiled(CCTiledGrid3DAction* a, float t, CGSize content = CGSize(480, 320)) {
        CCNode* n = CCNode::node();
        CCTiledGrid3D* g = install<CCTiledGrid3D>(n, a->gridSize(), content);
        a->startWithTarget(n);
        a->update(t);
        return g;
    }
    // Injects a source answering 0, 1, 2, … and recording every seed.
    void countingRandom() {
        ccSetRandomSource([this] { return next++; }, [this](unsigned int s) {
            seeds.push_back(s);
            next = s;
        });
    }
    long next = 0;
    std::vector<unsigned int> seeds;
};

bool quadIs(const ccQuad3& q, const ccQuad3& e, float tol = 1e-3f) {
    const ccVertex3F* a[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    const ccVertex3F* b[4] = {&e.bl, &e.br, &e.tl, &e.tr};
    for (int k = 0; k < 4; ++k)
        if (std::fabs(a[k]->x - b[k]->x) > tol || std::fabs(a[k]->y - b[k]->y) > tol ||
            std::fabs(a[k]->z - b[k]->z) > tol)
            return false;
    return true;
}

ccQuad3 cell(float x1, float y1, float w, float h) {
    return ccQuad3{{x1, y1, 0}, {x1 + w, y1, 0}, {x1, y1 + h, 0}, {x1 + w, y1 + h, 0}};
}

}  // namespace

// One row per figure: the effect, the progress, the grid point and where that vertex must be.
TEST_F(GridEffectTest, VertexEffectsAtChosenTimes) {
    struct Case {
        const char* what;
        std::function<CCGrid3DAction*()> make;
        float t;
        CGPoint point;
        ccVertex3F expected;
        CGSize content = CGSize(480, 320);
    };
    const float flipDx = 480 - 480 * cosf(kPi * 0.5f * 0.5f);
    const float twirlA = 2 * cosf(1.5707964f + 0.25f * kPi * 1 * 2) * (5 * 0.1f);
    const Case cases[] = {
        {"waves3D t=0 lifts by sin((x+y)/100)", [] { return CCWaves3D::actionWithDuration(1, CGSize(4, 4), 1, 10); }, 0,
         {1, 1}, {120, 80, sinf((120 + 80) * 0.01f) * 10}},
        {"waves3D t=0.25", [] { return CCWaves3D::actionWithDuration(1, CGSize(4, 4), 1, 10); }, 0.25f, {2, 0},
         {240, 0, sinf(0.25f * kPi * 2 + 2.4f) * 10}},
        {"waves3D amplitude rate 0",
         [] {
             auto* w = CCWaves3D::actionWithDuration(1, CGSize(4, 4), 1, 10);
             w->setAmplitudeRate(0);
             return w;
         },
         0.3f, {3, 2}, {360, 160, 0}},
        {"ripple at the centre", [] { return CCRipple3D::actionWithDuration(1, CGSize(4, 4), CGPoint(240, 160), 100, 1, 10); },
         0, {2, 2}, {240, 160, sinf(100 * 0.1f) * 10}},
        {"ripple exactly at the radius", [] { return CCRipple3D::actionWithDuration(1, CGSize(4, 4), CGPoint(240, 160), 120, 1, 10); },
         0.4f, {3, 2}, {360, 160, 0}},
        {"ripple inside", [] { return CCRipple3D::actionWithDuration(1, CGSize(4, 4), CGPoint(240, 160), 120, 1, 10); },
         0, {2, 1}, {240, 80, (40.f / 120) * (40.f / 120) * (sinf(4.f) * 10)}},
        {"liquid inner vertex", [] { return CCLiquid::actionWithDuration(1, CGSize(4, 4), 1, 10); }, 0.25f, {1, 1},
         {120 + sinf(1.2f + kPi / 2) * 10, 80 + sinf(kPi / 2 + 0.8f) * 10, 0}},
        {"liquid border stays", [] { return CCLiquid::actionWithDuration(1, CGSize(4, 4), 1, 10); }, 0.25f, {0, 2},
         {0, 160, 0}},
        {"liquid one cell wide", [] { return CCLiquid::actionWithDuration(1, CGSize(1, 4), 1, 10); }, 0.25f, {1, 2},
         {480, 160, 0}},
        {"waves both: y from the displaced x", [] { return CCWaves::actionWithDuration(1, CGSize(4, 4), 1, 10, true, true); },
         0, {1, 1}, {120 + sinf(0.8f) * 10, 80 + sinf((120 + sinf(0.8f) * 10) * 0.01f) * 10, 0}},
        {"waves horizontal only", [] { return CCWaves::actionWithDuration(1, CGSize(4, 4), 1, 10, true, false); }, 0,
         {1, 1}, {120, 80 + sinf(1.2f) * 10, 0}},
        {"waves vertical only", [] { return CCWaves::actionWithDuration(1, CGSize(4, 4), 1, 10, false, true); }, 0,
         {1, 1}, {120 + sinf(0.8f) * 10, 80, 0}},
        {"twirl grid centre does not turn", [] { return CCTwirl::actionWithDuration(1, CGSize(4, 4), CGPoint(100, 100), 1, 5); },
         0.25f, {2, 2}, {240, 160, 0}},
        {"twirl two cells out", [] { return CCTwirl::actionWithDuration(1, CGSize(4, 4), CGPoint(100, 100), 1, 5); },
         0.25f, {4, 2},
         {100 + cosf(twirlA) * 380 + sinf(twirlA) * 60, 100 + cosf(twirlA) * 60 - sinf(twirlA) * 380, 0}},
        {"flipX3D t=0.5 column A", [] { return CCFlipX3D::actionWithDuration(1); }, 0.5f, {0, 1}, {flipDx, 320, 120}},
        {"flipX3D t=0.5 column B", [] { return CCFlipX3D::actionWithDuration(1); }, 0.5f, {1, 0}, {480 - flipDx, 0, -120}},
        {"flipX3D t=0", [] { return CCFlipX3D::actionWithDuration(1); }, 0, {1, 1}, {480, 320, 0}},
        {"flipY3D t=0.5 row A", [] { return CCFlipY3D::actionWithDuration(1); }, 0.5f, {1, 0},
         {480, 320 - 320 * cosf(kPi * 0.25f), 80}},
        {"flipY3D t=0.5 row B", [] { return CCFlipY3D::actionWithDuration(1); }, 0.5f, {0, 1},
         {0, 320 - (320 - 320 * cosf(kPi * 0.25f)), -80}},
        {"page turn t=0 keeps x and y, z 0.5", [] { return CCPageTurn3D::actionWithDuration(1, CGSize(4, 4)); }, 0,
         {3, 1}, {360, 80, 0.5f}},
        {"page turn t=1 stands edge-on", [] { return CCPageTurn3D::actionWithDuration(1, CGSize(4, 4)); }, 1, {4, 4},
         {0, sqrtf(480 * 480 + 701.25f * 701.25f) - 381.25f, 0.5f}},  // apex at -500 × 0.75² − 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCGrid3D* g = run3D(c.make(), c.t, c.content);
        EXPECT_TRUE(vertexIs(g->vertex(c.point), c.expected.x, c.expected.y, c.expected.z, 1e-3f));
    }
}

TEST_F(GridEffectTest, PageTurnIsFiniteAllTheWay) {
    for (float t : {0.f, 0.1f, 0.5f, 0.9f, 0.999f, 1.f}) {
        SCOPED_TRACE(t);
        CCGrid3D* g = run3D(CCPageTurn3D::actionWithDuration(1, CGSize(8, 8)), t);
        for (const ccVertex3F& v : g->vertices()) {
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            EXPECT_GE(v.z, 0.5f);
        }
    }
}

TEST_F(GridEffectTest, LensIsComputedOnceUntilItMoves) {
    auto* lens = CCLens3D::actionWithDuration(1, CGSize(4, 4), CGPoint(240, 160), 100);
    EXPECT_EQ(lens->lensEffect(), 0.7f);
    CCGrid3D* g = run3D(lens, 0);
    const float n = 100 * expf(0.7f * logf(0.2f));
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(2, 1)), 240, 80, n * 0.7f, 1e-3f));
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(2, 2)), 240, 160, 0));  // at the lens position: d = 0
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(0, 0)), 0, 0, 0));      // outside the radius
    g->setVertex(CGPoint(2, 1), ccVertex3F{240, 80, 99});
    lens->update(0.5f);
    lens->setPosition(CGPoint(240, 160));  // the same position: still not recomputed
    lens->setLensEffect(0.5f);             // nor after a new lens effect
    lens->update(0.6f);
    EXPECT_EQ(g->vertex(CGPoint(2, 1)).z, 99.f);
    lens->setPosition(CGPoint(240, 170));
    lens->update(0.7f);
    const float p = (100 - 90.f) / 100;
    EXPECT_NEAR(g->vertex(CGPoint(2, 1)).z, 100 * expf(0.5f * logf(p)) * 0.5f, 1e-3f);
}

TEST_F(GridEffectTest, FlipNeedsAOneCellGrid) {
    Ref<CCFlipX3D> flip = Ref<CCFlipX3D>::adopt(new CCFlipX3D());
    EXPECT_EQ(raisedBy([&] { flip->initWithSize(CGSize(2, 1), 1); }), "FlipX3D / Grid size must be (1,1)");
    Ref<CCFlipY3D> flipY = Ref<CCFlipY3D>::adopt(new CCFlipY3D());
    EXPECT_EQ(raisedBy([&] { flipY->initWithSize(CGSize(1, 2), 1); }), "FlipX3D / Grid size must be (1,1)");
    EXPECT_TRUE(flip->initWithSize(CGSize(1, 1), 1));
    EXPECT_EQ(CCFlipY3D::actionWithDuration(2)->gridSize(), CGSize(1, 1));
}

TEST_F(GridEffectTest, ShakyDrawsFromTheRandomSource) {
    countingRandom();
    CCGrid3D* g = run3D(CCShaky3D::actionWithDuration(1, CGSize(2, 2), 3, true), 0.5f);
    // Vertex (0, 0) draws 0, 1, 2: offsets (r mod 6) − 3; vertex (0, 1) draws 3, 4, 5.
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(0, 0)), -3, -2, -1));
    EXPECT_TRUE(vertexIs(g->vertex(CGPoint(0, 1)), 0, 160 + 1, 2));
    EXPECT_EQ(next, 27);  // 9 vertices × 3 draws
    next = 0;
    CCGrid3D* flat = run3D(CCShaky3D::actionWithDuration(1, CGSize(2, 2), 3, false), 0.5f);
    EXPECT_TRUE(vertexIs(flat->vertex(CGPoint(0, 0)), -3, -2, 0));
    EXPECT_EQ(next, 18);
    next = 0;
    CCGrid3D* none = run3D(CCShaky3D::actionWithDuration(1, CGSize(2, 2), 0, true), 0.5f);  // range 0: guarded
    EXPECT_TRUE(vertexIs(none->vertex(CGPoint(1, 1)), 240, 160, 0));
    EXPECT_EQ(next, 0);
}

// ---- Tiles -----------------------------------------------------------------------------------------

TEST_F(GridEffectTest, FadingTilesAtChosenTimes) {
    // 16 × 12 tiles of 30 × 30 over 480 × 360.
    const CGSize grid(16, 12), content(480, 360);
    struct Case {
        const char* what;
        std::function<CCTiledGrid3DAction*()> make;
        float t;
        CGPoint tile;
        ccQuad3 expected;
    };
    auto shrunk = [](float i, float j, float d) {
        const float dx = 30 * 0.5f * (1 - d), dy = 30 * 0.5f * (1 - d);
        ccQuad3 q = cell(i * 30, j * 30, 30, 30);
        q.bl.x += dx, q.bl.y += dy, q.br.x -= dx, q.br.y += dy;
        q.tl.x += dx, q.tl.y -= dy, q.tr.x -= dx, q.tr.y -= dy;
        return q;
    };
    auto squeezed = [](float i, float j, float d) {
        const float dy = 30 * 0.5f * (1 - d);
        ccQuad3 q = cell(i * 30, j * 30, 30, 30);
        q.bl.y += dy, q.br.y += dy, q.tl.y -= dy, q.tr.y -= dy;
        return q;
    };
    auto tr = [&] { return CCFadeOutTRTiles::actionWithDuration(1, grid); };
    auto bl = [&] { return CCFadeOutBLTiles::actionWithDuration(1, grid); };
    auto up = [&] { return CCFadeOutUpTiles::actionWithDuration(1, grid); };
    auto down = [&] { return CCFadeOutDownTiles::actionWithDuration(1, grid); };
    const Case cases[] = {
        {"TR t=0: whole", tr, 0, {15, 11}, cell(450, 330, 30, 30)},
        {"TR t=0: origin whole", tr, 0, {0, 0}, cell(0, 0, 30, 30)},
        {"TR t=1: origin off", tr, 1, {0, 0}, ccQuad3{}},
        {"TR t=1: top right shrunk", tr, 1, {15, 11}, shrunk(15, 11, powf(26.f / 28, 6))},
        {"TR t=0.5: at the front", tr, 0.5f, {5, 3}, shrunk(5, 3, powf(8.f / 14, 6))},
        {"TR t=0.5: beyond the front whole", tr, 0.5f, {10, 5}, cell(300, 150, 30, 30)},
        {"BL t=0: top right whole", bl, 0, {15, 11}, cell(450, 330, 30, 30)},
        {"BL t=0.5: top right shrunk", bl, 0.5f, {15, 11}, shrunk(15, 11, powf(14.f / 26, 6))},
        {"BL t=1: everything but the origin off", bl, 1, {3, 0}, ccQuad3{}},
        {"BL t=1: origin whole", bl, 1, {0, 0}, cell(0, 0, 30, 30)},
        {"up t=0.5: bottom row off", up, 0.5f, {3, 0}, ccQuad3{}},
        {"up t=0.5: squeezed vertically", up, 0.5f, {3, 3}, squeezed(3, 3, powf(3.f / 6, 6))},
        {"up t=0.5: row 6 whole", up, 0.5f, {3, 6}, cell(90, 180, 30, 30)},
        {"down t=1: bottom row whole", down, 1, {7, 0}, cell(210, 0, 30, 30)},
        {"down t=1: others off", down, 1, {7, 5}, ccQuad3{}},
        {"down t=0.5: squeezed", down, 0.5f, {2, 9}, squeezed(2, 9, powf(6.f / 9, 6))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCTiledGrid3D* g = runTiled(c.make(), c.t, content);
        EXPECT_TRUE(quadIs(g->tile(c.tile), c.expected));
    }
}

TEST_F(GridEffectTest, TurnOffTilesFollowsTheShuffledOrder) {
    countingRandom();
    auto* off = CCTurnOffTiles::actionWithDuration(1, CGSize(4, 3), 5u);
    CCTiledGrid3D* g = runTiled(off, 0.5f);
    ASSERT_EQ(seeds, (std::vector<unsigned int>{5}));
    const std::vector<unsigned int> order = off->tilesOrder();
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(std::set<unsigned int>(order.begin(), order.end()).size(), 12u);
    // Shuffled from the last element down with draws 5, 6, …: element 11 swaps with 5 mod 12.
    std::vector<unsigned int> expected(12);
    for (unsigned int k = 0; k < 12; ++k) expected[k] = k;
    long r = 5;
    for (int k = 11; k >= 0; --k) std::swap(expected[k], expected[r++ % (k + 1)]);
    EXPECT_EQ(order, expected);
    auto tileOf = [](unsigned int n) { return CGPoint(static_cast<float>(n / 3), static_cast<float>(n % 3)); };
    for (unsigned int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const ccQuad3 q = g->tile(tileOf(order[k]));
        EXPECT_TRUE(quadIs(q, k < 6 ? ccQuad3{} : g->originalTile(tileOf(order[k]))));
    }
    off->update(1);
    for (const ccQuad3& q : g->vertices()) EXPECT_TRUE(quadIs(q, ccQuad3{}));
    off->update(0);
    for (size_t i = 0; i < g->vertices().size(); ++i) EXPECT_TRUE(quadIs(g->vertices()[i], g->originalVertices()[i]));
}

TEST_F(GridEffectTest, ShuffleSeedsUnlessAllOnes) {
    countingRandom();
    next = 100;
    auto* keep = CCShuffleTiles::actionWithDuration(1, CGSize(3, 2), 0xFFFFFFFFu);
    runTiled(keep, 0);
    EXPECT_TRUE(seeds.empty());  // continues the sequence: draws 100 …
    std::vector<unsigned int> expected = {0, 1, 2, 3, 4, 5};
    long r = 100;
    for (int k = 5; k >= 0; --k) std::swap(expected[k], expected[r++ % (k + 1)]);
    EXPECT_EQ(keep->tilesOrder(), expected);

    auto* seeded = CCShuffleTiles::actionWithDuration(1, CGSize(3, 2), 9u);
    CCTiledGrid3D* g = runTiled(seeded, 1);
    EXPECT_EQ(seeds, (std::vector<unsigned int>{9}));
    // At t = 1 every tile stands in the cell of its partner, in whole points.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const unsigned int n = seeded->tilesOrder()[static_cast<size_t>(i) * 2 + j];
            const ccQuad3 q = g->tile(CGPoint(static_cast<float>(i), static_cast<float>(j)));
            EXPECT_FLOAT_EQ(q.bl.x, static_cast<float>(n / 2) * 160);
            EXPECT_FLOAT_EQ(q.bl.y, static_cast<float>(n % 2) * 160);
        }
    // Halfway a travel of one cell (160 points) is 80; of a third of a cell the integer part counts.
    seeded->update(0.5f);
    const ccTilePlacement& p = seeded->tiles()[0];
    EXPECT_FLOAT_EQ(g->tile(CGPoint(0, 0)).bl.x, static_cast<float>(static_cast<int>(p.travel.width * 0.5f * 160)));
}

TEST_F(GridEffectTest, SplitRowsAndColumnsSlideByTheWindowInPixels) {
    // The window is 48 × 32 pixels.
    auto* rows = CCSplitRows::actionWithDuration(1, 3u);
    CCTiledGrid3D* g = runTiled(rows, 1, CGSize(480, 300));
    ASSERT_EQ(g->gridSize(), CGSize(1, 3));
    EXPECT_TRUE(quadIs(g->tile(CGPoint(0, 0)), cell(-48, 0, 480, 100)));
    EXPECT_TRUE(quadIs(g->tile(CGPoint(0, 1)), cell(48, 100, 480, 100)));
    EXPECT_TRUE(quadIs(g->tile(CGPoint(0, 2)), cell(-48, 200, 480, 100)));
    auto* cols = CCSplitCols::actionWithDuration(1, 3u);
    CCTiledGrid3D* c = runTiled(cols, 0.5f, CGSize(300, 320));
    ASSERT_EQ(c->gridSize(), CGSize(3, 1));
    EXPECT_TRUE(quadIs(c->tile(CGPoint(0, 0)), cell(0, -16, 100, 320)));
    EXPECT_TRUE(quadIs(c->tile(CGPoint(1, 0)), cell(100, 16, 100, 320)));
}

TEST_F(GridEffectTest, JumpAndWaveTiles) {
    CCTiledGrid3D* g = runTiled(CCJumpTiles3D::actionWithDuration(1, CGSize(4, 4), 1, 10), 0);
    EXPECT_FLOAT_EQ(g->tile(CGPoint(0, 0)).tr.z, 0);
    EXPECT_NEAR(g->tile(CGPoint(1, 0)).bl.z, sinf(kPi) * 10, 1e-6f);  // almost 0
    g = runTiled(CCJumpTiles3D::actionWithDuration(1, CGSize(4, 4), 1, 10), 0.25f);
    EXPECT_NEAR(g->tile(CGPoint(2, 2)).tl.z, 10, 1e-4f);   // even: sin(pi/2)
    EXPECT_NEAR(g->tile(CGPoint(2, 1)).br.z, -10, 1e-4f);  // odd: sin(3pi/2)

    auto* waves = CCWavesTiles3D::actionWithDuration(1, CGSize(4, 4), 2, 6);
    g = runTiled(waves, 0);
    const float h = sinf((120 + 80) * 0.01f) * 6;
    const ccQuad3 q = g->tile(CGPoint(1, 1));
    for (float z : {q.bl.z, q.br.z, q.tl.z, q.tr.z}) EXPECT_FLOAT_EQ(z, h);  // flat plates
    waves->setAmplitudeRate(0.5f);
    waves->update(0.125f);  // phase 0.125 × pi × 2 × 2 = pi/2
    EXPECT_NEAR(g->tile(CGPoint(1, 1)).tr.z, sinf(2.f + kPi / 2) * 3, 1e-4f);
}

TEST_F(GridEffectTest, ShakyAndShatteredTiles) {
    countingRandom();
    CCTiledGrid3D* g = runTiled(CCShakyTiles3D::actionWithDuration(1, CGSize(2, 2), 4, true), 0.5f);
    // Tile (0, 0): x of the four corners from draws 0..3, y from 4..7, z from 8..11 (r mod 8 − 4).
    const ccQuad3 q = g->tile(CGPoint(0, 0));
    EXPECT_TRUE(vertexIs(q.bl, -4, 0, -4));          // draws 0, 4, 8
    EXPECT_TRUE(vertexIs(q.br, 240 - 3, 1, -3));     // draws 1, 5, 9
    EXPECT_TRUE(vertexIs(q.tr, 240 - 1, 160 + 3, -1));  // draws 3, 7, 11
    EXPECT_EQ(next, 48);

    next = 0;
    auto* shatter = CCShatteredTiles3D::actionWithDuration(1, CGSize(2, 2), 4, false);
    CCTiledGrid3D* first = runTiled(shatter, 0.1f);
    EXPECT_EQ(next, 32);
    const ccQuad3 shattered = first->tile(CGPoint(1, 1));
    shatter->update(0.9f);  // once only
    EXPECT_TRUE(quadIs(first->tile(CGPoint(1, 1)), shattered));
    CCTiledGrid3D* second = runTiled(shatter, 0.5f);  // the same object again: nothing
    EXPECT_TRUE(quadIs(second->tile(CGPoint(1, 1)), second->originalTile(CGPoint(1, 1))));
    EXPECT_EQ(next, 32);
}

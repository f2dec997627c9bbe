// Grid actions: installing, replacing and reusing a node's grid, the reuse errors, stopping a grid,
// the amplitude wrappers' factors and their protocol errors, and reads without a grid.
#include <gtest/gtest.h>

#include "GridsTestSupport.h"
#include "actions/CCActionGrid3D.h"
#include "actions/CCActionTiledGrid.h"

using namespace gridstest;

namespace {

class GridActionTest : public GridViewTest {
protected:
    void SetUp() override {
        GridViewTest::SetUp();
        node = CCNode::node();
        node->setContentSize(CGSize(48, 32));
    }
    CCGridBase* gridOf(CCNode* n) { return dynamic_cast<CCGridBase*>(n->grid()); }
    CCNode* node = nullptr;
};

}  // namespace

TEST_F(GridActionTest, StartInstallsAnActiveGridOfTheActionsKind) {
    auto* waves = CCWaves3D::actionWithDuration(1, CGSize(4, 2), 1, 10);
    waves->startWithTarget(node);
    auto* g3 = dynamic_cast<CCGrid3D*>(node->grid());
    ASSERT_NE(g3, nullptr);
    EXPECT_TRUE(g3->active());
    EXPECT_EQ(g3->gridSize(), CGSize(4, 2));

    // A second effect without reuse: a new grid, the old one switched off.
    Ref<CCGridBase> first(g3);
    auto* tiles = CCShakyTiles3D::actionWithDuration(1, CGSize(3, 3), 2, false);
    tiles->startWithTarget(node);
    auto* tiled = dynamic_cast<CCTiledGrid3D*>(node->grid());
    ASSERT_NE(tiled, nullptr);
    EXPECT_TRUE(tiled->active());
    EXPECT_FALSE(first->active());
    // A finished effect leaves its grid on and active.
    tiles->update(1);
    tiles->stop();
    EXPECT_EQ(node->grid(), tiled);
    EXPECT_TRUE(tiled->active());
}

TEST_F(GridActionTest, ReuseContinuesFromTheShapeLeftBehind) {
    auto* first = CCWaves3D::actionWithDuration(1, CGSize(4, 2), 1, 10);
    first->startWithTarget(node);
    first->update(0.25f);
    CCGridBase* g = gridOf(node);
    const float lifted = static_cast<CCGrid3D*>(g)->vertex(CGPoint(2, 1)).z;
    ASSERT_NE(lifted, 0.f);
    CCReuseGrid::actionWithTimes(1)->startWithTarget(node);
    EXPECT_EQ(g->reuseGrid(), 1);
    auto* second = CCWaves3D::actionWithDuration(1, CGSize(4, 2), 1, 0);
    second->startWithTarget(node);
    EXPECT_EQ(gridOf(node), g);  // taken over, not replaced
    EXPECT_EQ(g->reuseGrid(), 0);
    EXPECT_EQ(static_cast<CCGrid3D*>(g)->originalVertex(CGPoint(2, 1)).z, lifted);
    // Without reuse the next effect starts from a flat mesh on a new grid.
    CCWaves3D::actionWithDuration(1, CGSize(4, 2), 1, 0)->startWithTarget(node);
    EXPECT_NE(gridOf(node), g);
    EXPECT_EQ(static_cast<CCGrid3D*>(gridOf(node))->originalVertex(CGPoint(2, 1)).z, 0.f);
}

TEST_F(GridActionTest, ReuseOfAnUnfitGridRaises) {
    struct Case {
        const char* what;
        CCGridAction* next;
        bool deactivate;
    };
    const Case cases[] = {
        {"other size", CCWaves3D::actionWithDuration(1, CGSize(4, 3), 1, 1), false},
        {"other kind", CCShakyTiles3D::actionWithDuration(1, CGSize(4, 2), 1, false), false},
        {"inactive", CCWaves3D::actionWithDuration(1, CGSize(4, 2), 1, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCNode* n = CCNode::node();
        CCLiquid::actionWithDuration(1, CGSize(4, 2), 1, 1)->startWithTarget(n);
        gridOf(n)->setReuseGrid(1);
        if (c.deactivate) gridOf(n)->setActive(false);
        EXPECT_EQ(raisedBy([&] { c.next->startWithTarget(n); }), "GridBase / Cannot reuse grid");
    }
    // A subclass of the grid kind passes the kind test; the same size and kind is taken over.
    CCNode* n = CCNode::node();
    CCFlipX3D::actionWithDuration(1)->startWithTarget(n);
    gridOf(n)->setReuseGrid(1);
    EXPECT_EQ(raisedBy([&] { CCFlipY3D::actionWithDuration(1)->startWithTarget(n); }), "");
}

TEST_F(GridActionTest, StopGridAndReuseGridActOnlyOnActiveGrids) {
    CCNode* bare = CCNode::node();
    CCStopGrid::action()->startWithTarget(bare);  // no grid: nothing happens
    CCReuseGrid::actionWithTimes(3)->startWithTarget(bare);
    EXPECT_EQ(bare->grid(), nullptr);

    CCWaves3D::actionWithDuration(1, CGSize(2, 2), 1, 1)->startWithTarget(node);
    CCGridBase* g = gridOf(node);
    CCReuseGrid::actionWithTimes(2)->startWithTarget(node);
    EXPECT_EQ(g->reuseGrid(), 2);
    CCStopGrid::action()->startWithTarget(node);
    EXPECT_FALSE(g->active());
    EXPECT_EQ(node->grid(), g);  // the grid stays on the node
    CCReuseGrid::actionWithTimes(5)->startWithTarget(node);
    EXPECT_EQ(g->reuseGrid(), 2);  // inactive: unchanged
    CCStopGrid::action()->startWithTarget(node);
    EXPECT_FALSE(g->active());
}

TEST_F(GridActionTest, AmplitudeFactors) {
    struct Case {
        const char* kind;
        float rate, t, factor;
    };
    const Case cases[] = {
        {"accelDeccel", 1, 0, 0},      {"accelDeccel", 1, 0.25f, 0.5f}, {"accelDeccel", 1, 0.5f, 1},
        {"accelDeccel", 1, 0.75f, 0.5f}, {"accelDeccel", 1, 1, 0},       {"accelDeccel", 2, 0.25f, 0.25f},
        {"accelDeccel", 2, 0.75f, 0.25f}, {"accel", 1, 0, 0},            {"accel", 1, 1, 1},
        {"accel", 3, 0.5f, 0.125f},     {"deccel", 1, 0, 1},             {"deccel", 1, 1, 0},
        {"deccel", 2, 0.25f, 0.5625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " rate " << c.rate << " t " << c.t);
        auto* effect = CCWaves3D::actionWithDuration(5, CGSize(2, 2), 1, 10);
        CCAmplitudeAction* wrapper = nullptr;
        if (std::string(c.kind) == "accel") {
            wrapper = CCAccelAmplitude::actionWithAction(effect, 1);
        } else if (std::string(c.kind) == "deccel") {
            wrapper = CCDeccelAmplitude::actionWithAction(effect, 1);
        } else {
            wrapper = CCAccelDeccelAmplitude::actionWithAction(effect, 1);
        }
        EXPECT_EQ(wrapper->rate(), 1.f);
        wrapper->setRate(c.rate);
        EXPECT_NEAR(wrapper->amplitudeFactor(c.t), c.factor, 1e-6f);
        // The factor goes to the effect, then the same progress.
        CCNode* n = CCNode::node();
        wrapper->startWithTarget(n);
        wrapper->update(c.t);
        EXPECT_NEAR(effect->amplitudeRate(), c.factor, 1e-6f);
        const float x = 0, y = 0;
        const float expected = sinf(c.t * 3.1415927f * 1 * 2 + (x + y) * 0.01f) * 10 * effect->amplitudeRate();
        EXPECT_NEAR(static_cast<CCGrid3D*>(gridOf(n))->vertex(CGPoint(0, 0)).z, expected, 1e-5f);
    }
}

TEST_F(GridActionTest, AmplitudeReverseAndCopyKeepTheClass) {
    auto* wrapper = CCAccelAmplitude::actionWithAction(CCWaves3D::actionWithDuration(5, CGSize(2, 2), 1, 10), 2);
    wrapper->setRate(3);
    CCAccelAmplitude* reversed = wrapper->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->rate(), 1.f);  // starts again at 1
    EXPECT_EQ(reversed->duration(), 2.f);
    EXPECT_NE(dynamic_cast<CCReverseTime*>(reversed->innerAction()), nullptr);
    Ref<CCAccelAmplitude> copy = Ref<CCAccelAmplitude>::adopt(wrapper->copy());
    EXPECT_EQ(copy->rate(), 3.f);
    EXPECT_NE(dynamic_cast<CCWaves3D*>(copy->innerAction()), nullptr);
    EXPECT_NE(copy->innerAction(), wrapper->innerAction());
}

TEST_F(GridActionTest, ActionsWithoutAmplitudeRaise) {
    auto* plain = CCDelayTime::actionWithDuration(1);
    EXPECT_EQ(raisedBy([&] { plain->setAmplitudeRate(0.5f); }), "IntervalAction (Amplitude) / Abstract class needs implementation");
    EXPECT_EQ(raisedBy([&] { (void)plain->getAmplitudeRate(); }),
              "IntervalAction (Amplitude) / Abstract class needs implementation");
    // Around such an action a wrapper raises at its first update.
    auto* wrapper = CCDeccelAmplitude::actionWithAction(CCDelayTime::actionWithDuration(1), 1);
    wrapper->startWithTarget(node);
    EXPECT_EQ(raisedBy([&] { wrapper->update(0); }), "IntervalAction (Amplitude) / Abstract class needs implementation");
    // Effects without an amplitude raise too.
    EXPECT_EQ(raisedBy([&] { CCFlipX3D::actionWithDuration(1)->setAmplitudeRate(1); }),
              "IntervalAction (Amplitude) / Abstract class needs implementation");
    auto* waves = CCWaves3D::actionWithDuration(1, CGSize(1, 1), 1, 1);
    waves->setAmplitudeRate(0.25f);
    EXPECT_EQ(waves->getAmplitudeRate(), 0.25f);
}

TEST_F(GridActionTest, BareGridActionHasNoGridKind) {
    auto* bare = CCGridAction::actionWithDuration(1, CGSize(2, 2));
    EXPECT_EQ(raisedBy([&] { bare->grid(); }), "GridBase / Abstract class needs implementation");
    EXPECT_EQ(raisedBy([&] { bare->startWithTarget(node); }), "GridBase / Abstract class needs implementation");
}

TEST_F(GridActionTest, ReadsWithoutAGridAnswerZeros) {
    auto* waves = CCWaves3D::actionWithDuration(1, CGSize(2, 2), 1, 1);
    waves->CCActionInterval::startWithTarget(node);  // started without installing a grid
    EXPECT_TRUE(vertexIs(waves->vertex(CGPoint(1, 1)), 0, 0, 0));
    EXPECT_TRUE(vertexIs(waves->originalVertex(CGPoint(1, 1)), 0, 0, 0));
    waves->setVertex(CGPoint(1, 1), ccVertex3F{1, 2, 3});  // dropped
    waves->update(0.5f);
    auto* tiles = CCShakyTiles3D::actionWithDuration(1, CGSize(2, 2), 1, true);
    tiles->CCActionInterval::startWithTarget(node);
    EXPECT_TRUE(vertexIs(tiles->tile(CGPoint(1, 1)).tr, 0, 0, 0));
    EXPECT_TRUE(vertexIs(tiles->originalTile(CGPoint(0, 0)).bl, 0, 0, 0));
    tiles->update(0.5f);
    EXPECT_EQ(node->grid(), nullptr);
}

TEST_F(GridActionTest, CopiesAndReversesKeepParameters) {
    auto* ripple = CCRipple3D::actionWithDuration(2, CGSize(4, 4), CGPoint(10, 20), 30, 3, 40);
    ripple->setAmplitudeRate(0.5f);
    Ref<CCRipple3D> copy = Ref<CCRipple3D>::adopt(ripple->copy());
    EXPECT_EQ(copy->duration(), 2.f);
    EXPECT_EQ(copy->gridSize(), CGSize(4, 4));
    EXPECT_EQ(copy->position(), CGPoint(10, 20));
    EXPECT_EQ(copy->amplitude(), 40.f);
    EXPECT_EQ(copy->amplitudeRate(), 1.f);  // not a creation parameter
    auto* reversed = dynamic_cast<CCReverseTime*>(ripple->reverse());
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->duration(), 2.f);
    Ref<CCSplitRows> rows =
        Ref<CCSplitRows>::adopt(static_cast<CCSplitRows*>(CCSplitRows::actionWithDuration(1, 5u)->copy()));
    EXPECT_EQ(rows->gridSize(), CGSize(1, 5));
    Ref<CCFlipY3D> flip = Ref<CCFlipY3D>::adopt(static_cast<CCFlipY3D*>(CCFlipY3D::actionWithDuration(3)->copy()));
    EXPECT_EQ(flip->duration(), 3.f);
}

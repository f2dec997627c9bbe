// Put-off drawing: a node marked to have its drawing put off is drawn after the run of its gathering
// ancestor's children of one z through which it was reached, under the transform it had there; without a
// gathering ancestor, or inside an active grid, it draws in place; every gathering visit gives its depth
// back. Checked by the order of draw() calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DrawLogNode.h"
#include "math/ccMatrixStack.h"
#include "nodes/CCNode.h"
#include "support/NSObject.h"

namespace putoffdraw {

using Log = obeltest::DrawLog;
using LoggedNode = obeltest::DrawLogNode;

LoggedNode* addTo(CCNode* parent, Log* log, const std::string& name, int z = 0, bool putOff = false) {
    LoggedNode* n = LoggedNode::make(log, name, putOff);
    n->logFreed = parent && dynamic_cast<LoggedNode*>(parent) && static_cast<LoggedNode*>(parent)->logFreed;
    parent->addChild(n, z);
    return n;
}

// A grid stand-in: active or not, it logs where the subtree's drawing starts and ends.
class LoggedGrid : public CCNodeGrid {
public:
    bool init() override { return true; }
    bool active() const override { return isActive; }
    void beforeDraw() override { log->push_back("{"); }
    void afterDraw(CCNode*) override { log->push_back("}"); }
    Log* log = nullptr;
    bool isActive = true;
};

struct Child {
    const char* name;
    int z;
    bool putOff;
};

struct OrderCase {
    const char* what;
    std::vector<Child> children;
    Log expected;  // "G" is the gathering parent's own draw
};

}  // namespace putoffdraw

using namespace putoffdraw;

TEST(PutOffDraw, PutOffChildrenDrawAfterTheirZRunBeforeTheNext) {
    const OrderCase cases[] = {
        {"after its run, before the next z", {{"a", 0, false}, {"b", 0, true}, {"c", 0, false}, {"d", 1, false}},
         {"G", "a", "c", "b", "d"}},
        {"negative z: after the run, before the parent's own draw",
         {{"m", -2, true}, {"n", -2, false}, {"o", -1, false}, {"a", 0, false}},
         {"n", "m", "o", "G", "a"}},
        {"the last negative run, then the parent",
         {{"m", -1, true}, {"n", -1, false}, {"a", 0, true}, {"b", 0, false}, {"c", 2, false}},
         {"n", "m", "G", "b", "a", "c"}},
        {"several put off in one run keep their order",
         {{"a", 0, true}, {"b", 0, true}, {"c", 0, false}, {"d", 0, true}},
         {"G", "c", "a", "b", "d"}},
        {"the last run of all", {{"a", 3, true}, {"b", 3, false}}, {"G", "b", "a"}},
        {"runs of one child each", {{"a", 1, true}, {"b", 2, true}, {"c", 3, false}}, {"G", "a", "b", "c"}},
        {"adjacent runs both with put-off nodes",
         {{"a", 1, true}, {"b", 1, false}, {"c", 2, true}, {"d", 2, false}},
         {"G", "b", "a", "d", "c"}},
        {"negative run next to zero", {{"a", -1, true}, {"b", 0, true}, {"c", 0, false}},
         {"a", "G", "c", "b"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        LoggedNode* g = LoggedNode::make(&log, "G");
        g->setGathersPutOffDraws(true);
        for (const Child& ch : c.children) addTo(g, &log, ch.name, ch.z, ch.putOff);
        g->visit();
        EXPECT_EQ(log, c.expected);
        // The next frame puts them off the same way (nothing left over from the first).
        log.clear();
        g->visit();
        EXPECT_EQ(log, c.expected);
    }
}

TEST(PutOffDraw, WithoutAGatheringAncestorPutOffNodesDrawInPlace) {
    Log log;
    LoggedNode* root = LoggedNode::make(&log, "R");
    LoggedNode* x = addTo(root, &log, "X", 0);
    addTo(x, &log, "x", 0, true);
    addTo(root, &log, "m", -1, true);
    addTo(root, &log, "y", 0, true);
    addTo(root, &log, "z", 0);
    root->visit();
    EXPECT_EQ(log, (Log{"m", "R", "X", "x", "y", "z"}));
}

// A grandchild is put off to the run of the gathering node's child it was reached through, with its
// parent's transform; a node drawn with nothing gathering it (a put-off node's own subtree) draws in place.
TEST(PutOffDraw, DescendantsWaitForTheRunOfTheChildTheyWereReachedThrough) {
    Log log;
    LoggedNode* g = LoggedNode::make(&log, "G");
    g->setGathersPutOffDraws(true);
    LoggedNode* x = addTo(g, &log, "X", 0);
    addTo(x, &log, "x", 0, true);
    LoggedNode* p = addTo(g, &log, "P", 0, true);
    addTo(p, &log, "p-", -1, true);  // inside a put-off node: in place, before its parent
    addTo(p, &log, "p+", 1, false);
    addTo(g, &log, "Y", 0);
    addTo(g, &log, "Z", 1);
    g->visit();
    EXPECT_EQ(log, (Log{"G", "X", "Y", "x", "p-", "P", "p+", "Z"}));
}

// A probe that records the model-view top while drawing.
class PutOffMatrixProbe : public CCNode {
public:
    void draw() override { ccMatrixGet(CC_GL_MODELVIEW, &seen); }
    kmMat4 seen{};
};

TEST(PutOffDraw, APutOffNodeDrawsUnderTheTransformItWasReachedUnder) {
    // The same tree drawn with the probe in place and put off: the probe sees the same model-view.
    kmMat4 seen[2];
    for (int putOff = 0; putOff < 2; ++putOff) {
        CCNode* g = CCNode::node();
        g->setGathersPutOffDraws(true);
        g->setPosition(ccp(1000, 2000));
        CCNode* holder = CCNode::node();
        holder->setPosition(ccp(100, 200));
        holder->setScale(2);
        g->addChild(holder, 0);
        auto* probe = CCNode::node<PutOffMatrixProbe>();
        probe->setPosition(ccp(5, 7));
        probe->setDrawPutOff(putOff != 0);
        holder->addChild(probe);
        CCNode* after = CCNode::node();  // a later sibling of another place
        after->setPosition(ccp(-30, -40));
        g->addChild(after, 0);
        ccMatrixSelectMode(CC_GL_MODELVIEW);
        ccMatrixPush();
        ccMatrixLoadIdentity();
        g->visit();
        ccMatrixPop();
        seen[putOff] = probe->seen;
    }
    EXPECT_FLOAT_EQ(seen[0].mat[12], 1000 + 100 + 2 * 5);
    EXPECT_FLOAT_EQ(seen[0].mat[13], 2000 + 200 + 2 * 7);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(seen[1].mat[i], seen[0].mat[i]) << "element " << i;
}

// A gathering node inside another gathers for its own subtree only: what it reaches goes after its own
// runs, and what the outer one had gathered before it, and gathers after it, stays the outer one's.
TEST(PutOffDraw, AGathererInsideAGathererKeepsItsOwnRuns) {
    Log log;
    LoggedNode* outer = LoggedNode::make(&log, "G1");
    outer->setGathersPutOffDraws(true);
    LoggedNode* x = addTo(outer, &log, "X", 0);
    addTo(x, &log, "q", 0, true);
    LoggedNode* inner = addTo(x, &log, "G2", 0);
    inner->setGathersPutOffDraws(true);
    addTo(inner, &log, "y", 0, true);
    addTo(inner, &log, "Y", 0);
    addTo(inner, &log, "Z", 1);
    addTo(x, &log, "r", 0, true);
    addTo(outer, &log, "W", 0);
    addTo(outer, &log, "V", 1);
    outer->visit();
    EXPECT_EQ(log, (Log{"G1", "X", "G2", "Y", "y", "Z", "W", "q", "r", "V"}));
    log.clear();
    outer->visit();
    EXPECT_EQ(log, (Log{"G1", "X", "G2", "Y", "y", "Z", "W", "q", "r", "V"}));
}

// An active grid draws its node's whole subtree into its own target: put-off nodes inside draw there, in
// place; gathering goes on after it. An inactive grid changes nothing.
TEST(PutOffDraw, InsideAnActiveGridPutOffNodesDrawInPlace) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active grid" : "inactive grid");
        Log log;
        LoggedNode* g = LoggedNode::make(&log, "G");
        g->setGathersPutOffDraws(true);
        LoggedNode* x = addTo(g, &log, "X", 0);
        addTo(x, &log, "x", 0, true);
        auto* grid = obelCreate<LoggedGrid>();
        grid->log = &log;
        grid->isActive = active;
        x->setGrid(grid);
        addTo(g, &log, "y", 0, true);
        addTo(g, &log, "Y", 0);
        g->visit();
        if (active) {
            EXPECT_EQ(log, (Log{"G", "{", "X", "x", "}", "Y", "y"}));
        } else {
            EXPECT_EQ(log, (Log{"G", "X", "Y", "x", "y"}));
        }
    }
}

TEST(PutOffDraw, UnmarkingPutsTheDrawBackInPlace) {
    Log log;
    LoggedNode* g = LoggedNode::make(&log, "G");
    g->setGathersPutOffDraws(true);
    addTo(g, &log, "a", 0);
    LoggedNode* b = addTo(g, &log, "b", 0, true);
    addTo(g, &log, "c", 0);
    g->visit();
    EXPECT_EQ(log, (Log{"G", "a", "c", "b"}));
    log.clear();
    b->setDrawPutOff(false);
    g->visit();
    EXPECT_EQ(log, (Log{"G", "a", "b", "c"}));
    // Marked again, then the parent no longer gathers: in place as well.
    log.clear();
    b->setDrawPutOff(true);
    g->visit();
    EXPECT_EQ(log, (Log{"G", "a", "c", "b"}));
    log.clear();
    g->setGathersPutOffDraws(false);
    g->visit();
    EXPECT_EQ(log, (Log{"G", "a", "b", "c"}));
}

TEST(PutOffDraw, AHiddenPutOffNodeIsNeitherGatheredNorDrawn) {
    Log log;
    LoggedNode* g = LoggedNode::make(&log, "G");
    g->setGathersPutOffDraws(true);
    LoggedNode* b = addTo(g, &log, "b", 0, true);
    addTo(b, &log, "b1", 0);
    addTo(g, &log, "c", 0);
    b->setVisible(false);
    g->visit();
    EXPECT_EQ(log, (Log{"G", "c"}));
}

// The gathered list holds its nodes only until they are drawn: a node removed after a frame is freed at
// once and never drawn again.
TEST(PutOffDraw, ANodeRemovedBetweenFramesIsFreedAndNotDrawn) {
    Log log;
    LoggedNode* g = nullptr;
    LoggedNode* b = nullptr;
    {
        AutoreleasePool made;  // afterwards only the tree holds the nodes
        g = LoggedNode::make(&log, "G");
        g->logFreed = true;
        g->retain();
        g->setGathersPutOffDraws(true);
        addTo(g, &log, "a", 0);
        b = addTo(g, &log, "b", 0, true);
        addTo(g, &log, "c", 1);
    }
    ASSERT_EQ(b->retainCount(), 1u);
    g->visit();
    EXPECT_EQ(log, (Log{"G", "a", "b", "c"}));
    EXPECT_EQ(b->retainCount(), 1u);
    log.clear();
    g->removeChild(b);
    EXPECT_EQ(log, (Log{"~b"}));
    log.clear();
    g->visit();
    EXPECT_EQ(log, (Log{"G", "a", "c"}));
    log.clear();
    g->release();
    EXPECT_EQ(log.size(), 3u);  // ~G, ~a, ~c
}

// A put-off node that a later sibling removes while the run is drawn is still alive when its turn comes,
// and freed once drawn.
TEST(PutOffDraw, ANodeRemovedDuringTheRunLivesUntilItsPutOffDraw) {
    Log log;
    LoggedNode* g = nullptr;
    {
        AutoreleasePool made;
        g = LoggedNode::make(&log, "G");
        g->logFreed = true;
        g->retain();
        g->setGathersPutOffDraws(true);
        LoggedNode* x = addTo(g, &log, "X", 0);
        LoggedNode* b = addTo(x, &log, "b", 0, true);
        LoggedNode* c = addTo(g, &log, "c", 0);
        c->onDraw = [x, b] { x->removeChild(b); };
        addTo(g, &log, "d", 1);
    }
    g->visit();
    // b may or may not be drawn once removed, but never after it was freed, and it is freed by the end.
    const auto drawn = std::find(log.begin(), log.end(), "b");
    const auto freed = std::find(log.begin(), log.end(), "~b");
    ASSERT_NE(freed, log.end());
    if (drawn != log.end()) {
        EXPECT_LT(drawn - log.begin(), freed - log.begin());
    }
    EXPECT_EQ(log.back(), "d") << ::testing::PrintToString(log);
    g->release();
}

// Every gathering visit gives its depth back when it ends (the put-off lists are one a depth, reused from
// frame to frame): inside an outer gatherer the depth is 1, inside an inner one 2, and 0 again after the
// visit, frame after frame; the nested gatherers keep their own runs each time.
TEST(PutOffDraw, AGatheringVisitGivesItsDepthBackWhenItEnds) {
    Log log;
    std::vector<unsigned> depths;
    LoggedNode* outer = LoggedNode::make(&log, "G1");
    outer->setGathersPutOffDraws(true);
    LoggedNode* x = addTo(outer, &log, "X", 0);
    x->onDraw = [&] { depths.push_back(ccPutOffGatheringDepth()); };
    LoggedNode* inner = addTo(x, &log, "G2", 0);
    inner->setGathersPutOffDraws(true);
    addTo(inner, &log, "y", 0, true);
    LoggedNode* y = addTo(inner, &log, "Y", 0);
    y->onDraw = [&] { depths.push_back(ccPutOffGatheringDepth()); };
    addTo(outer, &log, "w", 0, true);
    ASSERT_EQ(ccPutOffGatheringDepth(), 0u);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        log.clear();
        depths.clear();
        outer->visit();
        EXPECT_EQ(log, (Log{"G1", "X", "G2", "Y", "y", "w"}));
        EXPECT_EQ(depths, (std::vector<unsigned>{1, 2}));
        EXPECT_EQ(ccPutOffGatheringDepth(), 0u);
    }
    // A node that gathers nothing takes no depth.
    LoggedNode* plain = LoggedNode::make(&log, "N");
    LoggedNode* z = addTo(plain, &log, "Z", 0);
    z->onDraw = [&] { depths.push_back(ccPutOffGatheringDepth()); };
    depths.clear();
    plain->visit();
    EXPECT_EQ(depths, (std::vector<unsigned>{0}));
}

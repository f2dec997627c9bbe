// The node tree: drawing order, transforms, conversions, lifecycle and the scheduling and action
// shortcuts (registered paused until the node runs).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actions/CCAction.h"
#include "actions/CCActionManager.h"
#include "director/CCDirector.h"
#include "math/ccMatrixStack.h"
#include "nodes/CCNode.h"
#include "support/CCScheduler.h"

namespace {

// A node whose draw and update append its name to a shared log.
class RecordingNode : public CCNode {
public:
    static RecordingNode* make(std::vector<std::string>* log, std::string name) {
        // The node comes from the factory without arguments, so the log and name are filled in
        // afterwards. The log is borrowed and must outlive the node's callbacks; with null the
        // node only counts.
        auto* n = CCNode::node<RecordingNode>();
        n->_log = log;
        n->_name = std::move(name);
        return n;
    }
    void draw() override {
        if (_log) _log->push_back(_name);
    }
    // Has the signature a scheduled selector needs. It counts apart from update(), so a test can
    // tell the timer from the per-frame update.
    void tick(float dt) {
        ++ticks;
        lastDt = dt;
    }
    void update(float dt) override {
        ++updates;
        lastDt = dt;
    }
    // The name is logged before the base call, which enters the children, so a parent stands
    // before its children in the log. The base call must stay: it also sets the running state and
    // resumes the timers and actions.
    void onEnter() override {
        if (_log) _log->push_back("enter " + _name);
        CCNode::onEnter();
    }
    // Logged before the base call as well, so a parent's exit comes before those of its children.
    void onExit() override {
        if (_log) _log->push_back("exit " + _name);
        CCNode::onExit();
    }
    int ticks = 0;
    int updates = 0;
    float lastDt = -1;

private:
    std::vector<std::string>* _log = nullptr;
    std::string _name;
};

// An action that never finishes and counts its steps.
class CountingAction : public CCAction {
public:
    CC_ACTION_CLASS(CountingAction)
    bool isDone() const override { return false; }
    // As isDone() stays false, the action is not removed for being finished, and steps equals the
    // number of updates that reached it.
    void step(float dt) override {
        ++steps;
        total += dt;
    }
    int steps = 0;
    float total = 0;
};

// The tests move time by calling update() on this scheduler by hand. It drives the actions too, so
// one call steps timers, updates and actions together.
CCScheduler* scheduler() { return CCDirector::sharedDirector()->scheduler(); }

void expectPointNear(CGPoint actual, CGPoint expected, float eps = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

// Writes out x' = a·x + c·y + tx and y' = b·x + d·y + ty: (a, b) is where the x axis goes and (c,
// d) where the y axis goes.
CGPoint apply(const CGAffineTransform& t, CGPoint p) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

}  // namespace

TEST(NodeTree, ChildrenDrawByZThenArrivalAroundTheParent) {
    std::vector<std::string> log;
    auto* parent = RecordingNode::make(&log, "P");
    parent->addChild(RecordingNode::make(&log, "0a"), 0);
    parent->addChild(RecordingNode::make(&log, "-1"), -1);
    parent->addChild(RecordingNode::make(&log, "1"), 1);
    // Arrives after the child of z 1 but draws before it: z decides first, and arrival only among
    // equal z, as with 0a and 0b.
    parent->addChild(RecordingNode::make(&log, "0b"), 0);
    parent->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"-1", "P", "0a", "0b", "1"}));
    ASSERT_EQ(parent->childrenCount(), 4u);
    // The array itself has been sorted, not just the drawing order: "-1" was added second and now
    // stands first.
    EXPECT_EQ(static_cast<CCNode*>(parent->children()->objectAtIndex(0))->zOrder(), -1);
}

TEST(NodeTree, ReorderToASiblingsZGoesAfterItAndVisitResetsArrival) {
    std::vector<std::string> log;
    auto* parent = CCNode::node();
    auto* a = RecordingNode::make(&log, "a");
    auto* b = RecordingNode::make(&log, "b");
    auto* c = RecordingNode::make(&log, "c");
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->addChild(c, 5);
    // Each add gives a higher arrival number; the visit below sets the numbers back to 0 once the
    // order is in the array.
    EXPECT_LT(a->orderOfArrival(), b->orderOfArrival());
    parent->visit();
    EXPECT_EQ(a->orderOfArrival(), 0u);
    EXPECT_EQ(b->orderOfArrival(), 0u);
    EXPECT_EQ(parent->orderOfArrival(), 0u);
    log.clear();
    parent->reorderChild(a, 0);  // same z as b: a fresh arrival puts it after b
    c->setZOrder(0);             // through the property: the parent reorders, c comes last
    parent->visit();
    // After the first visit b still has arrival 0, while a and then c received fresh, rising
    // numbers, which gives b, a, c for the shared z of 0.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

// Once drawn, siblings of equal z share the arrival 0; a later sibling of that z sorts after them, and the
// sort leaves the equal ones in their order (it never swaps equal keys).
TEST(NodeTree, ALaterSiblingOfZeroGoesAfterDrawnEquals) {
    std::vector<std::string> log;
    auto* parent = CCNode::node();
    auto* a = RecordingNode::make(&log, "a");
    auto* b = RecordingNode::make(&log, "b");
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->visit();
    ASSERT_EQ(a->orderOfArrival(), 0u);
    ASSERT_EQ(b->orderOfArrival(), 0u);
    // Here c gets a non-zero arrival and so sorts behind a and b, both at 0. Adding m at z −1
    // makes the sort move entries past the equal pair, which must not change places.
    parent->addChild(RecordingNode::make(&log, "c"), 0);
    parent->addChild(RecordingNode::make(&log, "m"), -1);
    log.clear();
    parent->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"m", "a", "b", "c"}));
    log.clear();
    parent->addChild(RecordingNode::make(&log, "d"), 0);
    parent->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"m", "a", "b", "c", "d"}));
}

TEST(NodeTree, NegativeZBeatsArrivalAndSortIsStableForEqualKeys) {
    std::vector<std::string> log;
    auto* parent = CCNode::node();
    // Odd numbers get z −2 and even ones z 3, so the odd ones come first, and each group keeps the
    // order in which it was added.
    for (int i = 0; i < 6; ++i) parent->addChild(RecordingNode::make(&log, std::to_string(i)), i % 2 ? -2 : 3);
    parent->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"1", "3", "5", "0", "2", "4"}));
}

TEST(NodeTree, TagsLookupAndRemoval) {
    auto* parent = CCNode::node();
    auto* a = CCNode::node();
    auto* b = CCNode::node();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a);  // the first in array order
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    // A node that never had a child must answer too, with null.
    EXPECT_EQ(CCNode::node()->getChildByTag(7), nullptr);
    EXPECT_EQ(CCNode::node()->tag(), -1);
    // Only the first match is removed, although b has the same tag.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), b);
    EXPECT_EQ(a->parent(), nullptr);
    parent->removeChildByTag(99);          // unknown: nothing
    parent->removeChild(nullptr);          // nil: nothing
    parent->removeChild(CCNode::node());   // not a child: nothing
    EXPECT_EQ(parent->childrenCount(), 1u);
    b->removeFromParent();
    EXPECT_EQ(parent->childrenCount(), 0u);
    CCNode::node()->removeFromParent();    // no parent: nothing
}

TEST(NodeTree, RemovedChildIsReleasedByTheArray) {
    CCDirector::sharedDirector();  // made by the first node otherwise
    // Counted after the director exists; otherwise the objects made along with it would show up in
    // the differences below.
    const long before = NSObject::liveObjectCount();
    {
        AutoreleasePool pool;
        // The factory returns autoreleased nodes. The retain keeps the parent alive through the
        // drain below, while the children are left to the parent's array alone.
        auto* parent = ccRetain(CCNode::node());
        parent->addChild(CCNode::node(), 0, 1);
        parent->addChild(CCNode::node(), 0, 2);
        // Without this drain the pool would still hold the removed children, and the counts would
        // not fall at once.
        pool.drain();
        EXPECT_EQ(NSObject::liveObjectCount(), before + 3 + 1);  // + the children array
        parent->removeChildByTag(1);
        EXPECT_EQ(NSObject::liveObjectCount(), before + 2 + 1);
        parent->removeAllChildren();
        // The parent and its children array remain: emptying the array does not destroy it.
        EXPECT_EQ(NSObject::liveObjectCount(), before + 1 + 1);
        // Balances the retain above; the parent goes and takes its array with it, which brings the
        // count back to the start.
        parent->release();
    }
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

TEST(NodeTree, AddingANilOrParentedChildIsRefused) {
    auto* p1 = CCNode::node();
    auto* p2 = CCNode::node();
    auto* child = CCNode::node();
    p1->addChild(child);
    // In a debug build the statement runs in a child process and must die with this message. With
    // NDEBUG it runs here as an ordinary call, so the checks below can then see that the refused
    // add changed nothing.
    EXPECT_DEBUG_DEATH(p2->addChild(child), "already has a parent");
    EXPECT_DEBUG_DEATH(p2->addChild(nullptr, 0, 0), "nil child");
#ifdef NDEBUG
    EXPECT_EQ(p2->childrenCount(), 0u);
    EXPECT_EQ(child->parent(), p1);
    EXPECT_EQ(p1->childrenCount(), 1u);
#endif
}

TEST(NodeTree, DestroyingAParentClearsTheChildrensParentLink) {
    auto* child = CCNode::node();
    {
        // The parent is held by this inner pool alone and dies at the end of the block. The child
        // is made outside the block so that it outlives its parent.
        AutoreleasePool pool;
        auto* parent = CCNode::node();
        parent->addChild(child);
        EXPECT_EQ(child->parent(), parent);
    }
    // The child's link does not keep the parent alive, so the dying parent has to clear it, or the
    // child would be left with a dangling pointer.
    EXPECT_EQ(child->parent(), nullptr);
}

TEST(NodeTree, HiddenNodeSkipsItsSubtree) {
    std::vector<std::string> log;
    auto* root = RecordingNode::make(&log, "root");
    auto* hidden = RecordingNode::make(&log, "hidden");
    hidden->addChild(RecordingNode::make(&log, "inner"));
    root->addChild(hidden);
    hidden->setVisible(false);
    root->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"root"}));
}

TEST(NodeTree, VisitLeavesTheModelViewStackAsItFoundIt) {
    auto* root = CCNode::node();
    root->setPosition(ccp(10, 20));
    // One child below and one above the parent, so both passes over the children, before and after
    // the parent's own draw, are covered.
    root->addChild(CCNode::node(), -1);
    root->addChild(CCNode::node(), 1);
    kmMat4 before, after;
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixGet(CC_GL_MODELVIEW, &before);
    const unsigned count = ccMatrixStackForMode(CC_GL_MODELVIEW)->count;
    root->visit();
    ccMatrixGet(CC_GL_MODELVIEW, &after);
    EXPECT_EQ(ccMatrixStackForMode(CC_GL_MODELVIEW)->count, count);
    // Compared exactly, without a tolerance: the old matrix has to come back as it was, and
    // undoing the transform by arithmetic could leave rounding errors.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before.mat[i], after.mat[i]);
}

// A node that records the model-view top while drawing.
class MatrixProbe : public CCNode {
public:
    void draw() override { ccMatrixGet(CC_GL_MODELVIEW, &seen); }
    kmMat4 seen{};
};

TEST(NodeTree, TransformMultipliesIntoTheStackWithVertexZ) {
    auto* parent = CCNode::node();
    parent->setPosition(ccp(100, 0));
    auto* probe = CCNode::node<MatrixProbe>();
    probe->setPosition(ccp(5, 7));
    probe->setVertexZ(3);
    parent->addChild(probe);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    // Starts from an identity of its own, so the values seen are the two nodes' transforms alone.
    ccMatrixPush();
    ccMatrixLoadIdentity();
    parent->visit();
    ccMatrixPop();
    // Elements 12, 13 and 14 hold the translation: 100 + 5 from parent and probe, then 7, then the
    // vertex z of 3.
    EXPECT_FLOAT_EQ(probe->seen.mat[12], 105);
    EXPECT_FLOAT_EQ(probe->seen.mat[13], 7);
    EXPECT_FLOAT_EQ(probe->seen.mat[14], 3);
    EXPECT_FLOAT_EQ(probe->seen.mat[0], 1);
}

// ---- Transforms --------------------------------------------------------------------------------------

TEST(NodeTransform, BoundingBoxWithAndWithoutTheAnchorForPosition) {
    auto* n = CCNode::node();
    n->setAnchorPoint(ccp(0.5f, 0.5f));
    n->setContentSize(CGSizeMake(100, 50));
    n->setPosition(ccp(200, 100));
    EXPECT_EQ(n->anchorPointInPoints(), ccp(50, 25));
    // The anchor (50, 25) sits on the position, so the box starts at 200 − 50 = 150 and 100 − 25 =
    // 75. With the anchor ignored, the position is the lower left corner itself.
    EXPECT_EQ(n->boundingBox(), CGRectMake(150, 75, 100, 50));
    n->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(n->boundingBox(), CGRectMake(200, 100, 100, 50));
    EXPECT_FALSE(n->isRelativeAnchorPoint());
    // The relative-anchor property is the opposite of the ignore flag, so true brings the first
    // box back.
    n->setIsRelativeAnchorPoint(true);
    EXPECT_EQ(n->boundingBox(), CGRectMake(150, 75, 100, 50));
}

TEST(NodeTransform, BoundingBoxOfAScaledRotatedNodeEnclosesTheCorners) {
    auto* n = CCNode::node();
    n->setContentSize(CGSizeMake(100, 50));
    n->setScale(2);
    n->setRotation(90);
    const CGRect box = n->boundingBox();
    // The anchor is the origin here. Scaled to 200 × 100 and turned clockwise, the corner (200, 0)
    // goes to (0, −200) and (0, 100) goes to (100, 0), so the box spans x 0 to 100 and y −200 to
    // 0.
    EXPECT_NEAR(box.origin.x, 0, 1e-3);
    EXPECT_NEAR(box.origin.y, -200, 1e-3);
    EXPECT_NEAR(box.size.width, 100, 1e-3);
    EXPECT_NEAR(box.size.height, 200, 1e-3);
}

TEST(NodeTransform, PositiveRotationTurnsClockwiseAboutTheAnchor) {
    auto* n = CCNode::node();
    n->setContentSize(CGSizeMake(2, 2));
    n->setAnchorPoint(ccp(0.5f, 0.5f));
    n->setPosition(ccp(10, 10));
    n->setRotation(90);
    // The local point one unit right of the anchor lands one unit below the position.
    expectPointNear(apply(n->nodeToParentTransform(), ccp(2, 1)), ccp(10, 9));
    // The local centre (1, 1) is the anchor, which stays on the position whatever the rotation.
    expectPointNear(apply(n->nodeToParentTransform(), ccp(1, 1)), ccp(10, 10));
}

TEST(NodeTransform, RotationAndScalePropertiesKeepTheirXValues) {
    auto* n = CCNode::node();
    n->setRotation(30);
    EXPECT_EQ(n->rotation(), 30);
    EXPECT_EQ(n->rotationX(), 30);
    EXPECT_EQ(n->rotationY(), 30);
    // Splits the two angles; rotation() then goes on returning the x value, just as scale() does
    // below.
    n->setRotationY(10);
    EXPECT_EQ(n->rotation(), 30);
    EXPECT_EQ(n->rotationY(), 10);
    n->setScale(2);
    n->setScaleY(3);
    EXPECT_EQ(n->scale(), 2);
    EXPECT_EQ(n->scaleX(), 2);
    EXPECT_EQ(n->scaleY(), 3);
}

// Every setter that changes the transform must invalidate both caches.
TEST(NodeTransform, SettersMarkBothTransformsDirty) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*set)(CCNode*);
        CGPoint expected;  // where the local point (1, 1) lands
    };
    const Case cases[] = {
        {"position", [](CCNode* n) { n->setPosition(ccp(5, 6)); }, {6, 7}},
        {"scale", [](CCNode* n) { n->setScale(3); }, {3, 3}},
        {"scaleX", [](CCNode* n) { n->setScaleX(3); }, {3, 1}},
        {"scaleY", [](CCNode* n) { n->setScaleY(3); }, {1, 3}},
        {"rotation", [](CCNode* n) { n->setRotation(180); }, {-1, -1}},
        {"rotationX", [](CCNode* n) { n->setRotationX(180); }, {1, -1}},
        {"rotationY", [](CCNode* n) { n->setRotationY(180); }, {-1, 1}},
        {"skewX", [](CCNode* n) { n->setSkewX(45); }, {2, 1}},
        {"skewY", [](CCNode* n) { n->setSkewY(45); }, {1, 2}},
        {"anchor", [](CCNode* n) { n->setAnchorPoint(ccp(0.5f, 0.5f)); }, {0, 0}},
        {"ignoreAnchor",
         [](CCNode* n) {
             // The anchor moves first and the transform is computed, which clears the mark that
             // the anchor setter left. Only then does the flag change, so the flag's setter has to
             // mark the transforms itself.
             n->setAnchorPoint(ccp(0.5f, 0.5f));
             (void)n->nodeToParentTransform();
             n->setIgnoreAnchorPointForPosition(true);
         },
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* n = CCNode::node();
        // With a 2 × 2 size the centre is (1, 1), so in the anchor case that point lands on the
        // position (0, 0).
        n->setContentSize(CGSizeMake(2, 2));
        (void)n->nodeToParentTransform();
        (void)n->parentToNodeTransform();
        // Both transforms have been computed by now, so a setter that left either mark out would
        // get the old matrix back below.
        c.set(n);
        const CGPoint p = apply(n->nodeToParentTransform(), ccp(1, 1));
        expectPointNear(p, c.expected, 1e-5f);
        // Going back through the inverse checks the second cache: a stale one would not return p
        // to (1, 1).
        expectPointNear(apply(n->parentToNodeTransform(), p), ccp(1, 1), 1e-5f);
    }
}

TEST(NodeTransform, SkewFollowsPositionPlusRotationScaleSkewOfTheOffsetFromTheAnchor) {
    auto* n = CCNode::node();
    n->setContentSize(CGSizeMake(40, 20));
    // In points the anchor is 0.25 × 40 = 10 and 0.5 × 20 = 10, the amounts taken off each point
    // in the loop.
    n->setAnchorPoint(ccp(0.25f, 0.5f));
    n->setPosition(ccp(30, -10));
    n->setSkewX(20);
    n->setSkewY(-10);
    n->setRotation(35);
    n->setScaleX(1.5f);
    n->setScaleY(0.5f);
    const float k = 0.017453292f;
    // The angle is negated because positive rotation is clockwise, while cos and sin count
    // anticlockwise; k turns degrees into radians.
    const float cx = std::cos(-35 * k), sx = std::sin(-35 * k);
    // The rotation's first column is multiplied by the x scale and its second by the y scale, as
    // scaling comes before rotating.
    const float a = cx * 1.5f, b = sx * 1.5f, c = -sx * 0.5f, d = cx * 0.5f;
    // kb adds a share of x to y, from skew y, and kc a share of y to x, from skew x.
    const float kb = std::tan(-10 * k), kc = std::tan(20 * k);
    for (CGPoint p : {ccp(0, 0), ccp(40, 20), ccp(13, 7)}) {
        // K·(p − anchor), then R·S, then the position.
        const float qx = p.x - 10, qy = p.y - 10;
        const float kx = qx + kc * qy, ky = kb * qx + qy;
        const CGPoint expected{30 + a * kx + c * ky, -10 + b * kx + d * ky};
        expectPointNear(apply(n->nodeToParentTransform(), p), expected, 1e-4f);
    }
}

TEST(NodeTransform, SetterThatRepeatsTheValueKeepsTheCache) {
    auto* n = CCNode::node();
    n->setContentSize(CGSizeMake(10, 10));
    n->setAnchorPoint(ccp(0.5f, 0.5f));
    const CGAffineTransform t = n->nodeToParentTransform();
    n->setContentSize(CGSizeMake(10, 10));
    n->setAnchorPoint(ccp(0.5f, 0.5f));
    EXPECT_EQ(n->nodeToParentTransform(), t);
    // The anchor is 0.5 × 10 = 5 points in and the position is 0, so the local origin lies at −5.
    EXPECT_EQ(t.tx, -5);
}

TEST(NodeTransform, ConversionsBetweenSpacesRoundTrip) {
    auto* root = CCNode::node();
    root->setPosition(ccp(100, 50));
    root->setScale(2);
    auto* child = CCNode::node();
    child->setPosition(ccp(10, 0));
    child->setRotation(90);
    child->setContentSize(CGSizeMake(4, 4));
    child->setAnchorPoint(ccp(0.5f, 0.5f));
    root->addChild(child);

    // Child local (3, 2) is (1, 0) from its anchor; rotated clockwise → (0, −1); into root → (10, −1);
    // into the world → 100 + 2·10, 50 + 2·(−1).
    expectPointNear(child->convertToWorldSpace(ccp(3, 2)), ccp(120, 48), 1e-4f);
    // The AR conversions measure from the anchor, here (2, 2) in points, so (1, 0) is the same
    // place as the local (3, 2) above.
    expectPointNear(child->convertToWorldSpaceAR(ccp(1, 0)), ccp(120, 48), 1e-4f);
    expectPointNear(child->convertToNodeSpace(ccp(120, 48)), ccp(3, 2), 1e-4f);
    expectPointNear(child->convertToNodeSpaceAR(ccp(120, 48)), ccp(1, 0), 1e-4f);
    const CGAffineTransform w = child->nodeToWorldTransform();
    const CGAffineTransform inv = child->worldToNodeTransform();
    expectPointNear(apply(inv, apply(w, ccp(-7, 11))), ccp(-7, 11), 1e-4f);
}

// ---- Lifecycle, scheduling and actions ---------------------------------------------------------------

TEST(NodeLifecycle, EnterRecursesChildrenFirstAndExitParentFirst) {
    std::vector<std::string> log;
    auto* root = RecordingNode::make(&log, "root");
    auto* child = RecordingNode::make(&log, "child");
    root->addChild(child);
    root->onEnter();
    EXPECT_TRUE(root->isRunning());
    EXPECT_TRUE(child->isRunning());
    // Each onEnter logs before calling down: root, child; running is set after the children.
    EXPECT_EQ(log, (std::vector<std::string>{"enter root", "enter child"}));
    log.clear();
    auto* late = RecordingNode::make(&log, "late");
    root->addChild(late);  // added to a running parent: enters at once
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter late"}));
    log.clear();
    // Without cleanup the node still leaves the stage, so it gets its exit message.
    root->removeChild(late, false);  // leaves: exit messages
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"exit late"}));
    root->onExit();
    EXPECT_FALSE(child->isRunning());
}

TEST(NodeLifecycle, TimersAndActionsWaitUntilTheNodeEnters) {
    auto* n = RecordingNode::make(nullptr, "n");
    n->schedule(schedule_selector(RecordingNode::tick));
    n->scheduleUpdate();
    auto* action = CCAction::action<CountingAction>();
    EXPECT_EQ(n->runAction(action), action);
    // The action is registered at once, though paused, and already counts as running.
    EXPECT_EQ(n->numberOfRunningActions(), 1u);

    scheduler()->update(0.1f);
    scheduler()->update(0.1f);
    EXPECT_EQ(n->ticks, 0);
    EXPECT_EQ(n->updates, 0);
    EXPECT_EQ(action->steps, 0);

    n->onEnter();
    scheduler()->update(0.1f);
    scheduler()->update(0.1f);
    // The timer gets only a lower bound, while the update and the action must come exactly once
    // per step. That is why the tick count is saved before the exit below, instead of being
    // compared with a fixed number.
    EXPECT_GE(n->ticks, 1);
    EXPECT_EQ(n->updates, 2);
    EXPECT_EQ(action->steps, 2);

    n->onExit();
    const int ticks = n->ticks;
    scheduler()->update(0.1f);
    EXPECT_EQ(n->ticks, ticks);
    EXPECT_EQ(n->updates, 2);
    EXPECT_EQ(action->steps, 2);

    // Entering again resumes what was paused: the counts go on from 2 and nothing has to be
    // scheduled anew.
    n->onEnter();
    scheduler()->update(0.1f);
    EXPECT_EQ(n->updates, 3);
    EXPECT_EQ(action->steps, 3);
    // The scheduler and the action manager are shared with other tests, so the node's timers and
    // action are taken out before the test ends.
    n->cleanup();
}

TEST(NodeLifecycle, RemovalWithCleanupStopsEverythingWithoutCleanupPausesIt) {
    auto* world = CCNode::node();
    // The parent must be running, so that adding n makes it enter and its update and action start
    // unpaused.
    world->onEnter();
    auto* n = RecordingNode::make(nullptr, "n");
    world->addChild(n);
    n->scheduleUpdate();
    auto* action = CCAction::action<CountingAction>();
    // The test reads the step count after cleanup has made the action manager drop the action, so
    // it needs a hold of its own.
    action->retain();
    n->runAction(action);
    scheduler()->update(0.1f);
    EXPECT_EQ(n->updates, 1);
    EXPECT_EQ(action->steps, 1);

    // Without cleanup: paused, and it goes on from there once added to another running parent.
    n->retain();
    n->removeFromParentAndCleanup(false);
    scheduler()->update(0.1f);
    EXPECT_EQ(n->updates, 1);
    EXPECT_EQ(action->steps, 1);
    auto* other = CCNode::node();
    other->onEnter();
    other->addChild(n);
    scheduler()->update(0.1f);
    EXPECT_EQ(n->updates, 2);
    EXPECT_EQ(action->steps, 2);

    // With cleanup: removed from the scheduler and the action manager.
    n->removeFromParentAndCleanup(true);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    // Enters without a parent, which would resume anything still registered; the unchanged counts
    // show that cleanup removed it all rather than pausing it.
    n->onEnter();
    scheduler()->update(0.1f);
    EXPECT_EQ(n->updates, 2);
    EXPECT_EQ(action->steps, 2);
    n->onExit();
    n->release();
    action->release();
    world->onExit();
    other->onExit();
}

TEST(NodeLifecycle, UnscheduleAllAlsoStopsTheUpdateAndHiddenNodesKeepRunning) {
    auto* n = RecordingNode::make(nullptr, "n");
    n->onEnter();
    // Visibility affects drawing only; timers and updates go on.
    n->setVisible(false);
    n->scheduleUpdate();
    n->schedule(schedule_selector(RecordingNode::tick), 0);
    scheduler()->update(0.1f);
    scheduler()->update(0.1f);
    EXPECT_EQ(n->updates, 2);
    EXPECT_GE(n->ticks, 1);
    n->unscheduleAllSelectors();
    // Saved because the exact number of ticks is not fixed above; what matters is that it no
    // longer grows.
    const int ticks = n->ticks;
    scheduler()->update(0.1f);
    EXPECT_EQ(n->updates, 2);
    EXPECT_EQ(n->ticks, ticks);
    n->onExit();
}

TEST(NodeLifecycle, ActionShortcutsForwardByTag) {
    auto* n = CCNode::node();
    auto* a = CCAction::action<CountingAction>();
    // Only a gets the tag, so stopping by tag 5 leaves b running until it is stopped by its
    // pointer.
    a->setTag(5);
    auto* b = CCAction::action<CountingAction>();
    n->runAction(a);
    n->runAction(b);
    EXPECT_EQ(n->getActionByTag(5), a);
    EXPECT_EQ(n->numberOfRunningActions(), 2u);
    n->stopActionByTag(5);
    EXPECT_EQ(n->getActionByTag(5), nullptr);
    n->stopAction(b);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->runAction(CCAction::action<CountingAction>());
    n->stopAllActions();
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST(NodeLifecycle, ScheduleOnceFiresOnceAfterTheDelay) {
    auto* n = RecordingNode::make(nullptr, "n");
    n->onEnter();
    n->scheduleOnce(schedule_selector(RecordingNode::tick), 0.25f);
    // Ten steps make one second, four times the delay, so a timer that repeated would have ticked
    // more than once.
    for (int i = 0; i < 10; ++i) scheduler()->update(0.1f);
    EXPECT_EQ(n->ticks, 1);
    n->onExit();
    n->cleanup();
}

TEST(NodeLifecycle, ANewSchedulerTakesOverOnlyAfterTheOldOneForgetsTheNode) {
    auto* n = RecordingNode::make(nullptr, "n");
    n->onEnter();
    n->scheduleUpdate();
    CCScheduler* old = n->scheduler();
    auto* fresh = obelCreate<CCScheduler>();
    // Changing the scheduler removes the node's entries from the old one, so the old one's next
    // update does not reach the node.
    n->setScheduler(fresh);
    old->update(0.1f);
    EXPECT_EQ(n->updates, 0);
    // Nothing is carried over to the new scheduler; the update has to be scheduled again.
    n->scheduleUpdate();
    fresh->update(0.1f);
    EXPECT_EQ(n->updates, 1);
    n->setScheduler(old);  // the fresh scheduler drops the node (and its hold on it)
    n->onExit();
}

TEST(NodeDescription, NamesClassAddressAndTag) {
    auto* n = CCNode::node();
    n->setTag(42);
    const std::string d = n->description();
    // rfind with position 0 can match only at the start, so 0 means the text begins this way. The
    // address itself differs between runs and is left out of the comparison.
    EXPECT_EQ(d.rfind("<CCNode = 0x", 0), 0u) << d;
    EXPECT_NE(d.find(" | Tag = 42>"), std::string::npos) << d;
}

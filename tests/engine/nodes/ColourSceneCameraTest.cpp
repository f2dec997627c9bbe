// Colour and opacity cascading, the scene's window-sized root, and the node camera.
#include <gtest/gtest.h>

#include <cfloat>

#include "director/CCDirector.h"
#include "math/ccMatrixStack.h"
#include "nodes/CCCamera.h"
#include "nodes/CCNodeRGBA.h"
#include "nodes/CCScene.h"

TEST(ColourNode, DefaultsAreOpaqueWhiteWithoutCascading) {
    auto* n = CCNodeRGBA::node();
    EXPECT_EQ(n->opacity(), 255);
    EXPECT_EQ(n->displayedOpacity(), 255);
    EXPECT_EQ(n->color(), ccWHITE);
    EXPECT_EQ(n->displayedColor(), ccWHITE);
    EXPECT_FALSE(n->isCascadeColorEnabled());
    EXPECT_FALSE(n->isCascadeOpacityEnabled());
    EXPECT_FALSE(n->doesOpacityModifyRGB());
}

TEST(ColourNode, WithoutCascadingChildrenAreLeftAlone) {
    auto* parent = CCNodeRGBA::node();
    auto* child = CCNodeRGBA::node();
    child->setOpacity(200);
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(ccc3(10, 20, 30));
    // The parent shows its own new value; only the step down to the child is missing while the
    // cascade flags are off.
    EXPECT_EQ(parent->displayedOpacity(), 128);
    EXPECT_EQ(child->displayedOpacity(), 200);
    EXPECT_EQ(child->displayedColor(), ccWHITE);
}

TEST(ColourNode, OpacityCascadesAsTruncatedProduct) {
    auto* parent = CCNodeRGBA::node();
    parent->setCascadeOpacityEnabled(true);
    auto* child = CCNodeRGBA::node();
    child->setOpacity(200);
    auto* grandchild = CCNodeRGBA::node();
    grandchild->setOpacity(255);
    child->addChild(grandchild);
    parent->addChild(child);
    // Adding does not propagate.
    EXPECT_EQ(child->displayedOpacity(), 200);
    parent->setOpacity(128);
    EXPECT_EQ(child->displayedOpacity(), 100);  // trunc(128 × 200 ÷ 255.0) = trunc(100.39)
    // The child does not pass it on: its own flag is off.
    EXPECT_EQ(grandchild->displayedOpacity(), 255);
    child->setCascadeOpacityEnabled(true);
    // The parent is set again once the child's flag is on, so that the value travels two levels:
    // the child shows 100, and the grandchild gets trunc(100 × 255 ÷ 255.0) = 100.
    parent->setOpacity(128);
    EXPECT_EQ(grandchild->displayedOpacity(), 100);
    // A cascading child's own set takes the cascading parent's displayed value.
    child->setOpacity(51);
    EXPECT_EQ(child->displayedOpacity(), 25);  // trunc(128 × 51 ÷ 255.0) = trunc(25.6)
    // The child's own set also goes on down: the grandchild's 255 is scaled by the child's
    // displayed 25, not by its own value of 51.
    EXPECT_EQ(grandchild->displayedOpacity(), 25);
}

TEST(ColourNode, ColourCascadesPerComponent) {
    auto* parent = CCNodeRGBA::node();
    parent->setCascadeColorEnabled(true);
    auto* child = CCNodeRGBA::node();
    child->setColor(ccc3(200, 200, 200));
    parent->addChild(child);
    parent->setColor(ccc3(255, 128, 0));
    // Each component is scaled by the parent's matching one: 200 × 255 ÷ 255 = 200, 200 × 128 ÷
    // 255 = 100.39, cut to 100, and 200 × 0 = 0. The colour the child was given stays as it was,
    // as the next line checks.
    EXPECT_EQ(child->displayedColor(), ccc3(200, 100, 0));
    EXPECT_EQ(child->color(), ccc3(200, 200, 200));
}

TEST(ColourNode, PlainOrNonCascadingParentGivesFullValues) {
    struct Case {
        const char* name;
        bool parentIsColourNode;
        bool parentCascades;
    };
    for (const Case& c : {Case{"plain parent", false, false}, Case{"non-cascading parent", true, false}}) {
        SCOPED_TRACE(c.name);
        CCNode* parent;
        if (c.parentIsColourNode) {
            auto* p = CCNodeRGBA::node();
            // The low values make a wrong cascade visible: with the parent taken into account, the
            // child's 77 would show as trunc(77 × 10 ÷ 255.0) = 3.
            p->setOpacity(10);
            p->setColor(ccc3(10, 10, 10));
            p->setCascadeOpacityEnabled(c.parentCascades);
            parent = p;
        } else {
            parent = CCNode::node();
        }
        auto* child = CCNodeRGBA::node();
        child->setCascadeOpacityEnabled(true);
        child->setCascadeColorEnabled(true);
        // The child is attached before its values are set, because its setters look at the parent
        // at that moment.
        parent->addChild(child);
        child->setOpacity(77);
        child->setColor(ccc3(1, 2, 3));
        EXPECT_EQ(child->displayedOpacity(), 77);
        EXPECT_EQ(child->displayedColor(), ccc3(1, 2, 3));
    }
}

TEST(ColourNode, CascadeSkipsChildrenThatAreNotColourNodes) {
    auto* parent = CCNodeRGBA::node();
    parent->setCascadeOpacityEnabled(true);
    auto* plain = CCNode::node();
    auto* below = CCNodeRGBA::node();
    plain->addChild(below);
    parent->addChild(plain);
    parent->setOpacity(0);
    // The cascade stops at the plain node and does not look behind it; had it gone through, this
    // would be 0.
    EXPECT_EQ(below->displayedOpacity(), 255);
}

TEST(Scene, CoversTheWindowAndTurnsAboutItsCentre) {
    // This needs a shared director that has no window size yet, so it must come before the size is
    // set below. A test that set one earlier in the same process would change the result.
    auto* early = CCScene::node();
    EXPECT_EQ(early->contentSize(), CGSizeZero);  // made before there is a window size
    CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480));
    auto* scene = CCScene::node();
    EXPECT_EQ(scene->contentSize(), CGSizeMake(320, 480));
    EXPECT_EQ(scene->anchorPoint(), ccp(0.5f, 0.5f));
    EXPECT_TRUE(scene->ignoreAnchorPointForPosition());
    EXPECT_FALSE(scene->isTransition());
    EXPECT_EQ(scene->boundingBox(), CGRectMake(0, 0, 320, 480));
    scene->setScale(0.5f);
    // The scene shrinks about its centre (160, 240): the half-sized box is 160 × 240 and starts at
    // 160 − 80 = 80 and 240 − 120 = 120. The ignored anchor affects only the position, not the
    // point the scale works about.
    EXPECT_EQ(scene->boundingBox(), CGRectMake(80, 120, 160, 240));
}

TEST(Camera, RestoredCameraChangesNothing) {
    auto* cam = CCCamera::camera();
    EXPECT_EQ(CCCamera::getZEye(), FLT_EPSILON);
    float x, y, z;
    cam->eyeX(&x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, FLT_EPSILON);
    cam->upX(&x, &y, &z);
    EXPECT_EQ(y, 1);
    EXPECT_FALSE(cam->dirty());
    // Rebuilding from the restored values still gives the identity.
    cam->setEyeX(0, 0, FLT_EPSILON);
    EXPECT_TRUE(cam->dirty());
    // locate() works on the current matrix, so the test pushes an identity to start from, and pops
    // it afterwards to leave the shared stack as it was.
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixPush();
    ccMatrixLoadIdentity();
    cam->locate();
    EXPECT_FALSE(cam->dirty());
    kmMat4 top;
    ccMatrixGet(CC_GL_MODELVIEW, &top);
    ccMatrixPop();
    // The 16 values form a 4 × 4 matrix, whose diagonal lies at indices 0, 5, 10 and 15, the
    // multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(top.mat[i], (i % 5 == 0) ? 1.f : 0.f, 1e-6f) << i;
    EXPECT_NE(cam->description().find(" | center = (0.00,0.00,0.00)>"), std::string::npos);
}

namespace {
// Keeps a copy of the model-view matrix as it stands during draw(), since visit() has taken the
// node's transform off the stack again by the time the test can look.
class TopProbe : public CCNode {
public:
    void draw() override { ccMatrixGet(CC_GL_MODELVIEW, &seen); }
    kmMat4 seen{};
};
}  // namespace

TEST(Camera, NodeCameraTurnsTheDrawingAboutTheAnchor) {
    auto* n = CCNode::node<TopProbe>();
    n->setContentSize(CGSizeMake(10, 10));
    n->setAnchorPoint(ccp(0.5f, 0.5f));
    n->setPosition(ccp(100, 100));
    // Eye in front of the centre, looking down −z with up along −y: a 180° turn in the plane.
    n->camera()->setEyeX(0, 0, 1);
    n->camera()->setCenterX(0, 0, 0);
    // All three vectors are needed for the view: eye (0, 0, 1), centre at the origin and up along
    // −y. Turning up from +y to −y reverses x and y together.
    n->camera()->setUpX(0, -1, 0);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixPush();
    ccMatrixLoadIdentity();
    n->visit();
    ccMatrixPop();
    // Local (0, 0) is (−5, −5) from the anchor; turned 180° it is (+5, +5) from the position, then the
    // eye's distance moves it 1 back along z.
    const float* m = n->seen.mat;
    // Elements 12 to 14 are the translation column, which is where the local point (0, 0) lands.
    const float x = m[12], y = m[13], z = m[14];
    EXPECT_NEAR(x, 105, 1e-4);
    EXPECT_NEAR(y, 105, 1e-4);
    EXPECT_NEAR(z, -1, 1e-4);
    // The x and y axes both point backwards, which is the 180° turn; a mirror image would have
    // changed the sign of one only.
    EXPECT_NEAR(m[0], -1, 1e-6);
    EXPECT_NEAR(m[5], -1, 1e-6);
}

// The aim pointer's four looks: which take a tint, what stretching does, children of each look.
#include "BoardTestSupport.h"
#include "particles/CCParticleSystem.h"
#include "platform/GL.h"
#include "play/BallColor.h"
#include "play/Pointer.h"
#include "support/CCArray.h"

using boardtest::BoardTest;

namespace {
// Compares channel by channel with a tolerance, because a running tint is seldom caught exactly on
// its target colour.
void expectNear(ccColor3B a, ccColor3B b, int tolerance = 8) {
    EXPECT_NEAR(a.r, b.r, tolerance);
    EXPECT_NEAR(a.g, b.g, tolerance);
    EXPECT_NEAR(a.b, b.b, tolerance);
}
}  // namespace

// The pointer from make() is already in the scene, so its actions run as soon as a test advances
// the time.
class PointerTest : public BoardTest {
protected:
    Pointer* make() {
        Pointer* p = Pointer::pointer();
        EXPECT_NE(p, nullptr);
        p->setPosition(ccp(160, 100));
        scene()->addChild(p);
        return p;
    }
    // A node without children may answer null instead of an empty array; both count as 0.
    static unsigned childCount(CCNode* n) { return n->children() ? n->children()->count() : 0u; }
};

TEST_F(PointerTest, TheArrowIsAnchoredAtItsBottomAndBlendsPremultiplied) {
    Pointer* p = make();
    EXPECT_EQ(p->type(), 0);
    // With the anchor at the middle of the bottom edge, a larger scaleY lengthens the arrow
    // upwards and its foot stays in place.
    EXPECT_EQ(p->anchorPoint(), ccp(0.5f, 0));
    EXPECT_GT(p->contentSize().height, 0.0f);
    EXPECT_EQ(p->blendFunc().src, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(p->blendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    p->setScaleY(3.5f);
    EXPECT_EQ(p->scaleY(), 3.5f);
}

TEST_F(PointerTest, OnlyTheArrowTakesATint) {
    const ccColor3B red = ballColor3B(1), blue = ballColor3B(4);
    for (int type : {1, 2, 3}) {
        Pointer* p = make();
        p->changeColorTo(red);
        EXPECT_EQ(p->color(), red);
        if (type == 3) p->setType(0);
        p->setType(type);
        // Read after the change of type, since a look may set its own colour. No frame runs before
        // the next read, so the colour cycle of type 1 can't disturb the comparison.
        const ccColor3B before = p->color();
        p->changeColorTo(blue);
        EXPECT_EQ(p->color(), before) << type;  // lost
        // The blue refused above isn't kept for later: back as the arrow, the pointer has to be
        // given it again.
        p->setType(0);
        p->changeColorTo(blue);
        EXPECT_EQ(p->color(), blue) << type;
    }
}

TEST_F(PointerTest, TheLineCyclesTheBallColoursAdditively) {
    Pointer* p = make();
    p->setType(1);
    EXPECT_EQ(p->blendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(p->blendFunc().dst, static_cast<GLenum>(GL_ONE));
    ASSERT_NE(p->getActionByTag(Pointer::kTagColorCycle), nullptr);
    // Within a frame of each 0.3 s step (a step of a tint moves at most ~60 a channel per frame).
    advance(0.3 + kFrame);
    expectNear(p->color(), ballColor3B(1), 16);
    advance(0.3);
    expectNear(p->color(), ballColor3B(4), 16);
    // Five steps after the second colour comes the seventh and last of the cycle, ball colour 2.
    advance(0.3 * 5);
    expectNear(p->color(), ballColor3B(2), 16);  // 1, 4, 7, 3, 6, 5, 2
    p->setType(0);
    EXPECT_EQ(p->getActionByTag(Pointer::kTagColorCycle), nullptr);
}

TEST_F(PointerTest, TheBigGunIsOneBarrelAndSixWavesAndIgnoresStretching) {
    Pointer* p = make();
    // Stretched before the change, to show that taking the big gun look puts the scale back to 1.
    p->setScaleY(4);
    p->setType(2);
    EXPECT_EQ(p->scaleY(), 1.0f);
    EXPECT_EQ(childCount(p), 7u);
    p->setType(2);
    EXPECT_EQ(childCount(p), 7u);  // not two sets
    p->setScaleY(7);
    EXPECT_EQ(p->scaleY(), 1.0f);
    // The waves start 0.3 s apart.
    CCArray* kids = p->children();
    // At 0.2 s just the first wave is due. A waiting wave may already run an action for its delay,
    // so it counts as moving once its scale has also left 0.5. The loop starts at 1 to pass over
    // the barrel.
    advance(0.2);
    int moving = 0;
    for (unsigned i = 1; i < kids->count(); ++i)
        moving += static_cast<CCNode*>(kids->objectAtIndex(i))->numberOfRunningActions() > 0 &&
                  static_cast<CCNode*>(kids->objectAtIndex(i))->scale() != 0.5f;
    EXPECT_EQ(moving, 1);
    p->setType(0);
    EXPECT_EQ(childCount(p), 0u);
}

TEST_F(PointerTest, TheLaserStreamsFollowStretchingAndNeverDropBelow200) {
    Pointer* p = make();
    p->setType(0);
    p->setType(3);
    CCParticleSystem* a = p->stream(Pointer::kTagStream1);
    CCParticleSystem* b = p->stream(Pointer::kTagStream2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(childCount(p), 2u);
    const float h = p->contentSize().height;
    // On entering the look each stream gets the larger of its own base speed and three times the
    // pointer's height.
    EXPECT_EQ(a->speed(), std::max(p->lizi1Speed(), 3 * h));
    EXPECT_EQ(b->speed(), std::max(p->lizi2Speed(), 3 * h));
    p->setScaleY(0.1f);
    EXPECT_GE(a->speed(), 200.0f);
    EXPECT_GE(b->speed(), 200.0f);
    // The stretch goes into the speed of the streams, and the pointer's own scale stays 1.
    EXPECT_EQ(p->scaleY(), 1.0f);
    p->setScaleY(40);
    // The factor applies to the base speed and not to the current one, so the earlier 0.1 leaves
    // no trace.
    EXPECT_EQ(a->speed(), std::max(200.0f, p->lizi1Speed() * 40));
    EXPECT_EQ(b->speed(), std::max(200.0f, p->lizi2Speed() * 40));
    p->setType(0);
    EXPECT_EQ(childCount(p), 0u);
}

TEST_F(PointerTest, TypeFourIsStoredAndChangesNothingElse) {
    Pointer* p = make();
    p->setType(2);
    CCTexture2D* shown = p->texture();
    const CGSize size = p->contentSize();
    // Type 4 has no look of its own, so the seven children, the texture and the size of the big
    // gun stay.
    p->setType(4);
    EXPECT_EQ(p->type(), 4);
    EXPECT_EQ(childCount(p), 7u);
    EXPECT_EQ(p->texture(), shown);
    EXPECT_EQ(p->contentSize(), size);
    // Whether a stretch is ignored depends on the stored type, not on the children still shown, so
    // this one takes effect.
    p->setScaleY(2.5f);
    EXPECT_EQ(p->scaleY(), 2.5f);  // no longer the big gun
}

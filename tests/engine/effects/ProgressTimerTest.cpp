// The progress timer: radial and bar geometry, its lazy rebuild rules, colour, drawing, and the
// progress actions driving a real timer.
#include <gtest/gtest.h>

#include "EffectsTestSupport.h"
#include "actions/CCActionProgressTimer.h"
#include "effects/CCProgressTimer.h"

using namespace effectstest;

namespace {

class ProgressTimerTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        texture = quadrantTexture(32, 32);
        ASSERT_NE(texture, nullptr);
        timer = CCProgressTimer::progressWithSprite(CCSprite::spriteWithTexture(texture));
        ASSERT_NE(timer, nullptr);
    }
    // Vertex i's position, and the alpha point it stands for on the 32 × 32 sprite.
    CGPoint position(int i) const { return ccp(timer->vertexData()[i].vertices.x, timer->vertexData()[i].vertices.y); }
    CCTexture2D* texture = nullptr;
    CCProgressTimer* timer = nullptr;
};

}  // namespace

TEST_F(ProgressTimerTest, DefaultsAndClamping) {
    EXPECT_EQ(timer->type(), kCCProgressTimerTypeRadial);
    EXPECT_EQ(timer->midpoint(), ccp(0.5f, 0.5f));
    EXPECT_EQ(timer->barChangeRate(), ccp(1, 1));
    EXPECT_EQ(timer->anchorPoint(), ccp(0.5f, 0.5f));
    EXPECT_EQ(timer->contentSize(), CGSizeMake(32, 32));
    EXPECT_EQ(timer->vertexData(), nullptr);  // a new radial timer has no geometry yet
    timer->setPercentage(0);                   // the same value: still nothing
    EXPECT_EQ(timer->vertexData(), nullptr);
    timer->setPercentage(150);
    EXPECT_EQ(timer->percentage(), 100);
    timer->setPercentage(-5);
    EXPECT_EQ(timer->percentage(), 0);
    timer->setMidpoint(ccp(2, -1));
    EXPECT_EQ(timer->midpoint(), ccp(1, 0));
    CCProgressTimer* empty = CCNode::node<CCProgressTimer>();
    empty->setPercentage(50);
    EXPECT_EQ(empty->vertexData(), nullptr);  // without a sprite nothing is built or drawn
    EXPECT_EQ(empty->contentSize(), CGSizeZero);
}

TEST_F(ProgressTimerTest, RadialVertexCounts) {
    struct Case {
        float percentage;
        int count;
        CGPoint last;  // the hit point, in points on the sprite
    };
    // 0 % after a change: midpoint, top middle twice. 25 %: clockwise from 12 to 3 o'clock, one corner
    // passed. 100 %: every corner, back at the top middle.
    const Case cases[] = {{25, 4, ccp(32, 16)}, {0, 3, ccp(16, 32)}, {100, 7, ccp(16, 32)}, {50, 5, ccp(16, 0)},
                          {12.5f, 3, ccp(32, 32)}, {75, 6, ccp(0, 16)}};
    timer->setPercentage(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        timer->setPercentage(c.percentage);
        ASSERT_NE(timer->vertexData(), nullptr);
        EXPECT_EQ(timer->vertexDataCount(), c.count);
        EXPECT_NEAR(position(c.count - 1).x, c.last.x, 1e-3);
        EXPECT_NEAR(position(c.count - 1).y, c.last.y, 1e-3);
        EXPECT_EQ(position(0), ccp(16, 16));
        EXPECT_EQ(position(1), ccp(16, 32));
    }
    timer->setPercentage(100);
    const CGPoint corners[] = {ccp(32, 32), ccp(32, 0), ccp(0, 0), ccp(0, 32)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(position(i + 2), corners[i]) << i;
    // Texture coordinates follow: the top-right corner of the picture is (1, 0).
    EXPECT_FLOAT_EQ(timer->vertexData()[2].texCoords.u, 1);
    EXPECT_FLOAT_EQ(timer->vertexData()[2].texCoords.v, 0);
}

TEST_F(ProgressTimerTest, ReversedRadialSweepsCounterClockwise) {
    timer->setReverseDirection(true);
    timer->setPercentage(25);
    ASSERT_EQ(timer->vertexDataCount(), 4);
    EXPECT_EQ(position(2), ccp(0, 32));  // the top-left corner comes first
    EXPECT_NEAR(position(3).x, 0, 1e-3);
    EXPECT_NEAR(position(3).y, 16, 1e-3);
    const CGPoint expected[] = {ccp(0, 1), ccp(0, 0), ccp(1, 0), ccp(1, 1)};
    for (char i = 0; i < 4; ++i) EXPECT_EQ(timer->boundaryTexCoord(i), expected[static_cast<int>(i)]);
    EXPECT_EQ(timer->boundaryTexCoord(4), CGPointZero);
}

TEST_F(ProgressTimerTest, GeometryIsRebuiltOnlyByPercentageOrTypeChanges) {
    timer->setPercentage(30);
    ASSERT_EQ(timer->vertexDataCount(), 4);
    timer->setMidpoint(ccp(0.5f, 0.4f));  // not rebuilt
    EXPECT_EQ(position(0), ccp(16, 16));
    timer->setPercentage(31);  // same count: only the last vertex is rewritten
    EXPECT_EQ(timer->vertexDataCount(), 4);
    EXPECT_EQ(position(0), ccp(16, 16));
    timer->setPercentage(60);  // another count: everything is written anew
    EXPECT_EQ(timer->vertexDataCount(), 5);
    EXPECT_FLOAT_EQ(position(0).y, 12.8f);

    timer->setReverseDirection(true);  // frees, builds nothing
    EXPECT_EQ(timer->vertexData(), nullptr);
    timer->setSprite(CCSprite::spriteWithTexture(texture, CGRectMake(0, 0, 16, 16)));
    EXPECT_EQ(timer->contentSize(), CGSizeMake(16, 16));
    EXPECT_EQ(timer->vertexData(), nullptr);
}

TEST_F(ProgressTimerTest, BarGeometry) {
    struct Case {
        const char* name;
        CGPoint midpoint, rate;
        float percentage;
        CGPoint min, max;  // in points
    };
    const Case cases[] = {
        {"left to right", ccp(0, 0), ccp(1, 0), 50, ccp(0, 0), ccp(16, 32)},
        {"whole", ccp(0.5f, 0.5f), ccp(1, 1), 100, ccp(0, 0), ccp(32, 32)},
        {"from the centre", ccp(0.5f, 0.5f), ccp(1, 1), 50, ccp(8, 8), ccp(24, 24)},
        {"pushed inside at the right", ccp(1, 0.5f), ccp(1, 0), 25, ccp(24, 0), ccp(32, 32)},
        {"height only", ccp(0.5f, 0), ccp(0, 1), 75, ccp(0, 0), ccp(32, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCProgressTimer* bar = CCProgressTimer::progressWithSprite(CCSprite::spriteWithTexture(texture));
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setType(kCCProgressTimerTypeBar);
        bar->setPercentage(c.percentage);
        ASSERT_EQ(bar->vertexDataCount(), 4);
        const ccV2F_C4B_T2F* v = bar->vertexData();
        EXPECT_EQ(ccp(v[0].vertices.x, v[0].vertices.y), ccp(c.min.x, c.max.y));
        EXPECT_EQ(ccp(v[1].vertices.x, v[1].vertices.y), c.min);
        EXPECT_EQ(ccp(v[2].vertices.x, v[2].vertices.y), c.max);
        EXPECT_EQ(ccp(v[3].vertices.x, v[3].vertices.y), ccp(c.max.x, c.min.y));
    }

    // Switching a new timer to a bar builds it at once: an empty rectangle at the midpoint.
    timer->setType(kCCProgressTimerTypeBar);
    ASSERT_EQ(timer->vertexDataCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(position(i), ccp(16, 16));

    // Reversed, the outside is shown: at 100 % both strips are empty.
    timer->setReverseDirection(true);
    timer->setPercentage(100);
    ASSERT_EQ(timer->vertexDataCount(), 8);
    EXPECT_EQ(position(0), ccp(0, 32));
    EXPECT_EQ(position(2), ccp(0, 32));
    EXPECT_EQ(position(3), ccp(0, 0));
    EXPECT_EQ(position(6), ccp(32, 32));
    EXPECT_EQ(position(4), ccp(32, 32));
    timer->setPercentage(50);
    EXPECT_EQ(position(2), ccp(8, 24));
}

TEST_F(ProgressTimerTest, ColourComesFromTheSprite) {
    timer->setPercentage(40);
    timer->setColor(ccRED);
    EXPECT_EQ(timer->color(), ccRED);
    for (int i = 0; i < timer->vertexDataCount(); ++i) EXPECT_EQ(timer->vertexData()[i].colors, ccc4(255, 0, 0, 255));
    timer->setOpacity(128);
    EXPECT_EQ(timer->opacity(), 128);
    EXPECT_EQ(timer->vertexData()[0].colors, ccc4(255, 0, 0, 128));  // a straight-alpha texture: not premultiplied
}

TEST_F(ProgressTimerTest, DrawCalls) {
    const unsigned long start = ccDrawCallCount;
    timer->draw();  // no geometry yet
    EXPECT_EQ(ccDrawCallCount, start);
    timer->setPercentage(25);
    timer->draw();
    EXPECT_EQ(ccDrawCallCount, start + 1);
    timer->setType(kCCProgressTimerTypeBar);
    timer->setReverseDirection(true);
    timer->setPercentage(50);
    timer->draw();
    EXPECT_EQ(ccDrawCallCount, start + 2);  // the two strips in one draw call
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProgressTimerTest, ProgressActionsDriveARealTimer) {
    timer->setPercentage(30);
    CCProgressTo* to = CCProgressTo::actionWithDuration(1, 100);
    to->startWithTarget(timer);
    to->update(0.5f);
    EXPECT_FLOAT_EQ(timer->percentage(), 65);
    to->update(1);
    EXPECT_EQ(timer->percentage(), 100);
    EXPECT_EQ(timer->vertexDataCount(), 7);

    // A full timer starts again from empty.
    CCProgressTo* again = CCProgressTo::actionWithDuration(1, 100);
    again->startWithTarget(timer);
    again->update(0.25f);
    EXPECT_FLOAT_EQ(timer->percentage(), 25);
    EXPECT_EQ(timer->vertexDataCount(), 4);

    CCProgressFromTo* down = CCProgressFromTo::actionWithDuration(2, 100, 0);
    down->startWithTarget(timer);
    down->update(0);
    EXPECT_EQ(timer->percentage(), 100);
    down->update(0.75f);
    EXPECT_FLOAT_EQ(timer->percentage(), 25);

    // Run by the action manager through the scheduler.
    scene->addChild(timer);
    view.frame(scene);
    timer->setPercentage(0);
    timer->runAction(CCProgressFromTo::actionWithDuration(0.5f, 0, 50));
    CCDirector::sharedDirector()->scheduler()->update(0);
    CCDirector::sharedDirector()->scheduler()->update(0.25f);
    EXPECT_FLOAT_EQ(timer->percentage(), 25);
}

TEST_F(ProgressTimerTest, RadialAt25PercentOnScreen) {
    timer->setScale(2);
    timer->setPosition(ccp(48, 48));
    timer->setPercentage(25);
    scene->addChild(CCLayerColor::layerWithColor(ccc4(30, 30, 60, 255)), -1);
    scene->addChild(timer);
    const platform::Image img = frame();
    // The 64 × 64 picture spans 16 … 80; only its top-right quarter (green) shows.
    EXPECT_TRUE(rgbNear(at(img, 70, 70), 0, 255, 0));
    EXPECT_TRUE(rgbNear(at(img, 50, 76), 0, 255, 0));
    EXPECT_TRUE(rgbNear(at(img, 76, 50), 0, 255, 0));
    EXPECT_TRUE(rgbNear(at(img, 26, 70), 30, 30, 60));  // red quarter hidden
    EXPECT_TRUE(rgbNear(at(img, 26, 26), 30, 30, 60));  // blue quarter hidden
    EXPECT_TRUE(rgbNear(at(img, 70, 26), 30, 30, 60));  // white quarter hidden
    expectGolden(img, "progress_radial_25.png");
}

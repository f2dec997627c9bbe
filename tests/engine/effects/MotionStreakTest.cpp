// The motion streak: capacity and minimum segment, aging and fading, the ribbon's geometry rules, tint
// and opacity, and a ribbon on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "EffectsTestSupport.h"
#include "effects/CCMotionStreak.h"
#include "math/CGPointExtension.h"
#include "nodes/CCLayer.h"

using namespace effectstest;

namespace {

class MotionStreakTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        std::vector<uint8_t> px(8 * 8 * 4, 255);
        white = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CGSizeMake(8, 8));
        });
        ASSERT_NE(white, nullptr);
    }
    CCMotionStreak* streak(float fade, float minSeg, float width, ccColor3B colour = ccWHITE) {
        return CCMotionStreak::streakWithFade(fade, minSeg, width, colour, white);
    }
    static CGPoint vertex(CCMotionStreak* s, unsigned int i) { return ccp(s->vertices()[i].x, s->vertices()[i].y); }
    CCTexture2D* white = nullptr;
};

// Whether {a, b} and {c, d} are the same two points, in either order.
bool samePair(CGPoint a, CGPoint b, CGPoint c, CGPoint d) {
    auto near = [](CGPoint p, CGPoint q) { return std::fabs(p.x - q.x) < 1e-4f && std::fabs(p.y - q.y) < 1e-4f; };
    return (near(a, c) && near(b, d)) || (near(a, d) && near(b, c));
}

}  // namespace

TEST_F(MotionStreakTest, CapacityAndMinimumSegment) {
    CCMotionStreak* s = streak(0.5f, -1, 10);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->maxPoints(), 32u);     // 0.5 s × 60 + 2
    EXPECT_EQ(s->minSegSquared(), 4);  // width ÷ 5 = 2 points, squared
    EXPECT_EQ(streak(1, 3, 10)->minSegSquared(), 9);
    EXPECT_EQ(s->position(), CGPointZero);
    EXPECT_EQ(s->anchorPoint(), CGPointZero);
    EXPECT_TRUE(s->ignoreAnchorPointForPosition());
    for (float bad : {-1.f, NAN, INFINITY, 1e9f}) EXPECT_EQ(streak(bad, -1, 10), nullptr) << bad;

    s->update(0.01f);  // never given a position: nothing happens
    EXPECT_EQ(s->pointCount(), 0u);
    s->setPosition(ccp(0, 0));
    EXPECT_EQ(s->position(), CGPointZero);  // the node does not move
    s->update(0.01f);
    EXPECT_EQ(s->pointCount(), 1u);
    s->setPosition(ccp(1.9f, 0));
    s->update(0.01f);
    EXPECT_EQ(s->pointCount(), 1u);  // closer than the minimum segment
    s->setPosition(ccp(2, 0));
    s->update(0.01f);
    EXPECT_EQ(s->pointCount(), 2u);
    // Not within twice the minimum of the point before the last either.
    s->setPosition(ccp(0, 2.5f));  // squared 10.25 from (2, 0), but 6.25 < 8 from (0, 0)
    s->update(0.01f);
    EXPECT_EQ(s->pointCount(), 2u);
}

TEST_F(MotionStreakTest, TheSecondPointComputesTheVerticesOfBoth) {
    CCMotionStreak* s = streak(1, -1, 10);
    s->setPosition(ccp(0, 0));
    s->update(0.01f);
    const unsigned long calls = ccDrawCallCount;
    s->draw();
    EXPECT_EQ(ccDrawCallCount, calls);  // one point: nothing to draw
    s->setPosition(ccp(10, 0));
    s->update(0.01f);
    ASSERT_EQ(s->pointCount(), 2u);
    EXPECT_EQ(vertex(s, 0), ccp(0, -5));
    EXPECT_EQ(vertex(s, 1), ccp(0, 5));
    EXPECT_EQ(vertex(s, 2), ccp(10, -5));
    EXPECT_EQ(vertex(s, 3), ccp(10, 5));
    // Texture coordinates run along the ribbon: v = i ÷ points.
    EXPECT_EQ(s->texCoords()[2].u, 0);
    EXPECT_EQ(s->texCoords()[3].u, 1);
    EXPECT_FLOAT_EQ(s->texCoords()[3].v, 0.5f);
    s->draw();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
}

TEST_F(MotionStreakTest, PointsFadeAndAreDroppedOldestFirst) {
    CCMotionStreak* s = streak(0.5f, 0, 4, ccc3(255, 128, 0));
    s->setPosition(ccp(0, 0));
    s->update(0);
    s->setPosition(ccp(10, 0));
    s->update(0.125f);  // the first point loses a quarter of its life
    ASSERT_EQ(s->pointCount(), 2u);
    EXPECT_FLOAT_EQ(s->pointState()[0], 0.75f);
    EXPECT_EQ(s->colorPointer()[3], 191);  // alpha = state × 255, truncated
    EXPECT_EQ(s->colorPointer()[7], 191);
    EXPECT_EQ(s->colorPointer()[8 + 3], 255);  // the new point
    EXPECT_EQ(s->colorPointer()[0], 255);
    EXPECT_EQ(s->colorPointer()[1], 128);

    s->setPosition(ccp(20, 0));
    s->update(0.375f);  // the first point reaches exactly 0 and is dropped; the second moves down
    ASSERT_EQ(s->pointCount(), 2u);
    EXPECT_EQ(s->pointVertexes()[0], ccp(10, 0));
    EXPECT_FLOAT_EQ(s->pointState()[0], 0.25f);
    EXPECT_EQ(s->colorPointer()[3], 63);
    EXPECT_EQ(s->pointVertexes()[1], ccp(20, 0));

    s->update(0.5f);  // everything faded out; the position is recorded again as a new point
    EXPECT_EQ(s->pointCount(), 1u);
    EXPECT_EQ(s->pointVertexes()[0], ccp(20, 0));
    s->reset();
    EXPECT_EQ(s->pointCount(), 0u);
}

TEST_F(MotionStreakTest, CapacityLimitsThePoints) {
    CCMotionStreak* s = streak(0.05f, 0, 4);  // 3 + 2 points
    ASSERT_EQ(s->maxPoints(), 5u);
    for (int i = 0; i < 10; ++i) {
        s->setPosition(ccp(static_cast<float>(i * 10), 0));
        s->update(0.001f);
    }
    EXPECT_EQ(s->pointCount(), 5u);
    EXPECT_EQ(s->pointVertexes()[4], ccp(40, 0));  // later points wait until old ones fade
}

TEST_F(MotionStreakTest, TintAndOpacity) {
    CCMotionStreak* s = streak(1, 0, 4);
    s->setPosition(ccp(0, 0));
    s->update(0);
    s->setPosition(ccp(10, 0));
    s->update(0.5f);
    s->tintWithColor(ccc3(10, 20, 30));
    EXPECT_EQ(s->color(), ccc3(10, 20, 30));
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(s->colorPointer()[v * 4], 10);
        EXPECT_EQ(s->colorPointer()[v * 4 + 2], 30);
    }
    EXPECT_EQ(s->colorPointer()[3], 127);  // alpha kept
    EXPECT_EQ(s->colorPointer()[11], 255);
    s->setOpacity(100);
    EXPECT_EQ(s->opacity(), 0);
    s->setPosition(ccp(20, 0));
    s->update(0);
    EXPECT_EQ(s->colorPointer()[16], 10);  // new points take the displayed colour
}

TEST_F(MotionStreakTest, RibbonDirectionRules) {
    struct Case {
        const char* name;
        CGPoint points[3];
        CGPoint direction;  // of the middle point, before scaling by half the stroke
    };
    const float r = std::sqrt(0.5f);
    const CGPoint hairpinBisector = ccVectorNormalized(ccpMidpoint(ccp(-1, 0), ccVectorNormalized(ccp(-10, 1))));
    const Case cases[] = {
        {"straight", {{0, 0}, {10, 0}, {20, 0}}, ccp(0, 1)},                     // perpendicular of next − previous
        {"right angle", {{0, 0}, {10, 0}, {10, 10}}, ccp(-r, r)},               // the bisector itself
        {"hairpin", {{0, 0}, {10, 0}, {0, 1}}, ccp(-hairpinBisector.y, hairpinBisector.x)},  // its perpendicular
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ccVertex2F v[6];
        ccLineToPolygon(c.points, 2, v, 0, 3);
        const CGPoint p = c.points[1];
        EXPECT_TRUE(samePair(ccp(v[2].x, v[2].y), ccp(v[3].x, v[3].y), ccpAdd(p, c.direction), ccpSub(p, c.direction)));
    }
    // Nothing for fewer than two points.
    ccVertex2F untouched[2] = {{7, 7}, {7, 7}};
    const CGPoint one[] = {{1, 1}};
    ccLineToPolygon(one, 2, untouched, 0, 1);
    EXPECT_EQ(untouched[0].x, 7);

    // Fast mode computes only the new point; slow mode recomputes the whole ribbon.
    CCMotionStreak* slow = streak(1, 0, 2);
    slow->setFastMode(false);
    EXPECT_FALSE(slow->isFastMode());
    const CGPoint path[] = {{0, 0}, {10, 0}, {10, 10}};
    for (CGPoint q : path) {
        slow->setPosition(q);
        slow->update(0.001f);
    }
    EXPECT_TRUE(samePair(vertex(slow, 2), vertex(slow, 3), ccp(10 - r, r), ccp(10 + r, -r)));
    CCMotionStreak* fast = streak(1, 0, 2);
    for (CGPoint q : path) {
        fast->setPosition(q);
        fast->update(0.001f);
    }
    EXPECT_TRUE(samePair(vertex(fast, 2), vertex(fast, 3), ccp(10, 1), ccp(10, -1)));  // kept from when it was last
}

TEST_F(MotionStreakTest, SegmentLinesCrossing) {
    struct Case {
        CGPoint a, b, c, d;
        bool crosses;
        float s;
    };
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5f},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, 0},    // parallel
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, true, 1.5f},  // the lines meet beyond B
        {{0, 0}, {0, 4}, {-1, 1}, {1, 1}, true, 0.25f},
        {{1, 1}, {1, 1}, {0, 0}, {2, 2}, false, 0},    // A equals B
        {{0, 0}, {2, 0}, {1, 1}, {1, 1}, false, 0},    // C equals D
    };
    for (const Case& c : cases) {
        float s = -7;
        EXPECT_EQ(ccSegmentLinesCrossing(c.a, c.b, c.c, c.d, &s), c.crosses);
        if (c.crosses) {
            EXPECT_NEAR(s, c.s, 1e-6);
        }
    }
}

TEST_F(MotionStreakTest, ARibbonOnScreen) {
    scene->addChild(CCLayerColor::layerWithColor(ccc4(10, 10, 30, 255)), -1);
    CCMotionStreak* s = streak(1, -1, 12, ccc3(255, 160, 40));
    scene->addChild(s);
    frame();
    // A wave from left to right, one point a frame; the oldest end has faded most.
    for (int i = 0; i <= 40; ++i) {
        const float x = 8 + i * 2.f;
        s->setPosition(ccp(x, 48 + 24 * std::sin(x / 12)));
        CCDirector::sharedDirector()->scheduler()->update(1.f / 60);
    }
    const platform::Image img = frame();
    const float headX = 88, headY = 48 + 24 * std::sin(88.f / 12);
    const uint8_t* head = at(img, static_cast<int>(headX) - 1, static_cast<int>(headY));
    EXPECT_GT(head[0], 200);  // near the head: nearly opaque orange
    EXPECT_GT(head[1], 120);
    EXPECT_LT(head[2], 80);
    const float tailX = 10, tailY = 48 + 24 * std::sin(10.f / 12);
    const uint8_t* tail = at(img, static_cast<int>(tailX), static_cast<int>(tailY));
    EXPECT_LT(tail[0], head[0]);  // faded towards the background
    EXPECT_GT(tail[0], 10);
    EXPECT_TRUE(rgbNear(at(img, 48, 90), 10, 10, 30));  // off the ribbon
    expectGolden(img, "motion_streak.png");
}

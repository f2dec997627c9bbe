// The draw node: the vertices of dots, segments and polygons, its growing buffer, and round shapes on
// screen in one draw call.
#include <gtest/gtest.h>

#include <algorithm>

#include "EffectsTestSupport.h"
#include "effects/CCDrawNode.h"
#include "nodes/CCLayer.h"

using namespace effectstest;

namespace {

class DrawNodeTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        node = CCNode::node<CCDrawNode>();
        ASSERT_NE(node, nullptr);
    }
    struct Extent {
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    };
    Extent extent(unsigned int from = 0) const {
        Extent e;
        for (unsigned int i = from; i < node->bufferCount(); ++i) {
            const ccVertex2F v = node->buffer()[i].vertices;
            e.minX = std::min(e.minX, v.x);
            e.minY = std::min(e.minY, v.y);
            e.maxX = std::max(e.maxX, v.x);
            e.maxY = std::max(e.maxY, v.y);
        }
        return e;
    }
    CCDrawNode* node = nullptr;
};

}  // namespace

TEST_F(DrawNodeTest, DotsGrowTheBufferGeometrically) {
    EXPECT_EQ(node->bufferCapacity(), 512u);
    EXPECT_EQ(node->bufferCount(), 0u);
    node->drawDot(ccp(0, 0), 10, ccc4f(1, 0.5f, 0, 1));
    ASSERT_EQ(node->bufferCount(), 6u);
    const struct {
        float x, y, u, v;
    } expected[] = {{-10, -10, -1, -1}, {-10, 10, -1, 1}, {10, 10, 1, 1}, {-10, -10, -1, -1}, {10, 10, 1, 1}, {10, -10, 1, -1}};
    for (int i = 0; i < 6; ++i) {
        const ccV2F_C4B_T2F& v = node->buffer()[i];
        EXPECT_EQ(v.vertices.x, expected[i].x) << i;
        EXPECT_EQ(v.vertices.y, expected[i].y) << i;
        EXPECT_EQ(v.texCoords.u, expected[i].u) << i;
        EXPECT_EQ(v.texCoords.v, expected[i].v) << i;
        EXPECT_EQ(v.colors, ccc4(255, 127, 0, 255)) << i;
    }
    for (int i = 1; i < 85; ++i) node->drawDot(ccp(i, 0), 1, ccc4f(1, 1, 1, 1));
    EXPECT_EQ(node->bufferCount(), 510u);
    EXPECT_EQ(node->bufferCapacity(), 512u);
    node->drawDot(ccp(0, 0), 1, ccc4f(1, 1, 1, 1));  // the 86th: 516 vertices
    EXPECT_EQ(node->bufferCount(), 516u);
    EXPECT_EQ(node->bufferCapacity(), 1024u);
    node->clear();
    EXPECT_EQ(node->bufferCount(), 0u);
    EXPECT_EQ(node->bufferCapacity(), 1024u);
    EXPECT_TRUE(node->ensureCapacity(5000));  // grows by the larger of itself and the request
    EXPECT_EQ(node->bufferCapacity(), 6024u);
}

TEST_F(DrawNodeTest, SegmentsHaveRoundCapsBeyondTheirEnds) {
    node->drawSegment(ccp(0, 0), ccp(10, 0), 2, ccc4f(0, 1, 0, 1));
    ASSERT_EQ(node->bufferCount(), 18u);
    const Extent e = extent();
    EXPECT_FLOAT_EQ(e.minX, -2);
    EXPECT_FLOAT_EQ(e.maxX, 12);
    EXPECT_FLOAT_EQ(e.minY, -2);
    EXPECT_FLOAT_EQ(e.maxY, 2);
    // The first vertex is the cap corner beyond b on the right-hand side: b − N + T, texture (−n + t).
    EXPECT_FLOAT_EQ(node->buffer()[0].vertices.x, 12);
    EXPECT_FLOAT_EQ(node->buffer()[0].vertices.y, -2);
    EXPECT_FLOAT_EQ(node->buffer()[0].texCoords.u, 1);
    EXPECT_FLOAT_EQ(node->buffer()[0].texCoords.v, -1);

    // Coinciding ends: a dot of the same radius, never vertices that are not finite.
    node->clear();
    node->drawSegment(ccp(5, 5), ccp(5, 5), 3, ccc4f(1, 1, 1, 1));
    ASSERT_EQ(node->bufferCount(), 6u);
    const Extent d = extent();
    EXPECT_EQ(d.minX, 2);
    EXPECT_EQ(d.maxY, 8);
}

TEST_F(DrawNodeTest, PolygonVertexCountsAndExtents) {
    const CGPoint square[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    node->drawPolyWithVerts(square, 4, ccc4f(0, 0, 1, 1), 0, ccc4f(0, 0, 0, 0));
    EXPECT_EQ(node->bufferCount(), 30u);  // 2 fill triangles, 8 edge triangles
    // Without a border the square is drawn grown by 0.5 on every side (its edge is anti-aliased).
    Extent e = extent();
    EXPECT_FLOAT_EQ(e.minX, -0.5f);
    EXPECT_FLOAT_EQ(e.maxX, 20.5f);
    EXPECT_FLOAT_EQ(e.minY, -0.5f);
    EXPECT_FLOAT_EQ(e.maxY, 20.5f);

    node->drawPolyWithVerts(square, 4, ccc4f(0, 0, 1, 1), 1, ccc4f(1, 1, 1, 1));
    EXPECT_EQ(node->bufferCount(), 60u);
    e = extent(30);
    EXPECT_FLOAT_EQ(e.minX, -1);  // the band reaches 1 outside the edge
    EXPECT_FLOAT_EQ(e.maxY, 21);
    EXPECT_EQ(node->buffer()[30 + 6].colors, ccc4(255, 255, 255, 255));  // the band has the border colour
    EXPECT_EQ(node->buffer()[30].colors, ccc4(0, 0, 255, 255));          // the fill its own

    // A clockwise square is covered the same way.
    const CGPoint clockwise[] = {{0, 0}, {0, 20}, {20, 20}, {20, 0}};
    node->clear();
    node->drawPolyWithVerts(clockwise, 4, ccc4f(1, 0, 0, 1), 0, ccc4f(0, 0, 0, 0));
    e = extent();
    EXPECT_FLOAT_EQ(e.minX, -0.5f);
    EXPECT_FLOAT_EQ(e.maxX, 20.5f);

    struct Case {
        unsigned int count;
        unsigned int vertices;
    };
    const CGPoint many[] = {{0, 0}, {10, 0}, {15, 8}, {10, 16}, {0, 16}, {-5, 8}};
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 12}, Case{3, 21}, Case{6, 48}}) {
        SCOPED_TRACE(c.count);
        node->clear();
        node->drawPolyWithVerts(many, c.count, ccc4f(1, 0, 0, 1), 0, ccc4f(0, 0, 0, 0));
        EXPECT_EQ(node->bufferCount(), c.vertices);
    }
}

TEST_F(DrawNodeTest, ShapesAreRoundOnScreenAndDrawnInOneCall) {
    scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 255)), -1);
    scene->addChild(node);
    node->drawDot(ccp(30, 30), 10, ccc4f(1, 0, 0, 1));
    node->drawSegment(ccp(50, 70), ccp(80, 70), 5, ccc4f(0, 1, 0, 1));
    const CGPoint triangle[] = {{50, 10}, {85, 10}, {85, 45}};
    node->drawPolyWithVerts(triangle, 3, ccc4f(0, 0, 1, 1), 2, ccc4f(1, 1, 0, 1));
    const unsigned long calls = ccDrawCallCount;
    node->visit();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    const platform::Image img = frame();
    EXPECT_TRUE(rgbNear(at(img, 30, 30), 255, 0, 0));
    EXPECT_TRUE(rgbNear(at(img, 30, 38), 255, 0, 0));
    EXPECT_TRUE(rgbNear(at(img, 38, 38), 0, 0, 0));  // a corner of the dot's square: outside the circle
    EXPECT_TRUE(rgbNear(at(img, 65, 70), 0, 255, 0));
    EXPECT_TRUE(rgbNear(at(img, 83, 70), 0, 255, 0));  // inside the round cap
    EXPECT_TRUE(rgbNear(at(img, 84, 74), 0, 0, 0));   // beyond it
    EXPECT_TRUE(rgbNear(at(img, 78, 20), 0, 0, 255));  // the fill
    EXPECT_TRUE(rgbNear(at(img, 84, 30), 255, 255, 0));  // the border band
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

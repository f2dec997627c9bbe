// The map's path strips: sampling both edges by arc length, cutting the samples into quads, the vertex order
// and texture coordinates, the texture chosen by the locked flag, and segments too short to sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "map/BigMapLayer_path.h"
#include "platform/GL.h"
#include "play/Bezier.h"
#include "render/ccGLStateCache.h"
#include "support/CCArray.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"

namespace {

// A chain of straight segments along y = `y`, starting at x = 0, each as long as given (index 0 unused).
CCPointArray* straightChain(float y, std::initializer_list<float> lengths) {
    CCPointArray* a = CCPointArray::arrayWithCapacity(30);
    a->addControlPoint(CGPointMake(-100, y));
    float x = 0;
    a->addControlPoint(CGPointMake(x, y));
    for (float l : lengths) {
        a->addControlPoint(CGPointMake(x + l / 3, y));
        a->addControlPoint(CGPointMake(x + 2 * l / 3, y));
        x += l;
        a->addControlPoint(CGPointMake(x, y));
    }
    return a;
}

// The sample lists a strip would take: sample i of edge 1 at (i, 0), of edge 2 at (i, 100).
std::vector<CGPoint> samplesAt(float y, int count) {
    std::vector<CGPoint> out;
    for (int i = 0; i < count; ++i) out.push_back(CGPointMake(static_cast<float>(i), y));
    return out;
}

struct QuadSpan {
    int from1, to1, from2, to2;
};

class MapStrips : public scenetest::SceneFixture {
protected:
    BigMapLayer_path* emptyStrip() { return BigMapLayer_path::pathWithPathData(0, nullptr, nullptr, false); }
};

// ---- Quads of one segment --------------------------------------------------------------------------------

struct QuadCase {
    const char* name;
    int c1, c2;
    std::vector<QuadSpan> quads;
};

TEST_F(MapStrips, QuadsOfOneSegmentSpanTheirSamples) {
    const QuadCase cases[] = {
        // K = 39 div 10 = 3, s1 = 11, s2 = 13, the closing quad to the last samples.
        {"34 and 39", 34, 39, {{0, 11, 0, 13}, {11, 22, 13, 26}, {22, 33, 26, 38}}},
        // K = 1: one quad over the whole segment.
        {"14 and 14", 14, 14, {{0, 13, 0, 13}}},
        // K = 0 (under ten samples): the closing quad from sample 0.
        {"9 and 9", 9, 9, {{0, 8, 0, 8}}},
        {"one sample each", 1, 1, {{0, 0, 0, 0}}},
        // Exactly ten and twenty: K = 1 and K = 2.
        {"10 and 10", 10, 10, {{0, 9, 0, 9}}},
        {"20 and 19", 20, 19, {{0, 10, 0, 9}, {10, 19, 9, 18}}},
        {"9 and 25", 9, 25, {{0, 4, 0, 12}, {4, 8, 12, 24}}},
        // Fewer samples than quads on edge 1: its step is 0, and every quad starts at its sample 0.
        {"3 and 40", 3, 40, {{0, 0, 0, 10}, {0, 0, 10, 20}, {0, 0, 20, 30}, {0, 2, 30, 39}}},
        // An empty list on either edge: no quad (nothing reads before a list).
        {"0 and 14", 0, 14, {}},
        {"14 and 0", 14, 0, {}},
        {"0 and 0", 0, 0, {}},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        BigMapLayer_path* strip = emptyStrip();
        ASSERT_NE(strip, nullptr);
        strip->creatVertices(samplesAt(0, c.c1), samplesAt(100, c.c2), 99, 99);
        ASSERT_EQ(strip->nBezierVertices(), static_cast<int>(c.quads.size() * 4));
        const std::vector<CGPoint> v = strip->bezierVertices();
        for (std::size_t q = 0; q < c.quads.size(); ++q) {
            SCOPED_TRACE("quad " + std::to_string(q));
            const QuadSpan& s = c.quads[q];
            // Edge 1 at the start, edge 2 at the start, edge 1 at the end, edge 2 at the end.
            EXPECT_EQ(v[4 * q].x, s.from1);
            EXPECT_EQ(v[4 * q].y, 0);
            EXPECT_EQ(v[4 * q + 1].x, s.from2);
            EXPECT_EQ(v[4 * q + 1].y, 100);
            EXPECT_EQ(v[4 * q + 2].x, s.to1);
            EXPECT_EQ(v[4 * q + 2].y, 0);
            EXPECT_EQ(v[4 * q + 3].x, s.to2);
            EXPECT_EQ(v[4 * q + 3].y, 100);
        }
    }
}

TEST_F(MapStrips, EveryQuadShowsTheMiddleOfTheTexture) {
    BigMapLayer_path* strip = emptyStrip();
    strip->creatVertices(samplesAt(0, 34), samplesAt(100, 39), 0, 0);
    const std::vector<CGPoint> t = strip->texCoords();
    ASSERT_EQ(t.size(), 12u);
    const CGPoint order[4] = {{0.1f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.1f}, {0.9f, 0.9f}};
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].x, order[i % 4].x) << i;
        EXPECT_EQ(t[i].y, order[i % 4].y) << i;
    }
}

TEST_F(MapStrips, AddOneVertexAppendsAPositionAndItsCoordinate) {
    BigMapLayer_path* strip = emptyStrip();
    strip->addOneVertex(CGPointMake(3, 4), CGPointMake(0.25f, 0.75f));
    strip->addOneVertex(CGPointMake(-1, 2.5f), CGPointMake(1, 0));
    ASSERT_EQ(strip->nBezierVertices(), 2);
    EXPECT_EQ(strip->bezierVertices()[1].x, -1);
    EXPECT_EQ(strip->bezierVertices()[1].y, 2.5f);
    EXPECT_EQ(strip->texCoords()[0].x, 0.25f);
    EXPECT_EQ(strip->texCoords()[0].y, 0.75f);
}

// ---- Sampling by arc length ----------------------------------------------------------------------------

TEST_F(MapStrips, LengthsOf35Point7And40Point2GiveThreeQuadsOverTheirSamples) {
    BigMapLayer_path* strip =
        BigMapLayer_path::pathWithPathData(0, straightChain(0, {35.7f}), straightChain(50, {40.2f}), false);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->nBezierVertices(), 12);
    const std::vector<CGPoint> v = strip->bezierVertices();
    // Sample s of an edge of length L (N = floor(L) steps) lies at (s + 1) ÷ N of the length.
    const auto at1 = [](int s) { return (s + 1) / 35.0f * 35.7f; };
    const auto at2 = [](int s) { return (s + 1) / 40.0f * 40.2f; };
    const QuadSpan spans[] = {{0, 11, 0, 13}, {11, 22, 13, 26}, {22, 33, 26, 38}};
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        EXPECT_NEAR(v[4 * q].x, at1(spans[q].from1), 1e-3);
        EXPECT_NEAR(v[4 * q + 1].x, at2(spans[q].from2), 1e-3);
        EXPECT_NEAR(v[4 * q + 2].x, at1(spans[q].to1), 1e-3);
        EXPECT_NEAR(v[4 * q + 3].x, at2(spans[q].to2), 1e-3);
        EXPECT_NEAR(v[4 * q].y, 0, 1e-4);
        EXPECT_NEAR(v[4 * q + 1].y, 50, 1e-4);
    }
    // The segment's own end points are not sampled: the band starts one step in and ends one step short.
    EXPECT_NEAR(v[0].x, 1.02f, 1e-3);
    EXPECT_NEAR(v[11].x, 40.2f - 40.2f / 40, 1e-3);
}

TEST_F(MapStrips, SamplesComeFromTheBezierPointAtTheirShareOfTheLength) {
    // A bent segment: the samples are the curve's points at j ÷ N of its length.
    CCPointArray* e1 = mapparts::edgeOf({{0, 0}, {0, 0}, {10, 30}, {40, 30}, {50, 0}});
    CCPointArray* e2 = mapparts::edgeOf({{0, 0}, {0, 20}, {10, 50}, {40, 50}, {50, 20}});
    BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(1, e1, e2, false);
    const double length = bezierArcLength(0, 0, 10, 30, 40, 30, 50, 0, 1.0f);
    const int n = static_cast<int>(std::floor(length));
    ASSERT_GT(n, 20);
    const std::vector<CGPoint> v = strip->bezierVertices();
    ASSERT_GE(v.size(), 4u);
    const int k = (n - 1) / 10, s = (n - 1) / k;
    const CGPoint second = bezierPointAtLength(0, 0, 10, 30, 40, 30, 50, 0, static_cast<float>(s + 1) / n,
                                               static_cast<float>(length));
    EXPECT_FLOAT_EQ(v[2].x, second.x);
    EXPECT_FLOAT_EQ(v[2].y, second.y);
    EXPECT_EQ(strip->nBezierVertices(), 4 * k);
}

TEST_F(MapStrips, ALengthOf15GivesOneQuadFromSample0To13) {
    BigMapLayer_path* strip =
        BigMapLayer_path::pathWithPathData(0, straightChain(0, {15.0f}), straightChain(20, {15.0f}), false);
    ASSERT_EQ(strip->nBezierVertices(), 4);
    const std::vector<CGPoint> v = strip->bezierVertices();
    EXPECT_NEAR(v[0].x, 1, 1e-4);   // sample 0 at 1/15 of 15
    EXPECT_NEAR(v[2].x, 14, 1e-4);  // sample 13 at 14/15
    EXPECT_NEAR(v[1].y, 20, 1e-4);
}

TEST_F(MapStrips, EdgesOf4And7And8PointsGive0And1And2Segments) {
    struct Row {
        int points;
        int segments;
    };
    // Segments of 20 points: 19 samples, one quad each.
    CCPointArray* full = straightChain(0, {20, 20, 20});  // 11 points
    CCPointArray* other = straightChain(30, {20, 20, 20});
    for (const Row r : {Row{4, 0}, Row{5, 1}, Row{7, 1}, Row{8, 2}, Row{10, 2}, Row{11, 3}}) {
        SCOPED_TRACE(r.points);
        CCPointArray* edge = CCPointArray::arrayWithCapacity(30);
        for (int i = 0; i < r.points; ++i) edge->addControlPoint(full->getControlPointAtIndex(i));
        BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(0, edge, other, false);
        EXPECT_EQ(strip->nBezierVertices(), 4 * r.segments);
    }
}

TEST_F(MapStrips, EdgeTwoIsReadWithIndicesClampedToItsLastPoint) {
    // Edge 1 has two segments, edge 2 only one: its second segment is its last point four times (length 0,
    // no samples), so only the first segment has a quad.
    BigMapLayer_path* strip =
        BigMapLayer_path::pathWithPathData(0, straightChain(0, {20, 20}), straightChain(30, {20}), false);
    EXPECT_EQ(strip->nBezierVertices(), 4);
}

TEST_F(MapStrips, SegmentsUnderTwoPointsLongGetNoQuads) {
    struct Row {
        const char* name;
        float length1, length2;
        int vertices;  // of the short segment, beside a full one of 20 points (4 vertices)
    };
    const Row rows[] = {
        {"2 points: one sample each", 2.0f, 2.0f, 4},
        {"just under 2 on edge 1", 1.99f, 20.0f, 0},
        {"just under 2 on edge 2", 20.0f, 1.99f, 0},
        {"1 point", 1.0f, 1.0f, 0},
        {"no length", 0.0f, 0.0f, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(0, straightChain(0, {20.0f, r.length1}),
                                                                     straightChain(30, {20.0f, r.length2}), false);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->nBezierVertices(), 4 + r.vertices);
    }
}

TEST_F(MapStrips, ASegmentOfNoFiniteLengthGetsNoQuads) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    for (const float bad : {nan, huge, -huge}) {
        SCOPED_TRACE(bad);
        CCPointArray* e1 = straightChain(0, {20.0f, 20.0f});
        e1->replaceControlPoint(CGPointMake(bad, 0), 6);  // a control point of the second segment
        BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(0, e1, straightChain(30, {20.0f, 20.0f}), false);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->nBezierVertices(), 4);
    }
}

TEST_F(MapStrips, MissingEdgesGiveAnEmptyStrip) {
    EXPECT_EQ(BigMapLayer_path::pathWithPathData(0, nullptr, straightChain(0, {20}), false)->nBezierVertices(), 0);
    EXPECT_EQ(BigMapLayer_path::pathWithPathData(0, straightChain(0, {20}), CCPointArray::arrayWithCapacity(2), false)
                  ->nBezierVertices(),
              0);
}

// ---- Texture --------------------------------------------------------------------------------------------

TEST_F(MapStrips, TheTextureFollowsTheLockedFlagOnEveryChoice) {
    EXPECT_EQ(BigMapLayer_path::textureFileFor(2, true), "bigmap_path0.png");
    EXPECT_EQ(BigMapLayer_path::textureFileFor(2, false), "bigmap_path3.png");
    EXPECT_EQ(BigMapLayer_path::textureFileFor(0, false), "bigmap_path1.png");
    EXPECT_EQ(BigMapLayer_path::textureFileFor(1, false), "bigmap_path2.png");

    BigMapLayer_path* strip =
        BigMapLayer_path::pathWithPathData(2, straightChain(0, {20}), straightChain(30, {20}), true);
    EXPECT_TRUE(strip->isLocked());
    EXPECT_EQ(strip->textureFile(), "bigmap_path0.png");
    ASSERT_NE(strip->texture(), nullptr);
    CCTexture2D* locked = strip->texture();
    EXPECT_EQ(strip->stripes()->parent(), nullptr);  // loaded only for its texture

    // A later map opens the pack: the same vertices, the open picture.
    const std::vector<CGPoint> before = strip->bezierVertices();
    strip->setLocked(false);
    EXPECT_EQ(strip->textureFile(), "bigmap_path3.png");
    ASSERT_NE(strip->texture(), nullptr);
    EXPECT_NE(strip->texture(), locked);
    EXPECT_EQ(strip->bezierVertices().size(), before.size());
    EXPECT_EQ(strip->nBezierVertices(), 4);
}

TEST_F(MapStrips, TheTextureIsFilteredLinearlyAndRepeats) {
    BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(0, straightChain(0, {20}), straightChain(30, {20}), false);
    ASSERT_NE(strip->texture(), nullptr);
    ccBindTextureUnit0(strip->texture()->name());
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
    EXPECT_EQ(v, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
    EXPECT_EQ(v, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
    EXPECT_EQ(v, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
    EXPECT_EQ(v, GL_REPEAT);
}

// ---- The strip list of the program ---------------------------------------------------------------------

TEST_F(MapStrips, TheProgramsStripListIsKeptUntilTheEngineEnds) {
    EXPECT_EQ(BigMapLayer_path::sharedPaths(), nullptr);
    CCArray* list = CCArray::arrayWithCapacity(3);
    list->addObject(BigMapLayer_path::pathWithPathData(0, straightChain(0, {20}), straightChain(30, {20}), false));
    BigMapLayer_path::setSharedPaths(list);
    EXPECT_EQ(BigMapLayer_path::sharedPaths(), list);
    EXPECT_GE(list->retainCount(), 2u);
    view.reset();  // the engine's end lets the strips go with the GL caches
    EXPECT_EQ(BigMapLayer_path::sharedPaths(), nullptr);
}

}  // namespace

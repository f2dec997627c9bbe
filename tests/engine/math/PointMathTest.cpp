/*
 * Checks the 2D point helpers and the small 3D and 4D vector functions on figures that can be
 * worked out by hand. Many tests run a table of cases through one function, with the edge cases as
 * rows beside the ordinary ones: reversed bounds, NaN, parallel lines, segments of no length.
 * Exact comparison is used where the result must not be rounded at all, and a tolerance elsewhere.
 * Angles are in radians and positive when turning from +x towards +y.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "math/CGPointExtension.h"
#include "math/kmMat4.h"

namespace {
constexpr float kPi = 3.14159265f;
}

TEST(PointMath, LengthDistanceAndAngle) {
    EXPECT_FLOAT_EQ(ccVectorLength(ccp(3, 4)), 5.0f);
    EXPECT_FLOAT_EQ(ccPointDistance(ccp(1, 1), ccp(4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(ccVectorAngle(ccp(0, 1)), kPi / 2);
    // The negative x axis answers +pi, not -pi, because its y is a positive zero.
    EXPECT_FLOAT_EQ(ccVectorAngle(ccp(-1, 0)), kPi);
    EXPECT_FLOAT_EQ(ccVectorAngle(ccp(0, -1)), -kPi / 2);
}

TEST(PointMath, NormalizedKeepsDirectionAndZeroGivesNonFinite) {
    CGPoint n = ccVectorNormalized(ccp(3, 4));
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    // A zero vector has no direction and its length is the divisor, so a caller that may pass one
    // has to test for it first.
    CGPoint z = ccVectorNormalized(ccp(0, 0));
    EXPECT_FALSE(std::isfinite(z.x));
    EXPECT_FALSE(std::isfinite(z.y));
}

TEST(PointMath, LerpIsNotClamped) {
    // A t outside 0 to 1 extrapolates along the same line: t = 2 gives x = 0 + 10 * 2 = 20 and y =
    // 10 + 10 * 2 = 30.
    struct Case { float t; CGPoint want; } cases[] = {
        {0, {0, 10}}, {1, {10, 20}}, {0.5f, {5, 15}}, {2, {20, 30}}, {-1, {-10, 0}},
    };
    for (auto& c : cases) {
        CGPoint p = ccPointLerp(ccp(0, 10), ccp(10, 20), c.t);
        EXPECT_FLOAT_EQ(p.x, c.want.x) << "t=" << c.t;
        EXPECT_FLOAT_EQ(p.y, c.want.y) << "t=" << c.t;
    }
}

TEST(PointMath, ClampAcceptsBoundsInEitherOrder) {
    struct Case { float v, b1, b2, want; } cases[] = {
        {5, 10, 0, 5}, {-1, 10, 0, 0}, {11, 10, 0, 10}, {5, 0, 10, 5}, {-1, 0, 10, 0},
        {11, 0, 10, 10}, {3, 3, 3, 3}, {-7, -2, -5, -5},
    };
    for (auto& c : cases) EXPECT_EQ(ccClampFloat(c.v, c.b1, c.b2), c.want) << c.v << " in " << c.b1 << "," << c.b2;
    // Each axis is clamped by itself, so one may have its bounds reversed while the other does
    // not: x = -5 within 10 and 0 gives 0, y = 50 within 0 and 20 gives 20.
    CGPoint p = ccClampPoint(ccp(-5, 50), ccp(10, 0), ccp(0, 20));
    EXPECT_EQ(p, ccp(0, 20));
}

TEST(PointMath, NearlyEqualIsInclusiveAndFalseForNaN) {
    const float nan = std::nanf("");
    // A difference equal to the tolerance still counts as near. The NaN rows demand a test that
    // has to succeed to answer true, since one that merely looks for a difference that is too
    // large would accept them.
    struct Case { CGPoint a, b; float var; bool want; } cases[] = {
        {{0, 0}, {0.5f, -0.5f}, 0.5f, true},
        {{0, 0}, {0.5f, -0.5f}, 0.49f, false},
        {{1, 1}, {1, 1}, 0, true},
        {{1, 1}, {1, 1.5f}, 0.4f, false},
        {{nan, 0}, {0, 0}, 1, false},
        {{0, 0}, {0, nan}, 1, false},
        {{0, 0}, {0, 0}, nan, false},
    };
    for (auto& c : cases) EXPECT_EQ(ccPointsNearlyEqual(c.a, c.b, c.var), c.want);
}

TEST(PointMath, SizeToPointAndMultiply) {
    EXPECT_EQ(ccSizeToPoint(CGSizeMake(3, 7)), ccp(3, 7));
    EXPECT_EQ(ccPointMultiply(ccp(2, -3), ccp(4, 5)), ccp(8, -15));
}

TEST(PointMath, SignedAngleBetween) {
    // The lengths play no part: the second vector is twice as long and the answer is still a
    // quarter turn.
    EXPECT_FLOAT_EQ(ccSignedAngleBetween(ccp(1, 0), ccp(0, 2)), kPi / 2);
    EXPECT_FLOAT_EQ(ccSignedAngleBetween(ccp(0, 1), ccp(1, 0)), -kPi / 2);
    // Parallel vectors of one direction answer exactly zero, even where rounding leaves a tiny angle.
    EXPECT_EQ(ccSignedAngleBetween(ccp(3, 3), ccp(1, 1)), 0.0f);
    EXPECT_EQ(ccSignedAngleBetween(ccp(0.1f, 0.7f), ccp(0.3f, 2.1f)), 0.0f);
    // A half turn may come out with either sign, so only its size is checked.
    EXPECT_FLOAT_EQ(std::fabs(ccSignedAngleBetween(ccp(1, 0), ccp(-1, 0))), kPi);
}

TEST(PointMath, RotateAroundPivot) {
    // The offset from the pivot, (1, 0), turns into (0, 1), and adding the pivot back gives (1,
    // 1).
    CGPoint p = ccRotatePointAround(ccp(2, 0), ccp(1, 0), kPi / 2);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    // A point on its own pivot has a zero offset, so any angle must return it exactly.
    p = ccRotatePointAround(ccp(5, 5), ccp(5, 5), 1.0f);
    EXPECT_EQ(p, ccp(5, 5));
}

TEST(PointMath, LinesIntersect) {
    const float untouched = -99.0f;
    // The outputs s and t are positions along AB and CD, with 0 at the first point and 1 at the
    // second. The lines count as endless, so s = 3 is still a crossing. Parallel lines set both to
    // -1 and answer false, collinear ones set both to 0 and answer true, and a segment of no
    // length returns before writing either.
    struct Case {
        const char* name;
        CGPoint A, B, C, D;
        bool want;
        float s, t;  // expected outputs (untouched when NO by degenerate input)
    } cases[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
        {"beyond the segments", {0, 0}, {1, 0}, {3, -1}, {3, 1}, true, 3.0f, 0.5f},
        {"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, -1.0f, -1.0f},
        {"collinear pieces", {0, 0}, {1, 0}, {2, 0}, {3, 0}, true, 0.0f, 0.0f},
        {"A equals B", {1, 1}, {1, 1}, {0, 2}, {2, 0}, false, untouched, untouched},
        {"C equals D", {0, 0}, {2, 2}, {4, 4}, {4, 4}, false, untouched, untouched},
    };
    for (auto& c : cases) {
        float s = untouched, t = untouched;
        EXPECT_EQ(ccLinesIntersect(c.A, c.B, c.C, c.D, &s, &t), c.want) << c.name;
        EXPECT_FLOAT_EQ(s, c.s) << c.name;
        EXPECT_FLOAT_EQ(t, c.t) << c.name;
    }
    // The parameters locate the crossing on both lines.
    CGPoint A{1, 2}, B{4, 8}, C{0, 7}, D{6, 1};
    float s = 0, t = 0;
    ASSERT_TRUE(ccLinesIntersect(A, B, C, D, &s, &t));
    // With s = 4/9 and t = 7/18 both lines reach (7/3, 14/3). Swapped parameters would give two
    // different points.
    CGPoint p1 = ccpAdd(A, ccpMult(ccpSub(B, A), s)), p2 = ccpAdd(C, ccpMult(ccpSub(D, C), t));
    EXPECT_NEAR(p1.x, p2.x, 1e-5f);
    EXPECT_NEAR(p1.y, p2.y, 1e-5f);
}

TEST(PointMath, FloatHelpers) {
    EXPECT_EQ(squareFloat(-3), 9.0f);
    EXPECT_EQ(maxFloat(2, 5), 5.0f);
    EXPECT_EQ(maxFloat(5, 2), 5.0f);
    // The constant is 0.017453, not pi/180: 180 degrees is 3.14154, not pi.
    EXPECT_EQ(degreesToRadians(180), 180 * 0.017453f);
    EXPECT_NEAR(degreesToRadians(180), 3.14154f, 1e-6f);
    // The gap to pi is about 0.0000527, so this fails if the constant is replaced by a more exact
    // one.
    EXPECT_GT(std::fabs(degreesToRadians(180) - kPi), 5e-5f);
    EXPECT_FLOAT_EQ(degreesToRadians(30), 0.52359f);
}

TEST(VectorMath, CrossLengthNormalizeSubtract) {
    kmVec3 x{1, 0, 0}, y{0, 1, 0}, out;
    vec3Cross(&out, &x, &y);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 1.0f);
    kmVec3 v{2, 3, 6};
    EXPECT_FLOAT_EQ(vec3Length(&v), 7.0f);
    // Input and output are the same vector, so the length 7 must be known before the first
    // component is overwritten.
    vec3Normalize(&v, &v);  // in place
    EXPECT_FLOAT_EQ(v.x, 2.0f / 7);
    EXPECT_FLOAT_EQ(v.z, 6.0f / 7);
    kmVec3 a{5, 5, 5}, b{1, 2, 3};
    vec3Subtract(&out, &a, &b);
    EXPECT_EQ(out.x, 4.0f);
    EXPECT_EQ(out.y, 3.0f);
    EXPECT_EQ(out.z, 2.0f);
    EXPECT_EQ(vec3Copy(&out, &out), &out);
    vec3Fill(&out, 7, 8, 9);
    EXPECT_EQ(out.y, 8.0f);
}

TEST(VectorMath, TransformThroughMatrix) {
    kmMat4 t;
    mat4MakeTranslation(&t, 10, 0, 0);
    kmVec3 p{1, 2, 3}, out;
    vec3TransformPoint(&out, &p, &t);
    EXPECT_EQ(out.x, 11.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.0f);
    // The homogeneous divide: a matrix with w = 2 halves the result.
    kmMat4 s;
    mat4SetIdentity(&s);
    // The bottom row now yields w = 2, and (1, 2, 3) is divided by it to give (0.5, 1, 1.5).
    s.mat[15] = 2;
    vec3TransformPoint(&out, &p, &s);
    EXPECT_EQ(out.x, 0.5f);
    EXPECT_EQ(out.z, 1.5f);
    kmVec4 v, r;
    // The last component is 1, so the translation applies in full: 1 + 10 * 1 = 11. With 0 there x
    // would stay 1.
    vec4Fill(&v, 1, 2, 3, 1);
    vec4TransformByMat4(&r, &v, &t);
    EXPECT_EQ(r.x, 11.0f);
    EXPECT_EQ(r.w, 1.0f);
}

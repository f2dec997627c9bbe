/*
 * Checks the 4×4 matrix functions: building, copying, multiplying, inverting, projecting, looking
 * at a point and converting to and from the 2D affine form. Elements are stored column by column,
 * so a translation sits in elements 12 to 14, and fromRows lets a test write its matrix in reading
 * order. Three strengths of comparison are used: sameBits where even the sign of zero counts,
 * sameValues where it does not, and expectNear where rounding is expected. Functions that can fail
 * return null and must leave their output alone, which is tested with outputs filled beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MatrixBits.h"
#include "math/CGGeometry.h"
#include "math/kmMat4.h"

namespace {
// Takes sixteen values in reading order and stores them by column. The fifth value, i = 4, is row
// 1, column 0 and goes to (4 % 4) * 4 + 4 / 4 = 1. A shorter list would leave elements unset, a
// longer one would write past the array.
kmMat4 fromRows(std::initializer_list<float> rowMajor) {
    kmMat4 m;
    int i = 0;
    for (float v : rowMajor) {
        m.mat[(i % 4) * 4 + i / 4] = v;
        ++i;
    }
    return m;
}
// The negated equality makes a NaN in either matrix count as a difference.
bool sameValues(const kmMat4& a, const kmMat4& b) {  // -0 equals 0
    for (int i = 0; i < 16; ++i)
        if (!(a.mat[i] == b.mat[i])) return false;
    return true;
}
void expectNear(const kmMat4& a, const kmMat4& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.mat[i], b.mat[i], tol) << "element " << i;
}
}  // namespace

TEST(Matrix, IdentityTranslationAndCopy) {
    kmMat4 m;
    // Every element starts as a NaN, so one that mat4SetIdentity failed to write would not pass as
    // 0 or 1.
    std::memset(m.mat, 0xFF, sizeof(m.mat));
    mat4SetIdentity(&m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.mat[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    kmMat4 t, c;
    mat4MakeTranslation(&t, 1, 2, 3);
    EXPECT_EQ(t.mat[12], 1.0f);
    EXPECT_EQ(t.mat[13], 2.0f);
    EXPECT_EQ(t.mat[14], 3.0f);
    EXPECT_EQ(mat4Copy(&c, &t), &c);
    EXPECT_TRUE(sameBits(c, t));
}

TEST(Matrix, MultiplyAppliesRightOperandFirstAndMayAlias) {
    kmMat4 t, s, ts;
    mat4MakeTranslation(&t, 10, 0, 0);
    mat4SetIdentity(&s);
    s.mat[0] = 2;
    // The point's x goes 1 → 2 → 12. The opposite order would give (1 + 10) * 2 = 22.
    mat4Multiply(&ts, &t, &s);  // scale, then translate
    kmVec3 p{1, 1, 0}, out;
    vec3TransformPoint(&out, &p, &ts);
    EXPECT_EQ(out.x, 12.0f);
    EXPECT_EQ(out.y, 1.0f);

    kmMat4 a = fromRows({1.1f, 2.2f, 3.3f, 4.4f, 0.5f, -6, 7, 8, 9, 10.25f, -11, 12, 0.13f, 14, 15, 16});
    kmMat4 b = fromRows({0.3f, -1, 2, 0, 4, 5.5f, 6, 7, 8, 9, 1.7f, 11, 12, 13, 14, 0.15f});
    kmMat4 separate, aliasA = a, aliasB = b;
    mat4Multiply(&separate, &a, &b);
    // The output is also an input here, so writing elements straight into it would spoil values
    // that later sums still need.
    mat4Multiply(&aliasA, &aliasA, &b);
    mat4Multiply(&aliasB, &a, &aliasB);
    EXPECT_TRUE(sameBits(separate, aliasA));
    EXPECT_TRUE(sameBits(separate, aliasB));
    // Each element is summed in column order: ((a0·b0 + a4·b1) + a8·b2) + a12·b3.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // The sum is built one term at a time because float addition depends on grouping, and
            // the comparison below is exact.
            float v = a.mat[i] * b.mat[4 * j];
            v = v + a.mat[4 + i] * b.mat[4 * j + 1];
            v = v + a.mat[8 + i] * b.mat[4 * j + 2];
            v = v + a.mat[12 + i] * b.mat[4 * j + 3];
            EXPECT_EQ(separate.mat[4 * j + i], v);
        }
}

TEST(Matrix, InvertTranslationAndGeneral) {
    kmMat4 t, inv;
    mat4MakeTranslation(&t, 1, 2, 3);
    ASSERT_EQ(mat4Invert(&inv, &t), &inv);
    kmMat4 want;
    mat4MakeTranslation(&want, -1, -2, -3);
    // Compared as values, since negating a zero offset during inversion may give -0.
    EXPECT_TRUE(sameValues(inv, want));

    // A matrix needing row interchanges (zero on the diagonal) inverts to a true inverse.
    kmMat4 m = fromRows({0, 2, 0, 1, 3, 0, 1, 0, 0, 1, 4, 2, 1, 0, 0, 5});
    ASSERT_NE(mat4Invert(&inv, &m), nullptr);
    kmMat4 prod, id;
    // Both products are checked, m by its inverse and the inverse by m, so each order must give
    // the identity.
    mat4Multiply(&prod, &m, &inv);
    mat4SetIdentity(&id);
    expectNear(prod, id, 1e-5f);
    mat4Multiply(&prod, &inv, &m);
    expectNear(prod, id, 1e-5f);
}

TEST(Matrix, InvertOfSingularLeavesOutputUntouched) {
    // One matrix is singular through a row of zeros, the other because its second row is twice the
    // first, which shows only once elimination has begun.
    kmMat4 zeroRow = fromRows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3});
    kmMat4 dependent = fromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0});
    for (const kmMat4* m : {&zeroRow, &dependent}) {
        kmMat4 out, before;
        // Distinct values from 42 to 57 reveal a partial write as well as a full one.
        for (int i = 0; i < 16; ++i) out.mat[i] = 42.0f + i;
        before = out;
        EXPECT_EQ(mat4Invert(&out, m), nullptr);
        EXPECT_TRUE(sameBits(out, before));
    }
    kmMat4 a = zeroRow, b;
    mat4SetIdentity(&b);
    EXPECT_FALSE(mat4GaussJordan(&a, &b));
}

TEST(Matrix, PerspectiveFigures) {
    kmMat4 p;
    ASSERT_EQ(mat4MakePerspective(&p, 60, 1.5f, 0.1f, 100), &p);
    // The half angle is 30 × 0.017453 = 0.52359, so the cotangent is a little above sqrt(3).
    EXPECT_EQ(p.mat[5], 1.7320861f);
    // The width factor is the height factor divided by the aspect. It is computed here from the
    // stored element, so the exact comparison holds.
    EXPECT_EQ(p.mat[0], p.mat[5] / 1.5f);
    EXPECT_EQ(p.mat[10], -(100 + 0.1f) / (100 - 0.1f));
    EXPECT_EQ(p.mat[11], -1.0f);
    EXPECT_EQ(p.mat[14], -2 * 0.1f * 100 / (100 - 0.1f));
    EXPECT_EQ(p.mat[15], 0.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(p.mat[i], 0.0f) << i;

    // Each row makes one divisor vanish: equal near and far planes, a zero field of view, a zero
    // aspect. The earlier good matrix serves as the content that must survive.
    struct Bad { float fov, aspect, n, f; } bad[] = {{60, 1.5f, 5, 5}, {0, 1.5f, 0.1f, 100}, {60, 0, 0.1f, 100}};
    for (auto& b : bad) {
        kmMat4 out = p;
        EXPECT_EQ(mat4MakePerspective(&out, b.fov, b.aspect, b.n, b.f), nullptr);
        EXPECT_TRUE(sameBits(out, p));
    }
}

TEST(Matrix, Orthographic) {
    kmMat4 o;
    mat4MakeOrthographic(&o, 0, 480, 0, 320, -1024, 1024);
    EXPECT_EQ(o.mat[0], 2.0f / 480);
    EXPECT_EQ(o.mat[5], 2.0f / 320);
    EXPECT_EQ(o.mat[10], -2.0f / 2048);
    // The offset is -(right + left) / (right - left) = -480 / 480. The depth range is symmetric
    // about zero, so its offset in element 14 vanishes.
    EXPECT_EQ(o.mat[12], -1.0f);
    EXPECT_EQ(o.mat[13], -1.0f);
    EXPECT_EQ(o.mat[14], 0.0f);
    EXPECT_EQ(o.mat[15], 1.0f);
    kmVec3 corner{480, 320, 0}, out;
    vec3TransformPoint(&out, &corner, &o);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
}

TEST(Matrix, LookAtAlongMinusZ) {
    kmVec3 eye{0, 0, 5}, centre{0, 0, 0}, up{0, 1, 0};
    kmMat4 m, want;
    // The eye already looks down -z with y up, so no rotation is left and only the move by -5
    // remains. The bitwise comparison also demands that no zero comes out as -0.
    mat4MakeLookAt(&m, &eye, &centre, &up);
    mat4MakeTranslation(&want, 0, 0, -5);
    EXPECT_TRUE(sameBits(m, want)) << m.mat[0] << " " << m.mat[5] << " " << m.mat[10] << " " << m.mat[14];
    // Looking along +x from the origin maps the looked-at point onto -z.
    kmVec3 eye2{0, 0, 0}, centre2{3, 0, 0}, p{3, 0, 0}, out;
    mat4MakeLookAt(&m, &eye2, &centre2, &up);
    // The point lies 3 units in front of the eye, and in front means negative z, hence -3.
    vec3TransformPoint(&out, &p, &m);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.z, -3.0f, 1e-6f);
}

TEST(Matrix, AffineConversion) {
    kmMat4 m, id;
    ccAffineToMat4(CGAffineTransformIdentity, &m);
    mat4SetIdentity(&id);
    EXPECT_TRUE(sameBits(m, id));
    CGAffineTransform t = CGAffineTransformMake(1, 2, 3, 4, 5, 6);
    ccAffineToMat4(t, &m);
    // The pairs (1, 2) and (3, 4) fill the tops of the first two columns and the offset (5, 6)
    // lands in elements 12 and 13. Converting back must return the same six numbers.
    float want[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.mat[i], want[i]) << i;
    EXPECT_EQ(ccMat4ToAffine(&m), t);
}

/*
 * Builds, multiplies and inverts 4 × 4 matrices stored column after column, and converts them to
 * and from 2D affine transforms. The builders start from an identity or a cleared array and fill
 * in the elements that differ. mat4MakeLookAt joins a rotation and a translation through
 * mat4Multiply, and mat4Invert lets mat4GaussJordan work on local copies so that a failure cannot
 * reach the caller's output.
 */
#include "math/kmMat4.h"

#include <cmath>
#include <cstring>
#include <utility>

kmMat4* mat4SetIdentity(kmMat4* out) {
    std::memset(out->mat, 0, sizeof(out->mat));
    out->mat[0] = out->mat[5] = out->mat[10] = out->mat[15] = 1.0f;
    return out;
}

kmMat4* mat4Copy(kmMat4* out, const kmMat4* in) {
    if (out != in) std::memcpy(out->mat, in->mat, sizeof(out->mat));
    return out;
}

kmMat4* mat4Multiply(kmMat4* out, const kmMat4* a, const kmMat4* b) {
    // Column j of the product = a.col0·b[4j] + a.col1·b[4j+1] + a.col2·b[4j+2] + a.col3·b[4j+3], summed in
    // that order with separate roundings (the build disables contraction), so figures match a 4-lane SIMD
    // multiply followed by three multiply-adds.
    const float* A = a->mat;
    const float* B = b->mat;
    float r[16];
    for (int j = 0; j < 4; ++j) {
        const float b0 = B[4 * j], b1 = B[4 * j + 1], b2 = B[4 * j + 2], b3 = B[4 * j + 3];
        for (int i = 0; i < 4; ++i) {
            float v = A[i] * b0;
            v = v + A[4 + i] * b1;
            v = v + A[8 + i] * b2;
            v = v + A[12 + i] * b3;
            r[4 * j + i] = v;
        }
    }
    std::memcpy(out->mat, r, sizeof(r));
    return out;
}

namespace {
inline float& at(kmMat4* m, int row, int col) { return m->mat[col * 4 + row]; }
}  // namespace

// Each round takes the largest unused element as pivot, swaps its row onto the diagonal, scales
// that row and clears the rest of the pivot column. The inverse builds up in the cells of `a`
// itself, while `b` turns into the solution x of a·x = b.
bool mat4GaussJordan(kmMat4* a, kmMat4* b) {
    int indxc[4] = {0, 0, 0, 0}, indxr[4] = {0, 0, 0, 0}, ipiv[4] = {0, 0, 0, 0};
    const int n = 4, m = 4;
    for (int i = 0; i < n; ++i) {
        float big = 0.0f;
        int irow = 0, icol = 0;
        for (int j = 0; j < n; ++j) {
            if (ipiv[j] != 0) continue;
            for (int k = 0; k < n; ++k) {
                if (ipiv[k] != 0) continue;
                float v = std::fabs(at(a, j, k));
                if (v >= big) {
                    big = v;
                    irow = j;
                    icol = k;
                }
            }
        }
        ++ipiv[icol];
        if (irow != icol) {
            for (int l = 0; l < n; ++l) std::swap(at(a, irow, l), at(a, icol, l));
            for (int l = 0; l < m; ++l) std::swap(at(b, irow, l), at(b, icol, l));
        }
        indxr[i] = irow;
        indxc[i] = icol;
        // The pivot is the largest element left, so zero means the matrix is singular. The test is
        // exact: a nearly singular matrix goes through.
        if (at(a, icol, icol) == 0.0f) return false;
        float pivinv = 1.0f / at(a, icol, icol);
        // Storing 1 before scaling leaves the reciprocal in the pivot cell: a pivot of 4 ends as
        // 0.25. Below, a 2 in the same column is saved in dum, cleared, and becomes 0 − 0.25 · 2 =
        // −0.5.
        at(a, icol, icol) = 1.0f;
        for (int l = 0; l < n; ++l) at(a, icol, l) *= pivinv;
        for (int l = 0; l < m; ++l) at(b, icol, l) *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol) continue;
            float dum = at(a, ll, icol);
            at(a, ll, icol) = 0.0f;
            for (int l = 0; l < n; ++l) at(a, ll, l) -= at(a, icol, l) * dum;
            for (int l = 0; l < m; ++l) at(b, ll, l) -= at(b, icol, l) * dum;
        }
    }
    // Row swaps made on the way become column swaps in the inverse, undone last first.
    for (int l = n - 1; l >= 0; --l) {
        if (indxr[l] != indxc[l])
            for (int k = 0; k < n; ++k) std::swap(at(a, k, indxr[l]), at(a, k, indxc[l]));
    }
    return true;
}

kmMat4* mat4Invert(kmMat4* out, const kmMat4* in) {
    kmMat4 a, b;
    mat4Copy(&a, in);
    mat4SetIdentity(&b);
    if (!mat4GaussJordan(&a, &b)) return nullptr;
    return mat4Copy(out, &a);
}

kmMat4* mat4MakeTranslation(kmMat4* out, float x, float y, float z) {
    mat4SetIdentity(out);
    out->mat[12] = x;
    out->mat[13] = y;
    out->mat[14] = z;
    return out;
}

kmMat4* mat4MakePerspective(kmMat4* out, float fovY, float aspect, float zNear, float zFar) {
    float r = degreesToRadians(fovY / 2);
    float deltaZ = zFar - zNear;
    float s = static_cast<float>(std::sin(static_cast<double>(r)));
    if (deltaZ == 0 || s == 0 || aspect == 0) return nullptr;
    float cot = static_cast<float>(std::cos(static_cast<double>(r)) / s);
    std::memset(out->mat, 0, sizeof(out->mat));
    out->mat[0] = cot / aspect;
    out->mat[5] = cot;
    // After the division by w = −z (element 11), z = −zNear maps to −1 and z = −zFar to 1. With
    // planes 1 and 3, elements 10 and 14 are −2 and −3, so z = −3 gives 3 / 3 = 1.
    out->mat[10] = -(zFar + zNear) / deltaZ;
    out->mat[11] = -1.0f;
    out->mat[14] = -2 * zNear * zFar / deltaZ;
    out->mat[15] = 0.0f;
    return out;
}

kmMat4* mat4MakeOrthographic(kmMat4* out, float left, float right, float bottom, float top, float zNear,
                             float zFar) {
    std::memset(out->mat, 0, sizeof(out->mat));
    // The bounds of each pair must differ, since their differences are divisors and are not
    // tested. With left 0 and right 480, x = 480 gives 2 − 1 = 1.
    out->mat[0] = 2 / (right - left);
    out->mat[5] = 2 / (top - bottom);
    out->mat[10] = -2 / (zFar - zNear);
    out->mat[12] = -((right + left) / (right - left));
    out->mat[13] = -((top + bottom) / (top - bottom));
    out->mat[14] = -((zFar + zNear) / (zFar - zNear));
    out->mat[15] = 1.0f;
    return out;
}

kmMat4* mat4MakeLookAt(kmMat4* out, const kmVec3* eye, const kmVec3* centre, const kmVec3* up) {
    kmVec3 f, upN, s, u;
    vec3Subtract(&f, centre, eye);
    vec3Normalize(&f, &f);
    vec3Normalize(&upN, up);
    vec3Cross(&s, &f, &upN);
    // `up` need not be perpendicular to the view direction, so this product may be shorter than 1
    // until normalised. It must not be parallel to it, where the product is zero.
    vec3Normalize(&s, &s);
    vec3Cross(&u, &s, &f);
    kmMat4 rot;
    std::memset(rot.mat, 0, sizeof(rot.mat));
    rot.mat[0] = s.x;
    rot.mat[4] = s.y;
    rot.mat[8] = s.z;
    rot.mat[1] = u.x;
    rot.mat[5] = u.y;
    rot.mat[9] = u.z;
    rot.mat[2] = -f.x;
    rot.mat[6] = -f.y;
    rot.mat[10] = -f.z;
    rot.mat[15] = 1.0f;
    kmMat4 trans;
    // As the right-hand factor this applies first: an eye at (0, 0, 10) facing the origin sees the
    // origin at z = −10.
    mat4MakeTranslation(&trans, -eye->x, -eye->y, -eye->z);
    return mat4Multiply(out, &rot, &trans);
}

void ccAffineToMat4(CGAffineTransform t, kmMat4* out) {
    std::memset(out->mat, 0, sizeof(out->mat));
    out->mat[0] = t.a;
    out->mat[1] = t.b;
    out->mat[4] = t.c;
    out->mat[5] = t.d;
    out->mat[10] = 1.0f;
    out->mat[12] = t.tx;
    out->mat[13] = t.ty;
    out->mat[15] = 1.0f;
}

CGAffineTransform ccMat4ToAffine(const kmMat4* m) {
    return CGAffineTransform{m->mat[0], m->mat[1], m->mat[4], m->mat[5], m->mat[12], m->mat[13]};
}

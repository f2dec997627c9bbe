// 4 × 4 float matrices for every drawing transform: sixteen floats in column-major order (element index
// = column × 4 + row; elements 12, 13, 14 hold the translation). Functions write through `out` and
// return it; the ones that can fail return nullptr and leave `out` untouched.
//
//   kmMat4 p, mv, mvp;
//   mat4MakePerspective(&p, 60, w / h, 0.1f, 1500);
//   mat4Multiply(&mvp, &p, &mv);          // applies mv first, then p; out may alias an input
#pragma once

#include "math/CGPointExtension.h"
#include "support/ccTypes.h"

struct kmMat4 {
    float mat[16];
};

kmMat4* mat4SetIdentity(kmMat4* out);
kmMat4* mat4Copy(kmMat4* out, const kmMat4* in);
// a × b.
kmMat4* mat4Multiply(kmMat4* out, const kmMat4* a, const kmMat4* b);
// nullptr (out untouched) when `in` is singular.
kmMat4* mat4Invert(kmMat4* out, const kmMat4* in);
// Inverts `a` in place with full pivoting, carrying `b` along as a right-hand side. NO on a zero pivot,
// with `a` left partly transformed.
bool mat4GaussJordan(kmMat4* a, kmMat4* b);
kmMat4* mat4MakeTranslation(kmMat4* out, float x, float y, float z);
// fovY in degrees. nullptr (out untouched) when zFar == zNear, the half-angle's sine is 0 or aspect is 0.
kmMat4* mat4MakePerspective(kmMat4* out, float fovY, float aspect, float zNear, float zFar);
kmMat4* mat4MakeOrthographic(kmMat4* out, float left, float right, float bottom, float top, float zNear,
                             float zFar);
kmMat4* mat4MakeLookAt(kmMat4* out, const kmVec3* eye, const kmVec3* centre, const kmVec3* up);

// The 2D affine transform as a 4 × 4 matrix (z passes through unchanged).
void ccAffineToMat4(CGAffineTransform t, kmMat4* out);
// The 2D part of a 4 × 4 matrix (elements 0, 1, 4, 5, 12, 13).
CGAffineTransform ccMat4ToAffine(const kmMat4* m);

/*
 * Provides the 2D point arithmetic and the small 3D and 4D vector operations used with 4×4
 * matrices. The 2D functions return values, while the vector functions write through `out` and
 * return it so that calls can be nested. Angles are in radians unless a function converts them.
 * Normalising divides by the length unchecked, so it needs a non-zero vector, and so do functions
 * built on it.
 */
#include "math/CGPointExtension.h"

#include <cfloat>
#include <cmath>

#include "math/kmMat4.h"

float ccVectorLength(CGPoint v) { return sqrtf(v.x * v.x + v.y * v.y); }

float ccPointDistance(CGPoint a, CGPoint b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return sqrtf(dx * dx + dy * dy);
}

CGPoint ccVectorNormalized(CGPoint v) {
    float inv = 1.0f / ccVectorLength(v);
    return {v.x * inv, v.y * inv};
}

float ccVectorAngle(CGPoint v) { return atan2f(v.y, v.x); }

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate. From 2 to 10
// at 0.25 the sum is 1.5 + 2.5 = 4.
CGPoint ccPointLerp(CGPoint a, CGPoint b, float t) {
    float u = 1.0f - t;
    return {a.x * u + b.x * t, a.y * u + b.y * t};
}

// The bounds may come in either order: clamping 12 between 10 and 0 gives 10.
float ccClampFloat(float value, float bound1, float bound2) {
    float lo = bound1 < bound2 ? bound1 : bound2;
    float hi = bound1 < bound2 ? bound2 : bound1;
    if (value < lo) return lo;
    return hi < value ? hi : value;
}

CGPoint ccClampPoint(CGPoint p, CGPoint corner1, CGPoint corner2) {
    return {ccClampFloat(p.x, corner1.x, corner2.x), ccClampFloat(p.y, corner1.y, corner2.y)};
}

CGPoint ccSizeToPoint(CGSize s) { return {s.width, s.height}; }

bool ccPointsNearlyEqual(CGPoint a, CGPoint b, float variance) {
    return a.x - variance <= b.x && b.x <= a.x + variance && a.y - variance <= b.y && b.y <= a.y + variance;
}

CGPoint ccPointMultiply(CGPoint a, CGPoint b) { return {a.x * b.x, a.y * b.y}; }

float ccSignedAngleBetween(CGPoint a, CGPoint b) {
    CGPoint an = ccVectorNormalized(a), bn = ccVectorNormalized(b);
    // The cross product over the dot product gives the turn from a to b, positive from +x towards
    // +y: (1, 0) to (0, 1) is π/2. Tiny angles become exactly 0.
    float angle = atan2f(an.x * bn.y - an.y * bn.x, an.x * bn.x + an.y * bn.y);
    if (fabsf(angle) < FLT_EPSILON) return 0.0f;
    return angle;
}

CGPoint ccRotatePointAround(CGPoint p, CGPoint pivot, float angle) {
    float dx = p.x - pivot.x, dy = p.y - pivot.y;
    float s = sinf(angle), c = cosf(angle);
    return {pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
}

// Solves A + s(B - A) = C + t(D - C) for the infinite lines. The segments themselves cross only
// when s and t both lie in 0 to 1, which the caller must check. For (0,0)-(4,0) and (1,-1)-(1,1),
// denom is 8, s = 2/8 and t = 4/8. A zero-length input returns false before the outputs are
// written.
bool ccLinesIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* s, float* t) {
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;
    float e1x = B.x - A.x, e1y = B.y - A.y;
    float e2x = D.x - C.x, e2y = D.y - C.y;
    float rx = A.x - C.x, ry = A.y - C.y;
    float denom = e2y * e1x - e2x * e1y;
    float sv = e2x * ry - e2y * rx;
    float tv = e1x * ry - e1y * rx;
    if (s) *s = sv;
    if (t) *t = tv;
    // Parallel lines count as meeting only when they coincide; s and t then hold the undivided
    // numerators, not positions.
    if (denom == 0.0f) return sv == 0.0f || tv == 0.0f;
    if (s) *s = sv / denom;
    if (t) *t = tv / denom;
    return true;
}

float squareFloat(float x) { return x * x; }
float degreesToRadians(float degrees) { return degrees * 0.017453f; }
float maxFloat(float a, float b) { return a > b ? a : b; }

kmVec3* vec3Fill(kmVec3* out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

float vec3Length(const kmVec3* v) { return sqrtf(squareFloat(v->x) + squareFloat(v->y) + squareFloat(v->z)); }

kmVec3* vec3Normalize(kmVec3* out, const kmVec3* v) {
    float inv = 1.0f / vec3Length(v);
    // Built in a local first so that `out` may be the same vector as `v`.
    kmVec3 r{v->x * inv, v->y * inv, v->z * inv};
    *out = r;
    return out;
}

kmVec3* vec3Cross(kmVec3* out, const kmVec3* a, const kmVec3* b) {
    kmVec3 r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

kmVec3* vec3Subtract(kmVec3* out, const kmVec3* a, const kmVec3* b) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    return out;
}

kmVec3* vec3TransformPoint(kmVec3* out, const kmVec3* v, const kmMat4* m) {
    // w = 1 makes the matrix's translation apply, and dividing by the resulting w handles
    // projections; that w must not be zero.
    kmVec4 in{v->x, v->y, v->z, 1.0f}, r;
    vec4TransformByMat4(&r, &in, m);
    out->x = r.x / r.w;
    out->y = r.y / r.w;
    out->z = r.z / r.w;
    return out;
}

kmVec3* vec3Copy(kmVec3* out, const kmVec3* v) {
    if (out != v) *out = *v;
    return out;
}

kmVec4* vec4Fill(kmVec4* out, float x, float y, float z, float w) {
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
    return out;
}

// The matrix is column-major, with the translation in elements 12 to 14. `out` must not be `v`,
// since out->x is written before v->x is read again for y.
kmVec4* vec4TransformByMat4(kmVec4* out, const kmVec4* v, const kmMat4* m) {
    const float* e = m->mat;
    out->x = v->x * e[0] + v->y * e[4] + v->z * e[8] + v->w * e[12];
    out->y = v->x * e[1] + v->y * e[5] + v->z * e[9] + v->w * e[13];
    out->z = v->x * e[2] + v->y * e[6] + v->z * e[10] + v->w * e[14];
    out->w = v->x * e[3] + v->y * e[7] + v->z * e[11] + v->w * e[15];
    return out;
}

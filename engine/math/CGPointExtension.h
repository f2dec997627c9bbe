// Small numeric helpers on points (taken as vectors), three float helpers, and the 3- and 4-vector
// operations the matrix code uses.
//
//   float len = ccVectorLength(ccp(3, 4));                 // 5
//   CGPoint p = ccRotatePointAround(pt, pivot, M_PI_2);     // angles here are radians
//   float s, t; if (ccLinesIntersect(A, B, C, D, &s, &t)) hit = ccpAdd(A, ccpMult(ccpSub(B, A), s));
//
// Everything is single precision. A zero vector normalised gives non-finite coordinates: callers test
// for zero length themselves where it matters.
#pragma once

#include "support/ccTypes.h"

struct kmMat4;

struct kmVec3 {
    float x = 0, y = 0, z = 0;
};
struct kmVec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Plain component arithmetic.
constexpr CGPoint ccpAdd(CGPoint a, CGPoint b) { return {a.x + b.x, a.y + b.y}; }
constexpr CGPoint ccpSub(CGPoint a, CGPoint b) { return {a.x - b.x, a.y - b.y}; }
constexpr CGPoint ccpNeg(CGPoint a) { return {-a.x, -a.y}; }
constexpr CGPoint ccpMult(CGPoint a, float s) { return {a.x * s, a.y * s}; }
constexpr float ccpDot(CGPoint a, CGPoint b) { return a.x * b.x + a.y * b.y; }
constexpr float ccpCross(CGPoint a, CGPoint b) { return a.x * b.y - a.y * b.x; }
constexpr CGPoint ccpMidpoint(CGPoint a, CGPoint b) { return ccpMult(ccpAdd(a, b), 0.5f); }

float ccVectorLength(CGPoint v);
float ccPointDistance(CGPoint a, CGPoint b);
CGPoint ccVectorNormalized(CGPoint v);
// atan2f(v.y, v.x), in -pi..pi.
float ccVectorAngle(CGPoint v);
// a·(1 − t) + b·t; t is not clamped.
CGPoint ccPointLerp(CGPoint a, CGPoint b, float t);
// The bounds may be given in either order.
float ccClampFloat(float value, float bound1, float bound2);
CGPoint ccClampPoint(CGPoint p, CGPoint corner1, CGPoint corner2);
CGPoint ccSizeToPoint(CGSize s);
// Inclusive on both sides; NO when any value is NaN.
bool ccPointsNearlyEqual(CGPoint a, CGPoint b, float variance);
CGPoint ccPointMultiply(CGPoint a, CGPoint b);
// The signed angle (radians) that turns a onto b; exactly 0 below FLT_EPSILON.
float ccSignedAngleBetween(CGPoint a, CGPoint b);
CGPoint ccRotatePointAround(CGPoint p, CGPoint pivot, float angle);
// Line AB against line CD. On YES, A + (B − A)·s = C + (D − C)·t. Parallel lines answer YES only when
// they lie on each other (s and t are then left undivided). A == B or C == D answers NO without writing.
bool ccLinesIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* s, float* t);

float squareFloat(float x);
// degrees × 0.017453 (slightly below pi / 180, kept so stored angles reproduce).
float degreesToRadians(float degrees);
float maxFloat(float a, float b);

kmVec3* vec3Fill(kmVec3* out, float x, float y, float z);
float vec3Length(const kmVec3* v);
kmVec3* vec3Normalize(kmVec3* out, const kmVec3* v);
kmVec3* vec3Cross(kmVec3* out, const kmVec3* a, const kmVec3* b);
kmVec3* vec3Subtract(kmVec3* out, const kmVec3* a, const kmVec3* b);
// (v, 1) through m, divided by w.
kmVec3* vec3TransformPoint(kmVec3* out, const kmVec3* v, const kmMat4* m);
kmVec3* vec3Copy(kmVec3* out, const kmVec3* v);
kmVec4* vec4Fill(kmVec4* out, float x, float y, float z, float w);
// m × v (column vector); out must not be v.
kmVec4* vec4TransformByMat4(kmVec4* out, const kmVec4* v, const kmMat4* m);

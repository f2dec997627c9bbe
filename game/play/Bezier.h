// Geometry of one cubic Bezier segment P0..P3, given as eight floats (x0, y0, … x3, y3): the tangent
// angle, the arc length, the parameter at a length and the point at a share of the length. The level
// paths and the world map's strips are sampled with them.
//
//   double len = bezierArcLength(x0, y0, x1, y1, x2, y2, x3, y3, 1.0f);           // whole segment
//   CGPoint p = bezierPointAtLength(x0, y0, x1, y1, x2, y2, x3, y3, 0.5f, (float)len); // half way along
//
// The arithmetic is fixed (single precision where marked, the rest in double, no fused multiply-adds):
// saved games keep ball positions as indices into the sampled points, so the same file must give the same
// samples with every build.
#pragma once

#include "support/ccTypes.h"

// −atan(slope) of the curve at parameter t, in radians (−π/2 … π/2), in single precision. The direction is
// known only up to half a turn.
float bezierTangentAngle(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float t);

// The arc length from parameter 0 to T: Simpson's rule with one parabola over the speed |B′(t)|.
double bezierArcLength(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float T);

// The parameter at which the arc length from 0 reaches L: Newton's iteration from t0, stopping when a step is
// at most 1e−5 (single-precision constant) or after 20 steps, answering the last iterate.
double bezierParameterForLength(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                                float t0, float L);
// The same with another step limit (the sampler always uses 20).
double bezierParameterForLengthSteps(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                                     float t0, float L, int maxSteps);

// The point at arc length u × L from P0, L being the segment's length.
CGPoint bezierPointAtLength(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float u,
                            float L);

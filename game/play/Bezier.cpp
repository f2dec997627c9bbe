#include "play/Bezier.h"

#include <cfloat>
#include <cmath>

#include "math/CGPointExtension.h"

namespace {

// The derivative B′(t) = a t² + b t + c, coefficients per axis in single precision.
struct Derivative {
    float ax, ay, bx, by, cx, cy;
    Derivative(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
        : ax(3.0f * (-x0 + 3.0f * x1 - 3.0f * x2 + x3)),
          ay(3.0f * (-y0 + 3.0f * y1 - 3.0f * y2 + y3)),
          bx(6.0f * (x0 - 2.0f * x1 + x2)),
          by(6.0f * (y0 - 2.0f * y1 + y2)),
          cx(3.0f * (x1 - x0)),
          cy(3.0f * (y1 - y0)) {}

    // |B′(t)|, from a²t⁴ + 2ab t³ + (b² + 2ac) t² + 2bc t + c² summed over both axes, in double precision.
    double speed(double t) const {
        const double A = double(ax) * ax + double(ay) * ay;
        const double B = 2.0 * (double(ax) * bx + double(ay) * by);
        const double C = double(bx) * bx + double(by) * by + 2.0 * (double(ax) * cx + double(ay) * cy);
        const double D = 2.0 * (double(bx) * cx + double(by) * cy);
        const double E = double(cx) * cx + double(cy) * cy;
        const double t2 = t * t;
        const double sq = A * t2 * t2 + B * t2 * t + C * t2 + D * t + E;
        return std::sqrt(sq > 0.0 ? sq : 0.0);
    }
};

// A double as a float; finite values beyond the float range become infinities (a plain conversion of those
// is undefined).
float narrow(double v) {
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return v > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(v);
}

}  // namespace

float bezierTangentAngle(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float t) {
    const CGPoint A = ccPointLerp(ccp(x0, y0), ccp(x1, y1), t);
    const CGPoint B = ccPointLerp(ccp(x1, y1), ccp(x2, y2), t);
    const CGPoint C = ccPointLerp(ccp(x2, y2), ccp(x3, y3), t);
    const CGPoint D = ccPointLerp(A, B, t);
    const CGPoint E = ccPointLerp(B, C, t);
    return -atanf((E.y - D.y) / (E.x - D.x));
}

double bezierArcLength(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float T) {
    const Derivative d(x0, y0, x1, y1, x2, y2, x3, y3);
    const double t = T;
    return t / 6.0 * (d.speed(0.0) + 4.0 * d.speed(t / 2.0) + d.speed(t));
}

double bezierParameterForLengthSteps(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                                     float t0, float L, int maxSteps) {
    const Derivative d(x0, y0, x1, y1, x2, y2, x3, y3);
    const double tolerance = 0.00001f;  // the single-precision constant, widened
    double t = t0;
    double next = t;
    for (int step = 0; step < maxSteps; ++step) {
        const double speed = d.speed(t);
        if (!(speed > 0.0)) break;  // no slope to follow (a still point): keep the iterate
        next = t - (bezierArcLength(x0, y0, x1, y1, x2, y2, x3, y3, narrow(t)) - L) / speed;
        if (std::fabs(t - next) <= tolerance) break;
        t = next;
    }
    return next;
}

double bezierParameterForLength(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                                float t0, float L) {
    return bezierParameterForLengthSteps(x0, y0, x1, y1, x2, y2, x3, y3, t0, L, 20);
}

CGPoint bezierPointAtLength(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float u,
                            float L) {
    const float length = u * L;
    const double t = bezierParameterForLength(x0, y0, x1, y1, x2, y2, x3, y3, u, length);
    const double mt = 1.0 - t;
    const double mt3 = powf(narrow(mt), 3.0f);  // single precision, as the format was made
    const double b1 = 3.0 * mt * mt * t;
    const double b2 = 3.0 * mt * t * t;
    const double b3 = t * t * t;
    return ccp(narrow(mt3 * x0 + b1 * x1 + b2 * x2 + b3 * x3), narrow(mt3 * y0 + b1 * y1 + b2 * y2 + b3 * y3));
}

/*
 * Displaces the vertices of a 3D grid to wave, flip, bulge, ripple, shake, twirl or curl the
 * picture. Each update takes the grid from grid3D(), reads a vertex's starting position with
 * originalVertex, changes it and stores it with setVertex; with no grid it returns at once.
 * Because the starting position is read afresh, displacements do not add up from frame to frame.
 * The init methods store their parameters only after the base class has accepted duration and
 * size, and the copy methods run that same init on a new object of the receiver's class.
 */
#include "actions/CCActionGrid3D.h"

#include <cmath>

#include "effects/CCGrid.h"
#include "math/CGPointExtension.h"
#include "support/NSException.h"
#include "math/ccAngles.h"

namespace {


// The phase term t × pi × count × 2, multiplied in that order.
float phase(float t, unsigned int count) { return t * kCCPi * static_cast<float>(count) * 2; }

// Every grid point (i, j), i outer.
template <class F>
void forEachPoint(CGSize size, F f) {
    const int W = static_cast<int>(size.width), H = static_cast<int>(size.height);
    // The size counts cells, so the points run up to W and H inclusive: a 15 × 10 grid has 16 × 11
    // = 176 of them. Stopping one short would leave the last column and row unmoved.
    for (int i = 0; i <= W; ++i)
        for (int j = 0; j <= H; ++j) f(i, j, CGPoint(static_cast<float>(i), static_cast<float>(j)));
}

}  // namespace

// ---- CCWaves3D -------------------------------------------------------------------------------------

void CCWaves3D::update(float t) {
    CCGrid3D* g = grid3D();
    if (!g) return;
    // With a count of 5 the phase runs from 0 to 10π while t goes from 0 to 1, which is five full
    // sine cycles, so the last frame has the shape of the first.
    const float p = phase(t, _count);
    forEachPoint(_gridSize, [&](int, int, CGPoint pos) {
        ccVertex3F v = g->originalVertex(pos);
        // The position term spreads the sine along the diagonal, with a crest every 2π / 0.01,
        // about 628 units of x + y. Vertices are therefore already displaced at t = 0.
        v.z += sinf(p + (v.x + v.y) * 0.01f) * _amplitude * _amplitudeRate;
        g->setVertex(pos, v);
    });
}

// ---- CCFlipX3D, CCFlipY3D --------------------------------------------------------------------------

bool CCFlipX3D::initWithDuration(float d) { return CCGridAction::initWithDuration(d, CGSize(1, 1)); }

// flip() addresses only points 0 and 1 on each axis, so any larger grid would keep vertices that
// never move.
bool CCFlipX3D::initWithSize(CGSize size, float d) {
    if (size.width != 1 || size.height != 1) NSException::raise("FlipX3D", "Grid size must be (1,1)");
    return CCGridAction::initWithDuration(d, size);
}

// CCFlipY3D inherits this method; ccNewOfSameClass makes its copy a CCFlipY3D too.
CCFlipX3D* CCFlipX3D::copy() const {
    CCFlipX3D* c = ccNewOfSameClass(this);
    c->initWithSize(_gridSize, _duration);
    return c;
}

namespace {

// The flip of one axis: `axis` picks x (0) or y (1) of the vertices; `cornerA`/`cornerB` give the
// moving and the opposite edge's two grid points.
void flip(CCGrid3D* g, float t, int axis) {
    const float angle = kCCPi * t;
    // mz rises from 0 to 1 at mid-turn and falls back, which drives the depth; mx falls from 1 to
    // 0 over the whole turn, which drives the travel across the picture.
    const float mz = sinf(angle);
    const float mx = cosf(angle * 0.5f);
    const ccVertex3F v11 = g->originalVertex(CGPoint(1, 1));
    const ccVertex3F v00 = g->originalVertex(CGPoint(0, 0));
    const float c11 = axis == 0 ? v11.x : v11.y;
    const float c00 = axis == 0 ? v00.x : v00.y;
    int lineA, lineB;
    float X;
    // The original coordinates may grow or shrink with the point index, so the comparison decides
    // which line is the low edge (lineA) and takes the high edge's coordinate as X.
    if (c11 > c00) {
        lineA = 0, lineB = 1, X = c11;
    } else {
        lineA = 1, lineB = 0, X = c00;
    }
    // For X = 480 at t = 0.5, mx is about 0.707, so dx is about 140.6 and dz is 120: the edges
    // stand at 140.6 and 339.4 with opposite depths. At t = 1 dx reaches X and the edges have
    // changed places.
    const float dx = X - X * mx;
    const float dz = fabsf(floorf(X * mz * 0.25f));
    auto at = [axis](int line, int k) {
        return axis == 0 ? CGPoint(static_cast<float>(line), static_cast<float>(k))
                         : CGPoint(static_cast<float>(k), static_cast<float>(line));
    };
    for (int k = 0; k < 2; ++k) {
        // This edge is set to dx rather than moved by it, which relies on the low edge starting at
        // coordinate 0. The opposite edge below is moved relative to its original place.
        ccVertex3F a = g->originalVertex(at(lineA, k));
        (axis == 0 ? a.x : a.y) = dx;
        a.z += dz;
        g->setVertex(at(lineA, k), a);
    }
    for (int k = 0; k < 2; ++k) {
        ccVertex3F b = g->originalVertex(at(lineB, k));
        (axis == 0 ? b.x : b.y) -= dx;
        b.z -= dz;
        g->setVertex(at(lineB, k), b);
    }
}

}  // namespace

void CCFlipX3D::update(float t) {
    if (CCGrid3D* g = grid3D()) flip(g, t, 0);
}

void CCFlipY3D::update(float t) {
    if (CCGrid3D* g = grid3D()) flip(g, t, 1);
}

// ---- CCLens3D --------------------------------------------------------------------------------------

bool CCLens3D::initWithDuration(float d, CGSize size, CGPoint position, float radius) {
    if (!CCGridAction::initWithDuration(d, size)) return false;
    _position = CGPoint(-1, -1);
    setPosition(position);
    _radius = radius;
    _lensEffect = 0.7f;
    // Set outright because setPosition marks the lens only on a change: a requested position of
    // (-1, -1) equals the value assigned above and would leave the flag as it was.
    _dirty = true;
    return true;
}

CCLens3D* CCLens3D::copy() const {
    CCLens3D* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _gridSize, _position, _radius);
    return c;
}

void CCLens3D::setPosition(CGPoint p) {
    if (p.x != _position.x || p.y != _position.y) {
        _position = p;
        _dirty = true;
    }
}

void CCLens3D::update(float) {
    if (!_dirty) return;
    CCGrid3D* g = grid3D();
    // Leaving before the flag is cleared keeps the lens pending, so a later frame that has a grid
    // still computes it.
    if (!g) return;
    forEachPoint(_gridSize, [&](int, int, CGPoint pos) {
        ccVertex3F v = g->originalVertex(pos);
        const CGPoint vect(_position.x - v.x, _position.y - v.y);
        const float d = ccVectorLength(vect);
        // A vertex exactly at the centre is left out, since a vector of length 0 has no direction
        // to normalize.
        if (d < _radius && d > 0) {
            float p = (_radius - d) / _radius;
            // logf(0) is minus infinity, hence the small positive substitute.
            if (p == 0) p = 0.001f;
            // This is p to the power of _lensEffect, times the radius. With radius 240, d = 120
            // and effect 0.7, p is 0.5, n is about 147.7 and z rises by about 103.4.
            const float n = _radius * expf(_lensEffect * logf(p));
            const CGPoint scaled = ccpMult(ccVectorNormalized(vect), n);
            v.z += ccVectorLength(scaled) * _lensEffect;
        }
        g->setVertex(pos, v);
    });
    // From here on updates return early and rely on the grid keeping the vertices stored above.
    _dirty = false;
}

// ---- CCRipple3D ------------------------------------------------------------------------------------

bool CCRipple3D::initWithDuration(float d, CGSize size, CGPoint position, float radius, unsigned int waves,
                                  float amplitude) {
    if (!CCGridAction::initWithDuration(d, size)) return false;
    setPosition(position);
    _radius = radius;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.f;
    return true;
}

// Init puts the amplitude rate back to 1, so a rate set while the effect was running does not
// carry over to the copy.
CCRipple3D* CCRipple3D::copy() const {
    CCRipple3D* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _gridSize, _position, _radius, _waves, _amplitude);
    return c;
}

void CCRipple3D::update(float t) {
    CCGrid3D* g = grid3D();
    if (!g) return;
    const float p = phase(t, _waves);
    forEachPoint(_gridSize, [&](int, int, CGPoint pos) {
        ccVertex3F v = g->originalVertex(pos);
        const float d = ccVectorLength(CGPoint(_position.x - v.x, _position.y - v.y));
        // The strict comparison also rules out a radius of 0, which would otherwise divide by zero
        // below.
        if (d < _radius) {
            const float s = _radius - d;
            // Squaring fades the ripple smoothly to nothing at the rim: halfway out, rate is 0.25,
            // so an amplitude of 160 gives crests of at most 40.
            const float rate = powf(s / _radius, 2);
            // s shrinks with distance while p grows with time, so the rings travel outward.
            v.z += rate * (sinf(p + s * 0.1f) * _amplitude * _amplitudeRate);
        }
        g->setVertex(pos, v);
    });
}

// ---- CCShaky3D -------------------------------------------------------------------------------------

void CCShaky3D::update(float) {
    CCGrid3D* g = grid3D();
    if (!g) return;
    forEachPoint(_gridSize, [&](int, int, CGPoint pos) {
        ccVertex3F v = g->originalVertex(pos);
        // Each axis asks for its own offset from the starting place, so vertices jitter around it
        // independently and do not drift away.
        v.x += ccGridShakeOffset(_randrange);
        v.y += ccGridShakeOffset(_randrange);
        if (_shakeZ) v.z += ccGridShakeOffset(_randrange);
        g->setVertex(pos, v);
    });
}

// ---- CCLiquid --------------------------------------------------------------------------------------

void CCLiquid::update(float t) {
    CCGrid3D* g = grid3D();
    if (!g) return;
    const float p = phase(t, _count);
    const int W = static_cast<int>(_gridSize.width), H = static_cast<int>(_gridSize.height);
    // Starting at 1 and stopping before W and H skips the border, so a grid one cell wide or high
    // has no vertex to move.
    for (int i = 1; i < W; ++i) {
        for (int j = 1; j < H; ++j) {
            const CGPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = g->originalVertex(pos);
            const float x = v.x, y = v.y;
            v.x = x + sinf(x * 0.01f + p) * _amplitude * _amplitudeRate;
            v.y = y + sinf(p + y * 0.01f) * _amplitude * _amplitudeRate;
            g->setVertex(pos, v);
        }
    }
}

// ---- CCWaves ---------------------------------------------------------------------------------------

bool CCWaves::initWithDuration(float d, CGSize size, unsigned int waves, float amplitude, bool horizontal,
                               bool vertical) {
    if (!CCGridAction::initWithDuration(d, size)) return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.f;
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

CCWaves* CCWaves::copy() const {
    CCWaves* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical);
    return c;
}

void CCWaves::update(float t) {
    CCGrid3D* g = grid3D();
    if (!g) return;
    const float p = phase(t, _waves);
    forEachPoint(_gridSize, [&](int, int, CGPoint pos) {
        ccVertex3F v = g->originalVertex(pos);
        if (_vertical) v.x = v.x + sinf(v.y * 0.01f + p) * _amplitude * _amplitudeRate;
        // With both flags set, this line reads the x already shifted by the line above, so
        // swapping the two would change the shape.
        if (_horizontal) v.y = v.y + sinf(v.x * 0.01f + p) * _amplitude * _amplitudeRate;
        g->setVertex(pos, v);
    });
}

// ---- CCTwirl ---------------------------------------------------------------------------------------

bool CCTwirl::initWithDuration(float d, CGSize size, CGPoint position, unsigned int twirls, float amplitude) {
    if (!CCGridAction::initWithDuration(d, size)) return false;
    setPosition(position);
    _twirls = twirls;
    _amplitude = amplitude;
    _amplitudeRate = 1.f;
    return true;
}

CCTwirl* CCTwirl::copy() const {
    CCTwirl* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _gridSize, _position, _twirls, _amplitude);
    return c;
}

void CCTwirl::update(float t) {
    CCGrid3D* g = grid3D();
    if (!g) return;
    const CGPoint c = _position;
    forEachPoint(_gridSize, [&](int i, int j, CGPoint pos) {
        ccVertex3F v = g->originalVertex(pos);
        const CGPoint avg(static_cast<float>(i) - _gridSize.width * 0.5f,
                          static_cast<float>(j) - _gridSize.height * 0.5f);
        const float r = ccVectorLength(avg);
        // cos(π/2 + u) equals -sin(u), so the angle is practically 0 at t = 0 and again at t = 1.
        // It grows with r, the distance from the grid's middle in cells: r = 4, amplitude 2.5, one
        // twirl and t = 0.25 give -1 radian.
        const float a = r * cosf(1.5707964f + t * kCCPi * static_cast<float>(_twirls) * 2) *
                        (_amplitude * 0.1f * _amplitudeRate);
        const CGPoint d(v.x - c.x, v.y - c.y);
        // The offset d was taken before v changes, so both lines rotate the same original offset
        // around the centre.
        v.x = c.x + cosf(a) * d.x + sinf(a) * d.y;
        v.y = c.y + cosf(a) * d.y - sinf(a) * d.x;
        g->setVertex(pos, v);
    });
}

// ---- CCPageTurn3D ----------------------------------------------------------------------------------

void CCPageTurn3D::update(float t) {
    CCGrid3D* g = grid3D();
    if (!g) return;
    const float tt = t - 0.25f > 0 ? t - 0.25f : 0.f;
    // The cone's tip lies on x = 0 at height ay: -100 for the first quarter of the turn, then
    // sinking to -381.25 at t = 1.
    const float ay = -500 * tt * tt + (-100.f);
    // theta falls from π/2 to 0, quickly at first because of the square root. At t = 1 the two
    // terms cancel exactly, which the comparison of sinTheta with 0 depends on.
    const float theta = sqrtf(t) * (-kCCPi / 2) + kCCPi / 2;
    const float sinTheta = sinf(theta), cosTheta = cosf(theta);
    forEachPoint(_gridSize, [&](int, int, CGPoint pos) {
        ccVertex3F v = g->originalVertex(pos);
        const float R = sqrtf(v.x * v.x + (v.y - ay) * (v.y - ay));
        if (sinTheta == 0) {
            // The curl's limit at the end of the turn (r = R sin theta is 0): the page stands edge-on
            // along x = 0 and the depth falls to its floor.
            v.x = 0;
            v.y = R + ay;
            v.z = 0.5f;
        } else {
            // At t = 0 sinTheta is 1, so r equals R, beta equals alpha, and the formulas give back
            // the original x and y: the page starts flat.
            const float r = R * sinTheta;
            const float alpha = asinf(v.x / R);
            const float beta = alpha / sinTheta;
            const float cosBeta = cosf(beta);
            // A vertex wound more than half a turn around the cone is pinned to x = 0.
            v.x = static_cast<double>(beta) <= M_PI ? r * sinf(beta) : 0.f;
            v.y = R + ay - r * (1 - cosBeta) * sinTheta;
            v.z = r * (1 - cosBeta) * cosTheta / 7;
            if (v.z < 0.5f) v.z = 0.5f;
        }
        g->setVertex(pos, v);
    });
}

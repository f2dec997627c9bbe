/*
 * Keeps a trail of recent positions and turns it into a triangle strip that fades with age.
 * setPosition only stores the newest position; update ages and removes points, may append that
 * position, and refreshes edge vertices and texture coordinates; draw sends the arrays to GL. The
 * arrays are parallel, with one state and position but two vertices per point, ordered from oldest
 * to newest, and _nuPoints says how much of them is valid. ccLineToPolygon, helped by
 * ccSegmentLinesCrossing, supplies the ribbon's edges.
 */
#include "effects/CCMotionStreak.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "math/CGPointExtension.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "render/ccGLStateCache.h"
#include "support/ccGlobals.h"
#include "math/ccAngles.h"

namespace {


// Turns the vector a quarter counterclockwise, so (1, 0) becomes (0, 1).
CGPoint streakPerp(CGPoint v) { return ccp(-v.y, v.x); }
// Left squared to save a root; update compares it with _minSeg, which is stored squared too.
float distanceSquared(CGPoint a, CGPoint b) {
    const CGPoint d = ccpSub(a, b);
    return ccpDot(d, d);
}

}  // namespace

// ---- Ribbon geometry --------------------------------------------------------------------------------

void ccLineToPolygon(const CGPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                     unsigned int count) {
    const unsigned int total = offset + count;
    // A lone point has no neighbour to take a direction from, so its vertices are left unwritten.
    if (total < 2) return;
    const float h = stroke * 0.5f;
    const unsigned int last = total - 1;
    for (unsigned int k = offset; k < total; ++k) {
        const CGPoint p = points[k];
        CGPoint d;
        if (k == 0) {
            // From (0, 0) to (10, 0) with stroke 10, the direction (-1, 0) turns into (0, -1),
            // giving the edges (0, -5) and (0, 5).
            d = streakPerp(ccVectorNormalized(ccpSub(p, points[1])));
        } else if (k == last) {
            d = streakPerp(ccVectorNormalized(ccpSub(points[k - 1], p)));
        } else {
            // Both vectors point away from p, so 180 degrees is a straight run and a small angle a
            // sharp turn back. They are read from the neighbours of k, so points must be the whole
            // polyline even when offset is above 0.
            const CGPoint a = ccVectorNormalized(ccpSub(points[k - 1], p));
            const CGPoint b = ccVectorNormalized(ccpSub(points[k + 1], p));
            const float angle = std::acos(ccpDot(a, b));
            if (angle < 70 * kCCDegreesToRadians) d = streakPerp(ccVectorNormalized(ccpMidpoint(a, b)));
            else if (angle < 170 * kCCDegreesToRadians) d = ccVectorNormalized(ccpMidpoint(a, b));
            else d = streakPerp(ccVectorNormalized(ccpSub(points[k + 1], points[k - 1])));
        }
        d = ccpMult(d, h);
        vertices[2 * k] = {p.x + d.x, p.y + d.y};
        vertices[2 * k + 1] = {p.x - d.x, p.y - d.y};
    }
    // Untwist: the quad between two points must not have crossed sides.
    for (unsigned int k = offset > 1 ? offset : 1; k <= last; ++k) {
        const ccVertex2F A = vertices[2 * (k - 1)], B = vertices[2 * k + 1];
        const ccVertex2F C = vertices[2 * (k - 1) + 1], D = vertices[2 * k];
        float s = 0;
        const bool crossing = ccSegmentLinesCrossing(ccp(A.x, A.y), ccp(B.x, B.y), ccp(C.x, C.y), ccp(D.x, D.y), &s);
        // A to B and C to D are the quad's diagonals if the pairs are ordered alike, and diagonals
        // meet inside the quad. After (0, -5), (0, 5), the pair (10, -5), (10, 5) gives s = 0.5
        // and stays; in the opposite order the lines are parallel and the pair is swapped.
        if (!crossing || s < 0.f || s > 1.f) std::swap(vertices[2 * k], vertices[2 * k + 1]);
    }
}

// Moves A to the origin and turns AB onto the x axis, then finds where line CD has y = 0. For A
// (0, 0), B (10, 0), C (4, 3), D (4, 1) that is x = 4, so *s is 0.4, although segment CD never
// reaches AB. On false *s is left as it was.
bool ccSegmentLinesCrossing(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* s) {
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;
    const float bx = B.x - A.x, by = B.y - A.y;
    const float length = std::sqrt(bx * bx + by * by);
    const float cosine = bx / length, sine = by / length;
    const float cx = C.x - A.x, cy = C.y - A.y;
    const float dx = D.x - A.x, dy = D.y - A.y;
    const float crx = cx * cosine + cy * sine, cry = cy * cosine - cx * sine;
    const float drx = dx * cosine + dy * sine, dry = dy * cosine - dx * sine;
    if (cry == dry) return false;  // parallel
    if (s) *s = (drx + dry * (crx - drx) / (dry - cry)) / length;
    return true;
}

// ---- Node -------------------------------------------------------------------------------------------

CCMotionStreak* CCMotionStreak::streakWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                               const std::string& path) {
    return obelCreate<CCMotionStreak>(
        [&](CCMotionStreak* s) { return s->initWithFade(fade, minSeg, stroke, color, path); });
}

CCMotionStreak* CCMotionStreak::streakWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                               CCTexture2D* texture) {
    return obelCreate<CCMotionStreak>(
        [&](CCMotionStreak* s) { return s->initWithFade(fade, minSeg, stroke, color, texture); });
}

CCMotionStreak::CCMotionStreak() = default;
CCMotionStreak::~CCMotionStreak() = default;

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  const std::string& path) {
    return initWithFade(fade, minSeg, stroke, color, CCTextureCache::sharedTextureCache()->addImage(path));
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  CCTexture2D* texture) {
    // The capacity is derived from the fade: it must be a sane number before it sizes anything.
    if (!(fade >= 0.f) || fade * 60.f > static_cast<float>(kMaxPoints - 2)) return false;
    if (!CCNodeRGBA::init()) return false;
    // Called on the base class because the override would only record a ribbon point and leave the
    // node where it is.
    CCNode::setPosition(CGPointZero);
    setAnchorPoint(CGPointZero);
    setIgnoreAnchorPointForPosition(true);
    _startingPositionInitialized = false;
    _positionR = CGPointZero;
    _fastMode = true;
    // -1 asks for a fifth of the stroke: stroke 10 gives 2, kept as 4 after squaring.
    if (minSeg == -1.f) minSeg = stroke / 5.f;
    _minSeg = minSeg * minSeg;
    _stroke = stroke;
    _fadeDelta = 1.f / fade;
    // Room for one point per update at 60 a second, plus two: a fade of 0.5 gives 32 points, each
    // losing 2 of its state per second.
    _maxPoints = static_cast<unsigned int>(static_cast<int>(fade * 60.f) + 2);
    _nuPoints = _previousNuPoints = 0;
    try {
        _pointState.assign(_maxPoints, 0.f);
        _pointVertexes.assign(_maxPoints, CGPoint{});
        _vertices.assign(_maxPoints * 2, ccVertex2F{});
        _texCoords.assign(_maxPoints * 2, ccTex2F{});
        _colorPointer.assign(_maxPoints * 8, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void CCMotionStreak::setPosition(const CGPoint& position) {
    // Until this is set update does nothing, which keeps the ribbon from starting at the origin.
    // Of several calls between two updates, only the last position counts.
    _startingPositionInitialized = true;
    _positionR = position;
}

void CCMotionStreak::tintWithColor(const ccColor3B& color) {
    setColor(color);
    // Recolours the points already recorded, while setColor covers those to come. Alpha is skipped
    // because it carries each point's age.
    for (unsigned int i = 0; i < _nuPoints * 2; ++i) {
        _colorPointer[i * 4 + 0] = color.r;
        _colorPointer[i * 4 + 1] = color.g;
        _colorPointer[i * 4 + 2] = color.b;
    }
}

// Ignored, since update writes every vertex's alpha from the point's age.
void CCMotionStreak::setOpacity(uint8_t opacity) { (void)opacity; }

void CCMotionStreak::setTexture(CCTexture2D* texture) { _texture = texture; }

// The starting flag and last position stay, so the next update begins a new ribbon there.
void CCMotionStreak::reset() { _nuPoints = 0; }

void CCMotionStreak::update(float dt) {
    if (!_startingPositionInitialized) return;
    const float delta = dt * _fadeDelta;

    // Age the points, dropping the faded ones and closing the gaps, oldest first.
    unsigned int mov = 0;
    // Compacts in place: mov counts the points dropped so far, and each survivor moves down by
    // that many. If the first of three fades out, points 1 and 2 move to 0 and 1. Vertices move
    // along because fast mode does not compute them again.
    for (unsigned int i = 0; i < _nuPoints; ++i) {
        _pointState[i] -= delta;
        if (_pointState[i] <= 0.f) {
            ++mov;
            continue;
        }
        const unsigned int n = i - mov;
        if (mov > 0) {
            _pointState[n] = _pointState[i];
            _pointVertexes[n] = _pointVertexes[i];
            _vertices[n * 2] = _vertices[i * 2];
            _vertices[n * 2 + 1] = _vertices[i * 2 + 1];
            // Only red, green and blue are copied; alpha is set just below from the new age.
            for (unsigned int c = 0; c < 3; ++c) {
                _colorPointer[n * 8 + c] = _colorPointer[i * 8 + c];
                _colorPointer[n * 8 + 4 + c] = _colorPointer[i * 8 + 4 + c];
            }
        }
        const uint8_t alpha = ccColorByte(_pointState[n]);
        _colorPointer[n * 8 + 3] = alpha;
        _colorPointer[n * 8 + 7] = alpha;
    }
    _nuPoints -= mov;

    bool append = _nuPoints < _maxPoints;
    if (append && _nuPoints > 0) {
        const bool nearLast = distanceSquared(_pointVertexes[_nuPoints - 1], _positionR) < _minSeg;
        // The point before last must be about 1.41 times the minimum distance away, as the limit
        // doubles a squared length. This also keeps out a position that doubles back on the trail.
        const bool nearBefore =
            _nuPoints >= 2 && distanceSquared(_pointVertexes[_nuPoints - 2], _positionR) < _minSeg * 2.f;
        if (nearLast || nearBefore) append = false;
    }
    if (append) {
        const unsigned int n = _nuPoints;
        _pointVertexes[n] = _positionR;
        _pointState[n] = 1.f;
        const ccColor3B c = _displayedColor;
        // Full alpha is written here because the ageing loop has already run for this update.
        const uint8_t rgba[8] = {c.r, c.g, c.b, 255, c.r, c.g, c.b, 255};
        std::copy(rgba, rgba + 8, _colorPointer.begin() + n * 8);
        if (_fastMode && n > 0) {
            // Fast mode computes only the new point, as an end point, and leaves earlier edges
            // alone. The second point is the exception: the first had no direction until now, so
            // both are computed.
            if (n >= 2) ccLineToPolygon(_pointVertexes.data(), _stroke, _vertices.data(), n, 1);
            else ccLineToPolygon(_pointVertexes.data(), _stroke, _vertices.data(), 0, 2);
        }
        ++_nuPoints;
    }
    // Slow mode rebuilds the whole ribbon on each update, so former end points get a proper bend
    // once they have a successor.
    if (!_fastMode) ccLineToPolygon(_pointVertexes.data(), _stroke, _vertices.data(), 0, _nuPoints);

    // The coordinates depend only on the number of points, so they stay right while it is
    // unchanged. Four points get 0, 0.25, 0.5 and 0.75 along the texture.
    if (_nuPoints > 0 && _nuPoints != _previousNuPoints) {
        const float step = 1.f / static_cast<float>(_nuPoints);
        for (unsigned int i = 0; i < _nuPoints; ++i) {
            _texCoords[i * 2] = {0, step * static_cast<float>(i)};
            _texCoords[i * 2 + 1] = {1, step * static_cast<float>(i)};
        }
        _previousNuPoints = _nuPoints;
    }
}

void CCMotionStreak::draw() {
    // A single point has no edges yet and could not form a triangle.
    if (_nuPoints < 2) return;
    ccNodeDrawSetup(_shaderProgram.get(), _glServerState);
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    ccApplyBlendFunc(_blendFunc.src, _blendFunc.dst);
    ccBindTextureUnit0(_texture ? _texture->name() : 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.data());
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(_nuPoints * 2));
    ++ccDrawCallCount;
}

/*
 * Turns a percentage into a few triangles cut from a sprite's quad, a fan for a sector or strips
 * for a bar, and draws them with the sprite's texture and blending. Percentage and type changes go
 * through updateProgress(), which picks updateRadial() or updateBar(). These work out points in a
 * unit square and map them to positions and texture coordinates by interpolating the quad. The
 * results stay in _vertexData; a change of sprite, type or direction frees them, and draw() does
 * nothing while there are none. Drawing tries the quad batch first and falls back to direct GL
 * calls.
 */
#include "effects/CCProgressTimer.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

#include "math/CGPointExtension.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/ccGLStateCache.h"
#include "render/ccQuadBatch.h"
#include "sprites/CCSprite.h"
#include "support/ccGlobals.h"

namespace {
// Two bits a corner: x and y of the four corners of the unit square in sweep order.
constexpr unsigned int kProgressTextureCoords = 0x4b;
}  // namespace

CCProgressTimer* CCProgressTimer::progressWithSprite(CCSprite* sprite) {
    return obelCreate<CCProgressTimer>([&](CCProgressTimer* p) { return p->initWithSprite(sprite); });
}

CCProgressTimer::CCProgressTimer() = default;

CCProgressTimer::~CCProgressTimer() { freeVertexData(); }

bool CCProgressTimer::init() { return initWithSprite(nullptr); }

bool CCProgressTimer::initWithSprite(CCSprite* sprite) {
    if (!CCNodeRGBA::init()) return false;
    _percentage = 0;
    // A timer initialised again starts without geometry. None is built here: the first differing
    // percentage or type makes the vertices.
    freeVertexData();
    setAnchorPoint(ccp(0.5f, 0.5f));
    _type = kCCProgressTimerTypeRadial;
    _reverseDirection = false;
    setMidpoint(ccp(0.5f, 0.5f));
    setBarChangeRate(ccp(1, 1));
    setSprite(sprite);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

std::string CCProgressTimer::description() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "<%s = %p | Tag = %d>", className().c_str(), static_cast<const void*>(this), _tag);
    return buf;
}

void CCProgressTimer::freeVertexData() {
    std::free(_vertexData);
    _vertexData = nullptr;
    _vertexDataCount = 0;
}

// Overwrites _vertexData without freeing it, so the pointer has to be null on entry. On failure
// the pointer stays null and the count 0, which draw() and updateColor() take as nothing to do.
bool CCProgressTimer::allocVertexData(int count) {
    _vertexData = static_cast<ccV2F_C4B_T2F*>(std::calloc(static_cast<size_t>(count), sizeof(ccV2F_C4B_T2F)));
    _vertexDataCount = _vertexData ? count : 0;
    return _vertexData != nullptr;
}

// ---- Properties -------------------------------------------------------------------------------------

void CCProgressTimer::setPercentage(float percentage) {
    // Compares the argument before clamping: with 100 stored, another 100 returns here, while 150
    // is clamped to 100 and rebuilds the same geometry.
    if (_percentage == percentage) return;
    _percentage = ccClampFloat(percentage, 0, 100);
    updateProgress();
}

void CCProgressTimer::setSprite(CCSprite* sprite) {
    if (_sprite.get() == sprite) return;
    _sprite = sprite;
    setContentSize(sprite ? sprite->contentSize() : CGSizeZero);
    freeVertexData();
}

void CCProgressTimer::setType(int type) {
    if (type == _type) return;
    // A fan and a strip order their vertices differently, so the old block has to go before
    // updateProgress() sees the new type.
    freeVertexData();
    _type = type;
    updateProgress();
}

void CCProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == _reverseDirection) return;
    _reverseDirection = reverse;
    // Direction changes the corner order of a sector and the vertex count of a bar, 4 against 8.
    // Since updateRadial() rewrites just the last vertex when the count is unchanged, freeing is
    // what forces a full rebuild.
    freeVertexData();
}

void CCProgressTimer::setMidpoint(const CGPoint& midpoint) { _midpoint = ccClampPoint(midpoint, CGPointZero, ccp(1, 1)); }

void CCProgressTimer::setColor(const ccColor3B& color) {
    if (_sprite) _sprite->setColor(color);
    // Reads the colour back from the sprite's quad, so the vertices get what the sprite made of
    // it, not the raw argument.
    updateColor();
}

ccColor3B CCProgressTimer::color() const { return _sprite ? _sprite->color() : ccColor3B{}; }

void CCProgressTimer::setOpacity(uint8_t opacity) {
    if (_sprite) _sprite->setOpacity(opacity);
    updateColor();
}

uint8_t CCProgressTimer::opacity() const { return _sprite ? _sprite->opacity() : 0; }

// ---- Geometry ---------------------------------------------------------------------------------------

ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CGPoint alpha) const {
    if (!_sprite) return {0, 0};
    const ccV3F_C4B_T2F_Quad quad = _sprite->quad();
    // Alpha (0, 0) is the quad's bottom left and (1, 1) its top right. With u from 0.25 to 0.75,
    // alpha.x 0.5 gives 0.5; a start larger than the end works as well.
    const CGPoint min = ccp(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const CGPoint max = ccp(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A rotated frame lies turned by a quarter in the texture, so the sprite's horizontal runs
    // along v. The vertex positions are not turned, hence no swap in vertexFromAlphaPoint().
    if (_sprite->textureRectRotated()) std::swap(alpha.x, alpha.y);
    return {min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y};
}

ccVertex2F CCProgressTimer::vertexFromAlphaPoint(CGPoint alpha) const {
    if (!_sprite) return {0, 0};
    const ccV3F_C4B_T2F_Quad quad = _sprite->quad();
    const CGPoint min = ccp(quad.bl.vertices.x, quad.bl.vertices.y);
    const CGPoint max = ccp(quad.tr.vertices.x, quad.tr.vertices.y);
    return {min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y};
}

CGPoint CCProgressTimer::boundaryTexCoord(char index) const {
    if (index < 0 || index > 3) return CGPointZero;
    const unsigned int i = static_cast<unsigned int>(index);
    // Reading the bit pairs from the high end gives the anticlockwise order (0, 1), (0, 0), (1,
    // 0), (1, 1).
    if (_reverseDirection)
        return ccp(static_cast<float>((kProgressTextureCoords >> (7 - (i << 1))) & 1),
                   static_cast<float>((kProgressTextureCoords >> (7 - ((i << 1) + 1))) & 1));
    // From the low end the order is clockwise: index 0 reads bits 1 and 0, both set, giving (1,
    // 1); then come (1, 0), (0, 0) and (0, 1).
    return ccp(static_cast<float>((kProgressTextureCoords >> ((i << 1) + 1)) & 1),
               static_cast<float>((kProgressTextureCoords >> (i << 1)) & 1));
}

void CCProgressTimer::updateColor() {
    if (!_sprite || !_vertexData) return;
    const ccColor4B c = _sprite->quad().tl.colors;
    for (int i = 0; i < _vertexDataCount; ++i) _vertexData[i].colors = c;
}

void CCProgressTimer::updateProgress() {
    if (_type == kCCProgressTimerTypeRadial) updateRadial();
    else if (_type == kCCProgressTimerTypeBar) updateBar();
}

void CCProgressTimer::updateRadial() {
    if (!_sprite) return;
    const float alpha = _percentage / 100.f;
    // The rotation runs anticlockwise, so a clockwise sweep turns by the remaining part: at 25
    // percent that is three quarters of a turn, which points the ray to 3 o'clock.
    const float angle = 6.2831855f * (_reverseDirection ? alpha : 1.f - alpha);
    const CGPoint topMid = ccp(_midpoint.x, 1.f);
    const CGPoint percentagePt = ccRotatePointAround(topMid, _midpoint, angle);

    int index = 0;
    CGPoint hit = CGPointZero;
    // Empty and full both point the ray to 12 o'clock, where the first and last edge pieces meet,
    // so an intersection could not tell them apart. The index does: 0 adds no corners, 4 adds all
    // four.
    if (alpha == 0.f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.f) {
        hit = topMid;
        index = 4;
    } else {
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            CGPoint a = boundaryTexCoord(static_cast<char>(i % 4));
            CGPoint b = boundaryTexCoord(static_cast<char>((i + 3) % 4));
            // The top edge is split at the midpoint: the sweep starts and ends there.
            if (i == 0) b = ccPointLerp(a, b, 1.f - _midpoint.x);
            else if (i == 4) a = ccPointLerp(a, b, 1.f - _midpoint.x);
            float s = 0, t = 0;
            if (!ccLinesIntersect(a, b, _midpoint, percentagePt, &s, &t)) continue;
            // Both pieces of the top edge lie on one line and give the same t, so s has to tell
            // which piece is hit. The other edges need no such test: from a midpoint inside the
            // square, the nearest line ahead is the edge that is hit.
            if ((i == 0 || i == 4) && !(0.f <= s && s <= 1.f)) continue;
            // A negative t is a crossing behind the midpoint, opposite to the sweep.
            if (t < 0.f) continue;
            if (t < minT) {
                minT = t;
                index = i;
            }
        }
        // minT counts lengths of the vector from the midpoint to percentagePt. Swept clockwise
        // from a centred midpoint, 25 percent hits the right edge at t = 1, so hit is (1, 0.5) and
        // index 1.
        hit = ccpAdd(_midpoint, ccpMult(ccpSub(percentagePt, _midpoint), minT));
    }

    // Midpoint, 12 o'clock point, the corners passed and the hit: 4 vertices at 25 percent, 7 at
    // 100, and 3 at 0, where the last two coincide and the triangle has no area.
    const int count = index + 3;
    const bool sameCount = _vertexDataCount == count;
    if (!sameCount) freeVertexData();
    if (!_vertexData && !allocVertexData(count)) return;
    updateColor();
    // While the hit moves along one edge, the count stays and the last vertex alone is rewritten.
    // A fresh block comes through here too, as its former count was 0.
    if (!sameCount) {
        _vertexData[0].texCoords = textureCoordFromAlphaPoint(_midpoint);
        _vertexData[0].vertices = vertexFromAlphaPoint(_midpoint);
        _vertexData[1].texCoords = textureCoordFromAlphaPoint(topMid);
        _vertexData[1].vertices = vertexFromAlphaPoint(topMid);
        for (int i = 0; i < index; ++i) {
            const CGPoint corner = boundaryTexCoord(static_cast<char>(i));
            _vertexData[i + 2].texCoords = textureCoordFromAlphaPoint(corner);
            _vertexData[i + 2].vertices = vertexFromAlphaPoint(corner);
        }
    }
    _vertexData[count - 1].texCoords = textureCoordFromAlphaPoint(hit);
    _vertexData[count - 1].vertices = vertexFromAlphaPoint(hit);
}

void CCProgressTimer::updateBar() {
    if (!_sprite) return;
    const float alpha = _percentage / 100.f;
    // Half the size of the visible rectangle. A rate of 1 lets a side follow the percentage, 0
    // keeps it full: at 40 percent, rate (1, 0) gives (0.2, 0.5).
    const CGPoint offset = ccpMult(ccp((1.f - _barChangeRate.x) + alpha * _barChangeRate.x,
                                       (1.f - _barChangeRate.y) + alpha * _barChangeRate.y),
                                   0.5f);
    CGPoint min = ccpSub(_midpoint, offset);
    CGPoint max = ccpAdd(_midpoint, offset);
    // A rectangle reaching over an edge is shifted back rather than cut, which keeps its size.
    // From midpoint (0, 0) the x range -0.2 to 0.2 becomes 0 to 0.4.
    if (min.x < 0.f) {
        max.x += -min.x;
        min.x = 0.f;
    }
    if (max.x > 1.f) {
        min.x -= max.x - 1.f;
        max.x = 1.f;
    }
    if (min.y < 0.f) {
        max.y += -min.y;
        min.y = 0.f;
    }
    if (max.y > 1.f) {
        min.y -= max.y - 1.f;
        max.y = 1.f;
    }

    auto set = [this](int i, CGPoint p) {
        _vertexData[i].texCoords = textureCoordFromAlphaPoint(p);
        _vertexData[i].vertices = vertexFromAlphaPoint(p);
    };
    int first = 0;
    if (!_reverseDirection) {
        if (!_vertexData && !allocVertexData(4)) return;
    } else {
        // Reversed, two strips of four show what lies to the left and right of the rectangle.
        // Vertices 0, 1, 6 and 7 sit on the outer edges and do not move, so they are written once;
        // 2 to 5 follow the percentage.
        if (!_vertexData) {
            if (!allocVertexData(8)) return;
            set(0, ccp(0, 1));
            set(1, ccp(0, 0));
            set(6, ccp(1, 1));
            set(7, ccp(1, 0));
        }
        first = 2;
    }
    // Data of another shape (left by a change of direction not yet rebuilt) is never overrun.
    if (_vertexDataCount < first + 4) return;
    set(first + 0, ccp(min.x, max.y));
    set(first + 1, ccp(min.x, min.y));
    set(first + 2, ccp(max.x, max.y));
    set(first + 3, ccp(max.x, min.y));
    updateColor();
}

bool CCProgressTimer::drawThroughQuadBatch() {
    auto* program = static_cast<CCGLProgram*>(_shaderProgram.get());
    // Asked before anything is appended, so a false return leaves nothing queued and draw() can do
    // the whole job.
    if (!ccQuadBatchTakes(program)) return false;
    const ccBlendFunc blend = _sprite->blendFunc();
    CCTexture2D* texture = _sprite->texture();
    const unsigned name = texture ? texture->name() : 0;
    const bool opaque = texture && texture->isOpaque();
    auto vertex = [&](int i) {
        const ccV2F_C4B_T2F& v = _vertexData[i];
        ccV3F_C4B_T2F out;
        out.vertices = {v.vertices.x, v.vertices.y, 0};
        out.colors = v.colors;
        out.texCoords = v.texCoords;
        return out;
    };
    // A quad is drawn as the triangles (tl, bl, tr) and (tr, bl, br): a strip of four vertices as it stands,
    // a fan's triangle (first, i, i + 1) with its last corner doubled.
    auto append = [&](int tl, int bl, int tr, int br) {
        const ccV3F_C4B_T2F_Quad q{vertex(tl), vertex(bl), vertex(tr), vertex(br)};
        ccQuadBatchAppend(program, name, blend.src, blend.dst, q, opaque);
    };
    ccQuadBatchScope together;  // outside a visit: one draw call, before draw() returns
    if (_type == kCCProgressTimerTypeRadial) {
        // A fan of n vertices holds n - 2 triangles around vertex 0: for 4 vertices (0, 1, 2) and
        // (0, 2, 3).
        for (int i = 1; i + 1 < _vertexDataCount; ++i) append(0, i, i + 1, i + 1);
    } else if (_type == kCCProgressTimerTypeBar) {
        for (int first = 0; first + 4 <= _vertexDataCount; first += 4) append(first, first + 1, first + 2, first + 3);
    }
    return true;
}

void CCProgressTimer::draw() {
    if (!_vertexData || !_sprite) return;
    if (drawThroughQuadBatch()) return;
    ccNodeDrawSetup(_shaderProgram.get(), _glServerState);
    const ccBlendFunc blend = _sprite->blendFunc();
    ccApplyBlendFunc(blend.src, blend.dst);
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    ccBindTextureUnit0(_sprite->texture() ? _sprite->texture()->name() : 0);
    constexpr GLsizei stride = sizeof(ccV2F_C4B_T2F);
    const auto* base = reinterpret_cast<const uint8_t*>(_vertexData);
    // The pointers address _vertexData itself; GL reads them as client memory only while no array
    // buffer is bound.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(ccV2F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(ccV2F_C4B_T2F, texCoords));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(ccV2F_C4B_T2F, colors));
    if (_type == kCCProgressTimerTypeRadial) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, _vertexDataCount);
        ++ccDrawCallCount;
    } else if (_type == kCCProgressTimerTypeBar) {
        if (!_reverseDirection) {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount);
            ++ccDrawCallCount;
        } else {
            // Two calls, because a single strip over 8 vertices would also fill the gap between
            // the halves.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount / 2);
            glDrawArrays(GL_TRIANGLE_STRIP, 4, _vertexDataCount / 2);
            ccDrawCallCount += 2;
        }
    }
}

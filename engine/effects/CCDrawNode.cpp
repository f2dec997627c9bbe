/*
 * Collects shapes as triangles in a CPU array and copies that array to a GL buffer after a change.
 * init comes first, because it makes the GL objects that render uses. Each shape method reserves
 * room with ensureCapacity, writes behind the vertices in use, raises _bufferCount and sets
 * _dirty. draw sets the blend function and shader, then calls render, which uploads if _dirty is
 * set and draws everything at once.
 */
#include "effects/CCDrawNode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "math/CGPointExtension.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"
#include "support/ccGlobals.h"
#include "render/ccGLError.h"

namespace {

constexpr GLsizei kStride = sizeof(ccV2F_C4B_T2F);

ccV2F_C4B_T2F vertex(CGPoint p, ccColor4B c, CGPoint t) { return {{p.x, p.y}, c, {t.x, t.y}}; }

// Needs _vbo bound to GL_ARRAY_BUFFER, since each pointer call records the buffer bound at that
// moment. With vertex array objects init records this once; otherwise render repeats it for every
// draw.
void setVertexLayout() {
    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, vertices)));
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    // GL_TRUE scales the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, colors)));
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, texCoords)));
}

// A quarter turn counter-clockwise with y up: (1, 0) becomes (0, 1).
CGPoint perp(CGPoint v) { return ccp(-v.y, v.x); }

}  // namespace

CCDrawNode::CCDrawNode() = default;

CCDrawNode::~CCDrawNode() {
    std::free(_buffer);
    _buffer = nullptr;
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao && platform::glext::hasVertexArrayObjects()) {
        ccBindVertexArray(0);
        glDeleteVertexArraysOES(1, &_vao);
    }
}

bool CCDrawNode::init() {
    if (!CCNode::init()) return false;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTexureColor));
    // The capacity is still 0 here, so this allocates exactly 512 vertices.
    if (!ensureCapacity(512)) return false;
    const bool vao = platform::glext::hasVertexArrayObjects();
    if (vao) {
        glGenVertexArraysOES(1, &_vao);
        ccBindVertexArray(_vao);
    }
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * _bufferCapacity, _buffer, GL_STREAM_DRAW);
    if (vao) setVertexLayout();
    // A vertex array object does not record this binding, so the layout stored above survives the
    // unbinding.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (vao) ccBindVertexArray(0);
    ccCheckGLError("-[CCDrawNode init]", 145);
    _dirty = true;
    return true;
}

bool CCDrawNode::ensureCapacity(unsigned int count) {
    // The sums are 64-bit so that they cannot wrap. With 510 of 512 vertices in use, 6 more need
    // 516, and the capacity grows to 1024.
    const uint64_t needed = uint64_t(static_cast<unsigned int>(_bufferCount)) + count;
    if (needed <= _bufferCapacity) return true;
    const uint64_t grown = uint64_t(_bufferCapacity) + std::max(_bufferCapacity, count);
    // A draw call takes a signed vertex count: never more vertices than that can name.
    if (grown > 0x7FFFFFFFull / kStride) return false;
    // realloc may move the array, so callers take their write pointer only after this method
    // returns. If it fails, the old array and its shapes stay valid.
    auto* buffer = static_cast<ccV2F_C4B_T2F*>(std::realloc(_buffer, static_cast<size_t>(grown) * kStride));
    if (!buffer) return false;
    _buffer = buffer;
    _bufferCapacity = static_cast<unsigned int>(grown);
    return true;
}

void CCDrawNode::render() {
    if (_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        // Uploads the full capacity, so the GL buffer follows the array when it grows. The
        // buffer's name stays the same, which keeps the recorded vertex layout usable.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * _bufferCapacity, _buffer, GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        _dirty = false;
    }
    if (_vao) {
        ccBindVertexArray(_vao);
    } else {
        ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        setVertexLayout();
    }
    glDrawArrays(GL_TRIANGLES, 0, _bufferCount);
    if (_vao) ccBindVertexArray(0);
    else glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++ccDrawCallCount;
    ccCheckGLError("-[CCDrawNode render]", 183);
}

void CCDrawNode::draw() {
    ccApplyBlendFunc(_blendFunc.src, _blendFunc.dst);
    auto* program = static_cast<CCGLProgram*>(_shaderProgram.get());
    if (program) {
        // The program must be in use before its uniforms are set.
        program->use();
        program->setUniformsForBuiltins();
    }
    render();
}

void CCDrawNode::drawDot(const CGPoint& p, float r, const ccColor4F& color) {
    if (!ensureCapacity(6)) return;
    const ccColor4B c = ccc4BFromccc4F(color);
    ccV2F_C4B_T2F* v = _buffer + _bufferCount;
    // Two triangles form a square of side 2r whose corners have coordinates of ±1. For a dot at
    // (50, 50) with r 10, the corner (60, 60) has length 1.41 and is cut away, while (60, 50) has
    // length 1 and is kept.
    v[0] = vertex(ccp(p.x - r, p.y - r), c, ccp(-1, -1));
    v[1] = vertex(ccp(p.x - r, p.y + r), c, ccp(-1, 1));
    v[2] = vertex(ccp(p.x + r, p.y + r), c, ccp(1, 1));
    v[3] = vertex(ccp(p.x - r, p.y - r), c, ccp(-1, -1));
    v[4] = vertex(ccp(p.x + r, p.y + r), c, ccp(1, 1));
    v[5] = vertex(ccp(p.x + r, p.y - r), c, ccp(1, -1));
    _bufferCount += 6;
    _dirty = true;
}

void CCDrawNode::drawSegment(const CGPoint& a, const CGPoint& b, float radius, const ccColor4F& color) {
    // Coinciding ends give no direction (the unit vectors would not be finite): a round dot is the
    // shape a zero-length segment with round caps has.
    if (a.x == b.x && a.y == b.y) {
        drawDot(a, radius, color);
        return;
    }
    if (!ensureCapacity(18)) return;
    const ccColor4B c = ccc4BFromccc4F(color);
    // t runs along the segment and n across it; T and N are the same vectors scaled to the radius.
    // From (0, 0) to (100, 0) with radius 2, t is (1, 0), n is (0, 1), T is (2, 0) and N is (0,
    // 2).
    const CGPoint t = ccVectorNormalized(ccpSub(b, a));
    const CGPoint n = perp(t);
    const CGPoint T = ccpMult(t, radius), N = ccpMult(n, radius);
    const CGPoint nt = ccpAdd(n, t), mnt = ccpSub(ccpNeg(n), t), mn = ccpNeg(n);
    const CGPoint ntm = ccpSub(n, t), mnp = ccpAdd(ccpNeg(n), t);
    ccV2F_C4B_T2F* v = _buffer + _bufferCount;
    // The cap beyond b, the body, the cap before a.
    v[0] = vertex(ccpAdd(ccpSub(b, N), T), c, mnp);
    // Cap corners lie one radius past the end and carry n and t combined, a length of 1.41, so the
    // shader rounds them. In the example this one is (102, 2) with coordinate (1, 1).
    v[1] = vertex(ccpAdd(ccpAdd(b, N), T), c, nt);
    v[2] = vertex(ccpSub(b, N), c, mn);
    v[3] = vertex(ccpAdd(b, N), c, n);
    v[4] = vertex(ccpAdd(ccpAdd(b, N), T), c, nt);
    v[5] = vertex(ccpSub(b, N), c, mn);
    // The body's coordinates run only from -n to n, so their length stays within 1 and its sides
    // are straight.
    v[6] = vertex(ccpAdd(b, N), c, n);
    v[7] = vertex(ccpSub(a, N), c, mn);
    v[8] = vertex(ccpSub(b, N), c, mn);
    v[9] = vertex(ccpAdd(b, N), c, n);
    v[10] = vertex(ccpSub(a, N), c, mn);
    v[11] = vertex(ccpAdd(a, N), c, n);
    v[12] = vertex(ccpSub(ccpSub(a, N), T), c, mnt);
    v[13] = vertex(ccpSub(a, N), c, mn);
    v[14] = vertex(ccpAdd(a, N), c, n);
    v[15] = vertex(ccpSub(ccpSub(a, N), T), c, mnt);
    v[16] = vertex(ccpSub(ccpAdd(a, N), T), c, ntm);
    v[17] = vertex(ccpAdd(a, N), c, n);
    _bufferCount += 18;
    _dirty = true;
}

void CCDrawNode::drawPolyWithVerts(const CGPoint* verts, unsigned int count, const ccColor4F& fillColor,
                                   float borderWidth, const ccColor4F& borderColor) {
    // Fewer than two vertices would make a negative number of fill triangles.
    if (!verts || count < 2 || count > 0x7FFFFFFFu / 9) return;
    const bool outline = borderColor.a > 0.f && borderWidth > 0.f;
    // Four vertices give 6 for the fill and 24 for the edges, 30 in all. The limit on count above
    // keeps this total within an int.
    const unsigned int vertexCount = 3 * (count - 2) + 6 * count;  // the fill fan, then the edges
    if (!ensureCapacity(vertexCount)) return;

    // For each vertex, the corner offset and the unit normal of the edge that leaves it.
    struct Extrude {
        CGPoint offset;
        CGPoint n;
    };
    std::vector<Extrude> extrude(count);
    for (unsigned int i = 0; i < count; ++i) {
        // Adding count first keeps the unsigned index from wrapping below zero: vertex 0 pairs
        // with the last one.
        const CGPoint v0 = verts[(i + count - 1) % count];
        const CGPoint v1 = verts[i];
        const CGPoint v2 = verts[(i + 1) % count];
        const CGPoint n1 = ccVectorNormalized(perp(ccpSub(v1, v0)));
        const CGPoint n2 = ccVectorNormalized(perp(ccpSub(v2, v1)));
        // Scales n1 + n2 so that the offset reaches exactly 1 along either normal, which makes
        // neighbouring edge strips meet at the corner. For normals (1, 0) and (0, 1) the dot
        // product is 0 and the offset is (1, 1).
        const float reciprocal = static_cast<float>(1.0 / (static_cast<double>(ccpDot(n1, n2)) + 1.0));
        extrude[i] = {ccpMult(ccpAdd(n1, n2), reciprocal), n2};
    }

    const ccColor4B fill = ccc4BFromccc4F(fillColor);
    const ccColor4B border = ccc4BFromccc4F(borderColor);
    // With a border the fill runs to the vertices themselves; without one it is shifted by half a
    // unit against the corner offsets.
    const float inset = outline ? 0.f : 0.5f;
    ccV2F_C4B_T2F* v = _buffer + _bufferCount;
    if (count != 2) {
        // A fan around vertex 0, which suits convex outlines: four vertices give triangles 0-1-2
        // and 0-2-3. The zero coordinate keeps the shader from cutting any of the fill.
        for (unsigned int i = 0; i + 2 < count; ++i) {
            *v++ = vertex(ccpSub(verts[0], ccpMult(extrude[0].offset, inset)), fill, CGPointZero);
            *v++ = vertex(ccpSub(verts[i + 1], ccpMult(extrude[i + 1].offset, inset)), fill, CGPointZero);
            *v++ = vertex(ccpSub(verts[i + 2], ccpMult(extrude[i + 2].offset, inset)), fill, CGPointZero);
        }
    }
    // Applied on both sides of the edge, so a borderWidth of 1 gives a strip 2 units wide.
    const float h = outline ? borderWidth : 0.5f;
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int j = (i + 1) % count;
        const CGPoint n = extrude[i].n;
        const CGPoint mi = ccpSub(verts[i], ccpMult(extrude[i].offset, h));
        const CGPoint mj = ccpSub(verts[j], ccpMult(extrude[j].offset, h));
        const CGPoint pi = ccpAdd(verts[i], ccpMult(extrude[i].offset, h));
        const CGPoint pj = ccpAdd(verts[j], ccpMult(extrude[j].offset, h));
        const ccColor4B c = outline ? border : fill;
        // A border strip runs from -n to n, a plain edge strip from 0 to n; both end at length 1.
        const CGPoint minusTex = outline ? ccpNeg(n) : CGPointZero;
        *v++ = vertex(mi, c, minusTex);
        *v++ = vertex(mj, c, minusTex);
        *v++ = vertex(pj, c, n);
        *v++ = vertex(mi, c, minusTex);
        *v++ = vertex(pi, c, n);
        *v++ = vertex(pj, c, n);
    }
    _bufferCount += static_cast<int>(vertexCount);
    _dirty = true;
}

void CCDrawNode::clear() {
    // The array keeps its capacity, so new shapes reuse it from the start.
    _bufferCount = 0;
    _dirty = true;
}

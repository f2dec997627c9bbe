#include "render/ccQuadBatch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"
#include "support/ccGlobals.h"

namespace {

// An axis-aligned box around a quad's eye-space positions (x and y).
struct Box {
    float x0, y0, x1, y1;
};

struct PendingBatch {
    CCGLProgram* program = nullptr;  // not retained: deleting a program or texture flushes first
    unsigned texture = 0;
    unsigned blendSrc = 0;
    unsigned blendDst = 0;
    kmMat4 projection;
    // The first quad as its sprite gave it, with its model-view: a batch of one draws exactly as a lone
    // sprite would.
    ccV3F_C4B_T2F_Quad firstQuad;
    kmMat4 firstModelView;
    // Four a quad, in the quads' memory order (tl, bl, tr, br); the first 4 × `quads` are in use (the
    // storage only grows, so appending is a copy into place).
    std::vector<ccV3F_C4B_T2F> eyeVertices;
    std::size_t roomQuads = 0;  // eyeVertices.size() / 4, kept so that appending need not divide
    unsigned quads = 0;
    bool white = true;           // every quad's colour is opaque white
    bool opaqueTexture = false;  // every texel is opaque
    // The union of the boxes of the first `boundedQuads` quads, brought up to date only when a later quad asks
    // whether it may be drawn before them (most quads join the last batch and never ask).
    Box bounds{};
    unsigned boundedQuads = 0;
};

// The batches waiting to be drawn, in drawing order; only the first `s_pending` are in use (their vertex
// storage is kept for the next frames). A quad joins the last batch of its kind even when other batches
// began after it, as long as it may be drawn before their quads: it touches none of their pixels, or both it
// and they only add to the target (see mayGoBefore). So the batches drawn in turn give the pixels of drawing
// each quad in turn.
std::vector<PendingBatch> s_batches(1);
unsigned s_pending = 0;
unsigned s_depth = 0;
bool s_flushing = false;
bool s_enabled = true;
ccQuadBatchSink s_sink = nullptr;

// Two triangles a quad, as a strip of its four vertices splits into them: (tl, bl, tr) and (tr, bl, br).
const uint16_t* quadIndices() {
    static const std::array<uint16_t, kCCQuadBatchCapacity * 6> indices = [] {
        std::array<uint16_t, kCCQuadBatchCapacity * 6> a{};
        for (unsigned i = 0; i < kCCQuadBatchCapacity; ++i) {
            const auto b = static_cast<uint16_t>(i * 4);
            uint16_t* q = &a[i * 6];
            q[0] = b;
            q[1] = static_cast<uint16_t>(b + 1);
            q[2] = static_cast<uint16_t>(b + 2);
            q[3] = static_cast<uint16_t>(b + 2);
            q[4] = static_cast<uint16_t>(b + 1);
            q[5] = static_cast<uint16_t>(b + 3);
        }
        return a;
    }();
    return indices.data();
}

// Blending that only adds to the target, whatever it holds (GL_ONE as the destination factor, a source factor
// of the source alone): such draws give the same pixels in any order, the per-channel sums saturating alike.
bool commutes(unsigned src, unsigned dst) { return dst == GL_ONE && (src == GL_ONE || src == GL_SRC_ALPHA); }

// At most this many batches wait together; one more draws the oldest.
constexpr unsigned kMaxPendingBatches = 16;
// A quad is tried before at most this many quads of a later batch whose bounds it touches.
constexpr unsigned kMaxQuadsPassed = 256;
// Boxes are kept apart by this much (points) before their quads count as touching no common pixel: the
// rasteriser snaps positions to a fraction of a pixel.
constexpr float kBoxMargin = 1.0f;

bool sameProjection(const kmMat4& a, const kmMat4& b) { return std::memcmp(a.mat, b.mat, sizeof a.mat) == 0; }

bool takes(const PendingBatch& b, CCGLProgram* program, unsigned texture, unsigned blendSrc, unsigned blendDst,
           const kmMat4& projection) {
    return b.quads < kCCQuadBatchCapacity && program == b.program && texture == b.texture && blendSrc == b.blendSrc &&
           blendDst == b.blendDst && sameProjection(projection, b.projection);
}

// A projection that places x and y on the screen from the eye's x and y alone, without perspective: boxes
// apart in the eye's x and y are apart on the screen.
bool isFlat(const kmMat4& p) {
    return p.mat[3] == 0 && p.mat[7] == 0 && p.mat[11] == 0 && p.mat[15] == 1 && p.mat[8] == 0 && p.mat[9] == 0;
}

Box boxOf(const ccV3F_C4B_T2F* v) {
    Box b{v[0].vertices.x, v[0].vertices.y, v[0].vertices.x, v[0].vertices.y};
    for (int i = 1; i < 4; ++i) {
        b.x0 = std::min(b.x0, v[i].vertices.x);
        b.y0 = std::min(b.y0, v[i].vertices.y);
        b.x1 = std::max(b.x1, v[i].vertices.x);
        b.y1 = std::max(b.y1, v[i].vertices.y);
    }
    return b;
}

bool apart(const Box& a, const Box& b) {
    return a.x1 + kBoxMargin < b.x0 || b.x1 + kBoxMargin < a.x0 || a.y1 + kBoxMargin < b.y0 || b.y1 + kBoxMargin < a.y0;
}

// The batch's bounds over all its quads.
const Box& boundsOf(PendingBatch& b) {
    for (; b.boundedQuads < b.quads; ++b.boundedQuads) {
        const Box q = boxOf(&b.eyeVertices[b.boundedQuads * 4]);
        if (b.boundedQuads == 0) {
            b.bounds = q;
            continue;
        }
        b.bounds.x0 = std::min(b.bounds.x0, q.x0);
        b.bounds.y0 = std::min(b.bounds.y0, q.y0);
        b.bounds.x1 = std::max(b.bounds.x1, q.x1);
        b.bounds.y1 = std::max(b.bounds.y1, q.y1);
    }
    return b.bounds;
}

// Whether a quad of this blending, inside `box`, may be drawn before every quad of the waiting batch `b` that
// came before it: the same pixels either way.
bool mayGoBefore(PendingBatch& b, unsigned blendSrc, unsigned blendDst, const kmMat4& projection, const Box& box) {
    if (commutes(blendSrc, blendDst) && commutes(b.blendSrc, b.blendDst)) return true;
    if (!sameProjection(projection, b.projection) || !isFlat(projection)) return false;
    if (apart(box, boundsOf(b))) return true;
    if (b.quads > kMaxQuadsPassed) return false;
    for (unsigned i = 0; i < b.quads; ++i)
        if (!apart(box, boxOf(&b.eyeVertices[i * 4]))) return false;
    return true;
}

bool sameXYZ(const ccV3F_C4B_T2F& a, const ccV3F_C4B_T2F& b) {
    return a.vertices.x == b.vertices.x && a.vertices.y == b.vertices.y && a.vertices.z == b.vertices.z;
}

// A quad of no area (a hidden sprite's, a sprite scaled to nothing) covers no pixel.
bool coversNothing(const ccV3F_C4B_T2F* v) {
    return (sameXYZ(v[0], v[2]) && sameXYZ(v[1], v[3])) || (sameXYZ(v[0], v[1]) && sameXYZ(v[2], v[3]));
}

void drawBatch(PendingBatch& b);

// Room for one more quad's vertices after the batch's quads.
ccV3F_C4B_T2F* reserveQuad(PendingBatch& b) {
    if (b.roomQuads <= b.quads) {
        b.roomQuads = std::max<std::size_t>(b.quads + 1, 2 * b.roomQuads);
        b.eyeVertices.resize(b.roomQuads * 4);
    }
    return b.eyeVertices.data() + static_cast<std::size_t>(b.quads) * 4;
}

// Draws the batch that waits first, the others keep waiting.
void drawOldest() {
    s_flushing = true;
    drawBatch(s_batches[0]);
    std::rotate(s_batches.begin(), s_batches.begin() + 1, s_batches.begin() + s_pending);
    --s_pending;
    s_flushing = false;
}

bool isAffine(const kmMat4& m) { return m.mat[3] == 0 && m.mat[7] == 0 && m.mat[11] == 0 && m.mat[15] == 1; }

// The quad's vertices (tl, bl, tr, br) moved by the affine model-view m, as m × (x, y, z, 1) sums them. A
// quad in the plane z = 0 under a model-view that keeps it there (every sprite of a 2D scene) skips the terms
// that are zero: the same figures but for the sign of a zero. The four vertices go together, one lane each:
// every lane forms its products and sums in the scalar order (no fused multiply-adds), so the figures are
// those of four scalar passes.
bool sameBits(float a, float b) {
    uint32_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    return ua == ub;
}

// Any quad: the four vertices go together, one lane each.
__attribute__((noinline)) void toEyeSpaceLanes(const kmMat4& m, const ccV3F_C4B_T2F* in, ccV3F_C4B_T2F* out) {
    typedef float Lanes __attribute__((vector_size(16)));
    // The matrix and the positions are read into locals first: the stores below could otherwise alias them
    // and have every product read again.
    const float* a = m.mat;
    const float a0 = a[0], a1 = a[1], a2 = a[2], a4 = a[4], a5 = a[5], a6 = a[6];
    const float a8 = a[8], a9 = a[9], a10 = a[10], a12 = a[12], a13 = a[13], a14 = a[14];
    const Lanes x = {in[0].vertices.x, in[1].vertices.x, in[2].vertices.x, in[3].vertices.x};
    const Lanes y = {in[0].vertices.y, in[1].vertices.y, in[2].vertices.y, in[3].vertices.y};
    const Lanes z = {in[0].vertices.z, in[1].vertices.z, in[2].vertices.z, in[3].vertices.z};
    const bool flat = in[0].vertices.z == 0 && in[1].vertices.z == 0 && in[2].vertices.z == 0 &&
                      in[3].vertices.z == 0 && a2 == 0 && a6 == 0;
    Lanes ex, ey, ez;
    if (flat) {
        ex = a0 * x + a4 * y + a12;
        ey = a1 * x + a5 * y + a13;
        ez = Lanes{a14, a14, a14, a14};
    } else {
        ex = a0 * x + a4 * y + a8 * z + a12;
        ey = a1 * x + a5 * y + a9 * z + a13;
        ez = a2 * x + a6 * y + a10 * z + a14;
    }
    for (int i = 0; i < 4; ++i) out[i].vertices = {ex[i], ey[i], ez[i]};
}

// The quad's vertices (tl, bl, tr, br) moved by the affine model-view m, as m × (x, y, z, 1) sums them. A
// quad in the plane z = 0 under a model-view that keeps it there (every sprite of a 2D scene) skips the terms
// that are zero: the same figures but for the sign of a zero. Every product and sum is formed in the scalar
// order (no fused multiply-adds), so the figures are those of four plain passes.
void toEyeSpace(const kmMat4& m, const ccV3F_C4B_T2F_Quad& q, ccV3F_C4B_T2F* out) {
    const ccV3F_C4B_T2F* in = &q.tl;
    const float* a = m.mat;
    const float x1 = in[1].vertices.x, x2 = in[3].vertices.x, y1 = in[1].vertices.y, y2 = in[0].vertices.y;
    // A sprite's quad is a flat upright rectangle: its corners share two x and two y values, bit for bit, so
    // each product is formed once and the sums are those of the four corners.
    const bool flatRectangle = a[2] == 0 && a[6] == 0 && in[0].vertices.z == 0 && in[1].vertices.z == 0 &&
                               in[2].vertices.z == 0 && in[3].vertices.z == 0 && sameBits(in[0].vertices.x, x1) &&
                               sameBits(in[2].vertices.x, x2) && sameBits(in[2].vertices.y, y2) &&
                               sameBits(in[3].vertices.y, y1);
    if (!flatRectangle) {
        std::memcpy(out, in, 4 * sizeof(ccV3F_C4B_T2F));
        toEyeSpaceLanes(m, out, out);
        return;
    }
    const float a0 = a[0], a1 = a[1], a4 = a[4], a5 = a[5], a12 = a[12], a13 = a[13], a14 = a[14];
    std::memcpy(out, in, 4 * sizeof(ccV3F_C4B_T2F));
    const float px1 = a0 * x1, px2 = a0 * x2, py1 = a4 * y1, py2 = a4 * y2;
    const float qx1 = a1 * x1, qx2 = a1 * x2, qy1 = a5 * y1, qy2 = a5 * y2;
    out[0].vertices = {px1 + py2 + a12, qx1 + qy2 + a13, a14};  // tl
    out[1].vertices = {px1 + py1 + a12, qx1 + qy1 + a13, a14};  // bl
    out[2].vertices = {px2 + py2 + a12, qx2 + qy2 + a13, a14};  // tr
    out[3].vertices = {px2 + py1 + a12, qx2 + qy1 + a13, a14};  // br
}


// The built-in matrices for vertices already moved by `modelView`, as setUniformsForBuiltins sets them.
void setMatrices(CCGLProgram* program, const kmMat4& projection, const kmMat4& modelView) {
    if (program->usesMVP()) {
        kmMat4 mvp;
        mat4Multiply(&mvp, &projection, &modelView);
        program->setUniformLocationWithMatrix4fv(program->uniformSlot(kCCUniformMVPMatrix), mvp.mat, 1);
    }
    if (program->usesMV()) {
        program->setUniformLocationWithMatrix4fv(program->uniformSlot(kCCUniformPMatrix), projection.mat, 1);
        program->setUniformLocationWithMatrix4fv(program->uniformSlot(kCCUniformMVMatrix), modelView.mat, 1);
    }
}

}  // namespace

bool ccQuadIsOpaqueWhite(const ccV3F_C4B_T2F_Quad& q) {
    auto white = [](const ccColor4B& c) {
        uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        return bits == 0xFFFFFFFFu;
    };
    return white(q.tl.colors) && white(q.bl.colors) && white(q.tr.colors) && white(q.br.colors);
}

CCGLProgram* ccProgramForOpaqueWhiteQuads(CCGLProgram* program) {
    CCGLProgram* textureOnly = CCShaderCache::textureOnlyProgram();
    return textureOnly && CCShaderCache::isSpriteProgram(program) ? textureOnly : program;
}

namespace {
bool takesUnder(CCGLProgram* program, const kmMat4& modelView) {
    return s_enabled && !s_flushing && program && CCShaderCache::isSpriteProgram(program) && isAffine(modelView);
}
}  // namespace

bool ccQuadBatchTakes(CCGLProgram* program) {
    return takesUnder(program, ccMatrixModelViewTop());
}

bool ccQuadBatchAppend(CCGLProgram* program, unsigned texture, unsigned blendSrc, unsigned blendDst,
                       const ccV3F_C4B_T2F_Quad& quad, bool opaqueTexture) {
    const kmMat4& modelView = ccMatrixModelViewTop();
    if (!takesUnder(program, modelView)) return false;
    const kmMat4& projection = ccMatrixProjectionTop();
    // Most quads join the last batch: they are moved straight into its storage (and left out of its count
    // when they cover nothing).
    if (s_pending > 0) {
        PendingBatch& last = s_batches[s_pending - 1];
        if (takes(last, program, texture, blendSrc, blendDst, projection)) {
            ccV3F_C4B_T2F* at = reserveQuad(last);
            toEyeSpace(modelView, quad, at);
            if (coversNothing(at)) return true;
            last.white = last.white && ccQuadIsOpaqueWhite(quad);
            ++last.quads;
            if (s_depth == 0) ccQuadBatchFlush();
            return true;
        }
    }
    ccV3F_C4B_T2F eye[4];
    toEyeSpace(modelView, quad, eye);
    if (coversNothing(eye)) return true;
    // Else the batch the quad joins is the latest matching one that the quad may be drawn before every later
    // batch of, or a new one after them.
    PendingBatch* target = nullptr;
    if (s_pending > 0) {
        // Whether the quad may pass the later batches is asked only when an earlier batch would take it (a
        // full batch of the same kind takes none: passing its thousands of quads is not worth a look).
        bool earlierTakes = false;
        for (unsigned i = 0; i + 1 < s_pending && !earlierTakes; ++i)
            earlierTakes = takes(s_batches[i], program, texture, blendSrc, blendDst, projection);
        if (earlierTakes) {
            const Box box = boxOf(eye);
            for (unsigned i = s_pending - 1; i-- > 0;) {
                if (!mayGoBefore(s_batches[i + 1], blendSrc, blendDst, projection, box)) break;
                if (takes(s_batches[i], program, texture, blendSrc, blendDst, projection)) {
                    target = &s_batches[i];
                    break;
                }
            }
        }
        if (!target && s_pending == kMaxPendingBatches) drawOldest();
    }
    if (!target) {
        if (s_batches.size() == s_pending) s_batches.emplace_back();
        target = &s_batches[s_pending++];
    }
    PendingBatch& b = *target;
    if (b.quads == 0) {
        b.program = program;
        b.texture = texture;
        b.blendSrc = blendSrc;
        b.blendDst = blendDst;
        b.projection = projection;
        b.firstQuad = quad;
        b.firstModelView = modelView;
        b.boundedQuads = 0;
        b.white = true;
        b.opaqueTexture = opaqueTexture;
    }
    b.white = b.white && ccQuadIsOpaqueWhite(quad);
    std::memcpy(reserveQuad(b), eye, sizeof eye);
    ++b.quads;
    if (s_depth == 0) ccQuadBatchFlush();
    return true;
}

namespace {

// Blending that keeps an opaque source as it is: with texels and vertex colours of alpha 1 it writes the
// source unchanged, exactly as with blending off.
bool coversWithOpaque(unsigned src, unsigned dst) {
    return dst == GL_ONE_MINUS_SRC_ALPHA && (src == GL_SRC_ALPHA || src == GL_ONE);
}

void drawBatch(PendingBatch& b) {
    if (s_sink) {
        s_sink(b.eyeVertices.data(), b.quads);
        b.quads = 0;
        b.program = nullptr;
        return;
    }
    // Opaque white quads are drawn without the colour multiply (a multiply by 1), and over an opaque
    // texture without blending as well: the same pixels, less work for the rasteriser a fragment.
    CCGLProgram* program = b.white ? ccProgramForOpaqueWhiteQuads(b.program) : b.program;
    program->use();
    if (b.white && b.opaqueTexture && coversWithOpaque(b.blendSrc, b.blendDst)) ccApplyBlendFunc(GL_ONE, GL_ZERO);
    else ccApplyBlendFunc(b.blendSrc, b.blendDst);
    ccBindTextureUnit0(b.texture);
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    // Vertices and indices come from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (b.quads == 1) {
        setMatrices(program, b.projection, b.firstModelView);
        ccPointSpriteAttributesAt(&b.firstQuad.tl);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        kmMat4 identity;
        mat4SetIdentity(&identity);
        setMatrices(program, b.projection, identity);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        ccPointSpriteAttributesAt(b.eyeVertices.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_SHORT, quadIndices());
    }
    ++ccDrawCallCount;
    b.quads = 0;
    b.program = nullptr;
}

}  // namespace

void ccQuadBatchFlush() {
    if (s_pending == 0 || s_flushing) return;
    s_flushing = true;
    for (unsigned i = 0; i < s_pending; ++i) drawBatch(s_batches[i]);
    s_pending = 0;
    s_flushing = false;
}

unsigned ccQuadBatchPendingQuads() {
    unsigned quads = 0;
    for (unsigned i = 0; i < s_pending; ++i) quads += s_batches[i].quads;
    return quads;
}

unsigned ccQuadBatchPendingBatches() { return s_pending; }

bool ccQuadBatchUsesProgram(const CCGLProgram* program) {
    if (!program) return false;
    for (unsigned i = 0; i < s_pending; ++i)
        if (s_batches[i].program == program) return true;
    return false;
}

void ccQuadBatchSetSink(ccQuadBatchSink sink) {
    ccQuadBatchFlush();
    s_sink = sink;
}

void ccQuadBatchSetEnabled(bool enabled) {
    ccQuadBatchFlush();
    s_enabled = enabled;
}

bool ccQuadBatchIsEnabled() { return s_enabled; }

ccQuadBatchScope::ccQuadBatchScope() { ++s_depth; }

ccQuadBatchScope::~ccQuadBatchScope() {
    if (s_depth > 0 && --s_depth == 0) ccQuadBatchFlush();
}

void ccPointSpriteAttributesAt(const ccV3F_C4B_T2F* vertices) {
    const auto* base = reinterpret_cast<const uint8_t*>(vertices);
    constexpr GLsizei stride = sizeof(ccV3F_C4B_T2F);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, texCoords));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV3F_C4B_T2F, colors));
}

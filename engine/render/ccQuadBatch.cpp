#include "render/ccQuadBatch.h"

#include <array>
#include <cstddef>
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
    std::vector<ccV3F_C4B_T2F> eyeVertices;  // four a quad, in the quads' memory order (tl, bl, tr, br)
    unsigned quads = 0;
    bool white = true;           // every quad's colour is opaque white
    bool opaqueTexture = false;  // every texel is opaque
};

// The batches waiting to be drawn, in drawing order; only the first `s_pending` are in use (their vertex
// storage is kept for the next frames). More than one waits only while every one of them adds to the target
// (see commutes), so drawing them grouped by texture gives the pixels of drawing each quad in turn.
std::vector<PendingBatch> s_batches(1);
unsigned s_pending = 0;
unsigned s_depth = 0;
bool s_flushing = false;
bool s_enabled = true;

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

// At most this many additive batches of different textures wait together.
constexpr unsigned kMaxPendingBatches = 8;

bool sameProjection(const kmMat4& a, const kmMat4& b) { return std::memcmp(a.mat, b.mat, sizeof a.mat) == 0; }

bool takes(const PendingBatch& b, CCGLProgram* program, unsigned texture, unsigned blendSrc, unsigned blendDst,
           const kmMat4& projection) {
    return b.quads < kCCQuadBatchCapacity && program == b.program && texture == b.texture && blendSrc == b.blendSrc &&
           blendDst == b.blendDst && sameProjection(projection, b.projection);
}

bool isAffine(const kmMat4& m) { return m.mat[3] == 0 && m.mat[7] == 0 && m.mat[11] == 0 && m.mat[15] == 1; }

ccV3F_C4B_T2F toEyeSpace(const kmMat4& m, const ccV3F_C4B_T2F& v) {
    const float x = v.vertices.x, y = v.vertices.y, z = v.vertices.z;
    ccV3F_C4B_T2F out = v;
    out.vertices.x = m.mat[0] * x + m.mat[4] * y + m.mat[8] * z + m.mat[12];
    out.vertices.y = m.mat[1] * x + m.mat[5] * y + m.mat[9] * z + m.mat[13];
    out.vertices.z = m.mat[2] * x + m.mat[6] * y + m.mat[10] * z + m.mat[14];
    return out;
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
    auto white = [](const ccColor4B& c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; };
    return white(q.tl.colors) && white(q.bl.colors) && white(q.tr.colors) && white(q.br.colors);
}

CCGLProgram* ccProgramForOpaqueWhiteQuads(CCGLProgram* program) {
    CCGLProgram* textureOnly = CCShaderCache::textureOnlyProgram();
    return textureOnly && CCShaderCache::isSpriteProgram(program) ? textureOnly : program;
}

bool ccQuadBatchAppend(CCGLProgram* program, unsigned texture, unsigned blendSrc, unsigned blendDst,
                       const ccV3F_C4B_T2F_Quad& quad, bool opaqueTexture) {
    if (!s_enabled || s_flushing || !program) return false;
    if (!CCShaderCache::isSpriteProgram(program)) return false;
    const kmMat4& modelView = *ccMatrixStackForMode(CC_GL_MODELVIEW)->top;
    if (!isAffine(modelView)) return false;
    const kmMat4& projection = *ccMatrixStackForMode(CC_GL_PROJECTION)->top;
    // The batch the quad joins: the last one when it matches; while every waiting batch only adds to the
    // target and so does the quad, any matching one, or a new one beside them; else a new one after drawing
    // what waits.
    PendingBatch* target = nullptr;
    if (s_pending > 0) {
        if (takes(s_batches[s_pending - 1], program, texture, blendSrc, blendDst, projection)) {
            target = &s_batches[s_pending - 1];
        } else if (commutes(blendSrc, blendDst) && commutes(s_batches[0].blendSrc, s_batches[0].blendDst) &&
                   sameProjection(projection, s_batches[0].projection)) {
            for (unsigned i = 0; i < s_pending && !target; ++i)
                if (takes(s_batches[i], program, texture, blendSrc, blendDst, projection)) target = &s_batches[i];
            if (!target && s_pending == kMaxPendingBatches) ccQuadBatchFlush();
        } else {
            ccQuadBatchFlush();
        }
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
        b.eyeVertices.clear();
        b.white = true;
        b.opaqueTexture = opaqueTexture;
    }
    b.white = b.white && ccQuadIsOpaqueWhite(quad);
    b.eyeVertices.push_back(toEyeSpace(modelView, quad.tl));
    b.eyeVertices.push_back(toEyeSpace(modelView, quad.bl));
    b.eyeVertices.push_back(toEyeSpace(modelView, quad.tr));
    b.eyeVertices.push_back(toEyeSpace(modelView, quad.br));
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

#include "particles/CCParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "particles/CCParticleBatchNode.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTexturePixelFormat.h"
#include "render/ccGLStateCache.h"
#include "render/ccQuadBatch.h"
#include "sprites/CCSpriteFrame.h"
#include "support/MainQueue.h"
#include "support/ccGlobals.h"
#include "math/ccAngles.h"

namespace {
constexpr size_t kQuadSize = sizeof(ccV3F_C4B_T2F_Quad);

void setQuadColor(ccV3F_C4B_T2F_Quad* quad, const ccColor4B& c) {
    quad->bl.colors = c;
    quad->br.colors = c;
    quad->tl.colors = c;
    quad->tr.colors = c;
}

void setQuadVertexLayout() {
    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
}
}  // namespace

CCParticleSystemQuad::CCParticleSystemQuad() = default;

CCParticleSystemQuad::~CCParticleSystemQuad() {
    if (!_batchNode) {
        freeStorage();
        deleteBuffers();
    }
}

bool CCParticleSystemQuad::initWithTotalParticles(unsigned int count) {
    if (!CCParticleSystem::initWithTotalParticles(count)) return false;
    if (!allocMemory()) return false;
    initIndices();
    initVAO();
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

void CCParticleSystemQuad::freeStorage() {
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

bool CCParticleSystemQuad::allocMemory() {
    freeStorage();
    // One slot even for an empty system, so that the buffers have a store.
    const size_t slots = _totalParticles > 0 ? _totalParticles : 1;
    _quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(slots, kQuadSize));
    _indices = static_cast<uint16_t*>(std::calloc(slots * 6, sizeof(uint16_t)));
    if (!_quads || !_indices) {
        freeStorage();
        return false;
    }
    return true;
}

void CCParticleSystemQuad::initIndices() {
    if (_indices) ccQuadIndices(_indices, _totalParticles);
}

void CCParticleSystemQuad::initVAO() {
    // Vertex array objects are not shared between contexts: a system built on a loader thread has its
    // buffers made on the main thread, which this thread then waits for.
    if (MainQueue::isMainThread() || ccTextureDeviceCaps().supportsShareableVAO) initVAOHere();
    else MainQueue::postAndWait([this] { initVAOHere(); });
}

void CCParticleSystemQuad::initVAOHere() {
    const bool vao = platform::glext::hasVertexArrayObjects();
    const GLsizeiptr slots = _totalParticles > 0 ? _totalParticles : 1;
    if (vao) {
        glGenVertexArraysOES(1, &_VAOname);
        ccBindVertexArray(_VAOname);
    }
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadSize) * slots, _quads, GL_DYNAMIC_DRAW);
    if (vao) setQuadVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * 6) * slots, _indices,
                 GL_STATIC_DRAW);
    if (vao) ccBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CCParticleSystemQuad::deleteBuffers() {
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_VAOname && platform::glext::hasVertexArrayObjects()) {
        ccBindVertexArray(0);
        glDeleteVertexArraysOES(1, &_VAOname);
    }
    _VAOname = 0;
}

void CCParticleSystemQuad::setTotalParticles(unsigned int count) {
    if (count > kCCParticleMaxTotalParticles) return;  // beyond what 16-bit indices can draw
    if (count > _allocatedParticles) {
        // Grow every block; a failure keeps what was grown and changes nothing else.
        try {
            _particles.resize(count);
        } catch (const std::bad_alloc&) {
            return;
        }
        if (!_batchNode) {
            auto* quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(_quads, count * kQuadSize));
            if (!quads) return;
            _quads = quads;
            auto* indices = static_cast<uint16_t*>(std::realloc(_indices, count * 6 * sizeof(uint16_t)));
            if (!indices) return;
            _indices = indices;
            std::fill(_quads, _quads + count, ccV3F_C4B_T2F_Quad{});
        }
        std::fill(_particles.begin(), _particles.end(), sCCParticle{});
        _particleCount = 0;
        _allocatedParticles = _totalParticles = count;
        if (_batchNode)
            for (unsigned int k = 0; k < _totalParticles; ++k) _particles[k].atlasIndex = k;
        if (!_batchNode) {
            initIndices();
            // The cleared quads lost their texture coordinates: every slot samples the texture again.
            initTexCoordsWithRect(_texRect);
            deleteBuffers();
            initVAO();
        }
    } else {
        _totalParticles = count;
    }
    resetSystem();
}

// ---- Texture ----------------------------------------------------------------------------------------

void CCParticleSystemQuad::initTexCoordsWithRect(const CGRect& pointRect) {
    _texRect = pointRect;
    if (!_texture) return;
    const float s = ccContentScale;
    const float wide = static_cast<float>(_texture->pixelsWide());
    const float high = static_cast<float>(_texture->pixelsHigh());
    const float left = pointRect.origin.x * s / wide;
    const float right = left + pointRect.size.width * s / wide;
    const float top = pointRect.origin.y * s / high;
    const float bottom = top + pointRect.size.height * s / high;

    ccV3F_C4B_T2F_Quad* quads = nullptr;
    unsigned int start = 0, end = _totalParticles;
    if (_batchNode) {
        CCTextureAtlas* atlas = _batchNode->textureAtlas();
        if (!atlas || _atlasIndex >= atlas->capacity()) return;
        quads = atlas->quads();
        start = _atlasIndex;
        end = std::min(_atlasIndex + _totalParticles, atlas->capacity());
    } else {
        quads = _quads;
    }
    if (!quads) return;
    for (unsigned int k = start; k < end; ++k) {
        quads[k].bl.texCoords = {left, bottom};
        quads[k].br.texCoords = {right, bottom};
        quads[k].tl.texCoords = {left, top};
        quads[k].tr.texCoords = {right, top};
    }
    _vertexBufferStale = true;
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture, const CGRect& rect) {
    const unsigned int oldName = _texture ? _texture->name() : 0;
    const unsigned int newName = texture ? texture->name() : 0;
    if (!_texture || !texture || oldName != newName) CCParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture) {
    const CGSize size = texture ? texture->contentSize() : CGSizeZero;
    setTexture(texture, CGRectMake(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame* frame) {
    if (!frame) return;
    CCTexture2D* texture = frame->texture();
    if (!_texture || !texture || texture->name() != _texture->name()) setTexture(texture);
}

// ---- Per frame --------------------------------------------------------------------------------------

void CCParticleSystemQuad::updateQuadWithParticle(sCCParticle* p, const CGPoint& newPosition) {
    ccV3F_C4B_T2F_Quad* quad = nullptr;
    if (_batchNode) {
        CCTextureAtlas* atlas = _batchNode->textureAtlas();
        const uint64_t index = uint64_t(_atlasIndex) + p->atlasIndex;
        if (!atlas || index >= atlas->capacity()) return;
        quad = &atlas->quads()[index];
    } else {
        if (!_quads || _particleIdx >= _totalParticles) return;
        quad = &_quads[_particleIdx];
    }

    const ccColor4F& c = p->color;
    const ccColor4B color = _opacityModifyRGB
        ? ccColor4B{ccColorByte(c.r * c.a), ccColorByte(c.g * c.a), ccColorByte(c.b * c.a),
                    ccColorByte(c.a)}
        : ccColor4B{ccColorByte(c.r), ccColorByte(c.g), ccColorByte(c.b),
                    ccColorByte(c.a)};
    setQuadColor(quad, color);

    const float h = p->size / 2;
    const float x = newPosition.x, y = newPosition.y;
    if (p->rotation != 0) {
        const float r = -p->rotation * kCCDegreesToRadians;
        const float cr = std::cos(r), sr = std::sin(r);
        auto corner = [&](float cx, float cy) { return ccVertex3F{x + cx * cr - cy * sr, y + cx * sr + cy * cr, 0}; };
        quad->bl.vertices = corner(-h, -h);
        quad->br.vertices = corner(h, -h);
        quad->tr.vertices = corner(h, h);
        quad->tl.vertices = corner(-h, h);
    } else {
        quad->bl.vertices = {x - h, y - h, 0};
        quad->br.vertices = {x + h, y - h, 0};
        quad->tl.vertices = {x - h, y + h, 0};
        quad->tr.vertices = {x + h, y + h, 0};
    }
}

void CCParticleSystemQuad::postStep() {
    // The quads are uploaded when a draw needs the vertex buffer (see draw): drawn through the sprite batch
    // they go from the system's own memory, and an upload every frame would only orphan buffers.
    _vertexBufferStale = true;
}

void CCParticleSystemQuad::uploadQuads() {
    if (!_quads || !_buffersVBO[0]) return;
    const GLsizeiptr slots = _totalParticles > 0 ? _totalParticles : 1;
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Orphaning the old store keeps the driver from waiting for a draw that still reads it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadSize) * slots, nullptr, GL_STREAM_DRAW);
    const size_t bytes = kQuadSize * _particleCount;
    if (bytes > 0) {
        void* mapped = glMapBufferOES ? glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
        if (mapped) {
            std::memcpy(mapped, _quads, bytes);
            glUnmapBufferOES(GL_ARRAY_BUFFER);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _quads);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _vertexBufferStale = false;
}

void CCParticleSystemQuad::draw() {
    // No live particle, nothing to draw: a finished burst waiting for its removal, or an emitter not started
    // yet, costs no draw call.
    if (_batchNode || !_buffersVBO[0] || _particleIdx == 0) return;
    auto* program = static_cast<CCGLProgram*>(_shaderProgram.get());
    const unsigned texture = _texture ? _texture->name() : 0;
    // The live particles join the engine's sprite batch, as sprites do: neighbouring systems and sprites of
    // one texture and blend function (additive ones even with other additive ones between) share a call.
    ccQuadBatchScope together;  // outside a visit too, the system's quads wait for one another
    const bool opaque = _texture && _texture->isOpaque();
    if (_quads && _particleIdx > 0 &&
        ccQuadBatchAppend(program, texture, _blendFunc.src, _blendFunc.dst, _quads[0], opaque)) {
        for (unsigned int i = 1; i < _particleIdx; ++i)
            ccQuadBatchAppend(program, texture, _blendFunc.src, _blendFunc.dst, _quads[i], opaque);
        return;
    }
    // Not batchable (another program, a transform that is not affine, batching off): one draw call of its own
    // from the vertex buffer.
    ccQuadBatchFlush();
    if (_vertexBufferStale) uploadQuads();
    ccNodeDrawSetup(program, _glServerState);
    ccBindTextureUnit0(texture);
    ccApplyBlendFunc(_blendFunc.src, _blendFunc.dst);
    if (_VAOname) {
        ccBindVertexArray(_VAOname);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        setQuadVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_particleIdx * 6), GL_UNSIGNED_SHORT, nullptr);
    if (_VAOname) {
        ccBindVertexArray(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    ++ccDrawCallCount;
}

void CCParticleSystemQuad::setBatchNode(CCParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    CCParticleBatchNode* old = _batchNode;
    CCParticleSystem::setBatchNode(batchNode);
    if (batchNode && !old) {
        // Into a batch: the own quads move into this system's slice of the atlas.
        CCTextureAtlas* atlas = batchNode->textureAtlas();
        if (atlas && _quads && _atlasIndex < atlas->capacity()) {
            const unsigned int n = std::min(_totalParticles, atlas->capacity() - _atlasIndex);
            std::memcpy(&atlas->quads()[_atlasIndex], _quads, kQuadSize * n);
        }
        freeStorage();
        deleteBuffers();
    } else if (!batchNode) {
        // Out of a batch: own storage again, on the batch node's texture.
        allocMemory();
        initIndices();
        CCTexture2D* texture = old ? old->texture() : nullptr;
        if (texture) {
            // The base setter ignores the texture already held; the coordinates must be written anyway.
            CCParticleSystem::setTexture(texture);
            initTexCoordsWithRect(CGRectMake(0, 0, texture->contentSize().width, texture->contentSize().height));
        }
        initVAO();
    }
}

// CCParticleSystemQuad: the drawable particle system. Each live particle becomes one textured, coloured,
// rotated square. They join the engine's sprite batch (render/ccQuadBatch.h) from the system's own memory,
// so neighbouring systems and sprites of one texture and blend function share a draw call; where the batch
// cannot take them (another shader program, a transform that is not affine, batching off) they are drawn
// with one indexed draw call from a vertex buffer, uploaded when such a draw needs it. In a
// CCParticleBatchNode it keeps no storage of its own and writes into the batch's atlas.
//
//   auto* fx = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("magic.plist");
//   auto* rain = CCParticleSystemQuad::particleWithTotalParticles<CCParticleSystemQuad>(300);
//   rain->setTexture(CCTextureCache::sharedTextureCache()->addImage("drop.png"));
//
// At most kCCParticleMaxTotalParticles particles a system (16-bit indices); larger counts are refused.
#pragma once

#include <cstdint>

#include "particles/CCParticleSystem.h"

class CCSpriteFrame;

class CCParticleSystemQuad : public CCParticleSystem {
public:
    CCParticleSystemQuad();
    ~CCParticleSystemQuad() override;

    bool initWithTotalParticles(unsigned int count) override;
    // Zeroed quads and indices for `_totalParticles` slots; false (and nothing kept) when they cannot be had.
    bool allocMemory();
    void initIndices();
    void initVAO();

    void setTotalParticles(unsigned int count) override;
    // Writes the texture coordinates of a rectangle (points, origin at the image's top left) into every quad;
    // growing the system writes the same rectangle into the new quads.
    void initTexCoordsWithRect(const CGRect& rect);
    void setTexture(CCTexture2D* texture, const CGRect& rect);
    void setTexture(CCTexture2D* texture) override;
    // Takes only the frame's texture, as a whole.
    void setDisplayFrame(CCSpriteFrame* frame);

    void updateQuadWithParticle(sCCParticle* particle, const CGPoint& newPosition) override;
    void postStep() override;
    void draw() override;
    void setBatchNode(CCParticleBatchNode* batchNode) override;

    // The system's own quads (null while batched), for tests and tools.
    const ccV3F_C4B_T2F_Quad* quads() const { return _quads; }
    const uint16_t* indices() const { return _indices; }
    unsigned int vertexArrayName() const { return _VAOname; }

private:
    void deleteBuffers();
    // Copies the live quads into the vertex buffer.
    void uploadQuads();
    void initVAOHere();
    void freeStorage();

    ccV3F_C4B_T2F_Quad* _quads = nullptr;
    uint16_t* _indices = nullptr;
    unsigned int _VAOname = 0;
    unsigned int _buffersVBO[2] = {0, 0};
    CGRect _texRect = CGRectZero;  // the texture rectangle last written into the quads
    bool _vertexBufferStale = true;  // the quads changed since the vertex buffer was last filled
};

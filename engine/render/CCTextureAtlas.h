// Many textured quads of one texture drawn with one draw call: a CPU array of quads, a vertex buffer that is
// re-uploaded only when the quads changed, and a fixed index buffer (two triangles a quad).
//
//   CCTextureAtlas* atlas = CCTextureAtlas::textureAtlasWithFile("tiles.png", 16);
//   atlas->updateQuad(&quad, 0);
//   // the owning node sets the program, uniforms and blend function, then:
//   atlas->drawQuads();
//
// Indices are 16-bit, so one draw call reaches at most kCCTextureAtlasQuadsPerDraw quads: an atlas holding more
// draws them in runs of that many, one draw call a run, each run's vertices addressed from its own start. The
// capacity is at most kCCTextureAtlasMaxCapacity quads; larger capacities are refused. Operations given
// indices outside the capacity or the used range do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "render/CCTexture2D.h"
#include "support/NSObject.h"
#include "support/ccTypes.h"

constexpr unsigned int kCCTextureAtlasQuadsPerDraw = 65536 / 4;
constexpr unsigned int kCCTextureAtlasMaxCapacity = 16 * kCCTextureAtlasQuadsPerDraw;  // 24 MiB of quads

// Writes the index pattern of `quads` quads: quad i (base b = 4i) is b, b+1, b+2, b+3, b+2, b+1, the
// triangles (tl, bl, tr) and (br, tr, bl).
void ccQuadIndices(uint16_t* indices, unsigned int quads);

class CCTextureAtlas : public NSObject {
public:
    static CCTextureAtlas* textureAtlasWithFile(const std::string& file, unsigned int capacity);
    static CCTextureAtlas* textureAtlasWithTexture(CCTexture2D* texture, unsigned int capacity);
    bool initWithFile(const std::string& file, unsigned int capacity);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);
    ~CCTextureAtlas() override;
    std::string description() const override;

    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();

    // The quad array for direct writing; marks the atlas dirty.
    ccV3F_C4B_T2F_Quad* quads();
    void setQuads(ccV3F_C4B_T2F_Quad* quads) { _quads = quads; }
    void updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuads(const ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount);
    void insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex);
    void moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex);
    void removeQuadAtIndex(unsigned int index);
    void removeQuadsAtIndex(unsigned int index, unsigned int amount);
    void removeAllQuads() { _totalQuads = 0; }
    bool resizeCapacity(unsigned int newCapacity);
    void fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount);
    void increaseTotalQuadsWith(unsigned int amount);
    void moveQuadsFromIndex(unsigned int index, unsigned int newIndex);

    void drawQuads();
    void drawNumberOfQuads(unsigned int n);
    void drawNumberOfQuads(unsigned int n, unsigned int start);

    unsigned int totalQuads() const { return _totalQuads; }
    unsigned int capacity() const { return _capacity; }
    CCTexture2D* texture() const { return _texture.get(); }
    void setTexture(CCTexture2D* texture) { _texture = texture; }
    const uint16_t* indices() const { return _indices; }
    bool isDirty() const { return _dirty; }
    // Diagnostics: vertex uploads made by draws so far.
    unsigned long vertexUploadCount() const { return _uploads; }

private:
    void setupVBOandVAOHere();
    void deleteBuffers();
    // Index-buffer storage: one run's indices serve every run.
    unsigned int indexBufferQuads() const;
    // Points the attributes at the vertices of the run that starts at firstQuad (vertex array object 0).
    void bindRunAttributes(unsigned int firstQuad);

    unsigned int _totalQuads = 0;
    unsigned int _capacity = 0;
    ccV3F_C4B_T2F_Quad* _quads = nullptr;
    uint16_t* _indices = nullptr;
    Ref<CCTexture2D> _texture;
    unsigned int _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    unsigned int _VAOname = 0;
    // Quads present in the vertex buffer: a draw of more than these uploads again even when not dirty.
    unsigned int _uploadedQuads = 0;
    unsigned long _uploads = 0;
};

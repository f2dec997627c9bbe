// Grids: a node with an active grid is drawn warped. Each frame its subtree is rendered into a
// window-sized texture through an offscreen framebuffer (CCGrabber), then that texture is drawn over
// a mesh whose vertices the grid effects move.
//
//   CCGrid3D       a mesh of shared vertices, (W+1) × (H+1) points, bent smoothly;
//   CCTiledGrid3D  W × H separate quads (tiles) that can be moved apart.
//
// Usage (grid actions do this when they start on a node):
//   CCGrid3D* g = CCGrid3D::gridWithSize(CGSizeMake(16, 12));   // a window-sized texture, or nullptr
//   node->setGrid(g); g->setActive(true);
//   ccVertex3F v = g->vertex(ccp(3, 4)); v.z += 10; g->setVertex(ccp(3, 4), v);
//
// Vertex positions are in the texture's content size in points; indices are 16-bit, so a grid whose
// vertices would not fit them is refused (the initialiser fails).
#pragma once

#include <string>
#include <vector>

#include "nodes/CCNode.h"
#include "render/CCTexture2D.h"
#include "support/NSObject.h"
#include "support/ccTypes.h"

class CCGLProgram;

// Wraps a framebuffer object that renders into a texture.
class CCGrabber : public NSObject {
public:
    CCGrabber();
    ~CCGrabber() override;
    bool init() override;

    // Attaches the texture; raises "Frame Grabber" when the framebuffer is not complete.
    void grab(CCTexture2D* texture);
    // Binds the framebuffer and clears it to transparent black (saving the binding and clear colour).
    void beforeRender(CCTexture2D* texture);
    // Puts back the framebuffer binding and the clear colour.
    void afterRender(CCTexture2D* texture);

    unsigned int fbo() const { return _FBO; }

private:
    unsigned int _FBO = 0;
    int _oldFBO = 0;
    float oldClearColor_[4] = {0, 0, 0, 0};
};

class CCGridBase : public CCNodeGrid {
public:
    template <class T>
    static T* gridWithSize(CGSize size, CCTexture2D* texture, bool flipped) {
        return obelCreate<T>([&](T* g) { return g->initWithSize(size, texture, flipped); });
    }
    template <class T>
    static T* gridWithSize(CGSize size) {
        return obelCreate<T>([&](T* g) { return g->initWithSize(size); });
    }

    CCGridBase();
    ~CCGridBase() override;

    // Fails for a size below one cell, or more cells than the 16-bit indices reach.
    virtual bool initWithSize(CGSize size, CCTexture2D* texture, bool flipped);
    // A window-sized texture (powers of two, 16-bit when the view is) made by the grid itself.
    virtual bool initWithSize(CGSize size);
    // "<Class = 0x… | Dimensions = WxH>"
    std::string description() const override;

    bool active() const override { return _active; }
    // NO re-applies the director's projection (always, also when already inactive).
    void setActive(bool active);
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // A change rebuilds the mesh (any warping is lost).
    void setIsTextureFlipped(bool flipped);

    // An orthographic projection over the window in pixels, identity model-view.
    void set2DProjection();
    void beforeDraw() override;
    void afterDraw(CCNode* target) override;

    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

    int reuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int n) { _reuseGrid = n; }
    CCTexture2D* texture() const { return _texture; }
    void setTexture(CCTexture2D* t) { _texture = t; }
    CCGrabber* grabber() const { return _grabber; }
    void setGrabber(CCGrabber* g) { _grabber = g; }
    CGSize gridSize() const { return _gridSize; }
    CGPoint step() const { return _step; }
    void setStep(CGPoint s) { _step = s; }
    CCGLProgram* shaderProgram() const { return _shaderProgram; }
    void setShaderProgram(CCGLProgram* p) { _shaderProgram = p; }

    // The largest grid of each kind: its vertices must be numbered by unsigned 16-bit indices.
    static bool fitsIndices(CGSize size, bool tiled);

protected:
    // The mesh arrays drawn by `blit`: position (3 floats) and texture coordinates (2 floats) per vertex.
    void drawMesh(const float* vertices, const float* texCoords, const uint16_t* indices);
    // `reuse` of both meshes: while the counter lasts, the current geometry becomes the starting one.
    template <class V>
    void reuseGeometry(std::vector<V>& original, const std::vector<V>& current) {
        if (_reuseGrid > 0) {
            original = current;
            --_reuseGrid;
        }
    }
    // Texture measures read by both meshes: pixel width and height, image height in pixels.
    void textureMeasures(float* width, float* height, float* imageHeight) const;

    bool _active = false;
    int _reuseGrid = 0;
    CGSize _gridSize;
    Ref<CCTexture2D> _texture;
    CGPoint _step;
    Ref<CCGrabber> _grabber;
    bool _isTextureFlipped = false;
    CCGLProgram* _shaderProgram = nullptr;  // not retained: the shader cache keeps it
    int _directorProjection = 0;
};

class CCGrid3D : public CCGridBase {
public:
    static CCGrid3D* gridWithSize(CGSize size, CCTexture2D* texture, bool flipped) {
        return CCGridBase::gridWithSize<CCGrid3D>(size, texture, flipped);
    }
    static CCGrid3D* gridWithSize(CGSize size) { return CCGridBase::gridWithSize<CCGrid3D>(size); }

    void blit() override;
    void calculateVertexPoints() override;
    // Grid point (x, y), x in 0..W and y in 0..H (not checked).
    ccVertex3F vertex(CGPoint pos) const;
    ccVertex3F originalVertex(CGPoint pos) const;
    void setVertex(CGPoint pos, const ccVertex3F& v);
    void reuse() override;

    const std::vector<ccVertex3F>& vertices() const { return _vertices; }
    const std::vector<ccVertex3F>& originalVertices() const { return _originalVertices; }
    const std::vector<float>& texCoordinates() const { return _texCoordinates; }
    const std::vector<uint16_t>& indices() const { return _indices; }

private:
    size_t elementAt(CGPoint pos) const;
    std::vector<ccVertex3F> _vertices, _originalVertices;
    std::vector<float> _texCoordinates;
    std::vector<uint16_t> _indices;
};

class CCTiledGrid3D : public CCGridBase {
public:
    static CCTiledGrid3D* gridWithSize(CGSize size, CCTexture2D* texture, bool flipped) {
        return CCGridBase::gridWithSize<CCTiledGrid3D>(size, texture, flipped);
    }
    static CCTiledGrid3D* gridWithSize(CGSize size) { return CCGridBase::gridWithSize<CCTiledGrid3D>(size); }

    void blit() override;
    void calculateVertexPoints() override;
    // Tile (x, y), x in 0..W-1 and y in 0..H-1 (not checked).
    void setTile(CGPoint pos, const ccQuad3& coords);
    ccQuad3 originalTile(CGPoint pos) const;
    ccQuad3 tile(CGPoint pos) const;
    void reuse() override;

    const std::vector<ccQuad3>& vertices() const { return _vertices; }
    const std::vector<ccQuad3>& originalVertices() const { return _originalVertices; }
    const std::vector<float>& texCoordinates() const { return _texCoordinates; }
    const std::vector<uint16_t>& indices() const { return _indices; }

private:
    size_t elementAt(CGPoint pos) const;
    std::vector<ccQuad3> _vertices, _originalVertices;
    std::vector<float> _texCoordinates;
    std::vector<uint16_t> _indices;
};

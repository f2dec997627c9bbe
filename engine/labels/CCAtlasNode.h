// A node that draws a row or grid of equal tiles cut from one texture through its own texture atlas,
// tinted by one colour uniform. Subclasses fill the quads in `updateAtlasValues`.
//   class MyTiles : public CCAtlasNode { void updateAtlasValues() override { ... } };
#pragma once

#include <cstdint>
#include <string>

#include "nodes/CCNodeRGBA.h"
#include "sprites/CCTextureProtocol.h"

class CCTextureAtlas;
class CCTexture2D;

class CCAtlasNode : public CCNodeRGBA, public CCTextureProtocol {
public:
    // T lets a subclass be created and initialised by the same route; the lambda's result reports
    // whether initialisation succeeded.
    template <class T = CCAtlasNode>
    static T* atlasWithTileFile(const std::string& tile, unsigned int tileWidth, unsigned int tileHeight,
                                unsigned int itemsToRender) {
        return obelCreate<T>([&](T* a) { return a->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender); });
    }

    CCAtlasNode();
    ~CCAtlasNode() override;

    // Sets nothing up: use the tile initialisers.
    bool init() override { return true; }
    bool initWithTileFile(const std::string& tile, unsigned int tileWidth, unsigned int tileHeight,
                          unsigned int itemsToRender);
    // The tile file initialiser ends here too, so an override also takes effect for tiles loaded
    // by name.
    virtual bool initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                 unsigned int itemsToRender);

    void calculateMaxItems();
    // Abstract: raises "CCAtlasNode:Abstract".
    virtual void updateAtlasValues();
    void draw() override;

    ccColor3B color() const override;
    void setColor(const ccColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateOpacityModifyRGB();
    void updateBlendFunc();

    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override;
    // The pair set here lasts until updateBlendFunc, which setTexture also runs, meets a texture
    // with straight alpha.
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    ccBlendFunc blendFunc() const override { return _blendFunc; }

    CCTextureAtlas* textureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(CCTextureAtlas* atlas);
    unsigned int quadsToDraw() const { return _quadsToDraw; }
    // The count is stored unchecked, and draw starts at quad 0. Enlarge the atlas before raising
    // it past the capacity.
    void setQuadsToDraw(unsigned int n) { _quadsToDraw = n; }
    unsigned int itemsPerRow() const { return _itemsPerRow; }
    unsigned int itemsPerColumn() const { return _itemsPerColumn; }
    unsigned int itemWidth() const { return _itemWidth; }
    unsigned int itemHeight() const { return _itemHeight; }

protected:
    // Null until initWithTexture succeeds in creating the atlas. texture() and setTexture accept
    // that state; draw needs the atlas.
    Ref<CCTextureAtlas> _textureAtlas;
    // Whole cells across the texture. Subclasses divide by this to find a tile's column and row,
    // so 0 means that no tile can be addressed.
    unsigned int _itemsPerRow = 0;
    unsigned int _itemsPerColumn = 0;
    // Tile size in the units of the texture's contentSize(), because calculateMaxItems divides one
    // by the other.
    unsigned int _itemWidth = 0;
    unsigned int _itemHeight = 0;
    unsigned int _quadsToDraw = 0;
    ccBlendFunc _blendFunc;
    // The colour as the caller gave it, before opacity scaling; color() answers it while
    // _opacityModifyRGB is on.
    ccColor3B _colorUnmodified = ccWHITE;
    bool _opacityModifyRGB = true;
    // Location of "u_color" in the shader program; -1 is GL's value for a uniform that does not
    // exist.
    int _uniformColor = -1;
};

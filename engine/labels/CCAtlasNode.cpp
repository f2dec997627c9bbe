/*
 * Sets up a texture atlas of equal tiles and draws its leading quads tinted by one colour uniform.
 * Initialisation creates the atlas first, then derives blend mode, premultiplied handling and cell
 * counts from its texture, and finally looks up the shader that draw uses. Filling the quads is
 * left to subclasses through updateAtlasValues. The colour setters keep the caller's colour beside
 * an opacity-scaled one, so a change of opacity starts again from the unscaled value.
 */
#include "labels/CCAtlasNode.h"

#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "render/ccGLStateCache.h"
#include "support/NSException.h"

CCAtlasNode::CCAtlasNode() = default;
CCAtlasNode::~CCAtlasNode() = default;

bool CCAtlasNode::initWithTileFile(const std::string& tile, unsigned int tileWidth, unsigned int tileHeight,
                                   unsigned int itemsToRender) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(tile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool CCAtlasNode::initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                  unsigned int itemsToRender) {
    if (!CCNodeRGBA::init()) return false;
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = ccWHITE;
    _opacityModifyRGB = true;
    // This pair suits premultiplied alpha; updateBlendFunc below replaces it when the texture has
    // straight alpha.
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    auto* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        return false;
    }
    _textureAtlas = Ref<CCTextureAtlas>::adopt(atlas);
    // These three calls read the texture through _textureAtlas, so they must follow its
    // assignment; before it they would see no texture.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    // A tile larger than the texture leaves no whole cell: the cell arithmetic would divide by zero.
    if (_itemsPerRow == 0 || _itemsPerColumn == 0) return false;
    setQuadsToDraw(itemsToRender);

    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor);
    setShaderProgram(program);
    _uniformColor = program ? glGetUniformLocation(program->program(), "u_color") : -1;
    return true;
}

void CCAtlasNode::calculateMaxItems() {
    CCTexture2D* t = _textureAtlas ? _textureAtlas->texture() : nullptr;
    if (!t || _itemWidth == 0 || _itemHeight == 0) {
        _itemsPerColumn = _itemsPerRow = 0;
        return;
    }
    const CGSize s = t->contentSize();
    // The casts drop a partial cell at the edge: a width of 100 with tiles of 32 gives 3.125, so 3
    // per row.
    _itemsPerColumn = static_cast<unsigned int>(s.height / static_cast<float>(_itemHeight));
    _itemsPerRow = static_cast<unsigned int>(s.width / static_cast<float>(_itemWidth));
}

void CCAtlasNode::updateAtlasValues() {
    NSException::raise("CCAtlasNode:Abstract", "updateAtlasValue not overriden");
}

void CCAtlasNode::draw() {
    ccApplyServerState(static_cast<unsigned>(_glServerState));
    auto* program = static_cast<CCGLProgram*>(_shaderProgram.get());
    if (program) {
        program->use();
        program->setUniformsForBuiltins();
    }
    ccApplyBlendFunc(_blendFunc.src, _blendFunc.dst);
    const float colors[4] = {_displayedColor.r / 255.f, _displayedColor.g / 255.f, _displayedColor.b / 255.f,
                             _displayedOpacity / 255.f};
    // A uniform is written to the program in use, so use() has to come before this.
    if (program) program->setUniformLocationWith4fv(_uniformColor, colors, 1);
    _textureAtlas->drawNumberOfQuads(_quadsToDraw, 0);
}

ccColor3B CCAtlasNode::color() const { return _opacityModifyRGB ? _colorUnmodified : _realColor; }

void CCAtlasNode::setColor(const ccColor3B& color) {
    ccColor3B c = color;
    _colorUnmodified = color;
    if (_opacityModifyRGB) {
        // The product is computed in at least int width, so it does not wrap at 255: 200 at
        // opacity 128 gives 25600 / 255, stored as 100.
        c.r = static_cast<uint8_t>(c.r * _displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * _displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * _displayedOpacity / 255);
    }
    CCNodeRGBA::setColor(c);
}

void CCAtlasNode::setOpacity(uint8_t opacity) {
    CCNodeRGBA::setOpacity(opacity);
    // Runs after the base call because setColor reads _displayedOpacity. Passing the unmodified
    // colour keeps repeated fades from darkening it step by step.
    if (_opacityModifyRGB) setColor(_colorUnmodified);
}

void CCAtlasNode::setOpacityModifyRGB(bool value) {
    // Read before the flag changes, since color() chooses its source by that flag; switching it
    // off thus restores the unscaled colour.
    const ccColor3B old = color();
    _opacityModifyRGB = value;
    setColor(old);
}

void CCAtlasNode::updateOpacityModifyRGB() {
    CCTexture2D* t = texture();
    _opacityModifyRGB = t && t->hasPremultipliedAlpha();
}

void CCAtlasNode::updateBlendFunc() {
    CCTexture2D* t = texture();
    if (t && !t->hasPremultipliedAlpha()) _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCAtlasNode::setTexture(CCTexture2D* texture) {
    if (!_textureAtlas) return;
    // The new texture must be in place first, as both updates below query it.
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

CCTexture2D* CCAtlasNode::texture() const { return _textureAtlas ? _textureAtlas->texture() : nullptr; }

void CCAtlasNode::setTextureAtlas(CCTextureAtlas* atlas) { _textureAtlas = atlas; }

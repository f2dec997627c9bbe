/*
 * Turns a TGA image into a grid of textured quads, one for each pixel whose red byte is not zero.
 * Initialisation loads the image, counts those cells, sizes the atlas by that count, then writes
 * the quads and notes under a "x,y" key which quad belongs to which cell. Later edits go through
 * the same pixel buffer and use that dictionary to find the one quad to rewrite. The loaded image
 * and the dictionary are therefore a pair that must describe the same map, and both are dropped
 * together.
 */
#include "tilemaps/CCTileMapAtlas.h"

#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "support/CCFileUtils.h"
#include "support/NSException.h"
#include "support/ccGlobals.h"

CCTileMapAtlas::CCTileMapAtlas() = default;

CCTileMapAtlas::~CCTileMapAtlas() { releaseMap(); }

CCTileMapAtlas* CCTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                         int tileWidth, int tileHeight) {
    // The initialiser may raise: the half-made object is given back before the exception goes on.
    auto* atlas = new CCTileMapAtlas();
    bool ok = false;
    try {
        ok = atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight);
    } catch (...) {
        atlas->release();
        throw;
    }
    if (!ok) {
        atlas->release();
        return nullptr;
    }
    // The caller gets an autoreleased object and must retain it to keep it.
    atlas->autorelease();
    return atlas;
}

// The order matters: the count of filled cells becomes the atlas capacity, and the dictionary must
// exist before updateAtlasValues writes to it. A map that cannot be loaded raises; a bad tile size
// or a failed base initialiser answers false.
bool CCTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                      int tileHeight) {
    loadTGAfile(mapFile);
    calculateItemsToRender();
    // Checked before the casts below, where a negative size would turn into a huge unsigned one.
    if (tileWidth < 1 || tileHeight < 1) return false;
    if (!CCAtlasNode::initWithTileFile(tile, static_cast<unsigned int>(tileWidth),
                                       static_cast<unsigned int>(tileHeight),
                                       static_cast<unsigned int>(_itemsToRender)))
        return false;
    _posToAtlasIndex = NSMutableDictionary::dictionaryWithCapacity(static_cast<std::size_t>(_itemsToRender));
    updateAtlasValues();
    // Covers the whole grid, empty cells included: a 10 × 8 map of 16 × 16 items measures 160 ×
    // 128.
    setContentSize(CGSizeMake(static_cast<float>(_tgaInfo->pixelWidth) * static_cast<float>(_itemWidth),
                              static_cast<float>(_tgaInfo->pixelHeight) * static_cast<float>(_itemHeight)));
    return true;
}

void CCTileMapAtlas::loadTGAfile(const std::string& file) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file);
    ccReleaseTGA(_tgaInfo);
    _tgaInfo = ccLoadTGA(path.c_str());
    // Cells are read three bytes apart: only a 24-bit image has them.
    if (!_tgaInfo || _tgaInfo->loadStatus != TGA_OK || _tgaInfo->bitsPerPixel != 24) {
        ccReleaseTGA(_tgaInfo);
        // Cleared before raising, so that the destructor does not free the same record again.
        _tgaInfo = nullptr;
        NSException::raise("TileMapAtlasLoadTGA", "TileMapAtas cannot load TGA file");
    }
}

void CCTileMapAtlas::calculateItemsToRender() {
    _itemsToRender = 0;
    if (!_tgaInfo || !_tgaInfo->pixels) return;
    const int w = _tgaInfo->pixelWidth, h = _tgaInfo->pixelHeight;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (_tgaInfo->pixels[(static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w) * 3] != 0)
                ++_itemsToRender;
}

// The fraction of a position is dropped, so (2.7, 3.2) names cell (2, 3). The pointer goes into
// the live image, so setTile writes through it.
unsigned char* CCTileMapAtlas::cellAt(const CGPoint& position) const {
    if (!_tgaInfo || !_tgaInfo->pixels) return nullptr;
    // Written as a negated "inside" test so that a NaN coordinate, which fails every comparison,
    // is refused too.
    if (!(position.x >= 0 && position.y >= 0 && position.x < _tgaInfo->pixelWidth &&
          position.y < _tgaInfo->pixelHeight))
        return nullptr;
    const auto x = static_cast<std::size_t>(position.x), y = static_cast<std::size_t>(position.y);
    return _tgaInfo->pixels + (x + y * static_cast<std::size_t>(_tgaInfo->pixelWidth)) * 3;
}

// Walks column by column and numbers the filled cells from 0 without gaps, so empty cells use up
// no quad.
void CCTileMapAtlas::updateAtlasValues() {
    if (!_tgaInfo || !_tgaInfo->pixels) return;
    int total = 0;
    for (int x = 0; x < _tgaInfo->pixelWidth; ++x)
        for (int y = 0; y < _tgaInfo->pixelHeight; ++y) {
            // Keeps the indices within the count the atlas was sized for.
            if (total >= _itemsToRender) return;
            const unsigned char* p = cellAt(CGPointMake(static_cast<float>(x), static_cast<float>(y)));
            if (p[0] == 0) continue;
            const ccColor3B value{p[0], p[1], p[2]};
            updateAtlasValueAt(CGPointMake(static_cast<float>(x), static_cast<float>(y)), value,
                               static_cast<unsigned int>(total));
            char key[32];
            std::snprintf(key, sizeof key, "%d,%d", x, y);
            _posToAtlasIndex->setObject(NSNumber::numberWithInt(total), key);
            ++total;
        }
}

void CCTileMapAtlas::updateAtlasValueAt(const CGPoint& pos, const ccColor3B& value, unsigned int index) {
    CCTexture2D* texture = _textureAtlas ? _textureAtlas->texture() : nullptr;
    // The zero test also guards the division and remainder below.
    if (!texture || _itemsPerRow == 0 || index >= _textureAtlas->capacity()) return;
    // The remainder is the item's place across the texture and the quotient its place down. With 8
    // items per row, red 19 gives 3 across and 2 down; for 16-pixel items in a 128 × 128 texture,
    // left is 48 / 128 = 0.375 and top is 32 / 128 = 0.25.
    const unsigned int row = value.r % _itemsPerRow;
    const unsigned int col = value.r / _itemsPerRow;
    const float textureWide = static_cast<float>(texture->pixelsWide());
    const float textureHigh = static_cast<float>(texture->pixelsHigh());
    // Item sizes are scaled to pixels here because the texture is measured in pixels; the vertices
    // below use the unscaled size.
    const float itemW = static_cast<float>(_itemWidth) * ccContentScale;
    const float itemH = static_cast<float>(_itemHeight) * ccContentScale;
    const float left = static_cast<float>(row) * itemW / textureWide;
    const float right = left + itemW / textureWide;
    const float top = static_cast<float>(col) * itemH / textureHigh;
    const float bottom = top + itemH / textureHigh;

    const float w = static_cast<float>(_itemWidth), h = static_cast<float>(_itemHeight);
    const float x = pos.x * w, y = pos.y * h;
    ccV3F_C4B_T2F_Quad quad;
    quad.bl.vertices = {x, y, 0};
    // Texture v grows downwards while node y grows upwards, so the lower vertices take the larger
    // v.
    quad.bl.texCoords = {left, bottom};
    quad.br.vertices = {x + w, y, 0};
    quad.br.texCoords = {right, bottom};
    quad.tl.vertices = {x, y + h, 0};
    quad.tl.texCoords = {left, top};
    quad.tr.vertices = {x + w, y + h, 0};
    quad.tr.texCoords = {right, top};
    const ccColor4B color{_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
    _textureAtlas->updateQuad(&quad, index);
}

ccColor3B CCTileMapAtlas::tileAt(const CGPoint& position) const {
    const unsigned char* p = cellAt(position);
    return p ? ccColor3B{p[0], p[1], p[2]} : ccColor3B{};
}

void CCTileMapAtlas::setTile(const ccColor3B& tile, const CGPoint& position) {
    unsigned char* p = cellAt(position);
    // An empty cell has no quad to show a tile in.
    if (!p || p[0] == 0 || !_posToAtlasIndex) return;
    p[0] = tile.r;
    p[1] = tile.g;
    p[2] = tile.b;
    char key[48];
    // Must print the same text as the key made in updateAtlasValues, or the lookup finds nothing.
    std::snprintf(key, sizeof key, "%ld,%ld", static_cast<long>(position.x), static_cast<long>(position.y));
    auto* index = dynamic_cast<NSNumber*>(_posToAtlasIndex->objectForKey(key));
    if (!index) return;
    updateAtlasValueAt(position, tile, index->unsignedIntValue());
}

// Afterwards cellAt answers null, so tileAt gives black and setTile does nothing.
void CCTileMapAtlas::releaseMap() {
    ccReleaseTGA(_tgaInfo);
    _tgaInfo = nullptr;
    _posToAtlasIndex = nullptr;
}

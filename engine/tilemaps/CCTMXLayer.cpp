/*
 * Draws one tile map layer as quads in a single texture atlas, creating sprites for cells only
 * when they are asked for. The grid holds a tile number with its flip bits for each cell, and a
 * sorted index array lists the cells that have a quad: entry i is the cell drawn by quad i. Edits
 * have to change grid, index array, atlas and the atlas indices of child sprites together, or
 * later lookups hit the wrong tile. Initialisation takes over the grid, and setupTiles then has to
 * run to fill the atlas from it.
 */
#include "tilemaps/CCTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/ccGlobals.h"

namespace {

CGRect pointsFromPixels(CGRect r) {
    const float f = ccContentScale;
    return CGRectMake(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f);
}

// Orders cell indices for bsearch. Comparing instead of subtracting cannot overflow.
int ccTileIndexCompare(const void* a, const void* b) {
    const auto x = static_cast<int32_t>(*static_cast<const uint32_t*>(a));
    const auto y = static_cast<int32_t>(*static_cast<const uint32_t*>(b));
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

CCTMXLayer::CCTMXLayer() = default;

CCTMXLayer::~CCTMXLayer() { releaseMap(); }

CCTMXLayer* CCTMXLayer::layerWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                                             CCTMXMapInfo* mapInfo) {
    return obelCreate<CCTMXLayer>(
        [&](CCTMXLayer* l) { return l->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo); });
}

bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                                     CCTMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo) return false;
    const uint64_t cells = layerInfo->cellCount();
    CCTexture2D* texture = nullptr;
    // A missing tile set is accepted: the layer then has no texture and its tiles get empty
    // rectangles.
    if (tilesetInfo) {
        texture = CCTextureCache::sharedTextureCache()->addImage(tilesetInfo->sourceImage());
        // A tile set whose image does not load would draw nothing where the map has tiles.
        if (!texture) return false;
    }
    // Starts with room for about a third of the cells, as many layers are sparse; 20 by 10 cells
    // give 200 * 0.35 + 1 = 71 quads. setupTiles enlarges the atlas if the real count is higher.
    const double capacity = static_cast<double>(cells) * 0.35 + 1;
    if (!CCSpriteBatchNode::initWithTexture(
            texture, static_cast<unsigned int>(std::min<double>(capacity, kCCTextureAtlasMaxCapacity))))
        return false;

    _layerName = layerInfo->name();
    _layerSize = layerInfo->layerSize();
    _minGID = layerInfo->minGID();
    _maxGID = layerInfo->maxGID();
    _opacity = layerInfo->opacity();
    _properties = Ref<NSMutableDictionary>::adopt(
        static_cast<NSMutableDictionary*>(layerInfo->properties()->mutableCopy()));
    _tileset = tilesetInfo;
    _mapTileSize = mapInfo->tileSize();
    _layerOrientation = static_cast<uint32_t>(mapInfo->orientation());

    // The offset calculation reads the tile size and orientation, so both have to be set before
    // this.
    const CGPoint offset = calculateLayerOffset(layerInfo->offset());
    setPosition(CGPointMake(offset.x / ccContentScale, offset.y / ccContentScale));
    _atlasIndexArray = ccValueArrayCreate(static_cast<uint32_t>(std::max<uint64_t>(cells, 1)));
    setContentSize(CGSizeMake(_layerSize.width * _mapTileSize.width / ccContentScale,
                              _layerSize.height * _mapTileSize.height / ccContentScale));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;

    // The layer now owns the grid (the layer info keeps only a pointer to it).
    _tiles = cells > 0 ? layerInfo->tiles() : nullptr;
    // Every failure returns earlier, so a failed initialisation leaves the grid with the layer
    // info.
    if (_tiles) layerInfo->setOwnTiles(false);
    return true;
}

// Frees the grid with free(), so it must have been allocated with malloc. Clearing both pointers
// makes a second call harmless, and cellIndex then answers -1, which turns later cell reads and
// edits into no-ops.
void CCTMXLayer::releaseMap() {
    std::free(_tiles);
    _tiles = nullptr;
    if (_atlasIndexArray) ccValueArrayDestroy(_atlasIndexArray);
    _atlasIndexArray = nullptr;
}

NSObject* CCTMXLayer::propertyNamed(const std::string& name) const {
    return _properties ? _properties->objectForKey(name) : nullptr;
}

// Chooses the depth of the tiles from the layer's properties. The word "automatic" gives each row
// or diagonal its own depth and switches to the alpha-test shader, so that transparent texels need
// not write depth; other text is read as one fixed number for all tiles.
void CCTMXLayer::parseInternalProperties() {
    auto* vertexz = dynamic_cast<NSString*>(propertyNamed("cc_vertexz"));
    if (!vertexz) return;
    if (vertexz->isEqualToString("automatic")) {
        _useAutomaticVertexZ = true;
        auto* alphaFunc = dynamic_cast<NSString*>(propertyNamed("cc_alpha_func"));
        const double v = alphaFunc ? NSString::doubleValue(alphaFunc->str()) : 0.0;
        // Converting a double beyond the float range is undefined, so infinite, NaN or huge values
        // become 0.
        const float alpha = std::isfinite(v) && std::fabs(v) < 1e30 ? static_cast<float>(v) : 0.f;
        CCGLProgram* program =
            CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
        setShaderProgram(program);
        if (program) {
            const GLint location = glGetUniformLocation(program->program(), kCCUniformAlphaTestValue);
            // glUniform calls act on the program in use, so it has to be bound before the value is
            // set.
            program->use();
            program->setUniformLocation(location, alpha);
        }
    } else {
        _vertexZvalue = vertexz->intValue();
    }
}

bool CCTMXLayer::setupTiles() {
    if (!_tiles || !_atlasIndexArray) return false;
    const auto width = static_cast<uint32_t>(_layerSize.width);
    const auto height = static_cast<uint32_t>(_layerSize.height);
    uint32_t filled = 0;
    // Counts the quads needed up front, so the atlas can grow once instead of step by step while
    // tiles are appended.
    for (uint64_t i = 0, n = static_cast<uint64_t>(width) * height; i < n; ++i) filled += _tiles[i] != 0;
    // Every non-empty cell needs a quad of the one atlas; a map with more could not keep its quads in order.
    if (filled > kCCTextureAtlasMaxCapacity) return false;
    if (filled > _textureAtlas->capacity() && !_textureAtlas->resizeCapacity(filled)) return false;

    if (CCTexture2D* texture = _textureAtlas->texture()) {
        if (_tileset) _tileset->setImageSize(texture->contentSizeInPixels());
        // Nearest-texel sampling keeps neighbouring tiles in the image from bleeding into each
        // other's edges.
        texture->setAliasTexParameters();
    }
    // Has to precede the loop, because each tile's depth is read from these settings as its quad
    // is built.
    parseInternalProperties();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t gid = _tiles[x + static_cast<uint64_t>(y) * width];
            if (gid == 0) continue;
            // Going row by row yields rising cell indices, so appending at the end keeps the index
            // array sorted, as the binary search requires.
            appendTileForGID(gid, CGPointMake(static_cast<float>(x), static_cast<float>(y)));
            _minGID = std::min(gid, _minGID);
            _maxGID = std::max(gid, _maxGID);
        }
    return true;
}

// ---- Cells ------------------------------------------------------------------------------------------

int64_t CCTMXLayer::cellIndex(const CGPoint& pos) const {
    if (!_tiles || !_atlasIndexArray) return -1;
    // The negated test also turns away NaN. Fractions are cut off afterwards, so (2.7, 1) in a
    // layer 10 cells wide gives 2 + 1 * 10 = 12.
    if (!(pos.x >= 0 && pos.y >= 0 && pos.x < _layerSize.width && pos.y < _layerSize.height)) return -1;
    const auto x = static_cast<int64_t>(pos.x), y = static_cast<int64_t>(pos.y);
    return x + y * static_cast<int64_t>(_layerSize.width);
}

// Splits the stored cell value into tile number and flip bits. A position outside the layer reads
// as an empty cell, with 0 for both.
uint32_t CCTMXLayer::tileGIDAt(const CGPoint& pos, uint32_t* flags) {
    const int64_t z = cellIndex(pos);
    const uint32_t cell = z >= 0 ? _tiles[z] : 0;
    if (flags) *flags = cell & kCCFlipedAll;
    return cell & kCCFlippedMask;
}

CCSprite* CCTMXLayer::tileAt(const CGPoint& pos) {
    const int64_t z = cellIndex(pos);
    if (z < 0) return nullptr;
    const uint32_t gid = tileGIDAt(pos);
    if (gid == 0) return nullptr;
    // The cell index serves as the child's tag, by which later calls, setTileGID and removeTileAt
    // find this sprite again.
    const int tag = static_cast<int>(z);
    if (auto* existing = dynamic_cast<CCSprite*>(getChildByTag(tag))) return existing;

    const CGRect rect = pointsFromPixels(_tileset ? _tileset->rectForGID(gid) : CGRectZero);
    auto tile = Ref<CCSprite>::adopt(new CCSprite());
    if (!tile->initWithTexture(texture(), rect)) return nullptr;
    tile->setBatchNode(this);
    tile->setPosition(positionAt(pos));
    tile->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    tile->setAnchorPoint(CGPointZero);
    tile->setOpacity(_opacity);
    // The sprite takes over the cell's quad; the child list keeps it.
    addSpriteWithoutQuad(tile, atlasIndexForExistantZ(static_cast<uint32_t>(z)), tag);
    return tile;
}

// Picks the cheapest edit for the cell: nothing if number and flags are unchanged, removal for 0,
// insertion if it was empty, and otherwise a change in place. Only insertion and removal move
// other quads.
void CCTMXLayer::setTileGID(uint32_t gid, const CGPoint& pos, uint32_t flags) {
    const int64_t z = cellIndex(pos);
    if (z < 0) return;
    uint32_t currentFlags = 0;
    const uint32_t currentGID = tileGIDAt(pos, &currentFlags);
    if (currentGID == gid && currentFlags == flags) return;
    if (gid == 0) {
        removeTileAt(pos);
        return;
    }
    const uint32_t value = gid | flags;
    if (currentGID == 0) {
        insertTileForGID(value, pos);
        return;
    }
    // A cell with its own sprite is changed through that sprite, which owns the quad; the reused
    // sprite serves only cells without one.
    if (auto* sprite = dynamic_cast<CCSprite*>(getChildByTag(static_cast<int>(z)))) {
        const CGRect rect = pointsFromPixels(_tileset ? _tileset->rectForGID(gid) : CGRectZero);
        sprite->setTextureRect(rect, false, rect.size);
        if (flags) setupTileSprite(sprite, pos, value);
        _tiles[z] = value;
    } else {
        updateTileForGID(value, pos);
    }
}

void CCTMXLayer::removeTileAt(const CGPoint& pos) {
    const int64_t z = cellIndex(pos);
    if (z < 0 || tileGIDAt(pos) == 0) return;
    const uint32_t atlasIndex = atlasIndexForExistantZ(static_cast<uint32_t>(z));
    if (atlasIndex >= _atlasIndexArray->count) return;
    _tiles[z] = 0;
    ccValueArrayRemoveAt(_atlasIndexArray, atlasIndex);
    if (auto* sprite = dynamic_cast<CCSprite*>(getChildByTag(static_cast<int>(z)))) {
        // The base version is called on purpose. The index entry is already gone, so this class's
        // removeChild would find the next tile's entry at the same place and erase that tile as
        // well.
        CCSpriteBatchNode::removeChild(sprite, true);  // takes its quad out too
    } else {
        _textureAtlas->removeQuadAtIndex(atlasIndex);
        shiftChildAtlasIndices(atlasIndex, -1);
    }
}

// Removing a tile sprite also empties its cell. The sprite's atlas index leads to the cell through
// the index array, so it is read, and the entry dropped, before the base class takes out the quad.
void CCTMXLayer::removeChild(CCNode* child, bool cleanup) {
    auto* sprite = dynamic_cast<CCSprite*>(child);
    if (!sprite || sprite->parent() != this) return;
    const uint32_t atlasIndex = sprite->atlasIndex();
    if (_atlasIndexArray && atlasIndex < _atlasIndexArray->count) {
        const uint32_t z = _atlasIndexArray->items[atlasIndex];
        if (_tiles && z < static_cast<uint64_t>(_layerSize.width) * static_cast<uint64_t>(_layerSize.height))
            _tiles[z] = 0;
        ccValueArrayRemoveAt(_atlasIndexArray, atlasIndex);
    }
    CCSpriteBatchNode::removeChild(sprite, cleanup);
}

// Ignores the child, since children here must stand for a cell and its quad; tileAt attaches them
// by another route.
void CCTMXLayer::addChild(CCNode* child, int z, int tag) {
    (void)child;
    (void)z;
    (void)tag;
}

// Keeps child sprites pointing at their own quads after others have moved. The bound is inclusive:
// after an insertion at 3, a child at 3 goes to 4 and one at 2 stays.
void CCTMXLayer::shiftChildAtlasIndices(uint32_t from, int delta) {
    if (!_children) return;
    const uint32_t n = _children->count();
    for (uint32_t i = 0; i < n; ++i) {
        auto* s = dynamic_cast<CCSprite*>(childAt(i));
        if (s && s->atlasIndex() >= from) s->setAtlasIndex(static_cast<uint32_t>(static_cast<int64_t>(s->atlasIndex()) + delta));
    }
}

// ---- Quads ------------------------------------------------------------------------------------------

bool CCTMXLayer::roomForOneQuad() {
    // Tries the free space, then the batch node's normal growth, then the largest capacity, and
    // checks the room again after each attempt. Callers ask before changing anything, so a full
    // atlas leaves the layer as it was.
    if (_textureAtlas->totalQuads() < _textureAtlas->capacity()) return true;
    increaseAtlasCapacity();
    if (_textureAtlas->totalQuads() < _textureAtlas->capacity()) return true;
    _textureAtlas->resizeCapacity(kCCTextureAtlasMaxCapacity);
    return _textureAtlas->totalQuads() < _textureAtlas->capacity();
}

// Lends out one shared sprite for building quads. Each call overwrites the previous tile, so a
// sprite returned by the append, insert and update methods describes its cell only until the next
// one is built.
CCSprite* CCTMXLayer::reusedTileWithRect(const CGRect& rect) {
    if (!_reusedTile) {
        _reusedTile = Ref<CCSprite>::adopt(new CCSprite());
        _reusedTile->initWithTexture(texture(), rect, false);
    } else {
        // Detached while its rectangle changes, as on first use, and attached again below.
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRect(rect, false, rect.size);
    }
    _reusedTile->setBatchNode(this);
    return _reusedTile;
}

void CCTMXLayer::setupTileSprite(CCSprite* sprite, const CGPoint& pos, uint32_t gid) {
    sprite->setPosition(positionAt(pos));
    sprite->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    sprite->setOpacity(_opacity);
    // The shared sprite still carries the flips, rotation and anchor of the last tile, so all are
    // reset before the new flags apply.
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0);
    sprite->setAnchorPoint(_tileset ? _tileset->tileAnchorPoint() : CGPointZero);

    if (!(gid & kCCTMXTileDiagonalFlag)) {
        if (gid & kCCTMXTileHorizontalFlag) sprite->setFlipX(true);
        if (gid & kCCTMXTileVerticalFlag) sprite->setFlipY(true);
        return;
    }
    // A diagonal flip turns the tile about its centre, so it is placed by its centre.
    sprite->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    const CGPoint at = positionAt(pos);
    // Half height goes with x and half width with y because a quarter turn swaps the sides: a 32
    // by 16 tile has its centre at (8, 16) from the cell's corner.
    sprite->setPosition(CGPointMake(at.x + sprite->contentSize().height / 2, at.y + sprite->contentSize().width / 2));
    // A diagonal flip swaps rows and columns. Together with exactly one other flip it equals a
    // plain quarter turn; alone or with both others it is a quarter turn plus a mirror.
    const uint32_t flag = gid & (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag);
    if (flag == kCCTMXTileVerticalFlag) {
        sprite->setRotation(270);
    } else if (flag == kCCTMXTileHorizontalFlag) {
        sprite->setRotation(90);
    } else if (flag == (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag)) {
        sprite->setRotation(90);
        sprite->setFlipX(true);
    } else {
        sprite->setRotation(270);
        sprite->setFlipX(true);
    }
}

// Adds a quad at the end, so the cell must come after all cells already listed. The grid is not
// written, because setupTiles reads the tile from it.
CCSprite* CCTMXLayer::appendTileForGID(uint32_t gid, const CGPoint& pos) {
    if (!roomForOneQuad()) return nullptr;
    const CGRect rect = pointsFromPixels(_tileset ? _tileset->rectForGID(gid) : CGRectZero);
    const auto z = static_cast<uint32_t>(pos.x + pos.y * _layerSize.width);
    CCSprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    const uint32_t index = _atlasIndexArray->count;
    insertQuadFromSprite(tile, index);
    ccValueArrayInsertAt(_atlasIndexArray, z, index);
    return tile;
}

CCSprite* CCTMXLayer::insertTileForGID(uint32_t gid, const CGPoint& pos) {
    const int64_t z = cellIndex(pos);
    if (z < 0 || !roomForOneQuad()) return nullptr;
    const CGRect rect = pointsFromPixels(_tileset ? _tileset->rectForGID(gid) : CGRectZero);
    CCSprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    // Looked up before the array changes, so the quad and its entry are inserted at the same
    // place.
    const uint32_t index = atlasIndexForNewZ(static_cast<uint32_t>(z));
    insertQuadFromSprite(tile, index);
    ccValueArrayInsertAt(_atlasIndexArray, static_cast<uint32_t>(z), index);
    // Tile sprites behind the new quad moved one place up (the reused sprite is no child).
    shiftChildAtlasIndices(index, +1);
    _tiles[z] = gid;
    return tile;
}

CCSprite* CCTMXLayer::updateTileForGID(uint32_t gid, const CGPoint& pos) {
    const int64_t z = cellIndex(pos);
    if (z < 0) return nullptr;
    const uint32_t index = atlasIndexForExistantZ(static_cast<uint32_t>(z));
    if (index >= _atlasIndexArray->count) return nullptr;
    const CGRect rect = pointsFromPixels(_tileset ? _tileset->rectForGID(gid) : CGRectZero);
    CCSprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    // Aims the shared sprite at the existing quad and marks it dirty, so updateTransform
    // overwrites that quad and no index has to move.
    tile->setAtlasIndex(index);
    tile->setDirty(true);
    tile->updateTransform();
    _tiles[z] = gid;
    return tile;
}

uint32_t CCTMXLayer::atlasIndexForExistantZ(uint32_t z) const {
    if (!_atlasIndexArray || _atlasIndexArray->count == 0) return 0;
    const void* found = std::bsearch(&z, _atlasIndexArray->items, _atlasIndexArray->count, sizeof(uint32_t),
                                     ccTileIndexCompare);
    // A cell without a quad gives the entry count, which removeTileAt and updateTileForGID test
    // for. An empty array's 0 equals its count and reads the same way.
    if (!found) return _atlasIndexArray->count;
    return static_cast<uint32_t>(static_cast<const uint32_t*>(found) - _atlasIndexArray->items);
}

// Finds where a new cell belongs in the sorted array: with entries 3, 7 and 12, cell 9 gets place
// 2, and 12 moves up to 3.
uint32_t CCTMXLayer::atlasIndexForNewZ(uint32_t z) const {
    if (!_atlasIndexArray) return 0;
    uint32_t i = 0;
    while (i < _atlasIndexArray->count && _atlasIndexArray->items[i] <= z) ++i;
    return i;
}

// ---- Positions --------------------------------------------------------------------------------------

CGPoint CCTMXLayer::positionAt(const CGPoint& pos) {
    // The helpers below work in pixels; the result is scaled to points once, at the end. An
    // unknown orientation gives the origin.
    CGPoint p = CGPointZero;
    switch (_layerOrientation) {
        case CCTMXOrientationOrtho: p = positionForOrthoAt(pos); break;
        case CCTMXOrientationIso: p = positionForIsoAt(pos); break;
        case CCTMXOrientationHex: p = positionForHexAt(pos); break;
        default: break;
    }
    return CGPointMake(p.x / ccContentScale, p.y / ccContentScale);
}

CGPoint CCTMXLayer::positionForOrthoAt(const CGPoint& pos) const {
    // Map rows count from the top but y grows upwards, so rows are mirrored: with 10 rows of
    // height 32, row 0 lies at 288 and row 9 at 0.
    return CGPointMake(pos.x * _mapTileSize.width, (_layerSize.height - pos.y - 1) * _mapTileSize.height);
}

CGPoint CCTMXLayer::positionForIsoAt(const CGPoint& pos) const {
    // Moving along x goes right and down, along y left and down, by half a tile each. In a 10 by
    // 10 layer of 64 by 32 tiles, cell (0, 0) lies at (288, 288) and cell (9, 9) at (288, 0).
    return CGPointMake(_mapTileSize.width / 2 * (_layerSize.width + pos.x - pos.y - 1),
                       _mapTileSize.height / 2 * (_layerSize.height * 2 - pos.x - pos.y - 2));
}

CGPoint CCTMXLayer::positionForHexAt(const CGPoint& pos) const {
    // Odd columns sit half a tile lower, and columns are three quarters of a tile apart: 48 for
    // width 64. The range test keeps the conversion to int defined.
    const bool oddColumn = std::fabs(pos.x) < 2147483647.f && static_cast<int>(pos.x) % 2 == 1;
    const float diffY = oddColumn ? -_mapTileSize.height / 2 : 0;
    return CGPointMake(pos.x * _mapTileSize.width * 3 / 4, diffY + (_layerSize.height - pos.y - 1) * _mapTileSize.height);
}

CGPoint CCTMXLayer::calculateLayerOffset(const CGPoint& offset) const {
    switch (_layerOrientation) {
        case CCTMXOrientationOrtho:
            // The y offset is negated because it counts downwards in the map: (2, 3) with 32 by 32
            // tiles gives (64, -96).
            return CGPointMake(offset.x * _mapTileSize.width, -offset.y * _mapTileSize.height);
        case CCTMXOrientationIso:
            return CGPointMake((offset.x - offset.y) * _mapTileSize.width / 2,
                               (-offset.x - offset.y) * _mapTileSize.height / 2);
        default: return CGPointZero;
    }
}

// In automatic mode, tiles further down the map get higher values and so lie in front. With 10
// orthogonal rows, row 0 gets -10 and row 9 gets -1; in a 10 by 10 isometric layer, cell (0, 0)
// gets -20 and cell (9, 9) gets -2.
int CCTMXLayer::vertexZForPos(const CGPoint& pos) const {
    if (!_useAutomaticVertexZ) return _vertexZvalue;
    float z = 0;
    switch (_layerOrientation) {
        case CCTMXOrientationOrtho: z = -(_layerSize.height - pos.y); break;
        case CCTMXOrientationIso: {
            const auto m = static_cast<unsigned int>(_layerSize.width + _layerSize.height);
            z = -(static_cast<float>(m) - (pos.x + pos.y));
            break;
        }
        default: return 0;
    }
    // Cells lie inside the layer; anything else is not converted.
    return std::fabs(z) < 1e9f ? static_cast<int>(z) : 0;
}

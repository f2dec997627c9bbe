// One tile layer of a TMX map: a sprite batch node whose quads are the layer's non-empty cells, in cell
// order, drawn from the layer's tile set texture in one call. A cell becomes a real sprite child only
// when asked for (`tileAt`), so it can be moved, tinted or animated on its own; single cells can be
// changed (`setTileGID`) or cleared (`removeTileAt`) while the quads stay in cell order.
//
//   CCTMXLayer* ground = map->layerNamed("ground");
//   uint32_t flags = 0;
//   uint32_t gid = ground->tileGIDAt(ccp(3, 4), &flags);
//   ground->setTileGID(gid + 1, ccp(3, 4), kCCTMXTileHorizontalFlag);
//   CCSprite* tile = ground->tileAt(ccp(3, 4));   // nil for an empty cell
//
// Cells outside the layer are ignored by every cell operation (nil, GID 0, no change).
#pragma once

#include <cstdint>
#include <string>

#include "sprites/CCSpriteBatchNode.h"
#include "support/ccCArray.h"
#include "tilemaps/CCTMXXMLParser.h"

class CCSprite;

class CCTMXLayer : public CCSpriteBatchNode {
public:
    static CCTMXLayer* layerWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                                            CCTMXMapInfo* mapInfo);

    CCTMXLayer();
    ~CCTMXLayer() override;
    // The layer takes over the layer info's cell grid only once `setupTiles` has been called (the map does
    // both); until then the layer info keeps it.
    bool initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

    void releaseMap();
    // Builds a quad for every non-empty cell. Answers false (and builds nothing) when the layer has no cell
    // grid or more non-empty cells than one atlas can draw.
    bool setupTiles();
    void parseInternalProperties();
    NSObject* propertyNamed(const std::string& name) const;

    CCSprite* tileAt(const CGPoint& pos);
    uint32_t tileGIDAt(const CGPoint& pos) { return tileGIDAt(pos, nullptr); }
    uint32_t tileGIDAt(const CGPoint& pos, uint32_t* flags);
    void setTileGID(uint32_t gid, const CGPoint& pos) { setTileGID(gid, pos, 0); }
    void setTileGID(uint32_t gid, const CGPoint& pos, uint32_t flags);
    void removeTileAt(const CGPoint& pos);

    // In points.
    CGPoint positionAt(const CGPoint& pos);
    // In pixels.
    CGPoint positionForOrthoAt(const CGPoint& pos) const;
    CGPoint positionForIsoAt(const CGPoint& pos) const;
    CGPoint positionForHexAt(const CGPoint& pos) const;
    CGPoint calculateLayerOffset(const CGPoint& offset) const;
    int vertexZForPos(const CGPoint& pos) const;

    CCSprite* insertTileForGID(uint32_t gid, const CGPoint& pos);
    CCSprite* updateTileForGID(uint32_t gid, const CGPoint& pos);
    CCSprite* appendTileForGID(uint32_t gid, const CGPoint& pos);
    void setupTileSprite(CCSprite* sprite, const CGPoint& pos, uint32_t gid);
    CCSprite* reusedTileWithRect(const CGRect& rect);
    // The quad of cell index z; z must have one (answers the quad count when it has none).
    uint32_t atlasIndexForExistantZ(uint32_t z) const;
    uint32_t atlasIndexForNewZ(uint32_t z) const;

    // Tiles are added only through `tileAt`.
    void addChild(CCNode* child, int z, int tag) override;
    using CCNode::addChild;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;

    const CGSize& layerSize() const { return _layerSize; }
    void setLayerSize(const CGSize& s) { _layerSize = s; }
    const CGSize& mapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const CGSize& s) { _mapTileSize = s; }
    uint32_t* tiles() const { return _tiles; }
    CCTMXTilesetInfo* tileset() const { return _tileset; }
    void setTileset(CCTMXTilesetInfo* t) { _tileset = t; }
    uint32_t layerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(uint32_t o) { _layerOrientation = o; }
    NSMutableDictionary* properties() const { return _properties; }
    void setProperties(NSMutableDictionary* p) { _properties = p; }
    const std::string& layerName() const { return _layerName; }
    void setLayerName(const std::string& n) { _layerName = n; }
    uint32_t minGID() const { return _minGID; }
    uint32_t maxGID() const { return _maxGID; }
    uint8_t opacity() const { return _opacity; }
    int vertexZValue() const { return _vertexZvalue; }
    bool useAutomaticVertexZ() const { return _useAutomaticVertexZ; }
    // Quad i shows cell index atlasIndexArray()->items[i]; null after releaseMap.
    const ccCArray* atlasIndexArray() const { return _atlasIndexArray; }

private:
    // The cell index of a cell position, or -1 outside the layer (or after releaseMap).
    int64_t cellIndex(const CGPoint& pos) const;
    // One more quad fits: grows the atlas when full. False when it can grow no further.
    bool roomForOneQuad();
    // Shifts the atlas index of every tile sprite child at or behind `from` by `delta`.
    void shiftChildAtlasIndices(uint32_t from, int delta);

    Ref<CCTMXTilesetInfo> _tileset;
    std::string _layerName;
    CGSize _layerSize;
    CGSize _mapTileSize;
    uint32_t* _tiles = nullptr;
    Ref<CCTMXLayerInfo> _layerInfo;  // owns the grid until setupTiles takes it over
    uint32_t _layerOrientation = CCTMXOrientationOrtho;
    Ref<NSMutableDictionary> _properties;
    uint8_t _opacity = 255;
    uint32_t _minGID = 100000;
    uint32_t _maxGID = 0;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Ref<CCSprite> _reusedTile;
    ccCArray* _atlasIndexArray = nullptr;
};

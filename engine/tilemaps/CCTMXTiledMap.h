// A TMX tile map as nodes: one CCTMXLayer child per visible tile layer (z and tag 0, 1, 2 … in file
// order), plus the map's object groups and properties for lookup.
//
//   CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile("maps/desert.tmx");   // nil when refused
//   CCTMXLayer* ground = map->layerNamed("ground");
//   NSMutableDictionary* start = map->objectGroupNamed("objects")->objectNamed("start");
//
// A map is refused (nil) when its file is refused (see CCTMXXMLParser.h), when a visible layer has no
// cell grid (its data was missing, not base64, or did not decode to the layer's size), or when a tile
// set image of a layer does not load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nodes/CCNode.h"
#include "tilemaps/CCTMXLayer.h"
#include "tilemaps/CCTMXXMLParser.h"

class CCTMXTiledMap : public CCNode {
public:
    static CCTMXTiledMap* tiledMapWithTMXFile(const std::string& tmxFile);
    static CCTMXTiledMap* tiledMapWithXML(const std::string& tmxString, const std::string& resourcePath);

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    CCTMXLayer* layerNamed(const std::string& layerName) const;
    CCTMXObjectGroup* objectGroupNamed(const std::string& groupName) const;
    NSObject* propertyNamed(const std::string& propertyName) const;
    NSDictionary* propertiesForGID(uint32_t gid) const;

    // The last tile set (in file order) that some non-empty cell of the layer reaches; nil for an empty layer.
    CCTMXTilesetInfo* tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) const;
    CCTMXLayer* parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

    const CGSize& mapSize() const { return _mapSize; }
    const CGSize& tileSize() const { return _tileSize; }
    int mapOrientation() const { return _mapOrientation; }
    const std::vector<Ref<CCTMXObjectGroup>>& objectGroups() const { return _objectGroups; }
    void setObjectGroups(const std::vector<Ref<CCTMXObjectGroup>>& groups) { _objectGroups = groups; }
    NSMutableDictionary* properties() const { return _properties; }
    void setProperties(NSMutableDictionary* p) { _properties = p; }

private:
    bool buildWithMapInfo(CCTMXMapInfo* mapInfo);

    CGSize _mapSize;
    CGSize _tileSize;
    int _mapOrientation = CCTMXOrientationOrtho;
    std::vector<Ref<CCTMXObjectGroup>> _objectGroups;
    Ref<NSMutableDictionary> _properties;
    CCTMXMapInfo::TileProperties _tileProperties;
};

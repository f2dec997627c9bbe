/*
 * Turns a parsed TMX description into a node with one layer child for each visible layer. Both
 * init methods parse first and then share buildWithMapInfo, which copies the map-wide data before
 * it builds the layers. A visible layer goes through parseLayer, where tilesetForLayer picks its
 * tile set and the cell grid changes hands. The first layer that fails ends the build with false.
 * Later lookups work on the children and the copied data, not on the parser object.
 */
#include "tilemaps/CCTMXTiledMap.h"

#include <algorithm>

CCTMXTiledMap* CCTMXTiledMap::tiledMapWithTMXFile(const std::string& tmxFile) {
    return obelCreate<CCTMXTiledMap>([&](CCTMXTiledMap* m) { return m->initWithTMXFile(tmxFile); });
}

CCTMXTiledMap* CCTMXTiledMap::tiledMapWithXML(const std::string& tmxString, const std::string& resourcePath) {
    return obelCreate<CCTMXTiledMap>(
        [&](CCTMXTiledMap* m) { return m->initWithXML(tmxString, resourcePath); });
}

bool CCTMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    if (!CCNode::init()) return false;
    setContentSize(CGSizeZero);
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(tmxFile);
    return info && buildWithMapInfo(info);
}

bool CCTMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    if (!CCNode::init()) return false;
    setContentSize(CGSizeZero);
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(tmxString, resourcePath);
    return info && buildWithMapInfo(info);
}

bool CCTMXTiledMap::buildWithMapInfo(CCTMXMapInfo* mapInfo) {
    _mapSize = mapInfo->mapSize();
    _tileSize = mapInfo->tileSize();
    _mapOrientation = mapInfo->orientation();
    _objectGroups = mapInfo->objectGroups();
    _properties = mapInfo->properties();
    _tileProperties = mapInfo->tileProperties();

    int idx = 0;
    for (const auto& layerInfo : mapInfo->layers()) {
        // A hidden layer uses up no index, so z and tag count the visible layers alone: with the
        // second of three layers hidden, the third gets 1.
        if (!layerInfo->visible()) continue;
        CCTMXLayer* child = parseLayer(layerInfo, mapInfo);
        if (!child) return false;
        addChild(child, idx, idx);
        const CGSize childSize = child->contentSize();
        const CGSize current = contentSize();
        setContentSize(CGSizeMake(std::max(current.width, childSize.width), std::max(current.height, childSize.height)));
        ++idx;
    }
    return true;
}

CCTMXLayer* CCTMXTiledMap::parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    // A visible layer needs its cells: without them there is nothing to place, and nothing to edit.
    if (!layerInfo->tiles() || layerInfo->cellCount() == 0) return nullptr;
    CCTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    CCTMXLayer* layer = CCTMXLayer::layerWithTilesetInfo(tileset, layerInfo, mapInfo);
    if (!layer) return nullptr;
    // The layer info stops freeing the grid here, so setupTiles must follow for the layer to take
    // it over.
    layerInfo->setOwnTiles(false);
    return layer->setupTiles() ? layer : nullptr;
}

CCTMXTilesetInfo* CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) const {
    const uint64_t cells = layerInfo->cellCount();
    const uint32_t* tiles = layerInfo->tiles();
    if (!tiles) return nullptr;
    const auto& tilesets = mapInfo->tilesets();
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        // A single cell decides for the whole layer. With sets starting at 1 and 101, cells 5 and
        // 120 yield the second set, because 120 reaches 101. Masking first keeps the flip bits
        // from making a small GID look large.
        for (uint64_t i = 0; i < cells; ++i) {
            const uint32_t gid = tiles[i];
            if (gid != 0 && (gid & kCCFlippedMask) >= (*it)->firstGid()) return *it;
        }
    }
    return nullptr;
}

CCTMXLayer* CCTMXTiledMap::layerNamed(const std::string& layerName) const {
    const uint32_t n = childrenCount();
    for (uint32_t i = 0; i < n; ++i)
        if (auto* layer = dynamic_cast<CCTMXLayer*>(childAt(i)); layer && layer->layerName() == layerName) return layer;
    return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const std::string& groupName) const {
    for (const auto& g : _objectGroups)
        if (g->groupName() == groupName) return g;
    return nullptr;
}

NSObject* CCTMXTiledMap::propertyNamed(const std::string& propertyName) const {
    return _properties ? _properties->objectForKey(propertyName) : nullptr;
}

NSDictionary* CCTMXTiledMap::propertiesForGID(uint32_t gid) const {
    // Keys are plain first GID plus tile id, so the caller has to strip the flip flags first.
    auto it = _tileProperties.find(gid);
    return it == _tileProperties.end() ? nullptr : it->second.get();
}

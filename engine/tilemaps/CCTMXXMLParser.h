// The TMX tile-map reader: an XML document of tile sets, tile layers, object groups and properties read
// into plain description objects (CCTMXMapInfo, CCTMXTilesetInfo, CCTMXLayerInfo, CCTMXObjectGroup)
// that CCTMXTiledMap turns into nodes.
//
//   CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile("maps/desert.tmx");   // nil when refused
//   for (auto& layer : *info->layers()) …
//
// Layer data is base64 text, optionally zlib or gzip compressed, holding width × height little-endian
// 32-bit GIDs from the top row down. Tile sets may live in external ".tsx" files.
//
// A map file is outside data. The file is read only when it is a regular file of at most kTMXMaxFileBytes;
// the XML goes through expat with entity declarations refused (no entity expansion, no external
// entities) and element nesting bounded by kTMXMaxDepth; names of tile-set files and images resolve
// through file lookup and may not leave the map's folder; a tile-set file that names itself or one of the
// files that led to it is refused, and tile-set files nest at most kTMXMaxTilesetNesting deep; sizes,
// GIDs and counts are checked before they are converted or allocated. A refused or malformed document
// makes the initialisers answer nil (`error()` of a map info says why while it is being read). Layer
// data that does not decode, does not inflate, or does not hold exactly width × height GIDs leaves its
// layer without tiles; a map node refuses to build a visible layer without tiles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/Foundation.h"
#include "support/ccTypes.h"
#include "tilemaps/CCTMXObjectGroup.h"

enum {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

enum {
    TMXPropertyNone = 0,
    TMXPropertyMap = 1,
    TMXPropertyLayer = 2,
    TMXPropertyObjectGroup = 3,
    TMXPropertyObject = 4,
    TMXPropertyTile = 5,
};

enum {
    CCTMXOrientationOrtho = 0,
    CCTMXOrientationHex = 1,
    CCTMXOrientationIso = 2,
};

// The top three bits of a cell: flips. The rest is the GID.
constexpr uint32_t kCCTMXTileHorizontalFlag = 0x80000000u;
constexpr uint32_t kCCTMXTileVerticalFlag = 0x40000000u;
constexpr uint32_t kCCTMXTileDiagonalFlag = 0x20000000u;
constexpr uint32_t kCCFlipedAll = kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag | kCCTMXTileDiagonalFlag;
constexpr uint32_t kCCFlippedMask = ~kCCFlipedAll;

// Limits of what a map file may ask for.
constexpr std::size_t kTMXMaxFileBytes = 32u << 20;
constexpr int kTMXMaxDepth = 32;
constexpr int kTMXMaxTilesetNesting = 4;
// Cells of one layer (4 bytes each once decoded), and tiles a map may have on either side.
constexpr uint64_t kTMXMaxLayerCells = 1u << 22;
constexpr int kTMXMaxMapSide = 1 << 16;
// Pixel measures (tile sizes, spacing, margins, offsets): no texture is larger.
constexpr double kTMXMaxPixels = 16384;
// Description objects (layers, tile sets, groups, objects, tiles, properties) one map may make.
constexpr int kTMXMaxElements = 1 << 18;

class CCTMXTilesetInfo : public NSObject {
public:
    // The rectangle in pixels, from the image's top left, of the tile `gid` (flip bits ignored). An image
    // narrower than one tile is taken as one column wide.
    CGRect rectForGID(uint32_t gid) const;

    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    uint32_t firstGid() const { return _firstGid; }
    void setFirstGid(uint32_t g) { _firstGid = g; }
    const CGSize& tileSize() const { return _tileSize; }
    void setTileSize(const CGSize& s) { _tileSize = s; }
    uint32_t spacing() const { return _spacing; }
    void setSpacing(uint32_t s) { _spacing = s; }
    uint32_t margin() const { return _margin; }
    void setMargin(uint32_t m) { _margin = m; }
    const CGPoint& tileOffset() const { return _tileOffset; }
    // Also sets the tile anchor point: the offset divided by the tile size.
    void setTileOffset(const CGPoint& offset);
    const CGPoint& tileAnchorPoint() const { return _tileAnchorPoint; }
    const std::string& sourceImage() const { return _sourceImage; }
    void setSourceImage(const std::string& s) { _sourceImage = s; }
    const CGSize& imageSize() const { return _imageSize; }
    void setImageSize(const CGSize& s) { _imageSize = s; }

private:
    std::string _name;
    uint32_t _firstGid = 0;
    CGSize _tileSize;
    uint32_t _spacing = 0;
    uint32_t _margin = 0;
    CGPoint _tileOffset;
    CGPoint _tileAnchorPoint;
    std::string _sourceImage;
    CGSize _imageSize;
};

class CCTMXLayerInfo : public NSObject {
public:
    CCTMXLayerInfo();
    ~CCTMXLayerInfo() override;
    bool init() override;

    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    const CGSize& layerSize() const { return _layerSize; }
    void setLayerSize(const CGSize& s) { _layerSize = s; }
    // width × height cells, row by row from the top; null when the layer's data was not read.
    uint32_t* tiles() const { return _tiles; }
    // Takes over a malloc'd grid (freed by this object while ownTiles is YES).
    void setTiles(uint32_t* tiles);
    bool visible() const { return _visible; }
    void setVisible(bool v) { _visible = v; }
    uint8_t opacity() const { return _opacity; }
    void setOpacity(uint8_t o) { _opacity = o; }
    bool ownTiles() const { return _ownTiles; }
    void setOwnTiles(bool own) { _ownTiles = own; }
    uint32_t minGID() const { return _minGID; }
    void setMinGID(uint32_t g) { _minGID = g; }
    uint32_t maxGID() const { return _maxGID; }
    void setMaxGID(uint32_t g) { _maxGID = g; }
    NSMutableDictionary* properties() const { return _properties; }
    void setProperties(NSMutableDictionary* p) { _properties = p; }
    const CGPoint& offset() const { return _offset; }
    void setOffset(const CGPoint& o) { _offset = o; }

    // width × height, 0 for a size that is not a whole, positive number of cells.
    uint64_t cellCount() const;

private:
    std::string _name;
    CGSize _layerSize;
    uint32_t* _tiles = nullptr;
    bool _visible = false;
    uint8_t _opacity = 0;
    bool _ownTiles = true;
    uint32_t _minGID = 100000;
    uint32_t _maxGID = 0;
    Ref<NSMutableDictionary> _properties;
    CGPoint _offset;
};

class CCTMXMapInfo : public NSObject {
public:
    using TileProperties = std::map<uint32_t, Ref<NSMutableDictionary>>;

    static CCTMXMapInfo* formatWithTMXFile(const std::string& tmxFile);
    static CCTMXMapInfo* formatWithXML(const std::string& tmxString, const std::string& resourcePath);

    CCTMXMapInfo();
    ~CCTMXMapInfo() override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    void internalInit(const std::string& tmxFileName, const std::string& resourcePath);

    // Each answers whether the document was read whole and accepted.
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);
    bool parseXMLData(const std::string& data);

    // The XML parser's callbacks, in document order.
    void didStartElement(const std::string& elementName, const std::map<std::string, std::string>& attributes);
    void didEndElement(const std::string& elementName);
    void foundCharacters(const char* text, std::size_t length);

    int orientation() const { return _orientation; }
    void setOrientation(int o) { _orientation = o; }
    const CGSize& mapSize() const { return _mapSize; }
    void setMapSize(const CGSize& s) { _mapSize = s; }
    const CGSize& tileSize() const { return _tileSize; }
    void setTileSize(const CGSize& s) { _tileSize = s; }
    const std::vector<Ref<CCTMXLayerInfo>>& layers() const { return _layers; }
    const std::vector<Ref<CCTMXTilesetInfo>>& tilesets() const { return _tilesets; }
    const std::vector<Ref<CCTMXObjectGroup>>& objectGroups() const { return _objectGroups; }
    NSMutableDictionary* properties() const { return _properties; }
    const TileProperties& tileProperties() const { return _tileProperties; }
    const std::string& filename() const { return _filename; }
    const std::string& resources() const { return _resources; }
    // Why the last parse was refused ("" when it was not).
    const std::string& error() const { return _error; }

    // Test hooks into the parse state.
    int layerAttribs() const { return _layerAttribs; }
    int parentElement() const { return _parentElement; }

private:
    // A name from the document joined to the map's folder (or the resource folder); "" when refused.
    std::string resolvePath(const std::string& name) const;
    // Stops the parse: the document is refused.
    void fail(const std::string& why);
    bool countElement();

    int _orientation = CCTMXOrientationOrtho;
    CGSize _mapSize;
    CGSize _tileSize;
    std::vector<Ref<CCTMXLayerInfo>> _layers;
    std::vector<Ref<CCTMXTilesetInfo>> _tilesets;
    std::vector<Ref<CCTMXObjectGroup>> _objectGroups;
    Ref<NSMutableDictionary> _properties;
    TileProperties _tileProperties;
    std::string _filename;
    std::string _resources;
    std::string _currentString;
    bool _storingCharacters = false;
    int _layerAttribs = TMXLayerAttribNone;
    int _parentElement = TMXPropertyNone;
    uint32_t _parentGID = 0;
    uint32_t _currentFirstGID = 0;

    // Guards of the parse.
    std::string _error;
    std::vector<std::string> _openFiles;  // the map file and the tile-set files being read, outermost first
    std::vector<void*> _parsers;          // the running XML parsers, outermost first
    int _depth = 0;
    int _elements = 0;
};

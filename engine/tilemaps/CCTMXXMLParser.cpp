/*
 * Reads TMX text with expat and fills a map info with layers, tile sets, object groups and
 * properties. Expat calls back in document order, and elements attach to the most recently opened
 * tile set, layer, group or object, with _parentElement telling a property where it belongs. A
 * tile set kept in its own file is parsed by a second parser inside the callback of the first, so
 * the error, depth and element counters are shared by all of them. The first call to fail records
 * the reason and stops every running parser. Cell data is collected as text while its element is
 * open and decoded when it closes.
 */
#include "tilemaps/CCTMXXMLParser.h"

#include <expat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/ByteOrder.h"
#include "platform/FileRead.h"
#include "support/CCFileUtils.h"
#include "support/ZipUtils.h"
#include "support/base64.h"

namespace {

using Attributes = std::map<std::string, std::string>;

const std::string* attribute(const Attributes& a, const char* name) {
    auto it = a.find(name);
    return it == a.end() ? nullptr : &it->second;
}

// A number attribute read as Foundation reads text (a missing attribute is 0), accepted only inside
// [lo, hi]: nothing outside that range reaches a conversion.
bool number(const Attributes& a, const char* name, double lo, double hi, double& out) {
    const std::string* s = attribute(a, name);
    out = s ? NSString::doubleValue(*s) : 0.0;
    return std::isfinite(out) && out >= lo && out <= hi;
}

// A missing attribute counts as 0, so a range that starts at 0 makes the attribute optional.
bool integer(const Attributes& a, const char* name, long long lo, long long hi, long long& out) {
    const std::string* s = attribute(a, name);
    out = s ? NSString::longLongValue(*s) : 0;
    return out >= lo && out <= hi;
}

// Fits a computed value into a 32-bit integer the way a truncating cast would, refusing what would overflow.
bool toInt(double v, int& out) {
    // The bounds are exclusive because the cast drops the fraction: -2147483648.9 still becomes
    // -2147483648, while -2147483649 does not fit. The finite test comes first since a NaN would
    // pass both comparisons.
    if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return false;
    out = static_cast<int>(v);
    return true;
}

// Gives one spelling per file, so that "a/../b.tsx" and "b.tsx" compare equal in the check for
// files that include themselves. When the file system reports an error the path is used as it was
// given.
std::string canonical(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

// Keeps a parser on the stack for as long as it lives, which is how fail finds it. It leaves the
// stack before it is freed, so the stack holds no dangling pointer. Nested parses end in reverse
// order, which makes pop_back remove the right entry.
struct ParserScope {
    XML_Parser parser;
    std::vector<void*>& stack;
    ParserScope(XML_Parser p, std::vector<void*>& s) : parser(p), stack(s) { stack.push_back(p); }
    ~ParserScope() {
        stack.pop_back();
        XML_ParserFree(parser);
    }
};

}  // namespace

// ---- CCTMXTilesetInfo -------------------------------------------------------------------------------

void CCTMXTilesetInfo::setTileOffset(const CGPoint& offset) {
    _tileOffset = offset;
    // The anchor is the offset as a fraction of the tile, so the tile size must be set beforehand:
    // an offset of 16 on a tile 64 wide gives 0.25. A side of zero gives 0 instead of a division
    // by zero.
    _tileAnchorPoint = CGPointMake(_tileSize.width != 0 ? offset.x / _tileSize.width : 0,
                                   _tileSize.height != 0 ? offset.y / _tileSize.height : 0);
}

CGRect CCTMXTilesetInfo::rectForGID(uint32_t gid) const {
    gid &= kCCFlippedMask;
    // The GID must not lie below the first GID, or the unsigned subtraction wraps to a huge index.
    // Example with first GID 1, 32 pixel tiles, spacing 1, margin 1 and an image 265 wide: GID 11
    // becomes index 10, there are 8 columns, so row 1 and column 2 give the origin (67, 34).
    gid -= _firstGid;
    const float step = _tileSize.width + static_cast<float>(_spacing);
    // One spacing is added back because no gap follows the last column: (265 - 2 + 1) / 33 is
    // exactly 8, where leaving it out would lose a column.
    const float across = step > 0 ? (_imageSize.width - 2.f * static_cast<float>(_margin) + static_cast<float>(_spacing)) / step : 0;
    // A texture that did not load leaves the image size zero: no column would fit, and the division
    // below needs one.
    const uint32_t columns = across >= 1 ? static_cast<uint32_t>(std::min(across, 65536.f)) : 1u;
    const uint32_t q = gid / columns, r = gid % columns;
    CGRect rect;
    rect.size = _tileSize;
    rect.origin.x = static_cast<float>(r) * (_tileSize.width + static_cast<float>(_spacing)) + static_cast<float>(_margin);
    rect.origin.y = static_cast<float>(q) * (_tileSize.height + static_cast<float>(_spacing)) + static_cast<float>(_margin);
    return rect;
}

// ---- CCTMXLayerInfo ---------------------------------------------------------------------------------

CCTMXLayerInfo::CCTMXLayerInfo() = default;

CCTMXLayerInfo::~CCTMXLayerInfo() {
    // The grid must come from malloc or a relative, as the decoder's buffers do here. Once
    // ownership is given up, the new owner frees it.
    if (_ownTiles) std::free(_tiles);
}

bool CCTMXLayerInfo::init() {
    _properties = NSMutableDictionary::dictionaryWithCapacity(5);
    _ownTiles = true;
    _minGID = 100000;
    _maxGID = 0;
    return true;
}

void CCTMXLayerInfo::setTiles(uint32_t* tiles) {
    // An owned grid that is being replaced is freed, for example when a layer holds two data
    // elements. Setting the same pointer again must not free it, since it is about to be stored.
    if (_ownTiles && _tiles != tiles) std::free(_tiles);
    _tiles = tiles;
}

uint64_t CCTMXLayerInfo::cellCount() const {
    const float w = _layerSize.width, h = _layerSize.height;
    // Written as a negated test so that a NaN side also answers 0. With both sides capped, the
    // conversions below are in range, and the product is formed in 64 bits.
    if (!(w >= 1 && h >= 1 && w <= kTMXMaxMapSide && h <= kTMXMaxMapSide)) return 0;
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
}

// ---- CCTMXObjectGroup -------------------------------------------------------------------------------

bool CCTMXObjectGroup::init() {
    // Both containers are created here and not in the constructor. objectNamed and propertyNamed
    // use them without a null check, so init has to run before either.
    _objects = NSMutableArray::arrayWithCapacity(10);
    _properties = NSMutableDictionary::dictionaryWithCapacity(5);
    return true;
}

NSMutableDictionary* CCTMXObjectGroup::objectNamed(const std::string& name) const {
    for (const auto& o : *_objects) {
        // Entries that are not dictionaries, and objects whose name is missing or not a string,
        // are passed over rather than ending the search.
        auto* dict = dynamic_cast<NSMutableDictionary*>(o.get());
        auto* n = dict ? dynamic_cast<NSString*>(dict->objectForKey("name")) : nullptr;
        if (n && n->isEqualToString(name)) return dict;
    }
    return nullptr;
}

NSObject* CCTMXObjectGroup::propertyNamed(const std::string& name) const { return _properties->objectForKey(name); }

// ---- CCTMXMapInfo -----------------------------------------------------------------------------------

CCTMXMapInfo::CCTMXMapInfo() = default;
CCTMXMapInfo::~CCTMXMapInfo() = default;

CCTMXMapInfo* CCTMXMapInfo::formatWithTMXFile(const std::string& tmxFile) {
    return obelCreate<CCTMXMapInfo>([&](CCTMXMapInfo* m) { return m->initWithTMXFile(tmxFile); });
}

CCTMXMapInfo* CCTMXMapInfo::formatWithXML(const std::string& tmxString, const std::string& resourcePath) {
    return obelCreate<CCTMXMapInfo>([&](CCTMXMapInfo* m) { return m->initWithXML(tmxString, resourcePath); });
}

// Clears everything a previous parse could have left, so it must run before each top-level parse.
// A stale _error alone would make parseXMLData refuse at once, and stale counters would use up the
// new document's limits.
void CCTMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath) {
    _orientation = CCTMXOrientationOrtho;
    _mapSize = CGSizeZero;
    _tileSize = CGSizeZero;
    _layers.clear();
    _layers.reserve(4);
    _tilesets.clear();
    _tilesets.reserve(4);
    _objectGroups.clear();
    _objectGroups.reserve(4);
    _properties = NSMutableDictionary::dictionaryWithCapacity(5);
    _tileProperties.clear();
    _filename = tmxFileName;
    _resources = resourcePath;
    _currentString.clear();
    _currentString.reserve(1024);
    _storingCharacters = false;
    _layerAttribs = TMXLayerAttribNone;
    _parentElement = TMXPropertyNone;
    _parentGID = 0;
    _currentFirstGID = 0;
    _error.clear();
    _openFiles.clear();
    _parsers.clear();
    _depth = 0;
    _elements = 0;
}

bool CCTMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
    internalInit(tmxFile, "");
    return parseXMLFile(_filename);
}

bool CCTMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    internalInit("", resourcePath);
    return parseXMLString(tmxString);
}

std::string CCTMXMapInfo::resolvePath(const std::string& name) const {
    // The folder of the map file, or the resource folder for a map given as text.
    const std::string dataFile = !_filename.empty() ? _filename
                                 : _resources.empty() ? std::string("map.tmx")
                                                      : _resources + "/map.tmx";
    return CCFileUtils::sharedFileUtils()->pathForNameInFile(name, dataFile);
}

void CCTMXMapInfo::fail(const std::string& why) {
    // The first reason is kept, because later failures are usually consequences of it.
    if (_error.empty()) _error = why;
    // An inner tile set parse runs inside a callback of the outer parser, so both must be stopped
    // or the outer one would carry on with half a tile set. XML_FALSE makes the stop final. Expat
    // may still deliver a few callbacks afterwards, which is why the handlers test _error first.
    for (void* p : _parsers) XML_StopParser(static_cast<XML_Parser>(p), XML_FALSE);
}

bool CCTMXMapInfo::countElement() {
    // One budget covers the map and the tile set files it pulls in, as only internalInit resets
    // the counter. Properties are counted once they have a target and a value, so ignored ones
    // cost nothing.
    if (++_elements <= kTMXMaxElements) return true;
    fail("too many elements");
    return false;
}

bool CCTMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename);
    if (path.empty()) {
        fail("cannot find " + xmlFilename);
        return false;
    }
    const std::string key = canonical(path);
    // Only files still being parsed are listed, so two tile set elements may name the same file
    // one after the other. A file that names itself, directly or through another, is found here
    // before it is read again.
    if (std::find(_openFiles.begin(), _openFiles.end(), key) != _openFiles.end()) {
        fail("tile set file refers back to itself: " + xmlFilename);
        return false;
    }
    // The map file itself is the first entry.
    if (static_cast<int>(_openFiles.size()) > kTMXMaxTilesetNesting) {
        fail("tile set files nested too deep");
        return false;
    }
    std::vector<uint8_t> bytes;
    const platform::FileRead r = platform::readFile(path, kTMXMaxFileBytes, bytes);
    if (r != platform::FileRead::Ok) {
        fail(std::string(platform::describe(r)) + ": " + xmlFilename);
        return false;
    }
    // Entered only after a successful read and removed whatever the parse answers, so the list
    // mirrors the chain of open files.
    _openFiles.push_back(key);
    const bool ok = parseXMLData(std::string(bytes.begin(), bytes.end()));
    _openFiles.pop_back();
    return ok;
}

bool CCTMXMapInfo::parseXMLString(const std::string& xmlString) { return parseXMLData(xmlString); }

bool CCTMXMapInfo::parseXMLData(const std::string& data) {
    if (!_error.empty()) return false;
    // XML_Parse takes its length as an int, so this limit must also stay within the range of one.
    if (data.size() > kTMXMaxFileBytes) {
        fail("document too large");
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        fail("out of memory");
        return false;
    }
    // From here each way out of the function unregisters and frees the parser.
    ParserScope scope(parser, _parsers);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(
        parser,
        [](void* self, const XML_Char* name, const XML_Char** attrs) {
            auto* info = static_cast<CCTMXMapInfo*>(self);
            if (!info->_error.empty()) return;
            // The count continues through nested files: a tile set element at depth 2 that names a
            // file puts that file's root at depth 3. Splitting a document over files therefore
            // gains no extra depth.
            if (++info->_depth > kTMXMaxDepth) {
                info->fail("elements nested too deep");
                return;
            }
            Attributes a;
            // Expat passes names and values alternately in one array that ends with a null
            // pointer.
            for (int i = 0; attrs[i] && attrs[i + 1]; i += 2) a.emplace(attrs[i], attrs[i + 1]);
            info->didStartElement(name, a);
        },
        [](void* self, const XML_Char* name) {
            auto* info = static_cast<CCTMXMapInfo*>(self);
            if (!info->_error.empty()) return;
            --info->_depth;
            info->didEndElement(name);
        });
    XML_SetCharacterDataHandler(parser, [](void* self, const XML_Char* s, int len) {
        auto* info = static_cast<CCTMXMapInfo*>(self);
        if (info->_error.empty() && len > 0) info->foundCharacters(s, static_cast<std::size_t>(len));
    });
    // Entity declarations are the road to expansion bombs and outside files: a map needs none.
    XML_SetEntityDeclHandler(parser, [](void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                        const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<CCTMXMapInfo*>(self)->fail("entity declarations are not accepted");
    });
    const int depthBefore = _depth;
    const XML_Status status = XML_Parse(parser, data.data(), static_cast<int>(data.size()), XML_TRUE);
    // After a failure the end handler returns before counting down, so the depth is put back by
    // hand for the enclosing document.
    _depth = depthBefore;
    // A parser stopped by fail also reports an error status. Testing _error keeps the real reason
    // from being replaced by a general message.
    if (status != XML_STATUS_OK && _error.empty()) {
        fail(std::string("malformed XML: ") + XML_ErrorString(XML_GetErrorCode(parser)) + " at line " +
             std::to_string(XML_GetCurrentLineNumber(parser)));
    }
    return _error.empty();
}

void CCTMXMapInfo::didStartElement(const std::string& elementName, const Attributes& a) {
    auto bad = [&](const char* what) { fail(std::string("bad ") + what + " in <" + elementName + ">"); };
    double dx = 0, dy = 0;
    long long ix = 0, iy = 0;

    if (elementName == "map") {
        if (const std::string* o = attribute(a, "orientation")) {
            // An unknown or missing orientation leaves the orthogonal default from internalInit.
            if (*o == "orthogonal") _orientation = CCTMXOrientationOrtho;
            else if (*o == "isometric") _orientation = CCTMXOrientationIso;
            else if (*o == "hexagonal") _orientation = CCTMXOrientationHex;
        }
        if (!integer(a, "width", 0, kTMXMaxMapSide, ix) || !integer(a, "height", 0, kTMXMaxMapSide, iy))
            return bad("map size");
        _mapSize = CGSizeMake(static_cast<float>(ix), static_cast<float>(iy));
        if (!number(a, "tilewidth", 0, kTMXMaxPixels, dx) || !number(a, "tileheight", 0, kTMXMaxPixels, dy))
            return bad("tile size");
        _tileSize = CGSizeMake(static_cast<float>(dx), static_cast<float>(dy));
        _parentElement = TMXPropertyMap;
    } else if (elementName == "tileset") {
        if (const std::string* source = attribute(a, "source")) {
            long long first = 0;
            if (!integer(a, "firstgid", 0, kCCFlippedMask, first)) return bad("firstgid");
            const std::string path = resolvePath(*source);
            if (path.empty()) return fail("tile set file name leaves the map's folder: " + *source);
            // The tile set file does not know where its GIDs start in this map, so the number
            // waits here until the tileset element inside that file picks it up. With firstgid 101
            // in the map, the set read from the file starts at 101.
            _currentFirstGID = static_cast<uint32_t>(first);
            // The result can be ignored, because a failure is already recorded in _error and has
            // stopped this parser too.
            parseXMLFile(path);
            return;
        }
        if (!countElement()) return;
        auto tileset = Ref<CCTMXTilesetInfo>::adopt(new CCTMXTilesetInfo());
        if (const std::string* n = attribute(a, "name")) tileset->setName(*n);
        if (_currentFirstGID != 0) {
            tileset->setFirstGid(_currentFirstGID);
            // Cleared once used, so that the next tile set written directly in the map reads its
            // own firstgid.
            _currentFirstGID = 0;
        } else {
            long long first = 0;
            if (!integer(a, "firstgid", 0, kCCFlippedMask, first)) return bad("firstgid");
            tileset->setFirstGid(static_cast<uint32_t>(first));
        }
        long long spacing = 0, margin = 0;
        if (!integer(a, "spacing", 0, static_cast<long long>(kTMXMaxPixels), spacing) ||
            !integer(a, "margin", 0, static_cast<long long>(kTMXMaxPixels), margin))
            return bad("spacing or margin");
        tileset->setSpacing(static_cast<uint32_t>(spacing));
        tileset->setMargin(static_cast<uint32_t>(margin));
        if (!number(a, "tilewidth", 0, kTMXMaxPixels, dx) || !number(a, "tileheight", 0, kTMXMaxPixels, dy))
            return bad("tile size");
        tileset->setTileSize(CGSizeMake(static_cast<float>(dx), static_cast<float>(dy)));
        // Comes after the tile size because the anchor is derived from it. A later tileoffset
        // element replaces this zero.
        tileset->setTileOffset(CGPointZero);
        _tilesets.push_back(tileset);
    } else if (elementName == "tileoffset") {
        if (_tilesets.empty()) return;
        if (!number(a, "x", -kTMXMaxPixels, kTMXMaxPixels, dx) || !number(a, "y", -kTMXMaxPixels, kTMXMaxPixels, dy))
            return bad("tile offset");
        _tilesets.back()->setTileOffset(CGPointMake(static_cast<float>(dx), static_cast<float>(dy)));
    } else if (elementName == "tile") {
        if (_tilesets.empty() || !countElement()) return;
        long long id = 0;
        const long long first = _tilesets.back()->firstGid();
        // The upper bound leaves room for the first GID, so the sum stays within the mask: it
        // neither overflows 32 bits nor touches the flip bits.
        if (!integer(a, "id", 0, static_cast<long long>(kCCFlippedMask) - first, id)) return bad("tile id");
        _parentGID = static_cast<uint32_t>(first + id);
        // A tile element starts with an empty dictionary, and a repeated id drops the properties
        // stored for it earlier.
        _tileProperties[_parentGID] = NSMutableDictionary::dictionaryWithCapacity(3);
        _parentElement = TMXPropertyTile;
    } else if (elementName == "layer") {
        if (!countElement()) return;
        auto layer = Ref<CCTMXLayerInfo>::adopt(new CCTMXLayerInfo());
        // Creates the property dictionary that property elements write to and makes the info owner
        // of its grid.
        layer->init();
        if (const std::string* n = attribute(a, "name")) layer->setName(*n);
        long long w = 0, h = 0;
        // Both sides are checked before they are multiplied, and the cap on the product bounds the
        // memory a grid can ask for, even when each side alone is acceptable.
        if (!integer(a, "width", 0, kTMXMaxMapSide, w) || !integer(a, "height", 0, kTMXMaxMapSide, h) ||
            static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kTMXMaxLayerCells)
            return bad("layer size");
        layer->setLayerSize(CGSizeMake(static_cast<float>(w), static_cast<float>(h)));
        const std::string* visible = attribute(a, "visible");
        // Only the exact text "0" hides a layer; a missing attribute or other text leaves it
        // visible.
        layer->setVisible(!(visible && *visible == "0"));
        if (const std::string* o = attribute(a, "opacity")) {
            // An opacity of 0.5 gives 127.5 and is stored as 127.
            const double v = NSString::doubleValue(*o) * 255.0;
            // Truncated like a cast, kept inside the byte: more than opaque is opaque.
            layer->setOpacity(static_cast<uint8_t>(std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 255.0));
        } else {
            layer->setOpacity(255);
        }
        if (!integer(a, "x", -kTMXMaxMapSide, kTMXMaxMapSide, ix) || !integer(a, "y", -kTMXMaxMapSide, kTMXMaxMapSide, iy))
            return bad("layer offset");
        layer->setOffset(CGPointMake(static_cast<float>(ix), static_cast<float>(iy)));
        _layers.push_back(layer);
        _parentElement = TMXPropertyLayer;
    } else if (elementName == "objectgroup") {
        if (!countElement()) return;
        auto group = Ref<CCTMXObjectGroup>::adopt(new CCTMXObjectGroup());
        group->init();
        if (const std::string* n = attribute(a, "name")) group->setGroupName(*n);
        if (!number(a, "x", -kTMXMaxMapSide, kTMXMaxMapSide, dx) || !number(a, "y", -kTMXMaxMapSide, kTMXMaxMapSide, dy))
            return bad("group offset");
        // The file gives the offset in tiles and it is stored in pixels: x = 2 with tiles 32 wide
        // becomes 64. The map element must have set the tile size by now.
        group->setPositionOffset(CGPointMake(static_cast<float>(dx) * _tileSize.width,
                                             static_cast<float>(dy) * _tileSize.height));
        _objectGroups.push_back(group);
        _parentElement = TMXPropertyObjectGroup;
    } else if (elementName == "image") {
        if (_tilesets.empty()) return;
        const std::string* source = attribute(a, "source");
        const std::string path = source ? resolvePath(*source) : std::string();
        if (path.empty()) return fail("tile set image name missing or leaving the map's folder");
        _tilesets.back()->setSourceImage(path);
    } else if (elementName == "data") {
        // The compression is a property of each data element: a plain layer after a compressed one is
        // not inflated.
        _layerAttribs = TMXLayerAttribNone;
        const std::string* encoding = attribute(a, "encoding");
        // Text in another encoding is not collected, so such a layer ends up without a grid, and
        // CCTMXTiledMap refuses the map if that layer is visible.
        if (encoding && *encoding == "base64") {
            _layerAttribs |= TMXLayerAttribBase64;
            _storingCharacters = true;
            _currentString.clear();
            if (const std::string* c = attribute(a, "compression")) {
                // Another compression name sets no flag; the bytes are then taken as raw cells and
                // must match the layer's size exactly.
                if (*c == "gzip") _layerAttribs |= TMXLayerAttribGzip;
                else if (*c == "zlib") _layerAttribs |= TMXLayerAttribZlib;
            }
        }
    } else if (elementName == "object") {
        if (_objectGroups.empty() || !countElement()) return;
        CCTMXObjectGroup* group = _objectGroups.back();
        NSMutableDictionary* dict = NSMutableDictionary::dictionaryWithCapacity(10);
        for (const char* key : {"name", "type", "width", "height", "gid"})
            if (const std::string* v = attribute(a, key)) dict->setObject(NSString::stringWithString(*v), key);
        if (attribute(a, "x")) {
            int x = 0;
            // The group offset is added before the fraction is cut, so the sum is truncated once.
            if (!number(a, "x", -1e9, 1e9, dx) || !toInt(dx + group->positionOffset().x, x)) return bad("object x");
            dict->setObject(NSNumber::numberWithInt(x), "x");
        }
        if (attribute(a, "y")) {
            int y = 0, flipped = 0;
            double height = 0;
            // Turns a top edge measured downwards into a bottom edge measured upwards. On a map of
            // 10 rows of 32 pixels, y = 64 and height 32 give 320 - 64 - 32 = 224. A missing
            // height counts as 0.
            if (!number(a, "y", -1e9, 1e9, dy) || !number(a, "height", -1e9, 1e9, height) ||
                !toInt(dy + group->positionOffset().y, y) ||
                !toInt(static_cast<double>(_mapSize.height) * _tileSize.height - y - height, flipped))
                return bad("object y");
            dict->setObject(NSNumber::numberWithInt(flipped), "y");
        }
        group->objects()->addObject(dict);
        _parentElement = TMXPropertyObject;
    } else if (elementName == "property") {
        const std::string* n = attribute(a, "name");
        const std::string* v = attribute(a, "value");
        NSMutableDictionary* target = nullptr;
        // Properties go to the element opened last, not to one named in the property itself.
        // Without a known parent the target stays null and the property is dropped.
        switch (_parentElement) {
            case TMXPropertyMap: target = _properties; break;
            case TMXPropertyLayer: target = _layers.empty() ? nullptr : _layers.back()->properties(); break;
            case TMXPropertyObjectGroup:
                target = _objectGroups.empty() ? nullptr : _objectGroups.back()->properties();
                break;
            case TMXPropertyObject:
                // The cast relies on the object branch above adding nothing but mutable
                // dictionaries to this array.
                if (!_objectGroups.empty() && _objectGroups.back()->objects()->count() > 0)
                    target = static_cast<NSMutableDictionary*>(_objectGroups.back()->objects()->lastObject());
                break;
            case TMXPropertyTile: {
                auto it = _tileProperties.find(_parentGID);
                if (it != _tileProperties.end()) target = it->second;
                break;
            }
            default: break;
        }
        // A property without a value has nothing to store; Foundation would refuse the nil.
        if (!target || !v || !countElement()) return;
        target->setObject(NSString::stringWithString(*v), n ? *n : std::string());
    } else if (elementName == "polygon" || elementName == "polyline") {
        if (_objectGroups.empty() || _objectGroups.back()->objects()->count() == 0) return;
        auto* object = static_cast<NSMutableDictionary*>(_objectGroups.back()->objects()->lastObject());
        const std::string* points = attribute(a, "points");
        // The points stay unparsed text on the latest object, and the key tells a closed shape
        // from an open line.
        object->setObject(NSString::stringWithString(points ? *points : std::string()),
                          elementName == "polygon" ? "polygonPoints" : "polylinePoints");
    }
}

void CCTMXMapInfo::didEndElement(const std::string& elementName) {
    if (elementName == "data" && (_layerAttribs & TMXLayerAttribBase64)) {
        // Collection stops before the early returns below, so no text after this element is added
        // whatever the decoding does.
        _storingCharacters = false;
        if (_layers.empty()) return;
        CCTMXLayerInfo* layer = _layers.back();
        unsigned char* decoded = nullptr;
        const int decodedLength = ccDecodeBase64(reinterpret_cast<const unsigned char*>(_currentString.data()),
                                                 static_cast<unsigned int>(_currentString.size()), &decoded);
        if (decodedLength <= 0 || !decoded) return;
        // Four bytes per cell: a layer of 100 x 100 needs exactly 40000.
        const uint64_t expected = layer->cellCount() * 4u;
        unsigned char* cells = decoded;
        uint64_t length = static_cast<uint64_t>(decodedLength);
        if (_layerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
            unsigned char* inflated = nullptr;
            // The layer's size is the exact size of its data: nothing beyond it is inflated.
            const int n = expected > 0 ? ccInflateWithLimit(decoded, static_cast<unsigned int>(decodedLength),
                                                            &inflated, static_cast<unsigned int>(expected), expected)
                                       : 0;
            // The compressed bytes are no longer needed whether or not inflating worked, so they
            // are freed before the result is checked. From here on, cells is the one buffer to
            // free or hand over.
            std::free(decoded);
            if (n <= 0 || !inflated) return;
            cells = inflated;
            length = static_cast<uint64_t>(n);
        }
        // A wrong size is not a parse error: the layer simply keeps no new grid, and a hidden
        // layer without one does not stop the map from being built.
        if (length != expected) {
            // A grid of another size would be read past its end, or hold cells of another layout.
            std::free(cells);
            _currentString.clear();
            return;
        }
        // Little-endian GIDs, whatever the host.
        auto* tiles = reinterpret_cast<uint32_t*>(cells);
        // Converts in place, which works because each cell is read from the same four bytes it is
        // then written to.
        for (uint64_t i = 0; i < expected / 4; ++i) tiles[i] = platform::readLE32(cells + i * 4);
        // Hands the buffer to the layer info, which frees it from now on, so it must not be freed
        // here as well.
        layer->setTiles(tiles);
        _currentString.clear();
    } else if (elementName == "map" || elementName == "layer" || elementName == "objectgroup" ||
               elementName == "object") {
        // The enclosing element is not restored. Properties of a map or a group therefore have to
        // come before its first layer or object, the order TMX uses.
        _parentElement = TMXPropertyNone;
    }
}

void CCTMXMapInfo::foundCharacters(const char* text, std::size_t length) {
    // Expat may deliver one run of text in several pieces, so they are appended. Outside a base64
    // data element the text, mostly indentation, is dropped.
    if (_storingCharacters) _currentString.append(text, length);
}

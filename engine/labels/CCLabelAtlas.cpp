/*
 * Lays out a string as a row of fixed-size cells from a character map texture. The initialisers
 * form a chain, from descriptor file to map image to texture, and the last one sizes the atlas,
 * stores the first character's code and calls setString. setString makes room, has
 * updateAtlasValues rebuild the quads, and then updates the content size and the number of quads
 * to draw.
 */
#include "labels/CCLabelAtlas.h"

#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "support/CCFileUtils.h"
#include "support/Foundation.h"
#include "support/ccGlobals.h"

CCLabelAtlas::CCLabelAtlas() = default;
CCLabelAtlas::~CCLabelAtlas() = default;

bool CCLabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(fntFile);
    NSDictionary* dict = NSDictionary::dictionaryWithContentsOfFile(path);
    if (!dict) return false;
    // Accepts a number or numeric text. A missing key or another type gives 0, which the size
    // check below rejects for the cell dimensions.
    auto integerOf = [&](const char* key) -> long long {
        NSObject* o = dict->objectForKey(key);
        if (auto* n = dynamic_cast<NSNumber*>(o)) return n->longLongValue();  // NaN reads as 0
        if (auto* s = dynamic_cast<NSString*>(o)) return s->longLongValue();
        return 0;
    };
    auto unsignedOf = [&](const char* key) { return static_cast<unsigned int>(integerOf(key)); };
    // Cell sizes are pixels of the map image: outside 1 … kMaxItemPixels they describe no cell (and a
    // wrapped negative one would overflow the conversion below).
    const long long itemWidth = integerOf("itemWidth"), itemHeight = integerOf("itemHeight");
    if (itemWidth < 1 || itemWidth > kMaxItemPixels || itemHeight < 1 || itemHeight > kMaxItemPixels) return false;
    auto* textureName = dynamic_cast<NSString*>(dict->objectForKey("textureFilename"));
    if (!textureName) return false;
    // The map image lies beside the descriptor; a name that leaves its folder (or the bundle) is refused.
    const std::string mapFile = files->pathForNameInFile(textureName->str(), path);
    if (mapFile.empty()) return false;
    const float f = ccContentScale >= 1 ? ccContentScale : 1.f;
    // Pixels become points, rounded down: 33 pixels at scale 2 give 16. A cell that shrinks to 0
    // makes initWithTexture fail, because no cells can be counted.
    const auto width = static_cast<unsigned int>(static_cast<float>(itemWidth) / f);
    const auto height = static_cast<unsigned int>(static_cast<float>(itemHeight) / f);
    return initWithString(string, mapFile, width, height, unsignedOf("firstChar"));
}

bool CCLabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(charMapFile);
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const std::string& string, CCTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    const auto length = static_cast<unsigned int>(NSString::utf16Length(string));
    if (!initWithTexture(texture, itemWidth, itemHeight, length)) return false;
    // Must precede setString, whose quad building subtracts this code from the characters.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

void CCLabelAtlas::updateAtlasValues() {
    CCTexture2D* texture = _textureAtlas->texture();
    // _itemsPerRow is the divisor for column and row below, so 0 has to stop here.
    if (!texture || _itemsPerRow == 0) return;
    const auto n = static_cast<unsigned int>(NSString::utf16Length(_string));
    const float W = static_cast<float>(texture->pixelsWide());
    const float H = static_cast<float>(texture->pixelsHigh());
    const float f = ccContentScale;
    // Texture coordinates are fractions of the pixel size, so the cell size in points is scaled
    // back to pixels.
    const float iw = static_cast<float>(_itemWidth) * f, ih = static_cast<float>(_itemHeight) * f;
    const ccColor4B c = ccc4(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    for (unsigned int i = 0; i < n; ++i) {
        // The difference is kept modulo 256. With a first code of 48, "7" (55) becomes 7, while a
        // space (32) wraps to 240.
        const auto code = static_cast<uint8_t>(static_cast<unsigned char>(_string[i]) - _mapStartChar);
        // Cells are numbered along the rows: with 4 per row, code 7 is column 3 of row 1.
        const unsigned int column = code % _itemsPerRow;
        const unsigned int row = code / _itemsPerRow;
        // For a 32 pixel cell in a 256 pixel wide texture, column 3 spans 96 / 256 = 0.375 to 0.5.
        const float left = iw * static_cast<float>(column) / W;
        const float right = left + iw / W;
        // Texture rows count downwards from 0, while the vertices below grow upwards, so the tl
        // and tr corners pair the smaller v with height h.
        const float top = ih * static_cast<float>(row) / H;
        const float bottom = top + ih / H;

        ccV3F_C4B_T2F_Quad q;
        q.tl.texCoords = {left, top};
        q.tr.texCoords = {right, top};
        q.bl.texCoords = {left, bottom};
        q.br.texCoords = {right, bottom};
        const auto x = static_cast<float>(static_cast<int>(i * _itemWidth));
        const auto x2 = static_cast<float>(static_cast<int>(i * _itemWidth + _itemWidth));
        const auto h = static_cast<float>(_itemHeight);
        q.bl.vertices = {x, 0, 0};
        q.br.vertices = {x2, 0, 0};
        q.tl.vertices = {x, h, 0};
        q.tr.vertices = {x2, h, 0};
        q.tl.colors = q.tr.colors = q.bl.colors = q.br.colors = c;
        _textureAtlas->updateQuad(&q, i);
    }
}

void CCLabelAtlas::setString(const std::string& text) {
    // Compared by content: two different texts may share a hash value.
    if (_hasString && text == _string) return;
    const auto n = static_cast<unsigned int>(NSString::utf16Length(text));
    // The atlas must grow before updateAtlasValues writes quads up to index n - 1. It is not
    // shrunk for a shorter text.
    if (n > _textureAtlas->capacity()) _textureAtlas->resizeCapacity(n);
    // Stored before the rebuild because updateAtlasValues reads _string, not the argument.
    _string = text;
    _hasString = true;
    updateAtlasValues();
    setContentSize(CGSizeMake(static_cast<float>(n * _itemWidth), static_cast<float>(_itemHeight)));
    // After a shorter text the old quads beyond n remain in the atlas; this count keeps them from
    // being drawn.
    setQuadsToDraw(n);
}

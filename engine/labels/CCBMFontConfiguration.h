// A bitmap font read from its text descriptor (".fnt", the BMFont text format): where each glyph lies
// in the page image, how it sits on the line and how far the pen moves after it, the kerning between
// pairs, the line height and the page image's name. Read once per file name and kept in a process-wide
// cache that the director empties with its other caches.
//
//   CCBMFontConfiguration* c = ccCachedFontConfiguration("fonts/score.fnt");   // nil when unreadable
//   if (const ccBMFontDef* g = c->fontDefForCharacter(u'7')) … g->xAdvance …
//   c->atlasName();                                                              // "fonts/score.png"
//
// Values are taken by position from the "="-separated pieces of each line, so the keys must come in the
// BMFont order. Metrics stay in pixels. Lines with values that cannot be right (a character or kerning
// code outside 0 … 65535, a negative or oversized rectangle, offsets or advances beyond 16 bits) are
// skipped; a page name that is empty, absolute, holds a NUL or climbs out of the bundle is ignored.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/NSObject.h"
#include "support/ccTypes.h"

// One glyph: its character (a UTF-16 code unit), its rectangle in the page image (pixels, origin at the
// top left), its offsets from the pen and the top of the line, and the pen's advance.
struct _BMFontDef {
    uint16_t charID = 0;
    CGRect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};
typedef _BMFontDef ccBMFontDef;

struct _BMFontPadding {
    int left = 0, top = 0, right = 0, bottom = 0;
};
typedef _BMFontPadding ccBMFontPadding;

// The kerning key of a pair: first code in the high 16 bits, second in the low 16.
constexpr uint32_t ccBMFontKerningKey(uint16_t first, uint16_t second) {
    return (static_cast<uint32_t>(first) << 16) | second;
}

class CCBMFontConfiguration : public NSObject {
public:
    // Descriptors larger than this are refused unread (a full CJK font with kerning stays well below).
    static constexpr std::size_t kMaxFileSize = 8u << 20;

    static CCBMFontConfiguration* configurationWithFNTFile(const std::string& fntFile);

    CCBMFontConfiguration();
    ~CCBMFontConfiguration() override;

    bool initWithFNTfile(const std::string& fntFile);
    // Reads the descriptor text directly, as if it had been read from a file of that name (the name only
    // gives the page image its folder). False when the text is not UTF-8.
    bool initWithFNTText(std::string_view text, const std::string& fntFile);

    // The file found through file lookup, read and interpreted; answers the characters of every "char"
    // line in order (UTF-16), or false when the file cannot be read as UTF-8 text.
    bool parseConfigFile(const std::string& fntFile, std::u16string* validCharacters);
    bool parseConfigText(std::string_view text, const std::string& fntFile, std::u16string* validCharacters);

    // The line readers, one line each.
    void parseImageFileName(std::string_view line, const std::string& fntFile);
    void parseCommonArguments(std::string_view line);
    // False when the line's values are out of range (the glyph is skipped).
    bool parseCharacterDefinition(std::string_view line, ccBMFontDef* characterDefinition);
    void parseKerningEntry(std::string_view line);
    // The padding of an "info face" line (the reader itself skips those lines).
    void parseInfoArguments(std::string_view line);

    void purgeFontDefDictionary();
    void purgeKerningDictionary();

    // The glyph of a character, nullptr when the font has none.
    const ccBMFontDef* fontDefForCharacter(uint16_t character) const;
    // The kerning amount of a pair key in pixels; 0 when there is none.
    int kerningAmountForKey(uint32_t key) const;
    bool hasKerning() const { return !_kerningDictionary.empty(); }
    bool characterIsMember(uint16_t character) const { return (*_characterSet)[character]; }
    const std::bitset<65536>& characterSet() const { return *_characterSet; }
    // Number of glyph and kerning lines read (a duplicate counts; its lookup finds the last one).
    unsigned int glyphCount() const { return _glyphLines; }
    unsigned int kerningCount() const { return _kerningLines; }

    // The page image's file name: the descriptor's folder joined with the name of the "page id" line
    // (normalised); empty when the descriptor has none, or none that stays in the bundle.
    const std::string& atlasName() const { return _atlasName; }
    void setAtlasName(const std::string& name) { _atlasName = name; }
    int commonHeight() const { return _commonHeight; }
    const ccBMFontPadding& padding() const { return _padding; }

    std::string description() const override;

private:
    std::unordered_map<uint32_t, int> _kerningDictionary;
    std::unordered_map<uint32_t, ccBMFontDef> _fontDefDictionary;
    std::unique_ptr<std::bitset<65536>> _characterSet;
    unsigned int _glyphLines = 0;
    unsigned int _kerningLines = 0;
    std::string _atlasName;
    ccBMFontPadding _padding;
    int _commonHeight = 0;
};

// The configuration for a descriptor file name from the process-wide cache, read on the first request
// (nil when it cannot be read; a failure is not remembered).
CCBMFontConfiguration* ccCachedFontConfiguration(const std::string& fntFile);
// Empties the cache; labels keep the configurations they hold.
void ccPurgeCachedFontConfigurations();

// A label drawn with a bitmap font: a sprite batch node whose children are one sprite per shown
// character, cut from the font's page image, so the whole label draws in one call and each glyph can be
// moved, tinted or animated like any sprite.
//
//   CCLabelBMFont* l = CCLabelBMFont::labelWithString("1234", "fonts/score.fnt");   // nil: unreadable font
//   l->setString("1235");                  // lays out again, reusing the glyph sprites by index
//   CCLabelBMFont* w = CCLabelBMFont::labelWithString("Loading the levels", "fonts/ui.fnt", 200,
//                                                     kCCTextAlignmentCenter);        // wrapped, centred
//
// The glyph of the character at index i (UTF-16 units of the displayed text) is the child with tag and
// z order i; characters without a glyph (line feeds, characters the font lacks) have none. Sprites left
// over from longer texts stay as hidden children. Colour and opacity cascade to the glyphs.
#pragma once

#include <string>
#include <vector>

#include "labels/CCBMFontConfiguration.h"
#include "labels/CCLabelProtocol.h"
#include "nodes/CCNodeRGBA.h"
#include "sprites/CCSpriteBatchNode.h"

class CCSprite;
class CCSpriteFrame;

class CCLabelBMFont : public CCRGBACascade<CCSpriteBatchNode>, public CCLabelProtocol {
public:
    template <class T = CCLabelBMFont>
    static T* labelWithString(const std::string& string, const std::string& fntFile) {
        return obelCreate<T>([&](T* l) { return l->initWithString(string, fntFile); });
    }
    template <class T = CCLabelBMFont>
    static T* labelWithString(const std::string& string, const std::string& fntFile, float width,
                              CCTextAlignment alignment) {
        return obelCreate<T>([&](T* l) { return l->initWithString(string, fntFile, width, alignment); });
    }
    template <class T = CCLabelBMFont>
    static T* labelWithString(const std::string& string, const std::string& fntFile, float width,
                              CCTextAlignment alignment, CGPoint imageOffset) {
        return obelCreate<T>([&](T* l) { return l->initWithString(string, fntFile, width, alignment, imageOffset); });
    }
    // Empties the configuration cache (the director does this on its purge and its end).
    static void purgeCachedData() { ccPurgeCachedFontConfigurations(); }

    CCLabelBMFont();
    ~CCLabelBMFont() override;

    // No font, no text: an empty texture.
    bool init() override;
    bool initWithString(const std::string& string, const std::string& fntFile);
    bool initWithString(const std::string& string, const std::string& fntFile, float width, CCTextAlignment alignment);
    // False when the descriptor or its page image cannot be read. An empty file name starts without a font.
    bool initWithString(const std::string& string, const std::string& fntFile, float width, CCTextAlignment alignment,
                        CGPoint imageOffset);

    // The displayed text (wrapped), not the one set.
    std::string string() const override { return _string; }
    void setString(const std::string& text) override { setString(text, true); }
    void setCString(const char* text) { setString(text ? std::string(text) : std::string()); }
    // With `updateLabel` the text is what the user set (wrapped and aligned); without, it is shown as it is.
    void setString(const std::string& text, bool updateLabel);

    // Wraps the set text to the width and aligns its lines.
    void updateLabel();
    // Lays out one glyph sprite per character of the displayed text.
    void createFontChars();
    // The kerning of a pair in pixels; 0 without a kerning table or entry.
    int kerningAmountForFirst(uint16_t first, uint16_t second) const;

    float width() const { return _width; }
    void setWidth(float width);
    CCTextAlignment alignment() const { return _alignment; }
    void setAlignment(CCTextAlignment alignment);
    const std::string& fntFile() const { return _fntFile; }
    // Another descriptor: glyphs laid out again with its page image, the opacity folding into their colour as
    // that page's alpha asks (as at init). An unreadable one changes nothing.
    void setFntFile(const std::string& fntFile);
    // Another descriptor without recording its name; the glyph sprites are dropped and made anew (the opacity
    // as setFntFile has it).
    void setFnt(const std::string& fntFile);
    CCBMFontConfiguration* configuration() const { return _configuration.get(); }
    CGPoint imageOffset() const { return _imageOffset; }
    // The glyphs from a frame that shows the font's page inside a larger texture (a sheet the page was packed
    // into, its pixels as they are): the label draws from that texture, its glyphs offset by the frame's
    // place, so they join the draw calls of the sheet's other sprites, and the opacity folds into their colour
    // as that texture's alpha asks. The glyph sprites are made anew. False, changing nothing, without a font or
    // a frame, or for a rotated frame. Another descriptor (setFntFile, setFnt) goes back to its own page, its
    // alpha and the offset given at init.
    bool setPageFrame(CCSpriteFrame* frame);

    void setAnchorPoint(const CGPoint& point) override;

    // Recolouring reaches every glyph (whatever their own cascading), after the label's own value.
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }

private:
    // The glyph sprite of each character index below `length` (the first child with that tag).
    std::vector<CCSprite*> glyphsByTag(std::size_t length, bool visibleOnly) const;
    void hideAllGlyphs();
    // Moves each line's glyphs for centre or right alignment.
    void alignLines();
    // A new atlas on `texture` in place of the glyph sprites (dropped); false, changing nothing, when no
    // atlas can be made. The caller lays the text out again.
    bool replaceGlyphTexture(CCTexture2D* texture);
    // The page image of a configuration through the texture cache; nullptr when it cannot be loaded.
    static CCTexture2D* pageTexture(CCBMFontConfiguration* configuration);

    std::string _string;          // displayed
    std::u16string _string16;     // displayed, in UTF-16 units (indices are tags)
    std::string _initialString;   // as set
    std::string _fntFile;
    float _width = -1;
    CCTextAlignment _alignment = kCCTextAlignmentLeft;
    Ref<CCBMFontConfiguration> _configuration;
    bool _opacityModifyRGB = false;
    CGPoint _imageOffset;
    CGPoint _initImageOffset;  // as given at init, for a descriptor set later
    Ref<CCSprite> _reusedChar;
};

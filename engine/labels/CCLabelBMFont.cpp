/*
 * Shows text as sprites cut from a font's page image. The text as set is kept in _initialString;
 * updateLabel lays it out unwrapped, reads the glyph positions to find where lines must break,
 * lays out the wrapped text, then shifts the lines for alignment. Both layouts go through
 * setString without the update flag and end in createFontChars, which reuses child sprites. A
 * glyph's tag is its index in _string16, so wrapping and alignment must look glyphs up again after
 * each layout. A change of page goes through setFntFile, which keeps the sprites, or through
 * setFnt and setPageFrame, which replace them together with the atlas.
 */
#include "labels/CCLabelBMFont.h"

#include <algorithm>
#include <vector>

#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "support/NSString.h"
#include "support/ccGlobals.h"
#include "support/ccUtils.h"

namespace {

// The platform's newline characters.
bool isNewline(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Blanks and tabs: the tab and the space separators.
bool isWhitespace(char16_t c) {
    return c == u'\t' || c == u' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Newlines do not count as whitespace here, so trimming stops at a line break and never joins two
// lines.
void trimTrailing(std::u16string& s) {
    while (!s.empty() && isWhitespace(s.back())) s.pop_back();
}
void trimLeading(std::u16string& s) {
    // The blanks are counted first and erased together, so the rest of the string moves only once.
    std::size_t n = 0;
    while (n < s.size() && isWhitespace(s[n])) ++n;
    s.erase(0, n);
}

}  // namespace

CCLabelBMFont::CCLabelBMFont() = default;
// Defined here, where CCSprite is a complete type; the header only forward-declares it for its Ref
// member.
CCLabelBMFont::~CCLabelBMFont() = default;

// A width of -1 turns wrapping off, because updateLabel wraps only for a width above zero.
bool CCLabelBMFont::init() { return initWithString("", "", -1, kCCTextAlignmentLeft, CGPointZero); }

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile) {
    return initWithString(string, fntFile, -1, kCCTextAlignmentLeft, CGPointZero);
}

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   CCTextAlignment alignment) {
    return initWithString(string, fntFile, width, alignment, CGPointZero);
}

// Returns nullptr for a configuration that names no image, without asking the cache. Callers treat
// that like an image that failed to load, so a font without a page is refused.
CCTexture2D* CCLabelBMFont::pageTexture(CCBMFontConfiguration* configuration) {
    // The lookup behind the texture cache finds only regular files inside the bundle.
    const std::string& name = configuration->atlasName();
    return name.empty() ? nullptr : CCTextureCache::sharedTextureCache()->addImage(name);
}

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   CCTextAlignment alignment, CGPoint imageOffset) {
    CCBMFontConfiguration* configuration = nullptr;
    CCTexture2D* texture = nullptr;
    if (!fntFile.empty()) {
        configuration = ccCachedFontConfiguration(fntFile);
        if (!configuration) return false;
        // A font whose page image is missing cannot show anything: refused like an unreadable descriptor.
        texture = pageTexture(configuration);
        if (!texture) {
            platform::systemLogf("CCLabelBMFont: page image '%s' of '%s' cannot be loaded",
                         configuration->atlasName().c_str(), fntFile.c_str());
            return false;
        }
        _fntFile = fntFile;
    } else {
        // Without a font the batch node still gets a texture object to hold. _configuration then
        // stays null, and createFontChars returns before it needs any glyph.
        texture = obelCreate<CCTexture2D>();
    }
    // Room for one quad per UTF-16 unit, the most glyphs the text can need, capped for very long
    // texts: 5 units ask for 5 quads, 20000 units for 16384.
    const auto capacity = static_cast<unsigned int>(std::min<std::size_t>(NSString::utf16Length(string), 16384));
    if (!CCSpriteBatchNode::initWithTexture(texture, capacity)) return false;
    _configuration = configuration;
    _width = width;
    _alignment = alignment;
    _displayedOpacity = _realOpacity = 255;
    _displayedColor = _realColor = ccWHITE;
    _cascadeOpacityEnabled = _cascadeColorEnabled = true;
    _contentSize = CGSizeZero;
    _opacityModifyRGB = texture && texture->hasPremultipliedAlpha();
    // Called on CCNode directly to pass by this class's override, which would also lay out glyphs.
    // The layout belongs to the setString at the end.
    CCNode::setAnchorPoint(ccp(0.5f, 0.5f));
    _imageOffset = _initImageOffset = imageOffset;
    _reusedChar = Ref<CCSprite>::adopt(new CCSprite());
    _reusedChar->initWithTexture(texture, CGRectZero, false);
    _reusedChar->setBatchNode(this);
    // Must come last: the layout reads the configuration, width, alignment, image offset and
    // colours stored above.
    setString(string, true);
    return true;
}

// With the flag set, the text becomes the source for wrapping, and updateLabel calls back here
// with the flag clear to fill _string and _string16. The second form never calls updateLabel,
// which ends the recursion.
void CCLabelBMFont::setString(const std::string& text, bool update) {
    if (update) {
        _initialString = text;
        hideAllGlyphs();
        updateLabel();
        return;
    }
    _string = text;
    _string16 = NSString::utf16FromUTF8(text);
    // Everything is hidden first, and createFontChars shows again just the sprites it uses. Going
    // from "1234" to "12" leaves the children tagged 2 and 3 hidden.
    hideAllGlyphs();
    createFontChars();
}

void CCLabelBMFont::hideAllGlyphs() {
    for (unsigned int i = 0; i < childrenCount(); ++i) childAt(i)->setVisible(false);
}

// One pass over the children builds a table from character index to sprite, with nullptr where
// there is none. Reuse asks for hidden sprites too; wrapping and alignment ask for visible ones
// only, or leftovers of longer texts would be measured as part of this one.
std::vector<CCSprite*> CCLabelBMFont::glyphsByTag(std::size_t length, bool visibleOnly) const {
    std::vector<CCSprite*> glyphs(length, nullptr);
    for (unsigned int j = 0; j < childrenCount(); ++j) {
        auto* sprite = dynamic_cast<CCSprite*>(childAt(j));
        if (!sprite || (visibleOnly && !sprite->visible()) || sprite->tag() < 0) continue;
        const auto tag = static_cast<std::size_t>(sprite->tag());
        if (tag < length && !glyphs[tag]) glyphs[tag] = sprite;
    }
    return glyphs;
}

// The order of the pair matters, since the key is built from the first and the second character in
// turn.
int CCLabelBMFont::kerningAmountForFirst(uint16_t first, uint16_t second) const {
    if (!_configuration || !_configuration->hasKerning()) return 0;
    return _configuration->kerningAmountForKey(ccBMFontKerningKey(first, second));
}

// Pen positions are kept in whole pixels and divided by the content scale only when handed to a
// sprite or to the content size. This keeps rounding from building up along a line.
void CCLabelBMFont::createFontChars() {
    if (_string16.empty() || !_configuration) return;
    const float s = ccContentScale;
    const long long lineHeight = _configuration->commonHeight();
    const std::size_t length = _string16.size();

    // A trailing line feed opens no line.
    long long lines = 1;
    // The loop stops before the last unit: "A\nB" counts two lines, "A\n" one.
    for (std::size_t i = 0; i + 1 < length; ++i)
        if (_string16[i] == u'\n') ++lines;
    const long long totalHeight = lineHeight * lines;
    // Y grows upward, so the first line gets the highest base. With a line height of 20 and three
    // lines, nextY runs 40, 20, 0.
    long long nextX = 0, nextY = totalHeight - lineHeight, longestLine = 0;
    char16_t previous = 0xFFFF;  // no kerning before the first glyph
    const ccBMFontDef* last = nullptr;
    CCTexture2D* texture = _textureAtlas->texture();
    std::vector<CCSprite*> glyphs = glyphsByTag(length, false);  // reused across texts

    for (std::size_t i = 0; i < length; ++i) {
        const char16_t c = _string16[i];
        if (c == u'\n') {
            // The previous character is kept: a kerning pair may span the break.
            nextX = 0;
            nextY -= lineHeight;
            continue;
        }
        if (!_configuration->characterIsMember(c)) continue;
        const ccBMFontDef* def = _configuration->fontDefForCharacter(c);
        if (!def) continue;
        const int kerning = kerningAmountForFirst(previous, c);
        // The descriptor's pixels become points, then the offset, already in points, moves the
        // rectangle to where the page lies in the texture. At scale 2 with an x offset of 100, a
        // glyph at pixel 30 is cut from 115.
        const CGRect rect = CGRectMake(def->rect.origin.x / s + _imageOffset.x, def->rect.origin.y / s + _imageOffset.y,
                                       def->rect.size.width / s, def->rect.size.height / s);
        // The index serves as tag and z order; the clamp keeps the conversion to int in range.
        const int tag = static_cast<int>(std::min<std::size_t>(i, INT32_MAX));
        CCSprite* sprite = glyphs[i];
        if (!sprite) {
            sprite = CCSprite::spriteWithTexture(texture, rect);
            if (!sprite) continue;
            addChild(sprite, tag, tag);
            // Colour first: opacity may fold into it.
            sprite->setOpacityModifyRGB(_opacityModifyRGB);
            sprite->updateDisplayedColor(_displayedColor);
            sprite->updateDisplayedOpacity(_displayedOpacity);
        } else {
            sprite->setVisible(true);
        }
        // Needed for reused sprites, as the character at this index may have changed since the
        // last layout.
        sprite->setTextureRect(rect, false, rect.size);

        // A sprite is placed by its centre, hence the half sizes. yOffset counts down from the top
        // of the line: with nextY 0, line height 20, yOffset 4 and a glyph 10 high, the top is at
        // 16 and the centre at 11.
        const float x = static_cast<float>(nextX + def->xOffset + kerning) + def->rect.size.width * 0.5f;
        const float y = static_cast<float>(nextY + (lineHeight - def->yOffset)) - def->rect.size.height * 0.5f;
        sprite->setPosition(ccp(x / s, y / s));

        nextX += def->xAdvance + kerning;
        previous = c;
        longestLine = std::max(longestLine, nextX);
        last = def;
    }

    float width = static_cast<float>(longestLine);
    // The pen total counts advances, not ink. If the last glyph is 11 wide but advances 8, the
    // missing 3 are added so that it does not stick out of the content size.
    if (last && last->xAdvance < last->rect.size.width) width += last->rect.size.width - last->xAdvance;
    setContentSize(CGSizeMake(width / s, static_cast<float>(totalHeight) / s));
}

// Starts again from the text as set, so breaks added for an earlier width vanish when the width
// changes. The first layout is unwrapped and serves to measure the words.
void CCLabelBMFont::updateLabel() {
    setString(_initialString, false);

    if (_width > 0) {
        // A reference to _string16 itself, valid only until the setString after the loop replaces
        // it.
        const std::u16string& text = _string16;
        const std::size_t length = text.size();
        // The shown glyph of each character, by its index (= tag).
        const std::vector<CCSprite*> glyphs = glyphsByTag(length, true);

        // Words never break inside: when a character of a word ends beyond the width from the line's start,
        // a line feed goes before the word, and the line starts again at the word's start.
        std::u16string wrapped, word;
        bool wordOpen = false, lineOpen = false;
        float wordStart = 0, lineStart = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const char16_t c = text[i];
            CCSprite* sprite = glyphs[i];
            if (!sprite) {
                // No glyph: a line feed ends the word and the line; a blank ends the word; any other character
                // takes no room and stays in its word.
                if (isNewline(c)) {
                    // The pending word must be moved to the output before the line feed, or it
                    // would land on the next line.
                    trimLeading(word);
                    trimTrailing(word);
                    wrapped += word;
                    wrapped += c;
                    word.clear();
                    wordOpen = lineOpen = false;
                } else if (isWhitespace(c)) {
                    wrapped += word;
                    wrapped += c;
                    word.clear();
                    wordOpen = false;
                } else {
                    word += c;
                }
                continue;
            }
            const float half = sprite->contentSize().width / 2;
            const float left = sprite->position().x - half, right = sprite->position().x + half;
            if (!wordOpen) {
                wordStart = left;
                wordOpen = true;
            }
            if (!lineOpen) {
                // After a break the word is still open, so the new line is measured from the start
                // of that word and not from the current glyph.
                lineStart = wordStart;
                lineOpen = true;
            }
            // A blank closes its word and skips the width test, so a blank alone never causes a
            // break.
            if (isWhitespace(c)) {
                wrapped += word;
                wrapped += c;
                word.clear();
                wordOpen = false;
                continue;
            }
            word += c;
            // With width 100 and a line from 0, a word spanning 80 to 120 breaks at its first
            // glyph ending past 100. The line feed goes before the word, the next glyph sets
            // lineStart to 80, and the word's end then measures 40.
            if (right - lineStart > _width) {
                // The blank before the break goes, so it cannot count as the line's right edge in
                // alignLines.
                trimTrailing(wrapped);
                trimLeading(wrapped);
                wrapped += u'\n';
                lineOpen = false;
            }
        }
        // The last word has no blank after it to flush it, so it is appended here.
        setString(NSString::utf8FromUTF16(wrapped + word), false);
    }

    if (_alignment != kCCTextAlignmentLeft) alignLines();
}

void CCLabelBMFont::alignLines() {
    const std::u16string& text = _string16;
    const std::size_t length = text.size();
    const std::vector<CCSprite*> glyphs = glyphsByTag(length, true);
    const float labelWidth = contentSize().width;
    std::size_t lineStart = 0;
    // The bound is inclusive so that an empty last line is visited too; lineStart then passes
    // length and the loop ends.
    while (lineStart <= length) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < length && !isNewline(text[lineEnd])) ++lineEnd;
        // The line's right edge: its last shown glyph (a trailing character without a glyph takes no room).
        int rightEdge = 0;
        for (std::size_t k = lineEnd; k > lineStart; --k) {
            if (CCSprite* last = glyphs[k - 1]) {
                // The edge is cut to a whole number, and halved as an integer for centring. With a
                // label 100 wide and an edge at 41, centring moves the line by 50 - 20 = 30, right
                // alignment by 59.
                rightEdge = ccTruncToInt(static_cast<double>(last->position().x) + last->contentSize().width / 2.0);
                break;
            }
        }
        float move = 0;
        if (_alignment == kCCTextAlignmentCenter)
            move = labelWidth * 0.5f - static_cast<float>(rightEdge / 2);
        else if (_alignment == kCCTextAlignmentRight)
            move = labelWidth - static_cast<float>(rightEdge);
        if (move != 0) {
            for (std::size_t k = lineStart; k < lineEnd; ++k)
                if (CCSprite* g = glyphs[k]) g->setPosition(ccp(g->position().x + move, g->position().y));
        }
        lineStart = lineEnd + 1;
    }
}

// Zero or a negative width turns wrapping off, and the text falls back to its own line breaks.
void CCLabelBMFont::setWidth(float width) {
    _width = width;
    updateLabel();
}

void CCLabelBMFont::setAlignment(CCTextAlignment alignment) {
    _alignment = alignment;
    updateLabel();
}

void CCLabelBMFont::setAnchorPoint(const CGPoint& point) {
    if (point == _anchorPoint) return;
    CCSpriteBatchNode::setAnchorPoint(point);
    createFontChars();
}

void CCLabelBMFont::setFntFile(const std::string& fntFile) {
    if (fntFile == _fntFile) return;
    // Both the descriptor and its page are loaded before any member changes, so a failure leaves
    // the label on its old font.
    CCBMFontConfiguration* configuration = ccCachedFontConfiguration(fntFile);
    CCTexture2D* texture = configuration ? pageTexture(configuration) : nullptr;
    if (!texture) return;
    _fntFile = fntFile;
    _configuration = configuration;
    _imageOffset = _initImageOffset;
    setTexture(texture);
    // A sheet's frame may have left the glyphs with the sheet's alpha: the page's again, on the kept glyphs too.
    setOpacityModifyRGB(texture->hasPremultipliedAlpha());
    createFontChars();
}

void CCLabelBMFont::setFnt(const std::string& fntFile) {
    CCBMFontConfiguration* configuration = ccCachedFontConfiguration(fntFile);
    CCTexture2D* texture = configuration ? pageTexture(configuration) : nullptr;
    if (!texture) return;
    // The atlas is swapped before the configuration is stored; if that fails, the old glyph
    // rectangles still match the old page.
    if (!replaceGlyphTexture(texture)) return;
    _configuration = configuration;
    _imageOffset = _initImageOffset;
    _opacityModifyRGB = texture->hasPremultipliedAlpha();  // the glyphs, made anew, take it
    createFontChars();
}

bool CCLabelBMFont::setPageFrame(CCSpriteFrame* frame) {
    CCTexture2D* texture = frame ? frame->texture() : nullptr;
    // A rotated frame is refused because glyph rectangles are only shifted by the offset, never
    // turned.
    if (!_configuration || !texture || frame->rotated()) return false;
    const CGRect r = frame->rectInPixels();
    if (!replaceGlyphTexture(texture)) return false;
    // From pixels to points, as createFontChars adds it to rectangles in points: a frame at pixel
    // 200 gives 100 at scale 2.
    _imageOffset = ccp(r.origin.x / ccContentScale, r.origin.y / ccContentScale);
    _opacityModifyRGB = texture->hasPremultipliedAlpha();
    updateLabel();  // wrapped and aligned again, from the frame
    return true;
}

bool CCLabelBMFont::replaceGlyphTexture(CCTexture2D* texture) {
    const auto capacity = static_cast<unsigned int>(std::min<std::size_t>(_string16.size(), 16384));
    // Made before anything is dropped, so a failure leaves the present glyphs and atlas in use.
    // The children are then removed while their own atlas is still in place.
    CCTextureAtlas* atlas = CCTextureAtlas::textureAtlasWithTexture(texture, capacity);
    if (!atlas) return false;
    // The old glyphs are dropped (detached properly), to be made anew on the new page.
    removeAllChildrenWithCleanup(true);
    setTextureAtlas(atlas);
    updateBlendFunc();
    return true;
}

// Computed from _realColor rather than from the last displayed value, so repeated calls do not
// compound. Glyphs created later take the stored result in createFontChars.
void CCLabelBMFont::updateDisplayedColor(const ccColor3B& parentColor) {
    _displayedColor.r = combine(parentColor.r, _realColor.r);
    _displayedColor.g = combine(parentColor.g, _realColor.g);
    _displayedColor.b = combine(parentColor.b, _realColor.b);
    for (unsigned int i = 0; i < childrenCount(); ++i)
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(childAt(i))) c->updateDisplayedColor(_displayedColor);
}

void CCLabelBMFont::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = combine(parentOpacity, _realOpacity);
    for (unsigned int i = 0; i < childrenCount(); ++i)
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(childAt(i))) c->updateDisplayedOpacity(_displayedOpacity);
}

void CCLabelBMFont::setOpacityModifyRGB(bool value) {
    // Stored as well as passed on, because createFontChars gives this value to glyphs it creates
    // later.
    _opacityModifyRGB = value;
    for (unsigned int i = 0; i < childrenCount(); ++i)
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(childAt(i))) c->setOpacityModifyRGB(value);
}

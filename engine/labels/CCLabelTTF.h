// A label in a system font: a sprite whose texture is the text drawn by the platform's text renderer,
// drawn anew whenever the text or a font setting really changes.
//
//   CCLabelTTF* l = CCLabelTTF::labelWithString("Score 0", "Arial", 20);        // sized to the text
//   CCLabelTTF* b = CCLabelTTF::labelWithString("Long text", "Arial", 14, CGSizeMake(200, 50),
//                                               kCCTextAlignmentCenter);        // boxed: content 200 × 50
//   l->setString("Score 10");                                                   // renders again
//   l->enableStrokeWithColor(ccc3(0, 0, 0), 2, true);                           // coloured path
//
// Font names are the platform's (mapped to installed fonts through the text renderer's alias table); a
// name ending in ".ttf" (any case) is a font file in the bundle, registered for the process and then used
// under its file name without the extension. Sizes, boxes and outline widths are in points; the texture
// is rendered in pixels at the content scale. An unknown font renders nothing and the label keeps what it
// showed before.
#pragma once

#include <string>

#include "labels/CCFontDefinition.h"
#include "labels/CCLabelProtocol.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, const std::string& fontName, float fontSize) {
        return obelCreate<T>([&](T* l) { return l->initWithString(string, fontName, fontSize); });
    }
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                              CGSize dimensions, CCTextAlignment hAlignment) {
        return obelCreate<T>([&](T* l) { return l->initWithString(string, fontName, fontSize, dimensions, hAlignment); });
    }
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                              CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
        return obelCreate<T>(
            [&](T* l) { return l->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment); });
    }
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                              CGSize dimensions, CCTextAlignment hAlignment, CCLineBreakMode lineBreakMode) {
        return obelCreate<T>(
            [&](T* l) { return l->initWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode); });
    }
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                              CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                              CCLineBreakMode lineBreakMode) {
        return obelCreate<T>([&](T* l) {
            return l->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
        });
    }
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, CCFontDefinition* definition) {
        return obelCreate<T>([&](T* l) { return l->initWithString(string, definition); });
    }
    // Older forms: the box and alignment before the font.
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                              const std::string& fontName, float fontSize) {
        return labelWithString<T>(string, fontName, fontSize, dimensions, hAlignment);
    }
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                              CCLineBreakMode lineBreakMode, const std::string& fontName, float fontSize) {
        return labelWithString<T>(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
    }
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                              CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode,
                              const std::string& fontName, float fontSize) {
        return labelWithString<T>(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
    }
    template <class T = CCLabelTTF>
    static T* labelWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                              CCVerticalTextAlignment vAlignment, const std::string& fontName, float fontSize) {
        return labelWithString<T>(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
    }

    CCLabelTTF();
    ~CCLabelTTF() override;

    // An empty text in "Helvetica" at 12 points.
    bool init() override;
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                        CCTextAlignment hAlignment);
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                        CCTextAlignment hAlignment, CCLineBreakMode lineBreakMode);
    // The designated initialiser.
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode);
    // Every setting from the definition; its font name is used as it is (no ".ttf" resolution).
    bool initWithString(const std::string& string, CCFontDefinition* definition);
    // Older forms.
    bool initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                        const std::string& fontName, float fontSize) {
        return initWithString(string, fontName, fontSize, dimensions, hAlignment);
    }
    bool initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                        CCLineBreakMode lineBreakMode, const std::string& fontName, float fontSize) {
        return initWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
    }

    // Renders again only when the text differs from the current one (compared as text).
    void setString(const std::string& text) override;
    std::string string() const override { return _string; }

    // A ".ttf" file name registered and turned into its font name; any other name unchanged.
    std::string getFontName(const std::string& fontName);

    const std::string& fontName() const { return _fontName; }
    void setFontName(const std::string& fontName);
    float fontSize() const { return _fontSize; }
    void setFontSize(float fontSize);
    CGSize dimensions() const { return _dimensions; }
    void setDimensions(CGSize dimensions);
    CCTextAlignment horizontalAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCVerticalTextAlignment verticalAlignment() const { return _vAlignment; }
    void setVerticalAlignment(CCVerticalTextAlignment alignment);
    CCLineBreakMode lineBreakMode() const { return _lineBreakMode; }

    // Renders the text into a new texture and shows it; false (and nothing changed) when the renderer
    // gives no texture.
    bool updateTexture();

    // Shadow, outline and fill colour: stored at once, rendered only when `updateImage` is true (and
    // something changed).
    void enableShadowWithOffset(CGSize offset, float opacity, float blur, bool updateImage);
    void disableShadowAndUpdateImage(bool updateImage);
    void enableStrokeWithColor(ccColor3B color, float size, bool updateImage);
    void disableStrokeAndUpdateImage(bool updateImage);
    void setFontFillColor(ccColor3B color, bool updateImage);
    bool shadowEnabled() const { return _shadowEnabled; }
    CGSize shadowOffset() const { return _shadowOffset; }
    float shadowOpacity() const { return _shadowOpacity; }
    float shadowBlur() const { return _shadowBlur; }
    bool strokeEnabled() const { return _strokeEnabled; }
    ccColor3B strokeColor() const { return _strokeColor; }
    float strokeSize() const { return _strokeSize; }
    ccColor3B fontFillColor() const { return _textFillColor; }

    // The settings as a new autoreleased definition; sizes in pixels when `adjustForResolution`.
    CCFontDefinition* prepareFontDefinitionAndAdjustForResolution(bool adjustForResolution);
    CCFontDefinition* getFontDefinition() { return prepareFontDefinitionAndAdjustForResolution(false); }
    void setFontDefinition(CCFontDefinition* definition);

    std::string description() const override;

private:
    void applyFontDefinition(CCFontDefinition* definition);
    // Renders again after a setting changed, when there is a text to render.
    void updateTextureIfText();

    CGSize _dimensions;
    CCTextAlignment _hAlignment = kCCTextAlignmentLeft;
    CCVerticalTextAlignment _vAlignment = kCCVerticalTextAlignmentTop;
    std::string _fontName;
    float _fontSize = 0;
    CCLineBreakMode _lineBreakMode = kCCLineBreakModeWordWrap;
    std::string _string;
    bool _hasString = false;  // a text was set (an empty one included)
    bool _shadowEnabled = false;
    float _shadowOpacity = 0;
    float _shadowBlur = 0;
    CGSize _shadowOffset;
    bool _strokeEnabled = false;
    ccColor3B _strokeColor = ccc3(0, 0, 0);
    float _strokeSize = 0;
    ccColor3B _textFillColor = ccc3(0, 0, 0);
};

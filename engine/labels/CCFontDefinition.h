// Every setting of a system-font text in one value object: font, size, box, alignments, line break, fill
// colour, shadow and stroke. Labels fill one in and hand it to CCTexture2D::initWithString(text, def),
// which refuses a definition whose box, stroke size or shadow blur is NaN, negative or above 16384
// pixels, or whose shadow offset is NaN or beyond ±16384 (the numbers become pixel counts).
//
//   auto* def = obelCreate<CCFontDefinition>([](CCFontDefinition* d) { return d->initWithFontName("Arial", 20); });
//   def->enableStroke(true); def->setStrokeSize(2);
#pragma once

#include <string>

#include "support/NSObject.h"
#include "support/ccTypes.h"

struct _ccFontShadow {
    bool m_shadowEnabled = false;
    CGSize m_shadowOffset;
    float m_shadowBlur = 0;
    float m_shadowOpacity = 0;
};
typedef _ccFontShadow ccFontShadow;

struct _ccFontStroke {
    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor;
    float m_strokeSize = 0;
};
typedef _ccFontStroke ccFontStroke;

class CCFontDefinition : public NSObject {
public:
    bool init() override;
    bool initWithFontName(const std::string& name, int fontSize);

    // A label's float size (pixels) as the definition's whole size, truncated. NaN, sizes below 1 and
    // sizes beyond the largest font (platform::kMaxFontSize) give 0, which no font is found for.
    static int truncatedFontSize(float size);

    void enableShadow(bool enable) { _shadow.m_shadowEnabled = enable; }
    bool shadowEnabled() const { return _shadow.m_shadowEnabled; }
    void setShadowOffset(CGSize offset) { _shadow.m_shadowOffset = offset; }
    CGSize shadowOffset() const { return _shadow.m_shadowOffset; }
    void setShadowBlur(float blur) { _shadow.m_shadowBlur = blur; }
    float shadowBlur() const { return _shadow.m_shadowBlur; }
    void enableStroke(bool enable) { _stroke.m_strokeEnabled = enable; }
    bool strokeEnabled() const { return _stroke.m_strokeEnabled; }
    void setStrokeSize(float size) { _stroke.m_strokeSize = size; }
    float strokeSize() const { return _stroke.m_strokeSize; }
    void setStrokeColor(ccColor3B color) { _stroke.m_strokeColor = color; }
    ccColor3B strokeColor() const { return _stroke.m_strokeColor; }
    const std::string& fontName() const { return _fontName; }
    void setFontName(const std::string& name) { _fontName = name; }
    int fontSize() const { return _fontSize; }
    void setFontSize(int size) { _fontSize = size; }
    int alignment() const { return _alignment; }
    void setAlignment(int a) { _alignment = a; }
    int vertAlignment() const { return _vertAlignment; }
    void setVertAlignment(int a) { _vertAlignment = a; }
    int lineBreakMode() const { return _lineBreakMode; }
    void setLineBreakMode(int m) { _lineBreakMode = m; }
    CGSize dimensions() const { return _dimensions; }
    void setDimensions(CGSize d) { _dimensions = d; }
    ccColor3B fontFillColor() const { return _fontFillColor; }
    void setFontFillColor(ccColor3B c) { _fontFillColor = c; }

private:
    std::string _fontName;
    int _fontSize = 0;
    int _alignment = 0;
    int _vertAlignment = 0;
    int _lineBreakMode = 0;
    CGSize _dimensions;
    ccColor3B _fontFillColor;
    ccFontShadow _shadow;
    ccFontStroke _stroke;
};

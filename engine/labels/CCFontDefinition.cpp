#include "labels/CCFontDefinition.h"

bool CCFontDefinition::init() {
    _fontName.clear();
    return NSObject::init();
}

bool CCFontDefinition::initWithFontName(const std::string& name, int fontSize) {
    if (!init()) return false;
    _fontName = name;
    _fontSize = fontSize;
    _alignment = 0;
    _vertAlignment = 0;
    _lineBreakMode = 0;
    _dimensions = CGSizeZero;
    _fontFillColor = ccc3(0, 0, 0);
    _shadow = ccFontShadow{};
    _stroke = ccFontStroke{};
    return true;
}

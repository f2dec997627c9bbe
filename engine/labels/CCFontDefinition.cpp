/*
 * Truncates font sizes to whole numbers within the supported range and resets a font definition to
 * known defaults.
 */
#include "labels/CCFontDefinition.h"

#include "platform/TextRenderer.h"

int CCFontDefinition::truncatedFontSize(float size) {
    if (!(size >= 1 && size <= platform::kMaxFontSize)) return 0;  // NaN fails both comparisons
    return static_cast<int>(size);
}

bool CCFontDefinition::init() {
    _fontName.clear();
    return NSObject::init();
}

bool CCFontDefinition::initWithFontName(const std::string& name, int fontSize) {
    if (!init()) return false;
    _fontName = name;
    _fontSize = fontSize;
    // Resetting the remaining fields keeps settings from an earlier use out of a definition that
    // is initialised again.
    _alignment = 0;
    _vertAlignment = 0;
    _lineBreakMode = 0;
    _dimensions = CGSizeZero;
    _fontFillColor = ccc3(0, 0, 0);
    _shadow = ccFontShadow{};
    _stroke = ccFontStroke{};
    return true;
}

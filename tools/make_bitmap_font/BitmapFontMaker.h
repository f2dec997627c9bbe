// Draws a bitmap font from an installed font with Pango and Cairo: every glyph of a set, with an optional
// gradient fill, outline and shadow, packed into one page image, plus its text descriptor (the BMFont
// text form the engine's bitmap-font labels read), with the kerning of every pair the font kerns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmfont {

struct Colour {
    double r = 1, g = 1, b = 1, a = 1;
};

struct Options {
    std::string font;             // a name as the game names fonts ("Arial") or an installed family
    float size = 0;               // pixel size of the em
    std::u32string characters;    // the glyph set, in order
    Colour fill;                  // top of the glyphs
    bool gradient = false;        // fill from `fill` at the top to `fillBottom` at the bottom
    Colour fillBottom;
    float outlineWidth = 0;       // pixels; 0: none
    Colour outline{0, 0, 0, 1};
    bool shadow = false;
    Colour shadowColour{0, 0, 0, 0.6};
    int shadowDX = 2, shadowDY = 2;  // pixels, y going down
    int padding = 1;              // empty pixels around every glyph
    int maxPageSide = 4096;
    bool kerning = true;
};

struct Glyph {
    char32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
};

struct Kerning {
    char32_t first = 0, second = 0;
    int amount = 0;
};

struct Font {
    std::string face;
    int size = 0;
    bool bold = false, italic = false;
    int lineHeight = 0, base = 0;
    int pageWidth = 0, pageHeight = 0;
    std::vector<Glyph> glyphs;
    std::vector<Kerning> kernings;
    std::vector<uint8_t> pagePNG;  // the page image as PNG bytes
};

// Draws the font; false with a message when the font is unknown or the glyphs do not fit a page.
bool make(const Options& options, Font* font, std::string* error);

// The descriptor text for a font whose page image is stored as `pageFile` (beside the descriptor).
std::string descriptor(const Font& font, const std::string& pageFile);

// Printable ASCII, 32 … 126.
std::u32string asciiCharacters();
// The code points of UTF-8 text; false when it is not UTF-8.
bool decodeUTF8(const std::string& text, std::u32string* out);

}  // namespace bmfont

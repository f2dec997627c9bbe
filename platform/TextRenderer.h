// Text drawn with Pango and Cairo over fontconfig: the platform's fonts by name, measuring with a width
// limit and wrapping, the six line-break modes, horizontal alignment, stroke and shadow.
//
// Usage:
//   auto font = platform::Font::named("Arial", 20);            // nullptr when no such font is known
//   platform::TextSize s = platform::measureText("Hello", *font, 0, 0, platform::LineBreakMode::WordWrap);
//   platform::TextBitmap bmp(128, 32, platform::TextBitmap::Kind::Coverage);
//   platform::drawText(bmp, "Hello", *font, {0, 0, 128, 32}, platform::TextHAlign::Center,
//                      platform::LineBreakMode::WordWrap, {});
//
// Coordinates are pixels with the origin at the top-left of the bitmap, y going down. Font sizes are pixel
// sizes of the em. The game's font names map to installed fonts through one alias table (fontAliases());
// glyphs missing from the chosen font (Chinese text) come from fontconfig's fallback (WenQuanYi Micro Hei).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _PangoLayout;
struct _cairo;

namespace platform {

enum class LineBreakMode { WordWrap = 0, CharacterWrap = 1, Clip = 2, TruncateHead = 3, TruncateTail = 4, TruncateMiddle = 5 };
enum class TextHAlign { Left = 0, Center = 1, Right = 2 };

struct FontAlias {
    const char* name;    // as the game names it (compared without regard to case)
    const char* family;  // installed family
    bool bold;
    bool italic;
};
// The documented table of names the game uses and the installed fonts that stand in for them.
const std::vector<FontAlias>& fontAliases();

// Font sizes above this are refused: no glyph is taller than the largest texture.
constexpr float kMaxFontSize = 16384;

class Font {
public:
    // The font for a platform font name at a pixel size; nullptr when the name is empty, unknown to the alias
    // table, to registered fonts and to fontconfig, or the size is not in (0, kMaxFontSize].
    static std::shared_ptr<Font> named(const std::string& name, float size);

    const std::string& name() const { return _name; }
    const std::string& family() const { return _family; }
    float size() const { return _size; }
    bool bold() const { return _bold; }
    bool italic() const { return _italic; }

private:
    std::string _name, _family;
    float _size = 0;
    bool _bold = false, _italic = false;
};

// Makes the fonts of a TrueType/OpenType file usable by their family name for the rest of the process.
// Answers the family name, or an empty string when the file holds no font.
std::string registerFontFile(const std::string& path);

struct TextSize {
    float width = 0, height = 0;
};

// The size the text takes: unconstrained when maxWidth is 0; otherwise wrapped (or truncated) to maxWidth and,
// when maxHeight is not 0, cut to the lines that fit in maxHeight.
TextSize measureText(const std::string& text, const Font& font, float maxWidth, float maxHeight, LineBreakMode mode);

// The measuring seam: while a measurer is set, measureText answers what it answers (drawing is unchanged),
// so that layout tests work with fixed metrics; an empty function restores Pango's measurement.
using TextMeasurer = std::function<TextSize(const std::string& text, const Font& font, float maxWidth,
                                            float maxHeight, LineBreakMode mode)>;
void setTextMeasurer(TextMeasurer measurer);

// A bitmap text is drawn into: one coverage byte a pixel, or RGBA premultiplied (R first).
class TextBitmap {
public:
    enum class Kind { Coverage, RGBA };
    TextBitmap(uint32_t width, uint32_t height, Kind kind);
    bool valid() const { return !_pixels.empty(); }
    uint32_t width() const { return _width; }
    uint32_t height() const { return _height; }
    Kind kind() const { return _kind; }
    uint32_t bytesPerPixel() const { return _kind == Kind::RGBA ? 4 : 1; }
    std::vector<uint8_t>& pixels() { return _pixels; }
    const std::vector<uint8_t>& pixels() const { return _pixels; }

private:
    uint32_t _width, _height;
    Kind _kind;
    std::vector<uint8_t> _pixels;
};

struct TextRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct TextEffects {
    float fill[3] = {1, 1, 1};  // fill colour 0..1 (a coverage bitmap ignores it)
    bool stroke = false;
    float strokeColor[3] = {0, 0, 0};
    float strokeWidth = 0;
    bool shadow = false;
    float shadowDX = 0, shadowDY = 0;  // pixels, y going down
    float shadowBlur = 0;
    float shadowColor[4] = {0, 0, 0, 1.f / 3.f};  // the platform's default shadow colour
};

// Draws the text in the rectangle with the font, alignment and line-break mode; lines beyond the rectangle's
// height are not drawn. Answers false when the bitmap is not valid.
bool drawText(TextBitmap& bitmap, const std::string& text, const Font& font, const TextRect& rect, TextHAlign align,
              LineBreakMode mode, const TextEffects& effects);

// For programs that draw glyph by glyph with Pango themselves (the bitmap-font tool): a new PangoLayout
// for the Cairo context with the font and the font options every text here is drawn with (grey
// antialiasing, unhinted metrics). The caller sets the text and unrefs the layout. Main thread only.
_PangoLayout* createPangoLayout(_cairo* cr, const Font& font);

}  // namespace platform

#include "platform/TextRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

namespace platform {

namespace {

// Pango's font map and fontconfig's configuration are process-wide; text is drawn on the main thread but
// fonts may be registered from elsewhere, so every use goes through one lock.
std::mutex& textLock() {
    static std::mutex m;
    return m;
}

std::set<std::string>& registeredFamilies() {
    static std::set<std::string> s;
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool familyInstalled(const std::string& family) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fs = FcFontList(nullptr, pat, os);
    const bool found = fs && fs->nfont > 0;
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return found;
}

PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family().c_str());
    pango_font_description_set_weight(d, font.bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, font.size() * PANGO_SCALE);
    return d;
}

// A positive length in pixels as Pango units, clamped to what Pango's integers hold.
int pangoUnits(float pixels) {
    const double units = std::round(static_cast<double>(pixels) * PANGO_SCALE);
    return units >= INT_MAX ? INT_MAX : units >= 1 ? static_cast<int>(units) : 1;
}

// A layout for the text with the font, width limit, height limit (0 = none) and the line-break mode.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const Font& font, float maxWidth, float maxHeight,
                        LineBreakMode mode, TextHAlign align) {
    PangoLayout* layout = createPangoLayout(cr, font);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_alignment(layout, align == TextHAlign::Left     ? PANGO_ALIGN_LEFT
                                       : align == TextHAlign::Center ? PANGO_ALIGN_CENTER
                                                                     : PANGO_ALIGN_RIGHT);
    if (maxWidth > 0) {
        pango_layout_set_width(layout, pangoUnits(maxWidth));
        switch (mode) {
        case LineBreakMode::CharacterWrap:
            pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
            break;
        case LineBreakMode::TruncateHead:
        case LineBreakMode::TruncateTail:
        case LineBreakMode::TruncateMiddle:
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_ellipsize(layout, mode == LineBreakMode::TruncateHead   ? PANGO_ELLIPSIZE_START
                                               : mode == LineBreakMode::TruncateTail ? PANGO_ELLIPSIZE_END
                                                                                     : PANGO_ELLIPSIZE_MIDDLE);
            // With a height, the last line that fits is the one cut; without one each paragraph is one line.
            pango_layout_set_height(layout, maxHeight > 0 ? pangoUnits(maxHeight) : -1);
            break;
        default:  // word wrap, and clip (wrapped by words, cut at the rectangle)
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            break;
        }
    }
    return layout;
}

// Height of the lines that fit entirely in maxHeight (at least the first line).
float fittedHeight(PangoLayout* layout, float maxHeight) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const float full = static_cast<float>(logical.height) / PANGO_SCALE;
    if (maxHeight <= 0 || full <= maxHeight) return full;
    float fitted = 0;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoRectangle line;
        pango_layout_iter_get_line_extents(it, nullptr, &line);
        const float bottom = static_cast<float>(line.y + line.height) / PANGO_SCALE;
        if (bottom > maxHeight && fitted > 0) break;
        fitted = bottom;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return fitted;
}

struct ScratchContext {
    cairo_surface_t* surface;
    cairo_t* cr;
    ScratchContext() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(surface);
    }
    ~ScratchContext() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// One box-blur pass over `count` bytes `step` apart: each becomes the sum of its window [i − r, i + r]
// (clipped at the ends) divided by 2r + 1, kept as a running sum so the cost does not grow with r.
void boxPass(uint8_t* p, int count, size_t step, int radius, std::vector<uint8_t>& tmp) {
    int sum = 0;
    for (int k = 0; k <= std::min(count - 1, radius); ++k) sum += p[static_cast<size_t>(k) * step];
    for (int i = 0; i < count; ++i) {
        tmp[static_cast<size_t>(i)] = static_cast<uint8_t>(sum / (2 * radius + 1));
        if (i + radius + 1 < count) sum += p[static_cast<size_t>(i + radius + 1) * step];
        if (i - radius >= 0) sum -= p[static_cast<size_t>(i - radius) * step];
    }
    for (int i = 0; i < count; ++i) p[static_cast<size_t>(i) * step] = tmp[static_cast<size_t>(i)];
}

// Three box-blur passes approximate a Gaussian of the given blur radius on an A8 surface.
void blurA8(cairo_surface_t* s, float blur) {
    if (!(blur > 0)) return;  // also NaN
    const int radius = static_cast<int>(std::lround(std::min(blur, 2 * kMaxFontSize) / 2));
    if (radius <= 0) return;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> tmp(static_cast<size_t>(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) boxPass(data + static_cast<size_t>(y) * stride, w, 1, radius, tmp);
        for (int x = 0; x < w; ++x) boxPass(data + x, h, static_cast<size_t>(stride), radius, tmp);
    }
    cairo_surface_mark_dirty(s);
}

// Fills (and outlines) the layout at the current point of cr. The outline lies under the fill and shows
// strokeWidth beyond the glyphs' edges, so thin glyphs keep their fill colour.
void paintLayout(cairo_t* cr, PangoLayout* layout, const TextEffects& fx, bool coloured) {
    auto fillSource = [&] {
        if (coloured) cairo_set_source_rgb(cr, fx.fill[0], fx.fill[1], fx.fill[2]);
        else cairo_set_source_rgba(cr, 0, 0, 0, 1);
    };
    if (!fx.stroke) {
        fillSource();
        pango_cairo_show_layout(cr, layout);
        return;
    }
    pango_cairo_layout_path(cr, layout);
    if (coloured) cairo_set_source_rgb(cr, fx.strokeColor[0], fx.strokeColor[1], fx.strokeColor[2]);
    else cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, fx.strokeWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    fillSource();
    cairo_fill(cr);
}

}  // namespace

PangoLayout* createPangoLayout(cairo_t* cr, const Font& font) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
    cairo_font_options_destroy(fo);
    pango_layout_context_changed(layout);
    PangoFontDescription* desc = describe(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    return layout;
}

const std::vector<FontAlias>& fontAliases() {
    // Names the game (and the engine's defaults) use, with the installed fonts that stand in for them.
    // Arial and Helvetica set the game's words in boxes measured for their widths: Liberation Sans has
    // their metrics, so those stay. Trebuchet (the score and message faces) and Marker Felt (the engine's
    // menu default, a rounded marker face) take the game's own faces: Quicksand, a clear rounded sans, and
    // Comfortaa, the rounded display face of titles and numbers. Chinese glyphs come through fontconfig's
    // fallback (WenQuanYi Micro Hei).
    static const std::vector<FontAlias> table = {
        {"Arial", "Liberation Sans", false, false},
        {"ArialMT", "Liberation Sans", false, false},
        {"Arial-BoldMT", "Liberation Sans", true, false},
        {"Arial-Bold", "Liberation Sans", true, false},
        {"Arial Bold", "Liberation Sans", true, false},
        {"Arial-ItalicMT", "Liberation Sans", false, true},
        {"Arial-BoldItalicMT", "Liberation Sans", true, true},
        {"Helvetica", "Liberation Sans", false, false},
        {"Helvetica-Bold", "Liberation Sans", true, false},
        {"Helvetica-Oblique", "Liberation Sans", false, true},
        {"Helvetica Neue", "Liberation Sans", false, false},
        {"HelveticaNeue", "Liberation Sans", false, false},
        {"HelveticaNeue-Bold", "Liberation Sans", true, false},
        {"Times New Roman", "Liberation Serif", false, false},
        {"TimesNewRomanPSMT", "Liberation Serif", false, false},
        {"Courier", "Liberation Mono", false, false},
        {"Courier New", "Liberation Mono", false, false},
        {"Trebuchet MS", "Quicksand", false, false},
        {"TrebuchetMS", "Quicksand", false, false},
        {"TrebuchetMS-Bold", "Quicksand", true, false},
        {"Trebuchet MS Bold", "Quicksand", true, false},
        {"Marker Felt", "Comfortaa", true, false},
        {"MarkerFelt-Thin", "Comfortaa", false, false},
        {"MarkerFelt-Wide", "Comfortaa", true, false},
        {"STHeitiSC-Medium", "WenQuanYi Micro Hei", false, false},
        {"STHeitiSC-Light", "WenQuanYi Micro Hei", false, false},
    };
    return table;
}

std::shared_ptr<Font> Font::named(const std::string& name, float size) {
    if (name.empty() || !(size > 0) || !(size <= kMaxFontSize)) return nullptr;
    auto font = std::make_shared<Font>();
    font->_name = name;
    font->_size = size;
    const std::string key = lower(name);
    for (const FontAlias& a : fontAliases()) {
        if (lower(a.name) == key) {
            font->_family = a.family;
            font->_bold = a.bold;
            font->_italic = a.italic;
            return font;
        }
    }
    std::lock_guard<std::mutex> lock(textLock());
    FcInit();
    // A registered or installed family, or a "Family-Bold" / "Family-Italic" style name of one.
    std::string family = name;
    const auto dash = name.rfind('-');
    if (dash != std::string::npos && dash > 0) {
        const std::string style = lower(name.substr(dash + 1));
        if (style == "bold" || style == "italic" || style == "oblique" || style == "bolditalic" || style == "regular") {
            family = name.substr(0, dash);
            font->_bold = style.find("bold") != std::string::npos;
            font->_italic = style.find("italic") != std::string::npos || style == "oblique";
        }
    }
    if (registeredFamilies().count(family) || familyInstalled(family)) {
        font->_family = family;
        return font;
    }
    return nullptr;
}

std::string registerFontFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(textLock());
    FcInit();
    int count = 0;
    FcBlanks* blanks = nullptr;
    FcPattern* pat = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, blanks, &count);
    if (!pat) return {};
    FcChar8* fam = nullptr;
    std::string family;
    if (FcPatternGetString(pat, FC_FAMILY, 0, &fam) == FcResultMatch && fam) family = reinterpret_cast<char*>(fam);
    FcPatternDestroy(pat);
    if (family.empty()) return {};
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()))) return {};
    // A fresh default font map reads fontconfig's configuration again, with the new file in it.
    pango_cairo_font_map_set_default(nullptr);
    registeredFamilies().insert(family);
    return family;
}

namespace {
TextMeasurer& textMeasurerSlot() {
    static TextMeasurer measurer;
    return measurer;
}
}  // namespace

void setTextMeasurer(TextMeasurer measurer) {
    std::lock_guard<std::mutex> lock(textLock());
    textMeasurerSlot() = std::move(measurer);
}

TextSize measureText(const std::string& text, const Font& font, float maxWidth, float maxHeight, LineBreakMode mode) {
    std::unique_lock<std::mutex> lock(textLock());
    if (TextMeasurer measurer = textMeasurerSlot()) {
        lock.unlock();
        return measurer(text, font, maxWidth, maxHeight, mode);
    }
    ScratchContext scratch;
    PangoLayout* layout = makeLayout(scratch.cr, text, font, maxWidth, maxHeight, mode, TextHAlign::Left);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    TextSize size;
    size.width = static_cast<float>(logical.width) / PANGO_SCALE;
    if (maxWidth > 0) size.width = std::min(size.width, maxWidth);
    size.height = text.empty() ? 0.f : fittedHeight(layout, maxHeight);
    if (text.empty()) size.width = 0;
    g_object_unref(layout);
    return size;
}

TextBitmap::TextBitmap(uint32_t width, uint32_t height, Kind kind) : _width(width), _height(height), _kind(kind) {
    const uint64_t bytes = static_cast<uint64_t>(width) * height * (kind == Kind::RGBA ? 4 : 1);
    if (width > 0 && height > 0 && width <= 16384 && height <= 16384 && bytes <= 256ull * 1024 * 1024)
        _pixels.assign(static_cast<size_t>(bytes), 0);
}

bool drawText(TextBitmap& bitmap, const std::string& text, const Font& font, const TextRect& rect, TextHAlign align,
              LineBreakMode mode, const TextEffects& fx) {
    if (!bitmap.valid()) return false;
    std::lock_guard<std::mutex> lock(textLock());
    const bool coloured = bitmap.kind() == TextBitmap::Kind::RGBA;
    const int w = static_cast<int>(bitmap.width()), h = static_cast<int>(bitmap.height());
    cairo_surface_t* surface = cairo_image_surface_create(coloured ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = makeLayout(cr, text, font, rect.width, rect.height, mode, align);
    // Lines past the rectangle's height are not drawn; with no width limit the alignment has no box to work in.
    const float used = fittedHeight(layout, rect.height);
    cairo_rectangle(cr, rect.x - 4096, rect.y, rect.width + 8192, rect.height > 0 ? used : h);
    cairo_clip(cr);

    if (fx.shadow && coloured) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* mcr = cairo_create(mask);
        cairo_rectangle(mcr, rect.x - 4096, rect.y + fx.shadowDY, rect.width + 8192, rect.height > 0 ? used : h);
        cairo_clip(mcr);
        cairo_move_to(mcr, rect.x + fx.shadowDX, rect.y + fx.shadowDY);
        pango_cairo_update_layout(mcr, layout);
        paintLayout(mcr, layout, fx, false);
        cairo_destroy(mcr);
        blurA8(mask, fx.shadowBlur);
        cairo_set_source_rgba(cr, fx.shadowColor[0], fx.shadowColor[1], fx.shadowColor[2], fx.shadowColor[3]);
        cairo_save(cr);
        cairo_reset_clip(cr);
        cairo_mask_surface(cr, mask, 0, 0);
        cairo_restore(cr);
        cairo_surface_destroy(mask);
        pango_cairo_update_layout(cr, layout);
    }
    cairo_move_to(cr, rect.x, rect.y);
    paintLayout(cr, layout, fx, coloured);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* src = cairo_image_surface_get_data(surface);
    uint8_t* dst = bitmap.pixels().data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src + static_cast<size_t>(y) * stride;
        if (!coloured) {
            std::memcpy(dst + static_cast<size_t>(y) * w, row, static_cast<size_t>(w));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            uint32_t px;
            std::memcpy(&px, row + x * 4, 4);  // native-endian premultiplied ARGB
            uint8_t* d = dst + (static_cast<size_t>(y) * w + x) * 4;
            d[0] = static_cast<uint8_t>(px >> 16);
            d[1] = static_cast<uint8_t>(px >> 8);
            d[2] = static_cast<uint8_t>(px);
            d[3] = static_cast<uint8_t>(px >> 24);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace platform

/*
 * Renders a set of characters into one PNG page and describes it in a text of info, common, page,
 * char and kerning lines. make checks the options, measures each character through Typesetter,
 * lets pack choose the page size and the boxes, then draws the same layouts into those boxes with
 * cairo. The order matters: the padding for outline and shadow must be in the box sizes before
 * packing, and the page cannot be created before pack has set its size. descriptor then only
 * formats the Font that make filled. Failures return false with a message, and the Font may be
 * partly filled by then.
 */
#include "BitmapFontMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/TextRenderer.h"
#include "support/NSString.h"

namespace bmfont {

namespace {

// Takes a single UTF-16 unit, so the cast would cut anything above U+FFFF; make refuses such
// characters before it calls this.
std::string utf8Of(char32_t c) { return NSString::utf8FromUTF16(std::u16string(1, static_cast<char16_t>(c))); }

// Cairo calls this repeatedly with pieces of the PNG, so each call appends to the vector passed as
// the closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Lays text out as the engine's text renderer does, with no ligatures (a pair must measure as its two
// glyphs).
class Typesetter {
public:
    // The 1 × 1 surface is never drawn on; it exists because a layout needs a cairo context even
    // when it is only measured.
    explicit Typesetter(const platform::Font& font) : _font(font) {
        _surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        _cr = cairo_create(_surface);
    }
    ~Typesetter() {
        cairo_destroy(_cr);
        cairo_surface_destroy(_surface);
    }
    // A copy would hold the same cairo pointers and release them a second time.
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;

    // A new layout of the text for drawing on `cr` (the caller unrefs it).
    PangoLayout* layout(const std::string& text, cairo_t* cr = nullptr) const {
        PangoLayout* l = platform::createPangoLayout(cr ? cr : _cr, _font);
        PangoAttrList* attrs = pango_attr_list_new();
        // The list takes ownership of the attribute, while the layout takes its own reference to
        // the list, which is why only the list is released here.
        pango_attr_list_insert(attrs, pango_attr_font_features_new("liga=0, clig=0, dlig=0"));
        pango_layout_set_attributes(l, attrs);
        pango_attr_list_unref(attrs);
        pango_layout_set_text(l, text.c_str(), static_cast<int>(text.size()));
        return l;
    }
    // Width of the text's logical box in Pango units.
    int advance(const std::string& text) const {
        PangoLayout* l = layout(text);
        PangoRectangle logical;
        pango_layout_get_extents(l, nullptr, &logical);
        g_object_unref(l);
        return logical.width;
    }

private:
    // Held by reference, so the font must outlive the Typesetter.
    const platform::Font& _font;
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

struct Placed {
    Glyph glyph;
    int inkTop = 0, inkHeight = 0;  // the ink's rows, for the gradient
};

// Shelf packing, tallest first, into the narrowest power-of-two page that holds everything no taller
// than it is wide (or failing that, the widest allowed page).
bool pack(std::vector<Placed>& glyphs, int maxSide, int* pageW, int* pageH) {
    // Sorting pointers leaves the vector in the caller's order, which later becomes the order of
    // the glyphs in the descriptor.
    std::vector<Placed*> order;
    for (auto& g : glyphs) order.push_back(&g);
    // A stable sort keeps equal heights in their given order, so the same input gives the same
    // page.
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed* a, const Placed* b) { return a->glyph.height > b->glyph.height; });
    // Each width starts again from the top left and overwrites the positions of the try before.
    // For boxes of 30 × 20, 30 × 18 and 10 × 10 at width 64, the first two go to x = 0 and 30; the
    // third would end at 70, so it opens a shelf at y = 20. That uses 30 rows, giving a page of 64
    // × 32.
    for (int w = 64; w <= maxSide; w *= 2) {
        int x = 0, y = 0, shelf = 0;
        bool fits = true;
        for (Placed* p : order) {
            if (p->glyph.width > w) {
                fits = false;
                break;
            }
            if (x + p->glyph.width > w) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            p->glyph.x = x;
            p->glyph.y = y;
            x += p->glyph.width;
            shelf = std::max(shelf, p->glyph.height);
        }
        const int used = y + shelf;
        if (!fits || used > maxSide) continue;
        int h = 1;
        while (h < used) h *= 2;
        // With 100 rows used at width 64 the height would be 128, taller than wide, so width 128
        // is tried next. The widest page is accepted even when it is taller than wide.
        if (h <= w || w == maxSide) {
            *pageW = w;
            *pageH = std::max(h, 1);
            return true;
        }
    }
    return false;
}

void setSource(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

}  // namespace

std::u32string asciiCharacters() {
    std::u32string s;
    for (char32_t c = 32; c <= 126; ++c) s.push_back(c);
    return s;
}

// The output is cleared first, so invalid UTF-8 leaves it empty and not with an older result.
bool decodeUTF8(const std::string& text, std::u32string* out) {
    out->clear();
    if (!NSString::isValidUTF8(text)) return false;
    const std::u16string units = NSString::utf16FromUTF8(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size())
            out->push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[++i] - 0xDC00));
        else
            out->push_back(u);
    }
    return true;
}

bool make(const Options& o, Font* font, std::string* error) {
    auto face = platform::Font::named(o.font, o.size);
    if (!face) {
        *error = "unknown font '" + o.font + "' (or a size that is not positive)";
        return false;
    }
    if (o.characters.empty()) {
        *error = "no characters";
        return false;
    }
    for (char32_t c : o.characters) {
        if (c > 0xFFFF) {
            *error = "characters beyond U+FFFF cannot be shown by the labels";
            return false;
        }
    }
    // Unique characters in their given order (line feeds are not glyphs).
    std::u32string chars;
    // The first occurrence wins, so "ABA" followed by a line feed becomes "AB". A duplicate would
    // otherwise get a second box and repeated kerning pairs.
    for (char32_t c : o.characters)
        if (c != U'\n' && c != U'\r' && chars.find(c) == std::u32string::npos) chars.push_back(c);

    Typesetter type(*face);
    font->face = face->family();
    font->size = static_cast<int>(std::lround(o.size));
    font->bold = face->bold();
    font->italic = face->italic();
    {
        // The height of the logical box comes from the font and not from the ink of the letter, so
        // one letter serves for the whole line.
        PangoLayout* l = type.layout("X");
        PangoRectangle logical;
        pango_layout_get_extents(l, nullptr, &logical);
        font->lineHeight = static_cast<int>(std::lround(static_cast<double>(logical.height) / PANGO_SCALE));
        font->base = static_cast<int>(std::lround(static_cast<double>(pango_layout_get_baseline(l)) / PANGO_SCALE));
        g_object_unref(l);
    }

    // The room the effects need beyond the ink: half the outline, the shadow's offset, the padding.
    const int outlinePad = static_cast<int>(std::ceil(o.outlineWidth / 2));
    // Only the side the shadow falls on gets extra room. With padding 1, an outline of 4 and
    // shadowDX = -3, the left side needs 1 + 2 + 3 = 6 pixels and the right 1 + 2 + 0 = 3.
    const int padLeft = o.padding + outlinePad + (o.shadow ? std::max(0, -o.shadowDX) : 0);
    const int padRight = o.padding + outlinePad + (o.shadow ? std::max(0, o.shadowDX) : 0);
    const int padTop = o.padding + outlinePad + (o.shadow ? std::max(0, -o.shadowDY) : 0);
    const int padBottom = o.padding + outlinePad + (o.shadow ? std::max(0, o.shadowDY) : 0);

    std::vector<Placed> placed;
    // Kept unrounded for the kerning pass; subtracting advances already rounded to pixels would
    // add rounding errors to the amounts.
    std::map<char32_t, int> advances;  // Pango units
    for (char32_t c : chars) {
        const std::string text = utf8Of(c);
        PangoLayout* l = type.layout(text);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(l, &ink, nullptr);
        pango_layout_get_extents(l, nullptr, &logical);
        g_object_unref(l);
        Placed p;
        p.glyph.id = c;
        advances[c] = logical.width;
        p.glyph.xAdvance = static_cast<int>(std::lround(static_cast<double>(logical.width) / PANGO_SCALE));
        // A character without ink, such as the space, keeps a zero box: it takes no room on the
        // page and is not drawn, but its advance still reaches the descriptor.
        if (ink.width > 0 && ink.height > 0) {
            // Moves the offset out by the padding so that the ink stays in place: ink at x = 1
            // with padLeft = 6 gives xOffset = -5. Drawn in a box at page x = 64, the layout's
            // origin lands at 69 and the ink at 70, which is 64 + 6.
            p.glyph.xOffset = ink.x - padLeft;
            p.glyph.yOffset = ink.y - padTop;
            p.glyph.width = ink.width + padLeft + padRight;
            p.glyph.height = ink.height + padTop + padBottom;
            p.inkTop = ink.y;
            p.inkHeight = ink.height;
        }
        placed.push_back(p);
    }
    if (!pack(placed, o.maxPageSide, &font->pageWidth, &font->pageHeight)) {
        *error = "the glyphs do not fit a page of " + std::to_string(o.maxPageSide) + " pixels";
        return false;
    }

    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, font->pageWidth, font->pageHeight);
    cairo_t* cr = cairo_create(page);
    for (const Placed& p : placed) {
        const Glyph& g = p.glyph;
        if (g.width == 0) continue;
        cairo_save(cr);
        // The clip keeps a glyph's antialiased edges, outline and shadow out of its neighbours, as
        // pack leaves no gap between boxes.
        cairo_rectangle(cr, g.x, g.y, g.width, g.height);
        cairo_clip(cr);
        // Layout coordinates: the glyph's box starts at (xOffset, yOffset) of the layout.
        cairo_translate(cr, g.x - g.xOffset, g.y - g.yOffset);
        PangoLayout* l = type.layout(utf8Of(g.id), cr);
        // The shadow goes first so that the outline and fill cover it.
        if (o.shadow) {
            cairo_save(cr);
            cairo_translate(cr, o.shadowDX, o.shadowDY);
            cairo_move_to(cr, 0, 0);
            pango_cairo_layout_path(cr, l);
            setSource(cr, o.shadowColour);
            // Stroked as wide as the outline, so the shadow has the shape of the outlined glyph
            // and not of the bare one.
            if (o.outlineWidth > 0) {
                cairo_set_line_width(cr, o.outlineWidth);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke_preserve(cr);
            }
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_move_to(cr, 0, 0);
        pango_cairo_layout_path(cr, l);
        // The stroke is centred on the glyph's edge and the fill painted afterwards covers its
        // inner half. That is why the padding counts only half the width. The path must be
        // preserved for that fill.
        if (o.outlineWidth > 0) {
            setSource(cr, o.outline);
            cairo_set_line_width(cr, o.outlineWidth);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        if (o.gradient) {
            // Runs over this glyph's own ink rows in layout coordinates, so a short and a tall
            // glyph both go from the full top colour to the full bottom one.
            cairo_pattern_t* grad = cairo_pattern_create_linear(0, p.inkTop, 0, p.inkTop + p.inkHeight);
            cairo_pattern_add_color_stop_rgba(grad, 0, o.fill.r, o.fill.g, o.fill.b, o.fill.a);
            cairo_pattern_add_color_stop_rgba(grad, 1, o.fillBottom.r, o.fillBottom.g, o.fillBottom.b,
                                              o.fillBottom.a);
            cairo_set_source(cr, grad);
            cairo_fill(cr);
            cairo_pattern_destroy(grad);
        } else {
            setSource(cr, o.fill);
            cairo_fill(cr);
        }
        g_object_unref(l);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    font->pagePNG.clear();
    const cairo_status_t written = cairo_surface_write_to_png_stream(page, appendBytes, &font->pagePNG);
    // Released before the status is looked at, so the failure path does not leak the page.
    cairo_surface_destroy(page);
    if (written != CAIRO_STATUS_SUCCESS) {
        *error = "the page image could not be encoded";
        return false;
    }

    font->glyphs.clear();
    for (const Placed& p : placed) font->glyphs.push_back(p.glyph);

    // Kerning: what a pair's advance differs from the sum of its glyphs' advances. Every ordered pair is
    // measured, so very large sets skip it.
    font->kernings.clear();
    // At the limit of 400 characters this is already 160,000 layouts.
    if (o.kerning && chars.size() <= 400) {
        for (char32_t a : chars) {
            for (char32_t b : chars) {
                const int pair = type.advance(utf8Of(a) + utf8Of(b));
                // If two glyphs advance 10240 units each and the pair 19456, the difference is
                // -1024 units, or -1 pixel. Differences that round to zero are left out.
                const long amount = std::lround(static_cast<double>(pair - advances[a] - advances[b]) / PANGO_SCALE);
                if (amount != 0) font->kernings.push_back({a, b, static_cast<int>(amount)});
            }
        }
    }
    return true;
}

// Expects a Font that make completed, because the counts and page size are written as they stand.
std::string descriptor(const Font& f, const std::string& pageFile) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line,
                  "info face=\"%s\" size=%d bold=%d italic=%d charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=0,0,0,0 spacing=0,0\n",
                  f.face.c_str(), f.size, f.bold ? 1 : 0, f.italic ? 1 : 0);
    out += line;
    std::snprintf(line, sizeof line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                  f.lineHeight, f.base, f.pageWidth, f.pageHeight);
    out += line;
    // Joined as a string, so the length of the page's file name is not bound by the line buffer.
    out += "page id=0 file=\"" + pageFile + "\"\n";
    std::snprintf(line, sizeof line, "chars count=%zu\n", f.glyphs.size());
    out += line;
    for (const Glyph& g : f.glyphs) {
        // The numbers are left-aligned and padded to five places to keep the columns even; a
        // longer number widens its column and is not cut.
        std::snprintf(line, sizeof line,
                      "char id=%-5u x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d xadvance=%-5d "
                      "page=0  chnl=15\n",
                      static_cast<unsigned>(g.id), g.x, g.y, g.width, g.height, g.xOffset, g.yOffset, g.xAdvance);
        out += line;
    }
    // A font without kerning pairs gets no kernings section at all, not one with a count of zero.
    if (!f.kernings.empty()) {
        std::snprintf(line, sizeof line, "kernings count=%zu\n", f.kernings.size());
        out += line;
        for (const Kerning& k : f.kernings) {
            std::snprintf(line, sizeof line, "kerning first=%-5u second=%-5u amount=%d\n",
                          static_cast<unsigned>(k.first), static_cast<unsigned>(k.second), k.amount);
            out += line;
        }
    }
    return out;
}

}  // namespace bmfont

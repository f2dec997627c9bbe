/*
 * Turns what Cairo drew into straight RGBA pictures, places those pictures on one another and
 * encodes them. A canvas owns its surface and context, and its pixels leave it as a copy, so a
 * picture outlives its canvas. From there on pictures are plain byte buffers, and the encoded
 * format follows from the file name.
 */
#include "draw/Picture.h"

#include <algorithm>

#include "draw/Draw.h"
#include "platform/RasterImage.h"

namespace content {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) { draw::roundedRect(cr, {x, y, w, h}, r); }

PangoLayout* unhintedLayout(cairo_t* cr) { return draw::unhintedLayout(cr); }

Canvas::Canvas(int w, int h, int scale) : width(w * scale), height(h * scale) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr = cairo_create(surface);
    // Callers go on drawing in points; only `width` and `height` count pixels.
    cairo_scale(cr, scale, scale);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

Picture Canvas::picture() {
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    Picture p(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Each pixel is one native-endian 32-bit word, alpha in the top byte, then red, green
            // and blue, with the colours already multiplied by alpha.
            const uint32_t v = row[x], a = v >> 24;
            uint8_t* o = p.at(x, y);
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = (v >> (16 - 8 * k)) & 255;
                // Divides the alpha back out, rounding to nearest: a stored 64 at alpha 128 gives
                // (64 × 255 + 64) / 128 = 128. Alpha 0 holds no colour and would divide by zero,
                // so it becomes black.
                o[k] = static_cast<uint8_t>(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0);
            }
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return p;
}

// Pixels that fall outside `dst` are skipped, so x and y may be negative.
void blit(const Picture& src, Picture* dst, int x, int y) {
    for (int row = 0; row < src.height; ++row) {
        if (y + row < 0 || y + row >= dst->height) continue;
        for (int col = 0; col < src.width; ++col) {
            if (x + col < 0 || x + col >= dst->width) continue;
            std::copy_n(src.at(col, row), 4, dst->at(x + col, y + row));
        }
    }
}

void blend(const Picture& src, Picture* dst, int x, int y) {
    for (int row = 0; row < src.height; ++row) {
        if (y + row < 0 || y + row >= dst->height) continue;
        for (int col = 0; col < src.width; ++col) {
            if (x + col < 0 || x + col >= dst->width) continue;
            const uint8_t* s = src.at(col, row);
            uint8_t* d = dst->at(x + col, y + row);
            const int a = s[3];
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * a + d[k] * (255 - a) + 127) / 255);
            // The sum cannot pass 255: over an opaque pixel it is a + (255 − a).
            d[3] = static_cast<uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
        }
    }
}

std::vector<uint8_t> encodePNG(const Picture& p) {
    std::vector<uint8_t> out;
    // Our drawings are flat colours and clean edges: unfiltered rows compress smaller and decode in about
    // half the work of adaptively filtered ones, which the game pays at every start.
    platform::RasterImage::encodePNG(p.width, p.height, p.rgba.data(), out, platform::RasterImage::PngRows::Unfiltered);
    return out;
}

std::vector<uint8_t> encodeJPEG(const Picture& p, int quality) {
    std::vector<uint8_t> out;
    platform::RasterImage::encodeJPEG(p.width, p.height, p.rgba.data(), quality, out);
    return out;
}

std::vector<uint8_t> encodeFor(const std::string& name, const Picture& p) {
    // The match is case-sensitive, and whatever does not end in ".jpg" becomes a PNG.
    const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    return jpeg ? encodeJPEG(p) : encodePNG(p);
}

std::string hdName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: "v1.2/a" becomes "v1.2/a-hd".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "-hd";
    return name.substr(0, dot) + "-hd" + name.substr(dot);
}

}  // namespace content

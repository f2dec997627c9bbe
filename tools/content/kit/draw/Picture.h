// The kit's pictures: straight RGBA pictures, the Cairo canvas that draws them, copying and blending one into
// another, and PNG and JPEG encoding. A canvas of scale 1 gives the plain picture (1 pixel a point) and one
// of scale 2 its "-hd" twin from the same drawing calls, so both show the same thing.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// Straight (not premultiplied) RGBA, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// A Cairo image surface and context of a points size at a scale (drawing in points).
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int width = 0, height = 0;  // pixels
    Canvas(int w, int h, int scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // What was drawn, as straight RGBA.
    Picture picture();
};

struct RGB {
    uint8_t r = 0, g = 0, b = 0;
};

// A rounded rectangle path of corner radius r (at most half of either side).
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A Pango layout on the context with hinting and subpixel positions off, so the same text gives the same
// pixels at every scale and run (the caller unrefs it).
PangoLayout* unhintedLayout(cairo_t* cr);

// Copies `src` into `dst` at (x, y), overwriting (no blending).
void blit(const Picture& src, Picture* dst, int x, int y);
// Draws `src` over `dst` at (x, y) with alpha blending.
void blend(const Picture& src, Picture* dst, int x, int y);

std::vector<uint8_t> encodePNG(const Picture& p);
std::vector<uint8_t> encodeJPEG(const Picture& p, int quality = 85);
// PNG or JPEG by the name's extension.
std::vector<uint8_t> encodeFor(const std::string& name, const Picture& p);

// "a.png" → "a-hd.png" (the archive and bundle name of the scale-2 twin).
std::string hdName(const std::string& name);

}  // namespace content

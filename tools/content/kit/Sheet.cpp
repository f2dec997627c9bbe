/*
 * Lays frames out on shelves in a texture with power-of-two sides, copies their pixels in and
 * describes the result as a property list. The frames are sorted first, then packed at doubling
 * widths until the shape is acceptable, and only then is the texture made. After the sort
 * places[i] belongs to frames[i], so the frames must keep their order from there on.
 */
#include "Sheet.h"

#include <algorithm>
#include <cmath>

#include "support/PropertyList.h"
#include "support/Value.h"

namespace content {

namespace {

// Rounds up to a power of two: 300 gives 512, 256 stays 256, and 0 or less gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
}

}  // namespace

bool packSheet(std::vector<SheetFrame> frames, const std::string& textureFileName, int padding, int maxSide,
               PackedSheet* out, std::string* error) {
    std::stable_sort(frames.begin(), frames.end(), [](const SheetFrame& a, const SheetFrame& b) {
        if (a.picture.height != b.picture.height) return a.picture.height > b.picture.height;
        return a.name < b.name;
    });
    long long area = 0;
    int widest = 1;
    for (const SheetFrame& f : frames) {
        area += static_cast<long long>(f.picture.width + padding) * (f.picture.height + padding);
        // Padding counts on both sides here, so even the widest frame fits on an empty shelf at
        // the starting width.
        widest = std::max(widest, f.picture.width + 2 * padding);
    }
    // Four 100 × 100 frames with padding 2 cover 4 × 102 × 102 = 41616, whose root 204 gives a
    // width of 256; two rows of two then end at 206, so the height is 256 too.
    int width = nextPowerOfTwo(std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))))));
    struct Place { int x, y; };
    std::vector<Place> places;
    int height = 0;
    for (;;) {
        places.clear();
        int x = padding, y = padding, shelf = 0;
        for (const SheetFrame& f : frames) {
            if (x + f.picture.width + padding > width) {
                x = padding;
                y += shelf + padding;
                shelf = 0;
            }
            places.push_back({x, y});
            x += f.picture.width + padding;
            shelf = std::max(shelf, f.picture.height);
        }
        height = nextPowerOfTwo(y + shelf + padding);
        // Once the width reaches maxSide widening stops, and the check below decides whether the
        // sheet fits.
        if (height <= width * 2 || width >= maxSide) break;
        width *= 2;  // too tall: widen and pack again
    }
    if (width > maxSide || height > maxSide) {
        *error = textureFileName + ": frames do not fit " + std::to_string(maxSide) + " pixels";
        return false;
    }
    out->texture = Picture(width, height);
    Value framesDict = Value::dictionary();
    std::vector<std::size_t> order(frames.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indices are sorted instead of the frames, which would otherwise lose their match with
    // places.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return frames[a].name < frames[b].name; });
    for (std::size_t i : order) {
        const SheetFrame& f = frames[i];
        blit(f.picture, &out->texture, places[i].x, places[i].y);
        Value d = Value::dictionary();
        d.set("frame", rectText(places[i].x, places[i].y, f.picture.width, f.picture.height));
        d.set("offset", std::string("{0,0}"));
        d.set("rotated", false);
        d.set("sourceSize", "{" + std::to_string(f.picture.width) + "," + std::to_string(f.picture.height) + "}");
        framesDict.set(f.name, d);
    }
    Value meta = Value::dictionary();
    meta.set("format", 2);
    meta.set("size", "{" + std::to_string(width) + "," + std::to_string(height) + "}");
    meta.set("textureFileName", textureFileName);
    Value root = Value::dictionary();
    root.set("frames", framesDict);
    root.set("metadata", meta);
    bool ok = false;
    out->plist = PropertyList::write(root, PropertyList::Format::XML, &ok);
    if (!ok) *error = textureFileName + ": the sheet's property list cannot be written";
    return ok;
}

}  // namespace content

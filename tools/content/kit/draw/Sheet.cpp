/*
 * Packs frames into one texture and describes where each landed in a property list per sheet. The
 * frames of all sheets are pooled, sorted and laid on shelves, and the texture is widened until
 * its shape is acceptable. Only then are pixels copied and rectangles written, each into the list
 * of the sheet its frame came from. Packing a single sheet is the same path with one group.
 */
#include "draw/Sheet.h"

#include <algorithm>
#include <cmath>

#include "support/PropertyList.h"
#include "support/Value.h"

namespace content {

namespace {

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
}

}  // namespace

Picture withEdges(const Picture& picture, int border) {
    if (border <= 0 || picture.width <= 0 || picture.height <= 0) return picture;
    Picture out(picture.width + 2 * border, picture.height + 2 * border);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Clamping maps each border pixel to the nearest edge pixel: with a border of 2,
            // columns 0 to 2 all read source column 0.
            const int sx = std::clamp(x - border, 0, picture.width - 1);
            const int sy = std::clamp(y - border, 0, picture.height - 1);
            std::copy_n(picture.at(sx, sy), 4, out.at(x, y));
        }
    return out;
}

bool packSheets(std::vector<SheetGroup> sheets, const std::string& textureFileName, int padding, int maxSide,
                bool compactHeight, PackedGroup* out, std::string* error) {
    // Points into `sheets`, which must stay unchanged until the lists are written; `sheet`
    // remembers which list the frame belongs to.
    struct Item {
        const SheetFrame* frame;
        std::size_t sheet;
    };
    std::vector<Item> items;
    for (std::size_t s = 0; s < sheets.size(); ++s)
        for (const SheetFrame& f : sheets[s].frames) items.push_back({&f, s});
    // Similar heights side by side waste little of a shelf, and the name settles ties so the
    // layout does not hang on the input order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.frame->picture.height != b.frame->picture.height) return a.frame->picture.height > b.frame->picture.height;
        return a.frame->name < b.frame->name;
    });
    long long area = 0;
    int widest = 1;
    for (const Item& i : items) {
        area += static_cast<long long>(i.frame->picture.width + padding) * (i.frame->picture.height + padding);
        widest = std::max(widest, i.frame->picture.width + 2 * padding);
    }
    // Starts from a square of the total area, but never narrower than the widest frame with
    // padding on both sides, so a frame on a fresh shelf always fits. Four 100 × 100 frames with
    // padding 2 cover 41616, whose root is 204, giving a width of 256.
    int width = nextPowerOfTwo(std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))))));
    struct Place { int x, y; };
    std::vector<Place> places;
    int height = 0;
    for (;;) {
        places.clear();
        int x = padding, y = padding, shelf = 0;
        for (const Item& i : items) {
            // In that example the third frame would end at 308, past 256, so it opens a new shelf
            // at y = 104.
            if (x + i.frame->picture.width + padding > width) {
                x = padding;
                y += shelf + padding;
                shelf = 0;
            }
            places.push_back({x, y});
            x += i.frame->picture.width + padding;
            shelf = std::max(shelf, i.frame->picture.height);
        }
        // Closes the last shelf: 104 + 100 + 2 = 206, which becomes 208 when compact and 256
        // otherwise.
        const int used = y + shelf + padding;
        height = compactHeight ? (used + 3) / 4 * 4 : nextPowerOfTwo(used);
        // Up to twice as tall as wide is accepted; at `maxSide` widening stops, and the check
        // below decides.
        if (height <= width * 2 || width >= maxSide) break;
        width *= 2;  // too tall: widen and pack again
    }
    if (width > maxSide || height > maxSide) {
        *error = textureFileName + ": frames do not fit " + std::to_string(maxSide) + " pixels";
        return false;
    }
    out->texture = Picture(width, height);
    std::vector<Value> framesOf(sheets.size(), Value::dictionary());
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices rather than the items, because `places` runs parallel to `items`.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].frame->name < items[b].frame->name; });
    for (std::size_t i : order) {
        const SheetFrame& f = *items[i].frame;
        blit(f.picture, &out->texture, places[i].x, places[i].y);
        // The border is copied into the texture but left out of the rectangle: a picture 104 wide
        // with border 2 is listed as 100 wide, starting 2 further in.
        const int w = f.picture.width - 2 * f.border, h = f.picture.height - 2 * f.border;
        Value d = Value::dictionary();
        d.set("frame", rectText(places[i].x + f.border, places[i].y + f.border, w, h));
        d.set("offset", std::string("{0,0}"));
        d.set("rotated", false);
        d.set("sourceSize", "{" + std::to_string(w) + "," + std::to_string(h) + "}");
        framesOf[items[i].sheet].set(f.name, d);
    }
    Value meta = Value::dictionary();
    meta.set("format", 2);
    meta.set("size", "{" + std::to_string(width) + "," + std::to_string(height) + "}");
    meta.set("textureFileName", textureFileName);
    out->plists.clear();
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        Value root = Value::dictionary();
        root.set("frames", framesOf[s]);
        root.set("metadata", meta);
        bool ok = false;
        out->plists.push_back(PropertyList::write(root, PropertyList::Format::XML, &ok));
        if (!ok) {
            *error = sheets[s].name + ": the sheet's property list cannot be written";
            return false;
        }
    }
    return true;
}

bool packSheet(std::vector<SheetFrame> frames, const std::string& textureFileName, int padding, int maxSide,
               PackedSheet* out, std::string* error) {
    std::vector<SheetGroup> one(1);
    one[0].name = textureFileName;
    one[0].frames = std::move(frames);
    // Packed into a local, so `out` is untouched on failure.
    PackedGroup packed;
    if (!packSheets(std::move(one), textureFileName, padding, maxSide, false, &packed, error)) return false;
    out->texture = std::move(packed.texture);
    out->plist = std::move(packed.plists[0]);
    return true;
}

}  // namespace content

// Draws the kit's pictures: every sprite sheet of the manifest (frames packed into name.png + name.plist and
// their "-hd" pair; sheets with "texture=T" share one T.png, each plist naming it), every single image of
// "image.ar" and every bundle image, each with its "-hd" twin. Single images of "image.ar" with "texture=T"
// are also frames of the sheet T.plist on T.png (and the "-hd" pair), under their own names, and
// "imagesheets.plist" names the sheet of each: pictures a screen draws together share one texture. A bitmap
// font of the bundle with "texture=T" has its page image (drawn as bundlegen draws it) framed there the same
// way, under the page's name, so the labels a screen writes in it can draw from that texture too.
//
//   artgen --manifest tools/content/manifest.txt --image-dir STAGE/image --bundle-dir BUNDLE [--stamp FILE]
//
// Archive members go below --image-dir (packed into "image.ar" afterwards), bundle files below --bundle-dir.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "art/Art.h"
#include "bundle/BundleData.h"
#include "platform/ImageIO.h"
#include "util/Manifest.h"
#include "util/Output.h"
#include "draw/Sheet.h"
#include "support/PropertyList.h"
#include "support/Value.h"

using namespace content;

namespace {

constexpr int kDefaultPoints = 40;

Picture pictureOf(const Entry& e, int scale) {
    Picture p = drawNamed(e.name, e.width ? e.width : kDefaultPoints, e.height ? e.height : kDefaultPoints, scale);
    // A thin side ("thin=x" or "y") is one pixel at every scale: the middle column or row of the drawing.
    const PixelSize size = pixelSize(e, scale);
    if (!e.width || (size.width == p.width && size.height == p.height)) return p;
    Picture cut(std::min(size.width, p.width), std::min(size.height, p.height));
    const int x0 = (p.width - cut.width) / 2, y0 = (p.height - cut.height) / 2;
    for (int y = 0; y < cut.height; ++y)
        for (int x = 0; x < cut.width; ++x) std::copy_n(p.at(x0 + x, y0 + y), 4, cut.at(x, y));
    return cut;
}

bool writePicture(const std::string& dir, const Entry& e) {
    return writeOutput(dir + "/" + e.name, encodeFor(e.name, pictureOf(e, 1))) &&
           writeOutput(dir + "/" + hdName(e.name), encodeFor(e.name, pictureOf(e, 2)));
}

// The member that names, for every single image also packed into a sheet, that sheet (the game's archive
// loader reads it).
constexpr const char* kImageSheetsMember = "imagesheets.plist";

// The page image of a bitmap font entry at a scale, as bundlegen writes it beside the descriptor (the
// pixels of that PNG); an empty picture with a message when it cannot be made.
Picture fontPage(const Entry& font, int scale) {
    bmfont::Font made;
    std::string error;
    platform::Image page;
    if (!makeBitmapFont(font, scale, &made, &error) ||
        !platform::readPNGFromMemory(made.pagePNG.data(), made.pagePNG.size(), page, &error)) {
        std::fprintf(stderr, "artgen: %s: %s\n", font.name.c_str(), error.c_str());
        return {};
    }
    Picture out(page.width, page.height);
    out.rgba = page.rgba;
    return out;
}

// A picture of a shared sheet: a single image of image.ar, or the page of a bitmap font of the bundle.
struct SharedPicture {
    std::string name;  // the frame's (and the index's) name: the image's, or the font's page ("x.fnt": "x.png")
    const Entry* entry;
    bool fontPage;
};

// Single images and font pages with "texture=T", grouped by T in the order their first picture comes: each
// group becomes the sheet T (a frame per picture, its edges repeated around it, the pixels of the image member
// or page file itself), and the index names the sheet of every picture. Every image member and font page is
// still written on its own too.
bool packSharedImages(const Manifest& manifest, const std::string& imageDir) {
    std::set<std::string> frameNames, memberStems;
    for (const Entry* f : manifest.ofKind("frame")) frameNames.insert(f->name);
    for (const Entry* sheet : manifest.ofKind("sheet")) memberStems.insert(sheet->name);
    std::vector<std::pair<std::string, std::vector<SharedPicture>>> groups;
    Value index = Value::dictionary();
    bool ok = true;
    std::vector<const Entry*> candidates = manifest.ofKind("image");
    for (const Entry* f : manifest.ofKind("font")) candidates.push_back(f);
    for (const Entry* e : candidates) {
        const bool font = e->kind == "font";
        if (!font) memberStems.insert(e->name.substr(0, e->name.find_last_of('.')));
        auto named = e->attributes.find("texture");
        if (named == e->attributes.end()) continue;
        const std::string& texture = named->second;
        const std::string name = font ? e->name.substr(0, e->name.find_last_of('.')) + ".png" : e->name;
        // A frame of the same name would take the picture's place in the game's frame cache; a JPEG member's
        // pixels are its encoder's, not the drawing's.
        std::string why;
        if (!font && e->container != "image.ar") why = "only images of image.ar and fonts of the bundle share a texture";
        else if (font && e->container != "bundle") why = "only images of image.ar and fonts of the bundle share a texture";
        else if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) why = "only PNG images share a texture";
        else if (frameNames.count(name) || index.contains(name)) why = "a frame has the same name";
        else if (texture.empty() || texture.find_first_of("/.") != std::string::npos) why = "the texture name is no plain name";
        if (!why.empty()) {
            std::fprintf(stderr, "artgen: manifest line %d: %s: %s\n", e->line, e->name.c_str(), why.c_str());
            ok = false;
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == texture; });
        if (group == groups.end()) group = groups.insert(groups.end(), {texture, {}});
        group->second.push_back({name, e, font});
        index.set(name, texture);
    }
    for (const auto& [texture, images] : groups) {
        if (memberStems.count(texture)) {
            std::fprintf(stderr, "artgen: the shared texture %s has the name of another member\n", texture.c_str());
            ok = false;
            continue;
        }
        for (int scale = 1; scale <= 2; ++scale) {
            const std::string suffix = scale == 1 ? "" : "-hd";
            std::vector<SheetGroup> packing(1);
            packing[0].name = texture;
            for (const SharedPicture& s : images) {
                const Picture picture = s.fontPage ? fontPage(*s.entry, scale) : pictureOf(*s.entry, scale);
                if (picture.width == 0) {
                    ok = false;
                    continue;
                }
                packing[0].frames.push_back({s.name, withEdges(picture, scale), scale});
            }
            PackedGroup packed;
            std::string error;
            if (!packSheets(std::move(packing), texture + suffix + ".png", 0, 2048, true, &packed, &error)) {
                std::fprintf(stderr, "artgen: %s\n", error.c_str());
                ok = false;
                continue;
            }
            ok = writeOutput(imageDir + "/" + texture + suffix + ".png", encodePNG(packed.texture)) && ok;
            ok = writeOutput(imageDir + "/" + texture + suffix + ".plist", packed.plists[0]) && ok;
        }
    }
    if (groups.empty()) return ok;
    bool written = false;
    const std::vector<uint8_t> bytes = PropertyList::write(index, PropertyList::Format::XML, &written);
    if (!written) {
        std::fprintf(stderr, "artgen: %s cannot be written\n", kImageSheetsMember);
        return false;
    }
    return writeOutput(imageDir + "/" + kImageSheetsMember, bytes) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    Manifest manifest;
    if (const std::optional<int> exit =
            readStepArguments(argc, argv, "artgen", {"--manifest", "--image-dir", "--bundle-dir"}, &args, &manifest))
        return *exit;
    const std::string imageDir = args["--image-dir"];
    const std::string bundleDir = args["--bundle-dir"];
    const std::string stamp = args["--stamp"];
    std::string error;
    bool ok = true;
    // Sheets naming one texture ("texture=NAME") are packed together into NAME.png; any other sheet into its
    // own NAME.png. Groups in the order their first sheet comes in the manifest.
    std::vector<std::pair<std::string, std::vector<const Entry*>>> groups;
    for (const Entry* sheet : manifest.ofKind("sheet")) {
        auto named = sheet->attributes.find("texture");
        const std::string texture = named == sheet->attributes.end() ? sheet->name : named->second;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == texture; });
        if (group == groups.end()) group = groups.insert(groups.end(), {texture, {}});
        group->second.push_back(sheet);
    }
    for (const auto& [texture, sheets] : groups) {
        const bool shared = sheets.size() > 1 || sheets[0]->name != texture;
        for (int scale = 1; scale <= 2; ++scale) {
            const std::string suffix = scale == 1 ? "" : "-hd";
            std::vector<SheetGroup> packing;
            bool framed = true;
            for (const Entry* sheet : sheets) {
                SheetGroup g;
                g.name = sheet->name;
                for (const Entry* f : manifest.framesOf(sheet->name)) {
                    // "edges=repeat": the frame samples at its rim as its picture alone would, clamped.
                    if (f->attributes.count("edges")) g.frames.push_back({f->name, withEdges(pictureOf(*f, scale), scale), scale});
                    else g.frames.push_back({f->name, pictureOf(*f, scale)});
                }
                if (g.frames.empty()) {
                    std::fprintf(stderr, "artgen: sheet %s has no frames\n", sheet->name.c_str());
                    framed = false;
                }
                packing.push_back(std::move(g));
            }
            if (!framed) {
                ok = false;
                continue;
            }
            // A shared texture is only as tall as its frames need: seven ball colours fill 1,244 of 2,048 rows.
            PackedGroup packed;
            if (!packSheets(std::move(packing), texture + suffix + ".png", scale, 2048, shared, &packed, &error)) {
                std::fprintf(stderr, "artgen: %s\n", error.c_str());
                ok = false;
                continue;
            }
            ok = writeOutput(imageDir + "/" + texture + suffix + ".png", encodePNG(packed.texture)) && ok;
            for (std::size_t i = 0; i < sheets.size(); ++i)
                ok = writeOutput(imageDir + "/" + sheets[i]->name + suffix + ".plist", packed.plists[i]) && ok;
        }
    }
    ok = packSharedImages(manifest, imageDir) && ok;
    for (const Entry* e : manifest.ofKind("image")) ok = writePicture(imageDir, *e) && ok;
    for (const Entry* e : manifest.ofKind("bundleimage")) ok = writePicture(bundleDir, *e) && ok;
    if (!ok) return 1;
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}

// Draws the kit's pictures: every sprite sheet of the manifest (frames packed into name.png + name.plist and
// their "-hd" pair; sheets with "texture=T" share one T.png, each plist naming it), every single image of
// "image.ar" and every bundle image, each with its "-hd" twin.
//
//   artgen --manifest tools/content/manifest.txt --image-dir STAGE/image --bundle-dir BUNDLE [--stamp FILE]
//
// Archive members go below --image-dir (packed into "image.ar" afterwards), bundle files below --bundle-dir.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "Art.h"
#include "Manifest.h"
#include "Output.h"
#include "Sheet.h"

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
                for (const Entry* f : manifest.framesOf(sheet->name)) g.frames.push_back({f->name, pictureOf(*f, scale)});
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
    for (const Entry* e : manifest.ofKind("image")) ok = writePicture(imageDir, *e) && ok;
    for (const Entry* e : manifest.ofKind("bundleimage")) ok = writePicture(bundleDir, *e) && ok;
    if (!ok) return 1;
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}

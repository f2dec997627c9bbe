// Draws the kit's pictures: every sprite sheet of the manifest (frames packed into name.png + name.plist and
// their "-hd" pair), every single image of "image.ar" and every bundle image, each with its "-hd" twin.
//
//   artgen --manifest tools/content/manifest.txt --image-dir STAGE/image --bundle-dir BUNDLE [--stamp FILE]
//
// Archive members go below --image-dir (packed into "image.ar" afterwards), bundle files below --bundle-dir.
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
    return drawNamed(e.name, e.width ? e.width : kDefaultPoints, e.height ? e.height : kDefaultPoints, scale);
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
    for (const Entry* sheet : manifest.ofKind("sheet")) {
        for (int scale = 1; scale <= 2; ++scale) {
            std::vector<SheetFrame> frames;
            for (const Entry* f : manifest.framesOf(sheet->name)) frames.push_back({f->name, pictureOf(*f, scale)});
            if (frames.empty()) {
                std::fprintf(stderr, "artgen: sheet %s has no frames\n", sheet->name.c_str());
                ok = false;
                continue;
            }
            const std::string base = scale == 1 ? sheet->name : sheet->name + "-hd";
            PackedSheet packed;
            if (!packSheet(std::move(frames), base + ".png", scale, 2048, &packed, &error)) {
                std::fprintf(stderr, "artgen: %s\n", error.c_str());
                ok = false;
                continue;
            }
            ok = writeOutput(imageDir + "/" + base + ".png", encodePNG(packed.texture)) && ok;
            ok = writeOutput(imageDir + "/" + base + ".plist", packed.plist) && ok;
        }
    }
    for (const Entry* e : manifest.ofKind("image")) ok = writePicture(imageDir, *e) && ok;
    for (const Entry* e : manifest.ofKind("bundleimage")) ok = writePicture(bundleDir, *e) && ok;
    if (!ok) return 1;
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}

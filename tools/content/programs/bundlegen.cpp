// Writes the bundle's fonts, particle files, "Info.plist", strings table and world map description.
//
//   bundlegen --manifest tools/content/manifest.txt --bundle-dir BUNDLE [--stamp FILE]
//
// Every bitmap font of the manifest is drawn by the engine's font tool with the glyphs it needs, at scale 1
// and as its "-hd" twin at scale 2; every particle file names the kit's particle texture.
#include <cstdio>
#include <string>

#include "art/Art.h"
#include "BitmapFontMaker.h"
#include "bundle/BundleData.h"
#include "util/Manifest.h"
#include "util/Output.h"
#include "levels/WorldMap.h"
#include "support/PropertyList.h"

using namespace content;

namespace {

bool writeFont(const std::string& dir, const Entry& e) {
    const std::string stem = e.name.substr(0, e.name.rfind('.'));
    for (int scale = 1; scale <= 2; ++scale) {
        bmfont::Font font;
        std::string error;
        if (!makeBitmapFont(e, scale, &font, &error)) {
            std::fprintf(stderr, "bundlegen: %s: %s\n", e.name.c_str(), error.c_str());
            return false;
        }
        const std::string base = scale == 1 ? stem : stem + "-hd";
        if (!writeOutput(dir + "/" + base + ".png", font.pagePNG) ||
            !writeOutput(dir + "/" + base + ".fnt", bmfont::descriptor(font, base + ".png")))
            return false;
    }
    return true;
}

bool writePlist(const std::string& path, const Value& v) {
    bool ok = false;
    const auto bytes = PropertyList::write(v, PropertyList::Format::XML, &ok);
    return ok && writeOutput(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    Manifest manifest;
    if (const std::optional<int> exit =
            readStepArguments(argc, argv, "bundlegen", {"--manifest", "--bundle-dir"}, &args, &manifest))
        return *exit;
    const std::string bundleDir = args["--bundle-dir"];
    const std::string stamp = args["--stamp"];
    bool ok = true;
    for (const Entry* e : manifest.ofKind("font")) ok = writeFont(bundleDir, *e) && ok;
    for (const Entry* e : manifest.ofKind("particle"))
        ok = writePlist(bundleDir + "/" + e->name, particleDefinition(e->name)) && ok;
    ok = writePlist(bundleDir + "/Info.plist", infoPlist()) && ok;
    ok = writePlist(bundleDir + "/" + kStringsFile, stringsTable("en")) && ok;
    ok = writePlist(bundleDir + "/" + kChineseStringsFile, stringsTable("zh-Hans")) && ok;
    ok = writeOutput(bundleDir + "/" + kBigMapFile, bigMapJSON()) && ok;
    if (!ok) return 1;
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}

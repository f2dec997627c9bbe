// Writes the screens' keyframe animation files: for every "anim" line of the manifest its JSON file (and
// its "-iphone5" twin where the line asks for one), with the holders, image tracks and indices the line
// lists and a simple entry or exit motion.
//
//   animgen --manifest tools/content/manifest.txt --bundle-dir BUNDLE [--stamp FILE]
#include <cstdio>
#include <string>

#include "bundle/Animations.h"
#include "util/Manifest.h"
#include "util/Output.h"

using namespace content;

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    Manifest manifest;
    if (const std::optional<int> exit =
            readStepArguments(argc, argv, "animgen", {"--manifest", "--bundle-dir"}, &args, &manifest))
        return *exit;
    const std::string dir = args["--bundle-dir"];
    const std::vector<const Entry*> images = manifest.ofKind("image");
    bool ok = true;
    for (const Entry* e : manifest.ofKind("anim")) {
        std::vector<AnimLayer> layers;
        std::string error;
        if (!animLayers(*e, &layers, &error)) {
            std::fprintf(stderr, "animgen: manifest line %d: %s\n", e->line, error.c_str());
            ok = false;
            continue;
        }
        const std::vector<std::string> names = animFileNames(*e);
        for (std::size_t i = 0; i < names.size(); ++i)
            ok = writeOutput(dir + "/" + names[i], animationJSON(*e, layers, i == 1, images)) && ok;
    }
    if (!ok) return 1;
    if (!args["--stamp"].empty()) writeStamp(args["--stamp"]);
    return 0;
}

// Writes the dress-up girl's content: the archive "clothes.ar" (body, icons, pieces, blink pictures and
// icon overlays in its three folders, and the clothes catalogue "clothes.json" as a member) and the
// catalogue again as a bundle file.
//
//   clothesgen --manifest tools/content/manifest.txt --bundle-dir BUNDLE [--stamp FILE]
#include <cstdio>
#include <string>

#include "art/Art.h"
#include "art/Clothes.h"
#include "util/Manifest.h"
#include "util/Output.h"
#include "app/ArchivePacker.h"

using namespace content;

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    Manifest manifest;
    if (const std::optional<int> exit =
            readStepArguments(argc, argv, "clothesgen", {"--manifest", "--bundle-dir"}, &args, &manifest))
        return *exit;
    const std::string dir = args["--bundle-dir"];
    ArchivePacker packer;
    for (const ClothesMember& m : clothesMembers(clothesCatalogue())) {
        const std::string base = m.name.substr(m.name.find('/') + 1);
        const bool hd = m.name.rfind("Clothes-hd/", 0) == 0;
        Picture p;
        const bool drawn = hd ? drawClothesPicture(base, m.width / 2, m.height / 2, 2, &p)
                              : drawClothesPicture(base, m.width, m.height, 1, &p);
        if (!drawn) p = hd ? drawNamed(base, m.width / 2, m.height / 2, 2) : drawNamed(base, m.width, m.height, 1);
        if (!packer.addMember(m.name, encodePNG(p))) {
            std::fprintf(stderr, "clothesgen: %s not added\n", m.name.c_str());
            return 1;
        }
    }
    // The catalogue travels in the archive too: the game reads it from there with the pictures.
    const std::string catalogue = clothesCatalogueJSON();
    if (!packer.addMember(kClothesCatalogue, std::vector<uint8_t>(catalogue.begin(), catalogue.end()))) {
        std::fprintf(stderr, "clothesgen: %s not added\n", kClothesCatalogue);
        return 1;
    }
    std::string error;
    const std::vector<uint8_t> bytes = packer.archiveBytes(&error);
    if (bytes.empty()) {
        std::fprintf(stderr, "clothesgen: %s\n", error.c_str());
        return 1;
    }
    if (!writeOutput(dir + "/" + kClothesArchive, bytes) || !writeOutput(dir + "/" + kClothesCatalogue, clothesCatalogueJSON()))
        return 1;
    if (!args["--stamp"].empty()) writeStamp(args["--stamp"]);
    return 0;
}

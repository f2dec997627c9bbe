// Feeds arbitrary text to the content kit's manifest parser and its shapes reader, then generates a level
// from any shapes that were accepted. Nothing may crash, hang or expand without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "levels/LevelGen.h"
#include "util/Manifest.h"
#include "support/NSObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AutoreleasePool pool;
    const std::string text(reinterpret_cast<const char*>(data), size);
    content::Manifest manifest;
    std::string error;
    if (content::parseManifest(text, &manifest, &error)) {
        std::size_t frames = 0;
        for (const content::Entry& e : manifest.entries) frames += e.kind == "frame";
        (void)frames;
    }
    std::vector<content::Shape> shapes;
    if (content::parseShapes(text, "fuzz", &shapes, &error) && !shapes.empty()) {
        const content::Level level = content::generateLevel(shapes, 1, 4);
        (void)level.pathFile.toJSONString();
    }
    return 0;
}

// Feeds arbitrary bytes to the level scene's readers of the survival file's and the street hand-over's
// headers: a header is accepted only with enough bytes, and what is accepted names a level (packs 0-9,
// levels 0-24) and, for the street, a known mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "flow/GameScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t pack = -1, level = -1;
    if (GameScene::readSurvivalHeader(data, size, &pack, &level)) {
        if (size < 8 || pack < 0 || pack > 9 || level < 0 || level > 24) std::abort();
    }
    GameScene::StreetHeader h;
    if (GameScene::readStreetHeader(data, size, &h)) {
        if (size < 16 || h.pack < 0 || h.pack > 9 || h.level < 0 || h.level > 24) std::abort();
        if (h.mode != 0 && h.mode != 1 && h.mode != 2 && h.mode != 4) std::abort();
    }
    return 0;
}

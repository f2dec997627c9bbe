// Feeds arbitrary bytes to the level scene's readers of its stored levels, whole: the survival file (its
// header, its level in the survival order, the level record's archive after it) and the street hand-over
// data of every kind (the header, the 60-byte record of a finished level, the archive of a level in
// progress). The bytes are read as they come and again with each street kind put in, so every branch
// sees them. What is accepted names a level (packs 0-9, levels 0-24) and, for the street, a mode the
// scene runs; a record that decodes is archived again and must decode again. Nothing may crash, hang or
// leak. Runs on a headless GL context made once (a saved bonus drop is a sprite).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzGL.h"
#include "flow/GameScene.h"
#include "flow/StreetSavePack.h"
#include "support/NSKeyedArchiver.h"
#include "support/SharedInstances.h"

namespace {

bool isLevel(int32_t pack, int32_t level) { return pack >= 0 && pack <= 9 && level >= 0 && level <= 24; }

// A decoded record is archived again and reads back with the same chains and score.
void archiveAgain(GameLayerSavePack* save) {
    if (!save || !save->path1) std::abort();
    NSData* again = NSKeyedArchiver::archivedDataWithRootObject(save);
    if (!again) std::abort();
    auto* back = dynamic_cast<GameLayerSavePack*>(NSKeyedUnarchiver::unarchiveObjectWithData(again));
    if (!back || back->path1->length() != save->path1->length()) std::abort();
    if ((back->path2 != nullptr) != (save->path2 != nullptr)) std::abort();
    if (back->sInfo.basicScore != save->sInfo.basicScore || back->gameState != save->gameState) std::abort();
    if (back->magicBalls->count() != save->magicBalls->count()) std::abort();
}

void readStreet(const uint8_t* data, size_t size) {
    GameScene::StreetHeader h;
    if (GameScene::readStreetHeader(data, size, &h)) {
        if (size < 16 || !isLevel(h.pack, h.level)) std::abort();
        if (h.mode != 0 && h.mode != 1 && h.mode != 2 && h.mode != 4) std::abort();
    }
    StreetSavePack s;
    if (!StreetSavePack::read(data, size, &s)) return;
    if (size < StreetSavePack::kHeaderSize || !isLevel(s.pack, s.level)) std::abort();
    switch (s.kind) {
        case StreetSavePack::kKindWon:
        case StreetSavePack::kKindFailed: {
            if (size != StreetSavePack::kEndRecordSize) std::abort();
            NSData* again = StreetSavePack::dataWith(s.pack, s.level, s.mode, s.kind, s.info, nullptr);
            if (again->length() != size || !std::equal(data, data + size, again->bytes())) std::abort();
            break;
        }
        case StreetSavePack::kKindInPlay: archiveAgain(s.save); break;
        default: std::abort();  // no other kind is accepted
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgl::makeContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzgl::context()) return 0;
    {
        AutoreleasePool pool;
        int32_t pack = -1, level = -1;
        if (GameScene::readSurvivalHeader(data, size, &pack, &level)) {
            if (size < 8 || !isLevel(pack, level)) std::abort();
        }
        pack = level = -1;
        Ref<GameLayerSavePack> save;
        if (GameScene::readSurvivalFile(data, size, &pack, &level, &save)) {
            if (size < 8 || !isLevel(pack, level)) std::abort();
            archiveAgain(save);
        }

        readStreet(data, size);
        // The same bytes behind a valid header of each kind: the record and the archive readers see them.
        if (size <= (1u << 20)) {
            for (int32_t kind : {0, 1, 2}) {
                std::vector<uint8_t> bytes(16 + size);
                const int32_t words[4] = {1, 2, 0, kind};
                for (int w = 0; w < 4; ++w)
                    for (int i = 0; i < 4; ++i)
                        bytes[static_cast<size_t>(w * 4 + i)] = static_cast<uint8_t>(static_cast<uint32_t>(words[w]) >> (8 * i));
                std::copy(data, data + size, bytes.begin() + 16);
                readStreet(bytes.data(), bytes.size());
            }
        }
    }
    SharedInstances::resetAll();
    return 0;
}

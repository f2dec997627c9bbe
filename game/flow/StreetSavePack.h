// The street hand-over data: what the level scene gives the street scene when the player leaves a level
// for the street, and reads back when the player returns. Four little-endian int32 (pack, level, the
// level scene's mode, kind), then by kind: 0 a level in progress, followed by the keyed archive of its
// GameLayerSavePack; 1 a won and 2 a failed level, followed by the 60-byte WinFailLayerInfos record (76
// bytes in all); any other kind the 16 bytes alone.
//
//   NSData* d = StreetSavePack::dataWith(pack, level, mode, StreetSavePack::kKindInPlay, {}, layer->save());
//   StreetSavePack back;
//   std::string why;
//   if (!StreetSavePack::read(d->bytes(), d->length(), &back, &why)) { /* bad data: the menu hub */ }
//
// Reading checks everything before use: at least 16 bytes, a level of the level tables (packs 0 to
// kClassicPackCount − 1, levels 0 to kLevelsPerClassicPack − 1), a mode the scene can run (0, 1, 2 or 4),
// exactly 76 bytes for kinds 1 and 2 with a record in range (stars 0-3, counts, scores and gold 0 or more, a
// level of the tables, a finite gun), and for kind 0 an archive whose root is a level record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "play/GameLayerSavePack.h"
#include "play/WinFailLayerInfos.h"
#include "support/NSData.h"

class StreetSavePack {
public:
    static constexpr std::size_t kHeaderSize = 16;
    static constexpr std::size_t kEndRecordSize = kHeaderSize + WinFailLayerInfos::kByteSize;  // 76
    enum : int32_t { kKindInPlay = 0, kKindWon = 1, kKindFailed = 2 };

    int32_t pack = 0, level = 0, mode = 0, kind = 0;
    WinFailLayerInfos info;         // kinds 1 and 2
    Ref<GameLayerSavePack> save;    // kind 0

    // The hand-over bytes: the header, then the record (kinds 1 and 2) or the archive of `save` (kind 0;
    // nothing follows when `save` is nil or cannot be archived). Never nil.
    static NSData* dataWith(int32_t pack, int32_t level, int32_t mode, int32_t kind, const WinFailLayerInfos& info,
                            GameLayerSavePack* save);
    // The first 16 bytes only: false when fewer, naming no level, or with a mode other than 0, 1, 2 or 4.
    static bool readHeader(const uint8_t* bytes, std::size_t length, StreetSavePack* out);
    // The whole data, checked as above; false (with the reason in `why`) when it cannot be used. Kinds
    // other than 0, 1 and 2 are refused: they hold no level to come back to.
    static bool read(const uint8_t* bytes, std::size_t length, StreetSavePack* out, std::string* why = nullptr);
};

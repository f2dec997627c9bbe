// The way back from a save dump: the JSON that `savetool dump` prints ({"file", "key", "record"}) read
// into the player's record, checked field by field, and written as the save file of the current
// documents folder through the save code (under that folder's keychain and save key). The play harness's
// --save and `savetool load` use it, so a dump of a player's save can be replayed.
//
//   SaveLoad::Result r = SaveLoad::readFile("player.json");
//   if (!r.ok) puts(r.error.c_str());     // "player.json: record.totalGoldCount (line 4): must be ..."
//   SaveLoad::install(r.record, &error);  // "<documents>/savezr.dat"
//
// Every field is optional; a field left out reads as it does in a save that lacks it (0, NO, an empty
// list; levelStarInfos, ownParts, allOtherInfos and houseName nil; a new propInfo), as does null. A key
// the record does not have, a value of another type, or a number out of its field's range is refused with
// the value's path (record.nm_levelStarInfos["26"].t) and its line. "file" and "key" are what the dump
// read; they are accepted and not used (the record is always written under the save key).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "GameSaveInfos.h"
#include "support/NSObject.h"

namespace SaveLoad {

// A dump of the largest save (1 MiB) fits several times over.
constexpr std::size_t kMaxJSONBytes = 8u << 20;

struct Result {
    bool ok = false;
    std::string error;
    Ref<GameSaveInfos> record;
};

// The dump's text; the error names the path and the line of the first value refused.
Result read(std::string_view json);
// A regular file of at most kMaxJSONBytes; the error starts with the file's name.
Result readFile(const std::string& path);

// Writes the record as "savezr.dat" of the current documents folder (atomically, under the save key).
bool install(GameSaveInfos* record, std::string* error);

}  // namespace SaveLoad

// A readable form of a save for debugging players' reports: the record's fields as a JSON-ready Value,
// and the reading of a save file with the keys of its documents folder.
//
//   SaveDump::Result r = SaveDump::dumpFile("/path/Documents/savezr.dat");
//   if (r.ok) std::cout << r.value.toJSONString(2);
//
// The save key is never part of the output.
#pragma once

#include <string>

#include "support/Value.h"

class GameSaveInfos;

namespace SaveDump {

// Every archived field under its field name; nested records as objects, dates as seconds since 1970. A
// record whose shared parts would copy out past Value::kMaxSharedCopyBytes gives null, with *ok false.
Value describe(GameSaveInfos* record, bool* ok = nullptr);

struct Result {
    bool ok = false;
    std::string error;
    Value value;  // {"file": …, "key": "save key" | "device key", "record": {…}}
};

// Reads the file with the keychain of the current documents folder (the save key, then the device key).
Result dumpFile(const std::string& path);

}  // namespace SaveDump

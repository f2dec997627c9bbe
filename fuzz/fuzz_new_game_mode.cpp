// Feeds arbitrary property lists to the level mode definitions ("new.plist"): the root dictionary and every
// entry's fields. Nothing may crash or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/NewGameModeReader.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        const Value root = NewGameModeReader::dictionaryFromBytes(data, size);
        if (!root.isNull() && !root.isDictionary()) std::abort();
        int entries = 0;
        for (const auto& item : root.asDictionary()) {
            if (++entries > 64) break;
            const Value& entry = item.second;
            NewGameModeInfo* info = obelCreate<NewGameModeInfo>([&](NewGameModeInfo* m) { return m->initWithDataDictionary(entry); });
            const int kind = info->getGuideKind();
            if (kind != 0 && kind != 2 && kind != 3) std::abort();
            if (info->time() != info->time() || info->propPercent() != info->propPercent()) std::abort();  // never NaN
        }
    }
    SharedInstances::resetAll();
    return 0;
}

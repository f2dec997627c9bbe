// Feeds arbitrary bytes to the level difficulty definitions ("1.plist" of "map.ar"): the property-list
// reader of bytes, the root dictionary and every entry with its six sub-records. Nothing may crash or
// allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/MapDiffcultyReader.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        const Value root = MapDiffcultyReader::dictionaryFromData(NSData::dataWithBytes(data, size));
        if (!root.isNull() && !root.isDictionary()) std::abort();
        int entries = 0;
        for (const auto& item : root.asDictionary()) {
            if (++entries > 64) break;
            const Value& entry = item.second;
            MapDiffcultyInfo* d = obelCreate<MapDiffcultyInfo>([&](MapDiffcultyInfo* m) { return m->initWithDataDictionary(entry); });
            if (!d->colorInfo() || !d->continultyInfo() || !d->addMagicEffectInfo() || !d->addBalloonInfo() ||
                !d->starInfo() || !d->easyGameModeInfo() || !d->easyGameModeInfo()->colorInfo())
                std::abort();  // every record has its six sub-records
            if (d->speedScale() != d->speedScale() || d->fast_part() != d->fast_part()) std::abort();  // never NaN
        }
    }
    SharedInstances::resetAll();
    return 0;
}

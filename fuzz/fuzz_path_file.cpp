// Feeds arbitrary level path files (JSON) to the path reader and sampler, then reads samples, borders and
// tunnels around the path. Nothing may crash, hang or allocate without bound; a file that cannot be
// played is refused by `comput`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "director/CCDirector.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "support/CCArray.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, size % 2 ? 568 : 480));
        NSData* bytes = NSData::dataWithBytes(data, size);
        MapReader* map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPathFileData(0, 1, bytes); });
        if (!map) std::abort();
        const bool playable = map->comput();
        for (int path : {1, 2}) {
            const int32_t n = map->lengthOfPath(path);
            if (playable && path == 1 && n <= 0) std::abort();
            if (n > static_cast<int32_t>(MapReader::kMaxSamplesPerPath)) std::abort();
            for (int32_t i : {-1, 0, n / 2, n - 1, n, n + 1000})
                if (!map->infoOf(i, path)) std::abort();
            map->inShadow(path, n / 3);
            (void)map->shadowOfPath(path)->count();
        }
        (void)map->gifts()->count();
        (void)map->shadowPicCount();
    }
    SharedInstances::resetAll();
    return 0;
}

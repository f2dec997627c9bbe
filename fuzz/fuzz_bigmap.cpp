// Feeds arbitrary bytes to the world-map description reader ("BigMap.txt"): every picture it answers has a
// name the file lookup accepts and finite coordinates, never more than the cap; a refusal answers none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "map/BigMapLayer.h"
#include "support/CCFileUtils.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        std::vector<BigMapLayer::Picture> pictures;
        const bool ok = BigMapLayer::readMap(data, size, pictures);
        if (!ok && !pictures.empty()) std::abort();
        if (pictures.size() > BigMapLayer::kMaxPictures) std::abort();
        for (const BigMapLayer::Picture& p : pictures) {
            if (!CCFileUtils::isSafeDataName(p.name)) std::abort();
            if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y)) std::abort();
        }
    }
    SharedInstances::resetAll();
    return 0;
}

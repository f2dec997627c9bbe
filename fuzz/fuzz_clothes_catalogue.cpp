// Feeds arbitrary bytes to the clothes catalogue reader ("clothes.json"): it always answers six
// dictionaries, keeps at most the record cap, and every part it keeps has a slot type, a unique id, a piece
// count within the cap that matches its pieces, and finite piece places.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "app/GameDataManager.h"
#include "menu/Girl.h"
#include "support/CCArray.h"
#include "support/Foundation.h"
#include "support/NSDictionary.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        bool ok = false;
        std::size_t skipped = 0;
        CCArray* all = clothesInfosFromBytes(data, size, &ok, &skipped);
        if (!all || all->count() != 6) std::abort();
        std::size_t kept = 0;
        std::set<int32_t> ids;
        for (uint32_t t = 0; t < 6; ++t) {
            auto* byId = dynamic_cast<NSDictionary*>(all->objectAtIndex(t));
            if (!byId) std::abort();
            kept += byId->count();
            for (const auto& [key, value] : *byId) {
                auto* part = dynamic_cast<GirlPartInfo*>(value.get());
                if (!part || part->partType != static_cast<int32_t>(t)) std::abort();
                if (GameDataManager::clothesKey(part->partID) != key) std::abort();
                if (!ids.insert(part->partID).second) std::abort();
                CCArray* pieces = part->spritePiece();
                if (!pieces || pieces->count() == 0 || pieces->count() > kMaxClothesPieces) std::abort();
                if (part->pieceCount != static_cast<int32_t>(pieces->count())) std::abort();
                for (uint32_t k = 0; k < pieces->count(); ++k) {
                    auto* p = dynamic_cast<GirlSpritePieceDrawingInfo*>(pieces->objectAtIndex(k));
                    if (!p || !std::isfinite(p->position.x) || !std::isfinite(p->position.y)) std::abort();
                }
            }
        }
        if (kept > kMaxClothesRecords) std::abort();
        if (!ok && kept != 0) std::abort();
    }
    SharedInstances::resetAll();
    return 0;
}

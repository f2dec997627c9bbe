// Feeds arbitrary documents to the TMX map reader (as text with a resource folder, so names in it resolve
// inside that folder), then reads what it built the way the map node does: every layer grid, every tile
// rectangle and the tile set each layer would use. Nothing may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/NSObject.h"
#include "support/SharedInstances.h"
#include "tilemaps/CCTMXTiledMap.h"
#include "tilemaps/CCTMXXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        const std::string xml(reinterpret_cast<const char*>(data), size);
        CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(xml, "/nonexistent-fuzz-folder");
        if (info) {
            auto map = Ref<CCTMXTiledMap>::adopt(new CCTMXTiledMap());
            uint64_t sum = 0;
            for (const auto& layer : info->layers()) {
                const uint32_t* tiles = layer->tiles();
                const uint64_t n = layer->cellCount();
                if (tiles)
                    for (uint64_t i = 0; i < n; ++i) sum += tiles[i];
                if (CCTMXTilesetInfo* ts = map->tilesetForLayer(layer, info)) {
                    ts->setImageSize(ts->tileSize());
                    if (tiles && n > 0) sum += static_cast<uint64_t>(ts->rectForGID(tiles[0]).origin.x);
                }
            }
            for (const auto& group : info->objectGroups()) sum += group->objects()->count();
            (void)sum;
        }
    }
    SharedInstances::resetAll();
    return 0;
}

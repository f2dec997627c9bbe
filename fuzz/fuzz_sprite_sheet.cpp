// Feeds arbitrary property lists to the sprite-sheet reader of the frame cache and to the animation
// list readers. Neither may crash, hang or allocate without bound, whatever the geometry says.
#include <cstddef>
#include <cstdint>

#include "sprites/CCAnimationCache.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/Foundation.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
    AutoreleasePool pool;
    NSObject* root = PropertyList::objectWithBytes(data, size);  // autoreleased
    if (auto* dict = dynamic_cast<NSDictionary*>(root)) {
        CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
        // No texture: frames keep only their geometry, so no GL is needed.
        frames->addSpriteFramesWithDictionary(dict, static_cast<NSObject*>(nullptr));
        frames->spriteFrameByName("a.png");
        // The animation readers run on the "animations" entry directly: the sheet loading of a
        // full animation list would read files named by the input.
        if (auto* animations = dynamic_cast<NSDictionary*>(dict->objectForKey("animations"))) {
            CCAnimationCache::sharedAnimationCache()->parseVersion1(animations);
            CCAnimationCache::sharedAnimationCache()->parseVersion2(animations);
        }
        frames->removeUnusedSpriteFrames();
    }
    }
    SharedInstances::resetAll();
    return 0;
}

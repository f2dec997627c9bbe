// Feeds arbitrary bytes to the reader of a saved chain of balls (a keyed archive of a `NodeContainer` with
// its `ObelNode`s). A chain that decodes is walked, stepped, ramped and archived again; nothing may crash,
// hang, leak or loop through a corrupt list.
#include <cstddef>
#include <cstdint>

#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "support/NSData.h"
#include "support/NSKeyedArchiver.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        ObelNode::resetUniqueIDs();
        // Linking the chain classes registers them for decoding.
        Ref<NodeContainer> keep = NodeContainer::container();
        auto* chain = dynamic_cast<NodeContainer*>(NSKeyedUnarchiver::unarchiveObjectWithBytes(data, size));
        if (chain) {
            int32_t count = 0;
            for (DoublyLinkedListNode* n = chain->firstNode(); n != chain->tail(); n = n->next()) {
                auto* ball = static_cast<ObelNode*>(n);
                ball->updatePositionIndex(13, true, nullptr);
                ball->deUpdatePositionIndex(7, true, nullptr);
                (void)ObelNode::canClear(ball, chain->firstBall());
                ++count;
            }
            if (count != chain->length()) __builtin_trap();
            (void)chain->nodeAtIndex(count - 1);
            chain->updateStandardMainEnginePushForce(false, 1);
            for (int i = 0; i < 3 && chain->mainEngineIsSlowResume(); ++i) chain->updateSlowResume();
            chain->updateMagicEffect(0.5f);
            (void)NSKeyedArchiver::archivedDataWithRootObject(chain);
        }
    }
    SharedInstances::resetAll();
    return 0;
}

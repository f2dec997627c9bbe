// Feeds arbitrary bytes to the decoder of the player's state record (the plaintext of a save file), then
// reads and upgrades the decoded record the way the game does (its list limits and store orders included).
// Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/GameArchive.h"
#include "app/GameSaveInfos.h"
#include "app/StorePendingOrders.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        if (auto* s = dynamic_cast<GameSaveInfos*>(GameArchive::unarchiveObject(data, size))) {
            s->getTotalStars();
            for (int pack = 0; pack < 2; ++pack) {
                s->levelIsLockPack(pack, 3);
                s->isGetPackAllStarsWithPack(pack);
                s->isPackNoGold(pack);
                s->wearingKeyClothes(pack, 5);
                s->getAchievementWithPack(pack);
            }
            s->clothesCurrentWearing(1);
            s->lastPlayLevelOf(0);
            s->listPastItsLimit();
            // Only orders of sold products, each naming its own product, come out of a decoded record.
            if (NSMutableDictionary* orders = s->pendingOrders())
                for (const auto& [serial, product] : *orders) {
                    auto* text = dynamic_cast<NSString*>(product.get());
                    if (!text || !StorePendingOrders::isValidEntry(serial, text->str())) std::abort();
                }
            s->propInfo()->lifeInfo()->comput();
            s->updateApp();
            GameArchive::archive(s);
        }
    }
    SharedInstances::resetAll();
    return 0;
}

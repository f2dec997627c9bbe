// Feeds arbitrary bytes to the reader of the older pending-order file (the store's orders before they moved
// into the save record): it answers a table or nothing, never crashes; every table it answers holds only
// serials of sold products naming those products and fits the record's limit, and the same entries go
// through the save record's own reading of orders (an archived record read back) unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/GameArchive.h"
#include "app/GameSaveInfos.h"
#include "app/StorePendingOrders.h"
#include "app/StoreProducts.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<StorePendingOrders::Table> table = StorePendingOrders::parseFile(text);
    if (!table) return 0;
    if (table->size() > GameSaveInfos::kMaxPendingOrders) std::abort();
    {
        AutoreleasePool pool;
        GameArchive::registerClasses();
        GameSaveInfos* s = GameSaveInfos::create();
        NSMutableDictionary* orders = NSMutableDictionary::dictionary();
        for (const auto& [serial, product] : *table) {
            const std::optional<std::string> named = storeSerialProduct(serial);
            if (!named || *named != product || !storeProductFor(product)) std::abort();
            orders->setObject(NSString::stringWithUTF8String(product), serial);
        }
        s->setPendingOrders(orders);
        if (s->listPastItsLimit()) std::abort();
        auto* back = GameArchive::unarchive<GameSaveInfos>(GameArchive::archive(s));
        if (!back || !back->pendingOrders() || back->pendingOrders()->count() != table->size()) std::abort();
        for (const auto& [serial, product] : *table) {
            auto* p = dynamic_cast<NSString*>(back->pendingOrders()->objectForKey(serial));
            if (!p || p->str() != product) std::abort();
        }
    }
    SharedInstances::resetAll();
    return 0;
}

// Feeds arbitrary bytes to the reader of the store's pending-order file: it answers a table or nothing,
// never crashes; every table it answers holds only serials of sold products naming those products, stays
// within its size limit, and reads back the same after being written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "meta/StorePendingOrders.h"
#include "meta/StoreProducts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<StorePendingOrders::Table> table = StorePendingOrders::parse(text);
    if (!table) return 0;
    if (table->size() > StorePendingOrders::kMaxOrders) std::abort();
    for (const auto& [serial, product] : *table) {
        const std::optional<std::string> named = storeSerialProduct(serial);
        if (!named || *named != product || !storeProductFor(product)) std::abort();
    }
    const std::optional<StorePendingOrders::Table> again = StorePendingOrders::parse(StorePendingOrders::serialize(*table));
    if (!again || *again != *table) std::abort();
    return 0;
}

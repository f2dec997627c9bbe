// The rules of the pending-order table: the store orders paid for and not yet answered, order serial →
// product identifier. The table itself lives in the player's record (GameSaveInfos::pendingOrders) and
// changes only through GameDataManager, so that a purchase's grant and the removal of its order reach the
// save file in one write.
//
// Earlier runs kept the table in a file of its own, "store_pending_orders.json" in the documents folder: a
// JSON object {"orders": {"<serial>": "<product identifier>", …}}. The save's loader moves such a file's
// orders into the record once, then removes the file (GameDataManager::loadAll).
//
//   StorePendingOrders::isValidEntry(serial, product);     // a serial of a sold product naming that product
//   std::optional<StorePendingOrders::Table> t = StorePendingOrders::parseFile(text);   // nullopt: damaged
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace StorePendingOrders {

using Table = std::map<std::string, std::string>;

constexpr const char* kFileName = "store_pending_orders.json";
constexpr std::size_t kMaxFileBytes = 256u << 10;
constexpr const char* kDamagedTag = "damaged";

// True when the serial has the shape of an order serial (StoreProducts.h), names a product the store sells,
// and `product` is that product.
bool isValidEntry(std::string_view serial, std::string_view product);

// The table a file's text holds, or nullopt when the text is damaged: not that JSON object, too large, more
// than GameSaveInfos::kMaxPendingOrders entries, or one entry that is not valid. Nothing is granted from a
// damaged file.
std::optional<Table> parseFile(std::string_view text);

}  // namespace StorePendingOrders

/*
 * Checks pending orders, single entries as well as a whole file's text, against the serial format
 * and the product list. One bad entry rejects the whole file, so a caller never receives part of a
 * table.
 */
#include "StorePendingOrders.h"

#include "GameSaveInfos.h"
#include "StoreProducts.h"
#include "support/Value.h"

namespace StorePendingOrders {

// The serial's shape alone does not prove that its product is sold, hence the extra lookup.
bool isValidEntry(std::string_view serial, std::string_view product) {
    const std::optional<std::string> named = storeSerialProduct(serial);
    return named && *named == product && storeProductFor(*named);
}

std::optional<Table> parseFile(std::string_view text) {
    // Checked before parsing, so an oversized text costs no parse.
    if (text.size() > kMaxFileBytes) return std::nullopt;
    bool ok = false;
    const Value root = Value::fromJSONString(text, &ok);
    if (!ok || !root.isDictionary()) return std::nullopt;
    const Value* orders = root.asDictionary().find("orders");
    if (!orders || !orders->isDictionary()) return std::nullopt;
    const Value::Dictionary& entries = orders->asDictionary();
    if (entries.size() > GameSaveInfos::kMaxPendingOrders) return std::nullopt;
    Table table;
    for (const auto& [serial, product] : entries) {
        if (!product.isString() || !isValidEntry(serial, product.asString())) return std::nullopt;
        table.emplace(serial, product.asString());
    }
    return table;
}

}  // namespace StorePendingOrders

/*
 * Keeps a table of order serials in memory and mirrors it to one JSON file. Loading replaces the
 * whole table with what the parser accepts, and adding or removing an order rewrites the whole
 * file from memory. A table without a path loads as empty and every write of it fails, so it can
 * take no order.
 */
#include "meta/StorePendingOrders.h"

#include <vector>

#include "meta/StoreProducts.h"
#include "platform/FileRead.h"
#include "platform/KeepAside.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"
#include "support/Value.h"

namespace {
long gPendingOrderWrites = 0;
}  // namespace

std::optional<StorePendingOrders::Table> StorePendingOrders::parse(std::string_view text) {
    // Tested before parsing, so an oversized text costs no parsing work.
    if (text.size() > kMaxFileBytes) return std::nullopt;
    bool ok = false;
    const Value root = Value::fromJSONString(text, &ok);
    if (!ok || !root.isDictionary()) return std::nullopt;
    const Value* orders = root.asDictionary().find("orders");
    if (!orders || !orders->isDictionary()) return std::nullopt;
    const Value::Dictionary& entries = orders->asDictionary();
    if (entries.size() > kMaxOrders) return std::nullopt;
    Table table;
    for (const auto& [serial, product] : entries) {
        if (!product.isString()) return std::nullopt;
        // The product is stated twice, inside the serial and as the entry's value. Both must agree
        // and the product must still be in the store's table; one bad entry rejects the entries
        // already collected too.
        const std::optional<std::string> named = storeSerialProduct(serial);
        if (!named || *named != product.asString() || !storeProductFor(*named)) return std::nullopt;
        table.emplace(serial, product.asString());
    }
    return table;
}

std::string StorePendingOrders::serialize(const Table& table) {
    Value orders = Value::dictionary();
    for (const auto& [serial, product] : table) orders.set(serial, Value(product));
    return Value::dictionary({{"orders", std::move(orders)}}).toJSONString() + "\n";
}

void StorePendingOrders::load() {
    // Cleared first, so every early return below leaves an empty table and not the orders of an
    // earlier load.
    _table.clear();
    if (_path.empty()) return;
    std::vector<uint8_t> bytes;
    const platform::FileRead r = platform::readFile(_path, kMaxFileBytes, bytes);
    if (r == platform::FileRead::Missing) return;
    // Stays empty after a failed read as well as a failed parse, so both take the same path below.
    std::optional<Table> table;
    if (r == platform::FileRead::Ok)
        table = parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (table) {
        _table = std::move(*table);
        return;
    }
    // Kept for a person to look at; nothing in it is granted.
    const std::optional<std::string> aside = platform::keepFileAside(_path, kDamagedTag, 3);
    platform::systemLogf("store: pending orders unreadable (%s); %s", r == platform::FileRead::Ok ? "damaged" : platform::describe(r),
                         aside ? "kept aside, starting empty" : "could not be kept aside, starting empty");
}

bool StorePendingOrders::add(const std::string& serial, const std::string& productId) {
    // Tested before the insertion: with 1000 orders held, even a serial already in the table is
    // refused.
    if (_table.size() >= kMaxOrders) {
        platform::systemLog("store: too many unanswered orders; no new payment starts");
        return false;
    }
    // Memory changes first because write() serializes the table as it stands.
    _table[serial] = productId;
    if (write()) return true;
    _table.erase(serial);
    return false;
}

std::optional<std::string> StorePendingOrders::productFor(std::string_view serial) const {
    const auto it = _table.find(std::string(serial));
    if (it == _table.end()) return std::nullopt;
    return it->second;
}

bool StorePendingOrders::remove(const std::string& serial) {
    // An unknown serial returns before the write and leaves the file untouched.
    if (_table.erase(serial) == 0) return false;
    return write();
}

bool StorePendingOrders::write() {
    if (_path.empty()) return false;
    const std::string text = serialize(_table);
    std::string error;
    // Counted before the attempt, so a write that fails counts too; a table without a path
    // returned above and does not.
    ++gPendingOrderWrites;
    if (platform::writeFileAtomically(_path, text.data(), text.size(), 0600, &error)) return true;
    platform::systemLogf("store: pending orders not written: %s", error.c_str());
    return false;
}

long StorePendingOrders::writeCount() { return gPendingOrderWrites; }

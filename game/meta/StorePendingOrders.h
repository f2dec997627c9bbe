// The orders this client started and the store channel has not yet answered: order serial → product
// identifier. A payment answer grants goods only for a serial in this table, and only once: the serial
// leaves the table when it is granted. The table lives in the documents folder, so an order paid just
// before the game was closed is still granted when its answer comes in a later run.
//
//   StorePendingOrders orders(platform::documentsDirectory() + "/" + StorePendingOrders::kFileName);
//   orders.load();                                   // a damaged file is kept aside and read as empty
//   if (!orders.add(serial, productId)) { /* not written: do not pay */ }
//   std::optional<std::string> product = orders.productFor(serial);
//   orders.remove(serial);
//
// File: a JSON object {"orders": {"<serial>": "<product identifier>", …}}. A file that does not parse, is
// too large, holds too many orders, or holds one entry whose serial is not a serial of a sold product
// naming that same product, is damaged as a whole: nothing is granted from it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class StorePendingOrders {
public:
    using Table = std::map<std::string, std::string>;

    static constexpr const char* kFileName = "store_pending_orders.json";
    static constexpr std::size_t kMaxFileBytes = 256u << 10;
    static constexpr std::size_t kMaxOrders = 1000;
    static constexpr const char* kDamagedTag = "damaged";

    // The table the text holds, or nullopt when the text is damaged (rules above).
    static std::optional<Table> parse(std::string_view text);
    static std::string serialize(const Table& table);

    StorePendingOrders() = default;
    explicit StorePendingOrders(std::string path) : _path(std::move(path)) {}

    const std::string& path() const { return _path; }
    // Reads the file: missing gives an empty table; damaged or unreadable is kept aside and gives an empty one.
    void load();
    // Adds an order and writes the file; on a failed write the order is taken out again and false answered.
    // A full table (kMaxOrders) takes no more orders.
    bool add(const std::string& serial, const std::string& productId);
    std::optional<std::string> productFor(std::string_view serial) const;
    // Removes a serial and writes the file; false when it was not there or the file could not be written
    // (the serial is gone from memory all the same, so it is never granted twice in this run).
    bool remove(const std::string& serial);
    // Takes a serial out of the table in memory only (false when it was not there); `save` writes the file.
    bool forget(const std::string& serial) { return _table.erase(serial) > 0; }
    bool save() { return write(); }
    const Table& table() const { return _table; }
    std::size_t size() const { return _table.size(); }

    // Files written by every table since the process started (tests tell these writes from the save's).
    static long writeCount();

private:
    bool write();

    std::string _path;
    Table _table;
};

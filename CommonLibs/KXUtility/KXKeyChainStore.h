// Small values kept in the keychain, where they outlive the game's own files: texts, bytes and typed
// values (int and float as 4 little-endian bytes, bool as 1 byte).
//
//   KXKeyChainStore::setInt(3, "runs");                      // default service: the bundle identifier
//   KXKeyChainStore::intForKey("runs");                      // 3; −1 when missing
//   KXKeyChainStore::setString(std::nullopt, "name", "svc"); // a nil text removes the item
//
// Every operation has three forms: key only (the default service, no access group), key and service, key,
// service and access group. A nil key (std::nullopt) is refused: nothing is read (the missing answer) or
// stored (false). A nil service means the default one. Missing answers: nil text and data, −1, −1.0, NO; a
// stored item shorter than its type reads as missing. Setters answer whether the keychain took the change.
// Values are never logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NSData;

class KXKeyChainStore {
public:
    using Key = std::optional<std::string_view>;
    using Service = std::optional<std::string_view>;
    using Group = std::optional<std::string_view>;

    // The bundle identifier ("CFBundleIdentifier" of the bundle's information list; "" when it has none).
    static std::string defaultService();

    static std::optional<std::string> stringForKey(Key key, Service service = std::nullopt, Group group = std::nullopt);
    static bool setString(std::optional<std::string_view> value, Key key, Service service = std::nullopt,
                          Group group = std::nullopt);
    static NSData* dataForKey(Key key, Service service = std::nullopt, Group group = std::nullopt);
    static bool setData(const NSData* value, Key key, Service service = std::nullopt, Group group = std::nullopt);
    static int32_t intForKey(Key key, Service service = std::nullopt, Group group = std::nullopt);
    static bool setInt(int32_t value, Key key, Service service = std::nullopt, Group group = std::nullopt);
    static float floatForKey(Key key, Service service = std::nullopt, Group group = std::nullopt);
    static bool setFloat(float value, Key key, Service service = std::nullopt, Group group = std::nullopt);
    static bool boolForKey(Key key, Service service = std::nullopt, Group group = std::nullopt);
    static bool setBool(bool value, Key key, Service service = std::nullopt, Group group = std::nullopt);

    // Answers whether the item is gone (also when there was none).
    static bool removeItemForKey(Key key, Service service = std::nullopt, Group group = std::nullopt);
    static bool removeAllItems();
    static bool removeAllItemsForService(Service service, Group group = std::nullopt);

    // Every change is written at once, so there is never anything pending.
    static void synchronize() {}
};

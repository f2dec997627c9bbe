// The keychain stand-in: generic-password items (bytes under a service, an account and an optional access
// group) kept in files that only the user can read, for values that must outlive the game's own files'
// mistakes: the device identity and the save key.
//
//   platform::Keychain::write("com.example.game", "uuid", std::nullopt, bytes);
//   std::vector<uint8_t> out;
//   if (platform::Keychain::read("com.example.game", "uuid", std::nullopt, &out) == platform::KeychainStatus::Success) ...
//
// Storage: one file per service in `folderPath()` ("<Documents>/keychain", mode 0700), each file mode 0600,
// replaced atomically on every change (temporary file, fsync, rename, fsync of the folder) under an
// exclusive lock, so several processes and threads may use one keychain. Nothing is cached in memory:
// every read sees what another process wrote. Item contents are never logged.
//
// Matching, as the phone's keychain does it: a query without an access group matches the item in any
// group; a write without a group updates such an item, or adds one without a group.
//
// File layout (little-endian): "OBKC", version 1, the service (u16 length + bytes), the item count (u32),
// per item the account (u16 + bytes), a group flag (u8) with the group (u16 + bytes) when set, the data
// (u32 + bytes); then the CRC-32 of everything before it. A file that does not parse (damaged, truncated,
// of another service, over `kMaxFileSize`) reads as holding no items, and is kept beside as
// "<name>.damaged" when the next write replaces it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class KeychainStatus {
    Success,
    ItemNotFound,
    DuplicateItem,  // `add` found the item already there
    Failure,        // the keychain cannot be read or written (folder or file unusable, disk full …)
};

struct KeychainItem {
    std::string account;
    std::optional<std::string> accessGroup;
    std::vector<uint8_t> data;
    bool operator==(const KeychainItem&) const = default;
};

class Keychain {
public:
    static KeychainStatus read(std::string_view service, std::string_view account,
                               const std::optional<std::string>& accessGroup, std::vector<uint8_t>* data);
    // Updates the matching item or adds a new one.
    static KeychainStatus write(std::string_view service, std::string_view account,
                                const std::optional<std::string>& accessGroup, const std::vector<uint8_t>& data);
    // Adds the item only when no matching item exists (DuplicateItem otherwise).
    static KeychainStatus add(std::string_view service, std::string_view account,
                              const std::optional<std::string>& accessGroup, const std::vector<uint8_t>& data);
    // Removes every matching item (ItemNotFound when there was none).
    static KeychainStatus remove(std::string_view service, std::string_view account,
                                 const std::optional<std::string>& accessGroup);
    // Removes every item of the service (of the group, when one is given).
    static KeychainStatus removeAll(std::string_view service, const std::optional<std::string>& accessGroup);

    // "<Documents>/keychain".
    static std::string folderPath();
    // The service's file name: the service with every byte outside [A-Za-z0-9._-] written as %XX, then
    // ".keychain" (so no service can name a path outside the folder).
    static std::string fileNameForService(std::string_view service);

    // The file format, for tests and the reader's fuzz target. `parse` answers nullopt for anything that is
    // not a well-formed file of that service.
    static std::vector<uint8_t> encode(std::string_view service, const std::vector<KeychainItem>& items);
    static std::optional<std::vector<KeychainItem>> parse(std::string_view service, const uint8_t* bytes,
                                                          std::size_t length);

    static constexpr std::size_t kMaxFileSize = 1u << 20;
    static constexpr std::size_t kMaxItems = 4096;
};

namespace testing {
// While the hook answers true for a service, `Keychain::read` of that service answers Failure, as it does
// for a file it cannot read; writes are untouched. Tests use it to try a read that fails beside a write that
// succeeds (a transient I/O error), which no file on disk can produce. Empty function: no fault.
void setKeychainReadFault(std::function<bool(std::string_view service)> fault);
}  // namespace testing

}  // namespace platform

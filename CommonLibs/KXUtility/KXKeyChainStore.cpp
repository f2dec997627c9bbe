/*
 * Keeps typed values as plain byte strings in the platform keychain. The getters read through
 * readBytes and the setters write through writeBytes, or remove the item when given a null text or
 * data, so the refusal of a null key and the choice of service and group are handled alike for all
 * types. The type isn't stored with the item, so a key must be read with the getter that matches
 * its setter. The class holds no state: each read or change goes straight to the keychain.
 */
#include "KXUtility/KXKeyChainStore.h"

#include <cstring>
#include <vector>

#include "KXUtility/KXApplicationInformation.h"
#include "platform/ByteOrder.h"
#include "platform/Keychain.h"
#include "support/NSData.h"
#include "support/NSString.h"

using platform::Keychain;
using platform::KeychainStatus;

namespace {
// Only nullopt selects the default service; an empty but given name is passed on as it is.
std::string serviceName(KXKeyChainStore::Service service) {
    return service ? std::string(*service) : KXKeyChainStore::defaultService();
}
std::optional<std::string> groupName(KXKeyChainStore::Group group) {
    return group ? std::optional<std::string>(std::string(*group)) : std::nullopt;
}

std::optional<std::vector<uint8_t>> readBytes(KXKeyChainStore::Key key, KXKeyChainStore::Service service,
                                              KXKeyChainStore::Group group) {
    if (!key) return std::nullopt;
    std::vector<uint8_t> bytes;
    // Every status but Success becomes nullopt, so a refused read and an absent item look the same
    // to the getters.
    if (Keychain::read(serviceName(service), *key, groupName(group), &bytes) != KeychainStatus::Success)
        return std::nullopt;
    return bytes;
}

bool writeBytes(const std::vector<uint8_t>& bytes, KXKeyChainStore::Key key, KXKeyChainStore::Service service,
                KXKeyChainStore::Group group) {
    if (!key) return false;
    return Keychain::write(serviceName(service), *key, groupName(group), bytes) == KeychainStatus::Success;
}

// Four bytes in little-endian order, whatever the machine's.
std::vector<uint8_t> littleEndian(uint32_t v) {
    // The value 3 becomes the bytes 03 00 00 00, so stored items don't depend on the machine's
    // byte order.
    std::vector<uint8_t> bytes;
    platform::appendLE32(bytes, v);
    return bytes;
}
std::optional<uint32_t> fromLittleEndian(const std::optional<std::vector<uint8_t>>& bytes) {
    // The size check keeps readLE32 from reading past the end. A longer item passes, and its first
    // four bytes are used.
    if (!bytes || bytes->size() < 4) return std::nullopt;
    return platform::readLE32(bytes->data());
}
}  // namespace

std::string KXKeyChainStore::defaultService() {
    const Value info = KXApplicationInformation::informationDictionary();
    const Value& id = info["CFBundleIdentifier"];
    return id.isString() ? id.asString() : std::string();
}

std::optional<std::string> KXKeyChainStore::stringForKey(Key key, Service service, Group group) {
    auto bytes = readBytes(key, service, group);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // An item written by setData or setFloat need not be valid UTF-8; such bytes count as missing.
    if (!NSString::isValidUTF8(text)) return std::nullopt;
    return text;
}

bool KXKeyChainStore::setString(std::optional<std::string_view> value, Key key, Service service, Group group) {
    // Null deletes the item, while an empty text is stored as an item of zero bytes.
    if (!value) return removeItemForKey(key, service, group);
    return writeBytes(std::vector<uint8_t>(value->begin(), value->end()), key, service, group);
}

NSData* KXKeyChainStore::dataForKey(Key key, Service service, Group group) {
    auto bytes = readBytes(key, service, group);
    return bytes ? NSData::dataWithVector(std::move(*bytes)) : nullptr;
}

bool KXKeyChainStore::setData(const NSData* value, Key key, Service service, Group group) {
    if (!value) return removeItemForKey(key, service, group);
    return writeBytes(value->vector(), key, service, group);
}

int32_t KXKeyChainStore::intForKey(Key key, Service service, Group group) {
    auto v = fromLittleEndian(readBytes(key, service, group));
    // A stored −1 gives the same answer as a missing item, so callers that must tell them apart
    // need another value.
    return v ? static_cast<int32_t>(*v) : -1;
}

bool KXKeyChainStore::setInt(int32_t value, Key key, Service service, Group group) {
    return writeBytes(littleEndian(static_cast<uint32_t>(value)), key, service, group);
}

float KXKeyChainStore::floatForKey(Key key, Service service, Group group) {
    auto v = fromLittleEndian(readBytes(key, service, group));
    if (!v) return -1.0f;
    float f;
    std::memcpy(&f, &*v, sizeof f);
    return f;
}

bool KXKeyChainStore::setFloat(float value, Key key, Service service, Group group) {
    uint32_t bits;
    // Copies the bit pattern, not the numeric value: 1.0f is 0x3F800000 and is stored as 00 00 80
    // 3F. memcpy avoids the undefined behaviour of a pointer cast.
    std::memcpy(&bits, &value, sizeof bits);
    return writeBytes(littleEndian(bits), key, service, group);
}

bool KXKeyChainStore::boolForKey(Key key, Service service, Group group) {
    auto bytes = readBytes(key, service, group);
    // Only the first byte decides. An item written by setInt(256) holds 00 01 00 00 and so reads
    // as false.
    return bytes && !bytes->empty() && (*bytes)[0] != 0;
}

bool KXKeyChainStore::setBool(bool value, Key key, Service service, Group group) {
    return writeBytes({static_cast<uint8_t>(value ? 1 : 0)}, key, service, group);
}

bool KXKeyChainStore::removeItemForKey(Key key, Service service, Group group) {
    if (!key) return false;
    const KeychainStatus st = Keychain::remove(serviceName(service), *key, groupName(group));
    // A missing item counts as success because the caller wants it gone, which makes repeated
    // removal harmless.
    return st == KeychainStatus::Success || st == KeychainStatus::ItemNotFound;
}

// Names the default service and no group; items under another service need
// removeAllItemsForService.
bool KXKeyChainStore::removeAllItems() { return removeAllItemsForService(std::nullopt); }

bool KXKeyChainStore::removeAllItemsForService(Service service, Group group) {
    const KeychainStatus st = Keychain::removeAll(serviceName(service), groupName(group));
    return st == KeychainStatus::Success || st == KeychainStatus::ItemNotFound;
}

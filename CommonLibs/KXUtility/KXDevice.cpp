/*
 * Answers device facts from the system, the platform layer and the device profile, and derives two
 * identifiers. `uniqueIdentifier` hashes the network address anew on each call. `uuidForVelmora`
 * goes from the memory cache to the keychain and then to a random UUID, under one mutex, and fills
 * the cache only from a keychain read that passed the format test. Depending on the method,
 * failure gives an empty string, the caller's default or none.
 */
#include "KXUtility/KXDevice.h"

#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <vector>

#include "KXUtility/KXNetworkUtility.h"
#include "KXUtility/KXVersion.h"
#include "KXUtility/NSData+KXCategories.h"
#include "platform/DeviceProfile.h"
#include "platform/Keychain.h"
#include "platform/Locale.h"
#include "platform/SystemLog.h"
#include "support/NSData.h"
#include "support/SharedInstances.h"

namespace {

// `mutex` guards `text`, which is set only after `isCanonicalUUID` accepted it.
struct UUIDCache {
    std::mutex mutex;
    std::optional<std::string> text;  // canonical, with hyphens
};
UUIDCache& uuidCache() {
    static UUIDCache c;
    return c;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either letter case.
bool isCanonicalUUID(const std::string& t) {
    // The exact length comes first: 32 digits and 4 hyphens.
    if (t.size() != 36) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because `isxdigit` is undefined for a negative `char`, which bytes
        // above 0x7F can be.
        if (hyphen ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
    }
    return true;
}

// Also raises the letters to upper case, so an item stored in lower case gives the same form of
// answer as a new one.
std::string withoutHyphens(const std::string& canonical) {
    std::string out;
    for (char c : canonical)
        if (c != '-') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

// A random version-4 UUID in canonical upper-case form; none when the system has no randomness to give.
std::optional<std::string> newUUID() {
    uint8_t b[16];
    std::size_t got = 0;
    // `getrandom` may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // goes on from what it already has.
    while (got < sizeof b) {
        const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    // The masks keep the random low bits: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in the
    // next line. The third group therefore starts with 4 and the fourth with 8, 9, A or B.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 digits and a final zero byte. Each `snprintf` writes its own terminator, which the next
    // one overwrites.
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", b[i]);
    const std::string h(hex, 32);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

}  // namespace

std::string KXDevice::deviceName() {
    // The last byte is never offered to `gethostname`, so the name stays terminated even if it was
    // cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}

std::string KXDevice::uniqueIdentifier() { return uniqueIdentifierWithDefaultValue("00000000000000000000000000000000"); }

std::string KXDevice::uniqueIdentifierWithDefaultValue(std::string_view defaultValue) {
    const std::optional<std::string> mac = macAddressOfEn0();
    if (!mac) return std::string(defaultValue);
    Ref<NSData> text = NSData::dataWithBytes(mac->data(), mac->size());
    NSData* digest = NSData_MD5::md5(text);
    return digest ? NSData_Hex::toUpperCaseHexString(digest) : std::string(defaultValue);
}

std::optional<std::string> KXDevice::uuidForVelmora() {
    UUIDCache& cache = uuidCache();
    // Held across the keychain calls too, so two threads of this process cannot both make a UUID.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.text) return withoutHyphens(*cache.text);
    // The second pass serves the case where `add` finds a duplicate; it then reads the item that
    // won. If that pass ends the same way, the answer is none.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<uint8_t> bytes;
        switch (::platform::Keychain::read(kUUIDService, kUUIDAccount, std::nullopt, &bytes)) {
            case ::platform::KeychainStatus::Success: {
                std::string text(bytes.begin(), bytes.end());
                // An item in another format is left in place, not replaced, so later calls answer
                // none as well while it stays.
                if (!isCanonicalUUID(text)) {
                    ::platform::systemLog("KXDevice: the keychain's device identity is not a UUID; none answered");
                    return std::nullopt;
                }
                cache.text = text;
                // The reset empties only the memory copy. The keychain item remains, so the next
                // call finds the same identity.
                SharedInstances::registerReset("KXDevice.uuidForVelmora", 0, [] {
                    std::lock_guard<std::mutex> l(uuidCache().mutex);
                    uuidCache().text.reset();
                });
                return withoutHyphens(text);
            }
            case ::platform::KeychainStatus::ItemNotFound: {
                const std::optional<std::string> made = newUUID();
                if (!made) return std::nullopt;
                const std::vector<uint8_t> data(made->begin(), made->end());
                const ::platform::KeychainStatus added =
                    ::platform::Keychain::add(kUUIDService, kUUIDAccount, std::nullopt, data);
                if (added == ::platform::KeychainStatus::Success) return withoutHyphens(*made);
                // Another process stored one first: read that one on the next pass.
                if (added != ::platform::KeychainStatus::DuplicateItem) return std::nullopt;
                break;
            }
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

int KXDevice::userInterfaceIdiom() {
    // Every idiom other than `Pad` answers 1.
    return ::platform::currentProfile().idiom == ::platform::InterfaceIdiom::Pad ? 2 : 1;
}

std::string KXDevice::platform() {
    struct utsname u {};
    if (::uname(&u) != 0) return std::string();
    return u.machine;
}

KXVersion* KXDevice::systemVersion() {
    return KXVersion::versionWithGunVersion(::platform::currentProfile().systemVersion);
}

// An exact comparison: a scale of 3 answers NO.
bool KXDevice::isRetina() { return ::platform::currentProfile().scale == 2.0f; }

std::optional<std::string> KXDevice::localCountryCode() { return ::platform::localeCountryCode(); }
std::string KXDevice::localTimeZone() { return ::platform::localTimeZoneName(); }
std::string KXDevice::localLanguageCode() { return ::platform::localeLanguageCode(); }
// `front` requires at least one language in the list.
std::string KXDevice::userInterfaceLanguageCode() { return ::platform::preferredLanguages().front(); }

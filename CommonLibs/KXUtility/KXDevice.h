// Facts about the device the program runs on, and its two identifiers.
//
//   std::optional<std::string> id = KXDevice::uuidForVelmora();   // 32 upper-case hex digits, or none
//   if (!id) { /* the keychain cannot be read or written: send nothing, open nothing */ }
//   KXDevice::uniqueIdentifier();        // MD5 hex of en0's address text; 32 zeros without an "en0"
//   KXDevice::systemVersion();           // the device profile's version ("6.1.0")
//
// The device UUID is made once (a random version-4 UUID), kept in the keychain as its canonical 36-
// character text under the service "KXDevice" and the account "uuidForVelmora", and answered without
// hyphens. It is the server's user id and the input of the save file's legacy key, so it is never
// invented when the keychain fails: the answer is then none, and every caller handles that. It is never
// logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/Value.h"

class KXVersion;

class KXDevice {
public:
    // The host name.
    static std::string deviceName();
    static std::string uniqueIdentifier();
    // The MD5 hex (upper case) of "%02X:%02X:%02X:%02X:%02X:%02X" of en0's link address, or the default
    // when there is no such address.
    static std::string uniqueIdentifierWithDefaultValue(std::string_view defaultValue);
    // The memory cache, else the keychain item (then cached), else a new UUID stored in the keychain and
    // answered without being cached (the next call reads it back). None when the keychain cannot be read
    // or written, or holds something that is not a UUID.
    static std::optional<std::string> uuidForVelmora();
    // 1 for the phone profiles, 2 for the tablet profile.
    static int userInterfaceIdiom();
    // The machine name ("x86_64").
    static std::string platform();
    // The device profile's system version, as a new autoreleased version.
    static KXVersion* systemVersion();
    // Nil (a null Value): there is no telephony service.
    static Value carrierInformations() { return Value(); }
    // YES when the screen scale is exactly 2.
    static bool isRetina();
    static std::optional<std::string> localCountryCode();  // "CN"; none for the "C" locale
    static std::string localTimeZone();                     // "Asia/Shanghai"
    static std::string localLanguageCode();                 // "zh"
    // The first preferred language as a phone language tag ("zh-Hans", "en"); see platform/Locale.h.
    static std::string userInterfaceLanguageCode();

    static constexpr const char* kUUIDService = "KXDevice";
    static constexpr const char* kUUIDAccount = "uuidForVelmora";
};

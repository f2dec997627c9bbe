// Prints this device's identity and facts, for tests and for players' reports.
//
//   kxdevice               "uuid: …", "identifier: …", "system-version: …", "language: …" lines
//   kxdevice uuid          the device UUID (32 upper-case hex digits)
//   kxdevice identifier    the legacy identifier (MD5 hex of en0's address; 32 zeros without one)
//   kxdevice version       the system version
//   kxdevice language      the first preferred language tag
//
// Options: --home DIR (the application's home folder; also OBEL_HOME_DIR), --profile NAME (also
// OBEL_DEVICE). When the keychain cannot be read or written there is no UUID: `kxdevice uuid` then prints
// nothing on standard output, says why on standard error and exits with status 1 (never an invented
// identity); the full listing then shows an empty UUID and also exits with 1.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "platform/AppFolders.h"
#include "platform/CommandLine.h"
#include "platform/DeviceProfile.h"
#include "support/NSObject.h"

int main(int argc, char** argv) {
    AutoreleasePool pool;
    std::optional<std::string> home, profileName;
    std::vector<std::string> words;
    platform::CommandLine cl("kxdevice", "usage: kxdevice [--home DIR] [--profile NAME] [uuid|identifier|version|language]\n");
    cl.option("--home", "DIR", [&](const std::string& v, std::string*) { return bool(home = v); })
        .option("--profile", "NAME", [&](const std::string& v, std::string*) { return bool(profileName = v); })
        .operands(&words, 0, 1);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    const std::string command = words.empty() ? "" : words[0];
    if (!command.empty() && command != "uuid" && command != "identifier" && command != "version" && command != "language")
        return cl.refuse("unknown command '" + command + "'");
    if (home) platform::setApplicationHomePath(*home);
    // Without --profile: OBEL_DEVICE, else the default.
    auto profile = profileName ? platform::profileNamed(*profileName) : platform::profileFromEnvironment();
    if (!profile) {
        std::fprintf(stderr, "kxdevice: unknown device profile\n");
        return 2;
    }
    platform::setCurrentProfile(*profile);

    int status = 0;
    if (command.empty() || command == "uuid") {
        const std::optional<std::string> uuid = KXDevice::uuidForVelmora();
        if (!uuid) {
            std::fprintf(stderr, "kxdevice: no device UUID: the keychain cannot be read or written\n");
            if (command == "uuid") return 1;
            status = 1;
        }
        if (command == "uuid") {
            std::printf("%s\n", uuid->c_str());
            return 0;
        }
        std::printf("uuid: %s\n", uuid ? uuid->c_str() : "");
    }
    if (command.empty() || command == "identifier") {
        const std::string id = KXDevice::uniqueIdentifier();
        std::printf(command.empty() ? "identifier: %s\n" : "%s\n", id.c_str());
    }
    if (command.empty() || command == "version") {
        const std::string v = KXDevice::systemVersion()->GnuVersion();
        std::printf(command.empty() ? "system-version: %s\n" : "%s\n", v.c_str());
    }
    if (command.empty() || command == "language") {
        const std::string lang = KXDevice::userInterfaceLanguageCode();
        std::printf(command.empty() ? "language: %s\n" : "%s\n", lang.c_str());
    }
    return status;
}

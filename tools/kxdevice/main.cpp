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

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "platform/AppFolders.h"
#include "platform/DeviceProfile.h"
#include "support/NSObject.h"

namespace {
int usage() {
    std::fprintf(stderr, "usage: kxdevice [--home DIR] [--profile NAME] [uuid|identifier|version|language]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    AutoreleasePool pool;
    std::string command;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) {
            platform::setApplicationHomePath(argv[++i]);
        } else if (arg == "--profile" && i + 1 < argc) {
            ++i;  // read below through the profile parser
        } else if (arg.rfind("--profile=", 0) == 0) {
            continue;
        } else if (command.empty() && arg.rfind("--", 0) != 0) {
            command = arg;
        } else {
            return usage();
        }
    }
    if (!command.empty() && command != "uuid" && command != "identifier" && command != "version" && command != "language")
        return usage();
    auto profile = platform::profileFromCommandLine(argc, argv);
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

// Fuzzes the keychain file reader: the bytes are parsed directly and also stored as a service's file in a
// temporary keychain and read through the store. A file that parses re-encodes to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/AppFolders.h"
#include "platform/Keychain.h"

namespace {
const std::string& keychainFile() {
    static const std::string path = [] {
        char pattern[] = "/tmp/obel-fuzz-keychain-XXXXXX";
        const char* dir = ::mkdtemp(pattern);
        platform::setApplicationHomePath(dir ? dir : "/tmp/obel-fuzz-keychain");
        std::filesystem::create_directories(platform::Keychain::folderPath());
        return platform::Keychain::folderPath() + "/" + platform::Keychain::fileNameForService("svc");
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::Keychain;
    auto items = Keychain::parse("svc", data, size);
    if (items) {
        if (Keychain::encode("svc", *items) != std::vector<uint8_t>(data, data + size)) std::abort();
    }
    {
        std::ofstream out(keychainFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<uint8_t> value;
    const auto status = Keychain::read("svc", "k", std::nullopt, &value);
    if (status == platform::KeychainStatus::Failure) std::abort();  // a bad file reads as missing items
    if (status == platform::KeychainStatus::Success && !items) std::abort();
    return 0;
}

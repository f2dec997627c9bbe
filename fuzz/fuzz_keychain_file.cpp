// Fuzzes the keychain file reader: the bytes are parsed as they are, parsed again with their last four
// bytes replaced by the right CRC-32 (so that mutations reach the structure behind the check), and stored
// as a service's file in a temporary keychain and read through the store. A file that parses re-encodes to
// the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <zlib.h>

#include "platform/AppFolders.h"
#include "platform/Keychain.h"

namespace {
const std::string& keychainFile() {
    static const std::string path = [] {
        // A folder of this process's own, or the run stops (a harness fault, not a finding in the reader);
        // removed at exit.
        static std::string home = (std::filesystem::temp_directory_path() / "obel-fuzz-keychain-XXXXXX").string();
        if (!::mkdtemp(home.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(home, ec);
        });
        platform::setApplicationHomePath(home);
        std::filesystem::create_directories(platform::Keychain::folderPath());
        return platform::Keychain::folderPath() + "/" + platform::Keychain::fileNameForService("svc");
    }();
    return path;
}

void parseAndCheck(const uint8_t* data, size_t size) {
    auto items = platform::Keychain::parse("svc", data, size);
    if (items && platform::Keychain::encode("svc", *items) != std::vector<uint8_t>(data, data + size)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::Keychain;
    parseAndCheck(data, size);
    if (size >= 4 && size <= Keychain::kMaxFileSize) {
        std::vector<uint8_t> fixed(data, data + size);
        const uLong crc = ::crc32(0L, fixed.data(), static_cast<uInt>(size - 4));
        for (int i = 0; i < 4; ++i) fixed[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
        parseAndCheck(fixed.data(), fixed.size());
    }
    auto items = Keychain::parse("svc", data, size);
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

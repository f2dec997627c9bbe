// Fuzzes the battery reader: the input, cut at NUL bytes, gives the values of one supply ("type", "scope",
// "present", "capacity", "status", "energy_now", "energy_full", "charge_now", "charge_full"), which are read
// as they are and again as the files of a supply in a power-supply folder. Whatever they hold, the level is
// unknown (-1) or between 0 and 1 and the state one of the four.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzScratchFile.h"
#include "platform/PowerSupply.h"

namespace {

const char* const kValueFiles[] = {"type",   "scope",      "present",     "capacity",   "status",
                                   "energy_now", "energy_full", "charge_now", "charge_full"};

void check(const platform::BatteryStatus& b) {
    if (!(b.level == -1 || (b.level >= 0 && b.level <= 1))) std::abort();
    if (b.state < 0 || b.state > 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (parts.size() == std::size(kValueFiles)) break;
            parts.emplace_back();
        } else {
            parts.back().push_back(char(data[i]));
        }
    }
    parts.resize(std::size(kValueFiles));
    platform::PowerSupplyValues v{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7], parts[8]};
    if (const auto b = platform::batteryFromValues(v)) check(*b);

    static fuzzfile::Folder folder("obel-fuzz-power-supply");
    const std::string supply = folder.dir + "/BAT0";
    std::filesystem::create_directories(supply);
    for (size_t i = 0; i < std::size(kValueFiles); ++i) {
        std::ofstream out(supply + "/" + kValueFiles[i], std::ios::binary | std::ios::trunc);
        out << parts[i];
        if (!out) std::abort();  // a harness fault, not a finding
    }
    check(platform::readBattery(folder.dir));
    return 0;
}

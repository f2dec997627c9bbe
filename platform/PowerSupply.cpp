/*
 * Turns the kernel's small text files about power supplies into one battery level and state. The
 * folder scan collects and sorts entry names, reads each candidate's values as trimmed text, and
 * hands them to a separate step that does the parsing and touches no files. A value that can't be
 * read or parsed falls through to the next source or stays unknown, so no error reaches the
 * caller.
 */
#include "platform/PowerSupply.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/FileRead.h"

namespace platform {

namespace {

// The result points into the caller's text, so it must not outlive it.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A whole number of at most 15 digits (the kernel writes micro-units, far below that), or nothing.
std::optional<uint64_t> wholeNumber(std::string_view text) {
    const std::string_view s = trimmed(text);
    // Fifteen digits can't overflow the 64-bit sum and stay below 2^53, so the later conversion to
    // double is exact.
    if (s.empty() || s.size() > 15) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
    }
    return v;
}

// now / full between 0 and 1, or nothing when either does not parse or full is 0.
std::optional<float> fraction(std::string_view now, std::string_view full) {
    const auto n = wholeNumber(now), f = wholeNumber(full);
    if (!n || !f || *f == 0) return std::nullopt;
    // A reading above full is capped: 5200000 / 5000000 gives 1, not 1.04.
    return float(std::min(1.0, double(*n) / double(*f)));
}

// A failed read gives an empty string, the same as an empty file.
std::string valueOf(const std::filesystem::path& supply, const char* name) {
    std::vector<uint8_t> bytes;
    if (readAttributeFile((supply / name).string(), kPowerSupplyValueBytes, bytes) != FileRead::Ok) return {};
    return std::string(trimmed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

}  // namespace

std::optional<BatteryStatus> batteryFromValues(const PowerSupplyValues& v) {
    // Only type is required: an empty scope or present passes.
    if (trimmed(v.type) != "Battery" || trimmed(v.scope) == "Device" || trimmed(v.present) == "0") return std::nullopt;
    BatteryStatus b;
    // 87 gives 0.87 and 104 gives 1.
    if (const auto percent = wholeNumber(v.capacity)) b.level = float(std::min<uint64_t>(*percent, 100)) / 100.0f;
    else if (const auto energy = fraction(v.energyNow, v.energyFull)) b.level = *energy;
    else if (const auto charge = fraction(v.chargeNow, v.chargeFull)) b.level = *charge;
    // Must follow the level, which "Not charging" consults; an unknown level of -1 counts as
    // charging.
    const std::string_view status = trimmed(v.status);
    if (status == "Discharging") b.state = kBatteryStateUnplugged;
    else if (status == "Charging") b.state = kBatteryStateCharging;
    else if (status == "Full") b.state = kBatteryStateFull;
    else if (status == "Not charging") b.state = b.level >= 1 ? kBatteryStateFull : kBatteryStateCharging;
    return b;
}

BatteryStatus readBattery(const std::string& folder) {
    if (folder.empty() || folder.find('\0') != std::string::npos) return {};
    std::error_code ec;
    std::vector<std::string> names;
    // The error code keeps a missing folder from throwing; names gathered before a failure are
    // still used.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (names.size() >= kMaxPowerSupplies) break;
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so sorting keeps the choice stable between calls.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::filesystem::path supply = std::filesystem::path(folder) / name;
        PowerSupplyValues v;
        v.type = valueOf(supply, "type");
        if (v.type != "Battery") continue;  // the rest is read only for a battery
        v.scope = valueOf(supply, "scope");
        v.present = valueOf(supply, "present");
        v.capacity = valueOf(supply, "capacity");
        v.status = valueOf(supply, "status");
        v.energyNow = valueOf(supply, "energy_now");
        v.energyFull = valueOf(supply, "energy_full");
        v.chargeNow = valueOf(supply, "charge_now");
        v.chargeFull = valueOf(supply, "charge_full");
        // A rejected battery lets the search go on; an accepted one ends it, even with its level
        // unknown.
        if (const auto battery = batteryFromValues(v)) return *battery;
    }
    return {};
}

}  // namespace platform

// The device's battery as the phone reports it, read from the kernel's power-supply folder: one
// sub-folder per supply (a symbolic link, as the kernel makes them) with one small text file per value.
//
//   platform::BatteryStatus b = platform::readBattery();   // /sys/class/power_supply
//   if (b.level >= 0) show(b.level);                      // 0..1; -1 when the system cannot tell
//
// The battery is the first supply, in name order, whose "type" is "Battery", whose "scope" is not "Device"
// (a mouse's or a headset's battery) and whose "present" is not "0". Its level is "capacity" (percent),
// else "energy_now" / "energy_full", else "charge_now" / "charge_full"; its state comes from "status":
// "Discharging" is on battery, "Charging" charging, "Full" full, and "Not charging" (plugged in, holding
// its charge) full at a level of 100 % and charging below it; anything else is unknown. A system without
// a battery, an unreadable folder or values that do not parse give "unknown" (level -1, state 0).
//
// Every value file is read through FileRead's road for kernel attribute files (a regular file, at most
// kPowerSupplyValueBytes), numbers are range-checked before any conversion, and at most
// kMaxPowerSupplies entries of the folder are looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kPowerSupplyFolder = "/sys/class/power_supply";
inline constexpr std::size_t kPowerSupplyValueBytes = 64;
inline constexpr std::size_t kMaxPowerSupplies = 64;

// The phone's battery states.
enum : int32_t { kBatteryStateUnknown = 0, kBatteryStateUnplugged = 1, kBatteryStateCharging = 2, kBatteryStateFull = 3 };

struct BatteryStatus {
    float level = -1;  // 0..1, or -1 when unknown
    int32_t state = kBatteryStateUnknown;
};

// The value texts of one supply, as read (absent values empty).
struct PowerSupplyValues {
    std::string type, scope, present, capacity, status, energyNow, energyFull, chargeNow, chargeFull;
};

// The battery the values describe; nothing when they describe no system battery.
std::optional<BatteryStatus> batteryFromValues(const PowerSupplyValues& values);

// The system's battery from the power-supply folder (the kernel's by default).
BatteryStatus readBattery(const std::string& folder = kPowerSupplyFolder);

}  // namespace platform

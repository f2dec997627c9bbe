// The battery from a power-supply folder: fixture folders laid out as the kernel's (a sub-folder per supply,
// reached through a symbolic link, one small text file per value) stand in for /sys/class/power_supply.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempAppHome.h"
#include "platform/FileRead.h"
#include "platform/PowerSupply.h"

namespace {
namespace fs = std::filesystem;

using Values = std::map<std::string, std::string>;

// One supply on disk: name becomes its folder's name, and each entry of values becomes a file
// named by the key and holding the text.
struct Supply {
    std::string name;
    Values values;
};

// Supplies to lay out and the reading expected from them. The level is a fraction from 0 to 1, or
// -1 when unknown; the state is 0 for unknown, 1 for discharging, 2 for charging or held below
// full, and 3 for full.
struct BatteryCase {
    const char* name;
    std::vector<Supply> supplies;
    float level;
    int32_t state;
};

// GoogleTest builds a new fixture object for each test, so every case lays out its supplies
// through its own home member.
class PowerSupplyFolder : public ::testing::TestWithParam<BatteryCase> {
protected:
    // The folder of supplies; each supply's own folder lies elsewhere and the entry links to it.
    std::string folder() const { return home.root() + "/power_supply"; }
    // Writes the supply's files under devices and links to them from folder(), so a reader has to
    // follow the link to find any value. The link fails with an exception if its name is already
    // taken, so a name can be added only once per test.
    void add(const Supply& s) {
        const std::string device = home.root() + "/devices/" + s.name;
        fs::create_directories(device);
        for (const auto& [file, text] : s.values) put(device + "/" + file, text);
        fs::create_directories(folder());
        fs::create_directory_symlink(device, folder() + "/" + s.name);
    }
    TempAppHome home;
};

TEST_P(PowerSupplyFolder, LevelAndState) {
    const auto& c = GetParam();
    for (const Supply& s : c.supplies) add(s);
    // Only add creates the folder, so without this line the "NoSupplies" case would test a missing
    // folder instead of an empty one.
    if (c.supplies.empty()) fs::create_directories(folder());
    const platform::BatteryStatus b = platform::readBattery(folder());
    EXPECT_FLOAT_EQ(b.level, c.level);
    EXPECT_EQ(b.state, c.state);
}

const Supply kMains{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}};
// An empty capacity leaves that file out, which makes the reader turn to the energy or charge
// pair. The status file is written even for an empty status, as a lone newline. Entries in more go
// in last and replace earlier ones of the same name; their text is written as given, so callers
// supply the newline themselves.
Supply battery(const std::string& name, const std::string& capacity, const std::string& status, Values more = {}) {
    Values v{{"type", "Battery\n"}, {"status", status + "\n"}};
    if (!capacity.empty()) v["capacity"] = capacity + "\n";
    for (auto& [k, t] : more) v[k] = t;
    return {name, v};
}

// Where capacity is absent or no number, the level is now divided by full: 30000000 / 40000000
// gives 0.75, and "-5" is passed over for 1 / 2 = 0.5. A full value of 0 leaves the level at -1,
// yet the state is still read from the status. Results above the top are capped, so 101 percent
// and 9 / 4 both give 1. BAT0 wins over BAT1 although BAT1 is added first, and a supply with scope
// "Device" or present "0" is passed over for the next battery.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerSupplyFolder,
    ::testing::Values(
        BatteryCase{"NoSupplies", {}, -1, 0}, BatteryCase{"MainsOnly", {kMains}, -1, 0},
        BatteryCase{"Charging", {kMains, battery("BAT0", "57", "Charging")}, 0.57f, 2},
        BatteryCase{"Discharging", {battery("BAT0", "31", "Discharging")}, 0.31f, 1},
        BatteryCase{"Full", {kMains, battery("BAT0", "100", "Full")}, 1, 3},
        BatteryCase{"HeldBelowFull", {kMains, battery("BAT0", "80", "Not charging")}, 0.8f, 2},
        BatteryCase{"HeldAtFull", {kMains, battery("BAT0", "100", "Not charging")}, 1, 3},
        BatteryCase{"UnknownStatus", {battery("BAT0", "42", "Unknown")}, 0.42f, 0},
        BatteryCase{"OneBelowTheTop", {battery("BAT0", "99", "Charging")}, 0.99f, 2},
        BatteryCase{"AboveTheTop", {battery("BAT0", "101", "Charging")}, 1, 2},
        BatteryCase{"Empty", {battery("BAT0", "0", "Discharging")}, 0, 1},
        BatteryCase{"EnergyWithoutCapacity",
                    {battery("BAT0", "", "Discharging", {{"energy_now", "30000000\n"}, {"energy_full", "40000000\n"}})}, 0.75f, 1},
        BatteryCase{"ChargeWithoutCapacity",
                    {battery("BAT0", "", "Charging", {{"charge_now", "1000\n"}, {"charge_full", "4000\n"}})}, 0.25f, 2},
        BatteryCase{"ACapacityThatIsNoNumber",
                    {battery("BAT0", "-5", "Charging", {{"energy_now", "1\n"}, {"energy_full", "2\n"}})}, 0.5f, 2},
        BatteryCase{"EnergyOfNothing", {battery("BAT0", "", "Charging", {{"energy_now", "5\n"}, {"energy_full", "0\n"}})}, -1, 2},
        BatteryCase{"EnergyAboveFull", {battery("BAT0", "", "Charging", {{"energy_now", "9\n"}, {"energy_full", "4\n"}})}, 1, 2},
        BatteryCase{"NoValues", {battery("BAT0", "", "")}, -1, 0},
        BatteryCase{"TheFirstByName", {battery("BAT1", "20", "Discharging"), battery("BAT0", "60", "Charging")}, 0.6f, 2},
        BatteryCase{"AMousesBatteryIsNotTheDevices",
                    {battery("AAA-mouse", "5", "Discharging", {{"scope", "Device\n"}}), battery("BAT0", "70", "Full")}, 0.7f, 3},
        BatteryCase{"ABatteryNotPresent",
                    {battery("BAT0", "10", "Discharging", {{"present", "0\n"}}), battery("BAT1", "90", "Charging")}, 0.9f, 2},
        BatteryCase{"AValueTooLong", {battery("BAT0", std::string(70, '7'), "Charging")}, -1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PowerSupplyFolder, AFolderThatIsNotThereIsUnknown) {
    const platform::BatteryStatus b = platform::readBattery(folder() + "/none");
    EXPECT_FLOAT_EQ(b.level, -1);
    EXPECT_EQ(b.state, 0);
    EXPECT_FLOAT_EQ(platform::readBattery("").level, -1);
    // The explicit length keeps the NUL inside the string; built from the literal alone, the path
    // would be just "a".
    EXPECT_FLOAT_EQ(platform::readBattery(std::string("a\0b", 3)).level, -1);
}

TEST_F(PowerSupplyFolder, ValuesThatAreNoFilesAreSkipped) {
    // A supply whose "type" is a folder, and a plain file among the supplies.
    fs::create_directories(folder() + "/odd/type");
    // The text would mark a battery if this entry were taken for a supply's type.
    put(folder() + "/stray", "Battery\n");
    add(battery("BAT0", "64", "Charging"));
    const platform::BatteryStatus b = platform::readBattery(folder());
    EXPECT_FLOAT_EQ(b.level, 0.64f);
    EXPECT_EQ(b.state, 2);
}

TEST_F(PowerSupplyFolder, TheKernelsDefault) { EXPECT_STREQ(platform::kPowerSupplyFolder, "/sys/class/power_supply"); }

// A kernel attribute reports a page as its size; the bytes read count.
TEST_F(PowerSupplyFolder, AttributeFilesReadUpToTheirLimit) {
    // No supply is added in this test, so the folder is made here directly.
    fs::create_directories(folder());
    const std::string f = folder() + "/value";
    std::vector<uint8_t> out;
    put(f, std::string(64, 'x'));
    EXPECT_EQ(platform::readAttributeFile(f, 64, out), platform::FileRead::Ok);
    EXPECT_EQ(out.size(), 64u);
    put(f, std::string(65, 'x'));
    EXPECT_EQ(platform::readAttributeFile(f, 64, out), platform::FileRead::TooLarge);
    // The vector still held 64 bytes from the read before, so this shows that a refused read
    // clears it.
    EXPECT_TRUE(out.empty());
    put(f, "");
    // An empty file is a successful read of no bytes, distinct from the Missing result for a path
    // that does not exist.
    EXPECT_EQ(platform::readAttributeFile(f, 64, out), platform::FileRead::Ok);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(platform::readAttributeFile(folder(), 64, out), platform::FileRead::NotRegular);
    EXPECT_EQ(platform::readAttributeFile(folder() + "/none", 64, out), platform::FileRead::Missing);
}

// Works on the strings alone, without a folder. No result means the supply is not a battery to
// report, while a result with level -1 is a battery whose charge is unknown. The same v is changed
// step by step, so each check depends on the fields left by the ones before it.
TEST(PowerSupplyValues, OnlyASystemBatteryCounts) {
    platform::PowerSupplyValues v;
    v.type = "Battery";
    v.capacity = "12";
    v.status = "Charging";
    ASSERT_TRUE(platform::batteryFromValues(v).has_value());
    EXPECT_FLOAT_EQ(platform::batteryFromValues(v)->level, 0.12f);
    v.scope = "System";
    EXPECT_TRUE(platform::batteryFromValues(v).has_value());
    v.scope = "Device";
    EXPECT_FALSE(platform::batteryFromValues(v).has_value());
    // An empty field counts as not given, so clearing scope lifts the refusal and lets present be
    // tested alone.
    v.scope.clear();
    v.present = "1";
    EXPECT_TRUE(platform::batteryFromValues(v).has_value());
    v.present = "0";
    EXPECT_FALSE(platform::batteryFromValues(v).has_value());
    v.present.clear();
    // Scope and present are both empty by now, so only the type can cause the refusal.
    v.type = "UPS";
    EXPECT_FALSE(platform::batteryFromValues(v).has_value());
    // Numbers beyond 15 digits are refused before they are converted.
    v.type = "Battery";
    v.capacity = std::string(16, '9');
    EXPECT_FLOAT_EQ(platform::batteryFromValues(v)->level, -1);
    // Fifteen digits are still converted, and the huge percentage is then capped at 1, whereas
    // sixteen left the level unknown.
    v.capacity = std::string(15, '9');
    EXPECT_FLOAT_EQ(platform::batteryFromValues(v)->level, 1);
}

}  // namespace

// The daily login reward and the house-name input as the game program shows them, at the 480-point
// ("phone") and 568-point ("tall") profiles. The reward of day 5 over the menu hub at a fixed date from a
// save of 1000 gold: its picture, then a scripted double tap on the collect button that pays 719 gold once.
// The name input on its plain host: eleven typed characters (the box red), then one deleted (white again).
// Each picture is compared, as a quarter-size thumbnail, with its golden (OBEL_UPDATE_GOLDEN=1 writes the
// missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HarnessSaves.h"
#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameSaveInfos.h"
#include "harness/HarnessOptions.h"

namespace {

const std::string kDailyProgram = OBEL_GAME_PROGRAM;
const std::string kDailyBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kDailyData = OBEL_TEST_DATA_DIR;
const std::string kDailyArtefacts = OBEL_HARNESS_ARTEFACTS;

// 2026-06-13T12:00:00 UTC.
const char* const kDailyRunDate = "2026-06-13T12:00:00";
constexpr double kDailyRunMoment = 1781352000;


void writeDailyText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int32_t dailySavedGold(const std::string& data) {
    int32_t gold = -1;
    harnesssaves::readSavedRecord(data, kDailyBundle, kDailyRunMoment + 4,
                                  [&](GameSaveInfos& r) { gold = r.totalGoldCount(); });
    return gold;
}

}  // namespace

TEST(HarnessDailyReward, DayFiveMatchesItsGoldenAndADoubleTapOnCollectPaysOnce) {
    TempAppHome temp;
    const std::string record = temp.root() + "/gold-1000.json";
    writeDailyText(record, "{\"record\": {\"version\": 10, \"totalGoldCount\": 1000}}\n");
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kDailyArtefacts + "/daily-" + p.name;
        std::filesystem::create_directories(dir);
        // The collect button's middle: (160, 132) of the 480-point layout, 44 higher on the tall window; two
        // taps at 2 s, the second while the exit animation runs (view points, y down).
        const std::string y = std::to_string(p.height - (132 + p.shift));
        const std::string script = temp.root() + "/collect-" + p.name + ".txt";
        writeDailyText(script, "# Two taps on the daily reward's collect button.\n120 down 160 " + y + "\n121 up 160 " + y +
                                   "\n124 down 160 " + y + "\n125 up 160 " + y + "\n");
        const std::string data = temp.root() + "/data-" + p.name;
        const ProgramRun r = runProgram({kDailyProgram, "--headless", "--profile", p.name, "--bundle", kDailyBundle,
                                         "--seed", "7", "--data", data, "--save", record, "--date", kDailyRunDate,
                                         "--start", "daily:5", "--touches", script, "--shot", "1.5:" + dir + "/day5.png",
                                         "--until", "time=3"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string shot = dir + "/day5.png";
        EXPECT_EQ(harnessshots::thumbnail(shot).height, p.height / harnessshots::kThumbDivisor);
        harnessshots::expectMatchesGolden(shot, kDailyData + "/golden/daily_day5_" + p.name + ".png");
        EXPECT_EQ(dailySavedGold(data), 1000 + 719) << "day 5 pays 719 gold, once";
    }
}

TEST(HarnessNameInput, ElevenCharactersTurnTheBoxRedAndDeletingOneTurnsItWhiteAgain) {
    TempAppHome temp;
    const std::string script = temp.root() + "/name.txt";
    writeDailyText(script, "# Eleven characters, then one deleted.\n20 text \"Obel Garden\"\n80 key Backspace\n");
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kDailyArtefacts + "/name-input-" + p.name;
        std::filesystem::create_directories(dir);
        const ProgramRun r = runProgram({kDailyProgram, "--headless", "--profile", p.name, "--bundle", kDailyBundle,
                                         "--seed", "7", "--data", temp.root() + "/data-name-" + p.name, "--start",
                                         "name-input", "--touches", script, "--shot", "1:" + dir + "/eleven.png",
                                         "--shot", "1.8:" + dir + "/ten.png", "--until", "time=2"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        for (const char* shot : {"eleven", "ten"}) {
            EXPECT_EQ(harnessshots::thumbnail(dir + "/" + shot + ".png").height, p.height / harnessshots::kThumbDivisor);
            harnessshots::expectMatchesGolden(dir + "/" + shot + ".png",
                                              kDailyData + "/golden/name_input_" + shot + "_" + p.name + ".png");
        }
    }
}

TEST(HarnessDailyReward, TheStartTargetsOfTheRewardAndTheHousePopUpsAtTheirLimits) {
    struct Case {
        const char* text;
        bool ok;
        harness::StartKind kind;
        int day;
        const char* popup;
    };
    using K = harness::StartKind;
    const Case cases[] = {
        {"daily:1", true, K::Daily, 1, ""},          {"daily:8", true, K::Daily, 8, ""},
        {"daily:0", false, K::Default, 0, ""},       {"daily:9", false, K::Default, 0, ""},
        {"daily", false, K::Default, 0, ""},         {"daily:", false, K::Default, 0, ""},
        {"name-input", true, K::NameInput, 0, ""},   {"name-input:1", false, K::Default, 0, ""},
        {"house-popup:open", true, K::HousePopup, 0, "open"},
        {"house-popup:lock", true, K::HousePopup, 0, "lock"},
        {"house-popup:ready", true, K::HousePopup, 0, "ready"},
        {"house-popup:shop", false, K::Default, 0, ""}, {"house-popup", false, K::Default, 0, ""},
    };
    for (const Case& c : cases) {
        harness::StartTarget t;
        EXPECT_EQ(harness::parseStartTarget(c.text, t), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.day, c.day) << c.text;
        EXPECT_EQ(t.popup, c.popup) << c.text;
    }
}

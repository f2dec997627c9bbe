// Runs that start from a given player state: --save (the JSON savetool dump prints) and --defaults (a
// user-defaults property list) are written into the run's data folder before start-up reads them, so the
// loading scene shows the record's tip, the game saves on top of the record given, and the settings'
// first-run hook sees an installation that ran before. What cannot be used is refused with exit 2 and
// nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OversizedRecords.h"
#include "TempAppHome.h"
#include "app/GameArchive.h"
#include "app/GamePropInfo.h"
#include "app/SaveFile.h"
#include "app/SaveLoad.h"
#include "flow/GameScene.h"
#include "flow/StreetSavePack.h"
#include "app/GameSaveInfos.h"
#include "platform/AppFolders.h"
#include "harness/LaunchOptions.h"
#include "support/NSUserDefaults.h"
#include "support/PropertyList.h"

namespace {

namespace pfs = std::filesystem;

const std::string kPresetProgram = OBEL_GAME_PROGRAM;
const std::string kPresetBundle = OBEL_CONTENT_BUNDLE_DIR;

// A run of the game with its standard output and standard error in one text (the refusals go to the
// latter).
ProgramRun playFrom(std::vector<std::string> args) {
    args.insert(args.begin(), {kPresetProgram, "--headless", "--profile", "phone", "--bundle", kPresetBundle});
    return runProgramJoined(std::move(args));
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gold 1,234, level 3-7 (world 2, level 6) open, 42 stars, tip 5 next on the loading scene.
std::string presetRecordJSON() {
    std::string scores;
    for (int level = 1; level <= 14; ++level)
        scores += std::string(level > 1 ? ",\n" : "") + "      \"" + std::to_string(level) + "\": {\"l\": \"" +
                  std::to_string(level) + "\", \"c\": 900, \"t\": 3}";
    return "{\n  \"record\": {\n    \"version\": 10,\n    \"totalGoldCount\": 1234,\n    \"loadingHelpID\": 5,\n"
           "    \"allOtherInfos\": {\"lok_0-0\": false, \"lok_0-1\": false, \"lok_2-6\": false, \"lok_2-7\": true},\n"
           "    \"nm_levelStarInfos\": {\n" + scores + "\n    }\n  }\n}\n";
}

Value presetDefaults() {
    GameArchive::registerClasses();
    GamePropInfo* props = GamePropInfo::create();
    props->setIsBigBomb(true);
    const std::vector<uint8_t> archived = GameArchive::archive(props);
    return Value::dictionary({{"com.varel.pelvanox.isNotFirstRun", true},
                              {"FIRST_SET_FULL_PUSH_YES", true},
                              {"is_Full_Push", false},
                              {"REACH_GUIDE_TYPE", 7},
                              {"START_PROP_INFO", Value::data(archived.data(), archived.size())},
                              {"SEND_FRIEND_ARRAY", Value::array({"f1", "f2"})}});
}

LaunchParse parsePresetOptions(std::vector<std::string> args, LaunchOptions& o, std::string* error) {
    args.insert(args.begin(), "obel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

}  // namespace

TEST(HarnessStatePresets, TheOptionsAreReadAndMakeADrivenRun) {
    LaunchOptions o;
    std::string error;
    ASSERT_EQ(parsePresetOptions({"--save", "r.json", "--defaults=d.plist"}, o, &error), LaunchParse::Run) << error;
    EXPECT_EQ(o.harness.saveFile, "r.json");
    EXPECT_EQ(o.harness.defaultsFile, "d.plist");
    // A preset state alone makes a run the harness drives: it gets a temporary data folder of its own and
    // never writes into the player's.
    EXPECT_TRUE(o.harness.drivesRun());
    LaunchOptions justDefaults;
    ASSERT_EQ(parsePresetOptions({"--defaults", "d.plist"}, justDefaults, &error), LaunchParse::Run) << error;
    EXPECT_TRUE(justDefaults.harness.drivesRun());
    EXPECT_FALSE(LaunchOptions().harness.drivesRun());
    for (const char* name : {"--save", "--defaults"}) {
        LaunchOptions bad;
        EXPECT_EQ(parsePresetOptions({name}, bad, &error), LaunchParse::Error) << name;
        EXPECT_EQ(parsePresetOptions({name, ""}, bad, &error), LaunchParse::Error) << name;
    }
}

TEST(HarnessStatePresets, ARunStartsFromTheGivenRecordAndDefaults) {
    TempAppHome temp;
    const std::string data = temp.root() + "/data", record = temp.root() + "/record.json",
                      defaults = temp.root() + "/defaults.plist", tree = temp.root() + "/tree.txt";
    writeText(record, presetRecordJSON());
    ASSERT_TRUE(PropertyList::writeFile(presetDefaults(), defaults, PropertyList::Format::XML));
    const ProgramRun r = playFrom({"--data", data, "--save", record, "--defaults", defaults, "--start", "classic:0-1",
                                   "--until", "scene=GameScene", "--frames", "600", "--dump-tree", "0.05:" + tree});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The loading scene showed the record's tip.
    const std::string shown = fileText(tree);
    EXPECT_NE(shown.find("LoadingScene"), std::string::npos) << shown;
    EXPECT_NE(shown.find("fresh_5.png"), std::string::npos) << shown;

    // The game went on from the record: it kept the gold, the open level and the stars, and saved its own
    // changes on top (the next tip).
    platform::ScopedApplicationHome home(data);
    SaveFile::Read saved = SaveFile::readCurrent(platform::applicationDocumentsPath() + "/savezr.dat");
    ASSERT_EQ(saved.status, SaveFile::Read::Status::Ok);
    GameSaveInfos* s = saved.record;
    EXPECT_EQ(s->totalGoldCount(), 1234);
    EXPECT_FALSE(s->levelIsLockPack(2, 6));
    EXPECT_TRUE(s->levelIsLockPack(2, 7));
    EXPECT_EQ(s->getTotalStars(), 42);
    EXPECT_NE(s->loadingHelpID, 5);
    // The defaults: as given, and the first-run hook (which stores an easy-mode record) never ran.
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(d->integerForKey("REACH_GUIDE_TYPE"), 7);
    EXPECT_FALSE(d->boolForKey("is_Full_Push"));
    EXPECT_TRUE(d->objectForKey("LastL_Failed_Info").isNull());
    EXPECT_EQ(d->objectForKey("SEND_FRIEND_ARRAY").size(), 2u);
    GamePropInfo* props = GameArchive::unarchive<GamePropInfo>(d->objectForKey("START_PROP_INFO").asData());
    ASSERT_NE(props, nullptr);
    EXPECT_TRUE(props->isBigBomb());
    NSUserDefaults::resetStandardUserDefaults();
}

// The lives a dated run leaves behind are what the game wrote under the run's calendar, and the dump shows
// them as the file holds them, whatever the machine's clock says.
TEST(HarnessStatePresets, TheLivesADatedRunSavesAreTheRunsNotTheMachinesClocks) {
    TempAppHome temp;
    const std::string dir = temp.root();
    // 2026-06-13T12:00:00 UTC, and the same a day back.
    constexpr long kDate = 1781352000, kDayBack = kDate - 86400;
    struct Case {
        const char* what;
        std::string lives;  // the record's lifeInfo
        const char* date;
        // What the dump shows afterwards (a date of 0: none).
        int32_t value;
        double startTime;
        bool unlimited;
        double unlimitedStart;
        int32_t times;
    };
    const Case cases[] = {
        {"no life, refilling since the run's start", "{\"value\": 0, \"startTime\": " + std::to_string(kDate) + "}",
         "2026-06-13T12:00:00", 0, double(kDate), false, 0, 0},
        {"an unlimited period an hour old, a day before the machine's clock",
         "{\"value\": 2, \"isUnlimited\": true, \"unLimitedStartTime\": " + std::to_string(kDayBack - 3600) +
             ", \"unlimitedTimes\": 1}",
         "2026-06-12T12:00:00", 2, 0, true, double(kDayBack - 3600), 1},
    };
    auto date = [](const Value& v) { return v.isNull() ? 0.0 : v.doubleValue(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = dir + "/data", record = dir + "/lives.json";
        writeText(record, "{\"record\": {\"version\": 10, \"totalGoldCount\": 500, \"propInfo\": {\"lifeInfo\": " + c.lives + "}}}");
        const ProgramRun r = playFrom({"--data", data, "--save", record, "--date", c.date, "--start", "menu", "--frames", "180"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const ProgramRun dump = runProgram({OBEL_SAVETOOL_PROGRAM, "dump", data + "/Documents/savezr.dat"});
        ASSERT_EQ(dump.exitCode, 0);
        bool ok = false;
        const Value saved = Value::fromJSONString(dump.out, &ok);
        ASSERT_TRUE(ok) << dump.out;
        const Value& l = saved["record"]["propInfo"]["lifeInfo"];
        EXPECT_EQ(l["value"].intValue(), c.value) << dump.out;
        EXPECT_EQ(date(l["startTime"]), c.startTime) << dump.out;
        EXPECT_EQ(l["isUnlimited"].boolValue(), c.unlimited) << dump.out;
        EXPECT_EQ(date(l["unLimitedStartTime"]), c.unlimitedStart) << dump.out;
        EXPECT_EQ(l["unlimitedTimes"].intValue(), c.times) << dump.out;
        pfs::remove_all(data);
    }
}

TEST(HarnessStatePresets, WhatCannotBeUsedIsRefusedAndNothingIsWritten) {
    TempAppHome temp;
    const std::string dir = temp.root();
    writeText(dir + "/gold.json", "{\"record\": {\n  \"totalGoldCount\": -5}}");
    writeText(dir + "/notjson.json", "{\"record\": ");
    writeText(dir + "/big.json", std::string((8u << 20) + 1, ' '));
    writeText(dir + "/good.json", presetRecordJSON());
    writeText(dir + "/parts.json", oversizedrecords::partsPastTheLimit());
    writeText(dir + "/large.json", oversizedrecords::largerThanASave());
    writeText(dir + "/notplist.plist", "no property list");
    writeText(dir + "/big.plist", std::string((1u << 20) + 1, ' '));
    ASSERT_TRUE(PropertyList::writeFile(Value::dictionary({{"REACH_GUIDE_TYPE", "7"}}), dir + "/type.plist"));
    ASSERT_TRUE(PropertyList::writeFile(Value::dictionary({{"REACH_GUIDE_TYPE", 1001}}), dir + "/range.plist"));
    ASSERT_TRUE(PropertyList::writeFile(Value::dictionary({{"lives", 3}}), dir + "/unknown.plist"));
    ASSERT_TRUE(PropertyList::writeFile(Value::dictionary({{"START_PROP_INFO", Value::data("xyz", 3)}}), dir + "/record.plist"));
    ASSERT_TRUE(PropertyList::writeFile(Value::array({1}), dir + "/array.plist"));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--save", dir + "/gold.json"},
         "--save " + dir + "/gold.json: record.totalGoldCount (line 2): -5 is out of range: must be from 0 to 2147483647"},
        {{"--save", dir + "/notjson.json"}, "--save " + dir + "/notjson.json: not JSON"},
        {{"--save", dir + "/big.json"}, "--save " + dir + "/big.json: larger than 8 MiB"},
        {{"--save", dir + "/none.json"}, "--save " + dir + "/none.json: no such file"},
        // What the save could not hold, or the game could not read back: a count past its limit, a record
        // past the file's size (the message goes on with the bytes it would take).
        {{"--save", dir + "/parts.json"},
         "--save " + dir + "/parts.json: record.ownParts (line 2): 100000 entries: a save holds at most 1000"},
        {{"--save", dir + "/large.json"}, "--save " + dir + "/large.json: record (line 1): the save would take "},
        {{"--save", dir}, "--save " + dir + ": not a regular file"},
        {{"--defaults", dir + "/notplist.plist"}, "--defaults " + dir + "/notplist.plist: not a property list"},
        {{"--defaults", dir + "/big.plist"}, "--defaults " + dir + "/big.plist: larger than 1024 KiB"},
        {{"--defaults", dir + "/type.plist"}, "--defaults " + dir + "/type.plist: REACH_GUIDE_TYPE: must be a whole number"},
        {{"--defaults", dir + "/range.plist"},
         "--defaults " + dir + "/range.plist: REACH_GUIDE_TYPE: 1001 is out of range: must be from 0 to 1000"},
        {{"--defaults", dir + "/unknown.plist"}, "--defaults " + dir + "/unknown.plist: lives: unknown key"},
        {{"--defaults", dir + "/record.plist"},
         "--defaults " + dir + "/record.plist: START_PROP_INFO: must be data holding the archived start props"},
        {{"--defaults", dir + "/array.plist"}, "--defaults " + dir + "/array.plist: the top level must be a dictionary of settings"},
        // A good record with refused defaults: neither is written.
        {{"--save", dir + "/good.json", "--defaults", dir + "/type.plist"},
         "--defaults " + dir + "/type.plist: REACH_GUIDE_TYPE: must be a whole number"},
    };
    for (const Case& c : cases) {
        const std::string data = dir + "/data";
        std::vector<std::string> args = {"--data", data, "--start", "menu", "--frames", "30"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun r = playFrom(args);
        EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.out;
        EXPECT_NE(r.out.find("obel: " + c.message), std::string::npos) << r.out;
        EXPECT_FALSE(pfs::exists(data + "/Documents/savezr.dat")) << c.message;
        EXPECT_FALSE(pfs::exists(data + "/Library/Preferences/defaults.plist")) << c.message;
        pfs::remove_all(data);
    }
}

// ---- Saves the writer refuses ------------------------------------------------------------------------------

namespace {

// A record of version 0 (the game fills worlds 4 to 9 anew when it starts on it) whose notes bring it as
// close to the save's size limit as the loader takes. The notes are 4,000-byte texts and one shorter one,
// each its own (the archive keeps equal texts once). The game's own first save on top of it (the new worlds'
// keys) fits: the loader left its own data the room it can take.
std::string recordAtTheLoadersSizeLimit() {
    auto json = [](std::size_t bytes) {
        std::string notes;
        for (std::size_t i = 0; bytes > 0; ++i) {
            const std::size_t n = std::min<std::size_t>(bytes, 4000);
            std::string text = std::to_string(i) + "-" + std::string(n, 'x');
            text.resize(n);
            notes += (i ? ",\"n" : "\"n") + std::to_string(i) + "\": \"" + text + "\"";
            bytes -= n;
        }
        return "{\"record\": {\"version\": 0, \"allOtherInfos\": {" + notes + "}}}";
    };
    std::size_t fits = 0, past = 1u << 20;  // the loader takes `fits` bytes of notes and refuses `past`
    EXPECT_FALSE(SaveLoad::read(json(past)).ok);
    while (past - fits > 1) {
        const std::size_t mid = (fits + past) / 2;
        (SaveLoad::read(json(mid)).ok ? fits : past) = mid;
    }
    const std::string text = json(fits);
    SaveLoad::Result r = SaveLoad::read(text);
    EXPECT_TRUE(r.ok) << r.error;
    if (r.ok) {
        EXPECT_LE(SaveFile::outsideBytes(r.record), SaveFile::kMaxOutsideBytes);
        EXPECT_GT(SaveFile::outsideBytes(r.record) + 64, SaveFile::kMaxOutsideBytes) << "as close as the loader takes";
        r.record->updateApp();
        EXPECT_FALSE(SaveFile::refusal(r.record)) << "the game's first save fits";
    }
    return text;
}

std::string savetoolDump(const std::string& data) {
    const ProgramRun dump = runProgram({OBEL_SAVETOOL_PROGRAM, "dump", data + "/Documents/savezr.dat"});
    EXPECT_EQ(dump.exitCode, 0) << dump.out;
    return dump.out;
}

}  // namespace

// A record at the loader's size limit: the game fills the worlds a version-0 record lacks and plays on, and
// every save is written (a run in which the writer refused one would fail, saying so).
TEST(HarnessStatePresets, ARecordAtTheLoadersSizeLimitTakesTheGamesOwnSaves) {
    TempAppHome temp;
    const std::string data = temp.root() + "/data", record = temp.root() + "/record.json";
    writeText(record, recordAtTheLoadersSizeLimit());
    for (const std::vector<std::string>& how : {std::vector<std::string>{"--start", "menu", "--frames", "30"},
                                                std::vector<std::string>{"--start", "menu", "--bot", "--seed", "3", "--frames", "60"}}) {
        SCOPED_TRACE(how.back());
        std::vector<std::string> args = {"--data", data, "--save", record};
        args.insert(args.end(), how.begin(), how.end());
        const ProgramRun r = playFrom(args);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.out.find("Save not written"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("refused by the writer"), std::string::npos) << r.out;
        // The worlds filled anew are on disk, beside every note.
        const std::string dump = savetoolDump(data);
        EXPECT_NE(dump.find("\"version\": 10"), std::string::npos);
        EXPECT_NE(dump.find("\"lok_9-24\": true"), std::string::npos);
        EXPECT_NE(dump.find("\"n0\": \"0-x"), std::string::npos);
        pfs::remove_all(data);
    }
    // The same run on a record of its own exits 0 and says nothing of refusals either.
    writeText(record, presetRecordJSON());
    const ProgramRun fine = playFrom({"--data", data, "--save", record, "--start", "menu", "--frames", "30"});
    EXPECT_EQ(fine.exitCode, 0) << fine.out;
    EXPECT_EQ(fine.out.find("refused by the writer"), std::string::npos) << fine.out;
}

// A record holding as many keys of other programs as a save may and none of the game's own: the game adds
// its own (it fills the worlds of a version-0 record anew, then plays and saves) and every save is written.
TEST(HarnessStatePresets, TheGamesOwnKeysOnTopOfAFullRecordAreSaved) {
    TempAppHome temp;
    const std::string data = temp.root() + "/data", record = temp.root() + "/record.json";
    std::string notes;
    for (std::size_t i = 0; i < GameSaveInfos::kMaxOtherInfos; ++i) notes += (i ? ",\"x" : "\"x") + std::to_string(i) + "\": 1";
    writeText(record, "{\"record\": {\"version\": 0, \"totalGoldCount\": 700, \"allOtherInfos\": {" + notes + "}}}");
    const ProgramRun r = playFrom({"--data", data, "--save", record, "--start", "menu", "--bot", "--seed", "2", "--frames", "60"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("Save not written"), std::string::npos) << r.out;
    bool ok = false;
    const Value saved = Value::fromJSONString(savetoolDump(data), &ok);
    ASSERT_TRUE(ok);
    const Value& others = saved["record"]["allOtherInfos"];
    EXPECT_EQ(others["x999"].intValue(), 1);
    EXPECT_TRUE(others["lok_9-1"].boolValue()) << "world 9 filled anew and written";
    EXPECT_EQ(others["lastpllv_4"].intValue(), -1);
    EXPECT_GT(others.size(), GameSaveInfos::kMaxOtherInfos);
}

// `--start street-return:FILE` with a won level's record: one out of range (its stars) is refused before
// anything of it is stored, named in the log, and the run fails; a valid one stores its stars.
TEST(HarnessStatePresets, AWonLevelHandedBackOutOfRangeIsRefusedAndAValidOneIsStored) {
    TempAppHome temp;
    struct Case {
        int32_t stars;
        int exitCode;
    };
    for (const Case c : {Case{2147483647, 1}, Case{-1, 1}, Case{4, 1}, Case{3, 0}}) {
        SCOPED_TRACE(c.stars);
        WinFailLayerInfos info;
        info.star = c.stars;
        info.score = 5000;
        info.gold = 30;
        info.pack = 0;
        info.level = 1;
        NSData* data = StreetSavePack::dataWith(0, 1, GameScene::kModeClassic, StreetSavePack::kKindWon, info, nullptr);
        const std::string file = temp.root() + "/won.bin", run = temp.root() + "/won-run";
        writeText(file, std::string(reinterpret_cast<const char*>(data->bytes()), data->length()));
        const ProgramRun r = playFrom({"--data", run, "--start", "street-return:" + file, "--frames", "60"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        const bool refused = c.exitCode != 0;
        const std::string why = "the finished level's stars " + std::to_string(c.stars) + " is out of range: must be from 0 to 3";
        EXPECT_EQ(r.out.find(why) != std::string::npos, refused) << r.out;
        bool ok = false;
        const Value saved = Value::fromJSONString(savetoolDump(run), &ok);
        ASSERT_TRUE(ok);
        const Value& stars = saved["record"]["levelStarInfos"];
        if (refused) {
            EXPECT_TRUE(stars.isNull() || stars["2"].isNull()) << stars.toJSONString();
        } else {
            EXPECT_EQ(stars["2"].intValue(), 3) << stars.toJSONString();
        }
        pfs::remove_all(run);
    }
}

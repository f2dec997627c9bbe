// savetool load: the JSON savetool dump prints, written back as a save into a documents folder of one's
// own, dumps again to the same record; what does not fit the record is refused with its path and line,
// exit 2, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OversizedRecords.h"
#include "ProgramRuns.h"
#include "support/Value.h"

namespace {

namespace sfs = std::filesystem;

// Gold 1,234, level 3-7 open, 42 stars, a house name with escapes, nine bombs. (Dates are read back in the
// save tests, on a fixed clock: here the lives would refill by the real one.)
std::string loadToolRecord() {
    std::string scores;
    for (int level = 1; level <= 14; ++level)
        scores += std::string(level > 1 ? ",\n" : "") + "\"" + std::to_string(level) + "\": {\"l\": \"" + std::to_string(level) +
                  "\", \"c\": 10, \"t\": 3}";
    return "{\"file\": \"elsewhere/savezr.dat\", \"key\": \"device key\", \"record\": {\n"
           "\"version\": 10, \"totalGoldCount\": 1234, \"houseName\": \"A \\\"B\\\" \\u00c4\",\n"
           "\"allOtherInfos\": {\"lok_2-6\": false},\n"
           "\"propInfo\": {\"lifeInfo\": {\"value\": 5, \"isUnlimited\": false}, \"zhadanCount\": 9},\n"
           "\"nm_levelStarInfos\": {" + scores + "}}}\n";
}

void putText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

TEST(SaveToolLoad, ALoadedRecordDumpsAgainTheSame) {
    const std::string tool = programPath("savetool");
    ASSERT_FALSE(tool.empty());
    ProgramTempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string t = temp.path();
    putText(t + "/record.json", loadToolRecord());
    sfs::create_directories(t + "/logs");
    // Into a first folder (with the folder as the third word), dumped, the dump loaded into a second folder
    // (with --documents, and a trailing slash) and dumped again.
    std::vector<ProgramResult> r =
        runSideBySide({{tool, "load", t + "/record.json", t + "/a/Documents"}}, t + "/logs");
    ASSERT_EQ(r[0].exitCode, 0) << r[0].err;
    EXPECT_EQ(r[0].out, "savetool: wrote " + t + "/a/Documents/savezr.dat\n");
    r = runSideBySide({{tool, "dump", t + "/a/Documents/savezr.dat"}}, t + "/logs");
    ASSERT_EQ(r[0].exitCode, 0) << r[0].err;
    const std::string firstDump = r[0].out;
    putText(t + "/dump.json", firstDump);
    r = runSideBySide({{tool, "load", t + "/dump.json", "--documents", t + "/b/Documents/"}}, t + "/logs");
    ASSERT_EQ(r[0].exitCode, 0) << r[0].err;
    r = runSideBySide({{tool, "dump", t + "/b/Documents/savezr.dat"}}, t + "/logs");
    ASSERT_EQ(r[0].exitCode, 0) << r[0].err;
    const Value first = Value::fromJSONString(firstDump), second = Value::fromJSONString(r[0].out);
    EXPECT_EQ(second["record"].toJSONString(2), first["record"].toJSONString(2));
    EXPECT_EQ(second["key"].stringValue(), "save key");
    const Value& record = second["record"];
    EXPECT_EQ(record["totalGoldCount"].intValue(), 1234);
    EXPECT_EQ(record["houseName"].stringValue(), "A \"B\" \xC3\x84");
    EXPECT_FALSE(record["allOtherInfos"]["lok_2-6"].boolValue());
    EXPECT_TRUE(record["allOtherInfos"]["lok_2-6"].isBool());
    EXPECT_EQ(record["nm_levelStarInfos"].size(), 14u);
    EXPECT_EQ(record["propInfo"]["zhadanCount"].intValue(), 9);
    // Each folder has a save key of its own: the two files differ though the records are the same.
    EXPECT_NE(programruns::fileText(t + "/a/Documents/savezr.dat"), programruns::fileText(t + "/b/Documents/savezr.dat"));
}

TEST(SaveToolLoad, RefusalsExitWithTwoAndWriteNothing) {
    const std::string tool = programPath("savetool");
    ASSERT_FALSE(tool.empty());
    ProgramTempFolder temp;
    const std::string t = temp.path();
    sfs::create_directories(t + "/logs");
    putText(t + "/good.json", loadToolRecord());
    putText(t + "/stars.json", "{\"record\": {\n\"nm_levelStarInfos\": {\n\"7\": {\"t\": 4}}}}");
    putText(t + "/key.json", "{\"record\": {\"gold\": 1}}");
    putText(t + "/big.json", std::string((8u << 20) + 1, ' '));
    putText(t + "/parts.json", oversizedrecords::partsPastTheLimit());
    putText(t + "/large.json", oversizedrecords::largerThanASave());
    struct Case {
        std::vector<std::string> args;
        std::string error;  // a line of standard error
    };
    const std::vector<Case> cases = {
        {{"load", t + "/stars.json", t + "/Documents"},
         "savetool: " + t + "/stars.json: record.nm_levelStarInfos[\"7\"].t (line 3): 4 is out of range: must be from 0 to 3"},
        {{"load", t + "/key.json", t + "/Documents"}, "savetool: " + t + "/key.json: record.gold (line 1): unknown key"},
        {{"load", t + "/big.json", t + "/Documents"}, "savetool: " + t + "/big.json: larger than 8 MiB"},
        {{"load", t + "/parts.json", t + "/Documents"},
         "savetool: " + t + "/parts.json: record.ownParts (line 2): 100000 entries: a save holds at most 1000"},
        {{"load", t + "/large.json", t + "/Documents"}, "savetool: " + t + "/large.json: record (line 1): the save would take "},
        {{"load", t + "/none.json", t + "/Documents"}, "savetool: " + t + "/none.json: no such file"},
        {{"load", t + "/good.json", t + "/Docs"}, "savetool: the documents folder must be named \"Documents\""},
        {{"load", t + "/good.json"}, "savetool: load needs the documents folder to write into"},
        {{"load", t + "/good.json", t + "/Documents", "--documents", t + "/Documents"}, "savetool: the documents folder is given twice"},
        {{"dump", t + "/Documents/savezr.dat", t + "/Documents"}, "savetool: dump takes one file"},
        {{"lode", t + "/good.json", t + "/Documents"}, "savetool: unknown command 'lode'"},
    };
    std::vector<std::vector<std::string>> commands;
    for (const Case& c : cases) {
        commands.push_back({programPath("savetool")});
        commands.back().insert(commands.back().end(), c.args.begin(), c.args.end());
    }
    const std::vector<ProgramResult> results = runSideBySide(commands, t + "/logs");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(results[i].exitCode, 2) << cases[i].error;
        // The size refusal names the bytes the save would take; the others are whole lines.
        const bool prefix = cases[i].error.back() == ' ';
        const std::string line = prefix ? cases[i].error : cases[i].error + "\n";
        EXPECT_NE(results[i].err.find(line), std::string::npos) << results[i].err;
        if (prefix) {
            EXPECT_NE(results[i].err.find(" bytes: at most 1048576\n"), std::string::npos) << results[i].err;
        }
        EXPECT_TRUE(results[i].out.empty()) << results[i].out;
    }
    EXPECT_FALSE(sfs::exists(t + "/Documents/savezr.dat"));
    EXPECT_FALSE(sfs::exists(t + "/Docs"));
}

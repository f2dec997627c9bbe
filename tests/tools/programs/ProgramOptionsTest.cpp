// Every program of tools/ (and the game program) refuses a command line it does not understand: an unknown
// option, even after a complete command, or a known option without its value, gives the program's usage
// on standard error and exit status 2, before the program does anything.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ProgramRuns.h"
#include "app/LevelCounts.h"
#include "TempAppHome.h"

namespace {

namespace fs = std::filesystem;

// Folders and files below are named from this root. kManifest is built from it while the program's
// globals are initialised, which within one source file happens in order of definition, so this
// line has to stay above that one.
const std::string kOptionsSource = OBEL_SOURCE_DIR;
const std::string kManifest = kOptionsSource + "/tools/content/manifest.txt";

// One row a program: a complete command with an unknown option added, and a known option without its value
// (for a program without options that take a value: one operand too few) with the reason it gives. "{T}"
// stands for a folder of the test's own that must stay empty.
struct OptionRow {
    // Serves three ends: programPath looks the executable up by it, each refusal must begin with
    // it and a colon, and the usage line must name it.
    const char* program;
    // The option stands last, behind arguments that are complete without it, so a program that
    // acts on its arguments before reading them all would be caught by its output or by a file
    // left in the folder.
    std::vector<std::string> unknown;
    // May be empty: arls and make_stats_glyphs are then started with no arguments at all, which is
    // already too few.
    std::vector<std::string> missing;
    // The exact text between "program: " and the end of the line, so rewording a program's message
    // means changing its row too.
    const char* missingReason;
};

// The table is built once, on the first call, and the same vector is returned after that. The
// tests rely on its fixed order, because a program's results are found by its row number.
const std::vector<OptionRow>& optionRows() {
    static const std::vector<OptionRow> rows = {
        {"arcat", {"{T}/a.ar", "member", "--no-such-option"}, {"{T}/a.ar"}, "too few arguments"},
        {"arls", {"{T}/a.ar", "--no-such-option"}, {}, "too few arguments"},
        {"arpack", {"{T}/out.ar", "{T}/source", "--no-such-option"}, {"{T}/out.ar"}, "too few arguments"},
        {"ballgallery", {"--out", "{T}/balls.png", "--no-such-option"}, {"--time", "1", "--out"}, "--out needs FILE.png"},
        {"animgen", {"--manifest", kManifest, "--bundle-dir", "{T}/bundle", "--no-such-option"}, {"--manifest"},
         "--manifest needs FILE"},
        {"artgen",
         {"--manifest", kManifest, "--image-dir", "{T}/image", "--bundle-dir", "{T}/bundle", "--no-such-option"},
         {"--manifest", kManifest, "--image-dir"}, "--image-dir needs DIR"},
        {"bundlegen", {"--manifest", kManifest, "--bundle-dir", "{T}/bundle", "--no-such-option"},
         {"--manifest", kManifest, "--bundle-dir"}, "--bundle-dir needs DIR"},
        {"clothesgen", {"--manifest", kManifest, "--bundle-dir", "{T}/bundle", "--no-such-option"},
         {"--manifest", kManifest, "--bundle-dir", "{T}/bundle", "--stamp"}, "--stamp needs FILE"},
        {"soundgen", {"--manifest", kManifest, "--bundle-dir", "{T}/bundle", "--no-such-option"},
         {"--manifest", kManifest, "--bundle-dir"}, "--bundle-dir needs DIR"},
        {"contactsheet", {"{T}/sheet.png", "2", "1", "{T}/a.png", "--no-such-option"}, {"{T}/sheet.png", "2", "1"},
         "too few arguments"},
        {"stylesheet", {"--out", "{T}/style.png", "--no-such-option"}, {"--out", "{T}/style.png", "--stamp"},
         "--stamp needs FILE"},
        {"contentcheck",
         {"--manifest", kManifest, "--bundle", OBEL_CONTENT_BUNDLE_DIR, "--stamp", "{T}/check.stamp", "--no-such-option"},
         {"--manifest", kManifest, "--bundle", OBEL_CONTENT_BUNDLE_DIR, "--stamp"}, "--stamp needs FILE"},
        {"colorcheck", {"--image-ar", std::string(OBEL_CONTENT_BUNDLE_DIR) + "/image.ar", "--no-such-option"},
         {"--image-ar", std::string(OBEL_CONTENT_BUNDLE_DIR) + "/image.ar", "--stamp"}, "--stamp needs FILE"},
        {"levelgen",
         {"--shapes", kOptionsSource + "/tools/content/shapes.json", "--map-dir", "{T}/map", "--bundle-dir", "{T}/bundle",
          "--levels", "0-0", "--no-such-option"},
         {"--shapes", kOptionsSource + "/tools/content/shapes.json", "--map-dir", "{T}/map", "--bundle-dir", "{T}/bundle",
          "--levels"},
         "--levels needs P-L,..."},
        {"levelsheet",
         {"--shapes", kOptionsSource + "/tools/content/shapes.json", "--out", "{T}/sheet.png", "--no-such-option"},
         {"--shapes", kOptionsSource + "/tools/content/shapes.json", "--out"},
         "--out needs SHEET.png"},
        {"controls_demo", {"--headless", "--frames", "1", "--screenshot", "{T}/c.png", "--no-such-option"},
         {"--headless", "--golden"}, "--golden needs FILE"},
        {"engine_demo", {"--headless", "--frames", "1", "--screenshot", "{T}/d.png", "--no-such-option"},
         {"--headless", "--frames"}, "--frames needs N"},
        {"gameserver-standin", {"--seconds", "1", "--no-such-option"}, {"--seconds"}, "--seconds needs N"},
        {"kxdevice", {"--home", "{T}/home", "uuid", "--no-such-option"}, {"--home"}, "--home needs DIR"},
        {"make_bitmap_font", {"--font", "Arial", "--size", "12", "--out", "{T}/font", "--no-such-option"},
         {"--font", "Arial", "--size"}, "--size needs PX"},
        {"make_stats_glyphs", {"{T}/glyphs.cpp", "{T}", "--no-such-option"}, {}, "too few arguments"},
        {"overlay_demo", {"--headless", "--frames", "1", "--screenshot", "{T}/o.png", "--no-such-option"},
         {"--headless", "--screenshot"}, "--screenshot needs PATH"},
        {"pathdump", {"--level", "0-0", "--png", "{T}/p.png", "--no-such-option"}, {"--level", "0-0", "--png"},
         "--png needs OUT.png"},
        {"play_audio", {"{T}/tone.wav", "--no-such-option"}, {"{T}/tone.wav", "--seconds"}, "--seconds needs N"},
        {"savetool", {"dump", "{T}/Documents/savezr.dat", "--no-such-option"},
         {"dump", "{T}/Documents/savezr.dat", "--documents"}, "--documents needs <documents folder>"},
        {"obel", {"--headless", "--frames", "1", "--home", "{T}/home", "--no-such-option"}, {"--headless", "--profile"},
         "--profile needs NAME"},
    };
    return rows;
}

// Turns a row's arguments into a command to run, with the program's path first. With the folder
// /tmp/x/work, "{T}/out.ar" becomes "/tmp/x/work/out.ar".
std::vector<std::string> commandOf(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& folder) {
    std::vector<std::string> command = {programPath(program)};
    // Each argument is taken as a copy, so the shared table keeps its "{T}" for the next use.
    for (std::string a : args) {
        // Only the first "{T}" of an argument is replaced; a row that needs the folder twice has
        // to use two arguments.
        if (const std::size_t at = a.find("{T}"); at != std::string::npos) a.replace(at, 3, folder);
        command.push_back(a);
    }
    return command;
}

TEST(ProgramOptions, EveryProgramRefusesAnUnknownOptionOrAMissingValueWithItsUsage) {
    ProgramTempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    // The logs stand beside the work folder, not in it: work is searched at the end and must be
    // empty, so a log inside it would count as something a program made.
    const std::string work = temp.path() + "/work", logs = temp.path() + "/logs";
    fs::create_directories(work);
    fs::create_directories(logs);

    std::vector<std::vector<std::string>> commands;
    for (const OptionRow& row : optionRows()) {
        // Stops before anything is started, since without a path the command would have an empty
        // program name.
        ASSERT_FALSE(programPath(row.program).empty()) << row.program << " has no path";
        // Each row adds exactly two commands, the unknown option first and then the missing value.
        // The checks further down find the results by this order.
        commands.push_back(commandOf(row.program, row.unknown, work));
        commands.push_back(commandOf(row.program, row.missing, work));
    }
    // A refusal allocates next to nothing: the sanitizer build's leak check at exit, a third of each start,
    // is left out of these runs (the later options in ASAN_OPTIONS win).
    const char* asan = std::getenv("ASAN_OPTIONS");
    // An unset variable gives a null pointer, from which a std::string must not be made, hence the
    // empty text; the value is then ":detect_leaks=0". The setting has to be in place before the
    // programs are started, as they inherit it from this process.
    ScopedEnv noLeakCheck("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");
    const std::vector<ProgramResult> results = runSideBySide(commands, logs);

    for (std::size_t i = 0; i < optionRows().size(); ++i) {
        const OptionRow& row = optionRows()[i];
        const std::string program = row.program;
        const std::string usage = "usage: " + program;
        // Row i owns results 2i and 2i + 1: ballgallery, at index 3, has its unknown option at 6
        // and its missing value at 7.
        const ProgramResult& unknown = results[2 * i];
        EXPECT_EQ(unknown.exitCode, 2) << program << " with an unknown option; stderr:\n" << unknown.err;
        // The line break is part of the match, so nothing may follow the option's name on that
        // line.
        EXPECT_NE(unknown.err.find(program + ": unknown option --no-such-option\n"), std::string::npos)
            << program << ":\n" << unknown.err;
        EXPECT_NE(unknown.err.find(usage), std::string::npos) << program << ":\n" << unknown.err;
        // The usage of a refused command belongs on standard error, so even a usage text printed
        // here fails the check.
        EXPECT_EQ(unknown.out, "") << program << " started working";

        const ProgramResult& missing = results[2 * i + 1];
        EXPECT_EQ(missing.exitCode, 2) << program << " missing a value; stderr:\n" << missing.err;
        EXPECT_NE(missing.err.find(program + ": " + row.missingReason + "\n"), std::string::npos)
            << program << ":\n" << missing.err;
        EXPECT_NE(missing.err.find(usage), std::string::npos) << program << ":\n" << missing.err;
        EXPECT_EQ(missing.out, "") << program << " started working";
    }
    // Nothing was made: no program went on past its command line.
    std::vector<std::string> made;
    // All the commands shared this one folder, so it is searched once, after the last has ended; a
    // path found here tells what was made, and its name has to hint at which program made it.
    for (const auto& entry : fs::recursive_directory_iterator(work)) made.push_back(entry.path().string());
    // The message is evaluated only when the expectation fails, which is when the list has a first
    // element to show.
    EXPECT_TRUE(made.empty()) << made.front();
}

// The difficulty tool's packs are the game's: every classic pack by default, and none past the last.
TEST(ProgramOptions, TheDifficultyToolTakesThePacksOfTheGamesCount) {
    ProgramTempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string logs = temp.path() + "/logs", empty = temp.path() + "/empty";
    fs::create_directories(logs);
    fs::create_directories(empty);
    // Packs count from 0, so the last is one less than the count: with 10 packs it is 9, and
    // "0-10" is the first range too long.
    const std::string last = std::to_string(kClassicPackCount - 1);
    auto command = [&](const std::string& packs) {
        // No case gets as far as playing a level, as the ranges are refused or the bundle is found
        // empty, so the path of another built program is enough for --obel.
        return std::vector<std::string>{kOptionsSource + "/tools/content/difficulty", "--obel", programPath("arls"), "--bundle",
                                        empty, "--out", temp.path() + "/table.md", "--packs", packs};
    };
    // With 10 packs the ranges are "0-10", "0-9", "9-0" and "9-9", followed by the help; the
    // checks below use these positions. The backwards case needs at least two packs, since with
    // one it would read "0-0" and be valid.
    const std::vector<ProgramResult> r = runSideBySide(
        {command("0-" + std::to_string(kClassicPackCount)), command("0-" + last), command(last + "-0"),
         command(last + "-" + last), {kOptionsSource + "/tools/content/difficulty", "--help"}},
        logs);
    const std::string refused = "difficulty: --packs takes A-B, packs from 0 to " + last + " with A at most B\n";
    EXPECT_EQ(r[0].exitCode, 2);
    // The whole of standard error is compared, so the refusal must be this single line and nothing
    // more.
    EXPECT_EQ(r[0].err, refused) << "one pack past the last";
    EXPECT_EQ(r[2].exitCode, 2);
    EXPECT_EQ(r[2].err, refused) << "packs backwards";
    // Every pack, and the last alone, pass the packs' check: the empty bundle stops the runs.
    for (std::size_t i : {1u, 3u}) {
        // The status is 2 here as well, the same as for a refused range, so only the message shows
        // that the range was accepted.
        EXPECT_EQ(r[i].exitCode, 2) << r[i].err;
        EXPECT_EQ(r[i].err, "difficulty: " + empty + " holds no map.ar\n");
    }
    EXPECT_EQ(r[4].exitCode, 0);
    // The help must give the range with the game's own last pack, so a number fixed in its text
    // would fail once the count changes.
    EXPECT_NE(r[4].out.find("[--packs A-B (0-" + last + ")]"), std::string::npos) << r[4].out;
    EXPECT_FALSE(fs::exists(temp.path() + "/table.md"));
}

TEST(ProgramOptions, EveryProgramHasARow) {
    // The game program is entered by hand because the two searches below cover only the tools
    // folder.
    std::set<std::string> programs = {"obel"};
    // As the build sees it: a folder of tools/ with sources is a program (a folder of headers only is not).
    const auto hasSources = [](const fs::path& dir) {
        // Looks only at files directly in the folder; sources in a deeper folder do not make it a
        // program.
        for (const auto& file : fs::directory_iterator(dir))
            if (file.path().extension() == ".cpp") return true;
        return false;
    };
    for (const auto& entry : fs::directory_iterator(kOptionsSource + "/tools"))
        if (entry.is_directory() && entry.path().filename() != "content" && hasSources(entry.path()))
            programs.insert(entry.path().filename().string());
    // Here each source file is a program of its own, named by the file without its extension,
    // which is why the search above passes over the content folder.
    for (const auto& entry : fs::directory_iterator(kOptionsSource + "/tools/content/programs"))
        if (entry.path().extension() == ".cpp") programs.insert(entry.path().stem().string());
    // A set drops repeats, so a program with two rows still passes.
    std::set<std::string> rows;
    for (const OptionRow& row : optionRows()) rows.insert(row.program);
    // Equality works both ways: a new program without a row fails, and so does a row left behind
    // by a program that was removed or renamed.
    EXPECT_EQ(rows, programs);
    for (const std::string& p : programs) EXPECT_FALSE(programPath(p).empty()) << p << " is not built for this test";
}

}  // namespace

// The tools that write a file a user names (arpack, make_bitmap_font, ballgallery, pathdump, engine_demo,
// controls_demo, play_audio) never write through a link to a file that is not theirs, nor into a FIFO: each
// is run with its output name standing as one, and fails with a message, in time, leaving both as they were.
// The save dump written to a full disk (a file-size limit on standard output's file) is a failure too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LimitedChild.h"
#include "TempAppHome.h"
#include "app/GameArchive.h"
#include "app/GameDataManager.h"
#include "platform/AppFolders.h"

namespace {
namespace fs = std::filesystem;

const std::string kToolsDir = OBEL_TOOLS_DIR;
// Leaks inside fontconfig and Pango are not ours, and in a sanitizer build a leak report would turn a
// success into a failing exit status, hiding what the test looks at.
const std::vector<std::string> kToolEnvironment = {"ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};

struct ToolOutput {
    const char* tool;
    // The arguments after the program, given the output's name (`out`) and a folder of the test's own.
    std::function<std::vector<std::string>(const std::string& out, const std::string& dir)> args;
    const char* outputName;  // the name the tool writes, in `dir`
};

std::vector<ToolOutput> toolOutputs() {
    return {
        {"arpack", [](const std::string& out, const std::string& dir) { return std::vector<std::string>{out, dir + "/in"}; },
         "out.ar"},
        {"make_bitmap_font",
         [](const std::string& out, const std::string&) {
             return std::vector<std::string>{"--font", "DejaVu Sans", "--size", "12", "--chars", "ab", "--out",
                                             out.substr(0, out.size() - 4)};
         },
         "font.png"},
        {"ballgallery", [](const std::string& out, const std::string&) { return std::vector<std::string>{"--out", out}; },
         "balls.png"},
        {"pathdump",
         [](const std::string& out, const std::string&) {
             return std::vector<std::string>{"--level", "0-1", "--bundle", OBEL_CONTENT_TEST_BUNDLE_DIR, "--png", out};
         },
         "path.png"},
        {"engine_demo",
         [](const std::string& out, const std::string&) {
             return std::vector<std::string>{"--headless", "--frames", "3", "--screenshot", out};
         },
         "demo.png"},
        {"controls_demo",
         [](const std::string& out, const std::string&) {
             return std::vector<std::string>{"--headless", "--frames", "3", "--screenshot", out};
         },
         "controls.png"},
        {"play_audio", [](const std::string&, const std::string& dir) { return std::vector<std::string>{"--generate-fixtures", dir}; },
         "tone.wav"},
    };
}

TEST(ToolOutputs, NoToolWritesThroughALinkOrIntoAFIFO) {
    for (const ToolOutput& t : toolOutputs()) {
        for (const bool fifo : {false, true}) {
            SCOPED_TRACE(std::string(t.tool) + (fifo ? " into a FIFO" : " through a link"));
            TempAppHome home;
            const std::string dir = home.root();
            fs::create_directories(dir + "/in");
            put(dir + "/in/member.txt", "member");
            put(dir + "/victim", "not ours");
            const std::string out = dir + "/" + t.outputName;
            if (fifo) {
                ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
            } else {
                fs::create_symlink(dir + "/victim", out);
            }
            std::vector<std::string> args = {kToolsDir + "/" + t.tool};
            for (std::string& a : t.args(out, dir)) args.push_back(std::move(a));
            const LimitedProgram r =
                runProgramLimited(args, LimitedRun{.timeoutSeconds = 120, .environment = kToolEnvironment});
            EXPECT_GT(r.exitCode, 0) << "0: reported success; negative: killed (waiting on the FIFO?)\n" << r.out << r.err;
            EXPECT_NE(r.err.find(out), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(fifo ? "a FIFO" : "a symbolic link"), std::string::npos) << r.err;
            EXPECT_EQ(slurp(dir + "/victim"), "not ours");
            EXPECT_TRUE(fifo ? fs::is_fifo(fs::symlink_status(out)) : fs::is_symlink(fs::symlink_status(out)));
        }
    }
}

TEST(ToolOutputs, ASaveDumpThatCannotBeWrittenIsAFailure) {
    TempAppHome home;
    {
        GameArchive::registerClasses();
        GameDataManager::end();
        GameDataManager::singleton()->loadAll();  // a fresh save and its key in the keychain
        GameDataManager::end();
    }
    const std::string save = platform::applicationDocumentsPath() + "/savezr.dat";
    ASSERT_TRUE(fs::exists(save));
    const std::vector<std::string> args = {kToolsDir + "/savetool", "dump", save};
    const LimitedProgram whole =
        runProgramLimited(args, LimitedRun{.stdoutFile = home.root() + "/dump.json", .environment = kToolEnvironment});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::string json = slurp(home.root() + "/dump.json");
    ASSERT_GT(json.size(), 64u);
    EXPECT_EQ(json.front(), '{');
    // A disk with room for 64 bytes of the dump.
    const LimitedProgram cut =
        runProgramLimited(args, LimitedRun{.fileSizeBytes = 64, .stdoutFile = home.root() + "/cut.json",
                                           .environment = kToolEnvironment});
    EXPECT_EQ(cut.exitCode, 1) << cut.err;
    EXPECT_NE(cut.err.find("cannot write the dump"), std::string::npos) << cut.err;
}

}  // namespace

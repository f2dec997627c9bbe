// A harness run that cannot write an output it was asked for fails: a screenshot (--shot, --screenshot,
// --shot-on), a node-tree dump, a log or the recorded touches into a missing folder, onto a full disk (a
// file-size limit on the program), into a FIFO or through a link to a file that is not the program's, and
// a shot whose time never came. Each run exits 1 with a message naming the file, in time (a write into a
// FIFO would wait for ever), and leaves what was at that name as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LimitedChild.h"
#include "TempAppHome.h"

namespace {
namespace fs = std::filesystem;

struct UnwrittenCase {
    const char* name;
    // The options naming the output, given the test's folder; the set-up makes what stands at the name.
    std::function<std::vector<std::string>(const std::string& dir)> options;
    std::function<void(const std::string& dir)> setUp;
    std::function<bool(const std::string& dir)> unchanged;  // what stands there is as it was
    const char* says;                                       // a part of the message
    LimitedRun limits;
};

void noSetUp(const std::string&) {}
bool nothingMade(const std::string& dir) { return !fs::exists(dir + "/missing"); }

std::vector<UnwrittenCase> unwrittenCases() {
    const char* noFolder = "No such file or directory";
    return {
        {"--shot into a missing folder", [](const std::string& d) { return std::vector<std::string>{"--shot", "0.5:" + d + "/missing/shot.png"}; },
         noSetUp, nothingMade, noFolder, {}},
        {"--screenshot into a missing folder", [](const std::string& d) { return std::vector<std::string>{"--screenshot", d + "/missing/last.png"}; },
         noSetUp, nothingMade, noFolder, {}},
        {"--shot-on into a missing folder", [](const std::string& d) { return std::vector<std::string>{"--shot-on", "state=1:" + d + "/missing/state.png"}; },
         noSetUp, nothingMade, noFolder, {}},
        {"--dump-tree into a missing folder", [](const std::string& d) { return std::vector<std::string>{"--dump-tree", "0.5:" + d + "/missing/tree.txt"}; },
         noSetUp, nothingMade, noFolder, {}},
        {"--log into a missing folder", [](const std::string& d) { return std::vector<std::string>{"--log", "sounds:" + d + "/missing/sounds.jsonl"}; },
         noSetUp, nothingMade, noFolder, {}},
        {"--record into a missing folder", [](const std::string& d) { return std::vector<std::string>{"--record", d + "/missing/touches.txt"}; },
         noSetUp, nothingMade, noFolder, {}},
        {"--shot onto a full disk over an older picture",
         [](const std::string& d) { return std::vector<std::string>{"--shot", "0.5:" + d + "/older.png"}; },
         [](const std::string& d) { put(d + "/older.png", "the older picture"); },
         [](const std::string& d) { return slurp(d + "/older.png") == "the older picture"; }, "File too large",
         LimitedRun{.fileSizeBytes = 16 * 1024}},
        // Small outputs, which a stream keeps in its buffer until it is closed: the failure shows only then.
        {"--record onto a full disk", [](const std::string& d) { return std::vector<std::string>{"--record", d + "/touches.txt"}; },
         noSetUp, [](const std::string& d) { return !fs::exists(d + "/touches.txt"); }, "File too large",
         LimitedRun{.fileSizeBytes = 64}},
        {"--dump-tree onto a full disk", [](const std::string& d) { return std::vector<std::string>{"--dump-tree", "0.5:" + d + "/tree.txt"}; },
         noSetUp, [](const std::string& d) { return !fs::exists(d + "/tree.txt"); }, "File too large",
         LimitedRun{.fileSizeBytes = 64}},
        {"--shot into a FIFO", [](const std::string& d) { return std::vector<std::string>{"--shot", "0.5:" + d + "/fifo.png"}; },
         [](const std::string& d) { ::mkfifo((d + "/fifo.png").c_str(), 0600); },
         [](const std::string& d) { return fs::is_fifo(fs::symlink_status(d + "/fifo.png")); }, "a FIFO", {}},
        {"--record through a link to a file that is not ours",
         [](const std::string& d) { return std::vector<std::string>{"--record", d + "/link.txt"}; },
         [](const std::string& d) {
             put(d + "/victim.txt", "not ours");
             fs::create_symlink(d + "/victim.txt", d + "/link.txt");
         },
         [](const std::string& d) {
             return slurp(d + "/victim.txt") == "not ours" && fs::is_symlink(fs::symlink_status(d + "/link.txt"));
         },
         "symbolic link", {}},
        {"--shot at a time the run never reaches", [](const std::string& d) { return std::vector<std::string>{"--shot", "99:" + d + "/late.png"}; },
         noSetUp, [](const std::string& d) { return !fs::exists(d + "/late.png"); }, "no frame at 99.000 s", {}},
    };
}

TEST(HarnessUnwrittenOutputs, ARunThatCannotWriteAnOutputFailsAndSaysWhich) {
    for (const UnwrittenCase& c : unwrittenCases()) {
        SCOPED_TRACE(c.name);
        TempAppHome home;
        const std::string dir = home.root();
        c.setUp(dir);
        std::vector<std::string> args = {OBEL_GAME_PROGRAM, "--headless", "--profile", "phone", "--bundle",
                                         OBEL_CONTENT_TEST_BUNDLE_DIR, "--start", "classic:0-1", "--seed", "7",
                                         "--frames", "60"};
        for (std::string& o : c.options(dir)) args.push_back(std::move(o));
        LimitedRun limits = c.limits;
        limits.timeoutSeconds = 300;  // a run waiting on a FIFO is ended, not the test run
        const LimitedProgram r = runProgramLimited(args, limits);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The message names the file (its folder and name as given).
        const std::string named = c.options(dir).back();
        const std::string file = named.substr(named.find(dir));
        EXPECT_NE(r.err.find(file), std::string::npos) << file << "\n" << r.err;
        EXPECT_TRUE(c.unchanged(dir));
    }
}

}  // namespace

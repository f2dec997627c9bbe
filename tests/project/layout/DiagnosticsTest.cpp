// Diagnostics go one road, the system log, and carry this project's own name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTreeRoot = OBEL_SOURCE_DIR;

bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c";
}

// Lines of code with their comments removed (// to the end of the line; /* … */ on one line).
std::string withoutComment(std::string line) {
    for (std::size_t a; (a = line.find("/*")) != std::string::npos;) {
        const std::size_t b = line.find("*/", a + 2);
        line.erase(a, b == std::string::npos ? std::string::npos : b + 2 - a);
    }
    const std::size_t c = line.find("//");
    if (c != std::string::npos) line.erase(c);
    return line;
}

// Calls `look` with every line of the program's own sources (the layers the game program is made of), but
// those of the files in `skip`; answers how many files it read.
int forEachProgramLine(const std::set<fs::path>& skip,
                       const std::function<void(const fs::path&, int, const std::string&)>& look) {
    int files = 0;
    for (const std::string layer : {"platform", "engine", "overlay", "CommonLibs", "game"})
        for (const auto& e : fs::recursive_directory_iterator(kTreeRoot / layer)) {
            if (!e.is_regular_file() || !isSource(e.path())) continue;
            const fs::path rel = fs::relative(e.path(), kTreeRoot);
            ++files;
            if (skip.count(rel)) continue;
            std::ifstream in(e.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) look(rel, n, line);
        }
    return files;
}

// The places in `code` (comments removed) that start a thread by hand: a std::thread made from a function, a
// std::jthread, pthread_create, or a thread member started in a constructor's initialiser list.
bool startsAThreadByHand(const std::string& code) {
    static const std::regex kStart(
        "std::j?thread\\s*[({]|std::j?thread\\s+\\w+\\s*[({]|\\bstd::jthread\\b|\\bpthread_create\\s*\\(|"
        "(^|[^:])[:,]\\s*\\w*thread\\w*\\s*\\(\\s*\\[",
        std::regex::icase);
    return std::regex_search(code, kStart);
}

}  // namespace

// The libraries write their diagnostics through platform::systemLog; command lines (the option reader's
// usage and refusals, the game program's option errors and the harness's run results) print to the standard
// streams like any tool.
TEST(Diagnostics, TheLibrariesWriteThroughTheSystemLogOnly) {
    const std::set<fs::path> commandLine = {"game/harness/ObelMain.cpp", "game/harness/LaunchOptions.cpp",
                                            "game/harness/LaunchOptions.h", "game/harness/Harness.cpp",
                                            "platform/SystemLog.cpp", "platform/CommandLine.cpp"};
    const int files = forEachProgramLine(commandLine, [](const fs::path& rel, int n, const std::string& line) {
        const std::string code = withoutComment(line);
        EXPECT_EQ(code.find("fprintf(stderr"), std::string::npos) << rel.string() << ":" << n << ": " << line;
        EXPECT_EQ(code.find("std::cerr"), std::string::npos) << rel.string() << ":" << n << ": " << line;
    });
    EXPECT_GT(files, 500);
}

// No log line, message or comment names another engine.
TEST(Diagnostics, NoSourceNamesAnotherEngine) {
    int files = 0;
    for (const std::string top : {"platform", "engine", "overlay", "CommonLibs", "game", "tools", "tests", "bench", "fuzz"})
        for (const auto& e : fs::recursive_directory_iterator(kTreeRoot / top)) {
            if (!e.is_regular_file() || !isSource(e.path())) continue;
            ++files;
            std::ifstream in(e.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::string lower = line;
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
                // Spelled in two parts so that this file passes its own check.
                EXPECT_EQ(lower.find(std::string("coco") + "s"), std::string::npos)
                    << fs::relative(e.path(), kTreeRoot).string() << ":" << n << ": " << line;
            }
        }
    EXPECT_GT(files, 800);
}

// Every thread of the program's own code starts through platform::startThread, which gives it the alternate
// signal stack a stack overflow needs to reach the crash log. (Threads that libraries start themselves are out
// of reach; the tools and the test programs install no crash log; the game server's stand-in, which harness
// runs start in the program, is a library of its own whose requests run on its HTTP library's threads.)
TEST(Diagnostics, EveryThreadOfTheProgramStartsThroughTheSharedHelper) {
    const int files = forEachProgramLine({"platform/Threads.h"}, [](const fs::path& rel, int n,
                                                                    const std::string& line) {
        EXPECT_FALSE(startsAThreadByHand(withoutComment(line))) << rel.string() << ":" << n << ": " << line;
    });
    EXPECT_GT(files, 500);
}

// The rule sees each spelling of a thread started by hand, and passes the helper's own uses and the type's.
TEST(Diagnostics, TheThreadRuleTellsAThreadStartedByHandFromTheHelpersUse) {
    for (const char* byHand : {"std::thread([pid] {", "    std::thread worker([loader] {",
                               "worker = std::thread([this] {",
                               "std::thread t{run};", "std::jthread pool(work);", "::pthread_create(&t, nullptr, f, p)",
                               "SerialQueue::SerialQueue() : _thread([this] { run(); }) {}",
                               "Loader::Loader() : a(1), thread_([this] { run(); }) {}"})
        EXPECT_TRUE(startsAThreadByHand(byHand)) << byHand;
    for (const char* fine : {"std::thread _thread;", "std::vector<std::pair<Ref<X>, std::thread>> loaders;",
                             "std::thread::id owner = std::this_thread::get_id();",
                             "worker = platform::startThread([this] {", "platform::startThread([pid] {",
                             ": _thread(platform::startThread([this] { run(); })) {}",
                             "if (thread.joinable()) thread.join();",
                             "std::this_thread::sleep_for(std::chrono::milliseconds(1));"})
        EXPECT_FALSE(startsAThreadByHand(fine)) << fine;
}

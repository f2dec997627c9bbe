// Diagnostics go one road, the system log, and carry this project's own name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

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

}  // namespace

// The libraries write their diagnostics through platform::systemLog; command lines (the option reader's
// usage and refusals, the game program's option errors and the harness's run results) print to the standard
// streams like any tool.
TEST(Diagnostics, TheLibrariesWriteThroughTheSystemLogOnly) {
    const std::set<fs::path> commandLine = {"game/harness/ObelMain.cpp", "game/harness/LaunchOptions.cpp",
                                            "game/harness/LaunchOptions.h", "game/harness/Harness.cpp",
                                            "platform/SystemLog.cpp", "platform/CommandLine.cpp"};
    int files = 0;
    for (const std::string layer : {"platform", "engine", "overlay", "CommonLibs", "game"})
        for (const auto& e : fs::recursive_directory_iterator(kTreeRoot / layer)) {
            if (!e.is_regular_file() || !isSource(e.path())) continue;
            const fs::path rel = fs::relative(e.path(), kTreeRoot);
            ++files;
            if (commandLine.count(rel)) continue;
            std::ifstream in(e.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                const std::string code = withoutComment(line);
                EXPECT_EQ(code.find("fprintf(stderr"), std::string::npos) << rel.string() << ":" << n << ": " << line;
                EXPECT_EQ(code.find("std::cerr"), std::string::npos) << rel.string() << ":" << n << ": " << line;
            }
        }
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

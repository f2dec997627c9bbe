/*
 * Checks a log gate controlled by two global values, one naming the active modules and one the
 * allowed levels. Tests set the globals, capture standard error and compare the printed line, or
 * its absence, with what the gate should allow. Further tests cover the logging macro, which must
 * not evaluate its arguments while the gate is closed, and the redirection of standard error to a
 * file. Since the globals and standard error belong to the whole process, each test has to put
 * them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "KXUtility/KXFileUtility.h"
#include "KXUtility/KXLog.h"
#include "TempAppHome.h"

namespace {

// Sets the two globals for a test and puts them back to 0.
class LogGate : public ::testing::Test {
protected:
    void set(uint32_t active, uint32_t mask) {
        KXLogActiveSwitch = active;
        KXLogLevelMask = mask;
    }
    // Runs even when an assertion ends the test early, so an open gate cannot leak into the next
    // test.
    ~LogGate() override { set(0, 0); }
};

// One setting of the globals and one log call; the expected level name also says whether anything
// is printed at all.
struct GateCase {
    uint32_t active, mask, moduleSwitch;
    int32_t level;
    const char* printedName;  // nullptr: silent
};
class LogGateTable : public LogGate, public ::testing::WithParamInterface<GateCase> {};

TEST_P(LogGateTable, PrintsOnlyThroughTheGate) {
    const auto& c = GetParam();
    set(c.active, c.mask);
    ::testing::internal::CaptureStderr();
    KXLog::log(c.moduleSwitch, "KXGC", c.level, "f.cpp", 12, "msg");
    const std::string out = ::testing::internal::GetCapturedStderr();
    if (!c.printedName) {
        EXPECT_EQ(out, "");
        EXPECT_FALSE(KXLog::isEnabled(c.moduleSwitch, c.level));
    } else {
        // Searches rather than compares, because a changing time and process prefix comes before
        // this part of the line.
        EXPECT_NE(out.find(std::string("<f.cpp(12)>[") + c.printedName + "][KXGC] msg\n"), std::string::npos) << out;
        EXPECT_TRUE(KXLog::isEnabled(c.moduleSwitch, c.level));
    }
}

// A line passes when its module is active and the mask holds every bit of its level. Mask 29 is
// 11101 in binary and lacks the bit for level 2, so errors are silent; level 3 needs both bit 1
// and bit 2. Level −1 has all 32 bits set and passes only the full mask. Levels without a name
// print as "None ".
INSTANTIATE_TEST_SUITE_P(
    Table, LogGateTable,
    ::testing::Values(GateCase{0, 0, KXLogSwitchGC, 2, nullptr},  // the system's state: silent
                      GateCase{0, 0xFFFFFFFF, KXLogSwitchPM, 16, nullptr},
                      GateCase{KXLogSwitchGC, 0, KXLogSwitchGC, 2, nullptr},
                      GateCase{KXLogSwitchGC, 2, KXLogSwitchGC, 2, "Error"},
                      GateCase{KXLogSwitchGC, 3, KXLogSwitchGC, 2, "Error"},
                      GateCase{KXLogSwitchGC, 31, KXLogSwitchGC, 2, "Error"},
                      GateCase{KXLogSwitchGC, 29, KXLogSwitchGC, 2, nullptr},
                      GateCase{KXLogSwitchPM, 31, KXLogSwitchGC, 2, nullptr},  // another module is active
                      GateCase{KXLogSwitchGC, 0, KXLogSwitchGC, 0, "None "},   // level 0 always passes
                      GateCase{KXLogSwitchGC, 1, KXLogSwitchGC, 3, nullptr},
                      GateCase{KXLogSwitchGC, 2, KXLogSwitchGC, 3, nullptr},
                      GateCase{KXLogSwitchGC, 3, KXLogSwitchGC, 3, "None "},  // both bits needed
                      GateCase{KXLogSwitchGC, 31, KXLogSwitchGC, 1, "Fatal"},
                      GateCase{KXLogSwitchGC, 31, KXLogSwitchGC, 4, "Warn "},
                      GateCase{KXLogSwitchGC, 31, KXLogSwitchGC, 8, "Info "},
                      GateCase{KXLogSwitchGC, 31, KXLogSwitchGC, 16, "Debug"},
                      GateCase{KXLogSwitchGC, 31, KXLogSwitchGC, 32, nullptr},
                      GateCase{KXLogSwitchGC, 0xFFFFFFFF, KXLogSwitchGC, 32, "None "},
                      GateCase{KXLogSwitchGC, 0xFFFFFFFF, KXLogSwitchGC, -1, "None "}));

TEST_F(LogGate, ExactLineAfterTheSystemLogPrefix) {
    set(KXLogSwitchGC, 2);
    ::testing::internal::CaptureStderr();
    KXLog::log(KXLogSwitchGC, "KXGC", 2, "f.cpp", 12, "msg");
    const std::string out = ::testing::internal::GetCapturedStderr();
    // "2013-05-01 12:00:00.123 name[pid:tid] " then the library's line, one line in all.
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \S+\[\d+:\d+\] <f\.cpp\(12\)>\[Error\]\[KXGC\] msg\n)");
    // The whole output has to match the pattern, so a second line or any stray text fails.
    EXPECT_TRUE(std::regex_match(out, line)) << out;
}

TEST_F(LogGate, MacroFormatsOnlyWhenEnabledAndNamesTheSourceFile) {
    int formatted = 0;
    // Counts how often the macro evaluates its argument, which shows whether a closed gate still
    // costs the caller the work.
    auto count = [&] { return ++formatted; };
    ::testing::internal::CaptureStderr();
    KXLOG(KXLogSwitchHU, "KXHU", 16, "call %d", count());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(formatted, 0);
    set(KXLogSwitchHU, 16);
    ::testing::internal::CaptureStderr();
    KXLOG(KXLogSwitchHU, "KXHU", 16, "call %d of %s", count(), "two");
    // Must stay directly below the macro call, as it derives that call's line number from its own.
    const int line = __LINE__ - 1;
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(formatted, 1);
    // The source file is expected by its bare name, without folders.
    EXPECT_NE(out.find("<LogTest.cpp(" + std::to_string(line) + ")>[Debug][KXHU] call 1 of two\n"), std::string::npos)
        << out;
}

TEST(KXLogNames, LevelNamesAreFiveCharacters) {
    EXPECT_STREQ(KXLog::levelName(1), "Fatal");
    EXPECT_STREQ(KXLog::levelName(2), "Error");
    EXPECT_STREQ(KXLog::levelName(4), "Warn ");
    EXPECT_STREQ(KXLog::levelName(8), "Info ");
    EXPECT_STREQ(KXLog::levelName(16), "Debug");
    // 3 and 6 combine several level bits and have no name of their own, so they fall back like 0
    // and unknown values.
    for (int32_t other : {0, 3, 6, 32, -1}) EXPECT_STREQ(KXLog::levelName(other), "None ") << other;
}

// Keeps a copy of standard error and puts it back.
class StderrGuard {
public:
    // The duplicate descriptor keeps the original destination open while standard error points
    // elsewhere.
    StderrGuard() : _saved(::dup(STDERR_FILENO)) {}
    ~StderrGuard() {
        // Flushes first, so that buffered text goes to the redirected file and not to the restored
        // console.
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
    }

private:
    int _saved;
};

TEST_F(LogGate, RedirectConsoleMakesTheFolderAndAppends) {
    TempAppHome home;
    const std::string folder = KXFileUtility::applicationTmpPath() + "/logs";
    // The folder must not exist yet, or the test could not show that the redirection creates it.
    ASSERT_FALSE(std::filesystem::exists(folder));
    set(KXLogSwitchGC, 2);
    {
        // The block ends before the file is read: leaving it flushes the output and restores
        // standard error, so later failure messages reach the console.
        StderrGuard guard;
        ASSERT_TRUE(KXLog::redirectConsoleToFile("run.log"));
        KXLog::log(KXLogSwitchGC, "KXGC", 2, "f.cpp", 1, "first");
        ASSERT_TRUE(KXLog::redirectConsoleToFile("run.log"));  // appends, does not truncate
        KXLog::log(KXLogSwitchGC, "KXGC", 2, "f.cpp", 2, "second");
    }
    std::ifstream in(folder + "/run.log");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<f.cpp(1)>[Error][KXGC] first\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<f.cpp(2)>[Error][KXGC] second\n"), std::string::npos) << text;
}

TEST(KXLogRedirect, RefusesUnsafeNamesAndKeepsStandardError) {
    TempAppHome home;
    // Covers separators, any double dot, even inside a name such as x..y, and an embedded zero
    // byte, kept by the explicit length, which would cut the name short as a C string.
    for (const std::string& name : std::vector<std::string>{"", "a/b", "..", "x..y", "/etc/passwd", std::string("a\0b", 3)}) {
        StderrGuard guard;
        // Keeps a handle on the present destination, so that file identity can be compared after
        // the refused call.
        const int before = ::dup(STDERR_FILENO);
        EXPECT_FALSE(KXLog::redirectConsoleToFile(name)) << name;
        struct stat a {}, b {};
        ::fstat(before, &a);
        ::fstat(STDERR_FILENO, &b);
        EXPECT_EQ(a.st_ino, b.st_ino) << "standard error moved for " << name;
        ::close(before);
    }
    // A folder in the way of the file: failure is reported.
    std::filesystem::create_directories(KXFileUtility::applicationTmpPath() + "/logs/busy");
    // Puts standard error back at the end of the test, even if the call unexpectedly succeeds.
    StderrGuard guard;
    EXPECT_FALSE(KXLog::redirectConsoleToFile("busy"));
}

}  // namespace

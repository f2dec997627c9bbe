// The system log: one line per message on standard error, led by the date, the program and its process and
// thread, written whole even when several threads log at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LogLines.h"
#include "platform/SystemLog.h"

// Captures standard error around the log calls and checks the result two ways: the first test
// matches each raw line against a pattern, the others compare what obeltest::logMessages leaves
// once the prefix is cut off. A capture has to start before the first log call and end after the
// last. The final test checks that helper itself on fixed strings.
TEST(SystemLog, ALineCarriesTheDateTheProgramItsProcessAndThreadThenTheMessage) {
    testing::internal::CaptureStderr();
    platform::systemLog("CCDirector: a message");
    platform::systemLogf("%s: %d of %.1f", "formatted", 3, 2.5);
    const std::string out = testing::internal::GetCapturedStderr();
    // Groups: 1 the program, 2 the process, 3 the thread, 4 the message. The thread is only
    // required to be digits; the process is compared with getpid() below.
    const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} ([^\s\[]+)\[(\d+):(\d+)\] (.*))");
    std::istringstream in(out);
    std::string text;
    std::vector<std::string> messages;
    while (std::getline(in, text)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        EXPECT_EQ(m[1].str(), program_invocation_short_name);
        EXPECT_EQ(std::stol(m[2].str()), static_cast<long>(::getpid()));
        messages.push_back(m[4]);
    }
    // Also catches missing output: with nothing captured the loop above runs zero times and checks
    // nothing.
    EXPECT_EQ(messages, (std::vector<std::string>{"CCDirector: a message", "formatted: 3 of 2.5"}));
    EXPECT_EQ(obeltest::logMessages(out), "CCDirector: a message\nformatted: 3 of 2.5\n");
}

TEST(SystemLog, AFormattedMessageLongerThanAnyBufferIsWrittenWhole) {
    const std::string longText(10000, 'x');
    testing::internal::CaptureStderr();
    platform::systemLogf("start %s end", longText.c_str());
    EXPECT_EQ(obeltest::logMessages(testing::internal::GetCapturedStderr()), "start " + longText + " end\n");
}

TEST(SystemLog, LinesOfSeveralThreadsNeverInterleave) {
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) platform::systemLog(std::string(300, static_cast<char>('a' + t)));
        });
    // All threads must finish before the capture ends, or late lines would be missing from it.
    for (auto& th : threads) th.join();
    std::istringstream in(obeltest::logMessages(testing::internal::GetCapturedStderr()));
    std::string text;
    int lines = 0;
    while (std::getline(in, text)) {
        ++lines;
        // Comes before the letter check, which reads text[0] and so needs a line that is not
        // empty.
        ASSERT_EQ(text.size(), 300u) << text.substr(0, 40);
        // Each thread logs a single letter, so pieces of two threads that happen to add up to 300
        // characters still fail here.
        EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "two lines run together";
    }
    // 4 threads of 200 messages each: a lost line shows only in this count.
    EXPECT_EQ(lines, 800);
}

// Not a log line: what the helper keeps whole so that a comparison fails.
TEST(SystemLog, ATextNotInTheLogsFormIsKeptWhole) {
    EXPECT_EQ(obeltest::logMessages("obel: plain\n"), "obel: plain\n");
    EXPECT_EQ(obeltest::logMessages("2026-12-15 03:17:04.123 obel[1:2] ok\n"), "ok\n");
    // Differs from the accepted form above only in lacking ".123", so the prefix stays.
    EXPECT_EQ(obeltest::logMessages("2026-12-15 03:17:04 obel[1:2] no milliseconds\n"),
              "2026-12-15 03:17:04 obel[1:2] no milliseconds\n");
}

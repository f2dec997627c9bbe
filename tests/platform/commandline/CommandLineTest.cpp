// The command-line reader every program uses: what it accepts, what it refuses and why, and what a
// program prints and answers for help and for a refusal.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace {

// What one command line read into the sample program's rows.
struct SampleRead {
    platform::CommandLine::Outcome outcome = platform::CommandLine::Outcome::Run;
    std::string error;
    bool tall = false;
    // The starting values are ones that no accepted input here stores: -7 lies outside both number
    // ranges, and "unset" differs from the empty text that "--png=" gives. A test can therefore
    // tell an untouched field from a stored one.
    std::string png = "unset";
    long frames = -7;
    double time = -7;
    std::vector<std::string> words;
};

// A program with a switch, a text, a whole number in 1..100, a number in 0..60, a value whose row refuses
// "no" without saying why, and at most one operand.
SampleRead readSample(std::vector<std::string> args, std::size_t minOperands = 0, std::size_t maxOperands = 1) {
    // Each call builds a new reader and a new result, so no case sees what an earlier one stored.
    // The rows keep pointers into the result, which is why it is declared before them and outlives
    // the read.
    SampleRead r;
    platform::CommandLine cl("sample", "usage: sample [--tall] [--png FILE] [WORD]\n");
    cl.flag("--tall", &r.tall)
        .text("--png", "FILE", &r.png)
        .integer("--frames", "N", &r.frames, 1, 100)
        .number("--time", "SECONDS", &r.time, 0, 60)
        .option("--answer", "YES", [](const std::string& v, std::string*) { return v != "no"; })
        .operands(&r.words, minOperands, maxOperands);
    // The program's name takes the first place, as in a real argv. It goes in before the pointers
    // are collected, since inserting afterwards would move the strings they point to.
    args.insert(args.begin(), "sample");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    r.outcome = cl.read(static_cast<int>(argv.size()), argv.data(), &r.error);
    return r;
}

using Outcome = platform::CommandLine::Outcome;

TEST(CommandLineReading, EachKindOfRowStoresItsValue) {
    SampleRead r = readSample({"--tall", "--png", "a.png", "--frames", "100", "--time", "0.5", "word"});
    ASSERT_EQ(r.outcome, Outcome::Run) << r.error;
    EXPECT_TRUE(r.tall);
    EXPECT_EQ(r.png, "a.png");
    EXPECT_EQ(r.frames, 100);
    EXPECT_DOUBLE_EQ(r.time, 0.5);
    EXPECT_EQ(r.words, std::vector<std::string>{"word"});

    // Nothing given: nothing stored.
    r = readSample({});
    // An empty line is accepted because the least number of operands is 0 by default.
    ASSERT_EQ(r.outcome, Outcome::Run);
    EXPECT_FALSE(r.tall);
    EXPECT_EQ(r.png, "unset");
    EXPECT_EQ(r.frames, -7);
    EXPECT_TRUE(r.words.empty());

    // "--name=value", an empty inline value, the last of a repeated option, a value that looks like an
    // option, "--" before an operand that starts with "-", and "-" as an operand.
    r = readSample({"--png=b.png", "--frames=1"});
    EXPECT_EQ(r.png, "b.png");
    EXPECT_EQ(r.frames, 1);
    // An inline value that is empty still counts as given, unlike a bare "--png" at the end of the
    // line, which is refused.
    EXPECT_EQ(readSample({"--png="}).png, "");
    EXPECT_EQ(readSample({"--png", "a", "--png", "b"}).png, "b");
    // A text option takes the next word whatever it looks like, so "--tall" becomes the file name
    // and the switch stays off.
    r = readSample({"--png", "--tall"});
    EXPECT_EQ(r.png, "--tall");
    EXPECT_FALSE(r.tall);
    EXPECT_EQ(readSample({"--", "-x"}).words, std::vector<std::string>{"-x"});
    EXPECT_EQ(readSample({"-"}).words, std::vector<std::string>{"-"});
    // After "--" even a name that has a row is an operand.
    r = readSample({"--", "--tall"});
    EXPECT_FALSE(r.tall);
    EXPECT_EQ(r.words, std::vector<std::string>{"--tall"});
}

TEST(CommandLineReading, NumbersAreReadWholeAndWithinTheirLimits) {
    struct Case {
        const char* option;
        const char* value;
        bool accepted;
    };
    // Both limits belong to the range: 1 and 100 pass, 0 and 101 do not. A number with anything
    // after it, such as "12x" or "5s", is refused rather than read up to the letter. The
    // twenty-digit value does not fit a 64-bit long, and "nan" compares false with either limit,
    // so a plain test for being outside them would let it through.
    const Case cases[] = {
        {"--frames", "1", true},      {"--frames", "0", false},   {"--frames", "100", true},
        {"--frames", "101", false},   {"--frames", "-1", false},  {"--frames", "12x", false},
        {"--frames", "", false},      {"--frames", "1.5", false}, {"--frames", "99999999999999999999", false},
        {"--time", "0", true},        {"--time", "-0.001", false}, {"--time", "60", true},
        {"--time", "60.001", false},  {"--time", "nan", false},   {"--time", "inf", false},
        {"--time", "1e1", true},      {"--time", "", false},      {"--time", "5s", false},
    };
    for (const Case& c : cases) {
        const SampleRead r = readSample({c.option, c.value});
        EXPECT_EQ(r.outcome == Outcome::Run, c.accepted) << c.option << " '" << c.value << "': " << r.error;
        if (!c.accepted) {
            // A refusal must name both the option and the value. The quotes make even an empty
            // value visible, as ''.
            EXPECT_NE(r.error.find(c.option), std::string::npos) << r.error;
            EXPECT_NE(r.error.find(std::string("'") + c.value + "'"), std::string::npos) << r.error;
        }
    }
    EXPECT_EQ(readSample({"--frames", "37"}).frames, 37);
    EXPECT_DOUBLE_EQ(readSample({"--time", "1e1"}).time, 10.0);
    // A refused value leaves what was there.
    EXPECT_EQ(readSample({"--frames", "101"}).frames, -7);
}

TEST(CommandLineReading, WhatIsNotARowOrMissesItsValueIsRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // The reasons are compared word for word. An unknown option given with "=1" is reported
    // without its value, and the row for "--answer", which gives no reason of its own, gets the
    // general "bad value" wording.
    const std::vector<Case> cases = {
        {{"--fly"}, "unknown option --fly"},
        {{"-x"}, "unknown option -x"},
        {{"--fly=1"}, "unknown option --fly"},
        {{"--tall", "--fly"}, "unknown option --fly"},
        {{"--png"}, "--png needs FILE"},
        {{"--tall", "--frames"}, "--frames needs N"},
        {{"--tall=yes"}, "--tall takes no value"},
        {{"--answer", "no"}, "bad value 'no' for --answer"},
        {{"a", "b"}, "too many arguments (from 'b')"},
        {{"--", "a", "b"}, "too many arguments (from 'b')"},
    };
    for (const Case& c : cases) {
        const SampleRead r = readSample(c.args);
        EXPECT_EQ(r.outcome, Outcome::Error) << c.args[0];
        EXPECT_EQ(r.error, c.reason) << c.args[0];
    }
    // Operand counts at their limits: one below the least, the least, the most, one above the most.
    EXPECT_EQ(readSample({}, 1, 2).error, "too few arguments");
    EXPECT_EQ(readSample({"a"}, 1, 2).outcome, Outcome::Run);
    EXPECT_EQ(readSample({"a", "b"}, 1, 2).words, (std::vector<std::string>{"a", "b"}));
    // The reason names the first operand beyond the limit: with at most two allowed, that is the
    // third.
    EXPECT_EQ(readSample({"a", "b", "c"}, 1, 2).error, "too many arguments (from 'c')");
    // Where no operand is allowed at all, the wording changes from "too many arguments" to
    // "unexpected argument".
    EXPECT_EQ(readSample({"a"}, 0, 0).error, "unexpected argument 'a'");
    EXPECT_EQ(readSample({"--answer", "yes"}).outcome, Outcome::Run);
}

TEST(CommandLineReading, HelpIsAskedWhereverItComesBeforeARefusal) {
    EXPECT_EQ(readSample({"--help"}).outcome, Outcome::Help);
    EXPECT_EQ(readSample({"-h"}).outcome, Outcome::Help);
    // Arguments are read from left to right and the first help or refusal decides, so "--fly" is
    // not reached here, while in the next line it comes first and wins.
    EXPECT_EQ(readSample({"--tall", "--help", "--fly"}).outcome, Outcome::Help);
    EXPECT_EQ(readSample({"--fly", "--help"}).outcome, Outcome::Error);
    // After "--" it is an operand.
    EXPECT_EQ(readSample({"--", "--help"}).words, std::vector<std::string>{"--help"});
}

TEST(CommandLineParsing, AProgramPrintsItsUsageAndAnswersItsExitStatus) {
    bool tall = false;
    platform::CommandLine cl("sample", "usage: sample [--tall]\n");
    cl.flag("--tall", &tall);
    // Takes its arguments by value so that the program's name can be put in front. All the calls
    // share one reader.
    auto parse = [&](std::vector<const char*> args) {
        args.insert(args.begin(), "sample");
        return cl.parse(static_cast<int>(args.size()), args.data());
    };

    // Fetching the captured text ends the capture, so both streams are captured anew before each
    // call.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> run = parse({"--tall"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // No value means the program should go on and run; a value is the exit status it should end
    // with.
    EXPECT_FALSE(run.has_value());
    EXPECT_TRUE(tall);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> help = parse({"--help"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage: sample [--tall]\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Help was asked for, so the usage goes to standard output and the status is 0.
    EXPECT_EQ(help, std::optional<int>(0));

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> refused = parse({"--tall", "--fly"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A refusal leaves standard output empty: the reason, led by the program's name, and then the
    // usage go to the error stream, with status 2.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sample: unknown option --fly\nusage: sample [--tall]\n");
    EXPECT_EQ(refused, std::optional<int>(2));

    testing::internal::CaptureStderr();
    // For a rule the program checks itself after reading: the same output and status as a refusal
    // by parse().
    EXPECT_EQ(cl.refuse("--out is required"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sample: --out is required\nusage: sample [--tall]\n");
}

TEST(CommandLineParsing, AUsageFunctionWritesToTheStreamItIsGiven) {
    // Prints which stream it was handed, so the text shows the choice made. The comparison holds
    // during a capture because gtest redirects the descriptor beneath stdout, not the FILE
    // pointer.
    platform::CommandLine cl("sample", [](FILE* out) { std::fprintf(out, "usage: %s\n", out == stdout ? "out" : "err"); });
    const char* help[] = {"sample", "-h"};
    // No operands row was added, so a plain word is refused just as with a limit of 0.
    const char* bad[] = {"sample", "word"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(cl.parse(2, help), std::optional<int>(0));
    // Both calls run inside one capture; each stream must hold the output of just one of them.
    EXPECT_EQ(cl.parse(2, bad), std::optional<int>(2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage: out\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sample: unexpected argument 'word'\nusage: err\n");
}

}  // namespace

// A crash leaves its cause and its stack in the log: each kind of end is planted in a forked child with the
// crash log installed, and the child's standard error is read back. The planted functions have names of
// their own and stay out of line, so their frames can be looked for (this test program exports its symbols).
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/CrashLog.h"
#include "SanitizerBuild.h"
#include "support/CCArray.h"
#include "support/NSObject.h"

// An object whose memory outlives its end: a second release reads a count of 0, as it does when the freed
// memory of a real object has not been reused yet (and the address sanitizer has nothing to say about it).
class CrashProbeObject : public NSObject {
public:
    static void* operator new(std::size_t size) {
        static_assert(sizeof(CrashProbeObject) <= sizeof(storage));
        (void)size;
        return storage;
    }
    static void operator delete(void*) {}

private:
    alignas(std::max_align_t) static inline unsigned char storage[64];
};

// A second class in the same memory: an address reused by another class after the first one's end.
class CrashProbeSuccessor : public CrashProbeObject {};

__attribute__((noinline)) void crashProbeDoubleRelease() {
    NSObject* object = new CrashProbeObject();
    object->release();
    object->release();
    asm volatile("" ::: "memory");  // keeps this frame: the release is not the last call, so not a jump
}

#ifdef NDEBUG
// What assert() calls when its condition is false (declared by <cassert> only where assertions are in).
extern "C" [[noreturn]] void __assert_fail(const char* assertion, const char* file, unsigned int line,
                                           const char* function) noexcept;
#endif

__attribute__((noinline)) void crashProbeFailedAssertion() {
#ifdef NDEBUG
    // Assertions are compiled out of this build: fail one by the call assert() makes when they are in.
    __assert_fail("count > 0", __FILE__, __LINE__, __func__);
#else
    CCArray::array()->objectAtIndex(0);  // the engine's own assertion on the index
#endif
}

__attribute__((noinline)) void crashProbeNullWrite() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

__attribute__((noinline)) void crashProbeDivideByZero() {
    volatile int zero = 0;
    volatile int quotient = 7 / zero;
    (void)quotient;
}

__attribute__((noinline)) void crashProbeTrap() { __builtin_trap(); }

__attribute__((noinline)) void crashProbeBusError() {
    ::raise(SIGBUS);
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void crashProbeThrow() { throw std::runtime_error("the probe's own words"); }

__attribute__((noinline)) void crashProbeAbort() { std::abort(); }
// Calls itself until the stack runs out; the handler then has no stack of the thread's own to run on.
__attribute__((noinline)) int crashProbeRecurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) return 0;
    return crashProbeRecurse(depth + 1) + frame[0];
}

namespace {

struct ChildRun {
    int status = 0;   // the exit code, or −signal when a signal ended it
    std::string err;  // its standard error
};

// Runs `body` on a thread of its own, where nothing catches what it throws: an exception ends the process
// where it was thrown, with its stack still in place, as one escaping the program's main function does.
void* crashChildThread(void* body) {
    (*static_cast<const std::function<void()>*>(body))();
    return nullptr;
}

void crashChildBody(const std::function<void()>& body) {
    platform::installCrashLog();
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, crashChildThread, const_cast<std::function<void()>*>(&body)) != 0)
        ::_exit(124);
    ::pthread_join(thread, nullptr);
}

ChildRun runCrashingChild(const std::function<void()>& body, const std::function<void()>& before = {}) {
    ChildRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        run.status = -1000;
        return run;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::alarm(60);
        if (before) before();
        crashChildBody(body);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        run.err.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) run.status = -1000;
    else run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return run;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines after the stack's header.
std::string stackOf(const std::string& err) {
    const auto at = err.find("Stack (");
    return at == std::string::npos ? std::string() : err.substr(at);
}

struct CrashCase {
    const char* name;
    void (*probe)();
    int signal;                         // the signal that ends the child
    std::vector<std::string> cause;     // what the log says before the stack
    const char* frame;                  // a function the stack must name
    bool sanitizerHandlesSignal;        // the address sanitizer reports this signal itself afterwards
    bool sanitizerReportsFirst = false; // the undefined-behaviour sanitizer stops the program before it
};

class CrashLogCases : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashLogCases, TheLogHoldsTheCauseAndTheStackBeforeTheProcessEnds) {
    const CrashCase& c = GetParam();
    const ChildRun run = runCrashingChild(c.probe);
    SCOPED_TRACE(run.err);
#ifdef OBEL_ADDRESS_SANITIZER
    if (c.sanitizerReportsFirst) {
        // Its own report, with its own stack, ends the program before any signal.
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(has(run.err, c.frame)) << c.frame;
        return;
    }
    if (c.sanitizerHandlesSignal) EXPECT_NE(run.status, 0);
    else EXPECT_EQ(run.status, -c.signal);
#else
    EXPECT_EQ(run.status, -c.signal);
#endif
    for (const std::string& part : c.cause) EXPECT_TRUE(has(run.err, part)) << part;
    const std::string stack = stackOf(run.err);
    ASSERT_FALSE(stack.empty()) << "no stack in the log";
    EXPECT_TRUE(has(stack, c.frame)) << c.frame;
    // The stack is printed once, whichever road led to the end.
    EXPECT_EQ(run.err.find("Stack (", run.err.find("Stack (") + 1), std::string::npos);
    // Its header counts exactly the frames printed under it (one line each, "binary(symbol+offset)[address]").
    int counted = -1;
    ASSERT_EQ(std::sscanf(stack.c_str(), "Stack (%d frames)", &counted), 1);
    int printed = 0;
    for (std::size_t at = stack.find("[0x"); at != std::string::npos; at = stack.find("[0x", at + 1)) ++printed;
    EXPECT_EQ(printed, counted);
    EXPECT_GT(printed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EachEnd, CrashLogCases,
    ::testing::Values(
        CrashCase{"DoubleRelease", crashProbeDoubleRelease, SIGABRT,
                  {"release of an object that is already freed", "a CrashProbeObject)"}, "crashProbeDoubleRelease",
                  false},
        CrashCase{"FailedAssertion", crashProbeFailedAssertion, SIGABRT, {"Assertion `", "' failed", "Fatal SIGABRT"},
                  "crashProbeFailedAssertion", false},
        CrashCase{"NullWrite", crashProbeNullWrite, SIGSEGV, {"Fatal SIGSEGV", "at address 0x0"},
                  "crashProbeNullWrite", true},
        CrashCase{"DivideByZero", crashProbeDivideByZero, SIGFPE, {"Fatal SIGFPE"}, "crashProbeDivideByZero", true,
                  true},
        CrashCase{"Trap", crashProbeTrap, SIGILL, {"Fatal SIGILL"}, "crashProbeTrap", false},
        CrashCase{"BusError", crashProbeBusError, SIGBUS, {"Fatal SIGBUS"}, "crashProbeBusError", true},
        CrashCase{"UncaughtException", crashProbeThrow, SIGABRT,
                  {"Uncaught exception of type std::runtime_error: the probe's own words", "Fatal SIGABRT"},
                  "crashProbeThrow", false},
        CrashCase{"Abort", crashProbeAbort, SIGABRT, {"Fatal SIGABRT"}, "crashProbeAbort", false}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// The engine's own frame is named too: the release that found the count at 0.
TEST(CrashLog, ADoubleReleaseNamesTheReleaseAndItsCaller) {
    const ChildRun run = runCrashingChild(crashProbeDoubleRelease);
    SCOPED_TRACE(run.err);
    const std::string stack = stackOf(run.err);
    EXPECT_TRUE(has(stack, "NSObject7release"));
    EXPECT_LT(stack.find("NSObject7release"), stack.find("crashProbeDoubleRelease"));
}

// An object freed long ago (beyond the ring of recent frees) is reported without a class, not with a wrong one.
TEST(CrashLog, AReleaseOfAnObjectFreedLongAgoSaysItsClassIsUnknown) {
    const ChildRun run = runCrashingChild([] {
        NSObject* object = new CrashProbeObject();
        object->release();
        for (int i = 0; i < 5000; ++i) (new NSObject())->release();
        object->release();
    });
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, -SIGABRT);
    EXPECT_TRUE(has(run.err, "not among the last"));
    EXPECT_FALSE(has(run.err, "CrashProbeObject)"));
}

// The ring holds exactly the last 4,096 frees, the object's own among them, and is searched newest first: at
// 4,095 later frees the object is the oldest entry and still named; at 4,096 it has left the ring; an address
// freed as one class and then as another is named by its latest class.
TEST(CrashLog, TheRingOfRecentFreesHoldsTheLast4096AndAnswersWithTheNewest) {
    struct Case {
        int laterFrees;
        bool successor;       // the address freed again as another class before the second release
        const char* named;    // what the log says the object was
        const char* notNamed;
    };
    for (const Case& c : {Case{4095, false, "a CrashProbeObject)", "not among the last"},
                          Case{4096, false, "not among the last", "CrashProbeObject)"},
                          Case{0, true, "a CrashProbeSuccessor)", "a CrashProbeObject)"}}) {
        SCOPED_TRACE(c.laterFrees);
        const ChildRun run = runCrashingChild([c] {
            NSObject* object = new CrashProbeObject();
            object->release();
            if (c.successor) {
                object = new CrashProbeSuccessor();
                object->release();
            }
            for (int i = 0; i < c.laterFrees; ++i) (new NSObject())->release();
            object->release();
        });
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.status, -SIGABRT);
        EXPECT_TRUE(has(run.err, c.named));
        EXPECT_FALSE(has(run.err, c.notNamed));
    }
}

// A stack overflow of the thread that installed the log (the program's main thread) is logged too: the
// handler runs on the log's alternate stack. (The address sanitizer reports an overflow itself, on its own
// alternate stack.)
TEST(CrashLog, AStackOverflowIsLoggedFromTheAlternateStack) {
#ifdef OBEL_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reports a stack overflow itself";
#else
    const ChildRun run = runCrashingChild([] {}, [] {
        platform::installCrashLog();
        (void)crashProbeRecurse(1);
    });
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, -SIGSEGV);
    EXPECT_TRUE(has(run.err, "Fatal SIGSEGV (invalid memory access) at address"));
    EXPECT_TRUE(has(stackOf(run.err), "crashProbeRecurse"));
#endif
}

// What handled the signal before keeps handling it after the log is written (a sanitizer's report, a
// program's own handler): the log comes first, then the earlier handler.
extern "C" void crashProbeEarlierHandler(int) {
    static const char said[] = "the earlier handler ran\n";
    (void)!::write(STDERR_FILENO, said, sizeof said - 1);
    ::_exit(42);
}

TEST(CrashLog, TheEarlierHandlerStillRunsAfterTheLog) {
    const ChildRun run = runCrashingChild(crashProbeAbort, [] {
        struct sigaction action {};
        action.sa_handler = crashProbeEarlierHandler;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGABRT, &action, nullptr);
    });
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, 42);
    ASSERT_TRUE(has(run.err, "Fatal SIGABRT"));
    ASSERT_TRUE(has(run.err, "the earlier handler ran"));
    EXPECT_LT(run.err.find("Fatal SIGABRT"), run.err.find("the earlier handler ran"));
}

// Installing twice keeps the first installation's record of what came before (not the log's own handler,
// which would call itself for ever).
TEST(CrashLog, InstallingTwiceStillEndsTheProcess) {
    const ChildRun run = runCrashingChild([] {
        platform::installCrashLog();
        crashProbeAbort();
    });
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, -SIGABRT);
    EXPECT_TRUE(has(run.err, "Fatal SIGABRT"));
}

// A fatal signal another process sends (kill, not raise) names its sender, and is sent again once the log
// is written, so it still ends the process as it would have without the log.
TEST(CrashLog, ASignalSentByAProcessNamesItsSenderAndStillEndsTheProcess) {
    // A segmentation fault sent by a process has no faulting address to tell: only its sender.
    for (const int sig : {SIGILL, SIGSEGV}) {
        SCOPED_TRACE(sig);
        const ChildRun run = runCrashingChild([sig] {
            char said[64];
            const int n = std::snprintf(said, sizeof said, "child %d\n", static_cast<int>(::getpid()));
            (void)!::write(STDERR_FILENO, said, static_cast<std::size_t>(n));
            ::kill(::getpid(), sig);
            // Gives the signal time to arrive on whichever thread takes it before this body ends.
            for (int i = 0; i < 200; ++i) ::usleep(10000);
        });
        SCOPED_TRACE(run.err);
#ifdef OBEL_ADDRESS_SANITIZER
        // The address sanitizer reports a segmentation fault itself after the log, and ends with its own status.
        if (sig == SIGSEGV) EXPECT_NE(run.status, 0);
        else EXPECT_EQ(run.status, -sig);
#else
        EXPECT_EQ(run.status, -sig);
#endif
        int pid = 0;
        ASSERT_EQ(std::sscanf(run.err.c_str(), "child %d", &pid), 1);
        const std::string cause = sig == SIGILL ? "Fatal SIGILL (illegal instruction)" : "Fatal SIGSEGV (invalid memory access)";
        ASSERT_TRUE(has(run.err, cause));
        const std::size_t at = run.err.find(cause);
        const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
        EXPECT_EQ(line, cause + ", sent by process " + std::to_string(pid));
        EXPECT_FALSE(stackOf(run.err).empty());
    }
}

// The log line carries the program's prefix, as every other line of the log: date, time, program, ids.
TEST(CrashLog, TheCauseLineHasTheLogsOwnPrefix) {
    const ChildRun run = runCrashingChild(crashProbeAbort);
    const auto line = run.err.substr(0, run.err.find('\n'));
    EXPECT_TRUE(testing::internal::RE::PartialMatch(
        line, testing::internal::RE("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} [^ ]+\\[[0-9]+:[0-9]+\\] Fatal SIGABRT")))
        << line;
}

// The prefix's time is the local time, as the rest of the log's: read in a zone 5 h 30 min east of UTC, it is
// the UTC time of the crash plus that much.
TEST(CrashLog, TheCauseLinesTimeIsTheLocalTime) {
    constexpr long kEast = 5 * 3600 + 30 * 60;
    const time_t before = ::time(nullptr);
    const ChildRun run = runCrashingChild(crashProbeAbort, [] {
        ::setenv("TZ", "<+0530>-5:30", 1);
        ::tzset();
    });
    const time_t after = ::time(nullptr);
    SCOPED_TRACE(run.err);
    struct tm t {};
    ASSERT_EQ(std::sscanf(run.err.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                          &t.tm_min, &t.tm_sec),
              6);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const time_t shown = ::timegm(&t);  // the printed fields as if they were UTC
    EXPECT_GE(shown, before + kEast);
    EXPECT_LE(shown, after + kEast);
}

}  // namespace

// A crash leaves its cause and its stack in the log: each kind of end is planted in a forked child with the
// crash log installed, and the child's standard error is read back. The planted functions have names of
// their own and stay out of line, so their frames can be looked for (this test program exports its symbols).
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/CrashLog.h"
#include "platform/HTTP.h"
#include "platform/Threads.h"
#include "SanitizerBuild.h"
#include "support/CCArray.h"
#include "support/MainQueue.h"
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

__attribute__((noinline)) void crashProbeLogsItsStack() {
    platform::logStack("the probe's stack");
    asm volatile("" ::: "memory");  // keeps this frame: the log is not the last call, so not a jump
}
// Calls itself until the stack runs out; the handler then has no stack of the thread's own to run on.
__attribute__((noinline)) int crashProbeRecurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) return 0;
    return crashProbeRecurse(depth + 1) + frame[0];
}

// The calls through a bad pointer below really jump to it: the sanitizers' own checks of an indirect call
// (the callee's signature, the object's class) would stop the program in the caller first.
#if defined(__clang__)
#define CRASH_PROBE_UNCHECKED_CALLS __attribute__((no_sanitize("function", "vptr")))
#elif defined(__SANITIZE_ADDRESS__)
#define CRASH_PROBE_UNCHECKED_CALLS __attribute__((no_sanitize("vptr")))
#else
#define CRASH_PROBE_UNCHECKED_CALLS
#endif

// A page where no code is: reserved, inaccessible and outside every loaded object, as the code a dangling
// function pointer or a freed object's class table leads to.
char* crashProbeNowhere() {
    static char* const page =
        static_cast<char*>(::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    return page;
}

// Tells the parent where the call goes ("target 0x…").
void crashProbeSayTarget(const void* target) {
    char said[64];
    const int n = std::snprintf(said, sizeof said, "target 0x%lx\n",
                                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(target)));
    (void)!::write(STDERR_FILENO, said, static_cast<std::size_t>(n));
}

// Each calls through its pointer and does something after the call, so the call stays a call (not a jump
// that would leave no frame of the caller's).
CRASH_PROBE_UNCHECKED_CALLS __attribute__((noinline)) void crashProbeCallThroughNull() {
    void (*volatile target)() = nullptr;
    crashProbeSayTarget(nullptr);
    target();
    asm volatile("" ::: "memory");
}

CRASH_PROBE_UNCHECKED_CALLS __attribute__((noinline)) void crashProbeCallThroughGarbage() {
    void (*volatile target)() = reinterpret_cast<void (*)()>(crashProbeNowhere() + 0x40);
    crashProbeSayTarget(reinterpret_cast<const void*>(target));
    target();
    asm volatile("" ::: "memory");
}

class CrashProbeShape {
public:
    virtual ~CrashProbeShape() = default;
    virtual int corners() const { return 4; }
};

// A virtual call on an object whose memory was taken over after its end: where its class table was, the new
// owner left a pointer to words that lead nowhere.
CRASH_PROBE_UNCHECKED_CALLS __attribute__((noinline)) void crashProbeVirtualCallOnAFreedObject() {
    alignas(CrashProbeShape) static unsigned char storage[sizeof(CrashProbeShape)];
    CrashProbeShape* shape = new (storage) CrashProbeShape();
    shape->~CrashProbeShape();
    static const void* reused[8];
    for (const void*& word : reused) word = crashProbeNowhere() + 0x80;
    const void* table = reused + 2;
    std::memcpy(storage, &table, sizeof table);
    crashProbeSayTarget(reused[0]);
    CrashProbeShape* volatile again = shape;
    volatile int corners = again->corners();
    (void)corners;
}

#if defined(__x86_64__)
// A pointer no x86-64 address can be: the processor refuses the call itself, so the fault is in the caller
// and has no data address to tell.
CRASH_PROBE_UNCHECKED_CALLS __attribute__((noinline)) void crashProbeCallThroughANonCanonicalPointer() {
    void (*volatile target)() = reinterpret_cast<void (*)()>(0xdead00000000beefULL);
    target();
    asm volatile("" ::: "memory");
}
#endif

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

// A segmentation fault ends the child with its signal; in the sanitizer build the sanitizer reports it itself
// after the log (on its own alternate stack) and ends the child with its own status.
void expectEndedBySegmentationFault(const ChildRun& run) {
#ifdef OBEL_ADDRESS_SANITIZER
    EXPECT_NE(run.status, 0);
#else
    EXPECT_EQ(run.status, -SIGSEGV);
#endif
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

// logStack leaves out only the log's own machinery: its stack starts at logStack itself (in the sanitizer build,
// whose sanitizer takes the unwinder's call over, one frame earlier: the log's own writing), and the function
// that called it comes next, so no frame of the caller's is skipped.
TEST(CrashLog, LogStacksStackStartsAtItsOwnCallAndThenItsCaller) {
    const ChildRun run = runCrashingChild(crashProbeLogsItsStack);
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, 0);
    const std::string stack = stackOf(run.err);
    ASSERT_TRUE(has(run.err, "the probe's stack\n"));
    std::vector<std::string> frames;
    for (std::size_t at = stack.find('\n'); at != std::string::npos && at + 1 < stack.size(); at = stack.find('\n', at + 1))
        frames.push_back(stack.substr(at + 1, stack.find('\n', at + 1) - at - 1));
    std::size_t own = 0;
    while (own < frames.size() && !has(frames[own], "_ZN8platform8logStackEPKc")) ++own;
#ifdef OBEL_ADDRESS_SANITIZER
    EXPECT_EQ(own, 1u);
#else
    EXPECT_EQ(own, 0u);
#endif
    ASSERT_LT(own + 1, frames.size());
    EXPECT_TRUE(has(frames[own + 1], "crashProbeLogsItsStack")) << frames[own + 1];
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
// handler runs on the log's alternate stack. (In the sanitizer build it runs on the sanitizer's alternate
// stack, and the sanitizer then reports the overflow itself and ends the program with its own status.)
TEST(CrashLog, AStackOverflowIsLoggedFromTheAlternateStack) {
    const ChildRun run = runCrashingChild([] {}, [] {
        platform::installCrashLog();
        (void)crashProbeRecurse(1);
    });
    SCOPED_TRACE(run.err);
    expectEndedBySegmentationFault(run);
    EXPECT_TRUE(has(run.err, "Fatal SIGSEGV (invalid memory access) at address"));
    EXPECT_TRUE(has(stackOf(run.err), "crashProbeRecurse"));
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

// The header's count of frames against the frames printed under it; answers the count (-1 without a header).
int crashStackFramesCounted(const std::string& stack) {
    int counted = -1;
    if (std::sscanf(stack.c_str(), "Stack (%d frames)", &counted) != 1) return -1;
    int printed = 0;
    for (std::size_t at = stack.find("[0x"); at != std::string::npos; at = stack.find("[0x", at + 1)) ++printed;
    EXPECT_EQ(printed, counted);
    return counted;
}

// The frame lines under the stack's header, innermost first.
std::vector<std::string> crashStackFrames(const std::string& stack) {
    std::vector<std::string> frames;
    for (std::size_t at = stack.find('\n'); at != std::string::npos && at + 1 < stack.size();) {
        const std::size_t end = stack.find('\n', at + 1);
        const std::string line = stack.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (line.find("[0x") == std::string::npos) break;
        frames.push_back(line);
        at = end;
    }
    return frames;
}

// The frame `n` places below the signal handler's own ("" when there is none).
std::string crashFrameAfterTheHandler(const std::string& stack, std::size_t n) {
    const std::vector<std::string> frames = crashStackFrames(stack);
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].find("onFatalSignal") != std::string::npos) return i + n < frames.size() ? frames[i + n] : "";
    return "";
}

// The log's line that holds `part`, without its prefix and newline ("" when none).
std::string crashLineWith(const std::string& err, const std::string& part) {
    const std::size_t at = err.find(part);
    if (at == std::string::npos) return std::string();
    const std::size_t end = err.find('\n', at);
    return err.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A call through a bad pointer stops at an instruction outside every loaded object: the unwinder finds no
// frame there, so the stack would hold the handler alone. The log tells the faulting instruction's address
// and the data address, says where the stack starts, and starts it at the return address the call left on
// the stack, which names the calling function.
struct BadCallCase {
    const char* name;
    void (*probe)();
    const char* caller;
};

class CrashLogBadCalls : public ::testing::TestWithParam<BadCallCase> {};

TEST_P(CrashLogBadCalls, TheLogTellsTheFaultingAddressAndNamesTheCaller) {
    const BadCallCase& c = GetParam();
    const ChildRun run = runCrashingChild(c.probe);
    SCOPED_TRACE(run.err);
    expectEndedBySegmentationFault(run);
    unsigned long target = 1;
    ASSERT_EQ(std::sscanf(run.err.c_str(), "target 0x%lx", &target), 1);
    char address[32];
    std::snprintf(address, sizeof address, "0x%lx", target);
    const std::string cause = "Fatal SIGSEGV (invalid memory access)";
    EXPECT_EQ(crashLineWith(run.err, cause),
              cause + " at address " + address + ", instruction at " + address);
    EXPECT_EQ(crashLineWith(run.err, "The instruction lies"),
              "The instruction lies outside every loaded object (a call through a bad pointer?): the stack starts "
              "at the return address on top of the stack");
    const std::string stack = stackOf(run.err);
    ASSERT_FALSE(stack.empty()) << "no stack in the log";
    // The handler, the signal's return road, then the caller; and the caller's own callers after it.
    const std::string caller = crashFrameAfterTheHandler(stack, 2);
    EXPECT_TRUE(has(caller, c.caller)) << caller;
    const std::string callersCaller = crashFrameAfterTheHandler(stack, 3);
    EXPECT_TRUE(has(callersCaller, "test_platform_crash")) << callersCaller;
    EXPECT_GE(crashStackFramesCounted(stack), 5);
}

INSTANTIATE_TEST_SUITE_P(
    EachBadPointer, CrashLogBadCalls,
    ::testing::Values(BadCallCase{"Null", crashProbeCallThroughNull, "crashProbeCallThroughNull"},
                      BadCallCase{"Garbage", crashProbeCallThroughGarbage, "crashProbeCallThroughGarbage"},
                      BadCallCase{"FreedObjectsVirtualCall", crashProbeVirtualCallOnAFreedObject,
                                  "crashProbeVirtualCallOnAFreedObject"}),
    [](const ::testing::TestParamInfo<BadCallCase>& info) { return std::string(info.param.name); });

#if defined(__x86_64__)
// The log steps the signal's context back to the caller only while it unwinds: once it returns, the fault
// happens again where it happened, now under the earlier handler (here one that tells where it was called).
extern "C" void crashProbeFaultedAgainHandler(int, siginfo_t*, void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    char said[64];
    const int n = std::snprintf(said, sizeof said, "faulted again at 0x%lx\n",
                                static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_RIP]));
    (void)!::write(STDERR_FILENO, said, static_cast<std::size_t>(n));
    ::_exit(44);
}

TEST(CrashLog, ACallThroughABadPointerFaultsAgainWhereItDidOnceTheLogIsWritten) {
    const ChildRun run = runCrashingChild(crashProbeCallThroughGarbage, [] {
        struct sigaction action {};
        action.sa_sigaction = crashProbeFaultedAgainHandler;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGSEGV, &action, nullptr);
    });
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, 44);
    unsigned long target = 0;
    ASSERT_EQ(std::sscanf(run.err.c_str(), "target 0x%lx", &target), 1);
    char again[64];
    std::snprintf(again, sizeof again, "faulted again at 0x%lx\n", target);
    EXPECT_TRUE(has(run.err, again)) << again;
    EXPECT_LT(run.err.find("The instruction lies"), run.err.find("faulted again"));
}

// A call the processor refuses (a pointer no address can be) faults in the caller, whose frame the stack holds
// as usual; the fault has no data address, and the log claims none.
TEST(CrashLog, ACallThroughAnImpossiblePointerFaultsInTheCallerWithNoDataAddress) {
    const ChildRun run = runCrashingChild(crashProbeCallThroughANonCanonicalPointer);
    SCOPED_TRACE(run.err);
    expectEndedBySegmentationFault(run);
    const std::string line = crashLineWith(run.err, "Fatal SIGSEGV (invalid memory access)");
    EXPECT_TRUE(testing::internal::RE::FullMatch(
        line, testing::internal::RE("Fatal SIGSEGV \\(invalid memory access\\), instruction at 0x[0-9a-f]+")))
        << line;
    EXPECT_FALSE(has(run.err, "The instruction lies"));
    const std::string caller = crashFrameAfterTheHandler(stackOf(run.err), 2);
    EXPECT_TRUE(has(caller, "crashProbeCallThroughANonCanonicalPointer")) << caller;
    EXPECT_GE(crashStackFramesCounted(stackOf(run.err)), 5);
}
#endif

// Every thread the program starts runs with an alternate signal stack of its own, so a stack overflow on a
// worker reaches the log as one on the main thread does: each road by which the program starts a thread.
struct WorkerRoad {
    const char* name;
    void (*overflow)();  // starts a worker that overflows its stack, and waits for the end
};

class CrashLogWorkerOverflow : public ::testing::TestWithParam<WorkerRoad> {};

TEST_P(CrashLogWorkerOverflow, AStackOverflowOnAWorkerIsLogged) {
    const ChildRun run = runCrashingChild(GetParam().overflow);
    SCOPED_TRACE(run.err);
    expectEndedBySegmentationFault(run);
    EXPECT_TRUE(has(run.err, "Fatal SIGSEGV (invalid memory access) at address"));
    const std::string stack = stackOf(run.err);
    EXPECT_TRUE(has(stack, "crashProbeRecurse"));
    EXPECT_GT(crashStackFramesCounted(stack), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EachRoad, CrashLogWorkerOverflow,
    ::testing::Values(WorkerRoad{"SerialQueue",
                                 [] {
                                     SerialQueue queue;
                                     queue.async([] { (void)crashProbeRecurse(1); });
                                     queue.wait();
                                 }},
                      WorkerRoad{"NetworkWorker",
                                 [] {
                                     platform::startWorker([] { (void)crashProbeRecurse(1); });
                                     for (int i = 0; i < 3000; ++i) ::usleep(10000);
                                 }},
                      WorkerRoad{"StartThread",
                                 [] { platform::startThread([] { (void)crashProbeRecurse(1); }).join(); }}),
    [](const ::testing::TestParamInfo<WorkerRoad>& info) { return std::string(info.param.name); });

// The alternate stack of a thread: put in place for the thread's life and taken away at its end (it is freed
// then); an alternate stack already in place (a sanitizer's) is kept as it is, before, during and after.
TEST(CrashLog, AThreadsSignalStackIsItsOwnForItsLifeAndOneAlreadyInPlaceIsKept) {
    std::thread([] {
        stack_t before {};
        ASSERT_EQ(::sigaltstack(nullptr, &before), 0);
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        ASSERT_EQ(::sigaltstack(&off, nullptr), 0);  // none in place (a sanitizer's is put back at the end)
        {
            const platform::ThreadSignalStack guard;
            EXPECT_TRUE(guard.ownsStack());
            stack_t now {};
            ASSERT_EQ(::sigaltstack(nullptr, &now), 0);
            EXPECT_FALSE(now.ss_flags & SS_DISABLE);
            EXPECT_EQ(now.ss_size, 64u * 1024u);
        }
        stack_t after {};
        ASSERT_EQ(::sigaltstack(nullptr, &after), 0);
        EXPECT_TRUE(after.ss_flags & SS_DISABLE);

        alignas(16) static char kept[64 * 1024];
        stack_t own {};
        own.ss_sp = kept;
        own.ss_size = sizeof kept;
        ASSERT_EQ(::sigaltstack(&own, nullptr), 0);
        {
            const platform::ThreadSignalStack guard;
            EXPECT_FALSE(guard.ownsStack());
            stack_t now {};
            ASSERT_EQ(::sigaltstack(nullptr, &now), 0);
            EXPECT_EQ(now.ss_sp, static_cast<void*>(kept));
        }
        stack_t still {};
        ASSERT_EQ(::sigaltstack(nullptr, &still), 0);
        EXPECT_EQ(still.ss_sp, static_cast<void*>(kept));
        EXPECT_FALSE(still.ss_flags & SS_DISABLE);
        ::sigaltstack((before.ss_flags & SS_DISABLE) ? &off : &before, nullptr);
    }).join();
}

// After the log, the signal goes back to what handled it before, whatever that was: a fatal signal whose
// earlier disposition was "ignore" still ends the process (returning from an ignored fault would repeat it for
// ever), the default ends it with the signal, and an earlier handler of either kind runs after the log.
extern "C" void crashProbeEarlierInfoHandler(int sig, siginfo_t* info, void*) {
    char said[96];
    const int n = std::snprintf(said, sizeof said, "the earlier handler ran with signal %d from process %d\n", sig,
                                info ? static_cast<int>(info->si_pid) : -1);
    (void)!::write(STDERR_FILENO, said, static_cast<std::size_t>(n));
    ::_exit(43);
}

struct EarlierDisposition {
    const char* name;
    void (*set)(int sig);
    int status;        // the child's end: an exit code, or −signal (0: the signal's own)
    const char* said;  // what the earlier handler writes after the log ("" for none)
};

class CrashLogEarlierDispositions
    : public ::testing::TestWithParam<std::tuple<EarlierDisposition, int>> {};

TEST_P(CrashLogEarlierDispositions, TheSignalEndsTheProcessAsItsEarlierDispositionSays) {
    const EarlierDisposition& d = std::get<0>(GetParam());
    const int sig = std::get<1>(GetParam());
    static void (*set)(int);
    static int chosen;
    set = d.set;
    chosen = sig;
    const ChildRun run = runCrashingChild(
        [] {
            ::kill(::getpid(), chosen);
            for (int i = 0; i < 200; ++i) ::usleep(10000);
        },
        [] { set(chosen); });
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, d.status == 0 ? -sig : d.status);
    const std::string cause = std::string("Fatal ") + (sig == SIGILL ? "SIGILL" : "SIGFPE");
    ASSERT_TRUE(has(run.err, cause));
    if (*d.said) {
        const std::string said = std::string(d.said) + (d.status == 43 ? " with signal " + std::to_string(sig) : "");
        ASSERT_TRUE(has(run.err, said));
        EXPECT_LT(run.err.find(cause), run.err.find(said));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachDisposition, CrashLogEarlierDispositions,
    ::testing::Combine(
        ::testing::Values(
            EarlierDisposition{"Default", [](int sig) { ::signal(sig, SIG_DFL); }, 0, ""},
            EarlierDisposition{"Ignore", [](int sig) { ::signal(sig, SIG_IGN); }, 0, ""},
            EarlierDisposition{"Handler",
                               [](int sig) {
                                   struct sigaction action {};
                                   action.sa_handler = crashProbeEarlierHandler;
                                   sigemptyset(&action.sa_mask);
                                   ::sigaction(sig, &action, nullptr);
                               },
                               42, "the earlier handler ran"},
            EarlierDisposition{"InfoHandler",
                               [](int sig) {
                                   struct sigaction action {};
                                   action.sa_sigaction = crashProbeEarlierInfoHandler;
                                   action.sa_flags = SA_SIGINFO;
                                   sigemptyset(&action.sa_mask);
                                   ::sigaction(sig, &action, nullptr);
                               },
                               43, "the earlier handler ran"}),
        ::testing::Values(SIGILL, SIGFPE)),
    [](const ::testing::TestParamInfo<std::tuple<EarlierDisposition, int>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == SIGILL ? "Sigill" : "Sigfpe");
    });

// A log line holds at most 511 characters and its newline: a longer one is cut there and still ends its line,
// so the next line starts on a line of its own. Lines of 510, 511, 512 and 513 characters (prefix included),
// each of its own letter.
TEST(CrashLog, ALineLongerThanTheBufferIsCutAt511CharactersAndEndsItsLine) {
    const ChildRun run = runCrashingChild([] {
        // The prefix: "YYYY-MM-DD HH:MM:SS.mmm " and "program[pid:tid] ".
        const std::string ids = std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + ":" +
                                std::to_string(static_cast<long>(::syscall(SYS_gettid))) + "] ";
        const std::size_t prefix = 24 + ids.size();
        for (const auto& [length, letter] :
             {std::pair<std::size_t, char>{510, 'a'}, {511, 'b'}, {512, 'c'}, {513, 'd'}})
            platform::logStack(std::string(length - prefix, letter).c_str());
    });
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, 0);
    for (const auto& [letter, kept] : {std::pair<char, std::size_t>{'a', 510}, {'b', 511}, {'c', 511}, {'d', 511}}) {
        SCOPED_TRACE(letter);
        const std::size_t first = run.err.find(std::string(8, letter));
        ASSERT_NE(first, std::string::npos);
        const std::size_t start = run.err.rfind('\n', first) + 1;  // npos + 1 is 0: the first line
        const std::size_t end = run.err.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = run.err.substr(start, end - start);
        EXPECT_EQ(line.size(), kept);
        EXPECT_EQ(line.back(), letter);
        // The line is the prefix and the letters alone; the stack's header follows on a line of its own.
        const std::size_t prefix = line.find(std::string(8, letter));
        EXPECT_EQ(line.find_first_not_of(letter, prefix), std::string::npos);
        EXPECT_EQ(run.err.compare(end + 1 + prefix, 7, "Stack ("), 0) << run.err.substr(end + 1, 80);
    }
}

// The prefix's date, worked out by arithmetic on the crash road: against the C library's own calendar on the
// first and last day of every month of a leap year and of a common one, the leap days of two centuries, the
// days around them, and the turn of a year; then on every day of 32 years.
TEST(CrashLog, TheLogsDateIsTheCalendarsOnEveryDayOfTheYear) {
    auto expectDate = [](long long seconds) {
        const time_t t = static_cast<time_t>(seconds);
        struct tm want {};
        ASSERT_NE(::gmtime_r(&t, &want), nullptr);
        const platform::CivilTime got = platform::civilTime(seconds);
        EXPECT_EQ(got.year, want.tm_year + 1900) << seconds;
        EXPECT_EQ(got.month, want.tm_mon + 1) << seconds;
        EXPECT_EQ(got.day, want.tm_mday) << seconds;
        EXPECT_EQ(got.hour, want.tm_hour) << seconds;
        EXPECT_EQ(got.minute, want.tm_min) << seconds;
        EXPECT_EQ(got.second, want.tm_sec) << seconds;
    };
    struct Day {
        int year, month, day;
    };
    std::vector<Day> days = {{2000, 2, 29}, {2000, 3, 1},  {2100, 2, 28}, {2100, 3, 1},  {2024, 2, 29},
                             {2023, 2, 28}, {2023, 3, 1},  {1970, 1, 1},  {1969, 12, 31}, {2026, 12, 31},
                             {2027, 1, 1},  {2400, 2, 29}, {9999, 12, 31}};
    for (int year : {2023, 2024})
        for (int month = 1; month <= 12; ++month) {
            static const int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            days.push_back({year, month, 1});
            days.push_back({year, month, kLength[month - 1] + (month == 2 && year == 2024 ? 1 : 0)});
        }
    for (const Day& d : days) {
        SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day));
        struct tm at {};
        at.tm_year = d.year - 1900;
        at.tm_mon = d.month - 1;
        at.tm_mday = d.day;
        at.tm_hour = 13;
        at.tm_min = 7;
        at.tm_sec = 42;
        const long long noon = ::timegm(&at);
        const platform::CivilTime got = platform::civilTime(noon);
        EXPECT_EQ(got.year, d.year);
        EXPECT_EQ(got.month, d.month);
        EXPECT_EQ(got.day, d.day);
        EXPECT_EQ(got.hour, 13);
        EXPECT_EQ(got.minute, 7);
        EXPECT_EQ(got.second, 42);
        // The first and the last second of that day.
        expectDate(noon - (13 * 3600 + 7 * 60 + 42));
        expectDate(noon - (13 * 3600 + 7 * 60 + 42) + 86399);
    }
    for (long long day = 0; day < 32 * 366; ++day) expectDate(946684800LL + day * 86400 + day % 86400);
}

}  // namespace
